// The balance bots on boards laid out by hand, and the figures of the report
// on runs made up for the purpose.
#include "app/BalanceBots.h"
#include "app/BalanceReport.h"
#include "app/Registration.h"
#include "board/CompoundManager.h"
#include "level/GameManager.h"
#include "platform/headless/HeadlessRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

using balance::Bot;
using balance::BotStyle;
using wl::Item;
using wl::Type;

// The WL_CONTENT_DIR variable takes precedence when it is set. Otherwise the content folder of the
// source tree is used, so the tests run from any working directory.
std::filesystem::path Content()
{
	const char *dir = std::getenv("WL_CONTENT_DIR");
	return dir ? std::filesystem::path(dir) : std::filesystem::path(WL_SOURCE_DIR) / "content";
}

// The game scene with a board built from a picture of letters: R, G, B for the kinds, * for a bomb;
// a lower-case letter is a cell that takes no touch.
class Board {
public:
	// The steps depend on their order: types are registered before the scene that names them is
	// loaded, and the setting is written before loading so that the scene starts with it.
	// CreateGame deals a full board first, and the letters then overwrite its tiles in place. A
	// picture smaller than the board would leave dealt tiles in the rest.
	explicit Board(const std::vector<std::string> &rows) : runner(Options())
	{
		RegisterAllTypes();
		runner.GetSettings().SetInt("FirstPlay", 1);
		loaded = runner.LoadScene("scenes/game.json");
		// A failed load leaves loaded false and the board untouched. Each test asserts on loaded
		// before it calls board() or At(), which dereference the manager.
		if(!loaded)
			return;
		runner.Step(1);
		board().CreateGame();
		for(size_t r = 0; r < rows.size(); ++r)
			for(size_t c = 0; c < rows[r].size(); ++c)
			{
				// The row goes into the first coordinate and the column into the second, so _pos.x
				// is the row throughout. Cells() relies on the same order.
				Item &t = At(static_cast<int>(r), static_cast<int>(c));
				const char ch = rows[r][c];
				// Folding the case lets 'r' and 'R' choose the same kind; the case matters only
				// for the touch below.
				switch(std::toupper(ch))
				{
					case 'R': t._itemType = Type::Red; break;
					case 'G': t._itemType = Type::Green; break;
					case 'B': t._itemType = Type::Blue; break;
					default: t._itemType = Type::Bomb; break;
				}
				// A bomb's '*' is not a lower-case letter, so a bomb drawn here always takes
				// touch.
				t._itemCollier->SetEnabled(!std::islower(static_cast<unsigned char>(ch)));
			}
	}

	wl::CompoundManager &board() { return *wl::GameManager::THIS(runner.GetWorld())->_compoundManager; }
	Item &At(int r, int c) { return *board().GetItem({static_cast<float>(r), static_cast<float>(c)}); }
	bool loaded = false;

	// "r,c" per tile of a chain.
	static std::vector<std::string> Cells(const std::vector<Item *> &chain)
	{
		std::vector<std::string> out;
		for(const Item *t : chain)
			out.push_back(
				std::to_string(static_cast<int>(t->_pos.x)) + "," + std::to_string(static_cast<int>(t->_pos.y)));
		return out;
	}

private:
	// Static because it runs in the constructor's initialiser list, before the runner exists.
	static eng::HeadlessOptions Options()
	{
		eng::HeadlessOptions o;
		o.content = Content();
		return o;
	}
	// Owns the world and with it every tile, so the Item pointers a bot returns are good only
	// while this Board lives.
	eng::HeadlessRunner runner;
};

// A valid chain: two or more distinct neighbouring pickable tiles, the first not a bomb, the rest of its kind or bombs.
void ExpectValid(const std::vector<Item *> &chain)
{
	// Stops this helper before front() is read on an empty chain.
	ASSERT_GE(chain.size(), 2u);
	EXPECT_NE(chain.front()->_itemType, Type::Bomb);
	std::set<const Item *> seen;
	for(size_t i = 0; i < chain.size(); ++i)
	{
		EXPECT_TRUE(balance::Pickable(*chain[i]));
		EXPECT_TRUE(seen.insert(chain[i]).second) << "a tile twice";
		if(i == 0)
			continue;
		EXPECT_TRUE(chain[i]->_itemType == chain.front()->_itemType || chain[i]->_itemType == Type::Bomb);
		// At most one step on each axis lets diagonals through: from 0,0 to 1,1 both differences
		// are 1. Standing still would pass here too, but the set above has already caught the
		// repeated tile.
		EXPECT_LE(std::abs(chain[i]->_pos.x - chain[i - 1]->_pos.x), 1.f);
		EXPECT_LE(std::abs(chain[i]->_pos.y - chain[i - 1]->_pos.y), 1.f);
	}
}

// The four reds on the diagonal beat the red pair at 1,4 and 1,5. Greens offer a longer chain, for
// example the eight tiles 3,0 4,1 5,2 4,3 5,4 4,5 3,5 2,4, so the result also shows that a wanted
// chain goes before a longer unwanted one.
TEST(BalanceBots, GreedyTakesTheLongestWantedChainThroughDiagonals)
{
	Board b({"RGBGBG", //
		"GRBGRR",      //
		"BGRBGB",      //
		"GBGRBG",      //
		"BGBGBG",      //
		"GBGBGB"});
	ASSERT_TRUE(b.loaded);
	Bot bot(BotStyle::Greedy, 1);
	// The three numbers are the tallies so far, in slot order: red is the wanted kind here, then
	// green, then blue.
	const std::vector<Item *> chain = bot.Choose(b.board(), {0, 0, 0});
	ExpectValid(chain);
	EXPECT_EQ(Board::Cells(chain), (std::vector<std::string>{"0,0", "1,1", "2,2", "3,3"}));
	EXPECT_TRUE(balance::HasWantedChain(b.board()));
}

TEST(BalanceBots, GreedyLeavesABombWhoseBlastWouldLoseTheStage)
{
	// The red pair with the bomb would also collect the four greens around it.
	Board b({"RR*GBG", //
		"BGGGBG",      //
		"GBGBGB",      //
		"BGRBGB",      //
		"GBRBGB",      //
		"BGBGBG"});
	ASSERT_TRUE(b.loaded);
	Bot bot(BotStyle::Greedy, 1);
	// A stage is lost when an unwanted tally reaches ten. With 5 greens the blast makes 9 and the
	// bomb is taken; with 6 it would make 10, so the bot stops at the pair.
	const std::vector<Item *> risky = bot.Choose(b.board(), {0, 5, 0});
	EXPECT_EQ(Board::Cells(risky), (std::vector<std::string>{"0,0", "0,1", "0,2"})) << "5 + 4 greens: still safe";
	const std::vector<Item *> safe = bot.Choose(b.board(), {0, 6, 0});
	EXPECT_EQ(Board::Cells(safe), (std::vector<std::string>{"0,0", "0,1"})) << "6 + 4 greens would lose";

	const balance::Collection blast = balance::Collected(b.board(), risky);
	EXPECT_EQ(blast.perSlot, (std::array<int, 3>{2, 4, 0}));
	EXPECT_EQ(blast.bombs, 1);
	// Two reds, the bomb itself and the greens at 0,3 1,1 1,2 and 1,3 make seven. The red at 0,1
	// also lies beside the bomb but is counted once, as part of the chain.
	EXPECT_EQ(blast.tiles.size(), 7u);
}

TEST(BalanceBots, WithoutAWantedChainGreedyTakesASafeUnwantedChain)
{
	// No two reds touch.
	Board b({"RGGBBR", //
		"GGGBBB",      //
		"BBBGGG",      //
		"RGBRGB",      //
		"GBGBGB",      //
		"BGBGBG"});
	ASSERT_TRUE(b.loaded);
	EXPECT_FALSE(balance::HasWantedChain(b.board()));
	Bot bot(BotStyle::Greedy, 1);
	// With green at 9 even the shortest green chain gives 11, so only blue is left. The next call
	// swaps the tallies on the same board and must get the other kind.
	const std::vector<Item *> blues = bot.Choose(b.board(), {0, 9, 0});
	ExpectValid(blues);
	EXPECT_EQ(blues.front()->_itemType, Type::Blue) << "a green chain would lose";
	const std::vector<Item *> greens = bot.Choose(b.board(), {0, 0, 9});
	ExpectValid(greens);
	EXPECT_EQ(greens.front()->_itemType, Type::Green) << "a blue chain would lose";
	const std::vector<Item *> forced = bot.Choose(b.board(), {0, 9, 9});
	// With both unwanted tallies at 9 no choice avoids the loss, and two tiles is the least a
	// chain can have.
	EXPECT_EQ(forced.size(), 2u) << "every chain loses: the shortest";
}

TEST(BalanceBots, OfTwoUnwantedChainsAsLongGreedyTakesTheKindWithMoreRoom)
{
	// Only a green pair and a blue pair take touch.
	Board b({"GGrbgr", //
		"rbgrbg",      //
		"gbrgbr",      //
		"rgbrgb",      //
		"brgbrg",      //
		"grbrBB"});
	ASSERT_TRUE(b.loaded);
	Bot bot(BotStyle::Greedy, 1);
	// Green at 5 has 5 left before ten and blue at 2 has 8, so blue is taken. Swapping the tallies
	// below turns the answer round, which rules out a choice made by position on the board.
	EXPECT_EQ(bot.Choose(b.board(), {0, 5, 2}).front()->_itemType, Type::Blue);
	EXPECT_EQ(bot.Choose(b.board(), {0, 2, 5}).front()->_itemType, Type::Green);
}

TEST(BalanceBots, BotsPickOnlyCellsThatTakeTouch)
{
	// The long red run is locked; only the pair at the bottom takes touch.
	Board b({"rrrrrr", //
		"gbgbgb",      //
		"bgbgbg",      //
		"gbgbgb",      //
		"bgbgbg",      //
		"gbgbRR"});
	ASSERT_TRUE(b.loaded);
	for(BotStyle style : {BotStyle::Greedy, BotStyle::Careless, BotStyle::Tutorial})
	{
		Bot bot(style, 3);
		std::vector<std::string> cells = Board::Cells(bot.Choose(b.board(), {0, 0, 0}));
		// Sorted because a bot may start the pair from either end, and only the cells matter here.
		std::sort(cells.begin(), cells.end());
		EXPECT_EQ(cells, (std::vector<std::string>{"5,4", "5,5"})) << balance::StyleName(style);
	}
}

TEST(BalanceBots, CarelessChainsAreValidRandomAndRepeatForASeed)
{
	Board b({"RRGGBB", //
		"RRGGBB",      //
		"BB*RGG",      //
		"BBRRGG",      //
		"GGBBRR",      //
		"GGBBRR"});
	ASSERT_TRUE(b.loaded);
	std::set<std::vector<std::string>> seen;
	std::set<size_t> lengths;
	for(uint64_t seed = 1; seed <= 40; ++seed)
	{
		Bot bot(BotStyle::Careless, seed);
		const std::vector<Item *> chain = bot.Choose(b.board(), {0, 0, 0});
		ExpectValid(chain);
		EXPECT_LE(chain.size(), 6u);
		seen.insert(Board::Cells(chain));
		lengths.insert(chain.size());
		// A fresh bot with the same seed, not a second call on the first one, so both choices
		// start from the same random state.
		Bot again(BotStyle::Careless, seed);
		EXPECT_EQ(Board::Cells(again.Choose(b.board(), {0, 0, 0})), Board::Cells(chain));
	}
	// Forty seeds give at most forty different chains; more than half must differ.
	EXPECT_GT(seen.size(), 20u) << "random first tiles and ways";
	EXPECT_TRUE(lengths.count(2) && lengths.count(5)) << "random lengths";
}

TEST(BalanceReport, PercentilesAreNearestRank)
{
	const std::vector<double> ten = {10, 1, 9, 2, 8, 3, 7, 4, 6, 5};
	struct Case {
		std::vector<double> values;
		double p, expected;
	} cases[] = {{ten, 50, 5}, {ten, 10, 1}, {ten, 90, 9}, {ten, 91, 10}, {ten, 100, 10}, {ten, 0, 1}, {{7}, 50, 7},
		{{4, 2}, 50, 2}, {{}, 50, 0}};
	for(const Case &c : cases)
		EXPECT_EQ(balance::Percentile(c.values, c.p), c.expected) << c.p << " of " << c.values.size();
}

TEST(BalanceReport, SummariesCountOutcomesMovesBombsAndTimePerStageAndBot)
{
	const auto run = [](int level, BotStyle style, int n, std::string outcome, std::vector<int> chains, int noWanted,
						 int earned, int used, uint64_t frames) {
		balance::RunRecord r;
		r.task = {level, 1, style, n, 1};
		r.outcome = std::move(outcome);
		// Read before the next line moves the vector away.
		r.moves = static_cast<int>(chains.size());
		r.chains = std::move(chains);
		r.noWantedChain = noWanted;
		r.bombsEarned = earned;
		r.bombsUsed = used;
		// A start other than 0 makes the seconds depend on end minus start: 120 frames count as 2
		// seconds, at 60 a second.
		r.startFrame = 10;
		r.endFrame = 10 + frames;
		return r;
	};
	// Given out of order: the summary sorts by level, stage and bot.
	const std::vector<balance::RunRecord> records = {
		run(1, BotStyle::Greedy, 0, "win", {3}, 0, 0, 0, 60),
		run(0, BotStyle::Careless, 1, "fail2", {2, 2, 2, 2}, 1, 1, 0, 300),
		run(0, BotStyle::Careless, 0, "win", {5, 3}, 1, 2, 1, 120),
		run(0, BotStyle::Careless, 2, "fail1", {2, 6, 4}, 0, 0, 2, 240),
		run(0, BotStyle::Careless, 3, "stuck", {2}, 2, 0, 0, 600),
	};
	const std::vector<balance::StageSummary> s = balance::Summarise(records);
	ASSERT_EQ(s.size(), 2u);
	const balance::StageSummary &c = s[0];
	EXPECT_EQ(c.level, 0);
	EXPECT_EQ(c.style, BotStyle::Careless);
	EXPECT_EQ(c.runs, 4);
	EXPECT_EQ(c.wins, 1);
	EXPECT_EQ(c.fails1, 1);
	EXPECT_EQ(c.fails2, 1);
	EXPECT_EQ(c.stuck, 1);
	EXPECT_DOUBLE_EQ(c.Rate(c.fails2), 0.25);
	// In order of run number, although run 1 was given before run 0.
	EXPECT_EQ(c.moves, (std::vector<int>{2, 4, 3, 1}));
	// Sorted, the moves are 1, 2, 3, 4. The median has rank 2, p 10 gives 0.4 and so rank 1, and p
	// 90 gives 3.6 and so rank 4.
	EXPECT_EQ(c.movesMedian, 2);
	EXPECT_EQ(c.movesP10, 1);
	EXPECT_EQ(c.movesP90, 4);
	// The mean is over all chains, not over the runs' own means: 8 + 8 + 12 + 2 tiles in 10
	// chains.
	EXPECT_DOUBLE_EQ(c.chainMean, 30.0 / 10.0);
	EXPECT_EQ(c.chainLongest, 6);
	// A share of the moves, 1 + 1 + 0 + 2 of 10, whereas the bomb figures below are averages per
	// run, 3 bombs over 4 runs.
	EXPECT_DOUBLE_EQ(c.noWantedShare, 4.0 / 10.0);
	EXPECT_DOUBLE_EQ(c.bombsEarned, 3.0 / 4.0);
	EXPECT_DOUBLE_EQ(c.bombsUsed, 3.0 / 4.0);
	// The four runs last 2, 5, 4 and 10 seconds; rank 2 of the sorted times is 4.
	EXPECT_DOUBLE_EQ(c.secondsMedian, 4.0);
	EXPECT_DOUBLE_EQ(c.secondsP10, 2.0);
	EXPECT_DOUBLE_EQ(c.secondsP90, 10.0);
	EXPECT_EQ(s[1].level, 1);
	EXPECT_EQ(s[1].wins, 1);
	EXPECT_DOUBLE_EQ(s[1].secondsMedian, 1.0);
}

} // namespace
