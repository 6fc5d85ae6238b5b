// Held keys, the secondary mouse buttons and the pointer's movement per frame.
#include "engine/core/Input.h"
#include "platform/headless/InputScript.h"

#include <gtest/gtest.h>

namespace {

TEST(InputHeldTest, AKeyIsHeldFromItsDownToItsUpFrame)
{
	eng::Input input;
	input.QueueKeyDown("Left Shift");
	input.BeginFrame();
	EXPECT_TRUE(input.KeyHeld("Left Shift"));
	EXPECT_FALSE(input.KeyHeld("Left Ctrl"));
	input.BeginFrame();
	EXPECT_TRUE(input.KeyHeld("Left Shift")); // still held a frame later
	input.QueueKeyDown("Left Shift");         // a repeat adds nothing
	// A single up ends the hold even after two downs, so downs are not counted.
	input.QueueKeyUp("Left Shift");
	input.BeginFrame();
	EXPECT_FALSE(input.KeyHeld("Left Shift"));
}

TEST(InputHeldTest, SecondaryButtonsAreHeldApart)
{
	eng::Input input;
	input.QueueButton(1, true);
	input.BeginFrame();
	EXPECT_TRUE(input.ButtonHeld(1));
	EXPECT_FALSE(input.ButtonHeld(2));
	// The pointer's hold is separate: a secondary button must not read as a press of the main one.
	EXPECT_FALSE(input.PointerHeld());
	input.QueueButton(2, true);
	// Both changes are applied in the same frame, and releasing button 1 leaves button 2 held.
	input.QueueButton(1, false);
	input.BeginFrame();
	EXPECT_FALSE(input.ButtonHeld(1));
	EXPECT_TRUE(input.ButtonHeld(2));
	// A button number that was never queued simply reads as not held.
	EXPECT_FALSE(input.ButtonHeld(40));
}

TEST(InputHeldTest, PointerDeltaIsTheMoveSinceThePreviousFrame)
{
	eng::Input input;
	input.QueuePointerMove({10, 20});
	input.BeginFrame();
	// Before the first move the pointer counts as being at the origin, so the first delta equals
	// the position.
	EXPECT_EQ(input.PointerDelta(), glm::vec2(10, 20));
	input.QueuePointerMove({15, 10});
	input.QueuePointerMove({16, 12});
	input.BeginFrame();
	// The delta runs from the last frame's position to the final one: 16 - 10 = 6 and 12 - 20 =
	// -8. The stop at (15, 10) leaves no trace.
	EXPECT_EQ(input.PointerDelta(), glm::vec2(6, -8));
	input.BeginFrame();
	EXPECT_EQ(input.PointerDelta(), glm::vec2(0.f));
}

TEST(InputHeldTest, ScriptsHoldKeysAndButtonsAndTurnTheWheel)
{
	eng::InputScript script;
	std::vector<eng::ContentError> errors;
	ASSERT_TRUE(script.Parse(eng::Json::parse(R"([{"frame": 2, "keydown": "Q"}, {"frame": 3, "keyup": "Q"},
		{"frame": 4, "buttondown": 1}, {"frame": 5, "buttonup": 2}, {"frame": 6, "wheel": -1.5}])"),
		"s.json", errors));
	ASSERT_EQ(script.Events().size(), 5u);
	EXPECT_EQ(script.Events()[0].action, eng::InputScript::Action::KeyDown);
	EXPECT_EQ(script.Events()[0].key, "Q");
	EXPECT_EQ(script.Events()[1].action, eng::InputScript::Action::KeyUp);
	EXPECT_EQ(script.Events()[2].action, eng::InputScript::Action::ButtonDown);
	EXPECT_EQ(script.Events()[2].button, 1);
	EXPECT_EQ(script.Events()[3].action, eng::InputScript::Action::ButtonUp);
	EXPECT_EQ(script.Events()[3].button, 2);
	EXPECT_EQ(script.Events()[4].wheel, -1.5f);
	// The script format refuses button 3. The error's pointer names the entry by its index and
	// then the key, here entry 0.
	EXPECT_FALSE(script.Parse(eng::Json::parse(R"([{"frame": 2, "buttondown": 3}])"), "s.json", errors));
	ASSERT_FALSE(errors.empty());
	EXPECT_EQ(errors.back().pointer, "/0/buttondown");
}

} // namespace
