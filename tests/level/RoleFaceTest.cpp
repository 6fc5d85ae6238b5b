// The characters' faces in the game scene: each state shows its mood through
// the mouth (and the cat's brows) its clips hold: glad on a wanted item and
// on a win, cross, sad or scared on an unwanted one and on a fail, calm at rest.
#include "app/Registration.h"
#include "engine/core/SceneObject.h"
#include "level/GameManager.h"
#include "level/GameSession.h"
#include "platform/headless/HeadlessRunner.h"
#include "shared/LevelItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using wltest::ContentFolder;

struct Mood {
	int level; // 0: the cat, 1: the sprout (which has a mouth and no brows)
	const char *state;
	float mouthHeight; // the mouth's scale in y: open when glad
	float browTurn;    // the left brow's turn about z in degrees; the right one turns the other way
};

// Degrees about z of a rotation that turns about z alone.
float TurnAboutZ(const eng::SceneObject &o)
{
	const glm::quat q = o.LocalRotation();
	return glm::degrees(2.f * std::atan2(q.z, q.w));
}

class RoleFaceTest : public ::testing::TestWithParam<Mood> {};

TEST_P(RoleFaceTest, EachStateShowsItsMood)
{
	RegisterAllTypes();
	eng::HeadlessOptions options;
	options.content = ContentFolder();
	options.screen = {1080, 1920};
	options.seed = 3;
	eng::HeadlessRunner runner(options);
	runner.GetSettings().SetInt("FirstPlay", 1);
	const Mood mood = GetParam();
	runner.GetSettings().SetInt("GameLevelNum", mood.level);
	ASSERT_TRUE(runner.LoadScene("scenes/game.json"));
	runner.Step();
	wl::LevelItem &level = *wl::GameManager::THIS(runner.GetWorld())->_nowlevel;
	eng::SceneObject &role = *level._role;
	const std::string head = mood.level == 0 ? "Body/Head/" : "Stem/Top/";
	eng::SceneObject *mouth = role.FindPath(head + "Mouth");
	ASSERT_NE(mouth, nullptr);
	if(std::string(mood.state) != "Idle")
		level.Animopen(mood.state);
	runner.Step(60); // a second: the cross-fade into the state is over
	EXPECT_NEAR(mouth->LocalScale().y, mood.mouthHeight, 1e-4f);
	if(mood.level != 0)
		return;
	eng::SceneObject *browL = role.FindPath(head + "BrowL");
	eng::SceneObject *browR = role.FindPath(head + "BrowR");
	ASSERT_TRUE(browL && browR);
	EXPECT_NEAR(TurnAboutZ(*browL), mood.browTurn, 0.01f);
	EXPECT_NEAR(TurnAboutZ(*browR), -mood.browTurn, 0.01f);
}

// Brows: inner ends up (worried) turn the left brow clockwise as the camera sees it.
INSTANTIATE_TEST_SUITE_P(Cat, RoleFaceTest,
	::testing::Values(Mood{0, "Idle", 0.012f, 0.f}, Mood{0, "Eat", 0.04f, 0.f}, Mood{0, "Win", 0.04f, 0.f},
		Mood{0, "Grumpy", 0.01f, 20.f}, Mood{0, "Sad", 0.01f, -20.f}, Mood{0, "Fail", 0.01f, -20.f}),
	[](const auto &info) { return std::string(info.param.state); });

INSTANTIATE_TEST_SUITE_P(Sprout, RoleFaceTest,
	::testing::Values(Mood{1, "Idle", 0.008f, 0.f}, Mood{1, "Drink", 0.028f, 0.f}, Mood{1, "Win", 0.028f, 0.f},
		Mood{1, "Wilt", 0.006f, 0.f}, Mood{1, "Scared", 0.026f, 0.f}, Mood{1, "Fail", 0.006f, 0.f}),
	[](const auto &info) { return std::string(info.param.state); });

} // namespace
