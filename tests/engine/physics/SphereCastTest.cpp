/*
 * Drives the physics system's sphere sweep through small scenes of boxes, balls and meshes and
 * compares the hits with values worked out by hand. A scene is built first, then SphereCastAll
 * runs and its hits are matched by object name, order, distance, contact point and normal. The
 * sweeps start at a given centre, and a reported distance is how far that centre travels before
 * the sphere touches. Mesh sweeps are checked against exact geometry, and once more against a box
 * collider of the same shape. Results that involve Bullet's rounded box edges get wider tolerances
 * than the others.
 */
#include "engine/physics/PhysicsFixture.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace {

using physics_test::MakeTestQuad;
using physics_test::Near;

class SphereCastTest : public physics_test::PhysicsFixture {
protected:
	// Turns hits into object names in the order received, so one comparison checks both which
	// colliders were found and how they were sorted. A hit without a collider becomes "?" instead
	// of being dereferenced.
	std::vector<std::string> Names(const std::vector<eng::RaycastHit> &hits)
	{
		std::vector<std::string> names;
		for(const eng::RaycastHit &h : hits)
			names.push_back(h.collider ? h.collider->Object().Name() : "?");
		return names;
	}
};

TEST_F(SphereCastTest, ASweepReportsEveryColliderAlongItsPathOnceNearestFirst)
{
	// The boxes are created out of order along z, so a result left in creation order fails the
	// comparison.
	Box("Third", {0, 0, 9});
	Box("First", {0, 0, 3});
	Box("Second", {0, 0, 6});
	Box("Grazed", {0.9f, 0, 12}); // its near edge, at x 0.4, lies inside the sphere's reach
	// The centres are 0.8 apart across the path and touch when 1 apart, so the gap along z is
	// sqrt(1 - 0.64) = 0.6. The sweep therefore stops at 14.4, and the contact lies halfway
	// between the centres at (0, -0.4, 14.7).
	Sphere("Ball", {0, -0.8f, 15}, 0.5f);
	Box("Wide of it", {1.1f, 0, 15}); // 0.6 from the path
	// Its front face is at z 29.5, so the sphere would touch it after 29 units, past the limit of
	// 20.
	Box("Beyond reach", {0, 0, 30});
	Box("Behind", {0, 0, -3});

	auto hits = Physics().SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 20.f);
	const std::vector<std::string> expected = {"First", "Second", "Third", "Grazed", "Ball"};
	// Must be an ASSERT: the loop below indexes expected and want by hit number, and a surplus hit
	// would read past their ends.
	ASSERT_EQ(Names(hits), expected);

	// Rows are in the order of the expected names. For Grazed, the edge is 0.4 to the side of the
	// path, so the sphere touches it sqrt(0.25 - 0.16) = 0.3 before z 11.5, at 11.2. The normal
	// points from the contact to the sphere's centre: (-0.4, 0, -0.3) / 0.5.
	struct Expected {
		float distance, tolerance;
		glm::vec3 point, normal;
	} want[] = {
		{2.f, 1e-4f, {0, 0, 2.5f}, {0, 0, -1}},
		{5.f, 1e-4f, {0, 0, 5.5f}, {0, 0, -1}},
		{8.f, 1e-4f, {0, 0, 8.5f}, {0, 0, -1}},
		// Touching an edge: Bullet rounds box edges by a few hundredths.
		{11.2f, 0.03f, {0.4f, 0, 11.5f}, {-0.8f, 0, -0.6f}},
		// Two spheres: their centres are 1 apart when they touch.
		{15 - 0.6f, 1e-3f, {0, -0.4f, 14.7f}, {0, 0.8f, -0.6f}},
	};
	for(size_t i = 0; i < hits.size(); ++i)
	{
		SCOPED_TRACE(expected[i]);
		EXPECT_NEAR(hits[i].distance, want[i].distance, want[i].tolerance);
		// Point and normal get at least 0.002 and 0.003 of slack. For the rounded edge, with its
		// tolerance of 0.03, that grows to 0.06 and 0.09.
		EXPECT_TRUE(Near(hits[i].point, want[i].point, std::max(want[i].tolerance, 1e-3f) * 2));
		EXPECT_TRUE(Near(hits[i].normal, want[i].normal, std::max(want[i].tolerance, 1e-3f) * 3));
		EXPECT_NEAR(glm::length(hits[i].normal), 1.f, 1e-4f);
	}
}

TEST_F(SphereCastTest, WithoutALimitTheSweepReachesTheFurthestCollider)
{
	Box("Near", {0, 0, 3});
	Box("Very far", {0, 0, 5000});
	auto hits = Physics().SphereCastAll({0, 0, 0}, 0.25f, {0, 0, 1});
	const std::vector<std::string> expected = {"Near", "Very far"};
	ASSERT_EQ(Names(hits), expected);
	// The front face is half a unit before the box's centre and the sphere touches one radius
	// earlier, which gives 4999.25.
	EXPECT_NEAR(hits[1].distance, 5000 - 0.5f - 0.25f, 0.01f);
}

TEST_F(SphereCastTest, LayerMasksAndRemovedCollidersAreHonoured)
{
	const int item = world.LayerIndex("Item");
	Box("Tile", {0, 0, 3}, glm::vec3(1.f), item);
	// Layer 2 is left out by the default mask and comes back with AllLayers in the last check.
	Box("Ignored", {0, 0, 6}, glm::vec3(1.f), 2);
	eng::BoxCollider &gone = Box("Gone", {0, 0, 9});
	Box("Scenery", {0, 0, 12});
	// The test does not step the world between this call and the sweeps, so a destroyed collider
	// has to drop out of queries at once.
	world.Destroy(gone.Object());

	EXPECT_EQ(Names(Physics().SphereCastAll({0, 0, 0}, 0.3f, {0, 0, 1})),
		(std::vector<std::string>{"Tile", "Scenery"}));
	EXPECT_EQ(Names(Physics().SphereCastAll({0, 0, 0}, 0.3f, {0, 0, 1}, eng::PhysicsSystem::Infinity,
				  Physics().LayerMask({"Item"}))),
		std::vector<std::string>{"Tile"});
	EXPECT_EQ(Names(Physics().SphereCastAll({0, 0, 0}, 0.3f, {0, 0, 1}, eng::PhysicsSystem::Infinity,
				  eng::PhysicsSystem::AllLayers)),
		(std::vector<std::string>{"Tile", "Ignored", "Scenery"}));
}

// A sweep that starts where a ray struck a surface, as painting does: the
// struck collider overlaps the sphere at once and is reported at distance 0
// with its own surface normal; the others follow.
TEST_F(SphereCastTest, InitialOverlapsComeFirstAtDistanceZeroWithTheirSurfaceNormal)
{
	Box("Struck", {0, 0, 3});
	Box("Neighbour", {0.8f, 0, 2.5f}); // its left face lies 0.3 from the sphere's centre
	Box("Behind", {0, 0, 6});
	auto ray = Physics().Raycast({0, 0, 0}, {0, 0, 1});
	ASSERT_TRUE(ray);
	ASSERT_EQ(ray->collider->Object().Name(), "Struck");

	// The sweep starts at (0, 0, 2.5), on the front face of Struck, and Neighbour's left face is
	// 0.3 away with a radius of 0.4. Both are overlaps at distance 0, so distance alone does not
	// settle their order.
	auto hits = Physics().SphereCastAll(ray->point, 0.4f, {0, 0, 1});
	const std::vector<std::string> expected = {"Struck", "Neighbour", "Behind"};
	ASSERT_EQ(Names(hits), expected);
	EXPECT_EQ(hits[0].distance, 0.f);
	// The centre lies on the surface itself, so no direction runs from the contact to the centre.
	// The normal has to come from the face.
	EXPECT_TRUE(Near(hits[0].normal, {0, 0, -1}, 1e-4f));
	EXPECT_NEAR(hits[0].point.z, 2.5f, 1e-3f);
	EXPECT_EQ(hits[1].distance, 0.f);
	// The neighbour's left face (x 0.3) is the nearest part of it to the centre.
	EXPECT_TRUE(Near(hits[1].normal, {-1, 0, 0}, 1e-3f));
	EXPECT_NEAR(hits[1].point.x, 0.3f, 1e-3f);
	// Distances count from the sweep's start, not from the ray's: the face at 5.5 less the start
	// at 2.5 and the radius of 0.4 is 2.6.
	EXPECT_NEAR(hits[2].distance, 5.5f - 2.5f - 0.4f, 1e-4f);
}

TEST_F(SphereCastTest, MeshHitsCarryTheirSecondUvSet)
{
	eng::SceneObject &o = world.CreateObject("Quad");
	o.SetPosition({0, 0, 5});
	// The scale takes local (0.5, -0.5) to world (1, -1.5), which is where both sweeps below are
	// aimed.
	o.SetLocalScale({2, 3, 1});
	o.AddComponent<eng::MeshCollider>()->SetMesh(MakeTestQuad());

	// Aimed at local (0.5, -0.5): the sphere's front touches the plane there.
	auto hits = Physics().SphereCastAll({1, -1.5f, 0}, 0.5f, {0, 0, 1});
	ASSERT_EQ(hits.size(), 1u);
	EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
	EXPECT_TRUE(Near(hits[0].point, {1, -1.5f, 5}, 1e-3f));
	EXPECT_TRUE(Near(hits[0].normal, {0, 0, -1}, 1e-3f));
	EXPECT_EQ(hits[0].triangleIndex, 0);
	EXPECT_TRUE(Near(hits[0].textureCoord2, {0.675f, 0.275f}, 1e-3f));

	// Started on the surface: an overlap, with the same surface values.
	hits = Physics().SphereCastAll({1, -1.5f, 5}, 0.5f, {0, 0, 1});
	ASSERT_EQ(hits.size(), 1u);
	EXPECT_EQ(hits[0].distance, 0.f);
	EXPECT_EQ(hits[0].triangleIndex, 0);
	EXPECT_TRUE(Near(hits[0].textureCoord2, {0.675f, 0.275f}, 1e-3f));
}

// The test quad at z = 5, stretched to x in [-2, 2], y in [-3, 3].
struct MeshSweepCase {
	// Shown by SCOPED_TRACE, so a failure inside the loop tells which row it belongs to.
	const char *name;
	glm::vec3 origin, direction;
	// When false, the distance, point and normal of the row are not looked at.
	bool hit;
	float distance;
	glm::vec3 point, normal;
};

TEST_F(SphereCastTest, MeshSweepsTouchFacesEdgesAndCornersExactly)
{
	eng::SceneObject &o = world.CreateObject("Quad");
	o.SetPosition({0, 0, 5});
	o.SetLocalScale({2, 3, 1});
	o.AddComponent<eng::MeshCollider>()->SetMesh(MakeTestQuad());
	// The path runs 0.2 outside the corner on both axes, a squared offset of 0.08. With a squared
	// radius of 0.25 the centre is sqrt(0.17), about 0.412, short of the plane when the sphere
	// touches.
	const float cornerDepth = std::sqrt(0.25f - 0.08f);
	// The radius is 0.5 throughout. Slanting: the centre must rise from z 2 to 4.5, and 2.5 units
	// of depth at 45 degrees make a path of 2.5 * sqrt(2). Edge: 0.3 to the side leaves sqrt(0.25
	// - 0.09) = 0.4, so 5 - 0.4 = 4.6. Alongside: 0.4 off the plane, the centre stops 0.3 before
	// the edge at x -2, having gone from -3 to -2.3. The face row from behind shows that both
	// sides are solid and that the normal turns towards the sphere.
	const MeshSweepCase cases[] = {
		{"face", {0.5f, 1, 0}, {0, 0, 1}, true, 4.5f, {0.5f, 1, 5}, {0, 0, -1}},
		{"face from behind", {0.5f, 1, 9}, {0, 0, -1}, true, 3.5f, {0.5f, 1, 5}, {0, 0, 1}},
		{"face, slanting", {-3, 0, 2}, glm::normalize(glm::vec3(1, 0, 1)), true, 2.5f * std::sqrt(2.f), {-0.5f, 0, 5},
			{0, 0, -1}},
		{"edge", {2.3f, 0, 0}, {0, 0, 1}, true, 4.6f, {2, 0, 5}, {0.6f, 0, -0.8f}},
		{"corner", {2.2f, 3.2f, 0}, {0, 0, 1}, true, 5 - cornerDepth, {2, 3, 5},
			glm::vec3(0.2f, 0.2f, -cornerDepth) / 0.5f},
		{"wide of the edge", {2.6f, 0, 0}, {0, 0, 1}, false, 0, {}, {}},
		{"alongside the plane", {-3, 0, 5.4f}, {1, 0, 0}, true, 0.7f, {-2, 0, 5}, {-0.6f, 0, 0.8f}},
	};
	for(const MeshSweepCase &c : cases)
	{
		SCOPED_TRACE(c.name);
		auto hits = Physics().SphereCastAll(c.origin, 0.5f, c.direction);
		ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
		if(!c.hit)
			continue;
		EXPECT_NEAR(hits[0].distance, c.distance, 1e-4f);
		EXPECT_TRUE(Near(hits[0].point, c.point, 1e-4f));
		EXPECT_TRUE(Near(hits[0].normal, c.normal, 1e-4f));
	}
}

TEST_F(SphereCastTest, MeshOverlapsReportTheNearestSurfacePoint)
{
	eng::SceneObject &o = world.CreateObject("Quad");
	o.SetPosition({0, 0, 5});
	o.SetLocalScale({2, 3, 1});
	o.AddComponent<eng::MeshCollider>()->SetMesh(MakeTestQuad());
	struct Case {
		glm::vec3 centre, point, normal;
	} cases[] = {
		{{1, -1.5f, 4.8f}, {1, -1.5f, 5}, {0, 0, -1}}, // in front of the face
		{{1, -1.5f, 5.2f}, {1, -1.5f, 5}, {0, 0, 1}},  // behind it
		{{2.3f, 0, 5}, {2, 0, 5}, {1, 0, 0}},          // beside the edge, in the plane
	};
	for(const Case &c : cases)
	{
		// A reach of 0 leaves a plain overlap test at the centre, so these hits come from
		// closeness and not from movement.
		auto hits = Physics().SphereCastAll(c.centre, 0.5f, {0, 1, 0}, 0.f);
		ASSERT_EQ(hits.size(), 1u);
		EXPECT_EQ(hits[0].distance, 0.f);
		EXPECT_TRUE(Near(hits[0].point, c.point, 1e-5f));
		EXPECT_TRUE(Near(hits[0].normal, c.normal, 1e-5f));
	}
	// The quad's edge is at x 2, so the centre is 0.6 away and a radius of 0.5 does not reach it.
	EXPECT_TRUE(Physics().SphereCastAll({2.6f, 0, 5}, 0.5f, {0, 1, 0}, 0.f).empty());
}

// A unit cube made of triangles answers sweeps as a box collider of the
// same place does (two independent answers: ours against Bullet's).
TEST_F(SphereCastTest, AMeshCubeAndABoxColliderAgree)
{
	auto cube = std::make_shared<eng::Mesh>();
	// Bits 0, 1 and 2 of the index choose the side in x, y and z: vertex 5, binary 101, is (0.5,
	// -0.5, 0.5). The triangle list below relies on this numbering and spends two triangles on
	// each of the six faces.
	for(int i = 0; i < 8; ++i)
		cube->vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
	cube->submeshes = {
		{0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3}};
	eng::SceneObject &meshObject = world.CreateObject("Mesh cube");
	meshObject.SetPosition({0, 0, 5});
	meshObject.SetRotation(glm::angleAxis(glm::radians(30.f), glm::normalize(glm::vec3(1, 2, 0))));
	meshObject.SetLocalScale({2, 1, 1.5f});
	meshObject.AddComponent<eng::MeshCollider>()->SetMesh(cube);
	eng::SceneObject &boxObject = world.CreateObject("Box");
	boxObject.SetPosition({0, 0, 5});
	// Rotation and scale are read back from the mesh object so that the two shapes cannot drift
	// apart when one is edited.
	boxObject.SetRotation(meshObject.Rotation());
	boxObject.SetLocalScale(meshObject.LocalScale());
	boxObject.AddComponent<eng::BoxCollider>();
	// The two shapes fill the same space, so layers keep their answers apart. The mesh object is
	// not given a layer here, and the test counts on it being on layer 0.
	const uint32_t meshOnly = 1u << 0, boxOnly = 1u << 1;
	boxObject.SetLayer(1);

	for(float x : {-1.4f, -0.8f, 0.f, 0.3f, 0.9f, 1.5f})
		for(float y : {-1.f, 0.f, 0.7f})
		{
			SCOPED_TRACE(::testing::Message() << "x " << x << ", y " << y);
			auto mesh = Physics().SphereCastAll({x, y, 0}, 0.3f, {0, 0, 1}, 20.f, meshOnly);
			auto box = Physics().SphereCastAll({x, y, 0}, 0.3f, {0, 0, 1}, 20.f, boxOnly);
			// Near the rim both sweeps may miss. That counts as agreement, and the row ends there
			// because there is no first hit to compare.
			ASSERT_EQ(mesh.size(), box.size());
			if(mesh.empty())
				continue;
			// Bullet rounds the box's edges by its margin (at most 0.04).
			EXPECT_NEAR(mesh[0].distance, box[0].distance, 0.04f);
			EXPECT_TRUE(Near(mesh[0].point, box[0].point, 0.06f));
		}
}

TEST_F(SphereCastTest, TheOutListIsClearedAndRefilled)
{
	Box("Box", {0, 0, 3});
	// Starts with five leftover entries, so a sweep that appended would end with six instead of
	// one.
	std::vector<eng::RaycastHit> hits(5);
	EXPECT_EQ(Physics().SphereCastAll({0, 0, 0}, 0.2f, {0, 0, 1}, 10.f, eng::PhysicsSystem::AllLayers, hits), 1u);
	ASSERT_EQ(hits.size(), 1u);
	// Sweeps away from the box: the hit from the call before must not survive an empty result.
	EXPECT_EQ(Physics().SphereCastAll({0, 0, 0}, 0.2f, {0, 0, -1}, 10.f, eng::PhysicsSystem::AllLayers, hits), 0u);
	EXPECT_TRUE(hits.empty());
}

} // namespace
