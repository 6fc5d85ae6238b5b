/*
 * Checks how a canvas sizes itself to the screen and carries its children along. A root canvas
 * without a camera covers the screen in pixels; one with a camera fills that camera's view at a
 * set distance. Both lay out in canvas units and scale these to the screen. Layout happens when
 * the canvas is created or enabled and again as the world steps, so tests that change a setting
 * afterwards run a step of zero seconds before they measure. A canvas inside another one is placed
 * like any other rectangle.
 */
#include "engine/ui/Canvas.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cmath>
#include <string>

namespace {

// A match of 0 scales by the screen's width against the reference, 1 by its height, and values
// between blend the two ratios as powers.
struct ScaleCase {
	glm::ivec2 screen;
	float match;
	float expectedFactor;
	glm::vec2 expectedSize; // canvas units
};

const ScaleCase scaleCases[] = {
	{{1080, 1920}, 0.f, 1.f, {1080, 1920}}, {{1080, 1920}, 1.f, 1.f, {1080, 1920}},
	{{1080, 2340}, 0.f, 1.f, {1080, 2340}}, {{1080, 2340}, 1.f, 2340.f / 1920.f, {1080.f * 1920.f / 2340.f, 1920}},
	{{1080, 2340}, 0.5f, std::sqrt(2340.f / 1920.f),
		{1080.f / std::sqrt(2340.f / 1920.f), 2340.f / std::sqrt(2340.f / 1920.f)}},
	{{540, 960}, 0.f, 0.5f, {1080, 1920}},
	{{1440, 2560}, 0.3f, 1440.f / 1080.f, {1080, 1920}}, // same shape: every match agrees
};

class CanvasScaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScaling, SizesItsRectangleToTheScaledScreen)
{
	const ScaleCase &c = GetParam();
	eng::World world;
	world.SetScreenSize(c.screen);
	eng::SceneObject &root = world.CreateObject("Canvas");
	auto *canvas = root.AddComponent<eng::Canvas>();
	canvas->matchWidthOrHeight = c.match;
	world.Step(0.f);

	EXPECT_NEAR(canvas->ScaleFactor(), c.expectedFactor, 1e-4f);
	const glm::vec2 size = root.GetComponent<eng::RectTransform>()->Size();
	EXPECT_NEAR(size.x, c.expectedSize.x, 1e-2f);
	EXPECT_NEAR(size.y, c.expectedSize.y, 1e-2f);
	// An overlay canvas covers the screen's pixels exactly.
	std::array<glm::vec3, 4> corners;
	// Corner 0 is the bottom left and corner 2 the top right, so these two fix the whole
	// rectangle.
	root.GetComponent<eng::RectTransform>()->GetWorldCorners(corners);
	EXPECT_NEAR(corners[0].x, 0.f, 1e-2f);
	EXPECT_NEAR(corners[0].y, 0.f, 1e-2f);
	EXPECT_NEAR(corners[2].x, static_cast<float>(c.screen.x), 1e-2f);
	EXPECT_NEAR(corners[2].y, static_cast<float>(c.screen.y), 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaling, ::testing::ValuesIn(scaleCases));

struct ViewCase {
	const char *name;
	bool orthographic;
	glm::ivec2 screen;
};

class CameraCanvas : public ::testing::TestWithParam<ViewCase> {};

TEST_P(CameraCanvas, FillsTheCameraViewAtThePlaneDistance)
{
	const ViewCase &c = GetParam();
	eng::World world;
	world.SetScreenSize(c.screen);
	eng::SceneObject &view = world.CreateObject("UiCamera");
	// The camera is moved and turned so that a canvas which ignored its position or rotation would
	// miss the corners below.
	view.SetPosition({3, -2, -30});
	view.SetRotation(glm::quat(glm::radians(glm::vec3(5, 10, 0))));
	auto *camera = view.AddComponent<eng::Camera>();
	camera->orthographic = c.orthographic;
	camera->orthographicSize = 9.6f;
	camera->fieldOfView = 60.f;

	eng::SceneObject &root = world.CreateObject("Canvas");
	auto *canvas = root.AddComponent<eng::Canvas>();
	canvas->camera = camera;
	canvas->planeDistance = 25.f;
	world.Step(0.f);

	std::array<glm::vec3, 4> corners;
	root.GetComponent<eng::RectTransform>()->GetWorldCorners(corners);
	// World corners run from the bottom left through top left and top right to the bottom right,
	// with y pointing up.
	const glm::vec2 expected[4] = {{0, 0}, {0, c.screen.y}, {c.screen.x, c.screen.y}, {c.screen.x, 0}};
	for(int i = 0; i < 4; ++i)
	{
		const glm::vec3 s = camera->WorldToScreenPoint(corners[i]);
		EXPECT_NEAR(s.x, expected[i].x, 0.05f) << c.name << " corner " << i;
		EXPECT_NEAR(s.y, expected[i].y, 0.05f) << c.name << " corner " << i;
		// The z of a screen point is its depth in front of the camera, which must equal
		// planeDistance at each corner, not just in the centre.
		EXPECT_NEAR(s.z, 25.f, 1e-3f) << c.name << " corner " << i;
	}

	// A child a canvas unit to the right of the centre lands scaleFactor pixels right of the middle.
	eng::SceneObject &child = world.CreateObject("Dot", &root);
	auto *dot = child.AddComponent<eng::RectTransform>();
	dot->SetAnchoredPosition({100, 0});
	// No step runs after the child is added, so its position must be right at once. On the 1080 by
	// 1920 screen the factor is 1 and the dot lands at 540 + 100 = 640.
	const glm::vec3 s = camera->WorldToScreenPoint(child.Position());
	EXPECT_NEAR(s.x, c.screen.x * 0.5f + 100.f * canvas->ScaleFactor(), 0.05f) << c.name;
	EXPECT_NEAR(s.y, c.screen.y * 0.5f, 0.05f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Views, CameraCanvas,
	::testing::Values(ViewCase{"ortho", true, {1080, 1920}}, ViewCase{"ortho_tall", true, {1080, 2340}},
		ViewCase{"perspective", false, {1080, 1920}}, ViewCase{"perspective_tall", false, {1080, 2340}}),
	[](const auto &info) { return std::string(info.param.name); });

TEST(Canvas, AScreenResizeKeepsChildrenAtTheirAnchoredPositions)
{
	eng::World world;
	world.SetScreenSize({1080, 1920});
	eng::SceneObject &root = world.CreateObject("Canvas");
	root.AddComponent<eng::Canvas>();
	eng::SceneObject &bar = world.CreateObject("TopBar", &root);
	auto *rect = bar.AddComponent<eng::RectTransform>();
	// Anchor and pivot both sit at the top middle, so an anchored y of -50 means 50 units below
	// the upper edge: 1870 on the first screen, 2290 on the second. Only the height changes and
	// the scale follows the width here, so 50 units stay 50 pixels.
	rect->anchorMin = rect->anchorMax = {0.5f, 1.f};
	rect->pivot = {0.5f, 1.f};
	rect->SetAnchoredPosition({0, -50});
	eng::SceneObject &hidden = world.CreateObject("HiddenMenu", &root);
	auto *menuRect = hidden.AddComponent<eng::RectTransform>();
	menuRect->anchorMin = menuRect->anchorMax = {1.f, 0.f};
	menuRect->SetAnchoredPosition({-10, 10});
	// Hidden before the first step, so both layouts have to reach it while it is inactive.
	hidden.SetActive(false);
	world.Step(0.f);
	EXPECT_NEAR(bar.Position().y, 1920.f - 50.f, 1e-3f);

	world.SetScreenSize({1080, 2340});
	world.Step(0.f);
	EXPECT_NEAR(bar.Position().y, 2340.f - 50.f, 1e-3f) << "50 pixels below the new top";
	EXPECT_NEAR(rect->AnchoredPosition().y, -50.f, 1e-3f);
	// Hidden elements are carried along too, so they show in the right place later.
	EXPECT_NEAR(hidden.Position().x, 1080.f - 10.f, 1e-3f);
	EXPECT_NEAR(hidden.Position().y, 10.f, 1e-3f);
}

TEST(Canvas, IsLaidOutAsSoonAsItIsCreated)
{
	eng::World world;
	world.SetScreenSize({1080, 2340});
	eng::SceneObject &root = world.CreateObject("Canvas");
	eng::SceneObject &corner = world.CreateObject("Corner", &root);
	auto *rect = corner.AddComponent<eng::RectTransform>();
	rect->anchorMin = rect->anchorMax = {1.f, 1.f};
	rect->SetAnchoredPosition({0, 0});
	// The canvas comes last on purpose: the child is already anchored to the top right and has to
	// move when its parent gets its size.
	root.AddComponent<eng::Canvas>();
	// No frame has run: creation itself sized the canvas and carried the child along.
	EXPECT_NEAR(corner.Position().x, 1080.f, 1e-3f);
	EXPECT_NEAR(corner.Position().y, 2340.f, 1e-3f);
}

TEST(Canvas, ABadReferenceResolutionIsReportedOnceAndScalesByOne)
{
	eng::World world;
	world.SetScreenSize({1080, 2340});
	eng::SceneObject &root = world.CreateObject("Canvas");
	// Kept inactive until the bad value is set and the log is captured; otherwise the canvas would
	// first be laid out with its default reference.
	root.SetActive(false);
	auto *canvas = root.AddComponent<eng::Canvas>();
	canvas->referenceResolution = {0, 1920};
	eng::LogCapture log;
	root.SetActive(true);
	world.Step(0.f);
	world.Step(0.f);
	// Activation and two frames give the message several chances to appear, yet it may be logged
	// once only.
	EXPECT_EQ(log.Count("referenceResolution must be positive"), 1);
	EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.f);
	// With a factor of 1 the canvas simply takes the screen's size in pixels.
	EXPECT_EQ(root.GetComponent<eng::RectTransform>()->Size(), glm::vec2(1080, 2340));
}

TEST(Canvas, ANestedCanvasIsLaidOutAsAnOrdinaryRectangle)
{
	eng::World world;
	world.SetScreenSize({1080, 1920});
	eng::SceneObject &root = world.CreateObject("Canvas");
	auto *outer = root.AddComponent<eng::Canvas>();
	eng::SceneObject &inner = world.CreateObject("Popup", &root);
	auto *innerRect = inner.AddComponent<eng::RectTransform>();
	// Anchored to a single point, the rectangle is exactly sizeDelta large. Were the inner canvas
	// treated as a root, it would grow to 1080 by 1920.
	innerRect->sizeDelta = {300, 200};
	auto *nested = inner.AddComponent<eng::Canvas>();
	world.Step(0.f);
	EXPECT_FALSE(nested->IsRootCanvas());
	EXPECT_EQ(nested->RootCanvas(), outer);
	EXPECT_EQ(innerRect->Size(), glm::vec2(300, 200));
	// The default anchor is the parent's centre, 1080 / 2 = 540.
	EXPECT_NEAR(inner.Position().x, 540.f, 1e-3f);
}

} // namespace
