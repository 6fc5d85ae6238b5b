// The demand bubble over the role: its picture follows the current level
// every frame, and it stands over the level's anchor at its own depth.
#include "level/FlowRig.h"

#include <gtest/gtest.h>

namespace {

using wltest::FlowRig;
using wltest::TestSettings;

// The two levels speak in bubbles of their own.
TEST(DemandBubbleTest, TheLevelsHaveDifferentBubblePictures)
{
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	const auto &levels = game.Game()._levelItems;
	ASSERT_GE(levels.size(), 2u);
	ASSERT_TRUE(levels[0]->_dialogImg);
	ASSERT_TRUE(levels[1]->_dialogImg);
	EXPECT_NE(levels[0]->_dialogImg->Path(), levels[1]->_dialogImg->Path());
}

// Whatever loaded the level, the bubble shows its picture from the next frame
// on, and any other picture given to the bubble is replaced in the next frame.
TEST(DemandBubbleTest, ThePictureFollowsTheCurrentLevelEveryFrame)
{
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	wl::GameManager &gm = game.Game();
	eng::Image &bubble = *game.Hud()._dedemandMenu;
	const auto first = gm._levelItems[0]->_dialogImg;
	const auto second = gm._levelItems[1]->_dialogImg;
	EXPECT_EQ(bubble.sprite, first);

	struct Load {
		const char *how;
		std::function<void()> run;
	};
	const Load loads[] = {
		{"the next-level button",
			[&] {
				gm.NextLevel();
				game.Hud()._NextlevelButton->Click();
			}},
		{"Back",
			[&] {
				gm._levelNum = 1 - gm._levelNum;
				gm.Back();
			}},
		{"GameReStart",
			[&] {
				gm._levelNum = 1 - gm._levelNum;
				gm.GameReStart();
			}},
	};
	for(const Load &load : loads)
	{
		SCOPED_TRACE(load.how);
		const auto before = bubble.sprite;
		load.run();
		const auto expected = gm._nowlevel->_dialogImg;
		ASSERT_NE(expected, before);
		game.Step(1);
		EXPECT_EQ(bubble.sprite, expected);
	}
	bubble.sprite = nullptr;
	game.Step(1);
	EXPECT_EQ(bubble.sprite, gm._nowlevel->_dialogImg);
	EXPECT_TRUE(bubble.sprite == first || bubble.sprite == second);
}

// Only x and y follow the anchor; the bubble keeps its own depth.
TEST(DemandBubbleTest, TheBubbleStandsOverTheAnchorAtItsOwnDepth)
{
	TestSettings settings;
	FlowRig game(settings);
	ASSERT_TRUE(game.Loaded());
	wl::UiManager &hud = game.Hud();
	eng::SceneObject &bubble = hud._dedemandMenu->Object();
	eng::Camera &main = *eng::Camera::Main(game.World());
	eng::Camera &ui = *game.Game()._uiCamera;
	const glm::vec3 anchorHome = hud._demandPos->Position();

	struct Case {
		glm::vec3 anchorShift;
		float bubbleZ;
	};
	const Case cases[] = {{{0.f, 0.f, 0.f}, 0.f}, {{0.6f, -0.4f, 3.f}, 5.f}, {{-0.5f, 0.3f, -2.f}, -3.f}};
	for(const Case &c : cases)
	{
		SCOPED_TRACE(::testing::PrintToString(c.bubbleZ));
		hud._demandPos->SetPosition(anchorHome + c.anchorShift);
		glm::vec3 p = bubble.Position();
		p.z = c.bubbleZ;
		bubble.SetPosition(p);
		hud.DedemandPosMove();
		EXPECT_NEAR(bubble.Position().z, c.bubbleZ, 1e-4f) << "the bubble keeps its depth";
		const glm::vec2 anchorOnScreen(main.WorldToScreenPoint(hud._demandPos->Position()));
		const glm::vec2 bubbleOnScreen(ui.WorldToScreenPoint(bubble.Position()));
		EXPECT_NEAR(bubbleOnScreen.x, anchorOnScreen.x, 0.5f);
		EXPECT_NEAR(bubbleOnScreen.y, anchorOnScreen.y, 0.5f);
	}
	// The bubble does not follow the anchor by itself: only the next-level handler moves it.
	const glm::vec3 placed = bubble.Position();
	hud._demandPos->SetPosition(anchorHome);
	game.Game().GameReStart();
	game.Game().Back();
	game.Step(5);
	EXPECT_EQ(bubble.Position(), placed);
}

} // namespace
