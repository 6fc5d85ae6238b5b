// The game scene's promises to the code that reads it: it loads cleanly, the
// HUD starts as the game expects, the start button builds a board that fits
// the screen and comes to rest where the board controller puts it, and the
// first-play tutorial can be completed with a finger.
#include "app/Registration.h"
#include "board/CompoundManager.h"
#include "board/Item.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "guide/GuideController.h"
#include "level/GameManager.h"
#include "platform/headless/HeadlessRunner.h"
#include "shared/LevelItem.h"
#include "shared/UiManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::filesystem::path ContentFolder()
{
	if(const char *env = std::getenv("WL_CONTENT_DIR"); env && *env)
		return env;
	return std::filesystem::path(WL_SOURCE_DIR) / "content";
}

// Every warning and error written while it lives.
class Complaints {
public:
	Complaints()
	{
		previous = eng::Log::SetSink([this](eng::LogLevel level, std::string_view text) {
			if(level == eng::LogLevel::Warning || level == eng::LogLevel::Error)
				lines.emplace_back(text);
		});
	}
	~Complaints() { eng::Log::SetSink(std::move(previous)); }
	std::vector<std::string> lines;

private:
	eng::Log::Sink previous;
};

// The game scene in a headless runner, on a given screen, with the settings
// store empty (a fresh install) unless told otherwise.
class GameScene {
public:
	explicit GameScene(glm::ivec2 screen = {1080, 1920}, bool playedBefore = false, int level = 0)
	{
		RegisterAllTypes();
		eng::HeadlessOptions options;
		options.content = ContentFolder();
		options.screen = screen;
		options.seed = 11;
		runner = std::make_unique<eng::HeadlessRunner>(options);
		if(playedBefore)
			runner->GetSettings().SetInt("FirstPlay", 1);
		if(level)
			runner->GetSettings().SetInt("GameLevelNum", level);
		loaded = runner->LoadScene("scenes/game.json");
	}

	eng::HeadlessRunner &Runner() { return *runner; }
	eng::World &World() { return runner->GetWorld(); }
	wl::GameManager &Game() { return *wl::GameManager::THIS(World()); }
	wl::UiManager &Hud() { return *wl::UiManager::THIS(World()); }
	wl::CompoundManager &Board() { return *Game()._compoundManager; }
	wl::GuideController &Guide() { return *wl::GuideController::THIS(World()); }
	eng::Camera &UiCamera() { return *Game()._uiCamera; }

	// The screen point of a world position as the UI camera sees it.
	glm::vec2 OnScreen(const glm::vec3 &world) { return glm::vec2(UiCamera().WorldToScreenPoint(world)); }
	// The screen point of a UI rectangle's centre.
	glm::vec2 CentreOf(eng::RectTransform &rect)
	{
		std::array<glm::vec3, 4> corners;
		rect.GetWorldCorners(corners);
		return (OnScreen(corners[0]) + OnScreen(corners[2])) * 0.5f;
	}
	void Tap(glm::vec2 point)
	{
		runner->Press(point);
		runner->Step();
		runner->Release(point);
		runner->Step();
	}
	// Presses the start button where it shows and waits out the board's entry slide.
	void Start()
	{
		Tap(CentreOf(*Hud()._gameStartButtons->Object().GetComponent<eng::RectTransform>()));
		runner->Step(40);
	}

	bool loaded = false;

private:
	std::unique_ptr<eng::HeadlessRunner> runner;
};

bool Shown(const eng::Component &c)
{
	return c.Object().ActiveInHierarchy();
}

TEST(GameSceneTest, LoadsWithoutAContentErrorAndRunsWithoutAComplaint)
{
	Complaints complaints;
	GameScene scene;
	ASSERT_TRUE(scene.loaded) << ::testing::PrintToString(scene.Runner().GetContent().Errors().size());
	EXPECT_TRUE(scene.Runner().GetContent().Errors().empty());
	scene.Runner().Step(3);
	scene.Start();
	EXPECT_TRUE(complaints.lines.empty()) << ::testing::PrintToString(complaints.lines);
}

TEST(GameSceneTest, AfterTheFirstFrameTheHudWaitsForTheStartButton)
{
	GameScene scene;
	ASSERT_TRUE(scene.loaded);
	scene.Runner().Step();
	wl::UiManager &hud = scene.Hud();
	for(const eng::Component *hidden :
		std::initializer_list<const eng::Component *>{hud._win.Get(), hud._fail.Get(), hud._otherFail.Get(),
			hud._nextButtion.Get(), hud._itemMove.Get(), hud._demandImage.Get(), scene.Guide()._hand.Get()})
		EXPECT_FALSE(Shown(*hidden)) << hidden->Object().Path();
	EXPECT_FALSE(hud._winMenu->ActiveInHierarchy());
	EXPECT_FALSE(hud._failMenu->ActiveInHierarchy());
	EXPECT_FALSE(hud._hearten->ActiveInHierarchy());
	EXPECT_FALSE(hud._winEffect->ActiveInHierarchy());
	EXPECT_FALSE(scene.Guide().m_Image->Enabled()) << "the guide overlay is off until the tutorial";
	EXPECT_TRUE(Shown(*hud._gameStartButtons));
	EXPECT_TRUE(Shown(*hud._dedemandMenu));
	EXPECT_TRUE(Shown(*hud._talkText));
	EXPECT_EQ(hud._dedemandMenu->sprite, scene.Game()._nowlevel->_dialogImg);

	// The bubble's tail sits where the main camera shows the level's demand
	// anchor, in the screen's upper part, above where the board will rest.
	eng::Camera *main = eng::Camera::Main(scene.World());
	ASSERT_NE(main, nullptr);
	ASSERT_NE(main, &scene.UiCamera());
	const glm::vec2 anchor(main->WorldToScreenPoint(hud._demandPos->Position()));
	const glm::vec2 bubble = scene.OnScreen(hud._dedemandMenu->Object().Position());
	EXPECT_NEAR(bubble.x, anchor.x, 0.5f);
	EXPECT_NEAR(bubble.y, anchor.y, 0.5f);
	const glm::vec2 role(main->WorldToScreenPoint(scene.Game()._nowlevel->_role->Position()));
	const float boardTop = scene.OnScreen({0.f, -17.95f + 0.5f * 0.8f * 0.69f, 0.f}).y;
	EXPECT_GT(role.y, boardTop) << "the role's feet show above the resting board";
	// The whole bubble shows below the counters' row, which shows during play.
	std::array<glm::vec3, 4> bubbleCorners, counterCorners;
	hud._dedemandMenu->GetRectTransform()->GetWorldCorners(bubbleCorners);
	hud._win->GetWorldCorners(counterCorners);
	EXPECT_LT(scene.OnScreen(bubbleCorners[1]).y, scene.OnScreen(counterCorners[0]).y);
	EXPECT_GT(scene.OnScreen(bubbleCorners[0]).x, 0.f);
	EXPECT_LT(scene.OnScreen(bubbleCorners[2]).x, 1080.f);
	// Every flight target of the level's stages is on the screen, above the board.
	for(const wl::ClearCondition &stage : scene.Game()._nowlevel->_clearConditions)
		for(const wl::AnimParameters &slot : stage.animParameters)
		{
			if(!slot._propAnim)
				continue;
			const glm::vec2 prop(main->WorldToScreenPoint(slot._propAnim->Object().Position()));
			EXPECT_TRUE(prop.x > 0.f && prop.x < 1080.f && prop.y > boardTop && prop.y < 1920.f)
				<< slot._propAnim->Object().Path() << " at " << prop.x << ", " << prop.y;
		}
}

struct ScreenCase {
	const char *name;
	glm::ivec2 screen;
	glm::vec3 rest;   // the board's resting position
	float boardScale; // the board's scale
};

class GameSceneScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(GameSceneScreens, TheStartButtonBuildsABoardThatRestsInsideTheScreen)
{
	const ScreenCase &c = GetParam();
	// Played before: no tutorial overlay covers the board.
	GameScene scene(c.screen, true);
	ASSERT_TRUE(scene.loaded);
	scene.Runner().Step();
	wl::UiManager &hud = scene.Hud();
	eng::RectTransform &startRect = *hud._gameStartButtons->Object().GetComponent<eng::RectTransform>();
	const glm::vec2 start = scene.CentreOf(startRect);
	ASSERT_TRUE(start.x > 0.f && start.x < c.screen.x && start.y > 0.f && start.y < c.screen.y);
	scene.Tap(start);
	EXPECT_FALSE(Shown(*hud._gameStartButtons)) << "the start button hides itself";
	for(const eng::Text *t : {hud._winText.Get(), hud._failText.Get(), hud._otherFailText.Get()})
		EXPECT_EQ(t->text, "0/10");
	EXPECT_TRUE(hud._demandImage->Object().ActiveSelf());
	EXPECT_FALSE(hud._talkText->Object().ActiveSelf());
	EXPECT_FALSE(Shown(*hud._dedemandMenu)) << "the bubble waits for the board's slide";
	EXPECT_FALSE(Shown(*hud._win));

	scene.Runner().Step(40);
	wl::CompoundManager &board = scene.Board();
	const glm::vec3 rest = board._itemsParent->Position();
	EXPECT_NEAR(rest.x, c.rest.x, 1e-4f);
	EXPECT_NEAR(rest.y, c.rest.y, 1e-4f);
	EXPECT_NEAR(board._itemsParent->LocalScale().x, c.boardScale, 1e-5f);
	EXPECT_TRUE(Shown(*hud._dedemandMenu)) << "the bubble is back once the board has slid in";

	ASSERT_EQ(board._items.size(), 36u);
	const int itemLayer = scene.World().LayerIndex("Item");
	for(const eng::Ref<wl::Item> &ref : board._items)
	{
		const wl::Item &tile = *ref;
		const eng::SceneObject &o = tile.Object();
		EXPECT_EQ(o.Name(), "Item - " + std::to_string(tile.Row()) + "X" + std::to_string(tile.Column()));
		EXPECT_EQ(o.Layer(), itemLayer) << o.Name();
		EXPECT_TRUE(scene.UiCamera().DrawsLayer(o.Layer()));
		// The whole tile, corner to corner, shows on the screen.
		for(const glm::vec3 corner : {glm::vec3(-0.5f, -0.5f, 0.f), glm::vec3(0.5f, 0.5f, 0.f)})
		{
			const glm::vec2 p = scene.OnScreen(glm::vec3(o.LocalToWorld() * glm::vec4(corner, 1.f)));
			EXPECT_TRUE(p.x >= 0.f && p.x <= c.screen.x && p.y >= 0.f && p.y <= c.screen.y)
				<< o.Name() << " corner at " << p.x << ", " << p.y;
		}
		// And nothing of the HUD lies over it: the board hears the finger there.
		EXPECT_FALSE(scene.World().System<eng::UISystem>().IsPointOverUI(scene.OnScreen(o.Position()))) << o.Name();
	}
}

INSTANTIATE_TEST_SUITE_P(Screens, GameSceneScreens,
	::testing::Values(ScreenCase{"Reference", {1080, 1920}, {-0.68f, -17.95f, 0.f}, 0.69f},
		ScreenCase{"SmallReference", {720, 1280}, {-0.68f, -17.95f, 0.f}, 0.69f},
		ScreenCase{"TwoToOne", {1080, 2160}, {-0.68f, -17.95f, 0.f}, 0.69f},
		ScreenCase{"Tall19_5by9", {1080, 2340}, {-1.58f, -18.6f, 0.f}, 1.05f},
		ScreenCase{"Tall20by9", {1440, 3200}, {-1.58f, -18.6f, 0.f}, 1.05f}),
	[](const auto &info) { return std::string(info.param.name); });

class GameSceneTutorial : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(GameSceneTutorial, OnlyTheSpotlitCellsCanBePickedAndTheHandsChainCompletesIt)
{
	const ScreenCase &c = GetParam();
	GameScene scene(c.screen);
	ASSERT_TRUE(scene.loaded);
	scene.Runner().Step();
	scene.Start();
	wl::CompoundManager &board = scene.Board();
	ASSERT_EQ(board._items.size(), 36u);
	const std::vector<wl::Type> &preset = scene.Game()._levelSetting;
	for(size_t n = 0; n < board._items.size(); ++n)
	{
		const wl::Item &tile = *board._items[n];
		EXPECT_EQ(tile._itemType, preset[n]) << tile.Object().Name();
		EXPECT_EQ(tile._itemCollier->Enabled(), n == 4 || n == 5 || n == 6) << tile.Object().Name();
	}
	wl::Item &first = *board._items[4];
	wl::Item &second = *board._items[5];
	ASSERT_EQ(first._itemType, wl::Type::Red) << "the hand's chain is of the wanted kind";
	ASSERT_EQ(second._itemType, wl::Type::Red);

	wl::GuideController &guide = scene.Guide();
	EXPECT_TRUE(guide.m_Image->Enabled());
	EXPECT_TRUE(Shown(*guide._hand));
	scene.Runner().Step(70); // the spotlight closes in over one second
	ASSERT_FALSE(guide.m_IsScaling);

	// The spotlight and the touch filter follow the marker over the sixth tile;
	// both tiles of the chain lie inside it, every other tile is covered.
	eng::UISystem &ui = scene.World().System<eng::UISystem>();
	const glm::vec2 from = scene.OnScreen(first.Object().Position());
	const glm::vec2 to = scene.OnScreen(second.Object().Position());
	EXPECT_FALSE(ui.IsPointOverUI(from));
	EXPECT_FALSE(ui.IsPointOverUI(to));
	for(size_t n = 0; n < board._items.size(); ++n)
	{
		if(n == 4 || n == 5)
			continue;
		EXPECT_TRUE(ui.IsPointOverUI(scene.OnScreen(board._items[n]->Object().Position())))
			<< board._items[n]->Object().Name() << " is not covered by the overlay";
	}
	// The fingertip points at the chain: within half a grid step of its cells.
	const glm::vec2 tip = scene.OnScreen(guide._hand->Object().Position());
	const float half = 0.5f * c.boardScale * c.screen.x / 6.3f;
	EXPECT_GT(tip.x, from.x - half);
	EXPECT_LT(tip.x, to.x + half);
	EXPECT_GT(tip.y, to.y - half);
	EXPECT_LT(tip.y, to.y + half);

	// The finger draws the chain the hand shows.
	scene.Runner().Drag(from, to, 8);
	EXPECT_FALSE(guide.m_Image->Enabled()) << "the first collection ends the guide";
	EXPECT_FALSE(Shown(*guide._hand));
	for(const eng::Ref<wl::Item> &t : board._items)
		EXPECT_TRUE(t->_itemCollier->Enabled()) << t->Object().Name();
	scene.Runner().Step(70);
	EXPECT_EQ(scene.Game()._winNum, 2);
	EXPECT_EQ(scene.Hud()._winText->text, "2/10");
	EXPECT_TRUE(Shown(*scene.Hud()._win));
	EXPECT_EQ(scene.Game()._failNum + scene.Game()._otherFailNum, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, GameSceneTutorial,
	::testing::Values(ScreenCase{"Reference", {1080, 1920}, {-0.68f, -17.95f, 0.f}, 0.69f},
		ScreenCase{"Tall19_5by9", {1080, 2340}, {-1.58f, -18.6f, 0.f}, 1.05f}),
	[](const auto &info) { return std::string(info.param.name); });

// Runs frames until the widget shows (at most a minute of game time).
bool ShowsWithin(GameScene &scene, const eng::Component &widget)
{
	return scene.Runner().RunUntil([&] { return widget.Object().ActiveInHierarchy(); }, 3600);
}

TEST(GameSceneTest, TheButtonsLeadFromAWonStageToTheNextAndFromTheWinMenuToTheNextLevel)
{
	Complaints complaints;
	GameScene scene;
	ASSERT_TRUE(scene.loaded);
	scene.Runner().Step();
	scene.Start();
	scene.Runner().Step(70);
	wl::GameManager &game = scene.Game();
	wl::UiManager &hud = scene.Hud();
	wl::CompoundManager &board = scene.Board();

	// Stage 0: the tutorial's chain brings the wanted tally from 8 to 10.
	game._winNum = 8;
	scene.Runner().Drag(scene.OnScreen(board._items[4]->Object().Position()),
		scene.OnScreen(board._items[5]->Object().Position()), 8);
	ASSERT_TRUE(ShowsWithin(scene, *hud._nextButtion));
	EXPECT_EQ(game._nowlevel->_leveNum, 1);
	scene.Tap(scene.CentreOf(*hud._nextButtion->Object().GetComponent<eng::RectTransform>()));
	EXPECT_FALSE(Shown(*hud._nextButtion)) << "the next-stage button hides itself";
	ASSERT_TRUE(scene.Runner().RunUntil([&] { return scene.Runner().IsIdle(); }, 600));
	EXPECT_TRUE(board._canTouch);
	EXPECT_EQ(hud._winText->text, "0/10");
	ASSERT_EQ(board._items.size(), 36u);
	for(const eng::Ref<wl::Item> &t : board._items)
		EXPECT_TRUE(t->_itemCollier->Enabled()) << "no tutorial after the first stage";

	// Stages 1 and 2: judged as won at once.
	for(int stage = 1; stage <= 2; ++stage)
	{
		game._winNum = 10;
		game.WinOrFailNumShow();
		if(stage == 1)
		{
			ASSERT_TRUE(ShowsWithin(scene, *hud._nextButtion));
			scene.Tap(scene.CentreOf(*hud._nextButtion->Object().GetComponent<eng::RectTransform>()));
			ASSERT_TRUE(scene.Runner().RunUntil([&] { return scene.Runner().IsIdle(); }, 600));
		}
	}
	ASSERT_TRUE(scene.Runner().RunUntil([&] { return hud._winMenu->ActiveInHierarchy(); }, 3600));
	EXPECT_EQ(game._levelNum, 1);
	EXPECT_FALSE(Shown(*hud._gameStartButtons));

	// The win menu's button loads the next level and brings the start button back.
	scene.Tap(scene.CentreOf(*hud._NextlevelButton->Object().GetComponent<eng::RectTransform>()));
	EXPECT_FALSE(hud._winMenu->ActiveInHierarchy());
	ASSERT_TRUE(Shown(*hud._gameStartButtons));
	scene.Start();
	EXPECT_FALSE(Shown(*hud._gameStartButtons));
	EXPECT_EQ(game._nowlevel->Object().Name(), game._levelItems[1]->Object().Name()) << "the second level plays";
	EXPECT_EQ(board._items.size(), 36u);
	EXPECT_TRUE(board._canTouch);
	EXPECT_TRUE(complaints.lines.empty()) << ::testing::PrintToString(complaints.lines);
}

TEST(GameSceneTest, AfterAFirstPlayEveryCellCanBePickedAndNoGuideShows)
{
	GameScene scene({1080, 1920}, true);
	ASSERT_TRUE(scene.loaded);
	scene.Runner().Step();
	scene.Start();
	wl::CompoundManager &board = scene.Board();
	ASSERT_EQ(board._items.size(), 36u);
	for(const eng::Ref<wl::Item> &t : board._items)
		EXPECT_TRUE(t->_itemCollier->Enabled()) << t->Object().Name();
	EXPECT_FALSE(scene.Guide().m_Image->Enabled());
	EXPECT_FALSE(Shown(*scene.Guide()._hand));
}

} // namespace

namespace {

// The soft shadows that lie on the table or the lawn under the role and its
// props: the main camera looks down on the table top far enough that each
// shows as a patch at least 2.2 % of the screen's width tall, not a thin line
// along the table, on 16 : 9 and 19.5 : 9.
struct ShadowCase {
	const char *name;
	glm::ivec2 screen;
	int level;
};

void PrintTo(const ShadowCase &c, std::ostream *os)
{
	*os << c.name;
}

class LevelScenery : public ::testing::TestWithParam<ShadowCase> {};

// The flat shadow quads under `root` (turned to lie in the xz plane) in front of the back wall.
void FlatShadows(const eng::SceneObject &root, std::vector<const eng::SceneObject *> &found)
{
	const glm::vec3 normal = glm::normalize(glm::vec3(root.LocalToWorld()[2]));
	if(root.Name().find("Shadow") != std::string::npos && root.GetComponent<eng::MeshRenderer>() &&
		std::abs(normal.y) > 0.99f && root.Position().z < 2.f)
		found.push_back(&root);
	for(const eng::SceneObject *child : root.Children())
		FlatShadows(*child, found);
}

TEST_P(LevelScenery, EachShadowOnTheTableShowsAsAPatchNotALine)
{
	const ShadowCase &c = GetParam();
	GameScene scene(c.screen, true, c.level);
	ASSERT_TRUE(scene.loaded);
	scene.Runner().Step();
	const eng::Camera &main = *eng::Camera::Main(scene.World());
	std::vector<const eng::SceneObject *> shadows;
	FlatShadows(scene.Game()._nowlevel->Object(), shadows);
	ASSERT_GE(shadows.size(), 3u) << "the role's and two props' shadows";
	for(const eng::SceneObject *shadow : shadows)
	{
		float low = 1e9f, high = -1e9f;
		for(const glm::vec2 corner :
			{glm::vec2(-0.5f, -0.5f), glm::vec2(0.5f, -0.5f), glm::vec2(-0.5f, 0.5f), glm::vec2(0.5f, 0.5f)})
		{
			const glm::vec3 s =
				main.WorldToScreenPoint(glm::vec3(shadow->LocalToWorld() * glm::vec4(corner, 0.f, 1.f)));
			low = std::min(low, s.y);
			high = std::max(high, s.y);
		}
		EXPECT_GE(high - low, 0.022f * static_cast<float>(c.screen.x))
			<< shadow->Path() << " is " << high - low << " pixels tall";
	}
}

// What hangs highest in each level's scene, the window's rod and curtains in
// the room and the clouds over the garden, stays a clear 20 units of the
// canvas below the HUD's top row (the stage bar and the toggles), so nothing
// of the scene crowds the dots and buttons there.
TEST_P(LevelScenery, TheHighestThingsHangClearBelowTheHudsTopRow)
{
	const ShadowCase &c = GetParam();
	GameScene scene(c.screen, true, c.level);
	ASSERT_TRUE(scene.loaded);
	scene.Runner().Step(90); // the level's opening clip has moved its things in
	const eng::Camera &main = *eng::Camera::Main(scene.World());
	const float unit = static_cast<float>(c.screen.y) / 1920.f; // pixels per canvas unit
	float row = 1e9f;
	for(const char *widget : {"Canvas/Hud/StageBar", "Canvas/SoundToggle", "Canvas/VibrationToggle"})
	{
		eng::SceneObject *o = scene.World().Find(widget);
		ASSERT_NE(o, nullptr) << widget;
		std::array<glm::vec3, 4> corners;
		o->GetComponent<eng::RectTransform>()->GetWorldCorners(corners);
		row = std::min(row, scene.OnScreen(corners[0]).y);
	}
	const std::vector<std::string> highest = c.level == 0
		? std::vector<std::string>{"Level0/Room/Rod", "Level0/Room/CurtainL", "Level0/Room/CurtainR",
			  "Level0/Room/FrameTop"}
		: std::vector<std::string>{"Level1/Garden/Cloud1", "Level1/Garden/Cloud2"};
	for(const std::string &path : highest)
	{
		eng::SceneObject *o = scene.World().Find(path);
		ASSERT_NE(o, nullptr) << path;
		const glm::vec3 top = o->LocalToWorld() * glm::vec4(0.f, 0.5f, 0.f, 1.f);
		EXPECT_LT(main.WorldToScreenPoint(top).y, row - 20.f * unit) << path;
	}
}

INSTANTIATE_TEST_SUITE_P(Screens, LevelScenery,
	::testing::Values(ShadowCase{"Room16x9", {1080, 1920}, 0}, ShadowCase{"RoomTall", {1080, 2340}, 0},
		ShadowCase{"Garden16x9", {1080, 1920}, 1}, ShadowCase{"GardenTall", {1080, 2340}, 1}),
	[](const auto &info) { return std::string(info.param.name); });

} // namespace
