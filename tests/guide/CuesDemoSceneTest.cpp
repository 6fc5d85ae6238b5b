// The cues demo scene as a user runs it: its buttons start cues on the
// target above the overlay, D shows the daily panel that holds new cues,
// and the second target swings from side to side.
#include "app/Registration.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "guide/GuideController.h"
#include "platform/headless/HeadlessRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class CuesDemoScene : public ::testing::Test {
protected:
	void SetUp() override
	{
		RegisterAllTypes();
		ASSERT_TRUE(runner.LoadScene("scenes/cues-demo.json"));
		runner.Step();
	}
	static eng::HeadlessOptions Options()
	{
		eng::HeadlessOptions options;
		const char *dir = std::getenv("WL_CONTENT_DIR");
		options.content = dir ? std::filesystem::path(dir) : std::filesystem::path(WL_SOURCE_DIR) / "content";
		return options;
	}
	void Tap(const char *button)
	{
		eng::SceneObject *o = runner.GetWorld().Find(std::string("/Buttons/") + button);
		ASSERT_NE(o, nullptr) << button;
		std::array<glm::vec3, 4> c;
		o->GetComponent<eng::RectTransform>()->GetWorldCorners(c);
		const eng::Camera &camera = *runner.GetWorld().Find("UiCamera")->GetComponent<eng::Camera>();
		const glm::vec2 p(camera.WorldToScreenPoint((c[0] + c[2]) * 0.5f));
		runner.Press(p);
		runner.Step();
		runner.Release(p);
		runner.Step();
	}
	eng::HeadlessRunner runner{Options()};
};

TEST_F(CuesDemoScene, AButtonStartsItsCueOnTheTarget)
{
	wl::GuideController &guide = *wl::GuideController::THIS(runner.GetWorld());
	EXPECT_FALSE(guide._hand->Object().ActiveSelf());
	Tap("BHandDown"); // the starter runs in the frame after the release
	runner.Step();
	EXPECT_TRUE(guide.m_Image->Enabled());
	EXPECT_TRUE(guide._hand->Object().ActiveSelf());
	EXPECT_EQ(guide.m_Target.Get(), runner.GetWorld().Find("/Canvas/Target")->GetComponent<eng::RectTransform>());
	// The buttons lie above the overlay: a hard guide does not block them.
	runner.Step(40);
	Tap("BArrowUp");
	runner.Step();
	EXPECT_TRUE(guide._arrowMark->Object().ActiveSelf());
}

TEST_F(CuesDemoScene, DHoldsNewCuesUntilThePanelCloses)
{
	wl::GuideController &guide = *wl::GuideController::THIS(runner.GetWorld());
	runner.Key("D");
	runner.Step();
	ASSERT_TRUE(guide._daily->ActiveSelf());
	Tap("BTextBelow");
	runner.Step(30);
	EXPECT_FALSE(guide._guideText->ActiveSelf());
	runner.Key("D");
	runner.Step();
	EXPECT_FALSE(guide._daily->ActiveSelf());
	EXPECT_TRUE(guide._guideText->ActiveSelf()) << "released on the frame the panel closed";
}

TEST_F(CuesDemoScene, TheSecondTargetSwings)
{
	eng::RectTransform &moving = *runner.GetWorld().Find("/Canvas/MovingTarget")->GetComponent<eng::RectTransform>();
	const float x0 = moving.AnchoredPosition().x;
	runner.Step(60); // a quarter of its 4 s swing
	EXPECT_NEAR(moving.AnchoredPosition().x - x0, 200.f, 12.f);
	runner.Step(120);
	EXPECT_NEAR(moving.AnchoredPosition().x - x0, -200.f, 12.f);
}

TEST_F(CuesDemoScene, HideGuideEndsTheLoops)
{
	wl::GuideController &guide = *wl::GuideController::THIS(runner.GetWorld());
	Tap("BHandDown");
	runner.Step(10);
	Tap("BHideGuide");
	const glm::vec3 stopped = guide._hand->Object().Position();
	runner.Step(70);
	EXPECT_FALSE(guide.m_Image->Enabled());
	EXPECT_FALSE(guide._hand->Object().ActiveSelf());
	EXPECT_EQ(guide._hand->Object().Position(), stopped);
}

} // namespace
