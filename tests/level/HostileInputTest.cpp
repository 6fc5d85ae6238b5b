// Input no player should be able to break the board with: random fingers on
// and off the screen, held across slides, between valid chains, over long games.
#include "GameSession.h"

#include "engine/core/Settings.h"
#include "guide/GuideController.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

using wltest::GameSession;

class StoredFolder {
public:
	explicit StoredFolder(const std::string &json)
	{
		// A parameterised test's name holds a '/', and test programs run side by side: the folder's name is one
		// part, with the process in it.
		std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
		std::replace(name.begin(), name.end(), '/', '-');
		path = std::filesystem::temp_directory_path() / ("wishlink-hostile-" + std::to_string(getpid()) + "-" + name);
		std::filesystem::remove_all(path);
		std::filesystem::create_directories(path);
		std::ofstream(path / "settings.json") << json;
	}
	~StoredFolder() { std::filesystem::remove_all(path); }
	std::filesystem::path path;
};

// A finger anywhere: on the screen or off it (a mouse dragged out of the
// window gives such points), pressed for a frame or held across slides.
glm::vec2 RandomPoint(std::mt19937_64 &rng)
{
	const float x = static_cast<float>(static_cast<int>(rng() % 1480)) - 200.f;
	const float y = static_cast<float>(static_cast<int>(rng() % 2520)) - 300.f;
	return {x, y};
}

// How many frames the bot's game is stepped in all.
constexpr int BotFrames = 7200;
// No tile may fall longer than this (a fall takes 30 frames).
constexpr int MostFramesFalling = 240;

class BotGame : public ::testing::TestWithParam<uint64_t> {};

// Random fingers and valid chains through a long game: the board always comes
// to rest, and no tile stays falling.
TEST_P(BotGame, TheBoardAlwaysComesToRest)
{
	StoredFolder folder(GetParam() % 2 ? R"({"FirstPlay": 1})" : "{}");
	GameSession game(GetParam(), folder.path);
	ASSERT_TRUE(game.Loaded());
	std::mt19937_64 rng(GetParam());
	wl::UiManager &hud = game.Hud();
	int frames = 0, falling = 0, chains = 0;
	auto step = [&](int n) {
		for(int i = 0; i < n; ++i)
		{
			game.Step(1);
			++frames;
			falling = game.Board()._fallItem.empty() ? 0 : falling + 1;
			ASSERT_LT(falling, MostFramesFalling) << "a tile never lands (frame " << frames << ")";
		}
	};
	while(frames < BotFrames && !::testing::Test::HasFatalFailure())
	{
		const eng::Button *shown = nullptr;
		for(const eng::Button *b : {hud._gameStartButtons.Get(), hud._nextButtion.Get(), hud._NextlevelButton.Get()})
			if(b && GameSession::Shown(*b))
				shown = b;
		const unsigned roll = static_cast<unsigned>(rng() % 8);
		if(shown && roll < 2)
		{
			const eng::RectTransform *rect = shown->Object().GetComponent<eng::RectTransform>();
			game.Runner().Press(game.ScreenOf(*rect));
			step(2);
			game.Runner().Release(game.ScreenOf(*rect));
			step(2);
			continue;
		}
		if(GameSession::Shown(*hud._failMenu) && roll < 3)
		{
			game.Game().Back();
			step(1);
			continue;
		}
		if(roll < 5 && game.BoardReady())
		{
			const wl::Type kinds[] = {wl::Type::Red, wl::Type::Green, wl::Type::Blue};
			std::vector<wl::Item *> chain = game.FindChain(kinds[rng() % 3], 2, 2 + rng() % 6);
			if(!chain.empty())
			{
				game.Drag(chain);
				++chains;
				frames += static_cast<int>(3 * chain.size() + 1);
				continue;
			}
		}
		glm::vec2 p = RandomPoint(rng);
		game.Runner().Press(p);
		step(1 + static_cast<int>(rng() % 40));
		for(unsigned moves = static_cast<unsigned>(rng() % 3); moves > 0; --moves)
		{
			p = RandomPoint(rng);
			game.Runner().Move(p);
			step(1 + static_cast<int>(rng() % 20));
		}
		game.Runner().Release(p);
		step(1 + static_cast<int>(rng() % 30));
	}
	if(::testing::Test::HasFatalFailure())
		return;
	// The bot played: chains were dragged, not only stray fingers.
	EXPECT_GT(chains, 5);
	// At rest within five seconds of the last finger.
	EXPECT_TRUE(game.Until([&] { return game.Settled(); }, 5.f)) << "the board never came to rest";
	EXPECT_TRUE(game.Board()._canTouch || GameSession::Shown(*hud._gameStartButtons) ||
		GameSession::Shown(*hud._failMenu) || GameSession::Shown(*hud._winMenu));
}

INSTANTIATE_TEST_SUITE_P(Seeds, BotGame, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

} // namespace
namespace {

// The tutorial's spotlight shrinks onto its target after the board slides in;
// until it is done no touch gets through, so a run is not at rest before then.
TEST(UntilIdle, TheGuidesShrinkIsRunningWork)
{
	GameSession game(1);
	ASSERT_TRUE(game.Loaded());
	game.Press(*game.Hud()._gameStartButtons);
	bool wasScaling = false, shrank = false;
	for(int f = 0; f < 600 && !game.Runner().IsIdle(); ++f)
	{
		wasScaling = wl::GuideController::THIS(game.World())->m_IsScaling;
		shrank = shrank || wasScaling;
		game.Step(1);
	}
	ASSERT_TRUE(game.Runner().IsIdle());
	EXPECT_TRUE(shrank) << "the tutorial's spotlight never shrank";
	// At rest on the very frame the shrink ends, not before.
	EXPECT_FALSE(wl::GuideController::THIS(game.World())->m_IsScaling);
	EXPECT_TRUE(wasScaling);
}

} // namespace
namespace {

// A board built anew while tiles of the old one fall (a stage starting while
// the last chain's refill is under way) starts at rest: nothing of the old
// board stays falling or selected, and the new board takes a chain.
TEST(HostileInput, ABoardBuiltWhileTilesFallStartsAtRest)
{
	StoredFolder folder(R"({"FirstPlay": 1})");
	GameSession game(7, folder.path);
	ASSERT_TRUE(game.Loaded());
	game.StartStage();
	std::vector<wl::Item *> chain = game.FindChain(wl::Type::Green, 2, 3);
	ASSERT_FALSE(chain.empty());
	game.Drag(chain);
	ASSERT_FALSE(game.Board()._fallItem.empty());
	game.Board().CreateGame();
	// A finger on a tile of the new board as it slides in from below the
	// screen picks it, and the old board's refill does not drop the pick.
	wl::Item &first = *game.Board()._items.front();
	game.Runner().Press(game.ScreenOf(first));
	game.Step(2);
	EXPECT_EQ(game.Board()._selectItem.Get(), &first);
	game.Runner().Release(game.ScreenOf(first));
	// The entry slide takes 30 frames.
	game.Step(28);
	EXPECT_TRUE(game.Board()._fallItem.empty());
	EXPECT_FALSE(game.Board()._selectItem);
	ASSERT_TRUE(game.Until([&] { return game.BoardReady(); }, 1.f));
	EXPECT_TRUE(game.Collect(wl::Type::Green));
	EXPECT_TRUE(game.Until([&] { return game.Board()._fallItem.empty() && !game.Board()._selectItem; }, 2.f));
}

} // namespace
