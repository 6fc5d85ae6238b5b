/*
 * Checks the built-in quad, cube and sphere, and what a mesh does about bounds, recalculated
 * normals, copies and versions. A shape case carries a factory instead of a finished mesh, so a
 * parameterised test gets a mesh of its own and may empty its normals without touching another
 * test. Those tests hold the rules the three shapes share; the plain tests below them pin facts
 * about one shape, about copying and about empty or flat input.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

struct ShapeCase {
	const char *name;
	std::function<std::shared_ptr<eng::Mesh>()> make;
	size_t vertices;
};

class BuiltinShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BuiltinShapeTest, IsCentredUnitSizedAndWoundTowardsItsNormals)
{
	const auto mesh = GetParam().make();
	// The sizes are asserted rather than expected because the winding loop below uses vertex
	// indices to read the normals.
	ASSERT_EQ(mesh->vertices.size(), GetParam().vertices);
	ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
	ASSERT_EQ(mesh->uv.size(), mesh->vertices.size());
	ASSERT_EQ(mesh->uv2.size(), mesh->vertices.size());
	const auto [lo, hi] = mesh->Bounds();
	// Only x and y are measured: a quad that faces along z need not have any depth.
	for(int axis = 0; axis < 2; ++axis)
	{
		EXPECT_NEAR(lo[axis], -0.5f, 1e-5f);
		EXPECT_NEAR(hi[axis], 0.5f, 1e-5f);
	}
	for(const glm::vec3 &n : mesh->normals)
		EXPECT_NEAR(glm::length(n), 1.f, 1e-5f);
	for(const glm::vec2 &t : mesh->uv2)
	{
		EXPECT_GE(t.x, 0.f);
		EXPECT_LE(t.x, 1.f);
		EXPECT_GE(t.y, 0.f);
		EXPECT_LE(t.y, 1.f);
	}
	const auto &tris = mesh->Triangles();
	ASSERT_FALSE(tris.empty());
	ASSERT_EQ(tris.size() % 3, 0u);
	// Every triangle winds so that cross(b - a, c - a) points along its vertices' normals.
	for(size_t i = 0; i < tris.size(); i += 3)
	{
		const glm::vec3 &a = mesh->vertices[tris[i]], &b = mesh->vertices[tris[i + 1]],
						&c = mesh->vertices[tris[i + 2]];
		const glm::vec3 face = glm::cross(b - a, c - a);
		ASSERT_GT(glm::length(face), 0.f) << "degenerate triangle " << i / 3;
		// The sum is left unnormalised since only the sign of the dot product matters. On the
		// sphere the three normals differ, and the sum stands for their average direction.
		const glm::vec3 normal = mesh->normals[tris[i]] + mesh->normals[tris[i + 1]] + mesh->normals[tris[i + 2]];
		EXPECT_GT(glm::dot(face, normal), 0.f) << GetParam().name << " triangle " << i / 3;
	}
}

TEST_P(BuiltinShapeTest, RecalculatedNormalsAgreeWithTheBuiltOnes)
{
	auto mesh = GetParam().make();
	// This has to be a copy, as the mesh's own normals are cleared two lines on.
	const std::vector<glm::vec3> built = mesh->normals;
	const uint64_t version = mesh->Version();
	mesh->normals.clear();
	mesh->RecalculateNormals();
	EXPECT_GT(mesh->Version(), version);
	ASSERT_EQ(mesh->normals.size(), built.size());
	// Vertices outside every triangle are skipped, because no face gives them a direction to
	// compare.
	std::set<uint32_t> used(mesh->Triangles().begin(), mesh->Triangles().end());
	for(uint32_t i : used)
	{
		// Near the poles of a coarse sphere the face normals lean away from the
		// exact one, and seams smooth over one side only: a loose bound suffices.
		EXPECT_GT(glm::dot(mesh->normals[i], built[i]), 0.9f) << GetParam().name << " vertex " << i;
	}
}

// The cube has 6 faces with 4 corners each, 24 vertices, so that each face keeps its own normals.
// The sphere with 8 by 6 segments has one more column and row of vertices than segments, 9 * 7 =
// 63.
INSTANTIATE_TEST_SUITE_P(Shapes, BuiltinShapeTest,
	::testing::Values(ShapeCase{"quad", [] { return eng::Mesh::MakeQuad(); }, 4},
		ShapeCase{"cube", [] { return eng::Mesh::MakeCube(); }, 24},
		ShapeCase{"sphere", [] { return eng::Mesh::MakeSphere(8, 6); }, 9 * 7}),
	[](const auto &info) { return std::string(info.param.name); });

TEST(MeshTest, QuadFacesMinusZ)
{
	const auto quad = eng::Mesh::MakeQuad();
	for(const glm::vec3 &n : quad->normals)
		EXPECT_EQ(n, glm::vec3(0, 0, -1));
}

TEST(MeshTest, CubeFacesOccupyDistinctCellsOfTheSecondUVSet)
{
	const auto cube = eng::Mesh::MakeCube();
	std::set<std::pair<int, int>> cells;
	for(size_t face = 0; face < 6; ++face)
	{
		glm::vec2 centre(0.f);
		for(size_t k = 0; k < 4; ++k)
			centre += cube->uv2[face * 4 + k] / 4.f;
		// The second UV set is cut into 3 columns and 2 rows. A centre at (0.5, 0.25) truncates to
		// cell (1, 0); six different cells therefore fill the grid.
		cells.insert({static_cast<int>(centre.x * 3), static_cast<int>(centre.y * 2)});
		for(size_t k = 0; k < 4; ++k)
		{
			// Every corner stays inside the face's own cell.
			const glm::vec2 t = cube->uv2[face * 4 + k];
			EXPECT_EQ(static_cast<int>(t.x * 3), static_cast<int>(centre.x * 3));
			EXPECT_EQ(static_cast<int>(t.y * 2), static_cast<int>(centre.y * 2));
		}
	}
	EXPECT_EQ(cells.size(), 6u);
}

TEST(MeshTest, CopyHasItsOwnDeviceIdAndAssignmentBumpsTheVersion)
{
	const auto quad = eng::Mesh::MakeQuad();
	eng::Mesh copy(*quad);
	EXPECT_NE(copy.DeviceId(), quad->DeviceId());
	EXPECT_EQ(copy.vertices, quad->vertices);

	eng::Mesh target;
	const uint64_t id = target.DeviceId();
	const uint64_t version = target.Version();
	target = *quad;
	EXPECT_EQ(target.DeviceId(), id);
	EXPECT_GT(target.Version(), version);
	EXPECT_EQ(target.Triangles(), quad->Triangles());
}

TEST(MeshTest, BoundsOfAnEmptyMeshAreZeroAndDegenerateNormalsAreDefined)
{
	eng::Mesh mesh;
	EXPECT_EQ(mesh.Bounds().first, glm::vec3(0.f));
	EXPECT_EQ(mesh.Bounds().second, glm::vec3(0.f));
	// The last vertex belongs to no triangle, and the other three lie on a line, so their cross
	// product is zero. Both kinds must still end up with a normal of length one.
	mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 5, 5}};
	mesh.Triangles() = {0, 1, 2}; // collinear: no area
	mesh.RecalculateNormals();
	for(const glm::vec3 &n : mesh.normals)
		EXPECT_NEAR(glm::length(n), 1.f, 1e-6f);
	// Bounds run over all vertices, used by a triangle or not: (5, 5, 5) comes from the unused
	// one.
	EXPECT_EQ(mesh.Bounds().second, glm::vec3(5, 5, 5));
}

} // namespace
