// The UI camera's second framing for screens taller than 2 : 1, taken at the
// same threshold as the board's tall layout.
#include "level/TallScreenCamera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

namespace {

// Checks that the camera takes its tall framing when its object is switched on, and keeps the
// plain one on squatter screens. Each case pairs a screen with the answer expected of IsTall,
// which then also picks the size and position to expect.
struct FrameCase {
	glm::ivec2 screen;
	bool tall;
};

class TallScreenCameraScreens : public ::testing::TestWithParam<FrameCase> {};

TEST_P(TallScreenCameraScreens, ReframesOnCreationOnlyAboveTheThreshold)
{
	const FrameCase c = GetParam();
	eng::World world;
	world.SetScreenSize(c.screen);
	eng::SceneObject &o = world.CreateObject("UiCamera");
	// Inactive while the fields are set, so that the reframing waits for the activation below and
	// finds its tall values in place.
	o.SetActive(false);
	o.SetPosition({1.f, -16.4f, -10.f});
	auto *camera = o.AddComponent<eng::Camera>();
	camera->orthographic = true;
	camera->orthographicSize = 5.6f;
	auto *fit = o.AddComponent<wl::TallScreenCamera>();
	fit->tallOrthographicSize = 8.5f;
	fit->tallPosition = {2.f, -16.2f, -9.f};
	EXPECT_EQ(fit->IsTall(c.screen), c.tall);
	o.SetActive(true);
	EXPECT_EQ(camera->orthographicSize, c.tall ? 8.5f : 5.6f);
	EXPECT_EQ(o.Position(), c.tall ? glm::vec3(2.f, -16.2f, -9.f) : glm::vec3(1.f, -16.4f, -10.f));
	world.Step(1.f / 60.f);
	EXPECT_EQ(camera->orthographicSize, c.tall ? 8.5f : 5.6f) << "once, on creation";
}

// 1080 x 2160 is exactly 2 : 1 and stays plain; one more row makes it tall.
INSTANTIATE_TEST_SUITE_P(Screens, TallScreenCameraScreens,
	::testing::Values(FrameCase{{1080, 1920}, false}, FrameCase{{1080, 2160}, false}, FrameCase{{1080, 2161}, true},
		FrameCase{{1080, 2340}, true}, FrameCase{{1536, 2048}, false}, FrameCase{{1000, 2050}, true}));

} // namespace
