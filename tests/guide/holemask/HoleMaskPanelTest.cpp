// The hole-mask panel's thickness animation, counted in frames at 1/60 s,
// and its demo: a tap closes the hole around the target, and touches in the
// hole reach the button behind it.
#include "guide/holemask/HoleMaskPanel.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Picture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "guide/holemask/CircleImage.h"
#include "guide/holemask/HoleMaskDemo.h"

#include <gtest/gtest.h>

namespace {

constexpr float Frame = 1.f / 60.f;

// A canvas on a 1080 x 1920 screen with a button in the middle, and over it
// the panel with a decoy child and the "HoleMask" ring (radius 200).
class HoleMaskTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		world.SetScreenSize({1080, 1920});
		eng::SceneObject &canvasObject = world.CreateObject("Canvas");
		canvasObject.AddComponent<eng::Canvas>();
		eng::SceneObject &buttonObject = world.CreateObject("Button", &canvasObject);
		buttonRect = buttonObject.AddComponent<eng::RectTransform>();
		buttonRect->sizeDelta = {100.f, 100.f};
		buttonRect->SetAnchoredPosition({120.f, -300.f});
		buttonObject.AddComponent<eng::Image>();
		button = buttonObject.AddComponent<eng::Button>();

		eng::SceneObject &panelObject = world.CreateObject("Panel", &canvasObject);
		panelObject.SetActive(false);
		auto *panelRect = panelObject.AddComponent<eng::RectTransform>();
		panelRect->sizeDelta = {1080.f, 1920.f};
		eng::SceneObject &decoy = world.CreateObject("Decoy", &panelObject);
		decoy.AddComponent<eng::RectTransform>()->sizeDelta = {10.f, 10.f};
		eng::SceneObject &hole = world.CreateObject("HoleMask", &panelObject);
		ringRect = hole.AddComponent<eng::RectTransform>();
		ringRect->sizeDelta = {400.f, 300.f};
		ring = hole.AddComponent<wl::CircleImage>();
		ring->fill = false;
		ring->thickness = 0.f;
		auto picture = std::make_shared<eng::Picture>();
		picture->texture = std::make_shared<eng::Texture>();
		ring->SetSprite(picture);
		panel = panelObject.AddComponent<wl::HoleMaskPanel>();
		panelObject.SetActive(true);
	}
	void Step(int frames = 1)
	{
		for(int i = 0; i < frames; ++i)
			world.Step(Frame);
	}

	eng::World world;
	eng::RectTransform *buttonRect = nullptr;
	eng::Button *button = nullptr;
	eng::RectTransform *ringRect = nullptr;
	wl::CircleImage *ring = nullptr;
	wl::HoleMaskPanel *panel = nullptr;
};

TEST_F(HoleMaskTest, CreationFindsTheHoleMaskChildAndPublishesThePanel)
{
	EXPECT_EQ(wl::HoleMaskPanel::Instance(world), panel);
	EXPECT_EQ(panel->_holeMaskRect.Get(), ringRect);
	EXPECT_EQ(panel->_circleImage.Get(), ring);
	EXPECT_EQ(panel->_fullThickness, 200.f);
	EXPECT_FALSE(panel->_isInScaleTween);
}

TEST_F(HoleMaskTest, AnimationLandsOnTheTargetOnItsLastFrameAndCallsTheAction)
{
	int completions = 0;
	float thicknessAtCompletion = -1.f;
	bool runningAtCompletion = true;
	panel->DoScaleFromTo({30.f, 40.f}, 0.f, 0.95f, 0.8f).OnComplete([&] {
		++completions;
		thicknessAtCompletion = ring->thickness;
		runningAtCompletion = panel->_isInScaleTween;
	});
	EXPECT_EQ(ring->thickness, 0.f);
	EXPECT_EQ(ringRect->AnchoredPosition(), glm::vec2(30.f, 40.f));
	EXPECT_FLOAT_EQ(panel->_targetThickness, 190.f);
	EXPECT_FLOAT_EQ(panel->_speed, 190.f / 0.8f);
	EXPECT_TRUE(panel->_isInScaleTween);

	Step();
	EXPECT_NEAR(ring->thickness, 190.f / 48.f, 1e-3f) << "linear: a 48th of the way after one frame";
	Step(23);
	EXPECT_NEAR(ring->thickness, 95.f, 1e-2f);
	Step(23); // frame 47 of 48
	EXPECT_TRUE(panel->_isInScaleTween);
	EXPECT_EQ(completions, 0);
	EXPECT_LT(ring->thickness, 190.f);
	Step(); // frame 48: 0.8 s
	EXPECT_FALSE(panel->_isInScaleTween);
	EXPECT_EQ(completions, 1);
	EXPECT_EQ(thicknessAtCompletion, 190.f) << "exactly the target, before the action runs";
	EXPECT_FALSE(runningAtCompletion);
	EXPECT_EQ(ring->thickness, 190.f);
	Step(30);
	EXPECT_EQ(completions, 1);
	EXPECT_EQ(ring->thickness, 190.f);
}

TEST_F(HoleMaskTest, EveryRunningFrameRequestsARebuildTheLastOneIncluded)
{
	panel->DoScaleTo({0.f, 0.f}, 0.5f, 0.1f); // 6 frames
	for(int frame = 1; frame <= 6; ++frame)
	{
		ring->GetMesh();
		ASSERT_FALSE(ring->NeedsRebuild());
		Step();
		EXPECT_TRUE(ring->NeedsRebuild()) << "frame " << frame;
	}
	EXPECT_FALSE(panel->_isInScaleTween);
	ring->GetMesh();
	Step();
	EXPECT_FALSE(ring->NeedsRebuild()) << "idle again";
	EXPECT_NEAR(ring->InnerVertices()[0].x, 100.f, 1e-3f);
}

TEST_F(HoleMaskTest, DoScaleToStartsFromTheCurrentThicknessAndRetargetsARunningAnimation)
{
	panel->DoScaleFromTo({0.f, 0.f}, 0.f, 1.f, 1.f);
	Step(30); // half way: 100
	ASSERT_NEAR(ring->thickness, 100.f, 1e-2f);
	panel->DoScaleTo({5.f, 6.f}, 0.25f, 0.5f); // down to 50 in 30 frames
	EXPECT_EQ(ringRect->AnchoredPosition(), glm::vec2(5.f, 6.f));
	EXPECT_NEAR(panel->_speed, -100.f, 1e-2f);
	Step(29);
	EXPECT_TRUE(panel->_isInScaleTween);
	EXPECT_NEAR(ring->thickness, 50.f + 100.f / 60.f, 1e-2f);
	Step();
	EXPECT_FALSE(panel->_isInScaleTween);
	EXPECT_EQ(ring->thickness, 50.f);
}

TEST_F(HoleMaskTest, OnCompleteReplacesTheActionAndALaterAnimationCallsTheKeptOne)
{
	int first = 0, second = 0;
	panel->DoScaleTo({0.f, 0.f}, 0.5f, 0.1f).OnComplete([&] { ++first; });
	panel->OnComplete([&] { ++second; });
	Step(6);
	EXPECT_EQ(first, 0);
	EXPECT_EQ(second, 1);
	panel->DoScaleTo({0.f, 0.f}, 0.2f, 0.1f); // no new action
	Step(6);
	EXPECT_EQ(second, 2);
}

TEST_F(HoleMaskTest, ADurationOfZeroOrLessNeverRuns)
{
	for(float duration : {0.f, -1.f})
	{
		int completions = 0;
		panel->DoScaleFromTo({0.f, 0.f}, 0.3f, 0.9f, duration).OnComplete([&] { ++completions; });
		EXPECT_FLOAT_EQ(ring->thickness, 60.f) << "the start thickness is set at once";
		Step(60);
		EXPECT_FLOAT_EQ(ring->thickness, 60.f);
		EXPECT_EQ(completions, 0);
		EXPECT_TRUE(panel->_isInScaleTween) << "left set until the next call";
	}
}

TEST_F(HoleMaskTest, AScaleAboveOneIsClampedByTheRingWhileThePanelCountsOn)
{
	panel->DoScaleFromTo({0.f, 0.f}, 0.f, 1.5f, 0.5f); // target 300 in 30 frames; half the width is 200
	Step(19);
	EXPECT_NEAR(ring->thickness, 190.f, 1e-2f);
	// Past half the width the ring pulls the thickness back each frame, and the
	// panel keeps adding its 10 a frame to what it finds.
	for(int frame = 20; frame < 30; ++frame)
	{
		Step();
		EXPECT_EQ(ring->thickness, 200.f) << "frame " << frame;
		EXPECT_TRUE(panel->_isInScaleTween);
	}
	Step();
	EXPECT_FALSE(panel->_isInScaleTween);
	EXPECT_EQ(panel->_targetThickness, 300.f);
	EXPECT_EQ(ring->thickness, 200.f);
	ring->GetMesh();
	EXPECT_NEAR(ring->InnerVertices()[0].x, 0.f, 1e-3f) << "the hole is closed";
}

TEST_F(HoleMaskTest, TheDemoClosesTheHoleAroundItsTargetOnATapAndLogs)
{
	eng::LogCapture log;
	auto *demo = world.CreateObject("Demo").AddComponent<wl::HoleMaskDemo>();
	eng::SceneObject &target = world.CreateObject("Target", &panel->Object());
	auto *targetRect = target.AddComponent<eng::RectTransform>();
	targetRect->SetAnchoredPosition({120.f, -300.f});
	demo->target = targetRect;
	Step(5);
	EXPECT_FALSE(panel->_isInScaleTween) << "nothing before a tap";

	world.GetInput().QueuePointerDown({100.f, 100.f});
	Step(); // the press frame: the demo steps after the panel, so the hole is wide open
	EXPECT_TRUE(panel->_isInScaleTween);
	EXPECT_EQ(ringRect->AnchoredPosition(), glm::vec2(120.f, -300.f));
	EXPECT_EQ(ring->thickness, 0.f);
	world.GetInput().QueuePointerUp({100.f, 100.f});
	Step(); // frame 1 of 48
	EXPECT_NEAR(ring->thickness, 190.f / 48.f, 1e-3f);
	Step(46);
	EXPECT_EQ(log.Count("TweenComplete"), 0);
	Step();
	EXPECT_EQ(log.Count("TweenComplete"), 1);
	EXPECT_EQ(ring->thickness, 190.f);

	// The ring now has a hole of radius 10 around the button's centre. A touch
	// on the band, over the button's edge, is caught by the ring...
	ring->GetMesh();
	const glm::vec2 buttonCentre(540.f + 120.f, 960.f - 300.f);
	std::vector<eng::UIEntry> hits = world.System<eng::UISystem>().RaycastAll(buttonCentre + glm::vec2(0.f, 45.f));
	ASSERT_FALSE(hits.empty());
	EXPECT_EQ(&hits.front().graphic->Object(), &ring->Object());
	// ...and a tap in the hole reaches the button.
	int clicks = 0;
	button->AddListener([&] { ++clicks; });
	world.GetInput().QueuePointerDown(buttonCentre);
	Step(); // that press also starts the animation again from an open hole
	world.GetInput().QueuePointerUp(buttonCentre);
	Step();
	EXPECT_EQ(clicks, 1);
}

TEST_F(HoleMaskTest, TheDemoReusesOneActionForEveryTap)
{
	eng::LogCapture log;
	auto *demo = world.CreateObject("Demo").AddComponent<wl::HoleMaskDemo>();
	demo->target = buttonRect;
	for(int tap = 1; tap <= 2; ++tap)
	{
		world.GetInput().QueuePointerDown({10.f, 10.f});
		Step();
		world.GetInput().QueuePointerUp({10.f, 10.f});
		Step(47);
		EXPECT_EQ(log.Count("TweenComplete"), tap - 1);
		Step();
		EXPECT_EQ(log.Count("TweenComplete"), tap);
	}
}

} // namespace
