// Outline rims and masks bounded by where their silhouettes' pictures are solid draw exactly the pixels of the same
// rims bounded by their renderers' whole quads and boxes: for every width and kind of silhouette (hard and soft
// edges, a hole, a thin line, scattered dots, a faint picture), beside the edges of the screen, for sprites (turned,
// cut from a larger picture) and meshes (a glow's quad, tilted under a perspective camera, of two materials), and
// frame by frame while silhouettes move, appear and go, so that the mask's slots move about.
//
// The screen is 200 × 200 pixels; the orthographic camera sees 2 × 2 units, so one unit is 100 pixels and the world
// origin is pixel (100, 100).
#include "GlTestSupport.h"

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/Texture.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <functional>
#include <string>

namespace {

using gltest::PixelsApart;

// A picture of a w × h texture whose alpha is `alpha(x, y)` (texel centres, from the bottom left), white, filtered
// linearly, 100 texels to the unit.
std::shared_ptr<eng::Texture> ShapeTexture(int w, int h, const std::function<float(float, float)> &alpha)
{
	auto texture = std::make_shared<eng::Texture>(w, h);
	for(int y = 0; y < h; ++y)
		for(int x = 0; x < w; ++x)
			texture->SetPixel(x, y,
				glm::vec4(1.f, 1.f, 1.f,
					std::clamp(alpha(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.f, 1.f)));
	return texture;
}

std::shared_ptr<eng::Picture> ShapePicture(int w, int h, const std::function<float(float, float)> &alpha)
{
	auto picture = std::make_shared<eng::Picture>();
	picture->texture = ShapeTexture(w, h, alpha);
	picture->rect = {0.f, 0.f, static_cast<float>(w), static_cast<float>(h)};
	picture->pixelsPerUnit = 100.f;
	return picture;
}

float Distance(float x, float y, float cx, float cy)
{
	return std::hypot(x - cx, y - cy);
}

// The same rim: a silhouette drawn into another place of the mask (its slot moves with the sizes of those before
// it) can come out a 255th apart where an edge crosses a pixel, and so can a pixel of the rim beside it; nothing more.
void ExpectSame(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
	EXPECT_EQ(PixelsApart(a, b, 1), 0);
	EXPECT_LE(PixelsApart(a, b, 0), 4);
}

struct Shape {
	const char *name;
	std::function<std::shared_ptr<eng::Picture>()> make;
};

const Shape Shapes[] = {
	{"Square", [] { return ShapePicture(40, 40, [](float, float) { return 1.f; }); }},
	// A glow: coverage falling off evenly from the middle, through every level the rim's thresholds meet.
	{"SoftDisc",
		[] { return ShapePicture(64, 64, [](float x, float y) { return 1.f - Distance(x, y, 32, 32) / 32.f; }); }},
	// A ring with a hole the rim shows inside.
	{"Ring",
		[] {
			return ShapePicture(70, 70, [](float x, float y) {
				const float d = Distance(x, y, 35, 35);
				return d >= 18.f && d <= 33.f ? 1.f : 0.f;
			});
		}},
	{"ThinLine", [] { return ShapePicture(3, 60, [](float x, float) { return x < 2.f ? 1.f : 0.4f; }); }},
	// Faint all over, just above where coverage starts to count: the rim is faint too.
	{"Faint", [] { return ShapePicture(30, 30, [](float, float) { return 0.34f; }); }},
	// Single soft texels far apart: each of them reaches only some of the rim's samples.
	{"Dots",
		[] {
			return ShapePicture(50, 50, [](float x, float y) {
				const int ix = static_cast<int>(x), iy = static_cast<int>(y);
				return ix % 17 == 3 && iy % 13 == 5 ? 0.8f : (ix % 17 == 11 && iy % 13 == 9 ? 0.45f : 0.f);
			});
		}},
};

void PrintTo(const Shape &shape, std::ostream *os)
{
	*os << shape.name;
}

struct Placement {
	const char *name;
	glm::vec3 position;
};

void PrintTo(const Placement &placement, std::ostream *os)
{
	*os << placement.name;
}

const Placement Placements[] = {
	{"Middle", {0.013f, -0.027f, 0.f}},
	{"OverTheLeftEdge", {-0.93f, 0.21f, 0.f}},
	{"OverTheTopRightCorner", {0.95f, 0.96f, 0.f}},
	{"AtTheBottom", {0.31f, -0.82f, 0.f}},
};

const float Widths[] = {1.f, 2.5f, 6.f, 8.f, 13.f};

class TightRimsTest : public gltest::GlTest, public ::testing::WithParamInterface<std::tuple<Shape, Placement, float>> {
protected:
	std::vector<uint8_t> Draw(bool tight, bool outlined)
	{
		device->SetTightRims(tight);
		outline->SetMode(outlined ? eng::OutlineMode::OutlineAll : eng::OutlineMode::OutlineHidden);
		device->RedrawKeptFrame();
		Render();
		return pixels;
	}
	eng::Outline *outline = nullptr;
};

TEST_P(TightRimsTest, TightRimsDrawWhatWholeBoundsDraw)
{
	const auto &[shape, placement, width] = GetParam();
	OrthoCamera("Camera");
	Sprite("Backdrop", SolidPicture(1, 1, {0.2f, 0.3f, 0.4f, 1.f}, 0.5f)); // the whole screen, under the rim
	eng::SpriteRenderer &sprite = Sprite("Shape", shape.make(), placement.position);
	outline = sprite.Object().AddComponent<eng::Outline>();
	outline->SetOutlineColor({1.f, 0.2f, 0.9f, 0.8f});
	outline->SetOutlineWidth(width);
	const std::vector<uint8_t> tight = Draw(true, true);
	const std::vector<uint8_t> whole = Draw(false, true);
	const std::vector<uint8_t> none = Draw(true, false);
	ExpectSame(tight, whole);
	// The rim shows (so that there is something to compare).
	EXPECT_GT(PixelsApart(whole, none, 2), static_cast<int>(width));
	// Tight again after the whole bounds: the same again.
	ExpectSame(Draw(true, true), whole);
}

INSTANTIATE_TEST_SUITE_P(Silhouettes, TightRimsTest,
	::testing::Combine(::testing::ValuesIn(Shapes), ::testing::ValuesIn(Placements), ::testing::ValuesIn(Widths)),
	[](const auto &info) {
		const float width = std::get<2>(info.param);
		return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name + "Width" +
			std::to_string(static_cast<int>(width * 10.f));
	});

// Sprites and meshes of other kinds, each outlined 6 pixels wide.
struct Thing {
	const char *name;
	bool perspective;
	std::function<eng::SceneObject &(eng::World &)> make;
};

void PrintTo(const Thing &thing, std::ostream *os)
{
	*os << thing.name;
}

std::shared_ptr<eng::Texture> DiscTexture()
{
	return ShapeTexture(64, 64, [](float x, float y) { return 1.f - Distance(x, y, 32, 32) / 32.f; });
}

std::shared_ptr<eng::Texture> RingTexture()
{
	return ShapeTexture(70, 70, [](float x, float y) {
		const float d = Distance(x, y, 35, 35);
		return d >= 18.f && d <= 33.f ? 1.f : 0.f;
	});
}

eng::SceneObject &MeshThing(eng::World &world, std::shared_ptr<eng::Mesh> mesh,
	std::vector<std::shared_ptr<eng::Texture>> textures)
{
	eng::SceneObject &o = world.CreateObject("Mesh");
	o.AddComponent<eng::MeshFilter>()->mesh = std::move(mesh);
	auto *r = o.AddComponent<eng::MeshRenderer>();
	for(auto &texture : textures)
	{
		auto material = std::make_shared<eng::Material>();
		material->SetTexture("_MainTex", std::move(texture));
		material->renderQueue = 3000;
		r->sharedMaterials.push_back(std::move(material));
	}
	r->Material();
	return o;
}

eng::SceneObject &SpriteThing(eng::World &world, std::shared_ptr<eng::Picture> picture)
{
	eng::SceneObject &o = world.CreateObject("Sprite");
	o.AddComponent<eng::SpriteRenderer>()->sprite = std::move(picture);
	return o;
}

const Thing Things[] = {
	{"TurnedSprite", false,
		[](eng::World &world) -> eng::SceneObject & {
			eng::SceneObject &o = SpriteThing(world, ShapePicture(70, 70, [](float x, float y) {
				return std::abs(x - 35.f) < 30.f && std::abs(y - 35.f) < 12.f ? 1.f : 0.f;
			}));
			o.SetLocalPosition({0.1f, -0.05f, 0.f});
			o.SetLocalRotation(glm::angleAxis(glm::radians(33.f), glm::vec3(0.f, 0.f, 1.f)));
			return o;
		}},
	// The picture is the right half of its texture, solid texels only in the left half, but for a soft disc.
	{"CutFromALargerPicture", false,
		[](eng::World &world) -> eng::SceneObject & {
			auto picture = std::make_shared<eng::Picture>();
			picture->texture = ShapeTexture(120, 60, [](float x, float y) {
				return x < 60.f ? (Distance(x, y, 20, 30) < 18.f ? 1.f : 0.f) : 1.f - Distance(x, y, 95, 25) / 20.f;
			});
			picture->rect = {60.f, 0.f, 60.f, 60.f};
			picture->pixelsPerUnit = 100.f;
			eng::SceneObject &o = SpriteThing(world, picture);
			o.SetLocalPosition({-0.2f, 0.3f, 0.f});
			return o;
		}},
	{"GlowQuad", false,
		[](eng::World &world) -> eng::SceneObject & {
			eng::SceneObject &o = MeshThing(world, eng::Mesh::MakeQuad(), {DiscTexture()});
			o.SetLocalPosition({0.05f, 0.02f, 0.f});
			o.SetLocalScale(glm::vec3(1.1f));
			return o;
		}},
	{"FlippedQuad", false,
		[](eng::World &world) -> eng::SceneObject & {
			auto mesh = eng::Mesh::MakeQuad();
			for(glm::vec2 &uv : mesh->uv)
				uv = {1.f - uv.y, uv.x};
			eng::SceneObject &o = MeshThing(world, mesh,
				{ShapeTexture(40, 40, [](float x, float y) { return x < 12.f && y > 20.f ? 1.f : 0.f; })});
			o.SetLocalScale(glm::vec3(0.9f));
			return o;
		}},
	{"TwoMaterials", false,
		[](eng::World &world) -> eng::SceneObject & {
			auto mesh = eng::Mesh::MakeQuad();
			const std::vector<uint32_t> all = mesh->Triangles();
			mesh->submeshes = {{all.begin(), all.begin() + 3}, {all.begin() + 3, all.end()}};
			eng::SceneObject &o = MeshThing(world, mesh, {RingTexture(), DiscTexture()});
			o.SetLocalScale(glm::vec3(1.2f));
			return o;
		}},
	// The first material shows nothing; the second a small blob off the middle, in the second triangle, of a quad
	// stretched upwards.
	{"TwoMaterialsTheFirstClear", false,
		[](eng::World &world) -> eng::SceneObject & {
			auto mesh = eng::Mesh::MakeQuad();
			const std::vector<uint32_t> all = mesh->Triangles();
			mesh->submeshes = {{all.begin(), all.begin() + 3}, {all.begin() + 3, all.end()}};
			eng::SceneObject &o = MeshThing(world, mesh,
				{ShapeTexture(32, 32, [](float, float) { return 0.f; }),
					ShapeTexture(64, 64, [](float x, float y) { return Distance(x, y, 50, 14) < 8.f ? 1.f : 0.f; })});
			o.SetLocalPosition({-0.1f, 0.15f, 0.f});
			o.SetLocalScale({0.6f, 1.6f, 1.f});
			return o;
		}},
	{"TiltedUnderPerspective", true,
		[](eng::World &world) -> eng::SceneObject & {
			eng::SceneObject &o = MeshThing(world, eng::Mesh::MakeQuad(), {RingTexture()});
			o.SetLocalPosition({0.7f, -0.4f, 1.f});
			o.SetLocalScale(glm::vec3(6.f));
			o.SetLocalRotation(glm::angleAxis(glm::radians(55.f), glm::normalize(glm::vec3(1.f, 0.3f, 0.f))));
			return o;
		}},
};

class TightRimsThingTest : public gltest::GlTest, public ::testing::WithParamInterface<Thing> {};

TEST_P(TightRimsThingTest, TightRimsDrawWhatWholeBoundsDraw)
{
	const Thing &thing = GetParam();
	if(thing.perspective)
	{
		eng::SceneObject &o = world->CreateObject("Camera");
		o.SetLocalPosition({0.f, 0.f, -10.f});
		auto *camera = o.AddComponent<eng::Camera>();
		camera->clearMode = eng::CameraClear::SolidColor;
		camera->backgroundColor = {0.1f, 0.1f, 0.1f, 1.f};
	}
	else
		OrthoCamera("Camera", 1.f, 0.f, eng::CameraClear::SolidColor, {0.1f, 0.1f, 0.1f, 1.f});
	auto *outline = thing.make(*world).AddComponent<eng::Outline>();
	outline->SetOutlineColor({0.2f, 1.f, 0.6f, 1.f});
	outline->SetOutlineWidth(6.f);
	const auto draw = [&](bool tight, bool outlined) {
		device->SetTightRims(tight);
		outline->SetMode(outlined ? eng::OutlineMode::OutlineAll : eng::OutlineMode::OutlineHidden);
		device->RedrawKeptFrame();
		Render();
		return pixels;
	};
	const std::vector<uint8_t> tight = draw(true, true);
	const std::vector<uint8_t> whole = draw(false, true);
	ExpectSame(tight, whole);
	EXPECT_GT(PixelsApart(whole, draw(true, false), 2), 100); // the rim shows
}

INSTANTIATE_TEST_SUITE_P(Things, TightRimsThingTest, ::testing::ValuesIn(Things),
	[](const auto &info) { return std::string(info.param.name); });

// Three outlined silhouettes move every frame, the first of them not shown every third frame and one growing, so their
// slots in the mask move and change size from frame to frame, beside each other; each frame drawn in the
// kept frame with tight rims is the frame drawn whole with whole bounds.
class TightRimsMotionTest : public gltest::GlTest {
protected:
	std::vector<std::vector<uint8_t>> Play(bool tight)
	{
		device->SetTightRims(tight);
		device->SetKeptFrame(tight);
		std::vector<std::vector<uint8_t>> frames;
		for(int frame = 0; frame < 24; ++frame)
		{
			const float t = static_cast<float>(frame);
			a->Object().SetLocalPosition({-0.6f + 0.037f * t, 0.1f * std::sin(t * 0.4f), 0.f});
			b->Object().SetLocalPosition({0.5f - 0.029f * t, 0.3f + 0.013f * t, 0.f});
			b->Object().SetLocalScale(glm::vec3(0.6f + 0.02f * t));
			c->Object().SetLocalPosition({0.1f * std::cos(t * 0.3f), -0.5f - 0.02f * t, 0.f});
			// The first silhouette in the mask comes and goes: the others' slots move in and out of where it was.
			a->Object().GetComponent<eng::Outline>()->SetMode(
				frame % 3 == 1 ? eng::OutlineMode::OutlineHidden : eng::OutlineMode::OutlineAll);
			Render();
			frames.push_back(pixels);
		}
		return frames;
	}
	eng::SpriteRenderer *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(TightRimsMotionTest, EveryFrameMatchesTheWholeRims)
{
	OrthoCamera("Camera");
	a = &Sprite("A", Shapes[1].make());
	b = &Sprite("B", Shapes[2].make());
	c = &Sprite("C", Shapes[0].make());
	const float widths[] = {6.f, 3.f, 9.f};
	eng::SpriteRenderer *sprites[] = {a, b, c};
	for(int i = 0; i < 3; ++i)
	{
		auto *outline = sprites[i]->Object().AddComponent<eng::Outline>();
		outline->SetOutlineColor({1.f, 0.8f, 0.2f, 1.f});
		outline->SetOutlineWidth(widths[i]);
	}
	const auto whole = Play(false);
	const auto tight = Play(true);
	ASSERT_EQ(tight.size(), whole.size());
	for(size_t i = 0; i < tight.size(); ++i)
	{
		SCOPED_TRACE("frame " + std::to_string(i));
		ExpectSame(tight[i], whole[i]);
	}
}

} // namespace
