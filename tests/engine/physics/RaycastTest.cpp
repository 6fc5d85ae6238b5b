/*
 * Casts rays at boxes and spheres placed in a small world and checks what comes back: the
 * collider's name, distance, point and normal. Most expected distances are worked out by hand from
 * a face or surface position, so a changed position, size or scale needs its number changed too.
 * Colliders are moved, scaled, removed or added and then queried with no world step in between,
 * which pins down that a raycast sees the current state of the scene and not that of the last
 * step. Invalid input, such as a zero direction or an unknown layer name, must also leave a
 * message in the log.
 */
#include "engine/physics/PhysicsFixture.h"

#include "engine/core/Log.h"

#include <glm/gtc/quaternion.hpp>

namespace {

using physics_test::Near;

// A suite name of its own for these tests. GoogleTest builds the fixture anew for every test, so
// no collider carries over from one to the next.
class RaycastTest : public physics_test::PhysicsFixture {};

// For a miss, distance and normal are never compared, so the tables leave them zero.
struct NearestCase {
	glm::vec3 origin, direction;
	const char *expected; // "" for a miss
	float distance;
	glm::vec3 normal;
};

TEST_F(RaycastTest, TheNearestOfSeveralBoxesWins)
{
	// Made far to near, so creation order cannot decide.
	Box("Far", {0, 0, 9});
	Box("Middle", {0, 0, 6});
	Box("Near", {0, 0, 3});
	Box("Aside", {3, 0, 6});
	// The boxes are unit cubes, so each face lies 0.5 from its centre. From z = 12 looking back,
	// Far's face is at 9.5, giving 2.5; from x = 10, Aside's face is at 3.5, giving 6.5. The ray
	// at y = 0.6 passes just over the tops at 0.5.
	const NearestCase cases[] = {
		{{0, 0, 0}, {0, 0, 1}, "Near", 2.5f, {0, 0, -1}},
		{{0, 0, 12}, {0, 0, -1}, "Far", 2.5f, {0, 0, 1}},
		{{0, 0, 4.5f}, {0, 0, 1}, "Middle", 1.0f, {0, 0, -1}},
		{{0, 0, 0}, {0, 0, 7}, "Near", 2.5f, {0, 0, -1}}, // direction need not be unit length
		{{-5, 0, 6}, {1, 0, 0}, "Middle", 4.5f, {-1, 0, 0}},
		{{10, 0, 6}, {-1, 0, 0}, "Aside", 6.5f, {1, 0, 0}},
		{{0, 3, 6}, {0, -1, 0}, "Middle", 2.5f, {0, 1, 0}},
		{{0, 0.6f, 0}, {0, 0, 1}, "", 0, {}},
		{{0, 0, 0}, {0, 0, -1}, "", 0, {}},
	};
	for(const NearestCase &c : cases)
	{
		SCOPED_TRACE(std::string("towards ") + (c.expected[0] ? c.expected : "nothing"));
		auto hit = Physics().Raycast(c.origin, c.direction);
		// Checked before the hit is read: a failed ASSERT leaves the whole test, and an expected
		// miss moves on to the next case.
		ASSERT_EQ(hit.has_value(), c.expected[0] != 0);
		if(!hit)
			continue;
		EXPECT_EQ(hit->collider->Object().Name(), c.expected);
		EXPECT_NEAR(hit->distance, c.distance, 1e-5f);
		EXPECT_TRUE(Near(hit->normal, c.normal, 1e-5f));
		// Distance is in world units and not in multiples of the direction, so the direction is
		// normalised first. With {0, 0, 7} the point is still at z = 2.5.
		EXPECT_TRUE(Near(hit->point, c.origin + glm::normalize(c.direction) * c.distance, 1e-5f));
		// A box has no triangles or texture coordinates, so these fields must keep their "none"
		// values.
		EXPECT_EQ(hit->triangleIndex, -1);
		EXPECT_EQ(hit->textureCoord2, glm::vec2(0.f));
	}
}

TEST_F(RaycastTest, ARayStartingInsideABoxPassesOnToTheNext)
{
	// Spans -1 to 1 on each axis, so the ray starts at its centre and crosses only its far face on
	// the way out. That crossing must not count as a hit.
	Box("Inside", {0, 0, 0}, glm::vec3(2.f));
	Box("Next", {0, 0, 5});
	EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Next");
}

TEST_F(RaycastTest, LayerMasksChooseWhatIsHit)
{
	const int item = world.LayerIndex("Item");
	const int ignore = world.LayerIndex("Ignore Raycast");
	ASSERT_EQ(ignore, 2);
	// All three boxes lie on one ray in the order Ignored, Scenery, Tile, so the name returned
	// shows the nearest layer the mask lets through.
	Box("Ignored", {0, 0, 2}, glm::vec3(1.f), ignore);
	Box("Scenery", {0, 0, 4}, glm::vec3(1.f), 0);
	Box("Tile", {0, 0, 6}, glm::vec3(1.f), item);
	struct Case {
		uint32_t mask;
		const char *expected;
	} cases[] = {
		{eng::PhysicsSystem::DefaultRaycastLayers, "Scenery"},
		{eng::PhysicsSystem::AllLayers, "Ignored"},
		{Physics().LayerMask({"Item"}), "Tile"},
		{1u << item, "Tile"},
		{Physics().LayerMask({"Item", "Default"}), "Scenery"},
		{Physics().LayerMask({"UI"}), ""},
		{0, ""},
	};
	for(const Case &c : cases)
	{
		SCOPED_TRACE(c.mask);
		EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}, eng::PhysicsSystem::Infinity, c.mask), c.expected);
	}
	// A layer change counts at once.
	world.Find("Tile")->SetLayer(0);
	// Starts at z = 5, short of Tile's face at 5.5. Tile is now on layer 0, so a mask of "Item"
	// alone finds nothing.
	EXPECT_EQ(HitName({0, 0, 5}, {0, 0, 1}, eng::PhysicsSystem::Infinity, Physics().LayerMask({"Item"})), "");
}

TEST_F(RaycastTest, UnknownLayerNamesAddNothingAndAreLogged)
{
	eng::LogCapture log;
	// The known name still contributes its bit when another name in the list is unknown.
	EXPECT_EQ(Physics().LayerMask({"Item", "No Such Layer"}), 1u << world.LayerIndex("Item"));
	EXPECT_TRUE(log.Contains("Unknown layer in a layer mask: No Such Layer"));
}

TEST_F(RaycastTest, MaxDistanceIsRespected)
{
	Box("Box", {0, 0, 3}); // face at 2.5
	struct Case {
		float maxDistance;
		// The limit is tried just to either side of the face, since rounding could decide a test
		// at exactly 2.5. Zero and negative limits hit nothing.
		bool hit;
	} cases[] = {{2.4f, false}, {2.5001f, true}, {2.6f, true}, {100.f, true}, {eng::PhysicsSystem::Infinity, true},
		{0.f, false}, {-1.f, false}};
	for(const Case &c : cases)
	{
		SCOPED_TRACE(c.maxDistance);
		EXPECT_EQ(Physics().Raycast({0, 0, 0}, {0, 0, 1}, c.maxDistance).has_value(), c.hit);
	}
}

TEST_F(RaycastTest, AZeroDirectionIsAnErrorAndHitsNothing)
{
	Box("Box", {0, 0, 0});
	eng::LogCapture log;
	EXPECT_FALSE(Physics().Raycast({0, 0, -5}, {0, 0, 0}));
	EXPECT_TRUE(log.Contains("Raycast needs a finite origin and a direction that is not zero"));
}

// Each way of taking the near box out of play, done in the middle of a frame.
struct RemovalCase {
	// Also becomes the test's name suffix, so it must be unique and hold only letters, digits and
	// spaces.
	const char *name;
	void (*remove)(eng::World &, eng::BoxCollider &);
	void (*restore)(eng::World &, eng::BoxCollider &); // null: cannot come back
	friend void PrintTo(const RemovalCase &c, std::ostream *os) { *os << c.name; }
};

// The parent entries dereference the box's parent, so the test must create the box under one.
const RemovalCase removals[] = {
	{"disabled collider", [](eng::World &, eng::BoxCollider &b) { b.SetEnabled(false); },
		[](eng::World &, eng::BoxCollider &b) { b.SetEnabled(true); }},
	{"inactive object", [](eng::World &, eng::BoxCollider &b) { b.Object().SetActive(false); },
		[](eng::World &, eng::BoxCollider &b) { b.Object().SetActive(true); }},
	{"inactive parent", [](eng::World &, eng::BoxCollider &b) { b.Object().Parent()->SetActive(false); },
		[](eng::World &, eng::BoxCollider &b) { b.Object().Parent()->SetActive(true); }},
	{"destroyed object", [](eng::World &w, eng::BoxCollider &b) { w.Destroy(b.Object()); }, nullptr},
	{"destroyed parent", [](eng::World &w, eng::BoxCollider &b) { w.Destroy(*b.Object().Parent()); }, nullptr},
	{"destroyed collider", [](eng::World &w, eng::BoxCollider &b) { w.Destroy(b); }, nullptr},
	{"made a template", [](eng::World &w, eng::BoxCollider &b) { w.MakeTemplate(*b.Object().Parent()); }, nullptr},
};

class RemovedColliderTest : public RaycastTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovedColliderTest, IsNotHitFromThatMomentOn)
{
	eng::SceneObject &holder = world.CreateObject("Holder");
	eng::BoxCollider &nearBox = Box("Near", {0, 0, 3}, glm::vec3(1.f), 0, &holder);
	Box("Far", {0, 0, 6});
	// The box goes through one full step first, so the removal hits a collider already in play.
	world.Step(1 / 60.f);
	ASSERT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Near");

	GetParam().remove(world, nearBox);
	EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Far"); // the same frame, before any step
	world.Step(1 / 60.f);
	EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Far");
	// After a destroying case nearBox may no longer be used; those entries have no restore
	// function, which keeps this block from touching it.
	if(GetParam().restore)
	{
		GetParam().restore(world, nearBox);
		EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Near");
	}
}

INSTANTIATE_TEST_SUITE_P(Removals, RemovedColliderTest, ::testing::ValuesIn(removals),
	[](const ::testing::TestParamInfo<RemovalCase> &info) {
		// GoogleTest accepts only letters, digits and underscores in parameter names, so "inactive
		// parent" becomes "inactive_parent".
		std::string name = info.param.name;
		for(char &ch : name)
			if(ch == ' ')
				ch = '_';
		return name;
	});

TEST_F(RaycastTest, AColliderAddedToALiveObjectIsHitAtOnce)
{
	Box("Far", {0, 0, 6});
	world.Step(1 / 60.f);
	Box("Late", {0, 0, 3});
	EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Late");
}

TEST_F(RaycastTest, MovedObjectsAreHitAtTheirNewPlace)
{
	eng::SceneObject &parent = world.CreateObject("Parent");
	eng::BoxCollider &box = Box("Box", {0, 0, 5}, glm::vec3(1.f), 0, &parent);
	ASSERT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Box");

	box.Object().SetPosition({4, 0, 5});
	EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "");
	EXPECT_EQ(HitName({4, 0, 0}, {0, 0, 1}), "Box");

	// Moving the parent carries the child's collider along.
	parent.SetPosition({0, 10, 0});
	EXPECT_EQ(HitName({4, 0, 0}, {0, 0, 1}), "");
	auto hit = Physics().Raycast({4, 10, 0}, {0, 0, 1});
	ASSERT_TRUE(hit);
	EXPECT_NEAR(hit->distance, 4.5f, 1e-5f);

	// Turning it 45 degrees about y shows an edge to the ray, and a slanted face beside it.
	box.Object().SetRotation(glm::angleAxis(glm::radians(45.f), glm::vec3(0, 1, 0)));
	hit = Physics().Raycast({4, 10, 0}, {0, 0, 1});
	ASSERT_TRUE(hit);
	// Half the diagonal of a unit square is sqrt(0.5), about 0.707, so the edge faces the ray at
	// about 4.293.
	EXPECT_NEAR(hit->distance, 5 - std::sqrt(0.5f), 1e-5f);
	hit = Physics().Raycast({4.2f, 10, 0}, {0, 0, 1});
	ASSERT_TRUE(hit);
	EXPECT_TRUE(Near(hit->normal, glm::normalize(glm::vec3(1, 0, -1)), 1e-5f));
	// On a 45 degree face, moving 0.2 sideways puts the surface 0.2 further away.
	EXPECT_NEAR(hit->distance, 5 - std::sqrt(0.5f) + 0.2f, 1e-5f);
}

struct ScaleCase {
	const char *name;
	glm::vec3 parentScale, scale, center, size;
	glm::vec3 origin, direction;
	float distance;
};

TEST_F(RaycastTest, ScaledBoxesAreHitAtTheirScaledFaces)
{
	// The box sits at z = 5 in every case, and the distance is its scaled centre less half its
	// scaled depth. For "centre scales too", the centre moves 1 × 2 to z = 7 and half the depth is
	// 1, giving 6. A negative scale counts by its size, and a zero scale leaves a flat face at 5.
	const ScaleCase cases[] = {
		{"long in z", {1, 1, 1}, {1, 1, 4}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 3.f},
		{"wide in x, from the side", {1, 1, 1}, {3, 1, 1}, {0, 0, 0}, {1, 1, 1}, {-10, 0, 5}, {1, 0, 0}, 8.5f},
		{"scaled by the parent", {2, 2, 2}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 4.f},
		{"mirrored", {1, 1, 1}, {1, 1, -2}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 4.f},
		{"centre scales too", {1, 1, 1}, {2, 2, 2}, {0, 0, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 6.f},
		{"size and scale", {1, 1, 1}, {1, 1, 0.5f}, {0, 0, 0}, {1, 1, 4}, {0, 0, 0}, {0, 0, 1}, 4.f},
		{"thin as paper", {1, 1, 1}, {1, 1, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 5.f},
	};
	for(const ScaleCase &c : cases)
	{
		SCOPED_TRACE(c.name);
		// A world per case, so boxes from earlier rows cannot stand in the ray's way.
		eng::World fresh;
		eng::SceneObject &parent = fresh.CreateObject("Parent");
		parent.SetLocalScale(c.parentScale);
		eng::SceneObject &o = fresh.CreateObject("Box", &parent);
		// This is a world position: under a parent scaled by 2 the box still sits at z = 5, hence
		// 5 - 1 = 4 in that row.
		o.SetPosition({0, 0, 5});
		o.SetLocalScale(c.scale);
		auto *box = o.AddComponent<eng::BoxCollider>();
		box->center = c.center;
		box->size = c.size;
		auto hit = fresh.System<eng::PhysicsSystem>().Raycast(c.origin, c.direction);
		ASSERT_TRUE(hit);
		EXPECT_NEAR(hit->distance, c.distance, 1e-5f);
		// Every ray runs along an axis with unit length and meets a face head on, so the normal is
		// the reversed direction, for the mirrored box too.
		EXPECT_TRUE(Near(hit->normal, -c.direction, 1e-5f));
	}
}

TEST_F(RaycastTest, ScaleChangesCountAtOnce)
{
	eng::BoxCollider &box = Box("Box", {0, 0, 5});
	ASSERT_EQ(HitName({1, 0, 0}, {0, 0, 1}), "");
	// The ray at x = 1 misses the unit box, whose side is at 0.5. Scale 3 moves the side to 1.5,
	// and a size of 0.2 brings it back to 0.3.
	box.Object().SetLocalScale({3, 1, 1});
	EXPECT_EQ(HitName({1, 0, 0}, {0, 0, 1}), "Box");
	box.size = {0.2f, 1, 1};
	EXPECT_EQ(HitName({1, 0, 0}, {0, 0, 1}), "");
}

TEST_F(RaycastTest, SpheresAreHitOnTheirSurfaceAndScaleByTheLargestFactor)
{
	eng::SphereCollider &sphere = Sphere("Ball", {0, 0, 5}, 1.f);
	auto hit = Physics().Raycast({0, 0, 0}, {0, 0, 1});
	ASSERT_TRUE(hit);
	EXPECT_NEAR(hit->distance, 4.f, 1e-5f);
	EXPECT_TRUE(Near(hit->normal, {0, 0, -1}, 1e-5f));

	// Off centre: the normal leans away from the axis.
	hit = Physics().Raycast({0.6f, 0, 0}, {0, 0, 1});
	ASSERT_TRUE(hit);
	// At 0.6 off the axis of a unit sphere, the surface lies sqrt(1 - 0.36) = 0.8 in front of the
	// centre.
	EXPECT_NEAR(hit->distance, 5 - 0.8f, 1e-5f);
	EXPECT_TRUE(Near(hit->normal, {0.6f, 0, -0.8f}, 1e-5f));

	sphere.Object().SetLocalScale({1, 3, 0.5f});
	sphere.center = {0, 0, -1}; // scaled by 0.5 in z
	// The largest factor, 3 in y, scales the radius in all directions, while the centre scales per
	// axis: 5 - 1 × 0.5 = 4.5. From z = -10 the surface is then 11.5 away.
	EXPECT_NEAR(sphere.WorldRadius(), 3.f, 1e-6f);
	hit = Physics().Raycast({0, 0, -10}, {0, 0, 1});
	ASSERT_TRUE(hit);
	EXPECT_NEAR(hit->distance, 10 + 4.5f - 3.f, 1e-4f);
}

TEST_F(RaycastTest, TheRayStructGivesTheSameHit)
{
	Box("Box", {0, 0, 3});
	auto hit = Physics().Raycast(eng::Ray{{0, 0, 0}, {0, 0, 1}}, 10.f, eng::PhysicsSystem::DefaultRaycastLayers);
	ASSERT_TRUE(hit);
	EXPECT_NEAR(hit->distance, 2.5f, 1e-5f);
}

} // namespace
