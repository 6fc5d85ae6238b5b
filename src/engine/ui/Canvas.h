// Canvas: the root of a UI tree and the space its elements are laid out in.
//
// Each layout pass a root canvas sizes its own RectTransform to the screen
// (or its camera's target) measured in canvas units, scaled as a reference
// resolution scaler does: with w = log2(pixels.x / reference.x) and
// h = log2(pixels.y / reference.y), the scale factor (pixels per canvas unit)
// is 2 ^ lerp(w, h, matchWidthOrHeight). Without a camera the canvas is an
// overlay: it sits in screen pixels (world x, y = pixels, z = 0). With a
// camera it faces that camera at planeDistance in front of it and is scaled
// to fill the camera's view there, orthographic or perspective, so its
// children are in canvas units on that plane.
//
// A canvas below another canvas is laid out as an ordinary rectangle of its
// parent's tree; it only brings its own sortingOrder to what lies below it.
// Canvases register with the UISystem, which lays them out, raycasts them
// and lists their graphics for drawing.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace eng {

class Camera;
class RectTransform;

class Canvas : public Component {
	ENG_COMPONENT(Canvas, Component)
public:
	Ref<Camera> camera; // the UI camera; none = overlay in screen pixels
	glm::vec2 referenceResolution{1080.f, 1920.f};
	float matchWidthOrHeight = 0.f;       // 0 = match width, 1 = match height
	float planeDistance = 100.f;          // in front of the camera, world units
	int sortingOrder = 0;                 // higher draws (and catches touches) on top
	float referencePixelsPerUnit = 100.f; // picture pixels per canvas unit at scale 1

	// True when no ancestor carries a canvas.
	bool IsRootCanvas() const;
	// The root canvas of this canvas's tree (itself when it is one).
	Canvas *RootCanvas();
	// The camera the tree is seen through: the root canvas's, or null for an overlay.
	Camera *EventCamera();
	// Pixels per canvas unit and the pixel size as of the last layout.
	float ScaleFactor() const { return scaleFactor; }
	glm::ivec2 PixelSize() const { return pixelSize; }
	// The scale factor for a pixel size, from the reference resolution and match
	// (1 when the reference resolution is not positive; layout reports that once).
	float ComputeScaleFactor(glm::ivec2 pixels) const;

	// Sizes and places a root canvas (does nothing for a nested one).
	void ApplyLayout();

	// The canvas nearest above an object (the object's own first), or null.
	static Canvas *Of(const SceneObject &object);

	void OnCreate() override;
	// Reports a reference resolution or match the scaler cannot use.
	void CheckContent(ContentCheck &check) const override;

private:
	float scaleFactor = 1.f;
	glm::ivec2 pixelSize{0, 0};
	bool reportedResolution = false;
};

} // namespace eng
