// Two game worlds in one process: each reaches its own controller, HUD,
// guide, vibration switch and board host through its world; the board of
// one reports to its own controller only; destroying one world leaves the
// other whole and playable.
#include "audio/VibratorManager.h"
#include "board/BoardHost.h"
#include "guide/GuideController.h"
#include "level/GameSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using wltest::GameSession;

struct Published {
	const eng::Component *game, *hud, *guide, *vibrator;
	const wl::BoardHost *host;
};

Published Of(eng::World &world)
{
	return {wl::GameManager::THIS(world).Get(), wl::UiManager::THIS(world).Get(),
		wl::GuideController::THIS(world).Get(), wl::VibratorManager::Instance(world).Get(), &wl::BoardHost::Of(world)};
}

int Tallies(wl::GameManager &game)
{
	return game._winNum + game._failNum + game._otherFailNum;
}

// Collects one chain of whichever kind the board offers; false when it offers none.
bool CollectAny(GameSession &game)
{
	for(wl::Type kind : {wl::Type::Red, wl::Type::Green, wl::Type::Blue})
		if(game.Collect(kind))
			return true;
	return false;
}

TEST(TwoWorlds, EachWorldReachesItsOwnSingletons)
{
	GameSession first(3);
	GameSession second(7);
	ASSERT_TRUE(first.Loaded());
	ASSERT_TRUE(second.Loaded());
	for(GameSession *game : {&first, &second})
	{
		const Published p = Of(game->World());
		for(const eng::Component *c : {p.game, p.hud, p.guide, p.vibrator})
		{
			ASSERT_NE(c, nullptr);
			EXPECT_EQ(&c->GetWorld(), &game->World()) << c->GetTypeInfo().name << " of another world";
		}
		EXPECT_EQ(p.host, static_cast<const wl::BoardHost *>(&game->Game()));
	}
	const Published a = Of(first.World()), b = Of(second.World());
	EXPECT_NE(a.game, b.game);
	EXPECT_NE(a.hud, b.hud);
	EXPECT_NE(a.guide, b.guide);
	EXPECT_NE(a.vibrator, b.vibrator);
	EXPECT_NE(a.host, b.host);
}

// The world created first plays: with one controller for the process, its
// board would count its tiles in the later world's tallies.
TEST(TwoWorlds, ABoardCountsItsTilesInItsOwnWorldsTallies)
{
	GameSession first(3);
	GameSession second(7);
	first.StartStage();
	second.StartStage();
	ASSERT_TRUE(CollectAny(first));
	EXPECT_TRUE(first.Until([&] { return Tallies(first.Game()) > 0; }, 5.f)) << "the collected tiles were not counted";
	second.Seconds(1.f);
	EXPECT_EQ(Tallies(second.Game()), 0) << "the other world's controller counted them";
}

TEST(TwoWorlds, DestroyingOneWorldLeavesTheOtherWholeAndPlayable)
{
	GameSession kept(3);
	auto gone = std::make_unique<GameSession>(7); // created last, as the one the process would remember
	const Published before = Of(kept.World());
	gone->StartStage();
	gone.reset();

	const Published after = Of(kept.World());
	EXPECT_EQ(after.game, before.game);
	EXPECT_EQ(after.hud, before.hud);
	EXPECT_EQ(after.guide, before.guide);
	EXPECT_EQ(after.vibrator, before.vibrator);
	EXPECT_EQ(after.host, before.host);
	kept.StartStage();
	ASSERT_TRUE(CollectAny(kept));
	EXPECT_TRUE(kept.Until([&] { return Tallies(kept.Game()) > 0; }, 5.f));
}

} // namespace
