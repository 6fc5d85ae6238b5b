// UISystem: the UI of one world — canvas layout, UI raycasts, the
// pointer-over-UI test and button clicks.
//
// Canvases register when they are created. Draw order inside a root canvas
// is depth-first hierarchy order: a parent before its children, later
// siblings after (on top of) earlier ones; across canvases a higher
// sortingOrder is on top, and at equal sortingOrder a canvas created later
// is on top. A UI raycast at a screen point considers every enabled graphic
// with raycastTarget set on an active object of an enabled root canvas: it
// hits when the graphic's rectangle contains the point as seen through its
// canvas's camera, every enabled RaycastFilter on its object and on its
// ancestors up to the root canvas agrees, and the graphic's own Raycast test
// passes. Hits come topmost first.
//
// Frame work: in the Input phase a press over a button (the first enabled
// Button at or above the top hit) followed by a release over the same
// button clicks it when it is interactable. In the Layout phase each root
// canvas is sized and placed and every RectTransform below it keeps its
// anchored position.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/World.h"

#include <glm/glm.hpp>

#include <vector>

namespace eng {

class Button;
class Camera;
class Canvas;
class Graphic;

// One graphic as the UI sees it: its canvas (the nearest above it), the
// camera it is seen through (null: overlay), its sorting order and its
// place in the draw order. Pointers are valid until the end of the frame.
struct UIEntry {
	Graphic *graphic = nullptr;
	Canvas *canvas = nullptr;
	Camera *camera = nullptr;
	int sortingOrder = 0;
	int drawOrder = 0;
};

class UISystem : public WorldSystem {
public:
	explicit UISystem(World &world);

	// --- canvases ---
	void AddCanvas(Canvas &canvas);
	// Registered canvases in creation order (nested ones included).
	const std::vector<Canvas *> &Canvases() const { return canvases; }
	// Sizes and places a root canvas and syncs every RectTransform below it, inactive ones included.
	void LayoutCanvas(Canvas &canvas);

	// --- raycasts ---
	// Every hit at a screen point, topmost first; reuses the storage of hits.
	void RaycastAll(glm::vec2 screenPoint, std::vector<UIEntry> &hits);
	std::vector<UIEntry> RaycastAll(glm::vec2 screenPoint);
	// The topmost hit; false when nothing is hit.
	bool RaycastTop(glm::vec2 screenPoint, UIEntry &top);
	// Whether any graphic is hit at the point (stops at the first hit; allocates nothing).
	bool IsPointOverUI(glm::vec2 screenPoint);
	// The same for the current pointer position.
	bool IsPointerOverUI();
	// For components: false when the world has no UI at all; never creates the system.
	static bool IsPointerOverUI(World &world);

	// Every enabled graphic of the enabled root canvases, back to front (for renderers); reuses out's storage.
	void DrawList(std::vector<UIEntry> &out);

	// The button under the current press, or null.
	Button *PressedButton() const;

	void Tick(FramePhase phase) override;
	void OnComponentDestroyed(Component &component) override;

private:
	// Calls visit(entry) for every enabled graphic in draw order until it returns true; true when stopped.
	template <class Visit>
	bool Walk(Visit &&visit);
	template <class Visit>
	bool WalkObject(SceneObject &object, Canvas &root, Canvas &nearest, Camera *camera, int sortingOrder,
		int &drawOrder, Visit &visit);
	// Whether the graphic counts as hit at the point (rectangle, filters, own test).
	bool Hits(const UIEntry &entry, glm::vec2 screenPoint);
	bool FiltersAllow(const UIEntry &entry, glm::vec2 screenPoint);
	// The button a touch at the point would go to, or null.
	Button *ButtonAt(glm::vec2 screenPoint);
	void OnPress(glm::vec2 screenPoint);
	void OnRelease(glm::vec2 screenPoint);

	World &world;
	std::vector<Canvas *> canvases;
	Ref<Button> pressed;
};

} // namespace eng
