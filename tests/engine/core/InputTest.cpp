/*
 * Checks how queued input events turn into the state that a frame reads. Events wait in order
 * until BeginFrame applies them; presses, releases, keys and the wheel then last for that frame,
 * while the hold and the position carry on. A table of short event scripts drives the pointer
 * checks, and two plain tests cover the queue's delay and the keys and wheel.
 */
#include "engine/core/Input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One queued event of a script: 'd' down, 'm' move, 'u' up, at (x, y).
struct Event {
	char kind;
	float x;
	float y;
};

// The events run within one frame, and the fields after them are what that frame must read. With
// heldBefore the pointer is already down when the events begin.
struct FrameCase {
	const char *name;
	bool heldBefore;
	std::vector<Event> events;
	bool pressed;
	bool released;
	bool held;
	glm::vec2 position;
};

// Test names show the case, not its bytes.
void PrintTo(const FrameCase &c, std::ostream *os)
{
	*os << c.name;
}

// A kind other than these three queues nothing.
void Queue(eng::Input &input, const Event &e)
{
	const glm::vec2 p(e.x, e.y);
	switch(e.kind)
	{
		case 'd': input.QueuePointerDown(p); break;
		case 'm': input.QueuePointerMove(p); break;
		case 'u': input.QueuePointerUp(p); break;
	}
}

class InputFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(InputFrameTest, AppliesQueuedEventsInOrder)
{
	const FrameCase &c = GetParam();
	eng::Input input;
	// The earlier press gets its own frame, so its edge is over before the case's events are
	// applied.
	if(c.heldBefore)
	{
		input.QueuePointerDown({1, 1});
		input.BeginFrame();
	}
	for(const Event &e : c.events)
		Queue(input, e);
	input.BeginFrame();
	EXPECT_EQ(input.PointerPressed(), c.pressed);
	EXPECT_EQ(input.PointerReleased(), c.released);
	EXPECT_EQ(input.PointerHeld(), c.held);
	EXPECT_EQ(input.PointerPosition(), c.position);

	// A frame without events keeps the hold and the position but no edges.
	input.BeginFrame();
	EXPECT_FALSE(input.PointerPressed());
	EXPECT_FALSE(input.PointerReleased());
	EXPECT_EQ(input.PointerHeld(), c.held);
	EXPECT_EQ(input.PointerPosition(), c.position);
}

// Edges are kept per frame and do not cancel out: a release followed by a press reads as pressed,
// released and held together. A down while held is no press but still moves the position.
const FrameCase frameCases[] = {
	{"Press", false, {{'d', 10, 20}}, true, false, true, {10, 20}},
	{"PressAndReleaseInOneFrame", false, {{'d', 10, 20}, {'u', 30, 40}}, true, true, false, {30, 40}},
	{"MoveWhileHeld", true, {{'m', 5, 6}, {'m', 7, 8}}, false, false, true, {7, 8}},
	{"MoveWithoutButton", false, {{'m', 5, 6}}, false, false, false, {5, 6}},
	{"Release", true, {{'u', 3, 4}}, false, true, false, {3, 4}},
	{"ReleaseThenPressAgain", true, {{'u', 3, 4}, {'d', 5, 6}}, true, true, true, {5, 6}},
	{"DownWhileHeldIsNoNewPress", true, {{'d', 5, 6}}, false, false, true, {5, 6}},
	{"UpWithoutDownIsNoRelease", false, {{'u', 5, 6}}, false, false, false, {5, 6}},
	{"PressMoveRelease", false, {{'d', 1, 2}, {'m', 3, 4}, {'u', 5, 6}}, true, true, false, {5, 6}},
};

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, InputFrameTest, ::testing::ValuesIn(frameCases),
	[](const ::testing::TestParamInfo<FrameCase> &info) { return std::string(info.param.name); });

TEST(InputTest, EventsWaitForTheNextFrame)
{
	eng::Input input;
	input.QueuePointerDown({10, 10});
	EXPECT_FALSE(input.PointerHeld());
	EXPECT_FALSE(input.PointerPressed());
	input.BeginFrame();
	input.QueuePointerUp({20, 20});
	// Queued, not applied: the frame still reads the press.
	EXPECT_TRUE(input.PointerHeld());
	EXPECT_EQ(input.PointerPosition(), glm::vec2(10, 10));
	input.BeginFrame();
	EXPECT_TRUE(input.PointerReleased());
}

TEST(InputTest, KeysAndWheelLastOneFrame)
{
	eng::Input input;
	input.QueueKey("Escape");
	input.QueueKey("F1");
	input.QueueWheel(1.5f);
	input.QueueWheel(-0.5f);
	input.BeginFrame();
	EXPECT_TRUE(input.KeyPressed("Escape"));
	EXPECT_TRUE(input.KeyPressed("F1"));
	EXPECT_FALSE(input.KeyPressed("F2"));
	// Wheel turns within a frame add up: 1.5 - 0.5 = 1.
	EXPECT_FLOAT_EQ(input.Wheel(), 1.f);
	input.BeginFrame();
	EXPECT_FALSE(input.KeyPressed("Escape"));
	EXPECT_EQ(input.Wheel(), 0.f);
}

} // namespace
