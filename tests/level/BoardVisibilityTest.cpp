// The board is not drawn while it rests at its hidden position: before the
// first stage, and from the frame its exit slide ends after a won stage. It
// is drawn again from the first frame of the next entry slide.
#include "level/BoardVisibility.h"
#include "app/Registration.h"
#include "board/CompoundManager.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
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

class BoardVisibilityTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		RegisterAllTypes();
		eng::HeadlessOptions options;
		options.content = ContentFolder();
		options.screen = {1080, 1920};
		options.seed = 5;
		runner = std::make_unique<eng::HeadlessRunner>(options);
		runner->GetSettings().SetInt("FirstPlay", 1);
		ASSERT_TRUE(runner->LoadScene("scenes/game.json"));
		runner->Step();
		camera = wl::GameManager::THIS(runner->GetWorld())->_uiCamera.Get();
		item = runner->GetWorld().LayerIndex("Item");
		ASSERT_GE(item, 0);
	}

	bool DrawsBoard() const { return camera->DrawsLayer(item); }
	bool DrawsHud() const { return camera->DrawsLayer(runner->GetWorld().LayerIndex("UI")); }
	float BoardY() { return wl::GameManager::THIS(runner->GetWorld())->_compoundManager->_itemsParent->Position().y; }
	void Tap(eng::Button &button)
	{
		std::array<glm::vec3, 4> corners;
		button.Object().GetComponent<eng::RectTransform>()->GetWorldCorners(corners);
		const glm::vec2 p =
			(glm::vec2(camera->WorldToScreenPoint(corners[0])) + glm::vec2(camera->WorldToScreenPoint(corners[2]))) *
			0.5f;
		runner->Press(p);
		runner->Step();
		runner->Release(p);
		runner->Step();
	}

	std::unique_ptr<eng::HeadlessRunner> runner;
	eng::Camera *camera = nullptr;
	int item = -1;
};

TEST_F(BoardVisibilityTest, TheHiddenBoardIsNotDrawnAndTheMovingOneIs)
{
	EXPECT_FLOAT_EQ(BoardY(), -22.f);
	EXPECT_FALSE(DrawsBoard()) << "before the first stage the board waits out of sight";
	EXPECT_TRUE(DrawsHud());

	// The button's click starts the slide after this frame's check: the board shows from the next frame.
	Tap(*wl::UiManager::THIS(runner->GetWorld())->_gameStartButtons);
	EXPECT_GT(BoardY(), -22.f);
	EXPECT_FALSE(DrawsBoard());
	runner->Step();
	EXPECT_TRUE(DrawsBoard()) << "sliding in";
	runner->Step(40);
	EXPECT_TRUE(DrawsBoard()) << "resting in play";

	// A won stage slides the board out; it stops being drawn the frame after it arrives.
	wl::GameManager::THIS(runner->GetWorld())->_winNum = 10;
	wl::GameManager::THIS(runner->GetWorld())->WinOrFailNumShow();
	ASSERT_TRUE(runner->RunUntil([&] { return BoardY() < -21.9f; }, 3600));
	ASSERT_TRUE(runner->RunUntil([&] { return BoardY() == -22.f; }, 120));
	EXPECT_TRUE(DrawsBoard()) << "drawn on the frame the slide lands";
	runner->Step();
	EXPECT_FALSE(DrawsBoard()) << "and left out from the next";
	EXPECT_TRUE(DrawsHud());

	eng::Button &next = *wl::UiManager::THIS(runner->GetWorld())->_nextButtion;
	ASSERT_TRUE(runner->RunUntil([&] { return next.Object().ActiveInHierarchy(); }, 3600));
	EXPECT_FALSE(DrawsBoard()) << "out of sight while the next stage is offered";
	Tap(next);
	runner->Step();
	EXPECT_TRUE(DrawsBoard()) << "the next stage's board slides in";
}

} // namespace
