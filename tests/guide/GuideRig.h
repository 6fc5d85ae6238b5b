// GuideRig: a guide on its own small UI: an orthographic "UiCamera", a
// canvas it draws, two target rectangles and the guide with its overlay,
// hand, arrow mark, text and daily panel, laid out once. Frames step at the
// fixed 1/60 s.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Picture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "guide/GuideController.h"

#include <gtest/gtest.h>

namespace wltest {

// Owns the world and keeps plain pointers to the parts tests look at; these stay usable as long as
// the rig lives and the objects are not destroyed.
struct GuideRig {
	eng::World world;
	eng::Camera *camera = nullptr;
	eng::RectTransform *target = nullptr;
	eng::RectTransform *other = nullptr;
	eng::SceneObject *daily = nullptr;
	wl::GuideController *guide = nullptr;
	// The overlay is given this same material, and the guide these same two pictures, so a test
	// can compare against the rig's own pointers.
	std::shared_ptr<eng::Material> material = std::make_shared<eng::Material>();
	std::shared_ptr<eng::Picture> arrowUp = std::make_shared<eng::Picture>();
	std::shared_ptr<eng::Picture> arrowDown = std::make_shared<eng::Picture>();

	// Pass true to have the daily panel already open when the guide first becomes active.
	explicit GuideRig(bool dailyOpen = false)
	{
		world.SetScreenSize({1080, 1920});
		eng::SceneObject &cameraObject = world.CreateObject("UiCamera");
		cameraObject.SetPosition({0.f, 0.f, -10.f});
		camera = cameraObject.AddComponent<eng::Camera>();
		camera->orthographic = true;
		camera->orthographicSize = 5.f;

		eng::SceneObject &canvasObject = world.CreateObject("Canvas");
		canvasObject.AddComponent<eng::RectTransform>();
		auto *canvas = canvasObject.AddComponent<eng::Canvas>();
		canvas->camera = camera;
		canvas->planeDistance = 5.f;
		// Offsets run from the canvas centre. Target covers x 0 to 200 and y 250 to 350, Other x
		// -310 to -190 and y -460 to -340, so the two never overlap at the start.
		target = &AddRect(canvasObject, "Target", {200.f, 100.f}, {100.f, 300.f});
		other = &AddRect(canvasObject, "Other", {120.f, 120.f}, {-250.f, -400.f});

		eng::SceneObject &guideObject = world.CreateObject("Guide", &canvasObject);
		// Kept inactive until the controller's references are assigned below; otherwise it would
		// become active with empty fields.
		guideObject.SetActive(false);
		auto *guideRect = guideObject.AddComponent<eng::RectTransform>();
		guideRect->anchorMin = {0.f, 0.f};
		guideRect->anchorMax = {1.f, 1.f};
		guideRect->sizeDelta = {0.f, 0.f};
		// Creation order is drawing order: hand, arrow mark, text and daily panel come after the
		// overlay and so lie above it.
		eng::Image &overlay = AddImage(guideObject, "Overlay", {0.f, 0.f});
		overlay.material = material;
		eng::Image &hand = AddImage(guideObject, "Hand", {0.f, 0.f});
		eng::Image &arrow = AddImage(guideObject, "ArrowMark", {0.f, 0.f});
		eng::SceneObject &text = world.CreateObject("GuideText", &guideObject);
		text.AddComponent<eng::RectTransform>()->SetAnchoredPosition({-300.f, 0.f});
		daily = &world.CreateObject("Daily", &guideObject);
		daily->SetActive(dailyOpen);
		guide = guideObject.AddComponent<wl::GuideController>();
		// Index 0 is the upward arrow and index 1 the downward one.
		guide->_arrowUi = {arrowUp, arrowDown};
		guide->_daily = daily;
		guide->_hand = &hand;
		guide->_arrowMark = &arrow;
		guide->_guideText = &text;
		guideObject.SetActive(true);
		// One frame has already run when a test gets the rig, so frame counts in tests start after
		// it.
		Step();
	}

	eng::RectTransform &AddRect(eng::SceneObject &parent, const char *name, glm::vec2 size, glm::vec2 at)
	{
		eng::SceneObject &o = world.CreateObject(name, &parent);
		auto *rect = o.AddComponent<eng::RectTransform>();
		rect->sizeDelta = size;
		rect->SetAnchoredPosition(at);
		return *rect;
	}
	// Unlike in AddRect, size is added to the parent's size, because the anchors span the whole
	// parent: {0, 0} fills it exactly.
	eng::Image &AddImage(eng::SceneObject &parent, const char *name, glm::vec2 size)
	{
		eng::SceneObject &o = world.CreateObject(name, &parent);
		auto *rect = o.AddComponent<eng::RectTransform>();
		rect->anchorMin = {0.f, 0.f};
		rect->anchorMax = {1.f, 1.f};
		rect->sizeDelta = size;
		return *o.AddComponent<eng::Image>();
	}

	void Step(int frames = 1)
	{
		for(int i = 0; i < frames; ++i)
			world.Step(1.f / 60.f);
	}
	eng::SceneObject &Hand() { return guide->_hand->Object(); }
	eng::SceneObject &Arrow() { return guide->_arrowMark->Object(); }
	eng::SceneObject &Text() { return *guide->_guideText; }
	// The rig never assigns m_Image; the controller has to have set it by itself before this is
	// called.
	bool OverlayOn() { return guide->m_Image->Enabled(); }
	// The target's world position plus (dx, dy), with its z.
	glm::vec3 At(const eng::RectTransform &rect, float dx, float dy) const
	{
		// The offsets are in world units, not pixels, and work for whichever rectangle is passed.
		const glm::vec3 p = rect.Object().Position();
		return {p.x + dx, p.y + dy, p.z};
	}
	// The screen point of a rectangle's centre plus an offset in pixels.
	glm::vec2 ScreenOf(const eng::RectTransform &rect, glm::vec2 pixels = {0.f, 0.f}) const
	{
		// Corners 0 and 2 are diagonal, so their mean is the centre. The offset is added after
		// projection and so stays in pixels whatever the camera's scale.
		std::array<glm::vec3, 4> c;
		rect.GetWorldCorners(c);
		return glm::vec2(camera->WorldToScreenPoint((c[0] + c[2]) * 0.5f)) + pixels;
	}
};

// Compares each axis on its own with a tolerance of 1e-4 world units; a failed axis does not keep
// the others from being reported.
inline void ExpectAt(const glm::vec3 &actual, const glm::vec3 &expected, const char *what = "")
{
	EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
	EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
	EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

} // namespace wltest
