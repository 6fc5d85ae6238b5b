/*
 * Walks the object trees of the registered canvases and uses that one walk for drawing, picking
 * and clicking. Walk hands a UIEntry for each enabled graphic to a visitor; the raycasts pass the
 * entries through Hits, while DrawList takes them as they come, so what is seen on top is also
 * what is hit first. Tick turns pointer edges into OnPress and OnRelease in the Input phase and
 * lays the canvases out in the Layout phase. The canvas list and the pressed button carry over
 * between frames.
 */
#include "engine/ui/UISystem.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace eng {

namespace {

// Syncs every RectTransform of a tree, parents first, inactive objects included.
// parentRect is the rectangle of the object's parent (its first RectTransform),
// passed down so that no element works out its parents' rectangles again.
void SyncTree(SceneObject &object, const Rect &parentRect, const TypeInfo &rectType)
{
	// The first live RectTransform decides the rectangle the children get; further ones on the
	// same object are synced but have no say in it.
	const RectTransform *first = nullptr;
	for(const auto &c : object.Components())
		if(!c->IsDestroyed() && c->GetTypeInfo().IsA(rectType))
		{
			auto *rect = static_cast<RectTransform *>(c.get());
			rect->SyncWithParent(parentRect);
			if(!first)
				first = rect;
		}
	// An object without a RectTransform passes on a default Rect, not its parent's, so the chain
	// of rectangles starts afresh below it.
	const Rect here = first ? first->RectIn(parentRect) : Rect{};
	for(SceneObject *child : object.Children())
		if(!child->IsDestroyed())
			SyncTree(*child, here, rectType);
}

void SyncTree(SceneObject &object)
{
	// The top object has no caller to hand it a rectangle, so its own ParentRect starts the
	// recursion.
	const RectTransform *rect = object.FindComponent<RectTransform>();
	SyncTree(object, rect ? rect->ParentRect() : Rect{}, RectTransform::StaticTypeInfo());
}

// Topmost first: higher sorting order, then later in the draw order.
bool Above(const UIEntry &a, const UIEntry &b)
{
	// Order 5 at draw place 2 is above order 3 at place 40; with equal orders, place 40 is above
	// place 2.
	if(a.sortingOrder != b.sortingOrder)
		return a.sortingOrder > b.sortingOrder;
	return a.drawOrder > b.drawOrder;
}
} // namespace

UISystem::UISystem(World &world) : world(world) {}

void UISystem::AddCanvas(Canvas &canvas)
{
	// A canvas added twice keeps one entry; a second one would draw and lay out its whole tree
	// twice.
	if(std::find(canvases.begin(), canvases.end(), &canvas) == canvases.end())
		canvases.push_back(&canvas);
}

void UISystem::LayoutCanvas(Canvas &canvas)
{
	// A nested canvas is synced as part of its root's tree, so Tick may pass any registered canvas
	// here.
	if(!canvas.IsRootCanvas())
		return;
	canvas.ApplyLayout();
	SyncTree(canvas.Object());
}

template <class Visit>
bool UISystem::Walk(Visit &&visit)
{
	// One counter runs through all canvases, which puts a later canvas on top at equal sorting
	// order.
	int drawOrder = 0;
	for(Canvas *canvas : canvases)
	{
		if(!canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas())
			continue;
		if(WalkObject(canvas->Object(), *canvas, *canvas, canvas->camera.Get(), canvas->sortingOrder, drawOrder, visit))
			return true;
	}
	return false;
}

// sortingOrder is passed by value, so a nested canvas changes it for its own subtree and not for
// its siblings. drawOrder is a reference and keeps counting across the whole walk. The camera
// stays the root's at any depth.
template <class Visit>
bool UISystem::WalkObject(SceneObject &object, Canvas &root, Canvas &nearest, Camera *camera, int sortingOrder,
	int &drawOrder, Visit &visit)
{
	if(object.IsDestroyed() || !object.ActiveSelf())
		return false;
	Canvas *here = &nearest;
	if(&object != &root.Object())
		if(Canvas *nested = object.FindComponent<Canvas>())
		{
			// A disabled nested canvas hides what lies below it.
			if(!nested->Enabled())
				return false;
			here = nested;
			sortingOrder = nested->sortingOrder;
		}
	const TypeInfo &graphicType = Graphic::StaticTypeInfo();
	for(const auto &c : object.Components())
	{
		// A disabled graphic is left out and takes no draw place, but the children of its object
		// are still walked.
		if(c->IsDestroyed() || !c->Enabled() || !c->GetTypeInfo().IsA(graphicType))
			continue;
		if(visit(UIEntry{static_cast<Graphic *>(c.get()), here, camera, sortingOrder, drawOrder++}))
			return true;
	}
	for(SceneObject *child : object.Children())
		if(WalkObject(*child, root, *here, camera, sortingOrder, drawOrder, visit))
			return true;
	return false;
}

void UISystem::RaycastAll(glm::vec2 screenPoint, std::vector<UIEntry> &hits)
{
	hits.clear();
	Walk([&](const UIEntry &entry) {
		if(Hits(entry, screenPoint))
			hits.push_back(entry);
		return false;
	});
	// Draw places are unique within a walk, so no two hits tie and the unstable sort has just one
	// possible result.
	std::sort(hits.begin(), hits.end(), Above);
}

std::vector<UIEntry> UISystem::RaycastAll(glm::vec2 screenPoint)
{
	std::vector<UIEntry> hits;
	RaycastAll(screenPoint, hits);
	return hits;
}

bool UISystem::RaycastTop(glm::vec2 screenPoint, UIEntry &top)
{
	bool found = false;
	Walk([&](const UIEntry &entry) {
		// A nested canvas can raise or lower its sorting order, so the first hit of the walk need
		// not be the top one and the walk runs to its end. The order test comes first to spare
		// entries that cannot win the costlier Hits.
		if((!found || Above(entry, top)) && Hits(entry, screenPoint))
		{
			top = entry;
			found = true;
		}
		return false;
	});
	return found;
}

bool UISystem::IsPointOverUI(glm::vec2 screenPoint)
{
	return Walk([&](const UIEntry &entry) { return Hits(entry, screenPoint); });
}

bool UISystem::IsPointerOverUI()
{
	return IsPointOverUI(world.GetInput().PointerPosition());
}

bool UISystem::IsPointerOverUI(World &world)
{
	UISystem *ui = world.FindSystem<UISystem>();
	return ui && ui->IsPointerOverUI();
}

void UISystem::DrawList(std::vector<UIEntry> &out)
{
	out.clear();
	Walk([&](const UIEntry &entry) {
		out.push_back(entry);
		return false;
	});
	// drawOrder grows along the walk, so this keeps the walk's order among equal sorting orders
	// (a stable sort would do the same but takes a temporary buffer from the heap every frame).
	std::sort(out.begin(), out.end(), [](const UIEntry &a, const UIEntry &b) {
		// The exact reverse of Above; change both together or drawing and picking disagree.
		return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.drawOrder < b.drawOrder;
	});
}

bool UISystem::Hits(const UIEntry &entry, glm::vec2 screenPoint)
{
	Graphic &graphic = *entry.graphic;
	if(!graphic.raycastTarget)
		return false;
	RectTransform *rect = graphic.GetRectTransform();
	if(!rect || !RectTransform::RectangleContainsScreenPoint(*rect, screenPoint, entry.camera))
		return false;
	if(!FiltersAllow(entry, screenPoint))
		return false;
	// Starts false, so a Raycast that fails inside Guarded counts as a miss.
	bool hit = false;
	world.Guarded("UI raycast", &graphic, [&] { hit = graphic.Raycast(screenPoint, entry.camera); });
	return hit;
}

bool UISystem::FiltersAllow(const UIEntry &entry, glm::vec2 screenPoint)
{
	// Filters on the root canvas object still count, since the loop ends after its components are
	// checked; filters above it do not.
	const SceneObject &top = entry.canvas->RootCanvas()->Object();
	for(const SceneObject *o = &entry.graphic->Object(); o; o = o->Parent())
	{
		for(const auto &c : o->Components())
		{
			if(c->IsDestroyed() || !c->Enabled())
				continue;
			// RaycastFilter is a separate base beside Component, as in GuideController, so a
			// static_cast cannot reach it.
			auto *filter = dynamic_cast<RaycastFilter *>(c.get());
			if(!filter)
				continue;
			// A filter that fails lets the touch through rather than catching every touch.
			bool valid = false;
			world.Guarded("raycast filter", c.get(),
				[&] { valid = filter->IsRaycastLocationValid(screenPoint, entry.camera); });
			if(!valid)
				return false;
		}
		if(o == &top)
			break;
	}
	return true;
}

Button *UISystem::ButtonAt(glm::vec2 screenPoint)
{
	UIEntry top;
	if(!RaycastTop(screenPoint, top))
		return nullptr;
	// The climb lets a label inside a button press that button. Only the top hit is tried: if no
	// enabled button is at or above it, buttons covered by it get nothing.
	for(const SceneObject *o = &top.graphic->Object(); o; o = o->Parent())
		for(const auto &c : o->Components())
			if(auto *button = dynamic_cast<Button *>(c.get()))
				if(button->IsActiveAndEnabled())
					return button;
	return nullptr;
}

void UISystem::OnPress(glm::vec2 screenPoint)
{
	pressed = ButtonAt(screenPoint);
}

void UISystem::OnRelease(glm::vec2 screenPoint)
{
	// The press is forgotten before the click runs, so PressedButton is already null inside the
	// click handler.
	Button *button = pressed.Get();
	pressed = nullptr;
	// Pressing one button and releasing over another clicks neither. Interactability is checked
	// here and not at the press.
	if(button && button->IsInteractable() && ButtonAt(screenPoint) == button)
		world.Guarded("button click", button, [&] { button->Click(); });
}

Button *UISystem::PressedButton() const
{
	return pressed.Get();
}

void UISystem::Tick(FramePhase phase)
{
	if(phase == FramePhase::Input)
	{
		Input &input = world.GetInput();
		const glm::vec2 at = input.PointerPosition();
		// Held after both edges: the previous touch ended and a new one began in this frame.
		if(input.PointerPressed() && input.PointerReleased() && input.PointerHeld())
		{
			// The release goes first because it needs the button of the earlier touch, which
			// OnPress overwrites.
			OnRelease(at);
			OnPress(at);
			return;
		}
		// A quick tap can have both edges in one frame without being held; press before release
		// lets it click.
		if(input.PointerPressed())
			OnPress(at);
		if(input.PointerReleased())
			OnRelease(at);
	}
	else if(phase == FramePhase::Layout)
	{
		// Index loop: a layout step may create a canvas.
		for(size_t i = 0; i < canvases.size(); ++i)
			if(canvases[i]->Object().ActiveInHierarchy())
				LayoutCanvas(*canvases[i]);
	}
}

void UISystem::OnComponentDestroyed(Component &component)
{
	// The list holds plain pointers, so a canvas must leave it when destroyed. Other components
	// match no entry.
	std::erase(canvases, &component);
}

} // namespace eng
