// The small components content attaches: the tall-screen field-of-view fit,
// the built quad and its refit, and the effect and animator hooks that clip
// events and buttons call.
#include "GameSession.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "level/AnimControl.h"
#include "level/CameraAutoFix.h"
#include "level/ProceduralQuad.h"
#include "level/ShowEffect.h"
#include "level/mesh.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

constexpr float Frame = 1.f / 60.f;

// Calls a declared operation the way a button or a clip event does.
void ContentCall(eng::Component &component, const std::string &operation)
{
	// The lookup goes by name through the type info, so a method that exists but is not declared
	// as an operation fails here. The assertion ends only this helper: the calling test runs on,
	// and its own checks then report the missing effect as well.
	const eng::OperationInfo *op = component.GetTypeInfo().FindOperation(operation);
	ASSERT_NE(op, nullptr) << operation;
	// A default-constructed json is null, so the operation is called with no argument data.
	EXPECT_TRUE(op->call(component, nlohmann::json()));
}

struct FovCase {
	glm::ivec2 screen;
	// The screen height scaled to a width of 1080, rounded to a whole pixel and divided by 1920;
	// never below 1 in these cases. For 1080 x 2340 it is 2340 / 1920 = 1.21875, which turns a
	// field of view of 40 into 48.75.
	float factor; // the expected multiplier of the field of view
};

class CameraAutoFixScreens : public ::testing::TestWithParam<FovCase> {};

TEST_P(CameraAutoFixScreens, MultipliesTheAuthoredFieldOfViewOnCreation)
{
	const FovCase c = GetParam();
	eng::World world;
	world.SetScreenSize(c.screen);
	eng::SceneObject &o = world.CreateObject("MainCamera");
	// The object stays inactive until the view is 40 and both components are attached. The first
	// check comes before any Step, so the fit must be complete once SetActive(true) returns.
	o.SetActive(false);
	auto *camera = o.AddComponent<eng::Camera>();
	camera->fieldOfView = 40.f;
	o.AddComponent<wl::CameraAutoFix>();
	o.SetActive(true);
	EXPECT_FLOAT_EQ(camera->fieldOfView, 40.f * c.factor);
	// Once: later frames leave it alone.
	world.Step(Frame);
	// A fit repeated each frame would multiply the already fitted value again, so two further
	// frames would show it for any factor other than 1.
	world.Step(Frame);
	EXPECT_FLOAT_EQ(camera->fieldOfView, 40.f * c.factor);
}

// 1440 x 3200 scales to 1080 / 1440 x 3200 = 2400, the same factor as 1080 x 2400. The two half
// cases work as a pair: rounding halves up would give 2161 for the first, and cutting the fraction
// off would give 2161 for the second. 1536 x 2048 scales to 1440, and a factor of 0.75 would
// narrow the view, so it stays at 1.
INSTANTIATE_TEST_SUITE_P(Screens, CameraAutoFixScreens,
	::testing::Values(FovCase{{1080, 2340}, 2340.f / 1920.f}, FovCase{{1440, 3200}, 2400.f / 1920.f},
		FovCase{{1080, 1920}, 1.f}, FovCase{{720, 1280}, 1.f},
		// wider than 9:16 keeps the view
		FovCase{{1536, 2048}, 1.f}, FovCase{{1920, 1080}, 1.f},
		// 1080 / 2160 x 4321 = 2160.5 and x 4323 = 2161.5: halves go to the even neighbour
		FovCase{{2160, 4321}, 2160.f / 1920.f}, FovCase{{2160, 4323}, 2162.f / 1920.f},
		// just over 9:16, rounded to the nearest pixel: 1080 / 1079 x 1920 = 1921.78
		FovCase{{1079, 1920}, 1922.f / 1920.f}, FovCase{{1080, 2400}, 2400.f / 1920.f}));

TEST(CameraAutoFix, TheGameSceneMainCameraIsFittedOnTallScreens)
{
	// At 1080 x 1920 the factor is 1, so this session yields the view as authored. Only the number
	// leaves the lambda; the reference session is destroyed before the tall one is created.
	const float authored = [] {
		wltest::GameSession reference(7, {}, {1080, 1920});
		return eng::Camera::Main(reference.World())->fieldOfView;
	}();
	wltest::GameSession tall(7, {}, {1080, 2340});
	ASSERT_TRUE(tall.Loaded());
	eng::Camera *main = eng::Camera::Main(tall.World());
	ASSERT_NE(main, nullptr);
	EXPECT_NE(main->GetComponent<wl::CameraAutoFix>(), nullptr);
	EXPECT_FLOAT_EQ(main->fieldOfView, authored * 2340.f / 1920.f);
}

// A quad object with its component, created and stepped into its first frame.
struct QuadRig {
	// Declared before the pointer into it: the world holds the quad's object, and quad is a plain
	// pointer that does not keep the component alive.
	eng::World world;
	wl::ProceduralQuad *quad = nullptr;
	std::shared_ptr<eng::Material> material = std::make_shared<eng::Material>();
	// No frame is stepped here. Each test calls the first Step itself, so it can look at or change
	// the component before the mesh is built, with the material already in place.
	QuadRig()
	{
		eng::SceneObject &o = world.CreateObject("Quad");
		quad = o.AddComponent<wl::ProceduralQuad>();
		quad->material = material;
	}
};

TEST(ProceduralQuad, BuildsTheUnitQuadOnTheFirstFrame)
{
	QuadRig rig;
	EXPECT_EQ(rig.quad->BuiltMesh(), nullptr);
	EXPECT_EQ(rig.quad->GetComponent<eng::MeshFilter>(), nullptr);
	// If the build used this value, the bottom edge would lie at y 0.25 instead of the -0.5
	// expected below.
	rig.quad->fillAmount = 0.25f; // not applied in the game
	rig.world.Step(Frame);
	const std::shared_ptr<eng::Mesh> &m = rig.quad->BuiltMesh();
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->name, "New Quad");
	// The order is top left, top right, bottom left, bottom right. The refit and debug overlay
	// tests index vertices by it.
	const std::vector<glm::vec3> vertices{{-0.5f, 0.5f, 0.f}, {0.5f, 0.5f, 0.f}, {-0.5f, -0.5f, 0.f},
		{0.5f, -0.5f, 0.f}};
	const std::vector<glm::vec2> uv{{0.f, 1.f}, {1.f, 1.f}, {0.f, 0.f}, {1.f, 0.f}};
	// The two triangles share the diagonal from vertex 1 to vertex 2, and both run clockwise with
	// x to the right and y up.
	const std::vector<uint32_t> triangles{0, 1, 2, 1, 3, 2};
	EXPECT_EQ(m->vertices, vertices);
	EXPECT_EQ(m->uv, uv);
	EXPECT_EQ(m->Triangles(), triangles);
	auto *filter = rig.quad->GetComponent<eng::MeshFilter>();
	auto *renderer = rig.quad->GetComponent<eng::MeshRenderer>();
	ASSERT_NE(filter, nullptr);
	ASSERT_NE(renderer, nullptr);
	EXPECT_EQ(filter->mesh, m);
	EXPECT_EQ(renderer->DrawMesh(), m);
	ASSERT_EQ(renderer->sharedMaterials.size(), 1u);
	EXPECT_EQ(renderer->sharedMaterials[0], rig.material);
	// Only once.
	rig.world.Step(Frame);
	EXPECT_EQ(rig.quad->BuiltMesh(), m);
	// The three are the quad itself, its mesh filter and its renderer; a second build that
	// attached its helpers again would raise the count.
	EXPECT_EQ(rig.quad->Object().Components().size(), 3u);
}

struct RefitCase {
	float fillAmount;
	// Equals 0.5 - fillAmount, so the quad is fillAmount high.
	float bottom; // y of vertices 2 and 3
	// Equals 1 - fillAmount. The height and the span of v shrink together, so the texture is
	// cropped rather than squeezed: 0.25 gives a bottom of 0.25 and a v of 0.75.
	float v;      // v of their texture coordinates
};
class ProceduralQuadRefit : public ::testing::TestWithParam<RefitCase> {};

TEST_P(ProceduralQuadRefit, HangsTheTopFillAmountOfTheTextureFromTheTopEdge)
{
	const RefitCase c = GetParam();
	QuadRig rig;
	rig.world.Step(Frame);
	const uint64_t before = rig.quad->BuiltMesh()->Version();
	rig.quad->fillAmount = c.fillAmount;
	// fillAmount is a plain field; the mesh follows it only through this call.
	rig.quad->OnEdit();
	const eng::Mesh &m = *rig.quad->BuiltMesh();
	EXPECT_GT(m.Version(), before);
	EXPECT_EQ(m.vertices[0], glm::vec3(-0.5f, 0.5f, 0.f));
	EXPECT_EQ(m.vertices[1], glm::vec3(0.5f, 0.5f, 0.f));
	EXPECT_EQ(m.vertices[2], glm::vec3(-0.5f, c.bottom, 0.f));
	EXPECT_EQ(m.vertices[3], glm::vec3(0.5f, c.bottom, 0.f));
	EXPECT_EQ(m.uv[0], glm::vec2(0.f, 1.f));
	EXPECT_EQ(m.uv[1], glm::vec2(1.f, 1.f));
	EXPECT_EQ(m.uv[2], glm::vec2(0.f, c.v));
	EXPECT_EQ(m.uv[3], glm::vec2(1.f, c.v));
}

// A fill of 0 folds the bottom edge onto the top one, leaving a quad of no height, and 1 gives
// back the full unit quad.
INSTANTIATE_TEST_SUITE_P(Fills, ProceduralQuadRefit,
	::testing::Values(RefitCase{0.f, 0.5f, 1.f}, RefitCase{1.f, -0.5f, 0.f}, RefitCase{0.25f, 0.25f, 0.75f}));

TEST(ProceduralQuad, AnEditBeforeTheQuadExistsDoesNothing)
{
	QuadRig rig;
	rig.quad->fillAmount = 0.f;
	// With no mesh to refit, the call must neither build one nor keep the fill for later: the
	// first frame still puts the bottom at -0.5, where a fill of 0 would put it at 0.5.
	rig.quad->OnEdit();
	EXPECT_EQ(rig.quad->BuiltMesh(), nullptr);
	rig.world.Step(Frame);
	EXPECT_EQ(rig.quad->BuiltMesh()->vertices[2], glm::vec3(-0.5f, -0.5f, 0.f));
}

// Records what a component asks the debug overlay to draw.
struct Recorder : eng::DebugDraw {
	struct Shape {
		glm::vec3 centre;
		float radius;
		eng::Color color;
	};
	std::vector<Shape> spheres;
	void Sphere(const glm::vec3 &centre, float radius, const eng::Color &color) override
	{
		// Kept in call order, which lets the test match sphere i with vertex i.
		spheres.push_back({centre, radius, color});
	}
};

TEST(ProceduralQuad, MarksItsVerticesWithRedSpheresForTheDebugOverlay)
{
	QuadRig rig;
	rig.quad->Object().SetPosition({1.f, 2.f, 3.f});
	Recorder before;
	rig.quad->DrawDebugShapes(before);
	EXPECT_TRUE(before.spheres.empty()) << "nothing before the quad exists";
	rig.world.Step(Frame);
	rig.quad->fillAmount = 0.5f;
	rig.quad->OnEdit();
	Recorder r;
	rig.quad->DrawDebugShapes(r);
	ASSERT_EQ(r.spheres.size(), 4u);
	// Each centre is the object's position plus the refitted vertex. Half a fill puts the bottom
	// at 0.5 - 0.5 = 0, so vertex 2 lands at (1 - 0.5, 2 + 0, 3).
	const glm::vec3 expected[] = {{0.5f, 2.5f, 3.f}, {1.5f, 2.5f, 3.f}, {0.5f, 2.f, 3.f}, {1.5f, 2.f, 3.f}};
	for(size_t i = 0; i < 4; ++i)
	{
		EXPECT_EQ(r.spheres[i].centre, expected[i]) << i;
		EXPECT_EQ(r.spheres[i].radius, 0.05f);
		EXPECT_EQ(r.spheres[i].color, eng::Color(1.f, 0.f, 0.f, 1.f));
	}
}

TEST(ShowEffect, ShowThisEffectShowsItsEffectFromAContentEvent)
{
	eng::World world;
	eng::SceneObject &effect = world.CreateObject("Effect");
	effect.SetActive(false);
	auto *show = world.CreateObject("Hook").AddComponent<wl::ShowEffect>();
	show->_effect = &effect;
	ContentCall(*show, "ShowThisEffect");
	EXPECT_TRUE(effect.ActiveSelf());
}

TEST(ShowEffect, ShowWinEffectShowsTheCurrentLevelsWinEffect)
{
	wltest::GameSession session;
	ASSERT_TRUE(session.Loaded());
	eng::SceneObject *win = session.Game()._nowlevel->_winEffect.Get();
	ASSERT_NE(win, nullptr);
	// Hidden first, so that finding it active afterwards shows the operation's work and not the
	// state it was loaded in.
	win->SetActive(false);
	eng::SceneObject &other = session.World().CreateObject("OtherEffect");
	other.SetActive(false);
	auto *show = session.World().CreateObject("Hook").AddComponent<wl::ShowEffect>();
	// The hook's own reference points at a different object, to show that ShowWinEffect goes by
	// the current level and leaves _effect alone.
	show->_effect = &other;
	ContentCall(*show, "ShowWinEffect");
	EXPECT_TRUE(win->ActiveSelf());
	EXPECT_FALSE(other.ActiveSelf());
}

TEST(AnimControl, AnimPlaySetsTheNamedParameterFromAContentEvent)
{
	eng::World world;
	auto controller = std::make_shared<eng::AnimatorController>();
	controller->AddParameter("Open");
	// A second parameter that must stay false, so that setting every parameter would fail the
	// test.
	controller->AddParameter("Other");
	controller->AddState("Idle", nullptr, true);
	eng::SceneObject &o = world.CreateObject("Door");
	auto *animator = o.AddComponent<eng::Animator>();
	animator->controller = controller;
	auto *control = o.AddComponent<wl::AnimControl>();
	control->_anim = animator;
	control->_paraText = "Open";
	ContentCall(*control, "AnimPlay");
	// Read without stepping the world: the parameter has to be set during the call itself.
	EXPECT_TRUE(animator->GetBool("Open"));
	EXPECT_FALSE(animator->GetBool("Other"));
}

TEST(Presentation, TheMarkerAndHooksAreKnownToContent)
{
	wltest::GameSession session; // registers every game type
	// Content refers to types by these strings, so a type that is renamed or left unregistered
	// fails here under its name.
	for(const char *name : {"CameraAutoFix", "ProceduralQuad", "ShowEffect", "AnimControl", "mesh"})
		EXPECT_NE(eng::TypeRegistry::Find(name), nullptr) << name;
	EXPECT_TRUE(wl::mesh::StaticTypeInfo().fields.empty());
}

} // namespace
