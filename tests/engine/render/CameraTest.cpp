/*
 * Checks the camera's conversions between world, screen and clip space, its picking rays, its
 * layer mask, the choice of the main camera and its list of command lists. Screen points are
 * pixels counted from the bottom left, with z holding the distance along the camera's forward
 * axis. The conversions are tested against themselves in both directions, against values worked
 * out by hand, and against the projection and view matrices. The tests build their own worlds, and
 * those that use screen positions set the screen size first, because pixels and aspect depend on
 * it.
 */
#include "engine/render/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/CommandList.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace {

// Compares component by component, so a failure shows which axis is off. The expected value comes
// first.
void ExpectNear(const glm::vec3 &expected, const glm::vec3 &actual, float tolerance, const std::string &what)
{
	EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
	EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
	EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// The projection kind is the one setting made here. Pose, clip planes and main flag keep their
// defaults until a test changes them.
eng::Camera &MakeCamera(eng::World &world, const std::string &name, bool orthographic)
{
	eng::SceneObject &o = world.CreateObject(name);
	auto *camera = o.AddComponent<eng::Camera>();
	camera->orthographic = orthographic;
	return *camera;
}

// The angles are in degrees for reading, and the test turns them into radians before building the
// quaternion.
struct Pose {
	glm::vec3 position;
	glm::vec3 eulerDegrees;
	const char *name;
};

class CameraRoundTrip : public ::testing::TestWithParam<std::tuple<bool, Pose>> {};

TEST_P(CameraRoundTrip, WorldToScreenToWorldComesBack)
{
	const auto [orthographic, pose] = GetParam();
	eng::World world;
	world.SetScreenSize({1080, 1920});
	eng::Camera &camera = MakeCamera(world, "Camera", orthographic);
	// Both settings are made whichever projection is under test, so one body serves perspective
	// and orthographic cameras.
	camera.fieldOfView = 50.f;
	camera.orthographicSize = 9.6f;
	camera.Object().SetPosition(pose.position);
	camera.Object().SetRotation(glm::quat(glm::radians(pose.eulerDegrees)));

	// The points are built from the camera's own axes, which keeps them in front of it in whatever
	// pose it has.
	const glm::vec3 forward = camera.Object().Forward();
	const glm::vec3 right = camera.Object().Right();
	const glm::vec3 up = camera.Object().Up();
	// Points in front of the camera, off centre in every direction, near and far.
	const std::vector<glm::vec3> points = {
		pose.position + forward * 5.f,
		pose.position + forward * 12.f + right * 3.f - up * 2.f,
		pose.position + forward * 0.5f - right * 0.1f + up * 0.2f,
		pose.position + forward * 300.f + right * 80.f + up * 120.f,
	};
	for(const glm::vec3 &p : points)
	{
		const glm::vec3 screen = camera.WorldToScreenPoint(p);
		// Float error grows with distance, so the tolerance does too: 0.0005 at 5 units, and about
		// 0.033 for the furthest point, some 333 units away.
		const float tolerance = 1e-4f * std::max(1.f, glm::length(p - pose.position));
		ExpectNear(p, camera.ScreenToWorldPoint(screen), tolerance, pose.name);
		// And the other way: a screen point at a depth projects back to itself.
		const glm::vec3 pixel(200.f, 1700.f, screen.z);
		ExpectNear(pixel, camera.WorldToScreenPoint(camera.ScreenToWorldPoint(pixel)), 1e-2f, pose.name);
	}
}

// Combine pairs both projections with the three poses, which makes six runs.
INSTANTIATE_TEST_SUITE_P(Poses, CameraRoundTrip,
	::testing::Combine(::testing::Bool(),
		::testing::Values(Pose{{0, 0, -10}, {0, 0, 0}, "at rest"}, Pose{{3, -2, 7}, {10, 35, 0}, "pitched and turned"},
			Pose{{-50, 20, 4}, {-20, -120, 15}, "rolled"})));

TEST(Camera, KnownProjectionsKeepLeftHandedAxes)
{
	eng::World world;
	world.SetScreenSize({1000, 500});
	eng::Camera &perspective = MakeCamera(world, "P", false);
	perspective.fieldOfView = 90.f; // half height at distance d is d; half width 2d

	eng::Camera &orthographic = MakeCamera(world, "O", true);
	orthographic.orthographicSize = 5.f; // half height 5, half width 10

	struct Case {
		// Held by pointer so that one table can mix both cameras. They stay where they were
		// created, so world coordinates can be read as offsets from the camera.
		eng::Camera *camera;
		glm::vec3 world;
		glm::vec3 screen;
	};
	// The point (5, 0, 5) is at distance 5, where the half width is 10. It is halfway to the right
	// edge, which is 500 + 0.5 * 500 = 750. For the orthographic camera distance does not matter:
	// x 10 is the right edge at whatever depth.
	const Case cases[] = {
		{&perspective, {0, 0, 5}, {500, 250, 5}}, {&perspective, {5, 0, 5}, {750, 250, 5}}, // +x is to the right
		{&perspective, {0, 5, 5}, {500, 500, 5}}, // +y is up (pixel rows count from the bottom)
		{&perspective, {-4, -2, 2}, {0, 0, 2}},   // bottom-left corner at distance 2
		{&orthographic, {10, -5, 3}, {1000, 0, 3}}, {&orthographic, {-10, 5, 40}, {0, 500, 40}},
		{&orthographic, {0, 0, -4}, {500, 250, -4}}, // behind the camera: z says so
	};
	for(const Case &c : cases)
		ExpectNear(c.screen, c.camera->WorldToScreenPoint(c.world), 1e-3f, c.camera->Object().Name());
}

TEST(Camera, MatricesAgreeWithTheConversions)
{
	eng::World world;
	world.SetScreenSize({720, 1280});
	for(bool orthographic : {false, true})
	{
		eng::Camera &camera = MakeCamera(world, orthographic ? "O" : "P", orthographic);
		camera.nearClip = 0.5f;
		camera.farClip = 200.f;
		camera.Object().SetPosition({2, 3, -8});
		camera.Object().SetRotation(glm::quat(glm::radians(glm::vec3(15, -25, 5))));
		// The view matrix applies first, as glm multiplies column vectors from the right.
		const glm::mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
		for(const glm::vec3 screen : {glm::vec3(100, 200, 7), glm::vec3(600, 1100, 60), glm::vec3(360, 640, 150)})
		{
			const glm::vec4 clip = viewProjection * glm::vec4(camera.ScreenToWorldPoint(screen), 1.f);
			// The division by w brings in perspective. For the orthographic camera w is 1 and
			// changes nothing.
			const glm::vec3 ndc = glm::vec3(clip) / clip.w;
			// Maps -1..1 to 0..720, so 0 lands on pixel 360. The numbers must match the screen
			// size set above.
			EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 720.f, screen.x, 1e-2f);
			EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * 1280.f, screen.y, 1e-2f);
			// The depths 7, 60 and 150 lie between the clip planes at 0.5 and 200, so they must
			// come out strictly inside the range.
			EXPECT_GT(ndc.z, -1.f);
			EXPECT_LT(ndc.z, 1.f);
		}
		// OpenGL depth range: the near plane maps to -1, the far plane to +1.
		for(auto [depth, expected] : {std::pair{camera.nearClip, -1.f}, std::pair{camera.farClip, 1.f}})
		{
			// The point is made at exactly the clip distance, and its pixel should not matter,
			// since depth is measured along forward and not along the ray.
			const glm::vec4 clip = viewProjection * glm::vec4(camera.ScreenToWorldPoint({50, 50, depth}), 1.f);
			EXPECT_NEAR(clip.z / clip.w, expected, 1e-4f) << (orthographic ? "orthographic" : "perspective");
		}
		// View space keeps +z forward: a point ahead has positive view z.
		const glm::vec3 ahead = camera.Object().Position() + camera.Object().Forward() * 4.f;
		EXPECT_NEAR((camera.ViewMatrix() * glm::vec4(ahead, 1.f)).z, 4.f, 1e-4f);
	}
}

TEST(Camera, RayThroughTheScreenCentreRunsAlongForwardFromTheNearPlane)
{
	eng::World world;
	world.SetScreenSize({1080, 1920});
	for(bool orthographic : {false, true})
	{
		eng::Camera &camera = MakeCamera(world, "C", orthographic);
		camera.nearClip = 0.3f;
		camera.Object().SetPosition({1, 2, 3});
		camera.Object().SetRotation(glm::quat(glm::radians(glm::vec3(30, 60, 0))));
		// Half of 1080 by 1920, the one pixel whose ray runs along forward in both projections.
		const eng::Ray ray = camera.ScreenPointToRay({540, 960});
		ExpectNear(camera.Object().Position() + camera.Object().Forward() * 0.3f, ray.origin, 1e-5f, "origin");
		ExpectNear(camera.Object().Forward(), ray.direction, 1e-5f, "direction");

		// Off centre the ray passes through every depth of that pixel, with a unit direction.
		const eng::Ray corner = camera.ScreenPointToRay({10, 1900});
		EXPECT_NEAR(glm::length(corner.direction), 1.f, 1e-6f);
		const glm::vec3 far = camera.ScreenToWorldPoint({10, 1900, 50});
		// The length of the way to the far point measured along the ray. GetPoint then gives the
		// spot on the ray closest to it, and the two agree only if the ray really passes through
		// that point.
		const float along = glm::dot(far - corner.origin, corner.direction);
		ExpectNear(far, corner.GetPoint(along), 1e-3f, orthographic ? "orthographic corner" : "perspective corner");
	}
}

TEST(Camera, AspectComesFromThePixelSizeUnlessSet)
{
	eng::World world;
	world.SetScreenSize({1080, 2340});
	eng::Camera &camera = MakeCamera(world, "C", true);
	EXPECT_EQ(camera.PixelSize(), glm::ivec2(1080, 2340));
	EXPECT_FLOAT_EQ(camera.Aspect(), 1080.f / 2340.f);
	// A value above 0 replaces the one from the pixel size. Setting it back to 0 below returns to
	// the derived one.
	camera.aspect = 2.f;
	EXPECT_FLOAT_EQ(camera.Aspect(), 2.f);
	// A screen with no pixels yet still gives finite conversions.
	world.SetScreenSize({0, 0});
	// With the override gone the aspect comes from a screen of 0 by 0, where a plain division
	// would give NaN and spread into the screen point.
	camera.aspect = 0.f;
	const glm::vec3 s = camera.WorldToScreenPoint({1, 1, 5});
	EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
}

TEST(Camera, CullingMaskSelectsLayers)
{
	eng::World world;
	eng::Camera &camera = MakeCamera(world, "C", false);
	// The default mask is tested at both ends of the layer range, 0 and 31.
	EXPECT_TRUE(camera.DrawsLayer(0));
	EXPECT_TRUE(camera.DrawsLayer(31));
	camera.cullingMask = (1 << 5) | (1 << 8);
	EXPECT_FALSE(camera.DrawsLayer(0));
	EXPECT_TRUE(camera.DrawsLayer(5));
	EXPECT_TRUE(camera.DrawsLayer(8));
	EXPECT_FALSE(camera.DrawsLayer(31));
	// One past the last layer: the answer must be a plain false, not the result of a shift beyond
	// the mask's width.
	EXPECT_FALSE(camera.DrawsLayer(32));
}

// Takes cameras out of the running one after another and checks who is next. The conditions are
// the main flag, an enabled component, an active object and not being destroyed; among those left,
// the one constructed first wins.
TEST(Camera, MainIsTheFirstConstructedEnabledMainCameraOnAnActiveObject)
{
	eng::World world;
	EXPECT_EQ(eng::Camera::Main(world), nullptr);

	// Constructed first, but its object is inactive until later.
	eng::SceneObject &lateHolder = world.CreateObject("Late");
	// Switched off before the camera is added, so that construction and activation happen at
	// different times.
	lateHolder.SetActive(false);
	auto *late = lateHolder.AddComponent<eng::Camera>();
	late->isMain = true;

	// Constructed before First, so it would be the answer if the main flag were ignored.
	eng::Camera &notMain = MakeCamera(world, "NotMain", false);
	eng::Camera &first = MakeCamera(world, "First", false);
	first.isMain = true;
	eng::Camera &second = MakeCamera(world, "Second", false);
	second.isMain = true;
	(void)notMain;

	EXPECT_EQ(eng::Camera::Main(world), &first);
	lateHolder.SetActive(true);
	EXPECT_EQ(eng::Camera::Main(world), late) << "construction order, not activation order";
	late->SetEnabled(false);
	EXPECT_EQ(eng::Camera::Main(world), &first);
	first.Object().SetActive(false);
	EXPECT_EQ(eng::Camera::Main(world), &second);
	world.Destroy(second.Object());
	// Destroy takes effect for this lookup at once, before the step below frees the object.
	EXPECT_EQ(eng::Camera::Main(world), nullptr);
	world.Step(0.f); // frees the destroyed camera; the registry must not keep it
	EXPECT_EQ(eng::Camera::Main(world), nullptr);
	// Being inactive is not final: the camera is found again without being built anew.
	first.Object().SetActive(true);
	EXPECT_EQ(eng::Camera::Main(world), &first);
}

TEST(Camera, CommandListsKeepTheirOrderAndCanBeRemoved)
{
	eng::World world;
	eng::Camera &camera = MakeCamera(world, "C", false);
	auto a = std::make_shared<eng::CommandList>();
	auto b = std::make_shared<eng::CommandList>();
	camera.AddCommandList(a);
	camera.AddCommandList(b);
	{
		// Limited to this block, so the capture covers just the call with a null list. That call
		// is logged and adds nothing, and the count below stays at 2.
		eng::LogCapture log;
		camera.AddCommandList(nullptr);
		EXPECT_TRUE(log.Contains("AddCommandList was given no command list"));
	}
	ASSERT_EQ(camera.CommandLists().size(), 2u);
	EXPECT_EQ(camera.CommandLists()[0], a);
	EXPECT_EQ(camera.CommandLists()[1], b);
	camera.RemoveAllCommandLists();
	EXPECT_TRUE(camera.CommandLists().empty());
}

} // namespace
