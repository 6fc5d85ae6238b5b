// Graphic: the base of every drawn UI element (images, texts, custom shapes).
//
// A graphic draws a mesh built in its RectTransform's local units through a
// MeshBuilder by PopulateMesh (by default one quad over the rectangle with
// UVs 0..1 in the graphic's colour). The mesh is rebuilt lazily, when the
// renderer asks for it: after SetVerticesDirty or SetAllDirty, or when the
// rectangle, the colour or a subclass's own inputs changed since the last
// build. Graphics with raycastTarget set catch touches where their Raycast
// test passes (by default: inside the rectangle); see UISystem. A graphic
// gets a RectTransform on creation when its object has none.
#pragma once

#include "engine/core/ColorTarget.h"
#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/render/MeshBuilder.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

namespace eng {

class Camera;
class Canvas;
class Material;
class Mesh;
class RectTransform;
class Texture;

class Graphic : public Component, public ColorTarget {
	ENG_COMPONENT(Graphic, Component)
public:
	~Graphic() override = 0; // abstract: content uses a concrete kind

	Color color;
	bool raycastTarget = true;
	std::shared_ptr<Material> material; // null: the renderer's default UI material

	RectTransform *GetRectTransform() const;
	// The canvas nearest above this graphic, or null.
	Canvas *GetCanvas() const;

	// Requests a rebuild of the mesh (and, with SetAllDirty, of the material state).
	void SetAllDirty();
	void SetVerticesDirty() { verticesDirty = true; }
	void SetMaterialDirty() { ++materialVersion; }
	// Bumped by every SetMaterialDirty, so renderers know to refresh material state.
	uint64_t MaterialVersion() const { return materialVersion; }
	// True when the next GetMesh will rebuild.
	bool NeedsRebuild() const;

	// The built mesh, rebuilt first when needed (its Version tells the renderer when it changed). A mesh made
	// before the first call (OnLoaded) is still built on that call.
	const std::shared_ptr<Mesh> &GetMesh();
	// The texture to draw with (the shared white texture unless a subclass has its own); never null.
	virtual std::shared_ptr<Texture> MainTexture() const;

	// Whether a touch at the screen point hits this graphic: by default, inside the rectangle.
	virtual bool Raycast(glm::vec2 screenPoint, Camera *eventCamera);

	Color AnimatedColor() const override { return color; }
	void SetAnimatedColor(const Color &value) override { color = value; }

	// Makes the mesh with room for one quad, so that a graphic that shows only later in play (a hidden menu, a
	// counter's icon) takes no memory in the frame it is first drawn.
	void OnLoaded() override;
	void OnCreate() override;
	void OnEnable() override;

protected:
	// Writes the mesh; the builder arrives empty.
	virtual void PopulateMesh(MeshBuilder &builder);
	// Whether a subclass's own mesh inputs changed since the last build (a picture, a UV rectangle).
	virtual bool MeshInputsChanged() const { return false; }
	// The rectangle in local units, or an empty one without a RectTransform.
	eng::Rect LocalRect() const;

private:
	void MakeMesh();
	MeshBuilder builder;
	std::shared_ptr<Mesh> mesh;
	bool verticesDirty = true;
	uint64_t materialVersion = 1;
	eng::Rect builtRect;
	Color builtColor;
};

} // namespace eng
