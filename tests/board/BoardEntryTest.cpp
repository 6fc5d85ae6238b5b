// The board's entry slide and what its end shows, the exit slide offered to
// content, and the encouragement popup, counted in frames at 1/60 s.
#include "board/BoardTable.h"

#include "engine/render/Camera.h"
#include "guide/GuideController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

using wl::Type;
using wltest::BoardTable;
using wltest::GameSession;

using Cells = std::vector<glm::ivec2>;

// Looks at the height alone, since the slide is vertical, and allows a small difference because
// the position is worked out in floats.
bool AtRest(wl::CompoundManager &board)
{
	return std::abs(board._itemsParent->Position().y - board._itemsParentPosY) < 1e-4f;
}

TEST(BoardEntryTest, TheBoardSnapsBelowTheScreenThenSlidesUpInThirtyFramesAndOnlyThenShowsTheBubble)
{
	BoardTable table;
	table.Start();
	wl::CompoundManager &board = table.Board();
	wl::UiManager &hud = table.Game().Hud();
	ASSERT_TRUE(AtRest(board));
	// Hidden by hand so that seeing it again can only be the work of the slide's end.
	hud._dedemandMenu->Object().SetActive(false);

	board.GameStart();
	EXPECT_EQ(board._itemsParent->Position(), glm::vec3(board._itemsParentPosX, -22.f, 0.f)) << "snapped at once";
	// The slide takes 30 steps of 1/60 s, half a second. After 29 the board must still be short of
	// its place; the next step both lands it and shows the menu, in the same frame.
	table.Step(29);
	EXPECT_FALSE(AtRest(board));
	EXPECT_GT(board._itemsParent->Position().y, -22.f) << "on its way up";
	EXPECT_FALSE(GameSession::Shown(*hud._dedemandMenu));
	table.Step(1);
	EXPECT_EQ(board._itemsParent->Position(), glm::vec3(board._itemsParentPosX, board._itemsParentPosY, 0.f));
	EXPECT_TRUE(GameSession::Shown(*hud._dedemandMenu));
}

// Unlike the test before, this one goes through the real button press, so the frame in which the
// slide begins is not known beforehand and has to be found.
TEST(BoardEntryTest, TheStartButtonBuildsTheBoardOnTheSlideFromBelow)
{
	BoardTable table;
	wl::CompoundManager &board = table.Board();
	wl::UiManager &hud = table.Game().Hud();
	const glm::vec2 start = table.Game().ScreenOf(*hud._gameStartButtons->Object().GetComponent<eng::RectTransform>());
	table.Game().Runner().Press(start);
	table.Step(2);
	table.Game().Runner().Release(start);
	// Find the frame the board was built in (the slide's first step); it rests 29 frames later.
	int guard = 0;
	// A full board is 6 by 6, so 36 tiles mark the frame it was built in. The guard gives up after
	// 600 frames, 10 s, so that a board that never comes fails the assertion below instead of
	// hanging the run.
	while(board._items.size() != 36 && guard++ < 600)
		table.Step();
	ASSERT_EQ(board._items.size(), 36u);
	const float y = board._itemsParent->Position().y;
	// The slide has already made its first step in this frame, so the board is slightly above its
	// start at -22; -21 leaves room for that step.
	EXPECT_LT(y, -21.f) << "the board starts from below the screen";
	int frames = 0;
	while(!AtRest(board) && frames < 100)
	{
		EXPECT_FALSE(GameSession::Shown(*hud._dedemandMenu)) << frames;
		table.Step();
		++frames;
	}
	EXPECT_TRUE(GameSession::Shown(*hud._dedemandMenu));
	// 30 steps less the one already made in the frame the board was built.
	EXPECT_EQ(frames, 29);
}

// --- the tutorial's aim ---------------------------------------------------------

TEST(BoardEntryTest, OnTheFirstPlayTheSpotlightAndTheHandAimAtTheSixthTile)
{
	BoardTable table("{}");
	wl::CompoundManager &board = table.Board();
	wl::UiManager &hud = table.Game().Hud();
	wl::GuideController &guide = *wl::GuideController::THIS(table.Game().World());
	eng::SceneObject &marker = hud._itemMove->Object();
	eng::RectTransform &markerRect = *marker.GetComponent<eng::RectTransform>();
	eng::RectTransform &handRect = *guide._hand->Object().GetComponent<eng::RectTransform>();
	// The marker's depth and the hand's x are noted before the guide moves anything, because the
	// checks below demand that both stay as they were.
	const float markerZ = marker.Position().z;
	const float handX = handRect.AnchoredPosition().x;
	ASSERT_FALSE(guide.m_Image->Enabled());
	table.Game().Press(*hud._gameStartButtons);
	int guard = 0;
	while(!GameSession::Shown(*hud._dedemandMenu) && guard++ < 600)
	{
		EXPECT_FALSE(guide.m_Image->Enabled()) << "no guide before the slide ends";
		EXPECT_FALSE(GameSession::Shown(*guide._hand));
		table.Step();
	}
	// The loop also ends when its guard runs out, so this tells the end of the slide apart from a
	// timeout.
	ASSERT_TRUE(GameSession::Shown(*hud._dedemandMenu));

	eng::Camera &ui = *table.Game().Game()._uiCamera;
	const glm::vec3 tile = board._items[5]->Object().Position();
	// Takes the tile to the screen and back through the UI camera, the place the marker must take.
	// Only x and y are compared with it, as the marker keeps its own z.
	const glm::vec3 p = ui.ScreenToWorldPoint(ui.WorldToScreenPoint(tile));
	EXPECT_NEAR(marker.Position().x, p.x, 1e-4f);
	EXPECT_NEAR(marker.Position().y, p.y, 1e-4f);
	EXPECT_NEAR(marker.Position().z, markerZ, 1e-4f) << "the marker keeps its depth";
	EXPECT_FALSE(GameSession::Shown(marker)) << "the marker is only the guide's target";

	EXPECT_TRUE(guide.m_Image->Enabled());
	EXPECT_EQ(guide.m_Target.Get(), &markerRect);
	EXPECT_FALSE(guide.m_IsSoftGuide);
	EXPECT_TRUE(guide.m_IsScaling);
	EXPECT_EQ(guide.m_Time, 1.0f);
	EXPECT_NEAR(guide.m_ScaleWidth, 1.1f * guide.m_Width, 1e-4f);
	EXPECT_NEAR(guide.m_ScaleHeight, 1.1f * guide.m_Height, 1e-4f);
	// With a width of 0 the 1.1 comparison above would hold trivially, so the size has to be a
	// real one.
	EXPECT_GT(guide.m_Width, 0.f);

	EXPECT_TRUE(GameSession::Shown(*guide._hand));
	EXPECT_EQ(handRect.AnchoredPosition().x, handX);
	// The hand is moved in height only, to 50 units below the marker, in anchored coordinates.
	EXPECT_EQ(handRect.AnchoredPosition().y, markerRect.AnchoredPosition().y - 50.f);
}

struct NoGuideCase {
	const char *name;
	int level;
	int stage;
	// 0 stands for a first play and is the value that lets the guide appear; 1 keeps it away.
	int firstPlay;
	bool guide;
};

void PrintTo(const NoGuideCase &c, std::ostream *os)
{
	*os << c.name;
}

class EntryGuide : public ::testing::TestWithParam<NoGuideCase> {};

TEST_P(EntryGuide, OnlyTheFirstStageOfTheFirstLevelOnTheFirstPlayIsGuided)
{
	const NoGuideCase &c = GetParam();
	BoardTable table("{}");
	table.Start();
	wl::CompoundManager &board = table.Board();
	wl::GuideController &guide = *wl::GuideController::THIS(table.Game().World());
	// Start has already run one entry and may have left these showing. They are turned off here so
	// that what is seen later comes from the GameStart below.
	guide.m_Image->SetEnabled(false);
	guide._hand->Object().SetActive(false);
	table.Game().Hud()._dedemandMenu->Object().SetActive(false);
	// Level, stage and first-play mark are overwritten after Start, so that the entry under test
	// runs with the values of the case.
	table.Game().Game()._levelNum = c.level;
	table.Game().Game()._nowlevel->_leveNum = c.stage;
	board._isFirstPlay = c.firstPlay;
	board.GameStart();
	table.Step(30);
	// The menu is expected in every case, which shows that the slide did end and that a missing
	// guide is not just a late one.
	EXPECT_TRUE(GameSession::Shown(*table.Game().Hud()._dedemandMenu));
	EXPECT_EQ(guide.m_Image->Enabled(), c.guide);
	EXPECT_EQ(GameSession::Shown(*guide._hand), c.guide);
}

// Each unguided case differs from the guided one in a single value, so each of the three
// conditions is shown to count on its own.
INSTANTIATE_TEST_SUITE_P(Cases, EntryGuide,
	::testing::Values(NoGuideCase{"first_play", 0, 0, 0, true}, NoGuideCase{"second_stage", 0, 1, 0, false},
		NoGuideCase{"second_level", 1, 0, 0, false}, NoGuideCase{"after_a_reload", 0, 0, 1, false}));

// --- the exit ---------------------------------------------------------------------

TEST(BoardEntryTest, GameClearSlidesTheBoardOutInSixtyFramesAndThenSwitchesTheRoleToTheClearState)
{
	BoardTable table;
	table.Start();
	wl::CompoundManager &board = table.Board();
	wl::LevelItem &level = *table.Game().Game()._nowlevel;
	// The stage number is the index into the list of moving parameters; at() throws if it lies
	// outside the list.
	const std::string moving = level._moveParaName.at(static_cast<size_t>(level._leveNum));
	const std::string clear = table.Game().Game()._levelParaName;
	ASSERT_NE(moving, clear);
	// Both parameters are set to the opposite of what the exit must leave, so the checks at the
	// end cannot pass on leftovers. That needs two different names, hence the assertion before.
	level._roleAnim->SetBool(moving, true);
	level._roleAnim->SetBool(clear, false);
	// The name is the level number followed by a 1, so level 0 gives "Level-01".
	const std::string state = "Level-" + std::to_string(table.Game().Game()._levelNum) + "1";
	eng::AnimationState *clip = level._anim->GetState(state);
	ASSERT_NE(clip, nullptr);
	// Stopped here so that a speed of 1 at the end proves that the exit set the clip going.
	clip->speed = 0.f;
	const size_t tiles = board._items.size();

	board.GameClear();
	// The exit takes 60 steps, 1 s, twice as long as the entry. One step short of it neither the
	// role nor the clip may have changed.
	table.Step(59);
	EXPECT_GT(board._itemsParent->Position().y, -22.f);
	EXPECT_TRUE(level._roleAnim->GetBool(moving));
	EXPECT_FALSE(level._roleAnim->GetBool(clear));
	EXPECT_EQ(clip->speed, 0.f);
	table.Step(1);
	EXPECT_EQ(board._itemsParent->Position(), glm::vec3(board._itemsParentPosX, -22.f, 0.f));
	EXPECT_FALSE(level._roleAnim->GetBool(moving));
	EXPECT_TRUE(level._roleAnim->GetBool(clear));
	EXPECT_EQ(clip->speed, 1.f);
	// The board itself is left as it was.
	EXPECT_EQ(board._items.size(), tiles);
	EXPECT_TRUE(board._canTouch);
}

// --- the encouragement ---------------------------------------------------------------

struct PopupCase {
	const char *name;
	std::vector<std::string> rows;
	// Cells as row and column, in the order the finger passes them.
	Cells drag;
	int picture; // -1: no popup
};

void PrintTo(const PopupCase &c, std::ostream *os)
{
	*os << c.name;
}

class Popup : public ::testing::TestWithParam<PopupCase> {};

TEST_P(Popup, TheChainLengthWithWhatBombsAddedPicksThePicture)
{
	const PopupCase &c = GetParam();
	BoardTable table;
	table.Start();
	table.Lay(c.rows);
	wl::UiManager &hud = table.Game().Hud();
	// Emptied so that the picture found after the drag was put there by this drag, and so that a
	// chain too short for a popup can be seen to leave it alone.
	hud._heartenImage->sprite = nullptr;
	table.Drag(c.drag);
	if(c.picture < 0)
	{
		EXPECT_FALSE(GameSession::Shown(*hud._hearten));
		EXPECT_EQ(hud._heartenImage->sprite, nullptr);
		return;
	}
	EXPECT_TRUE(GameSession::Shown(*hud._hearten));
	EXPECT_EQ(hud._heartenImage->sprite, hud._heartenSprite.at(static_cast<size_t>(c.picture)));
}

// The top row is all red, so a chain of two to six can be drawn along it. Below it G and B
// alternate, with no two alike side by side or one above the other.
const std::vector<std::string> Plain = {"RRRRRR", "GBGBGB", "BGBGBG", "GBGBGB", "BGBGBG", "GBGBGB"};

// Three tiles give picture 0, four give 1, and five or more stay at 2. A corner bomb has three
// neighbours and an edge bomb five; one of them is the red already in the chain, so 2 + 2 = 4
// gives picture 1 and 2 + 4 = 6 gives picture 2.
INSTANTIATE_TEST_SUITE_P(Cases, Popup,
	::testing::Values(PopupCase{"two", Plain, {{0, 0}, {0, 1}}, -1},
		PopupCase{"three", Plain, {{0, 0}, {0, 1}, {0, 2}}, 0},
		PopupCase{"four", Plain, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, 1},
		PopupCase{"five", Plain, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, 2},
		PopupCase{"six", Plain, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}, 2},
		// A red and a bomb in the corner: the bomb adds two more, four in all.
		PopupCase{"two_and_a_corner_bomb", {"XRGBGB", "GBGBGB", "BGBGBG", "GBGBGB", "BGBGBG", "GBGBGB"},
			{{0, 1}, {0, 0}}, 1},
		// A red and a bomb on the top edge: the bomb adds four more, six in all.
		PopupCase{"two_and_an_edge_bomb", {"GXRBGB", "GBGBGB", "BGBGBG", "GBGBGB", "BGBGBG", "GBGBGB"},
			{{0, 2}, {0, 1}}, 2}));

TEST(BoardEntryTest, ThePopupGrowsFromHalfSizeInThirtyFramesAndHidesAfterFortyFive)
{
	BoardTable table;
	table.Start();
	table.Lay(Plain);
	wl::UiManager &hud = table.Game().Hud();
	eng::SceneObject &popup = hud._heartenImage->Object();
	// A scale that the growth from 0.5 to 1 does not pass through, so the values checked below
	// must come from the popup itself.
	popup.SetLocalScale(glm::vec3(2.f));
	table.Press(0, 0);
	table.MoveTo(0, 1);
	table.MoveTo(0, 2);
	table.Release(0, 2); // frame 0: the release
	EXPECT_TRUE(GameSession::Shown(*hud._hearten));
	EXPECT_GE(popup.LocalScale().x, 0.5f);
	EXPECT_LT(popup.LocalScale().x, 0.6f) << "it starts from half size";
	EXPECT_EQ(popup.LocalScale().z, 1.f);
	table.Step(28);
	EXPECT_LT(popup.LocalScale().x, 1.f) << "frame 28";
	table.Step(1); // the scale's 30th step of 1/60 s
	EXPECT_EQ(popup.LocalScale(), glm::vec3(1.f)) << "frame 29";
	// 29 + 15 makes frame 44, the last one in which the popup shows. It stands at full size from
	// frame 29 on.
	table.Step(15);
	EXPECT_TRUE(GameSession::Shown(*hud._hearten)) << "frame 44";
	table.Step(1);
	EXPECT_FALSE(GameSession::Shown(*hud._hearten)) << "hidden 45 frames (0.75 s) after it showed";
}

TEST(BoardEntryTest, ASecondPopupIsHiddenWhenTheFirstOneEnds)
{
	BoardTable table;
	table.Start();
	table.Lay({"RRRBGB", "GBGBGB", "BGBGBG", "GBGBGB", "BGBGBG", "GGGGBG"});
	wl::UiManager &hud = table.Game().Hud();
	eng::World &world = table.Game().World();
	table.Drag({{0, 0}, {0, 1}, {0, 2}});
	// The frame of the first release, from which all later frames of this test are counted.
	const uint64_t first = world.FrameCount();
	// The second chain, released 36 frames (0.6 s) after the first, once the tiles have landed.
	table.Step(31);
	// The next press needs a board at rest, with no tile falling and none selected, so both are
	// asserted before it is made.
	ASSERT_TRUE(table.Board()._fallItem.empty());
	ASSERT_FALSE(table.Board()._selectItem);
	table.Press(5, 0);
	table.MoveTo(5, 1);
	table.MoveTo(5, 2);
	// The release takes a frame of its own, so the loop stops at first + 35 and the release falls
	// on first + 36.
	while(world.FrameCount() + 1 < first + 36)
		table.Step();
	hud._heartenImage->sprite = nullptr;
	table.Release(5, 2);
	ASSERT_EQ(world.FrameCount(), first + 36);
	EXPECT_TRUE(GameSession::Shown(*hud._hearten));
	EXPECT_EQ(hud._heartenImage->sprite, hud._heartenSprite[0]);
	EXPECT_LT(hud._heartenImage->Object().LocalScale().x, 0.6f) << "the second popup grows again";
	// 36 + 8 is frame 44 of the first popup but only frame 8 of the second, which by itself would
	// last until frame 36 + 45 = 81.
	table.Step(8); // frame 44 of the first
	EXPECT_TRUE(GameSession::Shown(*hud._hearten));
	table.Step(1); // the first sequence ends and hides it
	EXPECT_FALSE(GameSession::Shown(*hud._hearten));
	// Covers frames 46 to 85 and so passes frame 81, where the second sequence would end: the
	// popup must not come back before or after it.
	for(int i = 0; i < 40; ++i)
	{
		table.Step();
		EXPECT_FALSE(GameSession::Shown(*hud._hearten)) << 45 + 1 + i;
	}
}

} // namespace
