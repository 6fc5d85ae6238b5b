// Whole games played headless through the pointer on the real content.
#include "level/GameSession.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "guide/GuideController.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using wl::Type;
using wltest::GameSession;

// A settings folder of its own for a test, optionally with stored values.
class SettingsFolder {
public:
	// With an empty json no settings.json is written, so a session opened here starts with nothing
	// stored. Construct it inside a running test, since the folder takes its name from the current
	// test's info.
	explicit SettingsFolder(const std::string &json = "")
	{
		// A parameterised test's name holds a '/', and test programs run side by side: the folder's name is one
		// part, with the process in it.
		std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
		std::replace(name.begin(), name.end(), '/', '-');
		path = std::filesystem::temp_directory_path() / ("wishlink-test-" + std::to_string(getpid()) + "-" + name);
		// Values left by a run that ended before its destructor must not reach this test.
		std::filesystem::remove_all(path);
		std::filesystem::create_directories(path);
		if(!json.empty())
			std::ofstream(path / "settings.json") << json;
	}
	// The tests declare the folder before the session, so the session is destroyed first and the
	// folder outlives it.
	~SettingsFolder() { std::filesystem::remove_all(path); }
	std::filesystem::path path;
};

// Opens the file anew, so it sees what has reached the disk rather than what the session holds in
// memory; -1 means the key is not stored.
int StoredInt(const std::filesystem::path &folder, const std::string &key)
{
	eng::Settings s = eng::Settings::OpenFile(folder / "settings.json");
	return s.GetInt(key, -1);
}

// Collects wanted chains until the stage is won; unwanted ones only when no wanted chain is left.
void WinStage(GameSession &game)
{
	// The loop normally ends when the judged stage turns touch off; the guard stops a board that
	// never gets there after 60 turns.
	for(int guard = 0; guard < 60 && game.Board()._canTouch; ++guard)
	{
		if(game.Collect(Type::Red, 2, 4))
			continue;
		// Takes the unwanted kind with the lower tally, so that neither reaches ten before the
		// wanted one. With tallies of 4 and 2, 4 <= 2 is false and Blue is taken; a tie gives
		// Green.
		const Type other = game.Game()._failNum <= game.Game()._otherFailNum ? Type::Green : Type::Blue;
		if(!game.Collect(other, 2, 2))
			game.Collect(other == Type::Green ? Type::Blue : Type::Green, 2, 2);
	}
	// The tally may pass ten, because the last chain can bring several tiles: 9 and a chain of
	// four make 13. A failed ASSERT leaves only this helper, not the calling test.
	ASSERT_EQ(game.Game()._winNum >= 10, true)
		<< "tallies " << game.Game()._winNum << " " << game.Game()._failNum << " " << game.Game()._otherFailNum;
}

// Collects chains of one unwanted kind until that slot fails the stage.
void FailStage(GameSession &game, Type kind)
{
	// The other unwanted kind is collected, two tiles at a time, only to change a board that has
	// no chain of the asked kind. Nothing is asserted here; the caller checks the outcome.
	for(int guard = 0; guard < 60 && game.Board()._canTouch; ++guard)
		if(!game.Collect(kind, 2, 3))
			game.Collect(kind == Type::Green ? Type::Blue : Type::Green, 2, 2);
}

TEST(GameFlowTest, AFreshInstallPlaysTheTutorial)
{
	// No FirstPlay value is stored, which is what makes the session lay the preset board and open
	// the guide.
	SettingsFolder folder;
	GameSession game(3, folder.path);
	ASSERT_TRUE(game.Loaded());
	EXPECT_EQ(game.Board()._isFirstPlay, 0);
	game.StartStage();

	wl::CompoundManager &board = game.Board();
	const std::vector<Type> &preset = game.Game()._levelSetting;
	for(size_t n = 0; n < 36; ++n)
	{
		const wl::Item &t = *board._items[n];
		EXPECT_EQ(t._itemType, preset[n]) << n;
		// During the guide just three of the 36 cells can be picked, by their index in _items.
		EXPECT_EQ(GameSession::Pickable(t), n == 4 || n == 5 || n == 6) << n;
	}
	wl::GuideController &guide = *wl::GuideController::THIS(game.World());
	EXPECT_TRUE(guide.m_Image->Enabled());
	EXPECT_TRUE(GameSession::Shown(*guide._hand));
	EXPECT_FALSE(guide.m_IsScaling) << "the spotlight should have closed in within the opening";

	// Touches outside the spotlight do nothing, even on pickable cell 6.
	game.Drag({board._items[0].Get(), board._items[1].Get()});
	EXPECT_FALSE(board._selectItem);
	// Cell 6 can be picked by itself, so here it is the overlay that must stop the touch.
	game.Drag({board._items[6].Get(), board._items[7].Get()});
	EXPECT_FALSE(board._selectItem);
	EXPECT_TRUE(guide.m_Image->Enabled());

	// The chain the hand points at: cells 4 and 5, inside the spotlight.
	wl::Item *a = board._items[4].Get();
	wl::Item *b = board._items[5].Get();
	ASSERT_EQ(a->_itemType, b->_itemType);
	const int slot = wl::SlotOf(a->_itemType); // the tiles are released once they arrive
	game.Drag({a, b});
	EXPECT_FALSE(guide.m_Image->Enabled());
	EXPECT_FALSE(GameSession::Shown(*guide._hand));
	for(const auto &t : board._items)
		EXPECT_TRUE(GameSession::Pickable(*t)) << t->Object().Name();
	// The tally rises when tiles arrive, not on release, so the test waits for both tiles of the
	// chain.
	ASSERT_TRUE(game.Until([&] { return game.Game().Tally(slot) == 2; }, 3.f));
}

TEST(GameFlowTest, ALevelIsWonThroughItsThreeStagesAndTheIndexIsStored)
{
	SettingsFolder folder(R"({"FirstPlay": 1})");
	GameSession game(11, folder.path);
	ASSERT_TRUE(game.Loaded());
	EXPECT_EQ(game.Game()._levelNum, 0);
	wl::UiManager &hud = game.Hud();

	for(int stage = 0; stage < 3; ++stage)
	{
		SCOPED_TRACE("stage " + std::to_string(stage));
		if(stage == 0)
			game.StartStage();
		else
		{
			ASSERT_TRUE(GameSession::Shown(*hud._nextButtion));
			game.Press(*hud._nextButtion);
			ASSERT_TRUE(game.Until([&] { return game.BoardReady(); }));
			game.Seconds(2.f);
		}
		EXPECT_EQ(game.Game()._nowlevel->_leveNum, stage);
		EXPECT_EQ(hud._winText->text, "0/10");
		WinStage(game);
		EXPECT_FALSE(game.Board()._canTouch);
		// The counter shows the tally uncapped: a stage won with 12 tiles reads "12/10".
		EXPECT_EQ(hud._winText->text, std::to_string(game.Game()._winNum) + "/10");
		if(stage < 2)
		{
			ASSERT_TRUE(game.Until([&] { return GameSession::Shown(*hud._nextButtion); }, 30.f));
			EXPECT_EQ(game.Game()._nowlevel->_leveNum, stage + 1) << "raised before the button shows";
			EXPECT_FALSE(GameSession::Shown(*hud._winMenu));
		}
	}
	ASSERT_TRUE(game.Until([&] { return GameSession::Shown(*hud._winMenu); }, 30.f));
	// After the third stage the stage number returns to 0 and the level index moves up by one.
	EXPECT_EQ(game.Game()._nowlevel->_leveNum, 0);
	EXPECT_EQ(game.Game()._levelNum, 1);

	// The stored values are read only after the pause, by which time the session must have written
	// them.
	game.Runner().Pause(true);
	EXPECT_EQ(StoredInt(folder.path, "GameLevelNum"), 1);
	EXPECT_EQ(StoredInt(folder.path, "FirstPlay"), 1);

	// The next level, and after it the index goes back to 0.
	game.Press(*hud._NextlevelButton);
	EXPECT_FALSE(GameSession::Shown(*hud._winMenu));
	EXPECT_EQ(game.Game()._nowlevel->_dialogImg, game.Game()._levelItems[1]->_dialogImg);
}

// A kind to collect and the slot its tiles count for; slot 0 belongs to the wanted kind.
struct FailCase {
	Type kind;
	int slot;
};

class StageFailTest : public ::testing::TestWithParam<FailCase> {};

TEST_P(StageFailTest, TheFailingSlotKeepsItsCounterAndTheFailMenuOffersRetryAndBack)
{
	const FailCase c = GetParam();
	SettingsFolder folder(R"({"FirstPlay": 1})");
	GameSession game(5, folder.path);
	ASSERT_TRUE(game.Loaded());
	game.StartStage();
	wl::UiManager &hud = game.Hud();
	// A copy taken before the stage fails, so the checks below use the stage that was played even
	// if the level's stage number changes.
	const wl::ClearCondition cc = game.Game()._nowlevel->Stage();
	FailStage(game, c.kind);
	ASSERT_EQ(game.Game().Tally(c.slot) >= 10, true);
	EXPECT_FALSE(game.Board()._canTouch);
	ASSERT_TRUE(game.Until([&] { return GameSession::Shown(*hud._failMenu); }, 30.f));

	EXPECT_FALSE(GameSession::Shown(*hud._win));
	// Of the three counters only the failing slot's stays: slot 1 keeps _fail, slot 2 keeps
	// _otherFail.
	EXPECT_EQ(GameSession::Shown(*hud._fail), c.slot == 1);
	EXPECT_EQ(GameSession::Shown(*hud._otherFail), c.slot == 2);
	const wl::AnimParameters &s0 = cc.animParameters[0];
	const wl::AnimParameters &si = cc.animParameters[static_cast<size_t>(c.slot)];
	if(s0._endParaName != "Wait" && !s0._endAniminLast)
	{
		// Slot 0's end name decides which parameter is expected: "null" there means the common
		// "Fail", any other name means the failing slot's own end name.
		const std::string parameter = s0._endParaName != "null" ? si._endParaName : "Fail";
		EXPECT_TRUE(game.Game()._nowlevel->_roleAnim->GetBool(parameter)) << parameter;
	}

	// Retry re-enables touch; Back leaves it off until the next start.
	game.Game().GameReStart();
	EXPECT_TRUE(game.Board()._canTouch);
	EXPECT_FALSE(GameSession::Shown(*hud._failMenu));
	game.StartStage();
	FailStage(game, c.kind);
	ASSERT_TRUE(game.Until([&] { return GameSession::Shown(*hud._failMenu); }, 30.f));
	game.Game().Back();
	EXPECT_FALSE(game.Board()._canTouch);
	EXPECT_FALSE(GameSession::Shown(*hud._failMenu));
	EXPECT_TRUE(GameSession::Shown(*hud._gameStartButtons));
	EXPECT_EQ(game.Board()._isFirstPlay, 1);
}

// Without a name generator the cases end in /0 and /1, the slash that SettingsFolder replaces.
INSTANTIATE_TEST_SUITE_P(Slots, StageFailTest, ::testing::Values(FailCase{Type::Green, 1}, FailCase{Type::Blue, 2}));

TEST(GameFlowTest, ALongChainLeavesABombWhereTheDragEndedAndBlocksInputWhileTilesFall)
{
	SettingsFolder folder(R"({"FirstPlay": 1})");
	// Find a seed whose first board has a chain longer than the bomb threshold.
	for(uint64_t seed = 1; seed < 40; ++seed)
	{
		GameSession game(seed, folder.path);
		ASSERT_TRUE(game.Loaded());
		game.StartStage();
		wl::CompoundManager &board = game.Board();
		// The shortest chain above the threshold: a _bombnum of 5 would ask for 6 tiles.
		const size_t length = static_cast<size_t>(board._bombnum) + 1;
		std::vector<wl::Item *> chain;
		for(Type kind : {Type::Red, Type::Green, Type::Blue})
			if(chain.empty())
				chain = game.FindChain(kind, length, length);
		if(chain.empty())
			continue;
		// Copied before the drag, because collected tiles are released and the pointers in chain
		// must not be read afterwards.
		const glm::vec2 lastCell = chain.back()->_pos;
		game.Drag(chain);
		// Right after the release tiles fall: a new drag picks nothing.
		ASSERT_FALSE(board._fallItem.empty());
		std::vector<wl::Item *> other = game.FindChain(Type::Red, 2, 2);
		if(!other.empty())
		{
			game.Runner().Press(game.ScreenOf(*other[0]));
			game.Step(1);
			EXPECT_TRUE(board._selectItem) << "the collected chain is kept while tiles fall";
			// Had the press begun a new chain, the selection would hold a single tile.
			EXPECT_EQ(board._selectItems.size() >= length, true);
			game.Runner().Release(game.ScreenOf(*other[0]));
			game.Step(1);
		}
		ASSERT_TRUE(game.Until([&] { return board._fallItem.empty() && !board._selectItem; }, 3.f));
		wl::Item *bomb = board.GetItem(lastCell);
		ASSERT_NE(bomb, nullptr);
		EXPECT_EQ(bomb->_itemType, Type::Bomb);
		// A cell is (row, column) while the position is (column, -row): cell (2, 3) lies at (3,
		// -2, 0).
		EXPECT_EQ(bomb->Object().LocalPosition(), glm::vec3(lastCell.y, -lastCell.x, 0.f));
		// Every cell is filled again, each tile at its own cell.
		for(int r = 0; r < 6; ++r)
			for(int col = 0; col < 6; ++col)
			{
				wl::Item *t = board.GetItem({r, col});
				ASSERT_NE(t, nullptr);
				EXPECT_EQ(t->Object().Name(), wl::TileName({r, col}));
				EXPECT_EQ(t->Object().LocalPosition(), glm::vec3(col, -r, 0.f));
			}
		// One fitting seed is enough; the FAIL below is reached only when seeds 1 to 39 all lack
		// such a chain.
		return;
	}
	FAIL() << "no seed gave a long chain";
}

TEST(GameFlowTest, TheEncouragementPictureFollowsTheChainLength)
{
	SettingsFolder folder(R"({"FirstPlay": 1})");
	struct Case {
		size_t length;
		int picture; // -1: no popup
	};
	// From three tiles on, the picture's index is the length less three; a pair shows nothing.
	const Case cases[] = {{2, -1}, {3, 0}, {4, 1}, {5, 2}};
	for(const Case &c : cases)
	{
		bool tried = false;
		for(uint64_t seed = 1; seed < 40 && !tried; ++seed)
		{
			GameSession game(seed, folder.path);
			game.StartStage();
			std::vector<wl::Item *> chain;
			for(Type kind : {Type::Red, Type::Green, Type::Blue})
				if(chain.empty())
					chain = game.FindChain(kind, c.length, c.length);
			if(chain.empty())
				continue;
			tried = true;
			wl::UiManager &hud = game.Hud();
			// Cleared first, so a picture already set in the scene cannot pass for the one this
			// chain should bring.
			hud._heartenImage->sprite = nullptr;
			game.Drag(chain);
			if(c.picture < 0)
			{
				EXPECT_FALSE(GameSession::Shown(*hud._hearten)) << c.length;
				// Goes back to the seed loop, which ends there because tried is set.
				continue;
			}
			EXPECT_TRUE(GameSession::Shown(*hud._hearten)) << c.length;
			EXPECT_EQ(hud._heartenImage->sprite, hud._heartenSprite[static_cast<size_t>(c.picture)]) << c.length;
			game.Seconds(0.8f);
			EXPECT_FALSE(GameSession::Shown(*hud._hearten)) << "hidden 0.75 s after it showed";
		}
		EXPECT_TRUE(tried) << "no seed gave a chain of " << c.length;
	}
}

TEST(GameFlowTest, ArrivedTilesAreReleasedSoALongSessionDoesNotPileThemUp)
{
	SettingsFolder folder(R"({"FirstPlay": 1})");
	GameSession game(9, folder.path);
	game.StartStage();
	// Counted once the board is built, so its tiles are part of the baseline.
	const size_t objectsAtStart = eng::EngineObject::LiveCount();
	// The first kind with a pair ends the || chain, so each turn collects at most one pair, 12
	// tiles in all.
	for(int i = 0; i < 6; ++i)
		game.Collect(Type::Red, 2, 2) || game.Collect(Type::Green, 2, 2) || game.Collect(Type::Blue, 2, 2);
	// Gives the last tiles time to arrive and be released before the count.
	game.Seconds(2.f);
	EXPECT_LE(eng::EngineObject::LiveCount(), objectsAtStart) << "collected tiles stay behind";
}

} // namespace
