// The guide's spotlight in the game scene: how it closes in frame by frame,
// which touches it lets through to the board, and how a new aim replaces a
// running shrink.
#include "board/BoardTable.h"

#include "engine/render/Camera.h"
#include "guide/GuideController.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using wltest::BoardTable;
using wltest::GameSession;

float SliderX(const wl::GuideController &g)
{
	// The second argument is a fallback that no real half-size can equal, so a material without
	// the property fails the comparisons below.
	return g.m_Material->GetFloat("_SliderX", -1.f);
}
float SliderY(const wl::GuideController &g)
{
	return g.m_Material->GetFloat("_SliderY", -1.f);
}

// The first play up to the frame the board has slid in and the guide is aimed.
void UntilGuided(BoardTable &table)
{
	// The guide is aimed only after the game has started, so the start button is pressed first and
	// the wait follows.
	table.Game().Press(*table.Game().Hud()._gameStartButtons);
	int guard = 0;
	// The guard bounds the wait at 600 steps, 10 s of game time at 1/60 s, so a guide that never
	// appears ends in the failed check below and not in an endless loop.
	while(!wl::GuideController::THIS(table.Game().World())->m_Image->Enabled() && guard++ < 600)
		table.Step();
	// A gtest ASSERT needs a void function, which is why this helper returns nothing and its
	// callers look the guide up again.
	ASSERT_TRUE(wl::GuideController::THIS(table.Game().World())->m_Image->Enabled());
}

TEST(GuideSpotlightTest, TheSpotlightClosesOnTheTargetOverSixtyFramesAndLandsExactlyOnIt)
{
	BoardTable table("{}");
	UntilGuided(table);
	wl::GuideController &guide = *wl::GuideController::THIS(table.Game().World());
	const float w = guide.m_Width, h = guide.m_Height;
	ASSERT_GT(w, 1.f);
	ASSERT_GT(h, 1.f);
	// The play aims with a scale of 1.1, and the enlarged size is on the material before another
	// frame runs.
	EXPECT_NEAR(SliderX(guide), 1.1f * w, 1e-3f) << "shown at once at its enlarged size";
	EXPECT_NEAR(SliderY(guide), 1.1f * h, 1e-3f);
	const glm::vec4 centre = guide.m_Material->GetVector("_Center", glm::vec4(-1.f));
	EXPECT_EQ(centre, glm::vec4(guide.m_Center.x, guide.m_Center.y, 0.f, 0.f));
	// The centre is the target's: the marker's centre in the guide's own units.
	std::array<glm::vec3, 4> corners;
	guide.m_Target->GetWorldCorners(corners);
	// Corners 0 and 2 are diagonally opposite, so their midpoint is the rectangle's centre
	// whatever its pivot.
	const glm::vec2 mid = guide.WorldToScreenPoints((corners[0] + corners[2]) * 0.5f);
	EXPECT_NEAR(centre.x, mid.x, 1e-2f);
	EXPECT_NEAR(centre.y, mid.y, 1e-2f);

	table.Step(30);
	// The shrink is linear over 60 frames: 1.1w - 0.1w * 30/60 = 1.05w. An eased shrink would miss
	// this value.
	EXPECT_NEAR(SliderX(guide), 1.05f * w, 1e-2f) << "half way after 30 frames";
	EXPECT_NEAR(SliderY(guide), 1.05f * h, 1e-2f);
	// 30 + 29 = 59 frames, the last one on which the shrink must still be running.
	table.Step(29);
	EXPECT_TRUE(guide.m_IsScaling) << "frame 59";
	EXPECT_GT(SliderX(guide), w);
	table.Step(1);
	EXPECT_FALSE(guide.m_IsScaling) << "frame 60";
	// An exact comparison, unlike the EXPECT_NEAR above: the last frame has to leave the target's
	// own size, with no rounding left from the interpolation.
	EXPECT_EQ(SliderX(guide), w);
	EXPECT_EQ(SliderY(guide), h);
	table.Step(30);
	EXPECT_EQ(SliderX(guide), w) << "it stays";
}

TEST(GuideSpotlightTest, WhileItClosesNoTouchReachesTheBoardAfterwardsOnlyTouchesInsideDo)
{
	BoardTable table("{}");
	UntilGuided(table);
	wl::CompoundManager &board = table.Board();
	wl::GuideController &guide = *wl::GuideController::THIS(table.Game().World());
	// Tile 5 lies inside the guided target and tile 6 outside it. Both are tiles the board could
	// pick, so only the overlay decides which touch arrives.
	const glm::vec2 inside = table.Game().ScreenOf(*board._items[5]);
	const glm::vec2 outsideButPickable = table.Game().ScreenOf(*board._items[6]);
	ASSERT_TRUE(guide.m_IsScaling);
	// True means the overlay takes the touch itself, so the board gets nothing; false lets it pass
	// through to what lies below.
	EXPECT_TRUE(guide.IsRaycastLocationValid(inside, table.Game().Game()._uiCamera.Get())) << "caught while closing";

	// The press comes on frame 10 and is checked on frame 12, well inside the 60 frames of the
	// shrink.
	table.Step(10);
	table.Game().Runner().Press(inside);
	table.Step(2);
	EXPECT_FALSE(board._selectItem) << "a touch inside the target is caught while the spotlight closes";
	// The finger is lifted before the shrink ends, so the later presses start from a clean state.
	// The 60 steps after it bring the count to 72, past the end.
	table.Game().Runner().Release(inside);
	table.Step(60);
	ASSERT_FALSE(guide.m_IsScaling);

	EXPECT_FALSE(guide.IsRaycastLocationValid(inside, table.Game().Game()._uiCamera.Get()));
	EXPECT_TRUE(guide.IsRaycastLocationValid(outsideButPickable, table.Game().Game()._uiCamera.Get()));
	// The outside touch goes first, while nothing is selected, so an empty selection afterwards
	// can only mean that this touch was caught.
	table.Game().Runner().Press(outsideButPickable);
	table.Step(2);
	EXPECT_FALSE(board._selectItem) << "outside the target a hard guide catches the touch";
	table.Game().Runner().Release(outsideButPickable);
	table.Step(2);
	table.Game().Runner().Press(inside);
	table.Step(2);
	EXPECT_EQ(board._selectItem.Get(), board._items[5].Get()) << "inside it reaches the board";
	// One tile alone is no chain, so this release cancels the pick, and the overlay and the hand
	// must both survive it.
	table.Game().Runner().Release(inside);
	table.Step(2);
	EXPECT_TRUE(guide.m_Image->Enabled()) << "a cancelled pick does not end the guide";
	EXPECT_TRUE(GameSession::Shown(*guide._hand));
}

TEST(GuideSpotlightTest, AReleaseWhileTilesFallStillEndsTheGuideAndUnlocksEveryCell)
{
	BoardTable table;
	table.Start();
	// The two R tiles in row 2 are the only equal tiles side by side or above each other; the rest
	// alternates G and B. The drag below therefore collects exactly this pair.
	table.Lay({"GBGBGB", "BGBGBG", "RRGBGB", "BGBGBG", "GBGBGB", "BGBGBG"});
	wl::CompoundManager &board = table.Board();
	wl::GuideController &guide = *wl::GuideController::THIS(table.Game().World());
	table.Drag({{2, 0}, {2, 1}});
	// Preconditions: tiles must still be falling and the dragged pair still be held, or the
	// release below would not meet the case under test.
	ASSERT_FALSE(board._fallItem.empty());
	ASSERT_EQ(board._selectItems.size(), 2u);
	const int effects = table.ActiveEffects();
	// Something aims the guide again while the columns fall.
	guide.Guide(table.Game().Hud()._itemMove->Object().GetComponent<eng::RectTransform>(), true, 1.f, 0.f);
	// The hand is shown and one cell's collider switched off by hand, so the checks below can tell
	// that the release really hid the one and enabled the other.
	guide._hand->Object().SetActive(true);
	board._items[0]->_itemCollier->SetEnabled(false);
	// The aim above was soft and had no time, so the overlay does not hold this touch back.
	table.Press(4, 4);
	table.Release(4, 4);
	EXPECT_FALSE(guide.m_Image->Enabled());
	EXPECT_FALSE(GameSession::Shown(*guide._hand));
	EXPECT_TRUE(board._items[0]->_itemCollier->Enabled());
	EXPECT_EQ(board._selectItems.size(), 2u) << "the falling chain is not collected twice";
	// Compared with the count taken before the touch: a second collection of the same pair would
	// be expected to start more effects.
	EXPECT_EQ(table.ActiveEffects(), effects);
}

struct NoTimeCase {
	const char *name;
	float time;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of NoTimeCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const NoTimeCase &c, std::ostream *os)
{
	*os << c.name;
}

class GuideWithoutTime : public ::testing::TestWithParam<NoTimeCase> {};

TEST_P(GuideWithoutTime, StopsARunningShrinkAndFollowsTheModeAtOnce)
{
	BoardTable table;
	table.Start();
	wl::GuideController &guide = *wl::GuideController::THIS(table.Game().World());
	wl::CompoundManager &board = table.Board();
	eng::RectTransform *target = table.Game().Hud()._itemMove->Object().GetComponent<eng::RectTransform>();
	// One second is 60 frames, so after the 10 steps below the shrink still has 50 to go when the
	// second aim arrives.
	guide.Guide(target, true, 1.5f, 1.0f);
	table.Step(10);
	ASSERT_TRUE(guide.m_IsScaling);

	// Target, mode and scale repeat the first aim; only the time differs, so whatever changes
	// comes from the time.
	guide.Guide(target, true, 1.5f, GetParam().time);
	EXPECT_FALSE(guide.m_IsScaling);
	const glm::vec2 tile = table.Game().ScreenOf(*board._items[20]);
	EXPECT_FALSE(guide.IsRaycastLocationValid(tile, table.Game().Game()._uiCamera.Get()))
		<< "a soft guide lets it through";
	// Twice the length of the first aim's shrink: had it gone on, the slider would by now stand at
	// m_Width and not at 1.5 times that.
	table.Step(120);
	EXPECT_NEAR(SliderX(guide), 1.5f * guide.m_Width, 1e-3f) << "the spotlight stays enlarged";
	EXPECT_NEAR(SliderY(guide), 1.5f * guide.m_Height, 1e-3f);
	table.Game().Runner().Press(tile);
	table.Step(2);
	EXPECT_EQ(board._selectItem.Get(), board._items[20].Get()) << "the board takes the touch";
	table.Game().Runner().Release(tile);
	table.Step(2);
}

// Zero and below zero must behave alike: neither starts a shrink, and neither lets the old one run
// on.
INSTANTIATE_TEST_SUITE_P(Times, GuideWithoutTime,
	::testing::Values(NoTimeCase{"zero", 0.f}, NoTimeCase{"negative", -1.f}));

TEST(GuideSpotlightTest, AScaleBelowOneStartsAtTheExactSizeAndANewAimRestartsTheShrink)
{
	BoardTable table;
	table.Start();
	wl::GuideController &guide = *wl::GuideController::THIS(table.Game().World());
	eng::RectTransform *target = table.Game().Hud()._itemMove->Object().GetComponent<eng::RectTransform>();
	// Half the size would start the spotlight smaller than the target, so the start is held at the
	// target's size; the timer runs all the same.
	guide.Guide(target, false, 0.5f, 0.5f);
	EXPECT_EQ(SliderX(guide), guide.m_Width);
	EXPECT_EQ(SliderY(guide), guide.m_Height);
	EXPECT_TRUE(guide.m_IsScaling) << "it still holds every touch for the time";
	table.Step(20);
	guide.Guide(target, false, 2.f, 0.5f);
	EXPECT_EQ(SliderX(guide), 2.f * guide.m_Width) << "a new aim starts from its own enlarged size";
	// 20 frames had passed before the new aim. If they still counted, the shrink would end after
	// 10 more and the check below would fail.
	table.Step(29);
	EXPECT_TRUE(guide.m_IsScaling) << "30 frames for 0.5 s, counted from the new aim";
	table.Step(1);
	EXPECT_FALSE(guide.m_IsScaling);
	EXPECT_EQ(SliderX(guide), guide.m_Width);
}

TEST(GuideSpotlightTest, AShrinkShorterThanItsLastFrameStillEndsExactlyOnTheTarget)
{
	BoardTable table;
	table.Start();
	wl::GuideController &guide = *wl::GuideController::THIS(table.Game().World());
	eng::RectTransform *target = table.Game().Hud()._itemMove->Object().GetComponent<eng::RectTransform>();
	// 0.04 s: the third frame of 1/60 s goes past its end.
	guide.Guide(target, false, 2.f, 0.04f);
	// 2/60 = 0.033 s is still short of 0.04 s, and the third frame makes it 0.05 s. Unclamped,
	// that would be 125% of the way, or 0.75 times the width.
	table.Step(2);
	EXPECT_TRUE(guide.m_IsScaling);
	EXPECT_GT(SliderX(guide), guide.m_Width);
	table.Step(1);
	EXPECT_FALSE(guide.m_IsScaling);
	EXPECT_EQ(SliderX(guide), guide.m_Width) << "no overshoot";
	EXPECT_EQ(SliderY(guide), guide.m_Height);
}

TEST(GuideSpotlightTest, AGuideWithoutATargetShowsTheOverlayAndKeepsTheOldSpotlight)
{
	BoardTable table;
	table.Start();
	wl::GuideController &guide = *wl::GuideController::THIS(table.Game().World());
	eng::RectTransform *target = table.Game().Hud()._itemMove->Object().GetComponent<eng::RectTransform>();
	// With scale 1 and no time the spotlight is settled at once, which gives a known hard guide to
	// compare with.
	guide.Guide(target, false, 1.f, 0.f);
	const glm::vec3 centre = guide.m_Center;
	guide.m_Image->SetEnabled(false);
	// Mode, scale and time all differ from the aim before, so any of them being applied without a
	// target would show up below.
	guide.Guide(nullptr, true, 3.f, 1.f);
	EXPECT_TRUE(guide.m_Image->Enabled());
	EXPECT_FALSE(guide.m_IsSoftGuide);
	EXPECT_FALSE(guide.m_IsScaling);
	EXPECT_EQ(guide.m_Center, centre);
	EXPECT_EQ(SliderX(guide), guide.m_Width);
}

} // namespace
