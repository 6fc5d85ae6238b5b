/*
 * Checks that ObjectSwitch changes the active flag of the right object and of no other. A
 * parameterised suite runs each operation from both starting states, and plain tests cover a
 * target that was not set and one that was destroyed. The last test goes through the whole chain:
 * a scene is loaded from JSON, queued pointer input is handled by world steps, and the button's
 * onClick entry calls the switch. The types are registered before the scene that names them is
 * loaded.
 */
#include "engine/content/ContentTestTypes.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/RegisterSceneHelpers.h"
#include "engine/content/RegisterUI.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectSwitch.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct SwitchCase {
	const char *name;
	bool startsActive;
	// A pointer to member lets one test body call Show, Hide or Toggle, so a new operation needs
	// only new rows in the table.
	void (eng::ObjectSwitch::*operation)();
	bool endsActive;
};

class ObjectSwitchOperations : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ObjectSwitchOperations, SetTheTargetsOwnFlag)
{
	const SwitchCase &c = GetParam();
	eng::World world;
	eng::SceneObject &menu = world.CreateObject("Menu");
	eng::SceneObject &panel = world.CreateObject("Panel", &menu);
	menu.SetActive(false); // a hidden parent: only the target's own flag is switched
	panel.SetActive(c.startsActive);
	// The switch sits on a third object outside the menu, so a change to the wrong object shows up
	// in one of the checks below.
	auto *button = world.CreateObject("Button").AddComponent<eng::ObjectSwitch>();
	button->target = &panel;
	(button->*c.operation)();
	EXPECT_EQ(panel.ActiveSelf(), c.endsActive);
	EXPECT_FALSE(menu.ActiveSelf());
	EXPECT_TRUE(button->Object().ActiveSelf()) << "the switch's own object is not its target";
}

INSTANTIATE_TEST_SUITE_P(Operations, ObjectSwitchOperations,
	::testing::Values(SwitchCase{"ShowHidden", false, &eng::ObjectSwitch::Show, true},
		SwitchCase{"ShowShown", true, &eng::ObjectSwitch::Show, true},
		SwitchCase{"HideShown", true, &eng::ObjectSwitch::Hide, false},
		SwitchCase{"HideHidden", false, &eng::ObjectSwitch::Hide, false},
		SwitchCase{"ToggleShown", true, &eng::ObjectSwitch::Toggle, false},
		SwitchCase{"ToggleHidden", false, &eng::ObjectSwitch::Toggle, true}),
	[](const auto &info) { return std::string(info.param.name); });

TEST(ObjectSwitchTest, WithoutATargetItSwitchesItsOwnObject)
{
	eng::World world;
	auto *sw = world.CreateObject("StartButton").AddComponent<eng::ObjectSwitch>();
	// With target left unset, Target() falls back to the object that holds the switch.
	EXPECT_EQ(sw->Target(), &sw->Object());
	sw->Hide();
	EXPECT_FALSE(sw->Object().ActiveSelf());
	// The object is inactive by now, so this also shows that a switch on a hidden object can still
	// be called and bring it back.
	sw->Toggle();
	EXPECT_TRUE(sw->Object().ActiveSelf());
}

TEST(ObjectSwitchTest, ADestroyedTargetIsReportedAndItsOwnObjectIsLeftAlone)
{
	eng::LogCapture log;
	eng::World world;
	eng::SceneObject &panel = world.CreateObject("Panel");
	auto *sw = world.CreateObject("Close").AddComponent<eng::ObjectSwitch>();
	sw->target = &panel;
	world.Destroy(panel);
	// A destroyed target is not the same as one that was not set: Target() gives null here and
	// does not fall back to the switch's own object.
	EXPECT_EQ(sw->Target(), nullptr);
	sw->Hide();
	sw->Toggle();
	EXPECT_TRUE(sw->Object().ActiveSelf());
	EXPECT_EQ(log.Count("ObjectSwitch.Hide: the target of '/Close' has been destroyed"), 1);
	EXPECT_EQ(log.Count("ObjectSwitch.Toggle: the target of '/Close' has been destroyed"), 1);
}

// A start button that hides itself and a button that opens a menu, wired in content.
const char *menuScene = R"({"objects": [
	{"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
		{"name": "Start", "components": [
			{"type": "RectTransform", "fields": {"anchoredPosition": [0, -300], "sizeDelta": [400, 150]}},
			{"type": "Image"}, {"type": "ObjectSwitch"},
			{"type": "Button", "fields": {"onClick": [{"target": {"ref": "Canvas/Start"}, "component": "ObjectSwitch", "operation": "Hide"}]}}]},
		{"name": "Open", "components": [
			{"type": "RectTransform", "fields": {"anchoredPosition": [0, 300], "sizeDelta": [400, 150]}},
			{"type": "Image"}, {"type": "ObjectSwitch", "fields": {"target": {"ref": "Canvas/Menu"}}},
			{"type": "Button", "fields": {"onClick": [{"target": {"ref": "Canvas/Open"}, "component": "ObjectSwitch", "operation": "Show"}]}}]},
		{"name": "Menu", "active": false, "components": [{"type": "RectTransform"}]}
	]}
]})";

TEST(ObjectSwitchTest, ContentButtonsHideThemselvesAndShowMenusBeforeCodeListenersRun)
{
	eng::RegisterContentTypes();
	eng::RegisterUITypes();
	eng::RegisterSceneHelperTypes();
	contenttest::TempContent content;
	content.Write("scenes/menu.json", menuScene);
	eng::ContentLibrary library(content.Root());
	eng::World world;
	ASSERT_TRUE(library.LoadScene(world, "scenes/menu.json"))
		<< ::testing::PrintToString(contenttest::ErrorTexts(library));
	eng::SceneObject *start = world.Find("Canvas/Start");
	ASSERT_NE(start, nullptr);
	// Starts as true, so the false expected below can come only from a listener that ran after
	// Hide.
	bool activeWhenListenerRan = true;
	start->GetComponent<eng::Button>()->AddListener([&] { activeWhenListenerRan = start->ActiveSelf(); });

	// Press and release are queued in separate steps, so the button sees the pointer go down in
	// one frame and up in the next.
	auto tap = [&](glm::vec2 point) {
		world.GetInput().QueuePointerDown(point);
		world.Step(1 / 60.f);
		world.GetInput().QueuePointerUp(point);
		world.Step(1 / 60.f);
	};
	// An overlay canvas: screen pixels, the canvas centred on the 1080 x 1920 screen.
	tap({540.f, 960.f - 300.f});
	EXPECT_FALSE(start->ActiveSelf());
	EXPECT_FALSE(activeWhenListenerRan) << "the content event runs before the code listener";
	eng::SceneObject *menu = world.Find("Canvas/Menu");
	ASSERT_NE(menu, nullptr);
	EXPECT_FALSE(menu->ActiveSelf());
	// Open has an anchoredPosition y of 300, which puts it at 960 + 300 = 1260 on the screen;
	// Start, at -300, was tapped at 660.
	tap({540.f, 960.f + 300.f});
	EXPECT_TRUE(menu->ActiveSelf());
}

} // namespace
