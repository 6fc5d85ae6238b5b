/*
 * Tests how the mixer turns spans of play time into fired events and weighted clips into one pose.
 * Events go through two steps: CollectEvents queues those inside a span, then FireEvents delivers
 * them to an object and leaves the queue empty. Poses follow a similar path, with Add taking a
 * clip, a time and a weight, and Apply writing the blended result until Clear empties the mixer.
 */
#include "engine/anim/ClipMixer.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationTestSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct WindowCase {
	bool loop;
	// Play times are unwrapped, so a loop of length 1 going from 0.9 to 2.1 passes 1 and 2, firing
	// c and a at both, with b at 1.5 between them.
	double from;
	double to;
	std::vector<std::string> expected;
};

// Test names show the case, not its bytes.
void PrintTo(const WindowCase &c, std::ostream *os)
{
	*os << (c.loop ? "loop " : "once ") << c.from << " to " << c.to;
}

class EventWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(EventWindow, TakesTheEventsBetweenTwoPlayTimesInPlayOrder)
{
	const WindowCase &c = GetParam();
	eng::World world;
	eng::SceneObject &o = world.CreateObject("Role");
	auto *probe = o.AddComponent<animtest::EventProbe>();
	auto clip = std::make_shared<eng::AnimationClip>("Clip", 1, c.loop ? eng::ClipWrap::Loop : eng::ClipWrap::Once);
	clip->AddEvent(0, "Note", "a");
	clip->AddEvent(0.5f, "Note", "b");
	clip->AddEvent(1, "Note", "c");
	eng::ClipMixer mixer;
	mixer.CollectEvents(clip, c.from, c.to, c.loop);
	mixer.FireEvents(o);
	std::vector<std::string> expected;
	for(const std::string &e : c.expected)
		expected.push_back("Note:" + e);
	EXPECT_EQ(probe->calls, expected);
	EXPECT_EQ(mixer.PendingEvents(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, EventWindow,
	::testing::Values(WindowCase{false, 0, 0.5, {"a"}}, WindowCase{false, 0.5, 1, {"b", "c"}},
		WindowCase{false, 0.2, 3, {"b", "c"}}, WindowCase{false, 1, 1.5, {}}, WindowCase{false, 0.3, 0.3, {}},
		// going back: after `to` up to `from`, and the start when it is reached
		WindowCase{false, 1, 0.4, {"c", "b"}}, WindowCase{false, 0.4, -1, {"a"}},
		WindowCase{true, 0.9, 2.1, {"c", "a", "b", "c", "a"}}, WindowCase{true, 2.1, 0.9, {"a", "c", "b", "a", "c"}},
		WindowCase{true, 0, 0.5, {"a"}}));

TEST(EventWindow, HugeStepsOfALoopAreBounded)
{
	eng::World world;
	eng::SceneObject &o = world.CreateObject("Role");
	auto *probe = o.AddComponent<animtest::EventProbe>();
	auto clip = std::make_shared<eng::AnimationClip>("Clip", 0.001f, eng::ClipWrap::Loop);
	clip->AddEvent(0, "Bump");
	eng::ClipMixer mixer;
	// This span covers a thousand million rounds of a 0.001 s clip, so the mixer has to cap the
	// rounds it collects.
	mixer.CollectEvents(clip, 0, 1e6, true);
	mixer.FireEvents(o);
	EXPECT_GE(probe->calls.size(), 60u);
	EXPECT_LE(probe->calls.size(), 65u);
}

TEST(ClipMixer, PropertyDrivenByOneClipTakesItsWholeValue)
{
	// Weights are shared out per property: a property only the fading-out clip
	// drives keeps that clip's value rather than sliding towards zero.
	eng::World world;
	eng::SceneObject &o = world.CreateObject("Role");
	auto a = std::make_shared<eng::AnimationClip>("A", 1);
	auto b = std::make_shared<eng::AnimationClip>("B", 1);
	a->AddCurve("", eng::ClipProperty::LocalPosition).Key(0, glm::vec3(4, 0, 0));
	a->AddCurve("", eng::ClipProperty::LocalScale).Key(0, glm::vec3(3));
	b->AddCurve("", eng::ClipProperty::LocalPosition).Key(0, glm::vec3(8, 0, 0));
	eng::ClipMixer mixer;
	mixer.Add(a, 0, 0.25f);
	mixer.Add(b, 0, 0.75f);
	mixer.Apply(o);
	// Both clips drive position: 4 × 0.25 + 8 × 0.75 = 7. Scale has a total weight of 0.25, so 3 ×
	// 0.25 / 0.25 stays 3.
	EXPECT_FLOAT_EQ(o.LocalPosition().x, 7.f);
	EXPECT_FLOAT_EQ(o.LocalScale().x, 3.f);
	// Nothing added: nothing written.
	o.SetLocalPosition(glm::vec3(1, 2, 3));
	mixer.Clear();
	mixer.Apply(o);
	EXPECT_EQ(o.LocalPosition(), glm::vec3(1, 2, 3));
}

} // namespace
