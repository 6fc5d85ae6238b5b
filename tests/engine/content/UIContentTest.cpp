/*
 * Takes UI scenes from JSON to a working interface and checks what the library reports about bad
 * ones. The fixture registers the content and UI types, then each test looks at the registry,
 * loads a scene into a world, or runs the library's check over files on disk. The loaded HUD is
 * followed all the way: anchors become screen pixels, the font path becomes a font, and queued
 * pointer events become a button click.
 */
#include "engine/content/ContentTestTypes.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/RegisterUI.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The length is passed because the first byte is zero; built from the bare literal, the string
// would be empty.
const std::string trueTypeBytes("\0\1\0\0 a font table follows", 26);

// A UI camera, a canvas on it and a top bar button with a label, as content writes them.
const char *hudScene = R"({"objects": [
	{"name": "UiCamera", "transform": {"position": [0, 0, -10]},
	 "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 9.6}}]},
	{"name": "Canvas", "components": [{"type": "RectTransform"},
		{"type": "Canvas", "fields": {"camera": {"ref": "UiCamera"}, "planeDistance": 10}}],
	 "children": [{"name": "TopBar",
		"components": [{"type": "RectTransform", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
			"pivot": [0.5, 1], "anchoredPosition": [0, -50], "sizeDelta": [600, 100]}},
			{"type": "Image", "fields": {"color": [1, 0, 0, 1]}}, {"type": "Button"}],
		"children": [{"name": "Label", "components": [
			{"type": "RectTransform", "fields": {"sizeDelta": [200, 60]}},
			{"type": "Text", "fields": {"text": "0/10", "font": "fonts/main.ttf", "alignment": "MiddleCenter"}}]}]}]}
]})";

class UIContent : public ::testing::Test {
protected:
	void SetUp() override
	{
		eng::RegisterContentTypes();
		eng::RegisterUITypes();
	}
	contenttest::TempContent content;
};

TEST_F(UIContent, TypesAndTheFontKindAreRegistered)
{
	for(const char *name : {"Camera", "RectTransform", "Canvas", "Image", "Text", "Button"})
	{
		const eng::TypeInfo *type = eng::TypeRegistry::Find(name);
		ASSERT_NE(type, nullptr) << name;
		EXPECT_TRUE(type->create) << name;
	}
	// Graphic is registered so it can be found by name, but it has no create function, so content
	// cannot make one.
	const eng::TypeInfo *graphic = eng::TypeRegistry::Find("Graphic");
	ASSERT_NE(graphic, nullptr);
	EXPECT_FALSE(graphic->create) << "the base graphic is abstract";
	EXPECT_TRUE(eng::ContentLibrary::HasLoader("font"));
}

TEST_F(UIContent, ALoadedHudIsLaidOutAndAnswersTouches)
{
	content.Write("fonts/main.ttf", trueTypeBytes);
	content.Write("scenes/hud.json", hudScene);
	eng::ContentLibrary library(content.Root());
	eng::World world;
	// The size is set before the load and fixes the numbers below: the screen's middle is x 540
	// and its top edge is y 2340, as screen y grows upward.
	world.SetScreenSize({1080, 2340});
	ASSERT_TRUE(library.LoadScene(world, "scenes/hud.json"))
		<< ::testing::PrintToString(contenttest::ErrorTexts(library));

	eng::Camera *camera = world.Find("UiCamera")->GetComponent<eng::Camera>();
	eng::SceneObject *bar = world.Find("Canvas/TopBar");
	ASSERT_NE(bar, nullptr);
	// The anchored position from content holds on the tall screen: the bar's top is 50 pixels below the top.
	std::array<glm::vec3, 4> corners;
	bar->GetComponent<eng::RectTransform>()->GetWorldCorners(corners);
	// Corner 2 is the top right. The bar is 600 wide and centred, so its right edge is at 540 +
	// 300 = 840, and its top is at 2340 - 50 = 2290. No step has run yet, so loading alone must be
	// enough for the layout.
	const glm::vec3 topRight = camera->WorldToScreenPoint(corners[2]);
	EXPECT_NEAR(topRight.x, 540.f + 300.f, 0.05f);
	EXPECT_NEAR(topRight.y, 2340.f - 50.f, 0.05f);
	EXPECT_NEAR(bar->GetComponent<eng::RectTransform>()->AnchoredPosition().y, -50.f, 1e-3f);

	eng::Text *label = world.Find("Canvas/TopBar/Label")->GetComponent<eng::Text>();
	ASSERT_NE(label->font, nullptr);
	EXPECT_EQ(label->font->Path(), "fonts/main.ttf");
	EXPECT_EQ(label->alignment, eng::TextAnchor::MiddleCenter);

	// A tap on the label clicks the bar's button.
	int clicks = 0;
	bar->GetComponent<eng::Button>()->AddListener([&] { ++clicks; });
	// The bar is 100 high and hangs from y 2290 to 2190, so y 2240 is its middle, where the label
	// lies.
	const glm::vec2 onLabel(540.f, 2340.f - 100.f);
	EXPECT_TRUE(world.System<eng::UISystem>().IsPointOverUI(onLabel));
	// Queued input takes effect in the next step, so the press and the release each get a frame of
	// their own before the click is counted.
	world.GetInput().QueuePointerDown(onLabel);
	world.Step(1 / 60.f);
	world.GetInput().QueuePointerUp(onLabel);
	world.Step(1 / 60.f);
	EXPECT_EQ(clicks, 1);
}

TEST_F(UIContent, TheCheckReportsBadFontsAndSettingsTheUICannotUse)
{
	// No scene names these two fonts, so the check has to find them by itself. The good one passes
	// on its OTTO start, the tag of OpenType fonts with CFF outlines, although the rest is filler.
	content.Write("fonts/broken.ttf", "not a font at all");
	content.Write("fonts/good.otf", "OTTO and the rest");
	// Each wrong value should give one error. For the anchors only x is wrong, with 0.8 above 0.2;
	// y runs properly from 0 to 1.
	content.Write("scenes/bad.json", R"({"objects": [{"name": "UiCamera", "components": [
		{"type": "Camera", "fields": {"nearClip": 0, "fieldOfView": 200}}]},
		{"name": "Canvas", "components": [
			{"type": "Canvas", "fields": {"referenceResolution": [0, 1920], "matchWidthOrHeight": 2}}],
		 "children": [{"name": "Bar", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0.8, 0], "anchorMax": [0.2, 1]}}]}]}]})");
	eng::ContentLibrary library(content.Root());
	EXPECT_FALSE(library.CheckAll());
	const std::vector<std::string> errors = contenttest::ErrorTexts(library);
	// Searches for a part of the text, so an error may also carry the place where it was found.
	auto reported = [&](const std::string &text) {
		for(const std::string &e : errors)
			if(e.find(text) != std::string::npos)
				return true;
		return false;
	};
	const char *expected[] = {
		"fonts/broken.ttf: expected a TrueType or OpenType font file",
		"nearClip: expected a near clip distance above 0 for a perspective camera",
		"fieldOfView: expected a vertical field of view between 0 and 180 degrees",
		"referenceResolution: expected a reference resolution with both sides above 0",
		"matchWidthOrHeight: expected a match from 0 (width) to 1 (height)",
		"anchorMax: expected anchors no lower than anchorMin",
	};
	for(const char *text : expected)
		EXPECT_TRUE(reported(text)) << text << "\nin:\n" << ::testing::PrintToString(errors);
	EXPECT_FALSE(reported("good.otf"));
	// With the six texts found above, the count rules out further errors, such as one fault being
	// reported twice.
	EXPECT_EQ(errors.size(), std::size(expected)) << ::testing::PrintToString(errors);
}

} // namespace
