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

#include <algorithm>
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

// The reward for a won stage: from the frame the Next button shows, stars
// and sparks burst out of the "Stage complete!" text for 1.1 s, each ending
// on a ring around the text, and then fade away; the next win plays it again.
TEST_F(StageProgressTest, AWonStageBurstsStarsOutOfItsTextAndTheyFadeAway)
{
	eng::SceneObject *burst = runner->GetWorld().Find("Canvas/Hud/NextStageButton/Burst");
	ASSERT_NE(burst, nullptr);
	std::vector<eng::SceneObject *> rays;
	for(eng::SceneObject *ray : burst->Children())
		rays.push_back(ray);
	ASSERT_EQ(rays.size(), 12u);
	const auto spark = [](eng::SceneObject *ray) -> eng::Image & {
		return *ray->Children().front()->GetComponent<eng::Image>();
	};
	const auto maxAlpha = [&] {
		float a = 0.f;
		for(eng::SceneObject *ray : rays)
			a = std::max(a, spark(ray).color.a);
		return a;
	};
	eng::Button &next = *wl::UiManager::THIS(runner->GetWorld())->_nextButtion;
	const eng::SceneObject &done = *next.Object().FindChild("Done");

	Tap(CentreOf(*wl::UiManager::THIS(runner->GetWorld())->_gameStartButtons));
	for(int stage = 0; stage < 2; ++stage)
	{
		runner->Step(40);
		Game()._winNum = 10;
		Game().WinOrFailNumShow();
		ASSERT_TRUE(runner->RunUntil([&] { return next.Object().ActiveInHierarchy(); }, 3600)) << stage;
		EXPECT_LT(rays[0]->LocalScale().x, 0.3f) << "it starts at the text, stage " << stage;
		EXPECT_LT(maxAlpha(), 0.5f);
		runner->Step(27); // 0.45 s
		const glm::vec3 centre = burst->Position();
		std::array<glm::vec3, 4> text;
		done.GetComponent<eng::RectTransform>()->GetWorldCorners(text);
		const glm::vec2 half = glm::vec2(text[2] - text[0]) * 0.5f;
		for(eng::SceneObject *ray : rays)
		{
			EXPECT_NEAR(ray->LocalScale().x, 1.f, 0.05f) << ray->Name();
			EXPECT_FLOAT_EQ(spark(ray).color.a, 1.f) << ray->Name();
			// Out on a ring around the text: beyond its middle, within its reach plus a margin.
			const glm::vec2 d = glm::abs(glm::vec2(spark(ray).Object().Position() - centre));
			EXPECT_GT(d.x / half.x + d.y / half.y, 0.6f) << ray->Name();
			EXPECT_LT(d.x, half.x * 1.25f) << ray->Name();
		}
		runner->Step(39); // 1.1 s
		EXPECT_EQ(maxAlpha(), 0.f) << "gone after 1.1 s";
		Tap(CentreOf(next));
	}
}

} // namespace
