// The HUD's level and stage indicator in the game scene: it names the level,
// fills a stage's dot the frame its wanted tally reaches ten, keeps it filled
// while the next stage is offered and played, and pops the new dot for
// exactly its pop time.
#include "level/StageProgress.h"
#include "app/Registration.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "level/GameManager.h"
#include "level/GameSession.h"
#include "platform/headless/HeadlessRunner.h"
#include "shared/UiManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using wltest::ContentFolder;

class StageProgressTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		RegisterAllTypes();
		eng::HeadlessOptions options;
		options.content = ContentFolder();
		options.screen = {1080, 1920};
		options.seed = 11;
		runner = std::make_unique<eng::HeadlessRunner>(options);
		runner->GetSettings().SetInt("FirstPlay", 1); // no tutorial
		ASSERT_TRUE(runner->LoadScene("scenes/game.json"));
		eng::SceneObject *bar = runner->GetWorld().Find("Canvas/Hud/StageBar");
		ASSERT_NE(bar, nullptr);
		progress = bar->GetComponent<wl::StageProgress>();
		ASSERT_NE(progress, nullptr);
		ASSERT_EQ(progress->_dots.size(), 3u);
		runner->Step();
	}

	wl::GameManager &Game() { return *wl::GameManager::THIS(runner->GetWorld()); }
	eng::Image &Dot(int i) { return *progress->_dots[static_cast<size_t>(i)]; }
	float DotScale(int i) { return Dot(i).Object().LocalScale().x; }
	glm::vec2 CentreOf(eng::Button &button)
	{
		std::array<glm::vec3, 4> corners;
		button.Object().GetComponent<eng::RectTransform>()->GetWorldCorners(corners);
		const eng::Camera &camera = *Game()._uiCamera;
		return (glm::vec2(camera.WorldToScreenPoint(corners[0])) + glm::vec2(camera.WorldToScreenPoint(corners[2]))) *
			0.5f;
	}
	void Tap(glm::vec2 point)
	{
		runner->Press(point);
		runner->Step();
		runner->Release(point);
		runner->Step();
	}
	// The colour each dot shows: 'w' won, 'p' in play, 'a' ahead.
	std::string Dots()
	{
		std::string s;
		for(int i = 0; i < 3; ++i)
		{
			const eng::Color c = Dot(i).color;
			s += c == progress->_wonColor      ? 'w'
				: c == progress->_playingColor ? 'p'
				: c == progress->_aheadColor   ? 'a'
											   : '?';
		}
		return s;
	}

	std::unique_ptr<eng::HeadlessRunner> runner;
	wl::StageProgress *progress = nullptr;
};

TEST_F(StageProgressTest, NamesTheLevelAndLightsTheStageInPlay)
{
	EXPECT_EQ(progress->_levelText->text, "Level 1");
	EXPECT_EQ(Dots(), "paa");
	Game()._levelNum = 1;
	runner->Step();
	EXPECT_EQ(progress->_levelText->text, "Level 2");
}

TEST_F(StageProgressTest, AStageFillsWhenWonAndStaysFilledIntoTheNextStage)
{
	Tap(CentreOf(*wl::UiManager::THIS(runner->GetWorld())->_gameStartButtons));
	runner->Step(40);
	Game()._winNum = 9;
	runner->Step();
	EXPECT_EQ(Dots(), "paa");
	EXPECT_EQ(progress->Filled(), 0);

	Game()._winNum = 10;
	Game().WinOrFailNumShow();
	runner->Step();
	EXPECT_EQ(Dots(), "wpa") << "the won stage fills on the frame its tally reaches ten";

	// The level moves on to the next stage and offers its button: one dot stays filled, not two.
	eng::Button &next = *wl::UiManager::THIS(runner->GetWorld())->_nextButtion;
	ASSERT_TRUE(runner->RunUntil([&] { return next.Object().ActiveInHierarchy(); }, 3600));
	EXPECT_EQ(Game()._nowlevel->_leveNum, 1);
	EXPECT_EQ(Dots(), "wpa");
	Tap(CentreOf(next));
	runner->Step(40);
	EXPECT_EQ(Game()._winNum, 0);
	EXPECT_EQ(Dots(), "wpa") << "the second stage is in play";
}

TEST_F(StageProgressTest, TheNewlyWonDotPopsForItsPopTime)
{
	ASSERT_FLOAT_EQ(progress->_popSeconds, 0.4f); // 24 frames
	EXPECT_FLOAT_EQ(DotScale(0), 1.f);
	Game()._winNum = 10;
	runner->Step();
	EXPECT_FLOAT_EQ(DotScale(0), progress->_popScale);
	EXPECT_FLOAT_EQ(DotScale(1), 1.f);
	runner->Step(23);
	EXPECT_GT(DotScale(0), 1.02f) << "23 frames in, still shrinking";
	runner->Step();
	EXPECT_NEAR(DotScale(0), 1.f, 1e-3f) << "back to its size 24 frames after it filled";
	runner->Step(10);
	EXPECT_FLOAT_EQ(DotScale(0), 1.f);
}

} // namespace
