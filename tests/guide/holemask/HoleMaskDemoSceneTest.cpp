// The hole-mask demo scene as a user runs it: a tap closes the hole around
// the button in 0.8 s, and a tap in the hole reaches the button behind the ring.
#include "app/Registration.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "guide/holemask/HoleMaskPanel.h"
#include "platform/headless/HeadlessRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(HoleMaskDemoScene, ATapClosesTheHoleAndATapInTheHoleReachesTheButton)
{
	eng::HeadlessOptions options;
	const char *dir = std::getenv("WL_CONTENT_DIR");
	options.content = dir ? std::filesystem::path(dir) : std::filesystem::path(WL_SOURCE_DIR) / "content";
	eng::HeadlessRunner runner(options);
	RegisterAllTypes();
	ASSERT_TRUE(runner.LoadScene("scenes/holemask-demo.json"));
	eng::LogCapture log;
	runner.Step(5);
	wl::HoleMaskPanel &panel = *wl::HoleMaskPanel::Instance(runner.GetWorld());
	eng::SceneObject &hit = *runner.GetWorld().Find("/Canvas/Hit");
	ASSERT_FALSE(hit.ActiveSelf());

	runner.Press({100.f, 1800.f}); // on the band once closed; now the hole is everything
	runner.Step();
	runner.Release({100.f, 1800.f});
	runner.Step(47);
	EXPECT_EQ(log.Count("TweenComplete"), 0);
	runner.Step();
	EXPECT_EQ(log.Count("TweenComplete"), 1);
	EXPECT_FLOAT_EQ(panel._circleImage->thickness, 0.95f * panel._fullThickness);

	// Headless nothing draws: build the ring's mesh as a frame would before each tap.
	// A tap on the band, over the button's corner, is caught by the ring.
	panel._circleImage->GetMesh();
	runner.Press({730.f, 730.f});
	runner.Step();
	runner.Release({730.f, 730.f});
	runner.Step();
	EXPECT_FALSE(hit.ActiveSelf());
	// That tap opened the hole again; once it has closed, a tap in it reaches the button.
	runner.Step(48);
	panel._circleImage->GetMesh();
	runner.Press({660.f, 660.f});
	runner.Step();
	runner.Release({660.f, 660.f});
	runner.Step();
	EXPECT_TRUE(hit.ActiveSelf());
}

} // namespace
