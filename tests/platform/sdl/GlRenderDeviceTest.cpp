// The OpenGL render device, drawn offscreen and read back pixel by pixel.
// The screen is 200 × 200 pixels; the orthographic cameras see 2 × 2 units,
// so one unit is 100 pixels and the world origin is pixel (100, 100).
#include "GlTestSupport.h"

#include "engine/content/RegisterRender.h"
#include "engine/content/RenderContent.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/CommandList.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <atomic>
#include <latch>

namespace {

using gltest::Near;
using gltest::Rgba;

const Rgba Black{0, 0, 0, 255};
const Rgba Red{255, 0, 0, 255};
const Rgba Green{0, 255, 0, 255};
const Rgba Blue{0, 0, 255, 255};
const Rgba White{255, 255, 255, 255};

class GlRenderDeviceTest : public gltest::GlTest {
protected:
	// A shader made in code: one pass per fragment body, all with the standard vertex stage.
	static std::shared_ptr<eng::Shader> CodeShader(const std::string &name, const std::vector<std::string> &fragments)
	{
		auto shader = std::make_shared<eng::Shader>();
		shader->name = name;
		for(const std::string &body : fragments)
		{
			eng::ShaderPass pass;
			pass.vertex = "in vec3 a_Position;\nin vec2 a_UV;\nin vec2 a_UV2;\nuniform mat4 u_Model;\n"
						  "uniform mat4 u_ViewProjection;\nout vec2 v_UV;\nout vec2 v_UV2;\n"
						  "void main()\n{\n\tv_UV = a_UV;\n\tv_UV2 = a_UV2;\n"
						  "\tgl_Position = u_ViewProjection * (u_Model * vec4(a_Position, 1.0));\n}\n";
			pass.fragment = "uniform sampler2D _MainTex;\nuniform vec4 _Color;\nuniform float _Gain;\n"
							"in vec2 v_UV;\nin vec2 v_UV2;\nout vec4 o_Color;\nvoid main()\n{\n" +
				body + "\n}\n";
			pass.depthTest = false;
			pass.depthWrite = false;
			shader->passes.push_back(pass);
		}
		return shader;
	}
	// The screen drawn with the material on each of two of the content's shaders, in turn.
	void DrawWithShaders(eng::Material &material, const char *first, const char *second,
		std::vector<uint8_t> (&screens)[2])
	{
		const char *shaders[2] = {first, second};
		for(int k = 0; k < 2; ++k)
		{
			material.shader = eng::FindShader(*content, shaders[k]);
			ASSERT_TRUE(material.shader) << shaders[k];
			Render();
			screens[k] = pixels;
		}
	}
	static std::shared_ptr<eng::Material> CodeMaterial(std::shared_ptr<eng::Shader> shader)
	{
		auto material = std::make_shared<eng::Material>();
		material->shader = std::move(shader);
		return material;
	}
	// A quad mesh renderer of `size` units at a position.
	eng::MeshRenderer &Quad(const std::string &name, std::shared_ptr<eng::Material> material, glm::vec3 position,
		float size = 1.f)
	{
		eng::SceneObject &o = world->CreateObject(name);
		o.SetLocalPosition(position);
		o.SetLocalScale(glm::vec3(size));
		o.AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::MakeQuad();
		auto *r = o.AddComponent<eng::MeshRenderer>();
		r->sharedMaterials = {std::move(material)};
		return *r;
	}
	// An overlay canvas whose units are screen pixels.
	eng::Canvas &OverlayCanvas()
	{
		auto *canvas = world->CreateObject("Canvas").AddComponent<eng::Canvas>();
		canvas->referenceResolution = glm::vec2(size);
		return *canvas;
	}
	// A UI element under a canvas: centred at `center` (pixels from the canvas centre), `extent` in size.
	template <class G>
	G &Element(eng::Canvas &canvas, const std::string &name, glm::vec2 center, glm::vec2 extent)
	{
		eng::SceneObject &o = world->CreateObject(name, &canvas.Object());
		auto *g = o.AddComponent<G>();
		auto *rect = o.GetComponent<eng::RectTransform>();
		rect->sizeDelta = extent;
		rect->SetAnchoredPosition(center);
		return *g;
	}
};

// --- cameras ---------------------------------------------------------------------------

struct ClearCase {
	const char *name;
	float firstDepth, secondDepth;
	eng::CameraClear secondClear;
	Rgba expected;
};

class CameraClearTest : public GlRenderDeviceTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(CameraClearTest, CamerasClearByModeInDepthOrder)
{
	const ClearCase &c = GetParam();
	OrthoCamera("First", 1.f, c.firstDepth, eng::CameraClear::SolidColor, {1, 0, 0, 1});
	OrthoCamera("Second", 1.f, c.secondDepth, c.secondClear, {0, 0, 1, 1});
	Render();
	EXPECT_PRED3(Near, Pixel(10, 190), c.expected, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, CameraClearTest,
	::testing::Values(ClearCase{"LaterSolidWins", 0, 1, eng::CameraClear::SolidColor, Blue},
		ClearCase{"DepthOnlyKeepsColour", 0, 1, eng::CameraClear::DepthOnly, Red},
		ClearCase{"NothingKeepsColour", 0, 1, eng::CameraClear::Nothing, Red},
		ClearCase{"LowerDepthDrawsFirst", 1, 0, eng::CameraClear::SolidColor, Red}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(GlRenderDeviceTest, ACameraDrawsOnlyTheLayersItSees)
{
	eng::Camera &camera = OrthoCamera("Camera");
	eng::SpriteRenderer &sprite = Sprite("Tile", SolidPicture(1, 1, {0, 1, 0, 1}));
	sprite.Object().SetLayer(8);
	camera.cullingMask = ~(1 << 8);
	Render();
	EXPECT_PRED3(Near, Pixel(100, 100), Black, 0);
	camera.cullingMask = 1 << 8;
	Render();
	EXPECT_PRED3(Near, Pixel(100, 100), Green, 0);
}

// --- sprites ---------------------------------------------------------------------------

TEST_F(GlRenderDeviceTest, SpriteTexelsLandTheRightWayUpAndTakeTheTint)
{
	OrthoCamera("Camera");
	// Row 0 is the bottom row: red, green below; blue, white above.
	auto picture = SolidPicture(2, 2, {0, 0, 0, 1});
	picture->texture->SetPixel(0, 0, {1, 0, 0, 1});
	picture->texture->SetPixel(1, 0, {0, 1, 0, 1});
	picture->texture->SetPixel(0, 1, {0, 0, 1, 1});
	picture->texture->SetPixel(1, 1, {1, 1, 1, 1});
	eng::SpriteRenderer &sprite = Sprite("Sprite", picture);
	Render();
	EXPECT_PRED3(Near, Pixel(60, 60), Red, 0);
	EXPECT_PRED3(Near, Pixel(140, 60), Green, 0);
	EXPECT_PRED3(Near, Pixel(60, 140), Blue, 0);
	EXPECT_PRED3(Near, Pixel(140, 140), White, 0);

	sprite.color = {0.5f, 1.f, 1.f, 1.f};
	Render();
	EXPECT_PRED3(Near, Pixel(140, 140), (Rgba{128, 255, 255, 255}), 1);
}

struct OrderCase {
	const char *name;
	int firstOrder, secondOrder; // in hierarchy order
	float firstZ, secondZ;
	bool firstOnTop;
};

class SpriteOrderTest : public GlRenderDeviceTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SpriteOrderTest, OrderThenDistanceThenHierarchy)
{
	const OrderCase &c = GetParam();
	OrthoCamera("Camera");
	Sprite("First", SolidPicture(1, 1, {1, 0, 0, 1}), {0, 0, c.firstZ}).sortingOrder = c.firstOrder;
	Sprite("Second", SolidPicture(1, 1, {0, 0, 1, 1}), {0.2f, 0, c.secondZ}).sortingOrder = c.secondOrder;
	Render();
	EXPECT_PRED3(Near, Pixel(100, 100), c.firstOnTop ? Red : Blue, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteOrderTest,
	::testing::Values(OrderCase{"HigherOrderOnTop", 1, 0, 0, 0, true}, OrderCase{"LowerOrderBelow", 0, 1, 0, 0, false},
		OrderCase{"EqualOrderLaterInHierarchyOnTop", 0, 0, 0, 0, false},
		OrderCase{"EqualOrderNearerOnTop", 0, 0, -1, 0, true}, OrderCase{"OrderBeatsDistance", 1, 0, 2, -2, true}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(GlRenderDeviceTest, SpritesOfOneTextureShareADrawCall)
{
	OrthoCamera("Camera");
	auto picture = SolidPicture(1, 1, {1, 1, 1, 1});
	for(int i = 0; i < 36; ++i)
		Sprite("Tile", picture, {static_cast<float>(i % 6) * 0.3f - 0.8f, static_cast<float>(i / 6) * 0.3f - 0.8f, 0});
	Render();
	EXPECT_EQ(device->LastFrame().drawCalls, 1);
}

// --- lines and particles ------------------------------------------------------------------

TEST_F(GlRenderDeviceTest, LineIsAStripOfItsWidthWithColoursAlongIt)
{
	OrthoCamera("Camera");
	auto *line = world->CreateObject("Line").AddComponent<eng::LineRenderer>();
	line->positions = {{-0.8f, 0.f, 0.f}, {0.8f, 0.f, 0.f}};
	line->startWidth = line->endWidth = 0.2f; // 20 pixels
	line->startColor = {1, 0, 0, 1};
	line->endColor = {0, 0, 1, 1};
	Render();
	EXPECT_PRED3(Near, Pixel(22, 100), Red, 4);
	EXPECT_PRED3(Near, Pixel(178, 100), Blue, 4);
	const Rgba middle = Pixel(100, 100);
	EXPECT_NEAR(middle.x, 128, 4);
	EXPECT_NEAR(middle.z, 128, 4);
	EXPECT_NE(Pixel(100, 108), Black);             // inside the band
	EXPECT_PRED3(Near, Pixel(100, 113), Black, 0); // beyond half its width
	EXPECT_PRED3(Near, Pixel(10, 100), Black, 0);  // beyond its end
}

TEST_F(GlRenderDeviceTest, ParticlesAreRoundDotsInTheirColour)
{
	OrthoCamera("Camera");
	auto *emitter = world->CreateObject("Effect").AddComponent<eng::ParticleEmitter>();
	emitter->startSpeed = 0.f;
	emitter->startSize = 0.8f;
	emitter->startColor = {0, 1, 0, 1};
	emitter->burstCount = 1;
	emitter->emissionRate = 0.f;
	emitter->startLifetime = 100.f;
	emitter->Stop();
	emitter->Play();
	Render();
	EXPECT_PRED3(Near, Pixel(100, 100), Green, 0);
	EXPECT_PRED3(Near, Pixel(137, 137), Black, 0); // a corner of its quad: outside the dot
}

// --- outlines ----------------------------------------------------------------------------

struct OutlineCase {
	const char *name;
	eng::OutlineMode mode;
	bool covered; // another sprite covers the object's right side and beyond
	int probe;    // pixels right of the object's right edge
	bool rim;
};

class OutlineTest : public GlRenderDeviceTest, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(OutlineTest, RimShowsAroundTheSilhouette)
{
	const OutlineCase &c = GetParam();
	OrthoCamera("Camera");
	eng::SceneObject &tile = world->CreateObject("Tile");
	Sprite("Bg", SolidPicture(1, 1, {1, 1, 1, 1}), {0, 0, 0}, &tile); // x from -0.5 to 0.5: pixels 50 .. 150
	auto *outline = tile.AddComponent<eng::Outline>();
	outline->SetMode(c.mode);
	outline->SetOutlineColor({1, 0, 1, 1});
	outline->SetOutlineWidth(8.f);
	if(c.covered)
		Sprite("Cover", SolidPicture(1, 1, {0, 0, 1, 1}), {0.6f, 0, 0}).sortingOrder = 5;
	Render();
	const Rgba probe = Pixel(150 + c.probe, 100);
	const Rgba magenta{255, 0, 255, 255};
	if(c.rim)
		EXPECT_PRED3(Near, probe, magenta, 40);
	else
		EXPECT_PRED3(Near, probe, c.covered ? Blue : Black, 0);
	EXPECT_PRED3(Near, Pixel(100, 100), White, 0); // the object itself stays as it is
	if(c.mode == eng::OutlineMode::OutlineAll)
	{
		EXPECT_FALSE(outline->NeedsRefresh()); // drawing it took its changes
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, OutlineTest,
	::testing::Values(OutlineCase{"DrawAllRimsTheEdge", eng::OutlineMode::OutlineAll, false, 3, true},
		OutlineCase{"RimEndsAtItsWidth", eng::OutlineMode::OutlineAll, false, 13, false},
		OutlineCase{"HiddenDrawsNothing", eng::OutlineMode::OutlineHidden, false, 3, false},
		OutlineCase{"DrawAllShowsOverWhatCoversIt", eng::OutlineMode::OutlineAll, true, 3, true},
		OutlineCase{"HiddenLeavesTheCoverAlone", eng::OutlineMode::OutlineHidden, true, 3, false}),
	[](const auto &info) { return std::string(info.param.name); });

// --- meshes and content shaders -----------------------------------------------------------------

TEST_F(GlRenderDeviceTest, LitMeshIsLighterOnTheSideTowardsTheLight)
{
	eng::SceneObject &eye = world->CreateObject("Camera");
	eye.SetLocalPosition({0, 0, -4});
	eye.AddComponent<eng::Camera>()->fieldOfView = 40.f;
	auto material = std::make_shared<eng::Material>();
	material->shader = eng::FindShader(*content, "Wishlink/Lit");
	ASSERT_TRUE(material->shader) << "content/shaders/Wishlink/Lit.shader.json";
	material->SetColor("_Color", {1.f, 0.6f, 0.2f, 1.f});
	eng::SceneObject &ball = world->CreateObject("Ball");
	ball.AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::MakeSphere(32, 24);
	ball.AddComponent<eng::MeshRenderer>()->sharedMaterials = {material};
	eng::Camera &camera = *eye.GetComponent<eng::Camera>();
	Render();
	// The device's light comes from the upper left, in front.
	const Rgba lit = PixelAt(gltest::ToPixel(camera, {-0.3f, 0.3f, -0.35f}));
	const Rgba shaded = PixelAt(gltest::ToPixel(camera, {0.3f, -0.3f, -0.35f}));
	EXPECT_GT(lit.x, shaded.x + 30);
	EXPECT_GT(lit.x, lit.y); // still orange: red over green over blue
	EXPECT_GT(lit.y, lit.z);
	EXPECT_PRED3(Near, Pixel(2, 2), Black, 0);
}

struct PlainLitCase {
	const char *name;
	eng::Color color;
	float glossiness;
	glm::vec3 eye;
};

class PlainLitTest : public GlRenderDeviceTest, public ::testing::WithParamInterface<PlainLitCase> {};

TEST_P(PlainLitTest, LitPlainDrawsWhatLitDrawsWithNoPicture)
{
	const PlainLitCase &c = GetParam();
	eng::SceneObject &eye = world->CreateObject("Camera");
	eye.SetLocalPosition(c.eye);
	eye.SetLocalRotation(glm::quatLookAtLH(glm::normalize(-c.eye), glm::vec3(0, 1, 0)));
	eye.AddComponent<eng::Camera>()->fieldOfView = 40.f;
	auto material = std::make_shared<eng::Material>();
	material->SetColor("_Color", c.color);
	material->SetFloat("_Glossiness", c.glossiness);
	// Vertex colours from white at the bottom to a tint at the top, which both multiply in.
	auto mesh = eng::Mesh::MakeSphere(32, 24);
	for(const glm::vec3 &v : mesh->vertices)
		mesh->colors.push_back({1.f, 0.6f + 0.8f * v.y, 0.9f, 1.f});
	eng::SceneObject &ball = world->CreateObject("Ball");
	ball.AddComponent<eng::MeshFilter>()->mesh = mesh;
	ball.AddComponent<eng::MeshRenderer>()->sharedMaterials = {material};
	device->SetKeptFrame(false);
	device->SetStillPictures(false);
	std::vector<uint8_t> screens[2];
	ASSERT_NO_FATAL_FAILURE(DrawWithShaders(*material, "Wishlink/Lit", "Wishlink/LitPlain", screens));
	EXPECT_EQ(gltest::PixelsApart(screens[0], screens[1], 1), 0);
	// The ball is there, shaded from its lit side to its dark one.
	int lit = 0, brightest = 0, darkest = 255;
	for(int y = 0; y < size.y; ++y)
		for(int x = 0; x < size.x; ++x)
		{
			const Rgba p = Pixel(x, y);
			if(p == Black)
				continue;
			++lit;
			brightest = std::max(brightest, p.x + p.y + p.z);
			darkest = std::min(darkest, p.x + p.y + p.z);
		}
	EXPECT_GT(lit, 2500);
	EXPECT_GT(brightest, darkest + 60);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainLitTest,
	::testing::Values(PlainLitCase{"Fur", {0.949f, 0.651f, 0.353f, 1.f}, 0.25f, {0, 0, -4}},
		PlainLitCase{"Matte", {0.231f, 0.169f, 0.169f, 1.f}, 0.f, {1.5f, 1.f, -3.5f}},
		PlainLitCase{"Shiny", {0.984f, 0.91f, 0.812f, 1.f}, 1.f, {-2.f, 0.5f, -3.f}},
		PlainLitCase{"FromBehindTheLight", {0.5f, 0.8f, 0.3f, 1.f}, 0.6f, {0.f, -1.5f, 3.5f}}),
	[](const auto &info) { return std::string(info.param.name); });

// Glows and sparkles on the board: flat pieces facing the board's orthographic camera, their light the same across
// their face, drawn with Wishlink/LitFlat (the light worked out at the vertices) as Wishlink/Lit draws them. Matte,
// as the game's are: a glossy highlight does change across a face, and LitFlat only spreads it from the corners.
struct FlatLitCase {
	const char *name;
	bool particles; // batched quads of an emitter, or quad meshes
	eng::Color color;
	float glossiness;
	float halfHeight; // of the camera's view
	float turn;       // degrees the quad meshes are turned about the vertical, so the rim shows
};

class FlatLitTest : public GlRenderDeviceTest, public ::testing::WithParamInterface<FlatLitCase> {};

TEST_P(FlatLitTest, LitFlatDrawsWhatLitDrawsForFlatPieces)
{
	const FlatLitCase &c = GetParam();
	OrthoCamera("Camera", c.halfHeight);
	// A soft round picture, its colour running across it, clear at its corners.
	auto picture = std::make_shared<eng::Texture>(16, 16);
	for(int y = 0; y < 16; ++y)
		for(int x = 0; x < 16; ++x)
		{
			const float d = glm::length(glm::vec2(x - 7.5f, y - 7.5f)) / 8.f;
			picture->SetPixel(x, y, {1.f - x / 20.f, 0.5f + y / 32.f, 0.3f + x / 24.f, glm::clamp(1.2f - d, 0.f, 1.f)});
		}
	auto material = std::make_shared<eng::Material>();
	material->renderQueue = 3000;
	material->SetColor("_Color", c.color);
	material->SetFloat("_Glossiness", c.glossiness);
	material->SetTexture("_MainTex", picture);
	// Pieces at the middle and towards the corners, where the way to the eye slants most.
	const glm::vec3 places[] = {{0.f, 0.f, 0.f}, {-0.55f, 0.5f, 0.f}, {0.6f, -0.45f, 0.f}, {0.5f, 0.55f, 0.f}};
	int k = 0;
	for(const glm::vec3 &at : places)
	{
		const glm::vec3 place = at * c.halfHeight;
		const float extent = 0.7f * c.halfHeight;
		if(c.particles)
		{
			eng::SceneObject &o = world->CreateObject("Sparkle" + std::to_string(k));
			o.SetLocalPosition(place);
			auto *emitter = o.AddComponent<eng::ParticleEmitter>();
			emitter->material = material;
			emitter->startSpeed = 0.f;
			emitter->startSize = extent;
			emitter->startColor = {1.f, 1.f - 0.2f * k, 0.7f + 0.1f * k, 1.f - 0.15f * k};
			emitter->burstCount = 1;
			emitter->emissionRate = 0.f;
			emitter->startLifetime = 100.f;
			emitter->Stop();
			emitter->Play();
		}
		else
			Quad("Glow" + std::to_string(k), material, place, extent)
				.Object()
				.SetLocalRotation(glm::angleAxis(glm::radians(c.turn), glm::vec3(0, 1, 0)));
		++k;
	}
	std::vector<uint8_t> screens[2];
	ASSERT_NO_FATAL_FAILURE(DrawWithShaders(*material, "Wishlink/Lit", "Wishlink/LitFlat", screens));
	EXPECT_EQ(gltest::PixelsApart(screens[0], screens[1], 1), 0);
	// The pieces are there, lit, their picture's colours and soft edges showing.
	int shown = 0, brightest = 0, faintest = 255 * 3;
	for(int y = 0; y < size.y; ++y)
		for(int x = 0; x < size.x; ++x)
		{
			const Rgba p = Pixel(x, y);
			if(p.x + p.y + p.z == 0)
				continue;
			++shown;
			brightest = std::max(brightest, p.x + p.y + p.z);
			faintest = std::min(faintest, p.x + p.y + p.z);
		}
	EXPECT_GT(shown, 4000);
	EXPECT_GT(brightest, faintest + 200);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlatLitTest,
	::testing::Values(FlatLitCase{"Sparkles", true, {1.f, 1.f, 1.f, 1.f}, 0.f, 1.f, 0.f},
		FlatLitCase{"TintedSparklesWideView", true, {0.9f, 0.7f, 0.4f, 0.8f}, 0.f, 5.6f, 0.f},
		FlatLitCase{"Glows", false, {1.f, 0.949f, 0.761f, 1.f}, 0.f, 1.f, 0.f},
		FlatLitCase{"TintedGlowsWideView", false, {0.6f, 0.8f, 1.f, 0.9f}, 0.f, 5.6f, 0.f},
		FlatLitCase{"TurnedGlows", false, {0.8f, 0.9f, 1.f, 1.f}, 0.f, 1.f, 55.f}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(GlRenderDeviceTest, MaterialPropertiesReachTheShaderAndMissingColoursReadWhite)
{
	OrthoCamera("Camera");
	auto shader = CodeShader("Test/Flat", {"o_Color = _Color * _Gain;"});
	auto set = CodeMaterial(shader);
	set->SetColor("_Color", {0, 1, 0, 1});
	set->SetFloat("_Gain", 1.f);
	auto unset = CodeMaterial(shader);
	unset->SetFloat("_Gain", 0.5f);
	Quad("Set", set, {-0.5f, 0, 0}, 0.8f);
	Quad("Unset", unset, {0.5f, 0, 0}, 0.8f);
	Render();
	EXPECT_PRED3(Near, Pixel(50, 100), Green, 1);
	EXPECT_PRED3(Near, Pixel(150, 100), (Rgba{128, 128, 128, 255}), 1); // the screen keeps no alpha
}

TEST_F(GlRenderDeviceTest, AShaderThatDoesNotBuildIsReportedOnceAndDrawsNothing)
{
	OrthoCamera("Camera");
	auto material = CodeMaterial(CodeShader("Test/Broken", {"o_Color = vec4(undefinedThing);"}));
	Quad("Broken", material, {0, 0, 0});
	eng::LogCapture log;
	Render();
	Render();
	EXPECT_EQ(log.Count("Test/Broken pass 0"), 1);
	EXPECT_PRED3(Near, Pixel(100, 100), Black, 0);
}

TEST_F(GlRenderDeviceTest, SkinnedMeshFollowsItsBone)
{
	OrthoCamera("Camera");
	eng::SceneObject &root = world->CreateObject("Role");
	eng::SceneObject &bone = world->CreateObject("Bone", &root);
	auto mesh = eng::Mesh::MakeQuad();
	mesh->uv2.clear();
	mesh->bindPoses = {glm::mat4(1.f)};
	mesh->weights.assign(mesh->vertices.size(), eng::BoneWeight{});
	auto *skinned = root.AddComponent<eng::SkinnedMeshRenderer>();
	skinned->sharedMesh = mesh;
	skinned->bones = {&bone};
	auto material = CodeMaterial(CodeShader("Test/Red", {"o_Color = vec4(1.0, 0.0, 0.0, 1.0);"}));
	skinned->sharedMaterials = {material};
	Render();
	EXPECT_PRED3(Near, Pixel(100, 100), Red, 0);
	bone.SetLocalPosition({0.6f, 0, 0});
	Render();
	EXPECT_PRED3(Near, Pixel(100, 100), Black, 0);
	EXPECT_PRED3(Near, Pixel(160, 100), Red, 0);
}

// Classes of the game's own derived from the ones the device draws: drawn as those are.
class DerivedSprite : public eng::SpriteRenderer {
	ENG_COMPONENT(DerivedSprite, eng::SpriteRenderer)
};
void DerivedSprite::Describe(eng::TypeBuilder<DerivedSprite> &) {}
ENG_DEFINE_COMPONENT(DerivedSprite)
class DerivedMesh : public eng::MeshRenderer {
	ENG_COMPONENT(DerivedMesh, eng::MeshRenderer)
};
void DerivedMesh::Describe(eng::TypeBuilder<DerivedMesh> &) {}
ENG_DEFINE_COMPONENT(DerivedMesh)
class DerivedSkinned : public eng::SkinnedMeshRenderer {
	ENG_COMPONENT(DerivedSkinned, eng::SkinnedMeshRenderer)
};
void DerivedSkinned::Describe(eng::TypeBuilder<DerivedSkinned> &) {}
ENG_DEFINE_COMPONENT(DerivedSkinned)
class DerivedLine : public eng::LineRenderer {
	ENG_COMPONENT(DerivedLine, eng::LineRenderer)
};
void DerivedLine::Describe(eng::TypeBuilder<DerivedLine> &) {}
ENG_DEFINE_COMPONENT(DerivedLine)
class DerivedGroup : public eng::SortingGroup {
	ENG_COMPONENT(DerivedGroup, eng::SortingGroup)
};
void DerivedGroup::Describe(eng::TypeBuilder<DerivedGroup> &) {}
ENG_DEFINE_COMPONENT(DerivedGroup)

// A grouped sprite over a later one, a mesh, a skinned mesh and a line, made of the device's classes or of classes
// derived from them, frame by frame as the skinned mesh's bone moves and the grouped sprite is disabled and enabled:
// the same pixels each frame.
TEST_F(GlRenderDeviceTest, DerivedClassesDrawAsTheClassesTheyComeFrom)
{
	OrthoCamera("Camera");
	const auto material = CodeMaterial(CodeShader("Test/Green", {"o_Color = vec4(0.0, 1.0, 0.0, 1.0);"}));
	const auto skinMaterial = CodeMaterial(CodeShader("Test/Red", {"o_Color = vec4(1.0, 0.0, 0.0, 1.0);"}));
	const auto red = SolidPicture(1, 1, {1, 0, 0, 1}), blue = SolidPicture(1, 1, {0, 0, 1, 1});
	std::vector<uint8_t> screens[2][4];
	for(int derived = 0; derived < 2; ++derived)
	{
		for(eng::SceneObject *root : std::vector<eng::SceneObject *>(world->Roots()))
			if(root->Name() != "Camera")
				world->Destroy(*root);
		const auto add = [&]<class Base, class Derived>(eng::SceneObject &o) -> Base & {
			return derived ? *static_cast<Base *>(o.AddComponent<Derived>()) : *o.AddComponent<Base>();
		};
		eng::SceneObject &group = world->CreateObject("Group");
		group.SetLocalPosition({-0.5f, 0.5f, 0});
		add.operator()<eng::SortingGroup, DerivedGroup>(group).sortingOrder = 1;
		eng::SceneObject &top = world->CreateObject("Top", &group);
		top.SetLocalScale(glm::vec3(0.6f));
		eng::SpriteRenderer &grouped = add.operator()<eng::SpriteRenderer, DerivedSprite>(top);
		grouped.sprite = red;
		eng::SceneObject &under = world->CreateObject("Under");
		under.SetLocalPosition({-0.3f, 0.5f, 0});
		under.SetLocalScale(glm::vec3(0.6f));
		add.operator()<eng::SpriteRenderer, DerivedSprite>(under).sprite = blue;

		eng::SceneObject &quad = world->CreateObject("Quad");
		quad.SetLocalPosition({0.5f, 0.5f, 0});
		quad.SetLocalScale(glm::vec3(0.5f));
		quad.AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::MakeQuad();
		add.operator()<eng::MeshRenderer, DerivedMesh>(quad).sharedMaterials = {material};

		eng::SceneObject &role = world->CreateObject("Role");
		role.SetLocalPosition({0, -0.5f, 0});
		role.SetLocalScale(glm::vec3(0.5f));
		eng::SceneObject &bone = world->CreateObject("Bone", &role);
		auto mesh = eng::Mesh::MakeQuad();
		mesh->uv2.clear();
		mesh->bindPoses = {glm::mat4(1.f)};
		mesh->weights.assign(mesh->vertices.size(), eng::BoneWeight{});
		auto &skinned = add.operator()<eng::SkinnedMeshRenderer, DerivedSkinned>(role);
		skinned.sharedMesh = mesh;
		skinned.bones = {&bone};
		skinned.sharedMaterials = {skinMaterial};

		auto &line = add.operator()<eng::LineRenderer, DerivedLine>(world->CreateObject("Line"));
		line.positions = {{-0.9f, -0.9f, 0.f}, {0.9f, -0.9f, 0.f}};
		line.startWidth = line.endWidth = 0.1f;
		line.startColor = line.endColor = {1, 1, 1, 1};

		for(int frame = 0; frame < 4; ++frame)
		{
			bone.SetLocalPosition({0.4f * static_cast<float>(frame), 0, 0});
			grouped.SetEnabled(frame != 2);
			Render();
			screens[derived][frame] = pixels;
			// What each draws, where it is.
			EXPECT_PRED3(Near, Pixel(60, 150), frame == 2 ? Blue : Red, 0) << derived << " frame " << frame;
			EXPECT_PRED3(Near, Pixel(150, 150), Green, 0) << derived << " frame " << frame;
			EXPECT_PRED3(Near, Pixel(100 + 20 * frame, 50), Red, 0) << derived << " frame " << frame;
			EXPECT_PRED3(Near, Pixel(100, 10), White, 4) << derived << " frame " << frame;
		}
	}
	for(int frame = 0; frame < 4; ++frame)
		EXPECT_TRUE(screens[0][frame] == screens[1][frame]) << "frame " << frame;
}

TEST_F(GlRenderDeviceTest, SvgPictureIsRasterisedAtItsSize)
{
	OrthoCamera("Camera");
	auto picture = content->Load<eng::Picture>("art/tile_red.svg");
	ASSERT_TRUE(picture);
	ASSERT_TRUE(picture->texture->pixels.empty()); // the engine leaves SVG rasterising to the device
	picture->pixelsPerUnit = static_cast<float>(picture->texture->width) / 1.5f; // 1.5 units: pixels 25 .. 175
	Sprite("Svg", picture);
	Render();
	const Rgba middle = Pixel(100, 100);
	EXPECT_GT(middle.x, middle.y + 60) << testing::PrintToString(middle);
	EXPECT_GT(middle.x, middle.z + 60) << testing::PrintToString(middle);
	EXPECT_PRED3(Near, Pixel(27, 173), Black, 0); // the tile's rounded corner leaves the background
	EXPECT_PRED3(Near, Pixel(10, 100), Black, 0);
}

// --- UI -------------------------------------------------------------------------------

TEST_F(GlRenderDeviceTest, OverlayAndCameraCanvasesDrawTheirImagesWhereTheyAre)
{
	eng::Camera &camera = OrthoCamera("UiCamera");
	eng::Canvas &overlay = OverlayCanvas();
	Element<eng::Image>(overlay, "Panel", {-50, 50}, {40, 40}).color = {0, 1, 0, 1};

	auto *worldCanvas = world->CreateObject("WorldCanvas").AddComponent<eng::Canvas>();
	worldCanvas->referenceResolution = glm::vec2(size);
	worldCanvas->camera = &camera;
	worldCanvas->planeDistance = 5.f;
	Element<eng::Image>(*worldCanvas, "Badge", {50, -50}, {40, 40}).color = {0, 0, 1, 1};
	Render();
	EXPECT_PRED3(Near, Pixel(50, 150), Green, 0);
	EXPECT_PRED3(Near, Pixel(150, 50), Blue, 0);
	EXPECT_PRED3(Near, Pixel(50, 50), Black, 0);
	EXPECT_PRED3(Near, Pixel(75, 150), Black, 0); // just right of the panel
}

struct AlignCase {
	const char *name;
	eng::TextAnchor anchor;
	float expectedX; // where the ink's middle lies across the box, 0 left .. 1 right
	float expectedY; // and up it, 0 bottom .. 1 top
};

class TextAlignTest : public GlRenderDeviceTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignTest, InkStaysInItsRectangleWhereTheAnchorPutsIt)
{
	const AlignCase &c = GetParam();
	OrthoCamera("Camera", 1.f, 0.f, eng::CameraClear::SolidColor, {1, 1, 1, 1});
	eng::Canvas &canvas = OverlayCanvas();
	eng::Text &text = Element<eng::Text>(canvas, "Label", {0, 0}, {160, 120}); // pixels 20..180 × 40..160
	text.text = "Hi";
	text.fontSize = 24;
	text.color = {0, 0, 0, 1};
	text.alignment = c.anchor;
	Render();
	glm::ivec2 lo(1000), hi(-1);
	int ink = 0;
	for(int y = 0; y < 200; ++y)
		for(int x = 0; x < 200; ++x)
			if(Pixel(x, y).x < 128)
			{
				++ink;
				lo = glm::min(lo, glm::ivec2(x, y));
				hi = glm::max(hi, glm::ivec2(x, y));
			}
	ASSERT_GT(ink, 20) << "no text was drawn";
	EXPECT_GE(lo.x, 20);
	EXPECT_LE(hi.x, 180);
	EXPECT_GE(lo.y, 40);
	EXPECT_LE(hi.y, 160);
	const glm::vec2 middle = (glm::vec2(lo + hi) * 0.5f - glm::vec2(20, 40)) / glm::vec2(160, 120);
	EXPECT_NEAR(middle.x, c.expectedX, 0.15f);
	EXPECT_NEAR(middle.y, c.expectedY, 0.15f);
}

INSTANTIATE_TEST_SUITE_P(Anchors, TextAlignTest,
	::testing::Values(AlignCase{"UpperLeft", eng::TextAnchor::UpperLeft, 0.1f, 0.88f},
		AlignCase{"MiddleCenter", eng::TextAnchor::MiddleCenter, 0.5f, 0.5f},
		AlignCase{"LowerRight", eng::TextAnchor::LowerRight, 0.9f, 0.12f}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(GlRenderDeviceTest, TextWrapsBeforeAWordThatRunsOver)
{
	OrthoCamera("Camera", 1.f, 0.f, eng::CameraClear::SolidColor, {1, 1, 1, 1});
	eng::Canvas &canvas = OverlayCanvas();
	eng::Text &text = Element<eng::Text>(canvas, "Label", {0, 0}, {120, 160});
	text.text = "one two three four";
	text.fontSize = 20;
	text.color = {0, 0, 0, 1};
	Render();
	// Rows with ink, grouped into lines of text.
	int lines = 0;
	bool inLine = false;
	for(int y = 199; y >= 0; --y)
	{
		bool ink = false;
		for(int x = 0; x < 200; ++x)
			ink = ink || Pixel(x, y).x < 128;
		if(ink && !inLine)
			++lines;
		inLine = ink;
	}
	EXPECT_GE(lines, 2);
	for(int y = 0; y < 200; ++y)
		for(int x : {0, 35, 165, 199})
			ASSERT_GE(Pixel(x, y).x, 128) << "ink outside the box at " << x << ", " << y;
}

TEST_F(GlRenderDeviceTest, GuideSpotlightDarkensAllButTheTarget)
{
	OrthoCamera("Camera", 1.f, 0.f, eng::CameraClear::SolidColor, {1, 1, 1, 1});
	auto material = content->Load<eng::Material>("materials/guide_spotlight.mat.json");
	ASSERT_TRUE(material);
	eng::Canvas &canvas = OverlayCanvas();
	eng::Image &overlay = Element<eng::Image>(canvas, "Overlay", {0, 0}, glm::vec2(size));
	overlay.color = {0, 0, 0, 0.75f};
	overlay.material = material;
	overlay.raycastTarget = false;
	material->SetVector("_Center", {30, -20, 0, 0}); // pixel (130, 80)
	material->SetFloat("_SliderX", 30.f);
	material->SetFloat("_SliderY", 20.f);
	material->SetFloat("_Softness", 6.f);
	Render();
	EXPECT_PRED3(Near, Pixel(130, 80), White, 0);
	EXPECT_PRED3(Near, Pixel(150, 88), White, 2);                   // inside, towards a rounded corner
	EXPECT_NE(Pixel(157, 98), White);                               // beyond the rounding of that corner
	EXPECT_PRED3(Near, Pixel(180, 80), (Rgba{64, 64, 64, 255}), 2); // outside: darkened
	EXPECT_PRED3(Near, Pixel(20, 180), (Rgba{64, 64, 64, 255}), 2);
	const Rgba edge = Pixel(160, 80); // on the edge: half way
	EXPECT_GT(edge.x, 100);
	EXPECT_LT(edge.x, 220);

	// The guide narrows its spotlight through the shared material: the next frame follows.
	material->SetFloat("_SliderX", 5.f);
	Render();
	EXPECT_PRED3(Near, Pixel(155, 80), (Rgba{64, 64, 64, 255}), 2);
}

// --- render textures and work at once -------------------------------------------------------------

TEST_F(GlRenderDeviceTest, CameraDrawsIntoItsTextureAndReadPixelsReadsAnyLevel)
{
	eng::Camera &camera = OrthoCamera("PaintCamera", 1.f, 0.f, eng::CameraClear::SolidColor, {0, 0.5f, 1, 1});
	camera.targetTexture = std::make_shared<eng::RenderTexture>(64, 32, eng::TextureFormat::RGBA8, true, true);
	Render();
	EXPECT_PRED3(Near, Pixel(100, 100), Black, 0); // the screen is not its target

	eng::Texture out;
	ASSERT_TRUE(device->ReadPixels(*camera.targetTexture, 0, out));
	EXPECT_EQ(out.width, 64);
	EXPECT_EQ(out.height, 32);
	EXPECT_NEAR(out.GetPixel(5, 5).y, 0.5f, 0.01f);
	device->GenerateMips(*camera.targetTexture);
	ASSERT_TRUE(device->ReadPixels(*camera.targetTexture, 2, out));
	EXPECT_EQ(out.width, 16);
	EXPECT_EQ(out.height, 8);
	EXPECT_NEAR(out.GetPixel(3, 3).z, 1.f, 0.01f);
	EXPECT_FALSE(device->ReadPixels(*camera.targetTexture, 7, out)); // 64 × 32 has levels 0 .. 6
	EXPECT_FALSE(device->ReadPixels(*camera.targetTexture, -1, out));
	EXPECT_FALSE(device->ReadPixels(*camera.targetTexture, 0, *camera.targetTexture));
}

TEST_F(GlRenderDeviceTest, FloatTexturesKeepValuesBeyondOne)
{
	eng::RenderTexture target(8, 8, eng::TextureFormat::RGBA32F);
	device->Clear(target, {0.25f, 1.5f, -2.f, 0.125f});
	eng::Texture floats(1, 1, eng::TextureFormat::RGBA32F);
	ASSERT_TRUE(device->ReadPixels(target, 0, floats));
	EXPECT_EQ(floats.GetPixel(7, 7), glm::vec4(0.25f, 1.5f, -2.f, 0.125f));
	eng::Texture bytes;
	ASSERT_TRUE(device->ReadPixels(target, 0, bytes)); // bytes keep their own format: clamped
	EXPECT_EQ(bytes.format, eng::TextureFormat::RGBA8);
	EXPECT_NEAR(bytes.GetPixel(0, 0).x, 0.25f, 0.003f);
	EXPECT_EQ(bytes.GetPixel(0, 0).y, 1.f);
}

TEST_F(GlRenderDeviceTest, BlitCopiesFiltersAndRunsAMaterialPass)
{
	auto source = std::make_shared<eng::Texture>(2, 1);
	source->SetPixel(0, 0, {1, 0, 0, 1});
	source->SetPixel(1, 0, {0, 0, 1, 1});
	eng::RenderTexture small(1, 1);
	device->Blit(source.get(), small); // a plain copy, filtered down
	eng::Texture out;
	ASSERT_TRUE(device->ReadPixels(small, 0, out));
	EXPECT_NEAR(out.GetPixel(0, 0).x, 0.5f, 0.02f);
	EXPECT_NEAR(out.GetPixel(0, 0).z, 0.5f, 0.02f);

	// Pass 1 doubles what _MainTex holds; blitting a texture onto itself goes through a copy.
	auto material =
		CodeMaterial(CodeShader("Test/Passes", {"o_Color = _Color;", "o_Color = texture(_MainTex, v_UV) * 2.0;"}));
	material->SetColor("_Color", {0.1f, 0.2f, 0.3f, 1.f});
	eng::RenderTexture target(4, 4);
	device->Blit(nullptr, target, material.get(), 0);
	ASSERT_TRUE(device->ReadPixels(target, 0, out));
	EXPECT_NEAR(out.GetPixel(2, 2).z, 0.3f, 0.01f);
	device->Blit(&target, target, material.get(), 1);
	ASSERT_TRUE(device->ReadPixels(target, 0, out));
	EXPECT_NEAR(out.GetPixel(2, 2).x, 0.2f, 0.01f);
	EXPECT_NEAR(out.GetPixel(2, 2).z, 0.6f, 0.01f);
}

TEST_F(GlRenderDeviceTest, CommandListDrawsARendererIntoItsTargetAndRestoresTheScreen)
{
	OrthoCamera("Camera", 1.f, 0.f, eng::CameraClear::SolidColor, {0, 0, 0, 1});
	// The second UV set as colour: where the quad's corners fall in a paint texture.
	auto material = CodeMaterial(CodeShader("Test/Uv2", {"o_Color = vec4(v_UV2, 0.0, 1.0);"}));
	eng::MeshRenderer &quad = Quad("Quad", material, {0, 0, 0}, 1.f);
	auto target = std::make_shared<eng::RenderTexture>(16, 16);
	eng::CommandList commands;
	commands.SetRenderTarget(target);
	commands.ClearRenderTarget(true, true, {0, 0, 1, 1});
	commands.DrawRenderer(quad, material);
	device->Execute(commands);
	eng::Texture out;
	ASSERT_TRUE(device->ReadPixels(*target, 0, out));
	// Executed on its own, a list has no camera: the quad's half-unit corners land in the middle.
	EXPECT_NEAR(out.GetPixel(8, 8).x, 0.5f, 0.1f);
	EXPECT_NEAR(out.GetPixel(8, 8).z, 0.f, 0.01f);
	EXPECT_NEAR(out.GetPixel(0, 0).z, 1.f, 0.01f); // cleared where the quad is not
	world->Destroy(quad.Object());
	Render(); // the screen draws again as ever
	EXPECT_PRED3(Near, Pixel(100, 100), Black, 0);
}

TEST_F(GlRenderDeviceTest, RenderCameraDrawsADisabledCameraWithItsCommandLists)
{
	eng::Camera &camera = OrthoCamera("Off", 1.f, 0.f, eng::CameraClear::SolidColor, {1, 0, 0, 1});
	camera.targetTexture = std::make_shared<eng::RenderTexture>(8, 8);
	camera.SetEnabled(false);
	auto list = std::make_shared<eng::CommandList>();
	list->ClearRenderTarget(false, true, {0, 1, 0, 1}); // runs after the camera's own clear
	camera.AddCommandList(list);
	Render();
	eng::Texture out;
	ASSERT_TRUE(device->ReadPixels(*camera.targetTexture, 0, out));
	EXPECT_EQ(out.GetPixel(4, 4), glm::vec4(0, 0, 0, 0)); // disabled: the frame did not draw it
	device->RenderCamera(camera);
	ASSERT_TRUE(device->ReadPixels(*camera.targetTexture, 0, out));
	EXPECT_EQ(out.GetPixel(4, 4), glm::vec4(0, 1, 0, 1));
}

} // namespace

// --- the built-in programs built on a worker ----------------------------------------------------

// A worker's context that the platform refuses to make current on the worker's thread.
class RefusedContext : public sdl::GlSharedContext {
public:
	bool MakeCurrent() override
	{
		++tries;
		return false;
	}
	void Release() override {}
	std::atomic<int> tries{0};
};

// The window's worker context, made current on the worker only once the test opens the gate: the device's first
// frame starts before the worker has built anything.
class GatedContext : public sdl::GlSharedContext {
public:
	explicit GatedContext(sdl::GlSharedContext &inner) : inner(inner) {}
	bool MakeCurrent() override
	{
		gate.wait();
		return inner.MakeCurrent();
	}
	void Release() override { inner.Release(); }
	std::latch gate{1};

private:
	sdl::GlSharedContext &inner;
};

enum class WorkerKind { None, Shared, Refused, Late };

struct WorkerCase {
	const char *name;
	WorkerKind kind;
	bool onWorker; // where the built-in programs end up built
};

class BuiltinWorkerTest : public GlRenderDeviceTest, public ::testing::WithParamInterface<WorkerCase> {
protected:
	BuiltinWorkerTest() : GlRenderDeviceTest() { size = {160, 120}; }
	// A new world and device (built with `worker`) drawing a sprite, a line of text, a particle and an
	// outline, each with its built-in program; the screens of its first three frames, one after the other.
	std::vector<uint8_t> Frames(sdl::GlSharedContext *worker, std::latch *gate = nullptr)
	{
		world.reset();
		device.reset();
		device = std::make_unique<sdl::GlRenderDevice>(window->Dialect(), worker);
		world = std::make_unique<eng::World>();
		world->SetContent(content.get());
		world->SetRenderDevice(device.get());
		world->SetScreenSize(window->DrawableSize());
		OrthoCamera("Camera", 1.f, 0.f, eng::CameraClear::SolidColor, {0, 0, 1, 1});
		eng::SceneObject &tile = world->CreateObject("Tile");
		Sprite("Tile", SolidPicture(2, 2, {1, 1, 0, 1}, 4.f), {-0.5f, 0.3f, 0}, &tile);
		auto *outline = tile.AddComponent<eng::Outline>();
		outline->SetMode(eng::OutlineMode::OutlineAll);
		outline->SetOutlineColor({1, 0, 1, 1});
		outline->SetOutlineWidth(5.f);
		auto *emitter = world->CreateObject("Effect").AddComponent<eng::ParticleEmitter>();
		emitter->startSpeed = 0.f;
		emitter->startSize = 0.5f;
		emitter->startColor = {0, 1, 0, 1};
		emitter->burstCount = 1;
		emitter->emissionRate = 0.f;
		emitter->startLifetime = 100.f;
		emitter->Stop();
		emitter->Play();
		eng::Text &text = Element<eng::Text>(OverlayCanvas(), "Label", {20, -30}, {110, 40});
		text.text = "Wish 42";
		text.fontSize = 20;
		text.color = {1, 1, 1, 1};
		std::vector<uint8_t> frames;
		if(gate)
			gate->count_down();
		for(int frame = 0; frame < 3; ++frame)
		{
			Render();
			frames.insert(frames.end(), pixels.begin(), pixels.end());
		}
		return frames;
	}
};

TEST_P(BuiltinWorkerTest, TheFramesAreThoseOfProgramsBuiltAsTheDeviceStarts)
{
	const WorkerCase &c = GetParam();
	const std::vector<uint8_t> expected = Frames(nullptr);
	ASSERT_FALSE(device->Programs().BuiltOnWorker());
	RefusedContext refused;
	sdl::GlSharedContext *worker = nullptr;
	if(c.kind == WorkerKind::Shared || c.kind == WorkerKind::Late)
	{
		worker = window->WorkerContext();
		ASSERT_NE(worker, nullptr) << "the offscreen driver gives a shared context";
	}
	std::unique_ptr<GatedContext> late;
	if(c.kind == WorkerKind::Late)
	{
		late = std::make_unique<GatedContext>(*worker);
		worker = late.get();
	}
	else if(c.kind == WorkerKind::Refused)
		worker = &refused;
	eng::LogCapture log;
	const std::vector<uint8_t> frames = Frames(worker, late ? &late->gate : nullptr);
	EXPECT_EQ(device->Programs().BuiltOnWorker(), c.onWorker);
	EXPECT_EQ(refused.tries.load(), c.kind == WorkerKind::Refused ? 1 : 0);
	for(const sdl::BuiltinShader &b : sdl::BuiltinShaders())
		EXPECT_TRUE(device->Programs().Builtin(b.id).IsValid()) << b.name;
	EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
	ASSERT_EQ(frames.size(), expected.size());
	const size_t screen = frames.size() / 3;
	for(size_t frame = 0; frame < 3; ++frame)
	{
		const std::vector<uint8_t> a(expected.begin() + frame * screen, expected.begin() + (frame + 1) * screen);
		const std::vector<uint8_t> b(frames.begin() + frame * screen, frames.begin() + (frame + 1) * screen);
		EXPECT_EQ(gltest::PixelsApart(a, b, 0), 0) << "frame " << frame + 1;
	}
	// Every program drew: the background, the sprite, its rim, the dot and the text's ink are all on screen.
	for(const Rgba &colour : {Rgba(0, 0, 255, 255), Rgba(255, 255, 0, 255), Rgba(255, 0, 255, 255),
			Rgba(0, 255, 0, 255), Rgba(255, 255, 255, 255)})
	{
		int near = 0;
		for(size_t i = 0; i < screen; i += 4)
			near += Near(Rgba(frames[i], frames[i + 1], frames[i + 2], frames[i + 3]), colour, 40) ? 1 : 0;
		EXPECT_GE(near, 10) << ::testing::PrintToString(colour);
	}
}

INSTANTIATE_TEST_SUITE_P(Workers, BuiltinWorkerTest,
	::testing::Values(WorkerCase{"None", WorkerKind::None, false},
		WorkerCase{"SharedContext", WorkerKind::Shared, true},
		WorkerCase{"ContextRefusedOnTheWorker", WorkerKind::Refused, false},
		WorkerCase{"WorkerStartedAsTheFirstFrameStarts", WorkerKind::Late, true}),
	[](const auto &info) { return std::string(info.param.name); });

TEST_F(GlRenderDeviceTest, AContentShadersProgramIsBuiltWithoutWaitingForTheBuiltInOnes)
{
	// A worker whose context is refused: the built-in programs are built at the first use of one, and not before,
	// so a frame records its content while a worker builds them.
	RefusedContext refused;
	world.reset();
	device.reset();
	device = std::make_unique<sdl::GlRenderDevice>(window->Dialect(), &refused);
	world = std::make_unique<eng::World>();
	world->SetContent(content.get());
	world->SetRenderDevice(device.get());
	const auto red = CodeShader("Test/Red", {"o_Color = vec4(1.0, 0.0, 0.0, 1.0);"});
	const sdl::GlProgram *program = device->Programs().ForShader(red, 0);
	ASSERT_NE(program, nullptr);
	EXPECT_TRUE(program->IsValid());
	EXPECT_TRUE(device->Programs().BuiltinsPending());
	EXPECT_TRUE(device->Programs().Builtin(sdl::BuiltinProgram::Textured).IsValid());
	EXPECT_FALSE(device->Programs().BuiltinsPending());
	EXPECT_FALSE(device->Programs().BuiltOnWorker());
	EXPECT_EQ(refused.tries.load(), 1);
	EXPECT_EQ(device->Programs().ForShader(red, 0), program);
}

TEST_F(GlRenderDeviceTest, TextsRasterisedAheadLayOutAsTheyDoWithout)
{
	// The same texts laid out by a renderer that rasterised them ahead on its thread and by one that did not:
	// the same quads, atlas pages and atlas pixels, and the same errors. The texts share faces and glyphs, break
	// lines, show a character the font lacks, and one names a font file that cannot be opened; one text is
	// laid out that was not asked for ahead.
	auto bold = std::make_shared<eng::Font>();
	bold->file = gltest::ContentFolder() / "fonts" / "Comfortaa-Bold.ttf";
	auto missing = std::make_shared<eng::Font>();
	missing->file = gltest::ContentFolder() / "fonts" / "no-such-font.ttf";
	struct Case {
		std::shared_ptr<eng::Font> font;
		int fontSize;
		float pixelsPerUnit;
		std::string text;
		bool ahead;
	};
	const std::vector<Case> cases = {
		{bold, 20, 1.f, "Wishlink 12:30", true},
		{bold, 20, 2.f, "Tap to start\nagain", true},
		{nullptr, 16, 1.5f, "Level 3 \xe4\xb8\xad!", true},
		{missing, 20, 1.f, "gone", true},
		{bold, 20, 1.f, "Wishlink again", true},
		{bold, 40, 1.f, "T", true},
		{bold, 33, 1.f, "late words", false},
	};
	const auto run = [&](bool ahead, std::vector<std::vector<sdl::GlyphQuad>> &quads, std::vector<std::string> &errors,
						 std::vector<std::vector<uint8_t>> &atlases) {
		eng::LogCapture log;
		sdl::GlTextRenderer renderer;
		std::vector<eng::Text> texts(cases.size());
		std::vector<sdl::GlTextRenderer::Ahead> first;
		for(size_t i = 0; i < cases.size(); ++i)
		{
			texts[i].font = cases[i].font;
			texts[i].fontSize = cases[i].fontSize;
			texts[i].text = cases[i].text;
			if(cases[i].ahead)
				first.push_back(
					{cases[i].font, sdl::GlTextRenderer::PixelSize(texts[i], cases[i].pixelsPerUnit), cases[i].text});
		}
		if(ahead)
			renderer.RasteriseAhead(first);
		for(size_t i = 0; i < cases.size(); ++i)
		{
			quads.emplace_back();
			renderer.Layout(texts[i], eng::Rect{0.f, 0.f, 400.f, 200.f}, cases[i].pixelsPerUnit, quads.back());
		}
		// Atlas textures by the order they first appear (their ids differ between the renderers).
		std::vector<GLuint> pages;
		for(auto &list : quads)
			for(sdl::GlyphQuad &q : list)
			{
				auto it = std::find(pages.begin(), pages.end(), q.atlas);
				if(it == pages.end())
					it = pages.insert(pages.end(), q.atlas);
				q.atlas = static_cast<GLuint>(it - pages.begin());
			}
		for(GLuint page : pages)
		{
			atlases.emplace_back(static_cast<size_t>(sdl::GlTextRenderer::AtlasSize) * sdl::GlTextRenderer::AtlasSize);
			glBindTexture(GL_TEXTURE_2D, page);
			glPixelStorei(GL_PACK_ALIGNMENT, 1);
			glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, atlases.back().data());
		}
		EXPECT_EQ(renderer.PageCount(), pages.size());
		// All but the late text's ten glyphs (its own size) came from the thread, when there was one.
		EXPECT_EQ(renderer.GlyphsFromAhead(), ahead ? renderer.GlyphCount() - 10 : 0u);
		errors = log.Lines();
	};
	std::vector<std::vector<sdl::GlyphQuad>> withQuads, withoutQuads;
	std::vector<std::string> withErrors, withoutErrors;
	std::vector<std::vector<uint8_t>> withAtlases, withoutAtlases;
	run(true, withQuads, withErrors, withAtlases);
	run(false, withoutQuads, withoutErrors, withoutAtlases);
	ASSERT_EQ(withQuads.size(), cases.size());
	ASSERT_EQ(withoutQuads.size(), cases.size());
	for(size_t i = 0; i < cases.size(); ++i)
	{
		// Every text but the one in a missing font shows glyphs.
		EXPECT_EQ(withoutQuads[i].empty(), cases[i].font == missing) << cases[i].text;
		ASSERT_EQ(withQuads[i].size(), withoutQuads[i].size()) << cases[i].text;
		for(size_t k = 0; k < withQuads[i].size(); ++k)
		{
			const sdl::GlyphQuad &a = withQuads[i][k], &b = withoutQuads[i][k];
			EXPECT_TRUE(
				a.min == b.min && a.max == b.max && a.uvMin == b.uvMin && a.uvMax == b.uvMax && a.atlas == b.atlas)
				<< cases[i].text << ", glyph " << k;
		}
	}
	ASSERT_FALSE(withoutAtlases.empty());
	ASSERT_EQ(withAtlases.size(), withoutAtlases.size());
	for(size_t p = 0; p < withAtlases.size(); ++p)
		EXPECT_TRUE(withAtlases[p] == withoutAtlases[p]) << "atlas page " << p;
	// The glyphs stand the right way up in the atlas (rows from the bottom): a T's bar is in its top rows.
	const sdl::GlyphQuad &t = withQuads[cases.size() - 2].at(0);
	const int n = sdl::GlTextRenderer::AtlasSize;
	const int x0 = static_cast<int>(t.uvMin.x * n), x1 = static_cast<int>(t.uvMax.x * n);
	const int y0 = static_cast<int>(t.uvMin.y * n), y1 = static_cast<int>(t.uvMax.y * n);
	ASSERT_GT(y1 - y0, 6);
	const auto ink = [&](int from, int to) {
		long sum = 0;
		for(int y = from; y < to; ++y)
			for(int x = x0; x < x1; ++x)
				sum += withAtlases[t.atlas][static_cast<size_t>(y) * n + static_cast<size_t>(x)];
		return sum;
	};
	const int third = (y1 - y0) / 3;
	EXPECT_GT(ink(y1 - third, y1), 2 * ink(y0, y0 + third)) << "the bar of the T at the top";
	EXPECT_EQ(withErrors, withoutErrors);
	EXPECT_EQ(std::count_if(withErrors.begin(), withErrors.end(),
				  [](const std::string &e) { return e.find("no-such-font.ttf") != std::string::npos; }),
		1);
}
