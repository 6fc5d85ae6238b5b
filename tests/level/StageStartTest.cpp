// The game controller frame by frame: the start sequence of a stage, the
// reload operations, the next-level button and the level index, and what
// is stored when the app is paused or quits.
#include "level/FlowRig.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

using wltest::FlowRig;
using wltest::TestSettings;

// Loads level `index` as a fresh copy, the way the menu's back button does.
void LoadLevel(FlowRig &game, int index)
{
	game.Game()._levelNum = index;
	game.Game().Back();
	game.Step(1);
}

bool BoardBuilt(FlowRig &game)
{
	return game.Board()._items.size() == 36;
}

struct OpeningCase {
	const char *name;
	int level;
	int stage;
	int paSgame;        // -1: as the level has it; 0 or 1: the test stage's own value
	bool dropOpening;   // the test stage has no opening clip
	bool expectOpening; // the stage plays an opening clip
	bool expectBoardFirst;
};

void PrintTo(const OpeningCase &c, std::ostream *out)
{
	*out << c.name;
}

const OpeningCase OpeningCases[] = {
	{"level0_stage0_board_then_opening", 0, 0, -1, false, true, true},
	{"level1_stage0_opening_then_board", 1, 0, -1, false, true, false},
	{"level0_stage1_board_then_wait", 0, 1, -1, false, false, true},
	{"wait_then_board", 0, 1, 1, true, false, false},
	{"board_then_wait", 0, 0, 0, true, false, true},
};

class StageOpening : public ::testing::TestWithParam<OpeningCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, StageOpening, ::testing::ValuesIn(OpeningCases),
	[](const ::testing::TestParamInfo<OpeningCase> &info) { return std::string(info.param.name); });

// The board is built before the opening (or the 1.8 s wait) when slot 0's
// _paSgame is clear, after it when set; the start parameter holds through the
// opening and gives way to the middle parameter in the frame the opening ends.
TEST_P(StageOpening, BoardIsBuiltOnTheSideOfTheOpeningThatPaSgameChooses)
{
	const OpeningCase c = GetParam();
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	LoadLevel(game, c.level);
	game.Level()._leveNum = c.stage;
	wl::AnimParameters &s0 = game.Slot(0);
	if(c.paSgame >= 0)
		s0._paSgame = c.paSgame == 1;
	if(c.dropOpening)
		s0._startLevelAnim = nullptr;
	ASSERT_EQ(s0._startLevelAnim != nullptr, c.expectOpening);
	ASSERT_EQ(!s0._paSgame, c.expectBoardFirst);
	const std::string start = s0._startParaName;
	const std::string middle = s0._middleParaName;
	const auto opening = s0._startLevelAnim;
	ASSERT_FALSE(BoardBuilt(game));
	game.ClearAllParams();

	game.Game().StartSequence(game.Game().GameStart());
	EXPECT_EQ(BoardBuilt(game), c.expectBoardFirst) << "frame 0";
	EXPECT_FALSE(game.Param(middle));
	if(!wl::IsNullName(start))
	{
		EXPECT_TRUE(game.Param(start)) << "the start parameter is set again at once";
	}
	if(c.expectOpening)
	{
		EXPECT_TRUE(game.LevelClipPlays(opening)) << "the opening is cross-faded to at once";
	}

	// The frame in which play gets under way.
	const int openingFrames = c.expectOpening ? -1 : 108; // 1.8 s without an opening clip
	int frame = 0;
	int openingStopped = -1; // the frame whose animation step ended the opening
	while(!game.Param(middle) && frame < 1200)
	{
		EXPECT_EQ(BoardBuilt(game), c.expectBoardFirst) << "frame " << frame;
		if(!wl::IsNullName(start))
		{
			EXPECT_TRUE(game.Param(start)) << "frame " << frame;
		}
		game.Step(1);
		++frame;
		if(c.expectOpening && openingStopped < 0 && !game.LevelClipPlays(opening))
			openingStopped = frame;
	}
	ASSERT_TRUE(game.Param(middle)) << "play never got under way";
	if(openingFrames > 0)
	{
		EXPECT_EQ(frame, openingFrames) << "the wait without an opening clip is 1.8 s";
	}
	else
	{
		// The clip ends in a frame's animation step; the sequence sees it in the next frame.
		EXPECT_EQ(frame, openingStopped + 1) << "play starts the frame after the opening ends";
		EXPECT_GE(openingStopped, static_cast<int>(opening->length * 60.f) - 1);
	}
	EXPECT_TRUE(BoardBuilt(game)) << "built by the end of the start sequence";
	if(!wl::IsNullName(start) && start != middle)
	{
		EXPECT_FALSE(game.Param(start));
	}
}

// The start sequence resets what the stage before left: tallies, reaction
// steps, counters and texts, the bubble and talk hidden, the demand shown
// with this stage's pictures, touch on.
TEST(StageStartTest, StartResetsTalliesHudAndTouchAndShowsTheStagesPictures)
{
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	wl::GameManager &gm = game.Game();
	wl::UiManager &hud = game.Hud();
	gm._winNum = 4;
	gm._failNum = 5;
	gm._otherFailNum = 6;
	gm._startTime = {4, 5, 6};
	game.Board()._canTouch = false;
	for(eng::Text *t : {hud._winText.Get(), hud._failText.Get(), hud._otherFailText.Get()})
		t->text = "9/10";
	for(eng::RectTransform *r : {hud._win.Get(), hud._fail.Get(), hud._otherFail.Get()})
		r->Object().SetActive(true);
	hud._demandImage->Object().SetActive(false);
	game.Level()._leveNum = 1;

	gm.StartSequence(gm.GameStart());
	EXPECT_EQ(gm._winNum, 0);
	EXPECT_EQ(gm._failNum, 0);
	EXPECT_EQ(gm._otherFailNum, 0);
	EXPECT_EQ(gm._startTime, (std::array<int32_t, 3>{0, 0, 0}));
	EXPECT_TRUE(game.Board()._canTouch);
	EXPECT_EQ(hud._winText->text, "0/10");
	EXPECT_EQ(hud._failText->text, "0/10");
	EXPECT_EQ(hud._otherFailText->text, "0/10");
	EXPECT_FALSE(FlowRig::Shown(*hud._win));
	EXPECT_FALSE(FlowRig::Shown(*hud._fail));
	EXPECT_FALSE(FlowRig::Shown(*hud._otherFail));
	EXPECT_FALSE(FlowRig::Shown(*hud._dedemandMenu));
	EXPECT_FALSE(FlowRig::Shown(*hud._talkText));
	EXPECT_TRUE(hud._demandImage->Object().ActiveSelf());
	const wl::ClearCondition &cc = game.Level()._clearConditions[1];
	EXPECT_EQ(hud._demandImage->sprite, cc.animParameters[0]._itemImage);
	EXPECT_EQ(hud._winImage->sprite, cc.animParameters[0]._itemImage);
	EXPECT_EQ(hud._failImage->sprite, cc.animParameters[1]._itemImage);
	EXPECT_EQ(hud._otherFailImage->sprite, cc.animParameters[2]._itemImage);
}

// --- the app paused and quitting ----------------------------------------------------

struct StoreCase {
	const char *name;
	int action; // 0 paused false, 1 paused true, 2 quit
	bool stores;
};

void PrintTo(const StoreCase &c, std::ostream *out)
{
	*out << c.name;
}

class StoredProgress : public ::testing::TestWithParam<StoreCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, StoredProgress,
	::testing::Values(StoreCase{"resumed", 0, false}, StoreCase{"paused", 1, true}, StoreCase{"quit", 2, true}),
	[](const ::testing::TestParamInfo<StoreCase> &info) { return std::string(info.param.name); });

TEST_P(StoredProgress, PauseTrueAndQuitStoreTheIndexAndFirstPlayResumeStoresNothing)
{
	const StoreCase c = GetParam();
	TestSettings settings("");
	{
		FlowRig game(settings);
		ASSERT_TRUE(game.Loaded());
		game.Game()._levelNum = 1;
		if(c.action == 0)
			game.World().SendAppPause(false);
		else if(c.action == 1)
			game.Runner().Pause(true);
		else
			game.Runner().Quit();
		EXPECT_EQ(settings.Stored("GameLevelNum"), c.stores ? 1 : -1);
		EXPECT_EQ(settings.Stored("FirstPlay"), c.stores ? 1 : -1);
	}
	if(!c.stores)
		return;
	// The next run starts at the stored level, past the tutorial.
	FlowRig next(settings);
	ASSERT_TRUE(next.Loaded());
	EXPECT_EQ(next.Game()._levelNum, 1);
	EXPECT_EQ(next.Level()._dialogImg, next.Game()._levelItems[1]->_dialogImg);
	EXPECT_EQ(next.Board()._isFirstPlay, 1);
}

TEST(StageStartTest, AStoredIndexThatIsNoLevelStartsAtLevelZero)
{
	for(const char *stored : {R"({"FirstPlay": 1, "GameLevelNum": 2})", R"({"FirstPlay": 1, "GameLevelNum": -1})"})
	{
		SCOPED_TRACE(stored);
		TestSettings settings(stored);
		eng::LogCapture log;
		FlowRig game(settings);
		ASSERT_TRUE(game.Loaded());
		EXPECT_EQ(game.Game()._levelNum, 0);
		EXPECT_EQ(game.Level()._dialogImg, game.Game()._levelItems[0]->_dialogImg);
		EXPECT_TRUE(log.Contains("is not a level"));
	}
}

// --- restart and back ----------------------------------------------------------------

struct ReloadCase {
	const char *name;
	bool restart; // GameReStart, else Back
};

void PrintTo(const ReloadCase &c, std::ostream *out)
{
	*out << c.name;
}

class Reload : public ::testing::TestWithParam<ReloadCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, Reload, ::testing::Values(ReloadCase{"GameReStart", true}, ReloadCase{"Back", false}),
	[](const ::testing::TestParamInfo<ReloadCase> &info) { return std::string(info.param.name); });

// Every field each reload sets, from a state an outcome leaves: tallies up,
// menus and counters shown, touch off, the level at its second stage.
TEST_P(Reload, SetsEveryFieldItOwnsAndLeavesTheRest)
{
	const ReloadCase c = GetParam();
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	wl::GameManager &gm = game.Game();
	wl::UiManager &hud = game.Hud();
	LoadLevel(game, 1);
	gm._winNum = 3;
	gm._failNum = 10;
	gm._otherFailNum = 2;
	gm._startTime = {3, 9, 2};
	for(eng::Text *t : {hud._winText.Get(), hud._failText.Get(), hud._otherFailText.Get()})
		t->text = "7/10";
	for(eng::RectTransform *r : {hud._win.Get(), hud._fail.Get(), hud._otherFail.Get()})
		r->Object().SetActive(true);
	hud._failMenu->SetActive(true);
	hud._winMenu->SetActive(true);
	hud._gameStartButtons->Object().SetActive(false);
	hud._dedemandMenu->Object().SetActive(false);
	hud._talkText->Object().SetActive(false);
	hud._demandImage->Object().SetActive(true);
	game.Board()._canTouch = false;
	game.Board()._isFirstPlay = 0;
	game.Level()._leveNum = 1;
	eng::Ref<wl::LevelItem> old = gm._nowlevel;
	const eng::Ref<eng::SceneObject> anchorBefore = hud._demandPos;
	eng::SceneObject &marker = game.World().CreateObject("NotTheAnchor");
	hud._demandPos = &marker;

	if(c.restart)
		gm.GameReStart();
	else
		gm.Back();

	EXPECT_EQ(gm._winNum, 0);
	EXPECT_EQ(gm._failNum, 0);
	EXPECT_EQ(gm._otherFailNum, 0);
	EXPECT_EQ(gm._startTime, (std::array<int32_t, 3>{0, 0, 0}));
	EXPECT_EQ(hud._winText->text, "0/10");
	EXPECT_EQ(hud._failText->text, "0/10");
	EXPECT_EQ(hud._otherFailText->text, "0/10");
	EXPECT_TRUE(hud._dedemandMenu->Object().ActiveSelf());
	EXPECT_TRUE(hud._talkText->Object().ActiveSelf());
	EXPECT_FALSE(hud._demandImage->Object().ActiveSelf());
	EXPECT_FALSE(hud._failMenu->ActiveSelf());
	EXPECT_FALSE(hud._winMenu->ActiveSelf());
	EXPECT_TRUE(hud._gameStartButtons->Object().ActiveSelf());
	EXPECT_EQ(game.Board()._isFirstPlay, 1);
	// Restart turns touch on and hides the counters; Back leaves both.
	EXPECT_EQ(game.Board()._canTouch, c.restart);
	for(eng::RectTransform *r : {hud._win.Get(), hud._fail.Get(), hud._otherFail.Get()})
		EXPECT_EQ(r->Object().ActiveSelf(), !c.restart) << r->Object().Path();
	// A fresh copy of the same level, at its first stage; the anchor is not touched.
	ASSERT_TRUE(gm._nowlevel);
	EXPECT_NE(gm._nowlevel.Get(), old.Get());
	EXPECT_EQ(gm._nowlevel->_leveNum, 0);
	EXPECT_EQ(gm._nowlevel->_dialogImg, gm._levelItems[1]->_dialogImg);
	EXPECT_TRUE(gm._nowlevel->Object().ActiveSelf());
	EXPECT_EQ(hud._demandPos.Get(), &marker);
	// Back sets the start parameter on the new copy; restart sets none.
	const std::string start = game.Slot(0)._startParaName;
	ASSERT_FALSE(wl::IsNullName(start));
	EXPECT_EQ(game.Param(start), !c.restart);
	EXPECT_EQ(game.SetParams().size(), c.restart ? 0u : 1u);
	game.Step(1);
	EXPECT_FALSE(old) << "the old copy is destroyed";
	(void)anchorBefore;
}

// --- the next level ----------------------------------------------------------------

struct IndexCase {
	int from;
	int to;
};

void PrintTo(const IndexCase &c, std::ostream *out)
{
	*out << c.from << " to " << c.to;
}

class NextLevelIndex : public ::testing::TestWithParam<IndexCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, NextLevelIndex, ::testing::Values(IndexCase{0, 1}, IndexCase{1, 0}),
	[](const ::testing::TestParamInfo<IndexCase> &info) {
		return "from" + std::to_string(info.param.from) + "to" + std::to_string(info.param.to);
	});

// NextLevel shows the win menu and steps the index; the next-level button
// loads that level, moves the bubble to its anchor and sets its start
// parameter without starting a stage; the index is what a pause stores.
TEST_P(NextLevelIndex, StepsTheIndexAndTheButtonLoadsThatLevel)
{
	const IndexCase c = GetParam();
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	wl::GameManager &gm = game.Game();
	wl::UiManager &hud = game.Hud();
	LoadLevel(game, c.from);
	hud._winMenu->SetActive(false);

	gm.NextLevel();
	EXPECT_EQ(gm._levelNum, c.to);
	EXPECT_TRUE(hud._winMenu->ActiveSelf());
	EXPECT_EQ(gm._nowlevel->_dialogImg, gm._levelItems[static_cast<size_t>(c.from)]->_dialogImg)
		<< "NextLevel itself loads nothing";
	game.Runner().Pause(true);
	EXPECT_EQ(settings.Stored("GameLevelNum"), c.to);
	game.Runner().Pause(false);

	game.Board()._isFirstPlay = 0;
	gm._winNum = 4;
	eng::Ref<wl::LevelItem> old = gm._nowlevel;
	// The bubble stands somewhere else: the handler must move it.
	eng::SceneObject &bubble = hud._dedemandMenu->Object();
	const glm::vec3 bubbleBefore = bubble.Position() + glm::vec3(0.7f, -0.9f, 0.f);
	bubble.SetPosition(bubbleBefore);
	hud._NextlevelButton->Click();
	EXPECT_EQ(game.Board()._isFirstPlay, 1);
	EXPECT_FALSE(hud._winMenu->ActiveSelf());
	EXPECT_NE(gm._nowlevel.Get(), old.Get());
	EXPECT_EQ(gm._nowlevel->_dialogImg, gm._levelItems[static_cast<size_t>(c.to)]->_dialogImg);
	EXPECT_EQ(hud._demandPos.Get(), gm._nowlevel->_demandPos.Get());
	const std::string start = game.Slot(0)._startParaName;
	EXPECT_TRUE(game.Param(start));
	EXPECT_EQ(game.SetParams().size(), 1u);
	// The bubble stands over the new level's anchor.
	eng::Camera &main = *eng::Camera::Main(game.World());
	const glm::vec2 anchorOnScreen(main.WorldToScreenPoint(gm._nowlevel->_demandPos->Position()));
	const glm::vec2 bubbleOnScreen(gm._uiCamera->WorldToScreenPoint(hud._dedemandMenu->Object().Position()));
	EXPECT_NEAR(bubbleOnScreen.x, anchorOnScreen.x, 0.5f);
	EXPECT_NEAR(bubbleOnScreen.y, anchorOnScreen.y, 0.5f);
	EXPECT_GT(glm::distance(glm::vec2(bubbleBefore), glm::vec2(hud._dedemandMenu->Object().Position())), 1e-3f)
		<< "the bubble is moved";
	EXPECT_FLOAT_EQ(bubble.Position().z, bubbleBefore.z);
	// No stage starts: the tallies stand and no board is built.
	EXPECT_EQ(gm._winNum, 4);
	game.Step(120);
	EXPECT_EQ(gm._winNum, 4);
	EXPECT_TRUE(game.Board()._items.empty());
	EXPECT_FALSE(old);
}

// After NextLevel the start button reloads the level before it starts the
// stage, and only that handler runs: the first wiring is gone.
TEST(StageStartTest, AfterNextLevelTheStartButtonReloadsAndStartsOnce)
{
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	wl::GameManager &gm = game.Game();
	wl::UiManager &hud = game.Hud();
	eng::Button &start = *hud._gameStartButtons;

	// The first wiring: the level stays, one start sequence runs.
	eng::Ref<wl::LevelItem> first = gm._nowlevel;
	size_t before = game.World().SequenceCount();
	start.Click();
	const size_t firstWiring = game.World().SequenceCount() - before;
	EXPECT_EQ(gm._nowlevel.Get(), first.Get());
	EXPECT_GE(firstWiring, 1u);
	ASSERT_GT(game.FramesUntil([&] { return game.Param(game.Slot(0)._middleParaName) && game.BoardReady(); }), 0);
	game.Step(60);

	gm.NextLevel(); // to level 1
	gm._winNum = 6;
	game.ClearAllParams();
	eng::SceneObject &marker = game.World().CreateObject("NotTheAnchor");
	hud._demandPos = &marker;
	before = game.World().SequenceCount();
	start.Click();
	EXPECT_EQ(game.World().SequenceCount() - before, firstWiring) << "one start sequence, not two";
	EXPECT_NE(gm._nowlevel.Get(), first.Get());
	EXPECT_EQ(gm._nowlevel->_dialogImg, gm._levelItems[1]->_dialogImg);
	EXPECT_EQ(hud._demandPos.Get(), gm._nowlevel->_demandPos.Get());
	EXPECT_TRUE(game.Param(game.Slot(0)._startParaName));
	EXPECT_EQ(gm._winNum, 0) << "the stage is started";
	EXPECT_TRUE(game.Board()._canTouch);
}

} // namespace
