#include "engine/physics/PhysicsFixture.h"

#include "engine/core/Log.h"

#include <glm/gtc/quaternion.hpp>

namespace {

using physics_test::MakeTestQuad;
using physics_test::Near;

class MeshColliderTest : public physics_test::PhysicsFixture {
protected:
	// The test quad at (0, 0, 5), stretched to 2 × 3 in x and y.
	eng::MeshCollider &Quad(std::shared_ptr<eng::Mesh> mesh = MakeTestQuad())
	{
		eng::SceneObject &o = world.CreateObject("Quad");
		o.SetPosition({0, 0, 5});
		o.SetLocalScale({2, 3, 1});
		auto *collider = o.AddComponent<eng::MeshCollider>();
		collider->SetMesh(std::move(mesh));
		return *collider;
	}
};

// Points in the quad's own space; the expected values were worked out by
// hand from the corners' second UV set (see MakeTestQuad).
struct SurfaceCase {
	glm::vec2 local;
	int triangle;
	glm::vec2 uv2;
};

const SurfaceCase surfaceCases[] = {
	{{0.5f, -0.5f}, 0, {0.675f, 0.275f}}, // weights 0.25, 0.5, 0.25 on corners 0, 1, 2
	{{0.9f, -0.9f}, 0, {0.855f, 0.135f}}, // near corner 1
	{{-0.5f, 0.5f}, 1, {0.325f, 0.675f}}, // weights 0.25, 0.25, 0.5 on corners 0, 2, 3
	{{0.0f, 0.5f}, 1, {0.475f, 0.625f}},  // weights 0.25, 0.5, 0.25 on corners 0, 2, 3
	{{-0.6f, -0.6f}, -1, {0.24f, 0.30f}}, // on the shared diagonal: either triangle gives 0.8 c0 + 0.2 c2
};

TEST_F(MeshColliderTest, HitsReportTheSecondUvSetOfTheHitTriangle)
{
	Quad();
	for(const SurfaceCase &c : surfaceCases)
	{
		SCOPED_TRACE(::testing::Message() << "at (" << c.local.x << ", " << c.local.y << ")");
		const glm::vec3 world(c.local.x * 2, c.local.y * 3, 5);
		for(float side : {-1.f, 1.f}) // from in front and from behind: both sides are hit
		{
			const glm::vec3 origin = world + glm::vec3(0, 0, 5 * side);
			auto hit = Physics().Raycast(origin, {0, 0, -side});
			ASSERT_TRUE(hit);
			EXPECT_EQ(hit->collider->Object().Name(), "Quad");
			EXPECT_NEAR(hit->distance, 5.f, 1e-4f);
			EXPECT_TRUE(Near(hit->point, world, 1e-4f));
			EXPECT_TRUE(Near(hit->normal, {0, 0, side}, 1e-5f));
			EXPECT_TRUE(Near(hit->textureCoord2, c.uv2, 1e-5f));
			EXPECT_TRUE(Near(hit->textureCoord, (c.local + 1.f) * 0.5f, 1e-5f));
			if(c.triangle >= 0)
			{
				EXPECT_EQ(hit->triangleIndex, c.triangle);
			}
		}
	}
	EXPECT_FALSE(Physics().Raycast({2.1f, 0, 0}, {0, 0, 1})); // just past the stretched edge
}

TEST_F(MeshColliderTest, TurnedMeshesAreHitWhereTheyNowLie)
{
	eng::MeshCollider &quad = Quad();
	// Half a turn about y: local +x now points to world -x.
	quad.Object().SetRotation(glm::angleAxis(glm::radians(180.f), glm::vec3(0, 1, 0)));
	auto hit = Physics().Raycast({-1, -1.5f, 0}, {0, 0, 1}); // local (0.5, -0.5)
	ASSERT_TRUE(hit);
	EXPECT_EQ(hit->triangleIndex, 0);
	EXPECT_TRUE(Near(hit->textureCoord2, {0.675f, 0.275f}, 1e-5f));
}

TEST_F(MeshColliderTest, SettingTheMeshAgainRebuildsFromItsCurrentVertices)
{
	auto mesh = MakeTestQuad();
	eng::MeshCollider &quad = Quad(mesh);
	ASSERT_NEAR(Physics().Raycast({0, 0, 0}, {0, 0, 1})->distance, 5.f, 1e-4f);
	EXPECT_EQ(quad.TriangleCount(), 2u);

	// A new pose baked into the same mesh: the collider keeps its own copy until told.
	for(glm::vec3 &v : mesh->vertices)
		v.z = 2;
	EXPECT_NEAR(Physics().Raycast({0, 0, 0}, {0, 0, 1})->distance, 5.f, 1e-4f);

	quad.SetMesh(nullptr);
	EXPECT_FALSE(Physics().Raycast({0, 0, 0}, {0, 0, 1}));
	EXPECT_EQ(quad.TriangleCount(), 0u);
	quad.SetMesh(mesh);
	auto hit = Physics().Raycast({0, 0, 0}, {0, 0, 1});
	ASSERT_TRUE(hit);
	EXPECT_NEAR(hit->distance, 7.f, 1e-4f);
}

TEST_F(MeshColliderTest, AnotherMeshOrANewVersionIsPickedUpWithoutBeingTold)
{
	eng::MeshCollider &quad = Quad();
	ASSERT_TRUE(Physics().Raycast({0, 0, 0}, {0, 0, 1}));

	// Another mesh: only its lower-right triangle.
	auto half = MakeTestQuad(1.f);
	half->submeshes = {{0, 1, 2}};
	quad.sharedMesh = half;
	EXPECT_FALSE(Physics().Raycast({-1, 1.5f, 0}, {0, 0, 1}));
	auto hit = Physics().Raycast({1, -1.5f, 0}, {0, 0, 1});
	ASSERT_TRUE(hit);
	EXPECT_NEAR(hit->distance, 6.f, 1e-4f);

	// The same mesh, changed and marked so.
	half->submeshes = {{0, 2, 3}};
	half->MarkChanged();
	EXPECT_TRUE(Physics().Raycast({-1, 1.5f, 0}, {0, 0, 1}));
	EXPECT_FALSE(Physics().Raycast({1, -1.5f, 0}, {0, 0, 1}));
}

TEST_F(MeshColliderTest, AllSubMeshesCountAndTriangleIndicesRunOnAcrossThem)
{
	auto mesh = MakeTestQuad();
	mesh->submeshes = {{0, 1, 2}, {0, 2, 3}};
	Quad(mesh);
	auto hit = Physics().Raycast({-1, 1.5f, 0}, {0, 0, 1});
	ASSERT_TRUE(hit);
	EXPECT_EQ(hit->triangleIndex, 1);
	EXPECT_TRUE(Near(hit->textureCoord2, {0.325f, 0.675f}, 1e-5f));
}

TEST_F(MeshColliderTest, BrokenMeshesLeaveTheColliderEmptyWithAMessage)
{
	struct Case {
		const char *name;
		void (*spoil)(eng::Mesh &);
		const char *message; // null: nothing to report
	} cases[] = {
		{"index beyond the vertices", [](eng::Mesh &m) { m.submeshes[0][4] = 9; },
			"MeshCollider: a triangle index lies beyond the mesh's vertices"},
		{"index count not a multiple of three", [](eng::Mesh &m) { m.submeshes[0].pop_back(); },
			"MeshCollider: a sub-mesh's index count is not a multiple of three"},
		{"no triangles", [](eng::Mesh &m) { m.submeshes = {{}}; }, nullptr},
	};
	for(const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		eng::World fresh;
		eng::LogCapture log;
		auto mesh = MakeTestQuad();
		c.spoil(*mesh);
		eng::SceneObject &o = fresh.CreateObject("Broken");
		o.AddComponent<eng::MeshCollider>()->SetMesh(mesh);
		EXPECT_FALSE(fresh.System<eng::PhysicsSystem>().Raycast({0.5f, -0.5f, -5}, {0, 0, 1}));
		if(c.message)
		{
			EXPECT_EQ(log.Count(c.message), 1) << "reported once";
			EXPECT_TRUE(log.Contains("('/Broken')"));
		}
		else
		{
			EXPECT_TRUE(log.Lines().empty());
		}
		EXPECT_FALSE(fresh.System<eng::PhysicsSystem>().Raycast({0.5f, -0.5f, -5}, {0, 0, 1}));
	}
}

TEST_F(MeshColliderTest, UvSetsTheMeshLacksReadZero)
{
	auto mesh = MakeTestQuad();
	mesh->uv2.clear();
	mesh->uv.resize(2); // not one per vertex: treated as absent
	Quad(mesh);
	auto hit = Physics().Raycast({1, -1.5f, 0}, {0, 0, 1});
	ASSERT_TRUE(hit);
	EXPECT_EQ(hit->textureCoord, glm::vec2(0.f));
	EXPECT_EQ(hit->textureCoord2, glm::vec2(0.f));
	EXPECT_EQ(hit->triangleIndex, 0);
}

} // namespace
