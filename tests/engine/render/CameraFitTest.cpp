/*
 * Checks how CameraFit resizes and moves an orthographic camera so that a screen taller than the
 * reference shows the authored width and keeps the authored top edge. The screen size is set
 * first, then an inactive object is given its camera and CameraFit and switched on, which performs
 * the first fit. Later screen changes take effect on a world step. The results are read from the
 * camera's size and from the world points under the screen's corners. The remaining tests cover a
 * rolled camera, an object with no orthographic camera, and the messages of the content check.
 */
#include "engine/content/ContentTestTypes.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/RegisterSceneHelpers.h"
#include "engine/content/RegisterUI.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFit.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace {

// The board camera as the game scene authors it: 6.3 units wide on the
// reference screen (half height 5.6), its top edge at y = -10.8.
constexpr float AuthoredSize = 5.6f;
// The z is part of the checks too: fitting may move the view along its up axis but not in depth.
const glm::vec3 AuthoredPosition(1.045f, -16.4f, -10.f);
constexpr float AuthoredWidth = 2.f * AuthoredSize * 1080.f / 1920.f;
constexpr float AuthoredTop = -16.4f + AuthoredSize;

// A fitted orthographic camera, configured before its creation steps run.
eng::Camera &MakeFittedCamera(eng::World &world, glm::quat rotation = glm::quat(1.f, 0.f, 0.f, 0.f))
{
	eng::SceneObject &o = world.CreateObject("UiCamera");
	// Adding components to an active object would start them before the size and pose below are
	// set, and CameraFit would take the wrong view as the authored one.
	o.SetActive(false);
	auto *camera = o.AddComponent<eng::Camera>();
	camera->orthographic = true;
	camera->orthographicSize = AuthoredSize;
	o.SetPosition(AuthoredPosition);
	o.SetRotation(rotation);
	o.AddComponent<eng::CameraFit>();
	// The first fit happens here. Callers read the fitted size without stepping the world, so the
	// screen size must be set before this helper runs.
	o.SetActive(true);
	return *camera;
}

// The world points at the screen's top-left and bottom-right pixels, 10 units in front.
glm::vec3 TopLeft(const eng::Camera &camera)
{
	// Pixel rows count from the bottom, so the top edge is at the full pixel height and the bottom
	// edge at 0.
	return camera.ScreenToWorldPoint({0.f, static_cast<float>(camera.PixelSize().y), 10.f});
}
glm::vec3 BottomRight(const eng::Camera &camera)
{
	return camera.ScreenToWorldPoint({static_cast<float>(camera.PixelSize().x), 0.f, 10.f});
}

// One screen size with the view expected on it. The expected width is not stored, as the test
// derives it from the aspect.
struct ScreenCase {
	const char *name;
	glm::ivec2 screen;
	float size;   // expected half height
	float bottom; // expected world y of the bottom edge
};

class CameraFitScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CameraFitScreens, KeepsTheWidthAndTopOnTallerScreensAndTheSizeOtherwise)
{
	const ScreenCase &c = GetParam();
	eng::World world;
	world.SetScreenSize(c.screen);
	eng::Camera &camera = MakeFittedCamera(world);

	EXPECT_NEAR(camera.orthographicSize, c.size, 1e-4f);
	const glm::vec3 topLeft = TopLeft(camera);
	const glm::vec3 bottomRight = BottomRight(camera);
	const float aspect = static_cast<float>(c.screen.x) / static_cast<float>(c.screen.y);
	// Narrower than 9:16, the width is held: 1080 by 2340 has an aspect of about 0.46 and shows
	// 6.3 units. Otherwise the height is held at 11.2 and the width follows the aspect: 1536 by
	// 2048 shows 11.2 * 0.75 = 8.4 units.
	const float width = aspect < 1080.f / 1920.f ? AuthoredWidth : 2.f * AuthoredSize * aspect;
	EXPECT_NEAR(bottomRight.x - topLeft.x, width, 1e-3f);
	EXPECT_NEAR(topLeft.x + bottomRight.x, 2.f * AuthoredPosition.x, 1e-3f) << "the view stays centred on x";
	EXPECT_NEAR(topLeft.y, AuthoredTop, 1e-3f) << "the top edge stays";
	EXPECT_NEAR(bottomRight.y, c.bottom, 1e-3f);
	EXPECT_NEAR(camera.Object().Position().z, AuthoredPosition.z, 1e-5f);
}

// The authored view is 11.2 high, so its bottom is -10.8 - 11.2 = -22. On 1440 by 3200, 6.3 units
// of width make 14 of height, hence a half height of 7. The names become part of the test names,
// which allow no spaces or dots.
INSTANTIATE_TEST_SUITE_P(Screens, CameraFitScreens,
	::testing::Values(ScreenCase{"Reference", {1080, 1920}, 5.6f, -22.f},
		ScreenCase{"SmallerReference", {720, 1280}, 5.6f, -22.f},
		// 6.3 units over 1080 pixels: 2340 pixels are 13.65 units.
		ScreenCase{"Tall19_5by9", {1080, 2340}, 6.825f, AuthoredTop - 13.65f},
		ScreenCase{"Tall20by9", {1440, 3200}, 7.f, AuthoredTop - 14.f},
		// Wider than the reference: the authored height stays and the view widens.
		ScreenCase{"Tablet", {1536, 2048}, 5.6f, -22.f}, ScreenCase{"Landscape", {1920, 1080}, 5.6f, -22.f}),
	[](const auto &info) { return std::string(info.param.name); });

TEST(CameraFitTest, RefitsWhenTheScreenChangesAndComesBackToTheAuthoredView)
{
	eng::World world;
	world.SetScreenSize({1080, 1920});
	eng::Camera &camera = MakeFittedCamera(world);
	// A step on the reference screen must leave the authored size as it is.
	world.Step(1 / 60.f);
	EXPECT_NEAR(camera.orthographicSize, AuthoredSize, 1e-5f);

	// The change is picked up by the next step, not by SetScreenSize itself, so the step has to
	// come before the checks.
	world.SetScreenSize({1080, 2340});
	world.Step(1 / 60.f);
	EXPECT_NEAR(camera.orthographicSize, 6.825f, 1e-4f);
	EXPECT_NEAR(TopLeft(camera).y, AuthoredTop, 1e-3f);
	EXPECT_NEAR(BottomRight(camera).x - TopLeft(camera).x, AuthoredWidth, 1e-3f);

	// A second frame on the same screen moves nothing further.
	const glm::vec3 fitted = camera.Object().Position();
	world.Step(1 / 60.f);
	// Compared exactly. Growing from 5.6 to 6.825 moves the camera by 1.225, and a fit that
	// started from the last fitted position would add that shift again in this frame.
	EXPECT_EQ(camera.Object().Position(), fitted);

	world.SetScreenSize({1080, 1920});
	world.Step(1 / 60.f);
	// Coming back works because the fit starts from the authored size and position, not from the
	// tall view before it.
	EXPECT_NEAR(camera.orthographicSize, AuthoredSize, 1e-5f);
	EXPECT_NEAR(camera.Object().Position().y, AuthoredPosition.y, 1e-4f);
}

TEST(CameraFitTest, ATurnedCameraKeepsTheTopEdgeAlongItsOwnUpAxis)
{
	eng::World world;
	world.SetScreenSize({1080, 2340});
	// Rolled a quarter turn about its forward axis: its up points along -x.
	eng::Camera &camera = MakeFittedCamera(world, glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 0.f, 1.f)));
	const glm::vec3 up = camera.Object().Up();
	// The premise of the checks below: if the roll went the other way, the expected shift in x
	// would change its sign.
	ASSERT_NEAR(up.x, -1.f, 1e-5f);
	const glm::vec3 p = camera.Object().Position();
	EXPECT_NEAR(p.y, AuthoredPosition.y, 1e-4f) << "nothing moves across the up axis";
	// The half height grows by 1.225, so the camera moves that far against its up axis. Up is -x
	// here, which takes x from 1.045 to 2.27.
	EXPECT_NEAR(p.x, AuthoredPosition.x + (6.825f - AuthoredSize), 1e-4f) << "the top edge, along -x, stays";
}

TEST(CameraFitTest, WithoutAnOrthographicCameraItReportsOnceAndChangesNothing)
{
	eng::LogCapture log;
	eng::World world;
	world.SetScreenSize({1080, 2340});
	eng::SceneObject &o = world.CreateObject("Eye");
	o.SetActive(false);
	auto *camera = o.AddComponent<eng::Camera>();
	// Not changed again in this test, so the check at the end shows whether the fit touched a
	// perspective camera.
	camera->fieldOfView = 40.f;
	o.AddComponent<eng::CameraFit>();
	o.SetActive(true);
	world.Step(1 / 60.f);
	// Two steps after activation, so a message repeated per frame would be counted more than once.
	world.Step(1 / 60.f);
	EXPECT_EQ(log.Count("CameraFit: '/Eye' has no orthographic camera to fit"), 1);
	EXPECT_EQ(camera->fieldOfView, 40.f);
	EXPECT_EQ(o.Position(), glm::vec3(0.f));
}

TEST(CameraFitTest, TheContentCheckNamesWhatItCannotFit)
{
	// The types are registered before the library is built, since the scene below uses Camera and
	// CameraFit by name.
	eng::RegisterContentTypes();
	eng::RegisterUITypes();
	eng::RegisterSceneHelperTypes();
	contenttest::TempContent content;
	// Good must add no error. Perspective leaves out the orthographic field and so shows that a
	// camera is perspective by default. Bare is wrong in two ways, with no camera and a reference
	// height of 0, and both are to be reported.
	content.Write("scenes/cams.json", R"({"objects": [
		{"name": "Good", "components": [{"type": "Camera", "fields": {"orthographic": true}}, {"type": "CameraFit"}]},
		{"name": "Perspective", "components": [{"type": "Camera"}, {"type": "CameraFit"}]},
		{"name": "Bare", "components": [{"type": "CameraFit", "fields": {"referenceResolution": [1080, 0]}}]}
	]})");
	eng::ContentLibrary library(content.Root());
	EXPECT_FALSE(library.CheckAll());
	// The whole list is compared, order included, so an extra message fails as well. Indices count
	// from 0: the CameraFit of Perspective is component 1 of object 1, while Bare has it as
	// component 0.
	const std::vector<std::string> expected = {
		"scenes/cams.json: /objects/1/components/1/fields: expected an orthographic camera on the same object (a "
		"perspective view has no width to keep)",
		"scenes/cams.json: /objects/2/components/0/fields: expected a Camera on the same object to fit",
		"scenes/cams.json: /objects/2/components/0/fields/referenceResolution: expected a reference resolution with "
		"both sides above 0",
	};
	EXPECT_EQ(contenttest::ErrorTexts(library), expected);
}

} // namespace
