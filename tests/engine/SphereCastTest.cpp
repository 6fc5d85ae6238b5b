#include "PhysicsFixture.h"

#include <algorithm>

namespace {

using physics_test::MakeTestQuad;
using physics_test::Near;

class SphereCastTest : public physics_test::PhysicsFixture {
protected:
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
	Box("Third", {0, 0, 9});
	Box("First", {0, 0, 3});
	Box("Second", {0, 0, 6});
	Box("Grazed", {0.9f, 0, 12}); // its near edge, at x 0.4, lies inside the sphere's reach
	Sphere("Ball", {0, -0.8f, 15}, 0.5f);
	Box("Wide of it", {1.1f, 0, 15}); // 0.6 from the path
	Box("Beyond reach", {0, 0, 30});
	Box("Behind", {0, 0, -3});

	auto hits = Physics().SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 20.f);
	const std::vector<std::string> expected = {"First", "Second", "Third", "Grazed", "Ball"};
	ASSERT_EQ(Names(hits), expected);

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
	EXPECT_NEAR(hits[1].distance, 5000 - 0.5f - 0.25f, 0.01f);
}

TEST_F(SphereCastTest, LayerMasksAndRemovedCollidersAreHonoured)
{
	const int item = world.LayerIndex("Item");
	Box("Tile", {0, 0, 3}, glm::vec3(1.f), item);
	Box("Ignored", {0, 0, 6}, glm::vec3(1.f), 2);
	eng::BoxCollider &gone = Box("Gone", {0, 0, 9});
	Box("Scenery", {0, 0, 12});
	world.Destroy(gone.Object());

	EXPECT_EQ(Names(Physics().SphereCastAll({0, 0, 0}, 0.3f, {0, 0, 1})), (std::vector<std::string>{"Tile", "Scenery"}));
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

	auto hits = Physics().SphereCastAll(ray->point, 0.4f, {0, 0, 1});
	const std::vector<std::string> expected = {"Struck", "Neighbour", "Behind"};
	ASSERT_EQ(Names(hits), expected);
	EXPECT_EQ(hits[0].distance, 0.f);
	EXPECT_TRUE(Near(hits[0].normal, {0, 0, -1}, 1e-4f));
	EXPECT_NEAR(hits[0].point.z, 2.5f, 1e-3f);
	EXPECT_EQ(hits[1].distance, 0.f);
	// The neighbour's left face (x 0.3) is the nearest part of it to the centre.
	EXPECT_TRUE(Near(hits[1].normal, {-1, 0, 0}, 1e-3f));
	EXPECT_NEAR(hits[1].point.x, 0.3f, 1e-3f);
	EXPECT_NEAR(hits[2].distance, 5.5f - 2.5f - 0.4f, 1e-4f);
}

TEST_F(SphereCastTest, MeshHitsCarryTheirSecondUvSet)
{
	eng::SceneObject &o = world.CreateObject("Quad");
	o.SetPosition({0, 0, 5});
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

TEST_F(SphereCastTest, TheOutListIsClearedAndRefilled)
{
	Box("Box", {0, 0, 3});
	std::vector<eng::RaycastHit> hits(5);
	EXPECT_EQ(Physics().SphereCastAll({0, 0, 0}, 0.2f, {0, 0, 1}, 10.f, eng::PhysicsSystem::AllLayers, hits), 1u);
	ASSERT_EQ(hits.size(), 1u);
	EXPECT_EQ(Physics().SphereCastAll({0, 0, 0}, 0.2f, {0, 0, -1}, 10.f, eng::PhysicsSystem::AllLayers, hits), 0u);
	EXPECT_TRUE(hits.empty());
}

} // namespace
