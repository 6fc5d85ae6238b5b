// Tweens end on the frame whose summed frame times reach their duration,
// although sixty 1/60 s frames sum to just under 1 s in floats.
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace {

class TweenFrames : public ::testing::TestWithParam<int> {};

TEST_P(TweenFrames, ARoundDurationEndsOnItsFrame)
{
	const int frames = GetParam();
	eng::World world;
	eng::SceneObject &o = world.CreateObject("Moved");
	int completions = 0;
	world.GetTweens().Move(o, {1.f, 2.f, 3.f}, static_cast<float>(frames) / 60.f, [&] { ++completions; });
	for(int i = 1; i < frames; ++i)
		world.Step(1.f / 60.f);
	EXPECT_EQ(completions, 0);
	EXPECT_NE(o.Position(), glm::vec3(1.f, 2.f, 3.f));
	world.Step(1.f / 60.f);
	EXPECT_EQ(completions, 1);
	EXPECT_EQ(o.Position(), glm::vec3(1.f, 2.f, 3.f));
}

INSTANTIATE_TEST_SUITE_P(Durations, TweenFrames, ::testing::Values(1, 30, 42, 48, 60, 70, 120, 600));

} // namespace
