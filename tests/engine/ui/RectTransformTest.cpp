/*
 * Checks how a rectangle is placed by its anchors, pivot and size relative to its parent's
 * rectangle, and how screen points are mapped onto it. The first tests set an anchored position
 * and compare the object's local position, or move the object and read the anchored position back,
 * also after the parent is resized or replaced. The last ones share a fixture with a camera and a
 * target rectangle and ask for the local point and for containment under both projections and with
 * no camera.
 */
#include "engine/ui/RectTransform.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <string>

namespace {

void ExpectNear2(glm::vec2 expected, glm::vec2 actual, float tolerance, const std::string &what)
{
	EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
	EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
}

void ExpectNear3(const glm::vec3 &expected, const glm::vec3 &actual, float tolerance, const std::string &what)
{
	EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
	EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
	EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

eng::RectTransform &AddRect(eng::SceneObject &o, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f})
{
	auto *rect = o.AddComponent<eng::RectTransform>();
	rect->sizeDelta = size;
	rect->pivot = pivot;
	return *rect;
}

// Sets a declared field the way content does.
void LoadField(eng::Component &c, const char *field, const eng::Json &value)
{
	eng::ErrorCollector errors;
	// FindField gives null for an undeclared name. The assertion then leaves this helper, not the
	// calling test, which goes on.
	const eng::FieldInfo *f = c.GetTypeInfo().FindField(field);
	ASSERT_NE(f, nullptr) << field;
	f->load(&c, value, errors, "");
	EXPECT_TRUE(errors.errors.empty()) << field;
}

// The reference point is the parent's minimum corner plus its size times the anchor, taken between
// the two anchors by the child's pivot. For the full stretch with a top-left pivot that is (-200 +
// 0, -100 + 200) = (-200, 100). The size is the anchored share of the parent plus sizeDelta: 400 +
// 40 by 200 + 20.
struct AnchorCase {
	const char *name;
	glm::vec2 parentPivot;
	glm::vec2 anchorMin, anchorMax, pivot;
	glm::vec2 expectedReference; // where anchored (0, 0) puts the pivot, in the parent's local units
	glm::vec2 expectedSize;
};

// Parent rectangle 400 × 200; child sizeDelta 40 × 20; anchored position (10, 20).
const AnchorCase anchorCases[] = {
	{"centre anchors", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.3f, 0.9f}, {0, 0}, {40, 20}},
	{"bottom-left anchor", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {-200, -100}, {40, 20}},
	{"top-right anchor, pivot at its corner", {0.5f, 0.5f}, {1, 1}, {1, 1}, {0, 0}, {200, 100}, {40, 20}},
	{"full stretch", {0.5f, 0.5f}, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {440, 220}},
	{"full stretch, pivot top-left", {0.5f, 0.5f}, {0, 0}, {1, 1}, {0, 1}, {-200, 100}, {440, 220}},
	{"top edge stretch", {0.5f, 0.5f}, {0, 1}, {1, 1}, {0.5f, 1}, {0, 100}, {440, 20}},
	{"parent pivot bottom-left", {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {40, 20}},
	{"parent pivot top-right, left anchor", {1, 1}, {0, 0.5f}, {0, 0.5f}, {1, 0}, {-400, -100}, {40, 20}},
};

class AnchoredPosition : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(AnchoredPosition, WritesAndReadsThroughTheLocalPosition)
{
	const AnchorCase &c = GetParam();
	eng::World world;
	eng::SceneObject &parent = world.CreateObject("Parent");
	AddRect(parent, {400, 200}, c.parentPivot);
	eng::SceneObject &child = world.CreateObject("Child", &parent);
	// The depth is set beforehand to show that the anchored position writes x and y and leaves z
	// at 7.
	child.SetLocalPosition({0, 0, 7});
	eng::RectTransform &rect = AddRect(child, {40, 20}, c.pivot);
	rect.anchorMin = c.anchorMin;
	rect.anchorMax = c.anchorMax;

	// Set once anchors and pivot are final, since they decide which local position (10, 20) stands
	// for.
	rect.SetAnchoredPosition({10, 20});
	ExpectNear3(glm::vec3(c.expectedReference + glm::vec2(10, 20), 7.f), child.LocalPosition(), 1e-4f, c.name);
	ExpectNear2(c.expectedSize, rect.Size(), 1e-4f, c.name);
	// The rectangle is relative to the pivot, so its minimum is the negated pivot times the size:
	// (-220, -110) for the centred full stretch.
	ExpectNear2(-c.pivot * c.expectedSize, rect.Rect().Min(), 1e-4f, c.name);

	// Moving the object (as a tween or code does) moves its anchored position.
	child.SetLocalPosition({c.expectedReference.x - 30.f, c.expectedReference.y + 5.f, 7.f});
	ExpectNear2({-30, 5}, rect.AnchoredPosition(), 1e-4f, c.name);
}

INSTANTIATE_TEST_SUITE_P(Anchors, AnchoredPosition, ::testing::ValuesIn(anchorCases), [](const auto &info) {
	// Test names may hold only letters, digits and underscores, so "top edge stretch" becomes
	// "top_edge_stretch". The names must also stay distinct after this replacement.
	std::string n = info.param.name;
	// The cast below matters because isalnum is undefined for negative values, which a plain char
	// can have.
	for(char &ch : n)
		if(!isalnum(static_cast<unsigned char>(ch)))
			ch = '_';
	return n;
});

TEST(RectTransform, SettingTheWorldPositionChangesTheAnchoredPosition)
{
	eng::World world;
	eng::SceneObject &parent = world.CreateObject("Parent");
	parent.SetPosition({100, 50, 0});
	parent.SetLocalScale({2, 2, 1});
	AddRect(parent, {400, 200});
	eng::SceneObject &child = world.CreateObject("Child", &parent);
	eng::RectTransform &rect = AddRect(child, {10, 10});
	rect.anchorMin = rect.anchorMax = {0, 1}; // top-left corner of the parent: local (-200, 100)

	// The world offset from the parent is (-370, 190), which its scale of 2 makes (-185, 95) in
	// local units. Less the corner at (-200, 100), that leaves (15, -5).
	child.SetPosition({100 - 400 + 30, 50 + 200 - 10, 0}); // 15 right of and 5 below that corner, in parent units
	ExpectNear2({15, -5}, rect.AnchoredPosition(), 1e-4f, "after SetPosition");
}

TEST(RectTransform, KeepsItsAnchoredPositionWhenTheParentChangesSize)
{
	eng::World world;
	eng::SceneObject &parent = world.CreateObject("Parent");
	eng::RectTransform &parentRect = AddRect(parent, {1080, 1920});
	eng::SceneObject &child = world.CreateObject("TopBar", &parent);
	eng::RectTransform &rect = AddRect(child, {200, 100}, {0.5f, 1.f});
	// Anchor and pivot both sit at the top centre, so the child hangs 40 below the parent's top
	// edge, which is at 1920 / 2 = 960.
	rect.anchorMin = rect.anchorMax = {0.5f, 1.f};
	rect.SetAnchoredPosition({0, -40});
	EXPECT_NEAR(child.LocalPosition().y, 960 - 40, 1e-4f);

	parentRect.sizeDelta = {1080, 2340};
	ExpectNear2({0, -40}, rect.AnchoredPosition(), 1e-4f, "read after the resize");
	// The top edge has moved from 960 to 2340 / 2 = 1170, and the local y goes with it from 920 to
	// 1130 while the offset stays -40.
	EXPECT_NEAR(child.LocalPosition().y, 1170 - 40, 1e-4f);

	// A sync with nothing changed leaves the position alone.
	rect.SyncWithParent();
	EXPECT_NEAR(child.LocalPosition().y, 1170 - 40, 1e-4f);
}

TEST(RectTransform, ANewParentKeepsTheWorldPositionInsteadOfShifting)
{
	eng::World world;
	eng::SceneObject &a = world.CreateObject("A");
	AddRect(a, {100, 100});
	eng::SceneObject &b = world.CreateObject("B");
	b.SetPosition({500, 0, 0});
	AddRect(b, {300, 300});
	eng::SceneObject &child = world.CreateObject("Child", &a);
	eng::RectTransform &rect = AddRect(child, {10, 10});
	rect.anchorMin = rect.anchorMax = {0, 0};
	rect.SetAnchoredPosition({5, 5});
	const glm::vec3 before = child.Position();

	// Keeps the world position. The sync after it must not take the step from a 100 to a 300 wide
	// parent for a resize, which would shift the child.
	child.SetParent(&b, true);
	rect.SyncWithParent();
	ExpectNear3(before, child.Position(), 1e-4f, "world position after re-parenting");
	// The child stands at (-45, -45) in the world, which is (-545, -45) seen from the new parent.
	// Measured from that parent's corner at (-150, -150), it is anchored at (-395, 105).
	ExpectNear2(glm::vec2(before) - glm::vec2(500, 0) + glm::vec2(150, 150), rect.AnchoredPosition(), 1e-4f,
		"anchored to the new parent's bottom-left");
}

TEST(RectTransform, ContentAnchoredPositionIsAppliedOnLoad)
{
	eng::World world;
	eng::SceneObject &panel = world.CreateObject("Panel");
	AddRect(panel, {600, 300});
	eng::SceneObject &label = world.CreateObject("Label", &panel);
	label.SetLocalPosition({0, 0, 3});
	eng::RectTransform &rect = AddRect(label, {50, 50});
	LoadField(rect, "anchorMin", eng::Json::array({1, 0}));
	LoadField(rect, "anchorMax", eng::Json::array({1, 0}));
	// Both anchors name the parent's bottom-right corner, local (300, -150), so this offset puts
	// the label at (280, -120).
	LoadField(rect, "anchoredPosition", eng::Json::array({-20, 30}));
	world.MakeTemplate(panel);

	// The copy is what gets checked: it must take its place from the loaded fields, while the
	// depth of 3 comes from the object.
	eng::SceneObject &clone = world.Instantiate(panel);
	eng::SceneObject *clonedLabel = clone.FindChild("Label");
	ASSERT_NE(clonedLabel, nullptr);
	ExpectNear3({300 - 20, -150 + 30, 3}, clonedLabel->LocalPosition(), 1e-4f, "clone placed from content");
}

TEST(RectTransform, WorldCornersRunBottomLeftTopLeftTopRightBottomRight)
{
	eng::World world;
	eng::SceneObject &o = world.CreateObject("Box");
	o.SetPosition({100, 50, 4});
	o.SetLocalScale({2, 3, 1});
	// With the pivot at the bottom-left, the object's position is that corner. The scaled size is
	// 80 by 60, so the far corner is at (180, 110).
	AddRect(o, {40, 20}, {0, 0});
	std::array<glm::vec3, 4> corners;
	o.GetComponent<eng::RectTransform>()->GetWorldCorners(corners);
	ExpectNear3({100, 50, 4}, corners[0], 1e-4f, "bottom-left");
	ExpectNear3({100, 110, 4}, corners[1], 1e-4f, "top-left");
	ExpectNear3({180, 110, 4}, corners[2], 1e-4f, "top-right");
	ExpectNear3({180, 50, 4}, corners[3], 1e-4f, "bottom-right");

	// Turned a quarter about z, the order follows the rectangle, not the screen.
	o.SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1)));
	o.SetLocalScale({1, 1, 1});
	// The quarter turn takes local (x, y) to (-y, x): the top-left (0, 20) becomes (-20, 0) and
	// lands at (80, 50).
	o.GetComponent<eng::RectTransform>()->GetWorldCorners(corners);
	ExpectNear3({100, 50, 4}, corners[0], 1e-4f, "turned bottom-left");
	ExpectNear3({80, 50, 4}, corners[1], 1e-4f, "turned top-left");
	ExpectNear3({80, 90, 4}, corners[2], 1e-4f, "turned top-right");
	ExpectNear3({100, 90, 4}, corners[3], 1e-4f, "turned bottom-right");
}

// A point can be mapped to the rectangle's plane and still lie outside the rectangle, so the two
// answers are kept apart. The local point is used only when mapped is true.
struct ScreenPointCase {
	const char *name;
	glm::vec2 screen;
	bool mapped;
	glm::vec2 local;
	bool inside;
};

class ScreenPointInRectangle : public ::testing::Test {
protected:
	void SetUp() override
	{
		world.SetScreenSize({1000, 1000});
		eng::SceneObject &view = world.CreateObject("Camera");
		// The camera looks along positive z, so the target at z 0 is 10 units in front of it.
		view.SetPosition({0, 0, -10});
		camera = view.AddComponent<eng::Camera>();

		eng::SceneObject &o = world.CreateObject("Target");
		o.SetPosition({1, 0, 0});
		rect = &AddRect(o, {2, 2}); // x from 0 to 2 in the world, y from -1 to 1
	}
	void Check(const ScreenPointCase &c)
	{
		// A marker no case expects. When the mapping fails it must still be there exactly, which
		// shows that the output is left untouched.
		glm::vec2 local{-999.f, -999.f};
		const bool mapped = eng::RectTransform::ScreenPointToLocalPointInRectangle(*rect, c.screen, camera, local);
		EXPECT_EQ(mapped, c.mapped) << c.name;
		if(c.mapped)
			ExpectNear2(c.local, local, 1e-3f, c.name);
		else
			ExpectNear2({-999.f, -999.f}, local, 0.f, c.name);
		EXPECT_EQ(eng::RectTransform::RectangleContainsScreenPoint(*rect, c.screen, camera), c.inside) << c.name;
	}
	eng::World world;
	eng::Camera *camera = nullptr;
	eng::RectTransform *rect = nullptr;
};

TEST_F(ScreenPointInRectangle, OrthographicCamera)
{
	camera->orthographic = true;
	camera->orthographicSize = 5.f; // 100 pixels per world unit, centre pixel at world (0, 0)
	// Pixel (690, 590) is world (1.9, 0.9), which is (0.9, 0.9) from the rectangle's centre at (1,
	// 0). The last case shows that the bottom and left edges count as inside.
	const ScreenPointCase cases[] = {
		{"rectangle centre", {600, 500}, true, {0, 0}, true},
		{"inside near the top-right", {690, 590}, true, {0.9f, 0.9f}, true},
		{"just outside on the right", {710, 500}, true, {1.1f, 0}, false},
		{"left of it", {450, 500}, true, {-1.5f, 0}, false},
		{"on the bottom-left edge", {500, 400}, true, {-1, -1}, true},
	};
	for(const ScreenPointCase &c : cases)
		Check(c);
}

TEST_F(ScreenPointInRectangle, PerspectiveCameraAndATurnedRectangle)
{
	camera->fieldOfView = 90.f; // at distance 10 the view is 20 units high: 50 pixels per unit
	// Pixel (595, 520) is 95 and 20 pixels from the centre, so it meets the plane at (1.9, 0.4),
	// or (0.9, 0.4) from the rectangle's centre.
	const ScreenPointCase flat[] = {
		{"rectangle centre", {550, 500}, true, {0, 0}, true},
		{"near its right edge", {595, 520}, true, {0.9f, 0.4f}, true},
		{"above it", {550, 560}, true, {0, 1.2f}, false},
	};
	for(const ScreenPointCase &c : flat)
		Check(c);

	// Seen edge on, the ray never meets the plane.
	rect->Object().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
	// Back at the origin, the turned rectangle's plane contains the camera, and the ray through
	// the centre pixel runs within it.
	rect->Object().SetPosition({0, 0, 0});
	Check({"edge on", {500, 500}, false, {}, false});

	// A rectangle behind the camera is not hit.
	rect->Object().SetRotation(glm::quat(1, 0, 0, 0));
	// The camera is at z -10 and looks the other way. With the turn undone just before, only the
	// position can cause the miss.
	rect->Object().SetPosition({0, 0, -20});
	Check({"behind the camera", {500, 500}, false, {}, false});
}

TEST_F(ScreenPointInRectangle, WithoutACameraScreenPixelsAreWorldUnits)
{
	rect->Object().SetPosition({300, 200, 5});
	// The rectangle now covers x 290 to 310 and y 190 to 210. Pixel (305, 190) is (5, -10) from
	// its centre, and dividing by the scale gives (0.5, -1).
	rect->Object().SetLocalScale({10, 10, 1}); // 20 × 20 pixels
	glm::vec2 local;
	ASSERT_TRUE(eng::RectTransform::ScreenPointToLocalPointInRectangle(*rect, {305, 190}, nullptr, local));
	ExpectNear2({0.5f, -1.f}, local, 1e-4f, "overlay");
	EXPECT_TRUE(eng::RectTransform::RectangleContainsScreenPoint(*rect, {309, 209}, nullptr));
	EXPECT_FALSE(eng::RectTransform::RectangleContainsScreenPoint(*rect, {311, 200}, nullptr));
}

TEST_F(ScreenPointInRectangle, AFlattenedRectangleIsNeverHit)
{
	camera->orthographic = true;
	// A scale of zero cannot be undone, so no local x belongs to a point on the screen and both
	// queries must answer false.
	rect->Object().SetLocalScale({0, 1, 1}); // a scale tween down to nothing
	glm::vec2 local;
	EXPECT_FALSE(eng::RectTransform::ScreenPointToLocalPointInRectangle(*rect, {600, 500}, camera, local));
	EXPECT_FALSE(eng::RectTransform::RectangleContainsScreenPoint(*rect, {600, 500}, camera));
}

} // namespace
