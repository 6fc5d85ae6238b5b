// Back faces of closed meshes are not drawn: which meshes count as closed,
// and what a camera sees of cubes whose faces have colours of their own
// (near face red, far face green, the others blue).
#include "GlTestSupport.h"

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "platform/sdl/GlMeshCache.h"

#include <algorithm>

namespace {

using gltest::Near;
using gltest::Rgba;

const Rgba Black{0, 0, 0, 255};
const Rgba Red{255, 0, 0, 255};
const Rgba Green{0, 255, 0, 255};

// The built-in cube's faces are, in order: near (towards -z), far, left, right, top, bottom; four vertices each.
std::shared_ptr<eng::Mesh> ColouredCube()
{
	auto mesh = eng::Mesh::MakeCube();
	for(size_t face = 0; face < 6; ++face)
		for(int i = 0; i < 4; ++i)
			mesh->colors.push_back(face == 0 ? eng::Color{1, 0, 0, 1}
					: face == 1              ? eng::Color{0, 1, 0, 1}
											 : eng::Color{0, 0, 1, 1});
	return mesh;
}

// Every triangle turned round: still closed, but wound the wrong way, so the faces towards a camera outside are
// the ones culled and it sees the far side from within.
std::shared_ptr<eng::Mesh> InsideOut(std::shared_ptr<eng::Mesh> mesh)
{
	auto &tris = mesh->Triangles();
	for(size_t t = 0; t + 2 < tris.size(); t += 3)
		std::swap(tris[t + 1], tris[t + 2]);
	mesh->MarkChanged();
	return mesh;
}

// Without the left face's two triangles (indices 12 to 23 of the list).
std::shared_ptr<eng::Mesh> WithoutLeftFace(std::shared_ptr<eng::Mesh> mesh)
{
	auto &tris = mesh->Triangles();
	tris.erase(tris.begin() + 12, tris.begin() + 18);
	mesh->MarkChanged();
	return mesh;
}

class GlCullingTest : public gltest::GlTest {
protected:
	// A perspective camera at `position` looking along +z.
	eng::Camera &Eye(glm::vec3 position)
	{
		eng::SceneObject &eye = world->CreateObject("Camera");
		eye.SetLocalPosition(position);
		auto *camera = eye.AddComponent<eng::Camera>();
		camera->fieldOfView = 40.f;
		camera->backgroundColor = {0, 0, 0, 1};
		return *camera;
	}
	eng::SceneObject &Box(std::shared_ptr<eng::Mesh> mesh, glm::vec3 scale = glm::vec3(1.f), int queue = 2000)
	{
		eng::SceneObject &o = world->CreateObject("Box");
		o.SetLocalScale(scale);
		o.AddComponent<eng::MeshFilter>()->mesh = std::move(mesh);
		auto material = std::make_shared<eng::Material>();
		material->renderQueue = queue;
		o.AddComponent<eng::MeshRenderer>()->sharedMaterials = {material};
		return o;
	}
};

struct ClosedCase {
	const char *name;
	std::shared_ptr<eng::Mesh> (*make)();
	bool closed;
};

class ClosedMeshTest : public gltest::GlTest, public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(ClosedMeshTest, EdgesSharedOppositeWaysMakeASolid)
{
	sdl::GlMeshCache cache;
	const auto mesh = GetParam().make();
	EXPECT_EQ(cache.Get(*mesh).closed, GetParam().closed);
}

INSTANTIATE_TEST_SUITE_P(Meshes, ClosedMeshTest,
	::testing::Values(ClosedCase{"Cube", [] { return eng::Mesh::MakeCube(); }, true},
		ClosedCase{"Sphere", [] { return eng::Mesh::MakeSphere(12, 8); }, true},
		ClosedCase{"InsideOutCube", [] { return InsideOut(eng::Mesh::MakeCube()); }, true},
		ClosedCase{"Quad", [] { return eng::Mesh::MakeQuad(); }, false},
		ClosedCase{"CubeWithoutAFace", [] { return WithoutLeftFace(eng::Mesh::MakeCube()); }, false},
		ClosedCase{"CubeWithOneTriangleTurned",
			[] {
				auto mesh = eng::Mesh::MakeCube();
				std::swap(mesh->Triangles()[1], mesh->Triangles()[2]);
				mesh->MarkChanged();
				return mesh;
			},
			false},
		ClosedCase{"CubeWithAFaceTwice",
			[] {
				auto mesh = eng::Mesh::MakeCube();
				auto &tris = mesh->Triangles();
				tris.insert(tris.end(), tris.begin(), tris.begin() + 6);
				mesh->MarkChanged();
				return mesh;
			},
			false}),
	[](const auto &info) { return std::string(info.param.name); });

struct ViewCase {
	const char *name;
	glm::vec3 eye;
	glm::vec3 scale;
	bool insideOut;
	bool open;
	int queue;
	Rgba centre; // what the middle of the screen shows
};

class CubeViewTest : public GlCullingTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(CubeViewTest, CentreOfTheScreenShowsTheFaceThatMustShow)
{
	const ViewCase &c = GetParam();
	Eye(c.eye);
	auto mesh = ColouredCube();
	if(c.open)
		mesh = WithoutLeftFace(mesh);
	if(c.insideOut)
		mesh = InsideOut(mesh);
	Box(mesh, c.scale, c.queue);
	Render();
	EXPECT_PRED3(Near, Pixel(100, 100), c.centre, 2);
}

INSTANTIATE_TEST_SUITE_P(Cubes, CubeViewTest,
	::testing::Values(
		// From outside the near face shows, mirrored or not.
		ViewCase{"FromOutside", {0, 0, -4}, {1, 1, 1}, false, false, 2000, Red},
		ViewCase{"Mirrored", {0, 0, -4}, {-1, 1, 1}, false, false, 2000, Red},
		ViewCase{"MirroredTwice", {0, 0, -4}, {-1, -1, 1}, false, false, 2000, Red},
		// A closed mesh wound the wrong way loses the faces towards the camera: culling is on.
		ViewCase{"InsideOutShowsItsFarSide", {0, 0, -4}, {1, 1, 1}, true, false, 2000, Green},
		ViewCase{"InsideOutMirroredShowsItsFarSide", {0, 0, -4}, {1, -1, 1}, true, false, 2000, Green},
		// Open meshes keep both sides.
		ViewCase{"OpenInsideOutKeepsItsNearFace", {0, 0, -4}, {1, 1, 1}, true, true, 2000, Red},
		// From inside, the far wall's inner side shows.
		ViewCase{"FromInside", {0, 0, 0}, {4, 4, 4}, false, false, 2000, Green},
		// The near plane (0.3 in front of the camera) cuts into the box: what lies behind the cut shows.
		ViewCase{"NearPlaneCutsIn", {0, 0, -0.6f}, {1, 1, 1}, false, false, 2000, Green},
		// Just clear of the near plane, the near face shows.
		ViewCase{"JustBeyondTheNearPlane", {0, 0, -0.85f}, {1, 1, 1}, false, false, 2000, Red}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(GlCullingTest, TransparentMeshesKeepTheirBackFaces)
{
	Eye({0, 0, -4});
	// Drawn in triangle order without depth writes: the far face lands over the near one, culled or not, unless
	// the near face is culled and the far one is all there is. Inside out, culling would leave only the far face.
	auto mesh = InsideOut(ColouredCube());
	auto &tris = mesh->Triangles();
	// Near face last, so it ends on top when both sides are drawn.
	std::rotate(tris.begin(), tris.begin() + 6, tris.end());
	mesh->MarkChanged();
	Box(mesh, glm::vec3(1.f), 3000);
	Render();
	EXPECT_PRED3(Near, Pixel(100, 100), Red, 2);
}

TEST_F(GlCullingTest, NewTrianglesOfTheSameCountAreDrawn)
{
	Eye({0, 0, -4});
	auto mesh = ColouredCube();
	Box(mesh);
	Render();
	ASSERT_PRED3(Near, Pixel(100, 100), Red, 2);
	// The near face's triangles become a second copy of the far face's: as many triangles, and the near face gone.
	auto &tris = mesh->Triangles();
	std::copy(tris.begin() + 6, tris.begin() + 12, tris.begin());
	mesh->MarkChanged();
	Render();
	EXPECT_PRED3(Near, Pixel(100, 100), Green, 2);
}

} // namespace
