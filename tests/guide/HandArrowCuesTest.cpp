// The hand, arrow-mark and text cues, frame by frame at 1/60 s: where each
// starter places its image and moves it, how the loops carry on (the hand
// jumps back, the arrow bobs), a target that moves, Kill, the daily gate,
// the pulsing hand and the text hint.
#include "GuideRig.h"

#include "engine/core/Tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using wltest::ExpectAt;
using wltest::GuideRig;
using Starter = eng::Sequence (wl::GuideController::*)(eng::Ref<eng::RectTransform>);
using Loop = void (wl::GuideController::*)(eng::RectTransform *);

// Where a move from a to b stands after k of its n frames, with the tweening library's default easing.
glm::vec3 Along(const glm::vec3 &a, const glm::vec3 &b, int k, int n)
{
	const float e = eng::TweenManager::Evaluate(eng::Ease::OutQuad, static_cast<float>(k) / static_cast<float>(n));
	return a + (b - a) * e;
}

struct StarterCase {
	const char *name;
	Starter start;
	bool arrow;
	int picture; // index into _arrowUi, or -1: the picture stays
	glm::vec2 from, to;
	int frames; // of the first move
	// What the loop does next: the hand is placed at loopFrom and moves to loopTo
	// in loopFrames; the arrow moves to loopFrom, then to loopTo, 30 frames each.
	glm::vec2 loopFrom, loopTo;
	int loopFrames;
};

class CueStarters : public ::testing::TestWithParam<StarterCase> {};

TEST_P(CueStarters, PlaceMoveAimAndHandOverToTheirLoop)
{
	const StarterCase c = GetParam();
	GuideRig rig;
	eng::SceneObject &image = c.arrow ? rig.Arrow() : rig.Hand();
	eng::Image &picture = c.arrow ? *rig.guide->_arrowMark : *rig.guide->_hand;
	const glm::vec3 untouched = image.Position();
	rig.guide->StartSequence(((*rig.guide).*c.start)(rig.target));
	EXPECT_FALSE(rig.OverlayOn()) << "the gate is tested from the next frame";
	EXPECT_EQ(image.Position(), untouched);

	const glm::vec3 from = rig.At(*rig.target, c.from.x, c.from.y);
	const glm::vec3 to = rig.At(*rig.target, c.to.x, c.to.y);
	rig.Step(); // placed at the start offset and moved one frame
	EXPECT_TRUE(rig.OverlayOn());
	EXPECT_TRUE(image.ActiveSelf());
	if(c.picture >= 0)
		EXPECT_EQ(picture.sprite, rig.guide->_arrowUi[static_cast<size_t>(c.picture)]);
	else
		EXPECT_EQ(picture.sprite, nullptr);
	ExpectAt(image.Position(), Along(from, to, 1, c.frames), "first frame");
	// The spotlight: a hard guide at 1.5 times the target, shrinking in 0.5 s.
	EXPECT_EQ(rig.guide->m_Target.Get(), rig.target);
	EXPECT_FALSE(rig.guide->m_IsSoftGuide);
	EXPECT_TRUE(rig.guide->m_IsScaling);
	EXPECT_FLOAT_EQ(rig.guide->m_Time, 0.5f);
	EXPECT_GT(rig.guide->m_Width, 0.f);
	EXPECT_FLOAT_EQ(rig.guide->m_ScaleWidth, 1.5f * rig.guide->m_Width);
	EXPECT_FLOAT_EQ(rig.guide->m_ScaleHeight, 1.5f * rig.guide->m_Height);

	rig.Step(c.frames - 2);
	ExpectAt(image.Position(), Along(from, to, c.frames - 1, c.frames), "one frame before the end");
	rig.Step();
	const glm::vec3 loopFrom = rig.At(*rig.target, c.loopFrom.x, c.loopFrom.y);
	const glm::vec3 loopTo = rig.At(*rig.target, c.loopTo.x, c.loopTo.y);
	if(!c.arrow)
	{
		// The move ended on its end offset and the loop put the hand back at once.
		ExpectAt(image.Position(), loopFrom, "the loop's start, on the last frame of the first move");
		rig.Step(c.loopFrames / 2);
		ExpectAt(image.Position(), Along(loopFrom, loopTo, c.loopFrames / 2, c.loopFrames), "half way");
		rig.Step(c.loopFrames / 2);
		ExpectAt(image.Position(), loopFrom, "and back again");
	}
	else
	{
		ExpectAt(image.Position(), to, "the arrow stays where its move ended");
		rig.Step(15);
		ExpectAt(image.Position(), Along(to, loopFrom, 15, 30), "on its way up");
		rig.Step(15);
		ExpectAt(image.Position(), loopFrom, "first leg of the loop");
		rig.Step(15);
		ExpectAt(image.Position(), Along(loopFrom, loopTo, 15, 30), "second leg");
		rig.Step(15);
		ExpectAt(image.Position(), loopTo, "second leg's end");
		rig.Step(30);
		ExpectAt(image.Position(), loopFrom, "and round again");
	}
}

INSTANTIATE_TEST_SUITE_P(Table, CueStarters,
	::testing::Values(StarterCase{"Hand_Down_Start", &wl::GuideController::Hand_Down_Start, false, -1, {0.f, -2.f},
						  {0.f, -1.5f}, 30, {0.f, -2.f}, {0.f, -1.5f}, 30},
		StarterCase{"HandStart", &wl::GuideController::HandStart, false, -1, {0.f, 2.f}, {0.f, 1.5f}, 30, {0.f, 2.f},
			{0.f, 1.5f}, 30},
		StarterCase{"HandRightStart", &wl::GuideController::HandRightStart, false, -1, {0.f, -0.5f}, {0.5f, -0.5f}, 60,
			{0.f, -0.5f}, {0.5f, -0.5f}, 60},
		StarterCase{"ArrowMarkStart", &wl::GuideController::ArrowMarkStart, true, 0, {0.f, 2.f}, {0.f, 1.5f}, 30,
			{0.f, 2.f}, {0.f, 1.5f}, 30},
		StarterCase{"ArrowMark_Down_Start", &wl::GuideController::ArrowMark_Down_Start, true, 1, {0.f, -2.f},
			{0.f, -1.5f}, 30, {0.f, -2.f}, {0.f, -1.5f}, 30}),
	[](const auto &info) { return std::string(info.param.name); });

struct LoopCase {
	const char *name;
	Loop loop;
	bool arrow;
	glm::vec2 first, second; // hand: placed at first, moves to second; arrow: moves to first, then second
	int frames;              // of one move
};

class CueLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(CueLoops, CalledDirectly)
{
	const LoopCase c = GetParam();
	GuideRig rig;
	eng::SceneObject &image = c.arrow ? rig.Arrow() : rig.Hand();
	const glm::vec3 start(0.3f, -0.7f, rig.At(*rig.target, 0.f, 0.f).z);
	image.SetPosition(start);
	const glm::vec3 first = rig.At(*rig.target, c.first.x, c.first.y);
	const glm::vec3 second = rig.At(*rig.target, c.second.x, c.second.y);
	((*rig.guide).*c.loop)(rig.target);
	EXPECT_FALSE(rig.OverlayOn()) << "a loop touches only its image";
	EXPECT_FALSE(rig.guide->m_IsScaling);
	if(!c.arrow)
	{
		ExpectAt(image.Position(), first, "placed at once");
		rig.Step(c.frames - 1);
		ExpectAt(image.Position(), Along(first, second, c.frames - 1, c.frames));
		rig.Step();
		ExpectAt(image.Position(), first, "again from the start");
		rig.Step(c.frames / 3);
		ExpectAt(image.Position(), Along(first, second, c.frames / 3, c.frames));
	}
	else
	{
		ExpectAt(image.Position(), start, "never placed");
		rig.Step(c.frames - 1);
		ExpectAt(image.Position(), Along(start, first, c.frames - 1, c.frames));
		rig.Step();
		ExpectAt(image.Position(), first);
		rig.Step(c.frames);
		ExpectAt(image.Position(), second);
		rig.Step(c.frames);
		ExpectAt(image.Position(), first, "and it starts itself again");
	}
}

INSTANTIATE_TEST_SUITE_P(Table, CueLoops,
	::testing::Values(LoopCase{"Hand_Down_Up", &wl::GuideController::Hand_Down_Up, false, {0.f, -2.f}, {0.f, -1.5f},
						  30},
		LoopCase{"HandUp", &wl::GuideController::HandUp, false, {0.f, 2.f}, {0.f, 1.5f}, 30},
		LoopCase{"HandRight", &wl::GuideController::HandRight, false, {0.f, -0.5f}, {0.5f, -0.5f}, 60},
		LoopCase{"ArrowMarkUp", &wl::GuideController::ArrowMarkUp, true, {0.f, 2.f}, {0.f, 1.5f}, 30},
		LoopCase{"ArrowMark_Down_Up", &wl::GuideController::ArrowMark_Down_Up, true, {0.f, -2.f}, {0.f, -1.5f}, 30}),
	[](const auto &info) { return std::string(info.param.name); });

// The largest distance the image moves in one frame over a number of frames.
float LargestStep(GuideRig &rig, eng::SceneObject &image, int frames)
{
	float largest = 0.f;
	glm::vec3 last = image.Position();
	for(int i = 0; i < frames; ++i)
	{
		rig.Step();
		largest = std::max(largest, glm::length(image.Position() - last));
		last = image.Position();
	}
	return largest;
}

TEST(HandArrowCues, TheHandJumpsBackEachCycleWhileTheArrowNeverJumps)
{
	GuideRig rig;
	rig.guide->StartSequence(rig.guide->Hand_Down_Start(rig.target));
	rig.guide->StartSequence(rig.guide->ArrowMarkStart(rig.target));
	rig.Step();
	// Three cycles of each: the hand's jump is the whole 0.5 of its move.
	// (from the end of its last eased frame back to the start)
	const float jump = 0.5f * eng::TweenManager::Evaluate(eng::Ease::OutQuad, 29.f / 30.f);
	EXPECT_NEAR(LargestStep(rig, rig.Hand(), 90), jump, 1e-4f);
	EXPECT_GT(jump, 0.49f);
	GuideRig other;
	other.guide->StartSequence(other.guide->ArrowMarkStart(other.target));
	other.Step();
	// The arrow's fastest frame is the start of an eased half-unit leg: 0.5 x OutQuad(1/30).
	const float fastest = 0.5f * eng::TweenManager::Evaluate(eng::Ease::OutQuad, 1.f / 30.f);
	EXPECT_NEAR(LargestStep(other, other.Arrow(), 90), fastest, 1e-4f);
	EXPECT_LT(fastest, 0.05f);
}

TEST(HandArrowCues, AMovingTargetIsFollowedFromTheNextStepWhileTheRunningStepKeepsItsEnd)
{
	GuideRig rig;
	rig.guide->Hand_Down_Up(rig.target);
	rig.guide->ArrowMarkUp(rig.other);
	const glm::vec3 arrowFirst = rig.At(*rig.other, 0.f, 2.f);
	rig.Step(10);
	const glm::vec3 shift(0.8f, -0.6f, 0.f);
	rig.target->Object().SetPosition(rig.target->Object().Position() + shift);
	rig.other->Object().SetPosition(rig.other->Object().Position() + shift);
	rig.Step(20);
	ExpectAt(rig.Hand().Position(), rig.At(*rig.target, 0.f, -2.f), "the next cycle starts at the moved target");
	ExpectAt(rig.Arrow().Position(), arrowFirst, "the leg under way ends where it was aimed");
	rig.Step(29);
	ExpectAt(rig.Hand().Position(), Along(rig.At(*rig.target, 0.f, -2.f), rig.At(*rig.target, 0.f, -1.5f), 29, 30));
	ExpectAt(rig.Arrow().Position(), Along(arrowFirst, rig.At(*rig.other, 0.f, 1.5f), 29, 30),
		"the next leg aims at the moved target");
}

TEST(HandArrowCues, TheRunningHandMoveKeepsTheEndPointItRead)
{
	GuideRig rig;
	rig.guide->Hand_Down_Up(rig.target);
	const glm::vec3 from = rig.At(*rig.target, 0.f, -2.f);
	const glm::vec3 end = rig.At(*rig.target, 0.f, -1.5f);
	rig.Step(10);
	rig.target->Object().SetPosition(rig.target->Object().Position() + glm::vec3(1.f, 1.f, 0.f));
	rig.Step(19);
	ExpectAt(rig.Hand().Position(), Along(from, end, 29, 30));
}

TEST(HandArrowCues, KillStopsTheArrowWhereItStandsAndLeavesTheHandAlone)
{
	GuideRig rig;
	rig.guide->StartSequence(rig.guide->ArrowMarkStart(rig.target));
	rig.guide->StartSequence(rig.guide->HandStart(rig.other));
	rig.Step(12);
	const glm::vec3 stopped = rig.Arrow().Position();
	const glm::vec3 handBefore = rig.Hand().Position();
	rig.guide->Kill();
	EXPECT_EQ(rig.Arrow().Position(), stopped);
	rig.Step(125);
	EXPECT_EQ(rig.Arrow().Position(), stopped) << "no loop is left to move it";
	EXPECT_TRUE(rig.Arrow().ActiveSelf()) << "and it stays visible";
	// The hand went on: a loop is running, now in a later cycle.
	const glm::vec3 handNow = rig.Hand().Position();
	EXPECT_NE(handNow, handBefore);
	rig.Step();
	EXPECT_NE(rig.Hand().Position(), handNow);
}

TEST(HandArrowCues, KillDuringTheStartersFirstMoveEndsTheArrowBeforeItsLoop)
{
	GuideRig rig;
	rig.guide->StartSequence(rig.guide->ArrowMark_Down_Start(rig.target));
	rig.Step(5);
	rig.guide->Kill();
	const glm::vec3 stopped = rig.Arrow().Position();
	rig.Step(90);
	EXPECT_EQ(rig.Arrow().Position(), stopped);
}

TEST(HandArrowCues, TheDailyGateHoldsEveryStarterAndReleasesThemAllOnTheFirstFrameAfter)
{
	GuideRig rig(true); // the daily panel shows
	rig.Text().SetActive(false);
	const glm::vec3 arrowStart = rig.Arrow().Position();
	rig.guide->StartSequence(rig.guide->HandStart(rig.target));
	rig.guide->StartSequence(rig.guide->HandScale(rig.target));
	rig.guide->StartSequence(rig.guide->TextShow(rig.target, true));
	rig.guide->StartSequence(rig.guide->ArrowMarkStart(rig.target));
	rig.guide->StartSequence(rig.guide->ArrowMark_Down_Start(rig.other)); // the last to aim the spotlight
	rig.Step(100);
	EXPECT_FALSE(rig.OverlayOn());
	EXPECT_FALSE(rig.Hand().ActiveSelf());
	EXPECT_FALSE(rig.Text().ActiveSelf());
	EXPECT_EQ(rig.Arrow().Position(), arrowStart);
	EXPECT_EQ(rig.guide->m_Target.Get(), nullptr);

	// With the panel closed the gate still needs _dailyHadShow.
	rig.guide->SetDailyHadShow(false);
	rig.daily->SetActive(false);
	rig.Step(10);
	EXPECT_FALSE(rig.OverlayOn());
	EXPECT_FALSE(rig.Hand().ActiveSelf());
	rig.guide->SetDailyHadShow(true);
	rig.Step();
	EXPECT_TRUE(rig.OverlayOn());
	EXPECT_TRUE(rig.Hand().ActiveSelf());
	EXPECT_TRUE(rig.Text().ActiveSelf());
	EXPECT_NE(rig.Arrow().Position(), arrowStart);
	EXPECT_EQ(rig.guide->m_Target.Get(), rig.other) << "the last starter owns the spotlight";
	EXPECT_EQ(rig.guide->_arrowMark->sprite, rig.arrowDown);
}

TEST(HandArrowCues, HandScaleSetsAbsoluteScalesAndPulses)
{
	GuideRig rig;
	rig.Hand().SetLocalScale(glm::vec3(3.f));
	rig.guide->StartSequence(rig.guide->HandScale(rig.target));
	rig.Step();
	EXPECT_TRUE(rig.OverlayOn());
	EXPECT_TRUE(rig.Hand().ActiveSelf());
	ExpectAt(rig.Hand().Position(), rig.At(*rig.target, 0.5f, -0.5f));
	EXPECT_EQ(rig.guide->m_Target.Get(), nullptr) << "no spotlight";
	EXPECT_FALSE(rig.guide->m_IsScaling);
	rig.Step(28);
	EXPECT_NE(rig.Hand().LocalScale(), glm::vec3(1.2f));
	rig.Step();
	EXPECT_EQ(rig.Hand().LocalScale(), glm::vec3(1.2f)) << "1.2, not 1.2 times the 3 it had";
	rig.Step(29);
	EXPECT_NE(rig.Hand().LocalScale(), glm::vec3(1.f));
	rig.Step();
	EXPECT_EQ(rig.Hand().LocalScale(), glm::vec3(1.f));
	// The pulse starts over: the sequence waits one frame for the gate, then places and grows again.
	rig.Hand().SetPosition({4.f, 4.f, 0.f});
	rig.Step();
	ExpectAt(rig.Hand().Position(), rig.At(*rig.target, 0.5f, -0.5f));
	rig.Step(29);
	EXPECT_EQ(rig.Hand().LocalScale(), glm::vec3(1.2f));
}

TEST(HandArrowCues, TextShowKeepsTheTextsXAndTakesTheTargetsYAndZ)
{
	for(bool isUp : {true, false})
	{
		GuideRig rig;
		rig.Text().SetActive(false);
		const float x = rig.Text().Position().x;
		ASSERT_GT(std::abs(x - rig.target->Object().Position().x), 1.f);
		rig.guide->StartSequence(rig.guide->TextShow(rig.target, isUp));
		rig.Step();
		EXPECT_TRUE(rig.OverlayOn());
		EXPECT_TRUE(rig.Text().ActiveSelf());
		const glm::vec3 t = rig.target->Object().Position();
		ExpectAt(rig.Text().Position(), {x, t.y + (isUp ? 4.f : -4.f), t.z});
		EXPECT_EQ(rig.guide->m_Target.Get(), nullptr) << "no spotlight";
		rig.Step(30);
		ExpectAt(rig.Text().Position(), {x, t.y + (isUp ? 4.f : -4.f), t.z}, "no tween");
	}
}

} // namespace
