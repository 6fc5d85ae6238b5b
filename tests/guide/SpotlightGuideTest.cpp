// The guide's spotlight and touch filter, frame by frame at 1/60 s: the
// shrink, hard and soft guides, a scale below 1, a re-aim while shrinking, a
// missing target, a target that moves, the daily gate of GuideShow.
#include "GuideRig.h"

#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

namespace {

using wltest::GuideRig;

float SliderX(GuideRig &rig)
{
	return rig.material->GetFloat("_SliderX", -1.f);
}
float SliderY(GuideRig &rig)
{
	return rig.material->GetFloat("_SliderY", -1.f);
}
// Whether the overlay catches a touch at a screen point, as the UI asks it.
bool Caught(GuideRig &rig, glm::vec2 screen)
{
	return rig.guide->IsRaycastLocationValid(screen, rig.camera);
}
// Goes through the whole UI raycast, where Caught asks only the filter. It therefore also covers
// whether the overlay is shown at all.
bool OverlayHit(GuideRig &rig, glm::vec2 screen)
{
	for(const eng::UIEntry &hit : rig.world.System<eng::UISystem>().RaycastAll(screen))
		if(hit.graphic == rig.guide->m_Image.Get())
			return true;
	return false;
}

TEST(SpotlightGuide, AHardGuideShrinksOntoTheTargetInItsTimeThenLetsOnlyTheTargetThrough)
{
	GuideRig rig;
	// The offset is from the target's centre and lies within its half-size of 100 x 50.
	const glm::vec2 inside = rig.ScreenOf(*rig.target, {40.f, 10.f});
	const glm::vec2 outside = rig.ScreenOf(*rig.other);
	EXPECT_FALSE(OverlayHit(rig, outside)) << "hidden on creation";
	rig.guide->Guide(rig.target, false, 1.1f, 1.f);
	EXPECT_TRUE(rig.OverlayOn());
	// The target is 200 x 100 at (100, 300) from the guide's centre, in the guide's own units.
	const glm::vec4 centre = rig.material->GetVector("_Center");
	EXPECT_NEAR(centre.x, 100.f, 1e-2f);
	EXPECT_NEAR(centre.y, 300.f, 1e-2f);
	EXPECT_EQ(centre.z, 0.f);
	EXPECT_EQ(centre.w, 0.f);
	// m_Width and m_Height are half sizes: the 200 x 100 target gives 100 and 50, so the sliders
	// start at 110 and 55.
	EXPECT_NEAR(rig.guide->m_Width, 100.f, 1e-2f);
	EXPECT_NEAR(rig.guide->m_Height, 50.f, 1e-2f);
	EXPECT_FLOAT_EQ(SliderX(rig), 1.1f * rig.guide->m_Width);
	EXPECT_FLOAT_EQ(SliderY(rig), 1.1f * rig.guide->m_Height);

	// Frame 60 is left out because the shrink ends on it. At frame 30 the expected width is 110 +
	// (100 - 110) * 0.5 = 105.
	for(int frame = 1; frame < 60; ++frame)
	{
		rig.Step();
		ASSERT_TRUE(rig.guide->m_IsScaling) << "frame " << frame;
		const float k = frame / 60.f;
		EXPECT_NEAR(SliderX(rig), rig.guide->m_ScaleWidth + (rig.guide->m_Width - rig.guide->m_ScaleWidth) * k, 1e-3f);
		EXPECT_NEAR(SliderY(rig), rig.guide->m_ScaleHeight + (rig.guide->m_Height - rig.guide->m_ScaleHeight) * k,
			1e-3f);
		// Even a point on the target is caught here; the target test counts only once the shrink
		// has ended.
		EXPECT_TRUE(Caught(rig, inside)) << "every touch is held while it shrinks, frame " << frame;
		EXPECT_TRUE(OverlayHit(rig, inside));
	}
	rig.Step(); // frame 60: 1 s
	EXPECT_FALSE(rig.guide->m_IsScaling);
	// The timer goes back to zero at the end, so that no elapsed time is carried into a later
	// shrink.
	EXPECT_EQ(rig.guide->m_Timer, 0.f);
	EXPECT_EQ(SliderX(rig), rig.guide->m_Width);
	EXPECT_EQ(SliderY(rig), rig.guide->m_Height);
	EXPECT_FALSE(Caught(rig, inside));
	EXPECT_FALSE(OverlayHit(rig, inside));
	EXPECT_TRUE(Caught(rig, outside));
	EXPECT_TRUE(OverlayHit(rig, outside));
	// Just outside each edge of the 200 x 100 target is caught, just inside
	// passes (canvas units are screen pixels on this screen).
	EXPECT_FALSE(Caught(rig, rig.ScreenOf(*rig.target, {99.f, 49.f})));
	// Each of these points leaves the target on one axis only: 101 is past the half width of 100,
	// and 51 past the half height of 50. Being inside on the other axis is not enough.
	EXPECT_TRUE(Caught(rig, rig.ScreenOf(*rig.target, {101.f, 0.f})));
	EXPECT_TRUE(Caught(rig, rig.ScreenOf(*rig.target, {0.f, 51.f})));
}

TEST(SpotlightGuide, ASoftGuideHoldsTouchesOnlyWhileItShrinks)
{
	GuideRig rig;
	const glm::vec2 outside = rig.ScreenOf(*rig.other);
	rig.guide->Guide(rig.target, true, 1.5f, 0.5f);
	// 0.5 s is 30 frames, so this is the last frame on which a soft guide still holds touches.
	rig.Step(29);
	EXPECT_TRUE(Caught(rig, outside));
	EXPECT_TRUE(Caught(rig, rig.ScreenOf(*rig.target)));
	rig.Step(); // 0.5 s
	// Once the shrink is over a soft guide lets touches through everywhere, on the target and off
	// it alike.
	EXPECT_FALSE(Caught(rig, outside));
	EXPECT_FALSE(Caught(rig, rig.ScreenOf(*rig.target)));
	EXPECT_FALSE(OverlayHit(rig, outside));
}

TEST(SpotlightGuide, AScaleBelowOneStartsAtTheExactSizeAndStillHoldsTouchesForItsTime)
{
	GuideRig rig;
	// Unclamped, the start would be 50, half of the target's 100, and the spotlight would have to
	// grow.
	rig.guide->Guide(rig.target, true, 0.5f, 1.f);
	EXPECT_EQ(rig.guide->m_ScaleWidth, rig.guide->m_Width);
	EXPECT_EQ(rig.guide->m_ScaleHeight, rig.guide->m_Height);
	EXPECT_EQ(SliderX(rig), rig.guide->m_Width);
	EXPECT_EQ(SliderY(rig), rig.guide->m_Height);
	// Start and end size are equal, so the slider cannot show the running shrink; only the held
	// touch does, up to frame 59 of 60.
	rig.Step(59);
	EXPECT_EQ(SliderX(rig), rig.guide->m_Width);
	EXPECT_TRUE(Caught(rig, rig.ScreenOf(*rig.other)));
	rig.Step();
	EXPECT_FALSE(Caught(rig, rig.ScreenOf(*rig.other)));
}

TEST(SpotlightGuide, AReAimWhileShrinkingRestartsFromTheNewEnlargedSize)
{
	GuideRig rig;
	rig.guide->Guide(rig.target, true, 1.1f, 1.f);
	// Half of the first shrink has run, so both its timer and its size of about 105 could leak
	// into the next aim.
	rig.Step(30);
	ASSERT_TRUE(rig.guide->m_IsScaling);
	rig.guide->Guide(rig.other, false, 2.f, 0.5f);
	EXPECT_EQ(rig.guide->m_Target.Get(), rig.other);
	EXPECT_FALSE(rig.guide->m_IsSoftGuide);
	EXPECT_EQ(rig.guide->m_Timer, 0.f);
	// The other target's half width is 60, so a scale of 2 starts the slider at 120, whatever size
	// the first shrink had reached.
	EXPECT_NEAR(rig.guide->m_Width, 60.f, 1e-2f);
	EXPECT_FLOAT_EQ(SliderX(rig), 120.f);
	const glm::vec4 centre = rig.material->GetVector("_Center");
	EXPECT_NEAR(centre.x, -250.f, 1e-2f);
	EXPECT_NEAR(centre.y, -400.f, 1e-2f);
	rig.Step(29);
	EXPECT_TRUE(rig.guide->m_IsScaling) << "the new time counts from the re-aim";
	// 120 - 60 * 29/30 = 62, one frame short of the target's 60.
	EXPECT_NEAR(SliderX(rig), 120.f - 60.f * 29.f / 30.f, 1e-3f);
	rig.Step();
	EXPECT_FALSE(rig.guide->m_IsScaling);
	EXPECT_EQ(SliderX(rig), rig.guide->m_Width);
	// The filter has changed targets too: the new one passes touches and the old one is now
	// outside and caught.
	EXPECT_FALSE(Caught(rig, rig.ScreenOf(*rig.other)));
	EXPECT_TRUE(Caught(rig, rig.ScreenOf(*rig.target)));
}

TEST(SpotlightGuide, AMissingTargetOnlyShowsTheOverlayWithTheOldSpotlight)
{
	GuideRig rig;
	rig.guide->Guide(rig.target, false, 1.1f, 1.f);
	rig.Step(60);
	// The overlay is hidden so that the next call has to show it again; left on, the check would
	// prove nothing.
	rig.guide->m_Image->SetEnabled(false);
	const glm::vec4 centre = rig.material->GetVector("_Center");
	const float slider = SliderX(rig);

	rig.guide->Guide(nullptr, true, 3.f, 1.f);
	EXPECT_TRUE(rig.OverlayOn());
	// Without a target the call keeps everything from the last aim: target, hard mode, centre and
	// size. The soft mode, the scale of 3 and the time of 1 s are ignored.
	EXPECT_EQ(rig.guide->m_Target.Get(), rig.target);
	EXPECT_FALSE(rig.guide->m_IsSoftGuide);
	EXPECT_FALSE(rig.guide->m_IsScaling);
	EXPECT_EQ(rig.material->GetVector("_Center"), centre);
	EXPECT_EQ(SliderX(rig), slider);

	eng::RectTransform &gone = rig.AddRect(*rig.target->Object().Parent(), "Gone", {50.f, 50.f}, {0.f, 0.f});
	// A target that has been destroyed has to count as missing, with the same outcome as the null
	// pointer above.
	rig.world.Destroy(gone.Object());
	rig.guide->m_Image->SetEnabled(false);
	rig.guide->Guide(&gone, true, 3.f, 1.f);
	EXPECT_TRUE(rig.OverlayOn());
	EXPECT_EQ(rig.guide->m_Target.Get(), rig.target);
	EXPECT_EQ(SliderX(rig), slider);
	EXPECT_FALSE(rig.guide->m_IsScaling);
}

TEST(SpotlightGuide, NoTimeStartsNoShrinkAndTheFilterFollowsTheModeAtOnce)
{
	GuideRig rig;
	rig.guide->Guide(rig.target, false, 1.5f, 0.f);
	EXPECT_FALSE(rig.guide->m_IsScaling);
	// With no time there is no shrink to bring the size down, so the slider stays at 150 for a
	// half width of 100.
	EXPECT_FLOAT_EQ(SliderX(rig), 1.5f * rig.guide->m_Width);
	EXPECT_FALSE(Caught(rig, rig.ScreenOf(*rig.target)));
	EXPECT_TRUE(Caught(rig, rig.ScreenOf(*rig.other)));
	rig.Step(30);
	EXPECT_FLOAT_EQ(SliderX(rig), 1.5f * rig.guide->m_Width) << "it stays enlarged";
}

TEST(SpotlightGuide, ALongLastFrameLandsExactlyOnTheTarget)
{
	GuideRig rig;
	rig.guide->Guide(rig.target, false, 1.5f, 0.3f);
	rig.Step(10);
	// 10 frames are 0.167 s of the 0.3 s, and this single step makes it 0.667 s. Unclamped, the
	// width would run on from 150 past 100 to about 39.
	rig.world.Step(0.5f);
	EXPECT_FALSE(rig.guide->m_IsScaling);
	EXPECT_EQ(SliderX(rig), rig.guide->m_Width);
	EXPECT_EQ(SliderY(rig), rig.guide->m_Height);
}

TEST(SpotlightGuide, AMovedTargetKeepsTheSpotlightButTheTouchTestFollowsIt)
{
	GuideRig rig;
	rig.guide->Guide(rig.target, false, 1.f, 0.f);
	const glm::vec4 centre = rig.material->GetVector("_Center");
	// Taken before the move, so that it still marks where the target used to be.
	const glm::vec2 before = rig.ScreenOf(*rig.target);
	rig.target->SetAnchoredPosition({-200.f, 0.f});
	rig.Step();
	// The centre is written when the guide is aimed and does not follow the target, while the
	// touch test reads the target's present rectangle. The old place is therefore caught although
	// the spotlight still shows it.
	EXPECT_EQ(rig.material->GetVector("_Center"), centre);
	EXPECT_TRUE(Caught(rig, before));
	EXPECT_FALSE(Caught(rig, rig.ScreenOf(*rig.target)));
}

TEST(SpotlightGuide, GuideShowWaitsForTheDailyPanelToClose)
{
	GuideRig rig(true);
	// GuideShow only builds the sequence. The aim itself waits inside it until the daily gate
	// opens, which is why the target is still null after 30 frames.
	rig.guide->StartSequence(rig.guide->GuideShow(rig.target, false, 1.1f, 1.f));
	rig.Step(30);
	EXPECT_FALSE(rig.OverlayOn());
	EXPECT_EQ(rig.guide->m_Target.Get(), nullptr);
	rig.daily->SetActive(false);
	// The gate is tested again on each frame, so one step after the panel closes is enough to aim.
	rig.Step();
	EXPECT_TRUE(rig.OverlayOn());
	EXPECT_EQ(rig.guide->m_Target.Get(), rig.target);
	EXPECT_TRUE(rig.guide->m_IsScaling);
}

} // namespace
