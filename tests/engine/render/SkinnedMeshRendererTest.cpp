#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

void ExpectNear(const glm::vec3 &actual, const glm::vec3 &expected, const std::string &what)
{
	EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
	EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
	EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// A role object with a skinned renderer and two bones below it: bone 0 at
// the role's origin, bone 1 one unit up. The mesh is bound in that pose.
class SkinnedFixture {
public:
	SkinnedFixture()
	{
		role = &world.CreateObject("Role");
		role->SetLocalPosition({5, 0, 0});
		bone0 = &world.CreateObject("Hips", role);
		bone1 = &world.CreateObject("Spine", role);
		bone1->SetLocalPosition({0, 1, 0});
		renderer = role->AddComponent<eng::SkinnedMeshRenderer>();
		mesh = std::make_shared<eng::Mesh>();
		mesh->bindPoses = {glm::inverse(glm::translate(glm::mat4(1.f), {0, 0, 0})),
			glm::inverse(glm::translate(glm::mat4(1.f), {0, 1, 0}))};
		renderer->sharedMesh = mesh;
		renderer->bones = {bone0, bone1};
	}
	void AddVertex(const glm::vec3 &p, float w0, float w1)
	{
		mesh->vertices.push_back(p);
		mesh->normals.push_back({0, 0, -1});
		mesh->uv.push_back({p.x, p.y});
		eng::BoneWeight w;
		w.bone = {0, 1, 0, 0};
		w.weight = {w0, w1, 0, 0};
		mesh->weights.push_back(w);
	}

	eng::World world;
	eng::SceneObject *role;
	eng::SceneObject *bone0;
	eng::SceneObject *bone1;
	eng::SkinnedMeshRenderer *renderer;
	std::shared_ptr<eng::Mesh> mesh;
};

struct PoseCase {
	const char *name;
	glm::vec3 vertex;
	float w0, w1;
	glm::vec3 bone1Position; // local to the role
	float bone1RollDegrees;  // about z
	glm::vec3 expected;      // in the role's local space
};

class BakeMeshTest : public ::testing::TestWithParam<PoseCase> {};

TEST_P(BakeMeshTest, VerticesFollowTheirBonesByWeight)
{
	const PoseCase &c = GetParam();
	SkinnedFixture f;
	f.AddVertex(c.vertex, c.w0, c.w1);
	f.bone1->SetLocalPosition(c.bone1Position);
	f.bone1->SetLocalRotation(glm::angleAxis(glm::radians(c.bone1RollDegrees), glm::vec3(0, 0, 1)));
	eng::Mesh out;
	f.renderer->BakeMesh(out);
	ASSERT_EQ(out.vertices.size(), 1u);
	ExpectNear(out.vertices[0], c.expected, c.name);
	EXPECT_TRUE(out.weights.empty());
}

INSTANTIATE_TEST_SUITE_P(Weights, BakeMeshTest,
	::testing::Values(
		// Bind pose: nothing moves whatever the weights.
		PoseCase{"bind", {0.3f, 1.5f, 0}, 0.5f, 0.5f, {0, 1, 0}, 0, {0.3f, 1.5f, 0}},
		// Bone 1 moved one unit right.
		PoseCase{"allOnMovedBone", {0, 2, 0}, 0, 1, {1, 1, 0}, 0, {1, 2, 0}},
		PoseCase{"allOnStillBone", {0, 2, 0}, 1, 0, {1, 1, 0}, 0, {0, 2, 0}},
		PoseCase{"half", {0, 2, 0}, 0.5f, 0.5f, {1, 1, 0}, 0, {0.5f, 2, 0}},
		PoseCase{"quarter", {0, 2, 0}, 0.75f, 0.25f, {1, 1, 0}, 0, {0.25f, 2, 0}},
		// Weights that do not sum to one are normalised.
		PoseCase{"unnormalised", {0, 2, 0}, 1, 1, {1, 1, 0}, 0, {0.5f, 2, 0}},
		// Bone 1 rolled 90 degrees about its pivot (0, 1, 0): (0, 2, 0) swings to (-1, 1, 0).
		PoseCase{"rolled", {0, 2, 0}, 0, 1, {0, 1, 0}, 90, {-1, 1, 0}},
		PoseCase{"rolledHalf", {0, 2, 0}, 0.5f, 0.5f, {0, 1, 0}, 90, {-0.5f, 1.5f, 0}}),
	[](const auto &info) { return std::string(info.param.name); });

TEST(SkinnedMeshRendererTest, BakedMeshDoesNotFollowLaterPoses)
{
	SkinnedFixture f;
	f.AddVertex({0, 2, 0}, 0, 1);
	f.bone1->SetLocalPosition({1, 1, 0});
	eng::Mesh out;
	f.renderer->BakeMesh(out);
	const uint64_t version = out.Version();
	f.bone1->SetLocalPosition({3, 1, 0});
	ExpectNear(out.vertices[0], {1, 2, 0}, "after the pose changed");
	EXPECT_EQ(out.Version(), version);
	// A second bake takes the new pose into the same mesh and bumps its version.
	const uint64_t id = out.DeviceId();
	f.renderer->BakeMesh(out);
	ExpectNear(out.vertices[0], {3, 2, 0}, "second bake");
	EXPECT_GT(out.Version(), version);
	EXPECT_EQ(out.DeviceId(), id);
	// The shared mesh is never changed.
	ExpectNear(f.mesh->vertices[0], {0, 2, 0}, "shared mesh");
}

TEST(SkinnedMeshRendererTest, OutputIsInTheRendererObjectsLocalSpace)
{
	SkinnedFixture f;
	f.AddVertex({0, 2, 0}, 0, 1);
	f.bone1->SetLocalPosition({1, 1, 0});
	eng::Mesh before;
	f.renderer->BakeMesh(before);
	// Moving, turning and scaling the role carries its bones along: the local result stays.
	f.role->SetPosition({-3, 7, 2});
	f.role->SetLocalRotation(glm::angleAxis(glm::radians(40.f), glm::vec3(0, 1, 0)));
	f.role->SetLocalScale({2, 2, 2});
	eng::Mesh after;
	f.renderer->BakeMesh(after);
	ExpectNear(after.vertices[0], before.vertices[0], "after moving the role");
}

TEST(SkinnedMeshRendererTest, NormalsTurnWithTheBones)
{
	SkinnedFixture f;
	f.AddVertex({0, 2, 0}, 0, 1);
	f.mesh->normals[0] = {1, 0, 0};
	f.bone1->SetLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1)));
	eng::Mesh out;
	f.renderer->BakeMesh(out);
	ExpectNear(out.normals[0], {0, 1, 0}, "normal");
}

TEST(SkinnedMeshRendererTest, WithoutBonesTheMeshIsCopied)
{
	SkinnedFixture f;
	f.AddVertex({0, 2, 0}, 0, 1);
	f.mesh->submeshes = {{0, 0, 0}, {0, 0, 0}};
	f.renderer->bones.clear();
	f.bone1->SetLocalPosition({4, 4, 4});
	eng::Mesh out;
	f.renderer->BakeMesh(out);
	EXPECT_EQ(out.vertices, f.mesh->vertices);
	EXPECT_EQ(out.uv, f.mesh->uv);
	EXPECT_EQ(out.submeshes, f.mesh->submeshes);
}

TEST(SkinnedMeshRendererTest, MissingBoneKeepsItsBindPoseAndIsLoggedOnce)
{
	eng::LogCapture log;
	SkinnedFixture f;
	f.AddVertex({0, 2, 0}, 0.5f, 0.5f);
	f.bone0->SetLocalPosition({2, 0, 0});
	f.world.Destroy(*f.bone1);
	eng::Mesh out;
	f.renderer->BakeMesh(out);
	f.renderer->BakeMesh(out);
	// Half follows bone 0 (moved 2 right), half stays with the lost bone's bind pose.
	ExpectNear(out.vertices[0], {1, 2, 0}, "missing bone");
	EXPECT_EQ(log.Count("weights on a missing bone"), 1);
}

TEST(SkinnedMeshRendererTest, NoMeshEmptiesTheOutputAndLogs)
{
	eng::LogCapture log;
	SkinnedFixture f;
	f.renderer->sharedMesh = nullptr;
	eng::Mesh out = *eng::Mesh::MakeQuad();
	f.renderer->BakeMesh(out);
	EXPECT_TRUE(out.vertices.empty());
	EXPECT_TRUE(log.Contains("has no mesh"));
}

} // namespace

namespace {

// Linear-blend skinning of one vertex written out in full: every weight's matrix summed, divided by the weights'
// total (none: the vertex stays), the normal turned by the inverse transpose and made unit length.
void BlendVertex(const eng::SkinnedMeshRenderer &r, size_t i, glm::vec3 &position, glm::vec3 &normal)
{
	const eng::Mesh &mesh = *r.sharedMesh;
	const glm::mat4 toLocal = r.Object().WorldToLocal();
	const eng::BoneWeight &w = mesh.weights[i];
	glm::mat4 m(0.f);
	float total = 0.f;
	for(int k = 0; k < 4; ++k)
	{
		if(w.weight[k] == 0.f)
			continue;
		const int b = w.bone[k];
		const eng::SceneObject *bone =
			b >= 0 && static_cast<size_t>(b) < r.bones.size() ? r.bones[static_cast<size_t>(b)].Get() : nullptr;
		const glm::mat4 skin = bone && static_cast<size_t>(b) < mesh.bindPoses.size()
			? toLocal * bone->LocalToWorld() * mesh.bindPoses[static_cast<size_t>(b)]
			: glm::mat4(1.f);
		m += skin * w.weight[k];
		total += w.weight[k];
	}
	m = total > 0.f ? m / total : glm::mat4(1.f);
	position = glm::vec3(m * glm::vec4(mesh.vertices[i], 1.f));
	glm::mat3 n(m);
	if(std::abs(glm::determinant(n)) > 1e-12f)
		n = glm::transpose(glm::inverse(n));
	const glm::vec3 turned = n * mesh.normals[i];
	const float length = glm::length(turned);
	normal = length > 0.f ? turned / length : mesh.normals[i];
}

bool SameBits(const glm::vec3 &a, const glm::vec3 &b)
{
	return std::memcmp(&a, &b, sizeof a) == 0;
}

// Vertices on one bone with all their weight, on one bone with part of it, on two, on none and on a bone beyond
// the list, baked into one mesh pose after pose: each the blend written out in full, to the last bit, and the same
// as a bake into a new mesh.
TEST(SkinnedMeshRendererTest, EveryPoseBakedIntoTheSameMeshIsTheBlendToTheLastBit)
{
	SkinnedFixture f;
	f.AddVertex({0.3f, 0.2f, 0.1f}, 1, 0);  // bone 0 alone
	f.AddVertex({0.1f, 1.7f, -0.4f}, 0, 1); // bone 1 alone
	f.AddVertex({-0.2f, 0.9f, 0.25f}, 0.3f, 0.7f);
	f.AddVertex({0.6f, 1.1f, 0.f}, 0.3f, 0); // bone 0 alone with part of a weight
	f.AddVertex({0.4f, -0.3f, 0.2f}, 0, 0);  // no weight
	f.AddVertex({0.2f, 0.5f, 0.6f}, 0, 1);
	f.mesh->weights[5].bone = {0, 7, 0, 0}; // bone 7 does not exist
	// One bone with other parts of a weight, which the blend divides out again.
	const float parts[] = {0.7f, 0.1f, 0.37f, 2.9f, 0.011f, 1.f / 3.f};
	for(int k = 0; k < 6; ++k)
		f.AddVertex({0.1f * static_cast<float>(k), 0.3f * static_cast<float>(k) - 0.4f, 0.2f}, k % 2 ? parts[k] : 0,
			k % 2 ? 0 : parts[k]);
	f.mesh->normals = {{0.2f, 0.9f, -0.3f}, {1, 0, 0}, {0, 0.6f, 0.8f}, {-0.5f, 0.5f, 0.7f}, {0, 0, -1}, {0, 1, 0},
		{0.3f, -0.4f, 0.5f}, {0.9f, 0.1f, 0}, {0, -1, 0}, {0.6f, 0.6f, 0.2f}, {-0.1f, 0.2f, 0.95f}, {0.5f, 0, -0.5f}};
	const struct {
		glm::vec3 role, bone0, bone1;
		float roll0, roll1, scale1;
	} poses[] = {
		{{5, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, 0, 1},
		{{5, 0, 0}, {0.1f, 0, 0}, {0.2f, 1.1f, 0}, 7, -23, 1},
		{{-2, 3, 1}, {0, 0.3f, -0.2f}, {0.5f, 0.8f, 0.1f}, -41, 66, 1.3f},
		{{-2, 3, 1}, {0, 0.3f, -0.2f}, {0.5f, 0.8f, 0.1f}, -41, 66, 0.4f},
	};
	eng::Mesh kept;
	for(const auto &p : poses)
	{
		f.role->SetLocalPosition(p.role);
		f.bone0->SetLocalPosition(p.bone0);
		f.bone0->SetLocalRotation(glm::angleAxis(glm::radians(p.roll0), glm::vec3(0, 0, 1)));
		f.bone1->SetLocalPosition(p.bone1);
		f.bone1->SetLocalRotation(glm::angleAxis(glm::radians(p.roll1), glm::normalize(glm::vec3(0.3f, 0.2f, 1))));
		f.bone1->SetLocalScale(glm::vec3(p.scale1, 1, 1));
		f.renderer->BakeMesh(kept);
		eng::Mesh anew;
		f.renderer->BakeMesh(anew);
		ASSERT_EQ(kept.vertices.size(), f.mesh->vertices.size());
		ASSERT_EQ(kept.normals.size(), f.mesh->normals.size());
		for(size_t i = 0; i < f.mesh->vertices.size(); ++i)
		{
			glm::vec3 position, normal;
			BlendVertex(*f.renderer, i, position, normal);
			EXPECT_TRUE(SameBits(kept.vertices[i], position)) << "vertex " << i << " roll " << p.roll1;
			EXPECT_TRUE(SameBits(kept.normals[i], normal)) << "normal " << i << " roll " << p.roll1;
			EXPECT_TRUE(SameBits(anew.vertices[i], kept.vertices[i])) << "vertex " << i;
			EXPECT_TRUE(SameBits(anew.normals[i], kept.normals[i])) << "normal " << i;
		}
		EXPECT_EQ(kept.uv, f.mesh->uv);
	}
}

} // namespace
