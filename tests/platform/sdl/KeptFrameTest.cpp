// The kept frame: the screen's frame stays in a framebuffer of the device's own and each frame draws again only the
// rectangles where something changed. Every frame must look exactly as the same frame drawn whole: each kind of
// change shows on the frame it happens, a frame where nothing changed draws nothing, and the real game looks the
// same with and without the kept frame on every frame from the start button through a stage to its outcome.
//
// The screen is 200 × 200 pixels; the orthographic camera sees 2 × 2 units, so one unit is 100 pixels and the world
// origin is pixel (100, 100).
#include "GameWindow.h"

#include "engine/particles/ParticleEmitter.h"
#include "engine/render/ClipArea.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

using gltest::PixelsApart;

// A small scene with one of every kind of thing the device draws.
struct Scene {
	eng::Camera *camera = nullptr;
	eng::SpriteRenderer *sprite = nullptr, *under = nullptr, *over = nullptr, *clipped = nullptr;
	std::shared_ptr<eng::Picture> painted;
	eng::MeshRenderer *opaque = nullptr, *glass = nullptr, *back = nullptr;
	eng::SkinnedMeshRenderer *skinned = nullptr;
	eng::SceneObject *bone = nullptr;
	eng::LineRenderer *line = nullptr;
	eng::ParticleEmitter *emitter = nullptr;
	eng::Outline *outline = nullptr;
	eng::ClipArea *clip = nullptr;
	eng::Image *panel = nullptr;
	eng::Text *label = nullptr;
};

class KeptFrameTest : public gltest::GlTest {
protected:
	// A plain material of one colour over a white texture.
	static std::shared_ptr<eng::Material> Plain(eng::Color color, bool transparent)
	{
		auto material = std::make_shared<eng::Material>();
		material->SetMainColor(color);
		if(transparent)
			material->renderQueue = 3000;
		return material;
	}
	eng::MeshRenderer &Quad(const std::string &name, std::shared_ptr<eng::Material> material, glm::vec3 position,
		float size)
	{
		eng::SceneObject &o = world->CreateObject(name);
		o.SetLocalPosition(position);
		o.SetLocalScale(glm::vec3(size));
		o.AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::MakeQuad();
		auto *r = o.AddComponent<eng::MeshRenderer>();
		r->sharedMaterials = {std::move(material)};
		r->Material();
		return *r;
	}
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
	Scene Build()
	{
		Scene s;
		s.camera = &OrthoCamera("Camera", 1.f, 0.f, eng::CameraClear::SolidColor, {0.1f, 0.1f, 0.2f, 1});
		s.opaque = &Quad("Opaque", Plain({0.8f, 0.5f, 0.2f, 1}, false), {-0.6f, -0.6f, 1.f}, 0.5f);
		s.glass = &Quad("Glass", Plain({0.2f, 0.9f, 0.9f, 0.5f}, true), {0.55f, -0.55f, 0.5f}, 0.4f);
		// Another opaque quad that never moves, so that the still picture keeps something when the first leaves it.
		s.back = &Quad("Back", Plain({0.4f, 0.7f, 0.3f, 1}, false), {-0.85f, 0.85f, 1.f}, 0.2f);
		s.sprite = &Sprite("Sprite", SolidPicture(20, 20, {1, 1, 1, 1}, 100.f), {-0.5f, 0.5f, 0.f});
		s.under = &Sprite("Under", SolidPicture(30, 30, {1, 0, 0, 0.8f}, 100.f), {0.45f, 0.5f, 0.f});
		s.over = &Sprite("Over", SolidPicture(30, 30, {0, 0, 1, 0.8f}, 100.f), {0.6f, 0.6f, 0.f});
		s.under->sortingOrder = 1;
		s.over->sortingOrder = 2;
		s.painted = SolidPicture(4, 4, {0, 1, 0, 1}, 20.f);
		Sprite("Painted", s.painted, {0.f, -0.2f, 0.f});
		// A sprite inside a clip area (pixels 70 .. 130 across, 150 .. 190 up).
		eng::SceneObject &board = world->CreateObject("Board");
		board.SetLocalPosition({0.f, 0.7f, 0.f});
		s.clip = board.AddComponent<eng::ClipArea>();
		s.clip->rect = {-0.3f, -0.2f, 0.6f, 0.4f};
		s.clipped = &Sprite("Clipped", SolidPicture(1, 1, {1, 1, 0, 1}, 1.f), {0.f, 0.f, 0.f}, &board);
		// An outlined tile.
		eng::SceneObject &tile = world->CreateObject("Tile");
		tile.SetLocalPosition({-0.5f, 0.f, 0.f});
		Sprite("TileFace", SolidPicture(20, 20, {0.9f, 0.9f, 0.9f, 1}, 100.f), {0.f, 0.f, 0.f}, &tile);
		s.outline = tile.AddComponent<eng::Outline>();
		s.outline->SetMode(eng::OutlineMode::OutlineHidden);
		s.outline->SetOutlineColor({1, 0, 1, 1});
		s.outline->SetOutlineWidth(6.f);
		// A skinned quad following its bone.
		eng::SceneObject &role = world->CreateObject("Role");
		role.SetLocalPosition({0.5f, 0.f, 0.f});
		role.SetLocalScale(glm::vec3(0.3f));
		s.bone = &world->CreateObject("Bone", &role);
		auto mesh = eng::Mesh::MakeQuad();
		mesh->uv2.clear();
		mesh->bindPoses = {glm::mat4(1.f)};
		mesh->weights.assign(mesh->vertices.size(), eng::BoneWeight{});
		s.skinned = role.AddComponent<eng::SkinnedMeshRenderer>();
		s.skinned->sharedMesh = mesh;
		s.skinned->bones = {s.bone};
		s.skinned->sharedMaterials = {Plain({0.5f, 1.f, 0.5f, 1}, false)};
		// A line and a burst of still particles.
		s.line = world->CreateObject("Line").AddComponent<eng::LineRenderer>();
		s.line->positions = {{-0.9f, -0.9f, 0.f}, {-0.2f, -0.8f, 0.f}};
		s.line->startWidth = s.line->endWidth = 0.05f;
		s.line->startColor = {1, 1, 1, 1};
		s.line->endColor = {1, 0.5f, 0, 1};
		s.emitter = world->CreateObject("Effect").AddComponent<eng::ParticleEmitter>();
		s.emitter->Object().SetLocalPosition({0.2f, -0.7f, 0.f});
		s.emitter->startSpeed = 0.f;
		s.emitter->startSize = 0.1f;
		s.emitter->startColor = {1, 1, 1, 1};
		s.emitter->burstCount = 1;
		s.emitter->emissionRate = 0.f;
		s.emitter->startLifetime = 1000.f;
		s.emitter->Stop();
		s.emitter->Play();
		// An overlay canvas with a panel and a label.
		auto *canvas = world->CreateObject("Canvas").AddComponent<eng::Canvas>();
		canvas->referenceResolution = glm::vec2(size);
		s.panel = &Element<eng::Image>(*canvas, "Panel", {60, -80}, {30, 20});
		s.panel->color = {0.3f, 0.3f, 1, 1};
		s.label = &Element<eng::Text>(*canvas, "Label", {-20, -80}, {80, 30});
		s.label->text = "12";
		s.label->fontSize = 18;
		s.label->color = {1, 1, 1, 1};
		return s;
	}
	// Draws the world as it stands whole, straight onto the window, into `out`; the kept frame stays as it was.
	// Without `picture` it draws every mesh itself and leaves the still picture as it was too.
	void DrawWhole(std::vector<uint8_t> &out, bool picture = true)
	{
		device->SetKeptFrame(false);
		device->SetStillPictures(picture);
		device->RenderFrame(*world);
		glm::ivec2 at;
		device->ReadScreen(out, at);
		device->SetKeptFrame(true);
		device->SetStillPictures(true);
	}
};

struct ChangeCase {
	const char *name;
	std::function<void(Scene &, eng::World &)> change;
	bool whole; // the change can show anywhere: the frame is drawn whole
};

class KeptFrameChangeTest : public KeptFrameTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(KeptFrameChangeTest, AChangeShowsOnTheFrameItHappens)
{
	const ChangeCase &c = GetParam();
	Scene scene = Build();
	// Long enough for the opaque quad to settle into the still picture.
	for(int i = 0; i < 12; ++i)
		Render();
	ASSERT_TRUE(device->LastFrame().kept);
	ASSERT_GT(device->LastFrame().still, 0);
	EXPECT_EQ(device->LastFrame().damaged, 0) << "a frame where nothing changed drew something";
	c.change(scene, *world);
	// The frame of the change and a few after it (a change may also end in the picture, or go on).
	for(int i = 0; i < 3; ++i)
	{
		Render();
		const sdl::GlRenderDevice::FrameStats stats = device->LastFrame();
		ASSERT_TRUE(stats.kept);
		if(i == 0)
		{
			EXPECT_EQ(stats.whole, c.whole);
			EXPECT_GT(stats.damaged, 0) << "the change drew nothing";
			if(!c.whole)
			{
				EXPECT_LT(stats.damaged, int64_t{size.x} * size.y / 2);
			}
		}
		std::vector<uint8_t> whole;
		DrawWhole(whole);
		EXPECT_EQ(PixelsApart(pixels, whole, 0), 0) << "frame " << i << " after the change";
		if(i == 0 && PixelsApart(pixels, whole, 0) > 0)
			for(int y = 0; y < readSize.y; ++y)
				for(int x = 0; x < readSize.x; ++x)
				{
					const size_t k = (static_cast<size_t>(y) * static_cast<size_t>(readSize.x) + x) * 4;
					if(pixels[k] != whole[k] || pixels[k + 1] != whole[k + 1] || pixels[k + 2] != whole[k + 2])
					{
						ADD_FAILURE() << "first pixel apart at " << x << ", " << y;
						y = readSize.y;
						break;
					}
				}
	}
}

void Move(eng::Component &c, glm::vec3 by)
{
	c.Object().SetLocalPosition(c.Object().LocalPosition() + by);
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptFrameChangeTest,
	::testing::Values(ChangeCase{"sprite_moved",
						  [](Scene &s, eng::World &) {
							  Move(*s.sprite, {0.013f, -0.07f, 0});
						  },
						  false},
		ChangeCase{"sprite_recoloured",
			[](Scene &s, eng::World &) {
				s.sprite->color = {1, 0.2f, 0.2f, 1};
			},
			false},
		ChangeCase{"sprite_disabled", [](Scene &s, eng::World &) { s.sprite->SetEnabled(false); }, false},
		ChangeCase{"sprites_swap_order", [](Scene &s, eng::World &) { s.under->sortingOrder = 3; }, false},
		ChangeCase{"texture_repainted",
			[](Scene &s, eng::World &) {
				s.painted->texture->SetPixel(1, 2, {1, 0, 1, 1});
				s.painted->texture->MarkChanged();
			},
			false},
		ChangeCase{"text_changed", [](Scene &s, eng::World &) { s.label->text = "13"; }, false},
		ChangeCase{"ui_removed", [](Scene &s, eng::World &w) { w.Destroy(s.panel->Object()); }, false},
		ChangeCase{"transparent_mesh_moved",
			[](Scene &s, eng::World &) {
				Move(*s.glass, {-0.05f, 0.03f, 0});
			},
			false},
		ChangeCase{"transparent_mesh_recoloured",
			[](Scene &s, eng::World &) {
				s.glass->Material()->SetMainColor({1, 1, 0, 0.5f});
			},
			false},
		// A mesh that leaves the still picture draws it anew, which differs only where it was.
		ChangeCase{"opaque_mesh_moved",
			[](Scene &s, eng::World &) {
				Move(*s.opaque, {0.1f, 0.f, 0});
			},
			false},
		// Under the transparent quad, which is drawn again over it.
		ChangeCase{"opaque_mesh_moved_behind_glass",
			[](Scene &s, eng::World &) {
				Move(*s.opaque, {1.05f, 0.1f, 0});
			},
			false},
		ChangeCase{"opaque_mesh_recoloured",
			[](Scene &s, eng::World &) {
				s.opaque->Material()->SetMainColor({0.1f, 0.2f, 0.9f, 1});
			},
			false},
		ChangeCase{"opaque_mesh_removed", [](Scene &s, eng::World &w) { w.Destroy(s.opaque->Object()); }, false},
		// The last mesh of the picture gone, the camera clears the screen itself.
		ChangeCase{"still_picture_emptied",
			[](Scene &s, eng::World &) {
				s.opaque->SetEnabled(false);
				s.back->SetEnabled(false);
			},
			true},
		ChangeCase{"skinned_mesh_animated",
			[](Scene &s, eng::World &) {
				s.bone->SetLocalPosition({0.4f, 0.3f, 0});
			},
			false},
		ChangeCase{"line_changed",
			[](Scene &s, eng::World &) {
				s.line->positions[1] = {-0.1f, -0.6f, 0.f};
			},
			false},
		ChangeCase{"particles_moving",
			[](Scene &s, eng::World &) {
				s.emitter->startSpeed = 0.5f;
				s.emitter->burstCount = 3;
				s.emitter->Stop();
				s.emitter->Play();
			},
			false},
		ChangeCase{"outline_appears", [](Scene &s, eng::World &) { s.outline->SetMode(eng::OutlineMode::OutlineAll); },
			false},
		ChangeCase{"clip_area_moved",
			[](Scene &s, eng::World &) {
				Move(*s.clip, {0.05f, -0.04f, 0});
			},
			false},
		ChangeCase{"camera_moved",
			[](Scene &s, eng::World &) {
				Move(*s.camera, {0.02f, 0.f, 0});
			},
			true},
		ChangeCase{"background_changed",
			[](Scene &s, eng::World &) {
				s.camera->backgroundColor = {0.3f, 0.f, 0.f, 1};
			},
			true},
		ChangeCase{"screen_resized",
			[](Scene &, eng::World &w) {
				w.SetScreenSize({180, 160});
			},
			true}),
	[](const auto &info) { return std::string(info.param.name); });

// An outline that goes away leaves what was under its rim, and comes back where the tile now is.
TEST_F(KeptFrameTest, AnOutlineThatGoesAndComesBackShowsAsDrawnWhole)
{
	Scene scene = Build();
	scene.outline->SetMode(eng::OutlineMode::OutlineAll);
	for(int i = 0; i < 12; ++i)
		Render();
	ASSERT_GT(device->LastFrame().outlines, 0);
	EXPECT_EQ(device->LastFrame().damaged, 0);
	std::vector<uint8_t> whole;
	scene.outline->SetMode(eng::OutlineMode::OutlineHidden);
	Render();
	EXPECT_FALSE(device->LastFrame().whole);
	DrawWhole(whole);
	EXPECT_EQ(PixelsApart(pixels, whole, 0), 0) << "the rim stayed";
	Move(*scene.outline, {0.1f, 0.05f, 0});
	scene.outline->SetMode(eng::OutlineMode::OutlineAll);
	Render();
	EXPECT_FALSE(device->LastFrame().whole);
	DrawWhole(whole);
	EXPECT_EQ(PixelsApart(pixels, whole, 0), 0) << "the rim came back wrong";
}

// A rim drawn again into the kept frame keeps its coverage while its mask stays the same, and is drawn from it: each
// frame of a change near or of an outline looks exactly as the frame drawn whole (which works every rim out from its
// mask), whether the rim is drawn from its mask, has its coverage worked out, or is drawn from its kept coverage. A
// small sprite passing over the rim's left edge draws it again on every frame.
struct RimCase {
	const char *name;
	std::function<void(Scene &, int i)> change; // on frame i
	// Over frames 1 to 5: rims' coverage worked out (a mask the same as on the frame before whose coverage is not
	// kept), and rims drawn from their coverage.
	int workedOut, fromCoverage;
};

class KeptRimTest : public KeptFrameTest, public ::testing::WithParamInterface<RimCase> {};

TEST_P(KeptRimTest, EveryFrameLooksAsDrawnWhole)
{
	const RimCase &c = GetParam();
	Scene scene = Build();
	scene.outline->SetMode(eng::OutlineMode::OutlineAll);
	// Half see-through, so that what lies under the rim shows through it.
	scene.outline->SetOutlineColor({1, 0, 1, 0.6f});
	// The tile's left edge is pixel 40 across, its rim from 34; the passer, 6 pixels wide, over both.
	eng::SpriteRenderer &passer = Sprite("Passer", SolidPicture(6, 6, {0.1f, 0.9f, 0.3f, 1}, 100.f), {-0.6f, 0.f, 0.f});
	passer.sortingOrder = 5;
	for(int i = 0; i < 12; ++i)
		Render();
	ASSERT_EQ(device->LastFrame().damaged, 0);
	std::vector<uint8_t> whole;
	int fromCoverage = 0, workedOut = 0;
	for(int i = 0; i < 6; ++i)
	{
		Move(passer, {0.01f, 0.02f, 0});
		c.change(scene, i);
		Render();
		const sdl::GlRenderDevice::FrameStats stats = device->LastFrame();
		ASSERT_TRUE(stats.kept);
		EXPECT_FALSE(stats.whole) << "frame " << i;
		EXPECT_EQ(stats.outlines, 1) << "frame " << i;
		if(i > 0)
		{
			fromCoverage += stats.rimsFromCoverage;
			workedOut += stats.rimCoverages;
		}
		DrawWhole(whole);
		EXPECT_EQ(PixelsApart(pixels, whole, 0), 0) << "frame " << i;
	}
	EXPECT_EQ(workedOut, c.workedOut);
	EXPECT_EQ(fromCoverage, c.fromCoverage);
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptRimTest,
	::testing::Values(RimCase{"something_passes_under", [](Scene &, int) {}, 0, 5},
		RimCase{"rim_recoloured",
			[](Scene &s, int i) {
				s.outline->SetOutlineColor({1.f - 0.1f * static_cast<float>(i), 0.3f, 1, 0.6f});
			},
			0, 5},
		RimCase{"tile_moves",
			[](Scene &s, int) {
				Move(*s.outline, {0.013f, -0.006f, 0});
			},
			0, 0},
		// The tile grows by less than a pixel a frame: its rim stays in the same rectangle and slot of the mask.
		RimCase{"tile_pulses",
			[](Scene &s, int i) {
				s.outline->Object().SetLocalScale(glm::vec3(1.f + 0.02f * static_cast<float>(i + 1)));
			},
			0, 0},
		// A quarter of a pixel wider from frame 3 on, in the same rectangle and slot of the mask.
		RimCase{"rim_widens_once", [](Scene &s, int i) { s.outline->SetOutlineWidth(i < 3 ? 6.25f : 6.5f); }, 2, 4}),
	[](const auto &info) { return std::string(info.param.name); });

// Two outlines taking turns in the mask's first slot, three frames each: the coverage one works out there replaces
// the other's, which is worked out again when its tile's outline has come back.
TEST_F(KeptFrameTest, RimsTakingTurnsInOneSlotWorkTheirCoverageOutAgain)
{
	Scene scene = Build();
	eng::SceneObject &other = world->CreateObject("OtherTile");
	other.SetLocalPosition({0.1f, 0.2f, 0.f});
	Sprite("OtherFace", SolidPicture(20, 20, {0.9f, 0.9f, 0.9f, 1}, 100.f), {0.f, 0.f, 0.f}, &other);
	auto *second = other.AddComponent<eng::Outline>();
	second->SetOutlineColor({0, 1, 1, 1});
	second->SetOutlineWidth(4.f);
	second->SetMode(eng::OutlineMode::OutlineHidden);
	scene.outline->SetMode(eng::OutlineMode::OutlineAll);
	// A bar through both rims, pixels 40 to 116 across, 109 to 111 up, moved on every frame.
	eng::SpriteRenderer &bar = Sprite("Bar", SolidPicture(76, 2, {0.1f, 0.9f, 0.3f, 1}, 100.f), {-0.22f, 0.1f, 0.f});
	bar.sortingOrder = 5;
	for(int i = 0; i < 12; ++i)
		Render();
	std::vector<uint8_t> whole;
	int workedOut = 0;
	for(int i = 0; i < 12; ++i)
	{
		const bool first = (i / 3) % 2 == 0;
		scene.outline->SetMode(first ? eng::OutlineMode::OutlineAll : eng::OutlineMode::OutlineHidden);
		second->SetMode(first ? eng::OutlineMode::OutlineHidden : eng::OutlineMode::OutlineAll);
		Move(bar, {i % 2 ? -0.01f : 0.01f, 0.f, 0});
		Render();
		ASSERT_TRUE(device->LastFrame().kept);
		ASSERT_EQ(device->LastFrame().outlines, 1);
		workedOut += device->LastFrame().rimCoverages;
		DrawWhole(whole);
		EXPECT_EQ(PixelsApart(pixels, whole, 0), 0) << "frame " << i;
	}
	// On the second frame of each turn after the first (the first outline's was worked out before and kept).
	EXPECT_EQ(workedOut, 3);
}

// Outline masks are drawn before anything onto the screen and rims read a copy of them. Tiles of different sizes
// under outlines of different widths, their silhouettes in one shelf of the mask or in several, each tile growing by
// a little every frame (so every rim is drawn from its mask) while a bar passes through them: every frame looks as
// drawn whole, each rim round its own tile.
struct MaskCase {
	const char *name;
	// Five to a row, pixels 30 apart from pixel (25.4, 40.4) across, rows 45 apart up (their edges, as they grow, never on
	// a pixel's middle, which drawing upside down rounds the other way). The first four tiles' slots fill
	// most of a shelf of the mask (as wide as the 200-pixel screen), the fifth and sixth take a second, the seventh a
	// third.
	int tiles;
	bool pulsing; // the tiles grow every frame; else only the bar moves
};

class KeptMaskTest : public KeptFrameTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(KeptMaskTest, EveryFrameLooksAsDrawnWhole)
{
	const MaskCase &c = GetParam();
	OrthoCamera("Camera", 1.f, 0.f, eng::CameraClear::SolidColor, {0.1f, 0.1f, 0.2f, 1});
	std::vector<eng::Outline *> outlines;
	for(int i = 0; i < c.tiles; ++i)
	{
		eng::SceneObject &tile = world->CreateObject("Tile" + std::to_string(i));
		tile.SetLocalPosition(
			{-0.746f + 0.3f * static_cast<float>(i % 5), -0.596f + 0.45f * static_cast<float>(i / 5), 0.f});
		Sprite("Face" + std::to_string(i), SolidPicture(10 + 3 * i, 16 - i, {0.9f, 0.9f, 0.9f, 1}, 100.f),
			{0.f, 0.f, 0.f}, &tile);
		auto *outline = tile.AddComponent<eng::Outline>();
		outline->SetOutlineColor({0.2f * static_cast<float>(i), 1.f - 0.15f * static_cast<float>(i), 1, 0.7f});
		outline->SetOutlineWidth(3.f + static_cast<float>(i));
		outline->SetMode(eng::OutlineMode::OutlineAll);
		outlines.push_back(outline);
	}
	// A bar through the first row's rims, pixels 20 to 180 across, 39 to 41 up.
	eng::SpriteRenderer &bar = Sprite("Bar", SolidPicture(160, 2, {0.1f, 0.9f, 0.3f, 1}, 100.f), {0.f, -0.6f, 0.f});
	bar.sortingOrder = 5;
	for(int i = 0; i < 12; ++i)
		Render();
	std::vector<uint8_t> whole;
	for(int frame = 0; frame < 6; ++frame)
	{
		if(c.pulsing)
			for(eng::Outline *outline : outlines)
				outline->Object().SetLocalScale(glm::vec3(1.f + 0.029f * static_cast<float>(frame + 1)));
		Move(bar, {frame % 2 ? -0.01f : 0.01f, 0.f, 0});
		Render();
		const sdl::GlRenderDevice::FrameStats stats = device->LastFrame();
		ASSERT_TRUE(stats.kept);
		EXPECT_FALSE(stats.whole) << "frame " << frame;
		EXPECT_EQ(stats.outlines, c.tiles) << "frame " << frame;
		if(c.pulsing)
		{
			EXPECT_EQ(stats.rimsFromCoverage, 0) << "frame " << frame;
		}
		else if(frame > 0)
		{
			EXPECT_GT(stats.rimsFromCoverage, 0) << "frame " << frame;
		}
		DrawWhole(whole);
		EXPECT_EQ(PixelsApart(pixels, whole, 0), 0) << "frame " << frame;
	}
	// That the rims are there: each tile's rim two pixels below its bottom edge (rows lie too far apart for another
	// tile's rim to reach there).
	const float scale = c.pulsing ? 1.174f : 1.f;
	for(int i = 0; i < c.tiles; ++i)
	{
		const int x = 25 + 30 * (i % 5),
				  bottom = static_cast<int>(
					  std::floor(40.4f + 45.f * static_cast<float>(i / 5) - static_cast<float>(16 - i) * 0.5f * scale));
		EXPECT_FALSE(gltest::Near(Pixel(x, bottom - 2), gltest::Rgba{26, 26, 51, 255}, 20)) << "tile " << i;
	}
}

INSTANTIATE_TEST_SUITE_P(Masks, KeptMaskTest,
	::testing::Values(MaskCase{"one", 1, true}, MaskCase{"one_shelf", 3, true}, MaskCase{"two_shelves", 5, true},
		MaskCase{"three_shelves", 7, true}, MaskCase{"kept_rims", 5, false}),
	[](const auto &info) { return std::string(info.param.name); });

// Two cameras with outlined tiles of their own, of other sizes, at other places: each camera packs the mask anew, so
// both silhouettes take its first slot, and each pass draws its masks just before it. A bar moving through both rims
// on every frame, and the tiles growing (their edges never on a pixel's middle): every frame looks as drawn whole.
TEST_F(KeptFrameTest, TwoCamerasWithOutlinesEachRimTheirOwnTile)
{
	OrthoCamera("Back", 1.f, 0.f, eng::CameraClear::SolidColor, {0.1f, 0.1f, 0.2f, 1}).cullingMask = 1;
	OrthoCamera("Front", 1.f, 1.f, eng::CameraClear::DepthOnly, {0.f, 0.f, 0.f, 1}).cullingMask = 2;
	const auto tile = [&](const char *name, glm::vec3 at, glm::ivec2 size, int layer, eng::Color rim) {
		eng::SceneObject &o = world->CreateObject(name);
		o.SetLocalPosition(at);
		o.SetLayer(layer);
		Sprite(std::string(name) + "Face", SolidPicture(size.x, size.y, {0.9f, 0.9f, 0.9f, 1}, 100.f), {0.f, 0.f, 0.f},
			&o)
			.Object()
			.SetLayer(layer);
		auto *outline = o.AddComponent<eng::Outline>();
		outline->SetOutlineColor(rim);
		outline->SetOutlineWidth(5.f);
		outline->SetMode(eng::OutlineMode::OutlineAll);
		return outline;
	};
	eng::Outline *back = tile("BackTile", {-0.396f, 0.002f, 0.f}, {24, 24}, 0, {1, 0, 1, 0.8f});
	eng::Outline *front = tile("FrontTile", {0.404f, 0.102f, 0.f}, {40, 10}, 1, {0, 1, 1, 0.8f});
	// Pixels 40 to 160 across, 104 to 106 up: through both rims.
	eng::SpriteRenderer &bar = Sprite("Bar", SolidPicture(120, 2, {0.1f, 0.9f, 0.3f, 1}, 100.f), {0.f, 0.05f, 0.f});
	bar.Object().SetLayer(1);
	for(int i = 0; i < 12; ++i)
		Render();
	std::vector<uint8_t> whole;
	for(int frame = 0; frame < 6; ++frame)
	{
		back->Object().SetLocalScale(glm::vec3(1.f + 0.017f * static_cast<float>(frame + 1)));
		front->Object().SetLocalScale(glm::vec3(1.f + 0.017f * static_cast<float>(frame + 1)));
		Move(bar, {frame % 2 ? -0.01f : 0.01f, 0.f, 0});
		Render();
		ASSERT_TRUE(device->LastFrame().kept);
		EXPECT_EQ(device->LastFrame().outlines, 2) << "frame " << frame;
		DrawWhole(whole);
		EXPECT_EQ(PixelsApart(pixels, whole, 0), 0) << "frame " << frame;
	}
	// Each rim round its own tile: the back tile's in magenta left of it, the front tile's in cyan above it.
	Render();
	const gltest::Rgba left = Pixel(60 - 15, 100), above = Pixel(140, 118);
	EXPECT_GT(left.x, 150);
	EXPECT_LT(left.y, 100);
	EXPECT_GT(above.y, 150);
	EXPECT_LT(above.x, 100);
}

// A mesh that leaves the still picture and joins it again once it has stood still draws the picture anew each time;
// the kept frame is drawn again only where the mesh was and is, and looks on every frame as the frame drawn whole
// with no picture at all.
TEST_F(KeptFrameTest, AMeshLeavingAndJoiningTheStillPictureIsDrawnAgainOnlyWhereItIs)
{
	Scene scene = Build();
	for(int i = 0; i < 12; ++i)
		Render();
	ASSERT_EQ(device->LastFrame().still, 2);
	ASSERT_EQ(device->LastFrame().damaged, 0);
	std::vector<uint8_t> whole;
	int left = 0, joined = 0;
	for(int i = 0; i < 16; ++i)
	{
		// Moved on the first two frames, then still.
		if(i < 2)
			Move(*scene.opaque, {0.12f, 0.05f, 0});
		Render();
		const sdl::GlRenderDevice::FrameStats stats = device->LastFrame();
		ASSERT_TRUE(stats.kept);
		EXPECT_FALSE(stats.whole) << "frame " << i;
		EXPECT_LT(stats.damaged, int64_t{size.x} * size.y / 8) << "frame " << i;
		if(stats.stillBuilds > 0)
		{
			EXPECT_EQ(stats.pictureChanges, 1) << "frame " << i;
			EXPECT_GT(stats.damaged, 50 * 50 - 1) << "frame " << i;
			(stats.still == 1 ? left : joined) += 1;
		}
		DrawWhole(whole, false);
		EXPECT_EQ(PixelsApart(pixels, whole, 0), 0) << "frame " << i;
	}
	EXPECT_EQ(left, 1);
	EXPECT_EQ(joined, 1);
	Render();
	EXPECT_EQ(device->LastFrame().still, 2);
	EXPECT_EQ(device->LastFrame().damaged, 0);
}

// The kept frame is compared with the picture it shows, not with the picture drawn last: a mesh that left the
// picture and joined it again elsewhere while frames went straight onto the window is drawn again where it was and
// where it is on the next kept frame.
TEST_F(KeptFrameTest, AMeshThatMovedWhileTheKeptFrameWasOffIsDrawnAgainWhereItWasAndIs)
{
	Scene scene = Build();
	for(int i = 0; i < 12; ++i)
		Render();
	ASSERT_EQ(device->LastFrame().still, 2);
	device->SetKeptFrame(false);
	Move(*scene.opaque, {0.3f, 0.2f, 0});
	int builds = 0;
	for(int i = 0; i < 12; ++i)
	{
		Render();
		ASSERT_FALSE(device->LastFrame().kept);
		builds += device->LastFrame().stillBuilds;
	}
	ASSERT_EQ(builds, 2) << "the quad did not leave the picture and join it again";
	ASSERT_EQ(device->LastFrame().still, 2);
	const std::vector<uint8_t> off = pixels;
	device->SetKeptFrame(true);
	Render();
	const sdl::GlRenderDevice::FrameStats stats = device->LastFrame();
	ASSERT_TRUE(stats.kept);
	EXPECT_EQ(stats.stillBuilds, 0);
	EXPECT_FALSE(stats.whole);
	EXPECT_EQ(stats.pictureChanges, 2);
	// Two squares of 52 × 52 pixels, 30 and 20 pixels apart.
	EXPECT_GE(stats.damaged, 2 * 52 * 52 - 22 * 32);
	EXPECT_LT(stats.damaged, int64_t{size.x} * size.y / 4);
	EXPECT_EQ(PixelsApart(pixels, off, 0), 0);
}

// Two still quads in the same place, the later drawn showing: drawn the other way round (their order in the
// hierarchy swapped, nothing of either changed) the picture differs where they overlap, with no mesh joining or
// leaving it.
TEST_F(KeptFrameTest, StillMeshesDrawnInAnotherOrderDrawTheFrameWhole)
{
	Build();
	eng::SceneObject &holder = world->CreateObject("Holder");
	Quad("First", Plain({1, 0, 0, 1}, false), {-0.8f, 0.25f, 1.f}, 0.2f);
	eng::MeshRenderer &second = Quad("Second", Plain({0, 0, 1, 1}, false), {-0.75f, 0.3f, 1.f}, 0.2f);
	for(int i = 0; i < 12; ++i)
		Render();
	ASSERT_EQ(device->LastFrame().still, 4);
	EXPECT_EQ(Pixel(22, 127), (gltest::Rgba{0, 0, 255, 255}));
	second.Object().SetParent(&holder);
	Render();
	EXPECT_EQ(device->LastFrame().stillBuilds, 1);
	EXPECT_EQ(device->LastFrame().stillInPlace, 0) << "a picture in another order was drawn again in place";
	EXPECT_TRUE(device->LastFrame().whole);
	EXPECT_EQ(Pixel(22, 127), (gltest::Rgba{255, 0, 0, 255}));
	std::vector<uint8_t> whole;
	DrawWhole(whole, false);
	EXPECT_EQ(PixelsApart(pixels, whole, 0), 0);
}

// A still picture of the same view is drawn anew only where meshes joined or left it: with quads overlapping at three
// depths, one leaving it and joining it again elsewhere, another hidden and shown again, every frame looks as the
// frame drawn whole with no picture, and every picture drawn anew was drawn in place.
TEST_F(KeptFrameTest, AStillPictureIsDrawnAgainOnlyWhereMeshesJoinedOrLeftIt)
{
	Scene scene = Build();
	eng::MeshRenderer &nearer = Quad("Nearer", Plain({0.2f, 0.3f, 0.9f, 1}, false), {-0.45f, -0.5f, 0.5f}, 0.3f);
	Quad("Farther", Plain({0.9f, 0.9f, 0.1f, 1}, false), {-0.7f, -0.4f, 2.f}, 0.6f);
	for(int i = 0; i < 12; ++i)
		Render();
	ASSERT_EQ(device->LastFrame().still, 4);
	std::vector<uint8_t> whole;
	int builds = 0, inPlace = 0;
	for(int i = 0; i < 30; ++i)
	{
		if(i < 2)
			Move(*scene.opaque, {0.07f, 0.03f, 0});
		if(i == 12)
			nearer.SetEnabled(false);
		if(i == 16)
			nearer.SetEnabled(true);
		Render();
		const sdl::GlRenderDevice::FrameStats stats = device->LastFrame();
		ASSERT_TRUE(stats.kept);
		builds += stats.stillBuilds;
		inPlace += stats.stillInPlace;
		DrawWhole(whole, false);
		EXPECT_EQ(PixelsApart(pixels, whole, 0), 0) << "frame " << i;
	}
	// Left and joined again, twice.
	EXPECT_EQ(builds, 4);
	EXPECT_EQ(inPlace, builds);
	Render();
	EXPECT_EQ(device->LastFrame().still, 4);
	EXPECT_EQ(device->LastFrame().damaged, 0);
}

// Each particle of an emitter is a piece of its own: two falling particles far apart draw again where each is and
// was, not the box round both.
TEST_F(KeptFrameTest, ParticlesFarApartAreDrawnAgainEachWhereItIs)
{
	Build();
	for(int i = 0; i < 12; ++i)
		Render();
	auto *emitter = world->CreateObject("Pair").AddComponent<eng::ParticleEmitter>();
	emitter->startSpeed = 0.f;
	emitter->startSize = 0.1f;
	emitter->startColor = {1, 0.8f, 0.2f, 1};
	emitter->startLifetime = 1000.f;
	emitter->burstCount = 1;
	emitter->emissionRate = 0.f;
	emitter->gravity = {0.f, -0.6f, 0.f};
	emitter->Object().SetLocalPosition({-0.8f, 0.f, 0.f});
	emitter->Stop();
	emitter->Play();
	Render();
	emitter->Object().SetLocalPosition({0.8f, 0.f, 0.f});
	emitter->Stop();
	emitter->Play();
	for(int i = 0; i < 3; ++i)
		Render();
	ASSERT_EQ(emitter->ParticleCount(), 2);
	std::vector<uint8_t> whole;
	for(int i = 0; i < 3; ++i)
	{
		Render();
		ASSERT_TRUE(device->LastFrame().kept);
		EXPECT_FALSE(device->LastFrame().whole);
		// Each about 12 × 14 pixels (10 pixels wide, moved by a pixel or two, a pixel more on every side); their box
		// would be 170 pixels wide.
		EXPECT_GT(device->LastFrame().damaged, 2 * 10 * 10);
		EXPECT_LT(device->LastFrame().damaged, 2 * 16 * 20);
		DrawWhole(whole);
		EXPECT_EQ(PixelsApart(pixels, whole, 0), 0) << "frame " << i;
	}
}

// Switched off, every frame is drawn whole onto the window; switched on again, the kept frame goes on from what it
// showed, and the frames drawn whole in between did not spoil it.
TEST_F(KeptFrameTest, TheSwitchDrawsWholeFramesAndTheKeptFrameGoesOnAfter)
{
	Scene scene = Build();
	for(int i = 0; i < 3; ++i)
		Render();
	EXPECT_TRUE(device->LastFrame().kept);
	device->SetKeptFrame(false);
	Move(*scene.sprite, {0.1f, 0.f, 0});
	Render();
	EXPECT_FALSE(device->LastFrame().kept);
	EXPECT_EQ(device->LastFrame().damaged, 0);
	std::vector<uint8_t> off = pixels;
	device->SetKeptFrame(true);
	Render();
	EXPECT_TRUE(device->LastFrame().kept);
	EXPECT_GT(device->LastFrame().damaged, 0) << "the kept frame still showed the sprite where it was";
	EXPECT_EQ(PixelsApart(pixels, off, 0), 0);
}

// A transparent quad drawn with a shader of one fragment body made in code.
eng::MeshRenderer &ShaderQuad(eng::World &world, const std::string &body, glm::vec3 position, float size)
{
	auto shader = std::make_shared<eng::Shader>();
	shader->name = "Test/Code";
	eng::ShaderPass pass;
	pass.vertex = "in vec3 a_Position;\nuniform mat4 u_Model;\nuniform mat4 u_ViewProjection;\n"
				  "void main()\n{\n\tgl_Position = u_ViewProjection * (u_Model * vec4(a_Position, 1.0));\n}\n";
	pass.fragment = "uniform vec4 u_Time;\nout vec4 o_Color;\nvoid main()\n{\n" + body + "\n}\n";
	pass.blend = true;
	pass.depthTest = false;
	pass.depthWrite = false;
	shader->passes.push_back(pass);
	auto material = std::make_shared<eng::Material>();
	material->shader = shader;
	material->renderQueue = 3000;
	eng::SceneObject &o = world.CreateObject("Coded");
	o.SetLocalPosition(position);
	o.SetLocalScale(glm::vec3(size));
	o.AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::MakeQuad();
	auto *r = o.AddComponent<eng::MeshRenderer>();
	r->sharedMaterials = {material};
	return *r;
}

// What reads the clock looks different every frame with nothing else changed: its bounds are drawn again each
// frame, and only they.
TEST_F(KeptFrameTest, WhatReadsTheClockIsDrawnAgainEveryFrame)
{
	Build();
	ShaderQuad(*world, "o_Color = vec4(fract(u_Time.x * 7.0), 0.5, 0.2, 1.0);", {0.5f, -0.5f, 0.f}, 0.3f);
	for(int i = 0; i < 12; ++i)
		Render();
	for(int i = 0; i < 4; ++i)
	{
		Render();
		ASSERT_TRUE(device->LastFrame().kept);
		EXPECT_FALSE(device->LastFrame().whole);
		EXPECT_GT(device->LastFrame().damaged, 30 * 30);
		EXPECT_LT(device->LastFrame().damaged, 40 * 40);
		std::vector<uint8_t> whole;
		DrawWhole(whole);
		EXPECT_EQ(PixelsApart(pixels, whole, 0), 0) << "frame " << i;
	}
}

// A skinned mesh is bounded by its baked vertices, not by their box turned with the object: a quad turned a
// quarter of a right angle one way by its object and back by its bone damages a square of its own size when it
// moves, where the box, turned, would reach twice as far.
TEST_F(KeptFrameTest, AMovingSkinnedMeshDamagesWhereItsVerticesAre)
{
	Scene scene = Build();
	const glm::vec3 z(0.f, 0.f, 1.f);
	scene.skinned->Object().SetLocalRotation(glm::angleAxis(glm::radians(45.f), z));
	scene.bone->SetLocalRotation(glm::angleAxis(glm::radians(-45.f), z));
	for(int i = 0; i < 12; ++i)
		Render();
	ASSERT_EQ(device->LastFrame().damaged, 0);
	// 30 × 30 pixels upright on the screen, moved by about 3 pixels (its box turned: 60 × 60).
	scene.bone->SetLocalPosition({0.1f, 0.f, 0.f});
	Render();
	ASSERT_TRUE(device->LastFrame().kept);
	EXPECT_FALSE(device->LastFrame().whole);
	EXPECT_GT(device->LastFrame().damaged, 30 * 30);
	EXPECT_LT(device->LastFrame().damaged, 40 * 40);
	std::vector<uint8_t> whole;
	DrawWhole(whole);
	EXPECT_EQ(PixelsApart(pixels, whole, 0), 0);
}

// A large picture cut into the parts of its texture that show (a frame round the screen, 204 cells of 10 × 10
// pixels, and two cells inside) is one piece of many triangles: a change drawn again where it meets the frame takes
// only the frame's triangles near it, and shows as the frame drawn whole. The table moves a small sprite over the
// frame's first triangles, its last, its side, a cell inside, and inside where none shows.
struct PartsCase {
	const char *name;
	glm::vec3 from, by; // the small sprite's place and its move
	float turn = 0.f;   // the picture turned by so many degrees: its cells no longer line up with the pixels
};

class KeptFramePartsTest : public KeptFrameTest, public ::testing::WithParamInterface<PartsCase> {};

TEST_P(KeptFramePartsTest, AChangeOverAPictureOfManyPartsDrawsOnlyThePartsNearIt)
{
	const PartsCase &c = GetParam();
	Build();
	// 160 × 160 texels over the 200 × 200 screen: cells of 8 texels are 10 pixels. The frame is 3 cells wide, its
	// colours change from texel to texel; inside, only cells (8, 8) and (8, 11) show (one of them 80 .. 90 pixels
	// up, whichever way up the texture is).
	auto texture = std::make_shared<eng::Texture>(160, 160);
	texture->filter = eng::TextureFilter::Nearest;
	int shown = 0;
	for(int y = 0; y < 160; ++y)
		for(int x = 0; x < 160; ++x)
		{
			const int cx = x / 8, cy = y / 8;
			const bool frame = cx < 3 || cy < 3 || cx >= 17 || cy >= 17;
			const bool inside = cx == 8 && (cy == 8 || cy == 11);
			shown += (frame || inside) && x % 8 == 0 && y % 8 == 0;
			const float a = frame || inside ? 0.4f + 0.5f * static_cast<float>((x * 3 + y) % 7) / 6.f : 0.f;
			texture->SetPixel(x, y, {static_cast<float>(x % 5) / 4.f, static_cast<float>(y % 9) / 8.f, 0.6f, a});
		}
	ASSERT_EQ(shown, 204 + 2);
	auto picture = std::make_shared<eng::Picture>();
	picture->texture = texture;
	picture->rect = {0.f, 0.f, 160.f, 160.f};
	picture->pixelsPerUnit = 80.f;
	eng::SpriteRenderer &frame = Sprite("Frame", picture, {0.f, 0.f, 0.f});
	frame.sortingOrder = 5;
	frame.Object().SetLocalRotation(glm::angleAxis(glm::radians(c.turn), glm::vec3(0.f, 0.f, 1.f)));
	eng::SpriteRenderer &mover = Sprite("Mover", SolidPicture(16, 16, {1, 0.9f, 0.1f, 1}, 100.f), c.from);
	mover.sortingOrder = 4;
	for(int i = 0; i < 12; ++i)
		Render();
	ASSERT_GT(device->LastFrame().cut, 0) << "the frame is drawn whole, not cut into the cells that show";
	ASSERT_EQ(device->LastFrame().damaged, 0);
	GLuint query = 0;
	glGenQueries(1, &query);
	std::vector<uint8_t> whole;
	for(int i = 0; i < 3; ++i)
	{
		Move(mover, c.by);
		glBeginQuery(GL_PRIMITIVES_GENERATED, query);
		Render();
		glEndQuery(GL_PRIMITIVES_GENERATED);
		GLuint triangles = 0;
		glGetQueryObjectuiv(query, GL_QUERY_RESULT, &triangles);
		const sdl::GlRenderDevice::FrameStats stats = device->LastFrame();
		ASSERT_TRUE(stats.kept);
		EXPECT_FALSE(stats.whole);
		EXPECT_EQ(stats.areas, 1);
		EXPECT_LT(stats.damaged, 40 * 40);
		// The frame alone is 412 triangles, each of its rows of cells 12 (its full rows 40); near the change, the
		// parts of 16 of the rows the rectangle crosses, and the sprite's two and those of anything else there.
		// (A turned picture's rows cross more of the rectangle, and the box of each part is bigger than its cells.)
		EXPECT_LT(triangles, c.turn == 0.f ? 412u / 2 : 412u) << "frame " << i;
		DrawWhole(whole);
		EXPECT_EQ(PixelsApart(pixels, whole, 0), 0) << "frame " << i;
	}
	glDeleteQueries(1, &query);
}

INSTANTIATE_TEST_SUITE_P(Parts, KeptFramePartsTest,
	::testing::Values(PartsCase{"first_parts", {-0.9f, -0.9f, 0.f}, {0.02f, 0.03f, 0.f}},
		PartsCase{"last_parts", {0.9f, 0.9f, 0.f}, {-0.03f, -0.02f, 0.f}},
		PartsCase{"left_side", {-0.78f, 0.05f, 0.f}, {0.03f, 0.02f, 0.f}},
		PartsCase{"inside_cell", {-0.17f, -0.17f, 0.f}, {0.02f, 0.03f, 0.f}},
		PartsCase{"clear_inside", {0.4f, -0.45f, 0.f}, {0.02f, 0.02f, 0.f}},
		PartsCase{"turned_first_parts", {-0.75f, -0.85f, 0.f}, {0.02f, 0.03f, 0.f}, 17.f},
		PartsCase{"turned_side", {0.8f, -0.1f, 0.f}, {-0.02f, 0.03f, 0.f}, -23.f},
		PartsCase{"turned_inside_cell", {-0.1f, -0.2f, 0.f}, {0.02f, 0.02f, 0.f}, 31.f}),
	[](const auto &info) { return std::string(info.param.name); });

// A shader that reads where on the target it is would see the kept frame upside down: such a frame is drawn
// straight onto the window, the right way up.
TEST_F(KeptFrameTest, AShaderReadingItsPlaceOnTheScreenDrawsTheFrameStraightOntoTheWindow)
{
	Build();
	ShaderQuad(*world, "o_Color = vec4(gl_FragCoord.y / 200.0, 0.0, 0.0, 1.0);", {0.f, 0.f, 0.f}, 2.f);
	Render();
	EXPECT_FALSE(device->LastFrame().kept);
	EXPECT_PRED3(gltest::Near, Pixel(100, 150), (gltest::Rgba{191, 0, 0, 255}), 2);
	EXPECT_PRED3(gltest::Near, Pixel(100, 50), (gltest::Rgba{64, 0, 0, 255}), 2);
}

// A second camera over the first, on a layer of its own: sprites of its far behind a wall of the first's, which its
// depth clear lets them cover. While nothing after that clear writes depth, its pass is drawn with the depth test off
// and the clear leaves depth alone; an opaque mesh of its own, a camera that clears nothing (which tests its sprites
// against the wall) or one that clears the colour too change that. A sprite moving across the wall, over the second
// camera's meshes, draws rectangles again on every frame: each frame matches the frame drawn whole.
struct DepthCase {
	const char *name;
	eng::CameraClear clear; // of the second camera
	bool opaque;            // it sees two opaque quads, one nearer than the other, and a transparent one behind them
	int untested;           // passes drawn with the depth test off (the second camera's and the overlay's, or none)
};

class KeptDepthTest : public KeptFrameTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(KeptDepthTest, EveryFrameLooksAsDrawnWhole)
{
	const DepthCase &c = GetParam();
	OrthoCamera("Back", 1.f, 0.f, eng::CameraClear::SolidColor, {0.1f, 0.1f, 0.2f, 1}).cullingMask = 1;
	eng::Camera &front = OrthoCamera("Front", 1.f, 1.f, c.clear, {0.2f, 0.3f, 0.1f, 1});
	front.cullingMask = 2;
	// The first camera's wall, near (its depth is what the second camera's clear throws away).
	Quad("Wall", Plain({0.8f, 0.5f, 0.2f, 1}, false), {0.f, 0.f, 0.f}, 1.2f);
	const auto mine = [](eng::Component &r) -> eng::Component & {
		r.Object().SetLayer(1);
		return r;
	};
	// Far behind the wall in depth; the moving one is half transparent, so its blending shows too.
	eng::SpriteRenderer &moving =
		Sprite("Moving", SolidPicture(30, 30, {0.2f, 0.6f, 1, 0.7f}, 100.f), {-0.8f, 0.1037f, 8.f});
	mine(moving);
	mine(Sprite("Still", SolidPicture(40, 20, {1, 1, 1, 1}, 100.f), {0.3f, -0.3f, 8.f}));
	if(c.opaque)
	{
		// Drawn near to far: the far one shows only where the near one is not, the transparent one behind both.
		mine(Quad("Near", Plain({0.9f, 0.1f, 0.1f, 1}, false), {-0.1f, 0.2f, 2.f}, 0.5f));
		mine(Quad("Far", Plain({0.1f, 0.9f, 0.1f, 1}, false), {0.f, 0.1f, 4.f}, 0.8f));
		mine(Quad("Behind", Plain({1.f, 1.f, 0.1f, 0.6f}, true), {0.2f, 0.f, 6.f}, 0.7f));
	}
	for(int i = 0; i < 12; ++i)
		Render();
	ASSERT_TRUE(device->LastFrame().kept);
	EXPECT_EQ(device->LastFrame().damaged, 0);
	std::vector<uint8_t> whole;
	for(int frame = 0; frame < 8; ++frame)
	{
		Move(moving,
			{0.19f, -0.0131f, 0.f}); // edges off the pixels' middles, which drawing upside down rounds the other way
		Render();
		const sdl::GlRenderDevice::FrameStats stats = device->LastFrame();
		ASSERT_TRUE(stats.kept);
		EXPECT_FALSE(stats.whole);
		EXPECT_GT(stats.damaged, 0);
		EXPECT_EQ(stats.untested, c.untested) << "frame " << frame;
		DrawWhole(whole);
		EXPECT_EQ(PixelsApart(pixels, whole, 0), 0) << "frame " << frame;
	}
}

INSTANTIATE_TEST_SUITE_P(Clears, KeptDepthTest,
	::testing::Values(DepthCase{"depth_only", eng::CameraClear::DepthOnly, false, 2},
		DepthCase{"solid_colour", eng::CameraClear::SolidColor, false, 2},
		DepthCase{"clears_nothing", eng::CameraClear::Nothing, false, 0},
		DepthCase{"writes_depth", eng::CameraClear::DepthOnly, true, 0}),
	[](const auto &info) { return std::string(info.param.name); });

// --- The kept frame in the window's back buffer ---
//
// The window is made to behave as a chain of buffers would: before each frame its back buffer is given the frame
// shown `age` frames before (noise for age 0, or when the window cannot tell), and its depth is never what was drawn.
// Each run is played twice from the start, once drawing every frame whole straight onto the window and once keeping
// the frame in the window's buffer, and every frame of both must be the same to the pixel. (Both are drawn the right
// way up; the frame kept apart is drawn upside down, where an edge through a pixel's centre may fall to the other
// side.)

class SwapChain final : public sdl::GlWindowBuffer {
public:
	int Age() override
	{
		++asked;
		return age;
	}
	int age = 1;
	int asked = 0;
};

struct WindowStep {
	int age = 1;                         // what the window says as the frame begins
	std::function<void(Scene &)> change; // before the frame
	bool drawnOver = false;              // something else draws onto the window after the frame
};

class WindowBufferTest : public KeptFrameTest {
protected:
	struct Played {
		std::vector<std::vector<uint8_t>> frames;
		std::vector<sdl::GlRenderDevice::FrameStats> stats;
		int asked = 0;
	};
	static constexpr int Settle = 12; // frames before the steps, long enough for still meshes to settle

	void Restart(sdl::GlWindowBuffer *buffer)
	{
		world.reset();
		device.reset();
		device = std::make_unique<sdl::GlRenderDevice>(window->Dialect());
		device->SetWindowBuffer(buffer);
		world = std::make_unique<eng::World>();
		world->SetContent(content.get());
		world->SetRenderDevice(device.get());
		world->SetScreenSize(window->DrawableSize());
	}
	// Puts an image (bottom row first) into the window's back buffer at its bottom left corner.
	void Put(const std::vector<uint8_t> &image, glm::ivec2 at)
	{
		GLuint texture = 0, framebuffer = 0;
		glGenTextures(1, &texture);
		glActiveTexture(GL_TEXTURE0);
		glBindTexture(GL_TEXTURE_2D, texture);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, at.x, at.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
		glGenFramebuffers(1, &framebuffer);
		glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
		glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
		glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
		glDisable(GL_SCISSOR_TEST);
		glBlitFramebuffer(0, 0, at.x, at.y, 0, 0, at.x, at.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		glDeleteFramebuffers(1, &framebuffer);
		glDeleteTextures(1, &texture);
	}
	std::vector<uint8_t> Noise(glm::ivec2 at, uint32_t seed)
	{
		std::vector<uint8_t> image(static_cast<size_t>(at.x) * static_cast<size_t>(at.y) * 4);
		for(uint8_t &b : image)
		{
			seed = seed * 1664525u + 1013904223u;
			b = static_cast<uint8_t>(seed >> 24);
		}
		return image;
	}
	// The window's back buffer as the frame begins, for the age it says: the frame shown `age` frames ago, else
	// noise; its depth and stencil never as drawn.
	void Prepare(int age, const std::vector<std::pair<std::vector<uint8_t>, glm::ivec2>> &shown)
	{
		const glm::ivec2 whole = window->DrawableSize();
		Put(Noise(whole, static_cast<uint32_t>(shown.size())), whole);
		if(age >= 1 && static_cast<size_t>(age) <= shown.size())
		{
			const auto &[image, at] = shown[shown.size() - static_cast<size_t>(age)];
			Put(image, at);
		}
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		glDepthMask(GL_TRUE);
		glStencilMask(0xff);
		glClearDepth(0.0);
		glClearStencil(0x5a);
		glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
		glClearDepth(1.0);
		glClearStencil(0);
	}
	enum class Way { Whole, Copied, InWindow };
	// Plays the steps after the settling frames: each frame drawn whole straight onto the window, or kept apart and
	// copied, or kept in the window's buffer.
	Played Play(const std::vector<WindowStep> &steps, Way way)
	{
		SwapChain chain;
		const bool inWindow = way == Way::InWindow;
		Restart(inWindow ? &chain : nullptr);
		Scene scene = Build();
		Played out;
		std::vector<std::pair<std::vector<uint8_t>, glm::ivec2>> shown;
		for(size_t i = 0; i < Settle + steps.size(); ++i)
		{
			const WindowStep *step = i >= Settle ? &steps[i - Settle] : nullptr;
			if(step && step->change)
				step->change(scene);
			if(way == Way::Whole)
				device->SetKeptFrame(false);
			chain.age = step ? step->age : 1;
			Prepare(inWindow ? chain.age : 0, shown);
			Render();
			if(step)
			{
				out.frames.push_back(pixels);
				out.stats.push_back(device->LastFrame());
			}
			if(step && step->drawnOver)
			{
				// As the debug overlay: a panel over the frame, shown with it.
				Put(Noise({60, 40}, 7), {60, 40});
				device->WindowDrawnOver();
				device->ReadScreen(pixels, readSize);
			}
			shown.emplace_back(pixels, readSize);
		}
		out.asked = chain.asked;
		device->SetWindowBuffer(nullptr);
		return out;
	}
	// Drawn whole and kept in the window's buffer, frame by frame the same; returns the window's run.
	Played Compare(const std::vector<WindowStep> &steps)
	{
		const Played copied = Play(steps, Way::Whole);
		const Played kept = Play(steps, Way::InWindow);
		EXPECT_EQ(copied.asked, 0);
		for(size_t i = 0; i < steps.size() && i < kept.frames.size(); ++i)
		{
			EXPECT_FALSE(copied.stats[i].inWindow) << "step " << i;
			EXPECT_EQ(kept.frames[i].size(), copied.frames[i].size()) << "step " << i;
			EXPECT_EQ(PixelsApart(kept.frames[i], copied.frames[i], 0), 0)
				<< "step " << i << " (age " << steps[i].age << ", " << kept.stats[i].areas << " areas, "
				<< kept.stats[i].damaged << " pixels drawn)";
		}
		return kept;
	}
};

// The same changes for every table of ages: sprites, a mesh in the still picture, a transparent mesh and text,
// each in another place, with frames where nothing changes between.
std::vector<WindowStep> Changes(const std::vector<int> &ages)
{
	const std::function<void(Scene &)> changes[] = {
		[](Scene &s) {
			Move(*s.sprite, {0.1f, 0.f, 0});
		},
		[](Scene &s) {
			Move(*s.sprite, {0.f, -0.3f, 0});
		},
		[](Scene &s) {
			Move(*s.glass, {-0.2f, 0.3f, 0});
		},
		[](Scene &s) {
			Move(*s.opaque, {0.f, 0.35f, 0});
		}, // leaves the still picture
		[](Scene &s) { s.label->text = "7"; },
		nullptr,
		[](Scene &s) {
			Move(*s.sprite, {-0.1f, 0.3f, 0});
		},
		[](Scene &s) {
			s.over->color = {0, 1, 0, 0.8f};
		},
		nullptr,
		[](Scene &s) {
			Move(*s.under, {-0.9f, -0.2f, 0});
		},
		[](Scene &s) { s.emitter->SetEnabled(false); },
		nullptr,
	};
	std::vector<WindowStep> steps;
	for(size_t i = 0; i < ages.size(); ++i)
	{
		WindowStep step;
		step.age = ages[i];
		step.change = changes[i % std::size(changes)];
		steps.push_back(step);
	}
	return steps;
}

struct AgesCase {
	const char *name;
	std::vector<int> ages;
};

class WindowAgesTest : public WindowBufferTest, public ::testing::WithParamInterface<AgesCase> {};

TEST_P(WindowAgesTest, EveryFrameLooksAsDrawnWhole)
{
	const std::vector<WindowStep> steps = Changes(GetParam().ages);
	const Played kept = Compare(steps);
	ASSERT_EQ(kept.frames.size(), steps.size());
	EXPECT_EQ(kept.asked, static_cast<int>(Settle + steps.size())) << "the window is asked once a frame";
	constexpr int Unknown = sdl::GlWindowBuffer::Unknown;
	for(size_t i = 0; i < steps.size(); ++i)
	{
		const int age = steps[i].age, before = i > 0 ? steps[i - 1].age : 1;
		const sdl::GlRenderDevice::FrameStats &stats = kept.stats[i];
		EXPECT_TRUE(stats.kept) << "step " << i;
		EXPECT_EQ(stats.age, age) << "step " << i;
		EXPECT_EQ(stats.inWindow, age != Unknown) << "step " << i;
		if(age == 0)
		{
			EXPECT_TRUE(stats.whole) << "step " << i << ": the buffer holds nothing, yet the frame was not drawn whole";
		}
		// The buffer holds the frame before, and the one before that was drawn into it: only this frame's damage.
		if(age == 1 && before != Unknown)
		{
			EXPECT_FALSE(stats.whole) << "step " << i;
		}
		// Going from one buffer to the other draws the frame whole.
		if(age != before && (age == Unknown || before == Unknown))
		{
			EXPECT_TRUE(stats.whole) << "step " << i;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Ages, WindowAgesTest,
	::testing::Values(AgesCase{"last_frame", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
		AgesCase{"two_back", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
		AgesCase{"three_back", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
		AgesCase{"lost_on_the_way", {1, 2, 0, 1, 3, 0, 2, 1, 0, 3, 3, 1}},
		AgesCase{"mixed", {2, 3, 1, 3, 2, 1, 3, 1, 2, 3, 2, 1}},
		AgesCase{"older_than_kept", {2, 5, 4, 6, 3, 4, 1, 5, 2, 4, 3, 1}},
		AgesCase{"cannot_tell_for_a_while", {1, -1, -1, 2, 1, -1, 3, 1, 1, -1, 1, 2}}),
	[](const ::testing::TestParamInfo<AgesCase> &info) { return std::string(info.param.name); });

TEST_F(WindowBufferTest, AnOlderBufferDrawsTheDamageOfTheFramesBetween)
{
	// A sprite moving one step a frame: with the buffer two frames old, each frame draws where it was two frames
	// ago too, and more than the copy path's frame does (which starts from the frame before).
	std::vector<WindowStep> steps(6);
	for(WindowStep &step : steps)
	{
		step.age = 2;
		step.change = [](Scene &s) { Move(*s.sprite, {0.15f, 0.f, 0}); };
	}
	const Played copied = Play(steps, Way::Copied);
	const Played kept = Compare(steps);
	for(size_t i = 1; i < steps.size(); ++i)
	{
		EXPECT_FALSE(kept.stats[i].whole) << "step " << i;
		EXPECT_GT(kept.stats[i].damaged, copied.stats[i].damaged) << "step " << i;
		EXPECT_LT(kept.stats[i].damaged, int64_t{size.x} * size.y / 2) << "step " << i;
	}
}

TEST_F(WindowBufferTest, NothingChangedDrawsNothing)
{
	const Played kept = Compare(std::vector<WindowStep>(4));
	for(const sdl::GlRenderDevice::FrameStats &stats : kept.stats)
	{
		EXPECT_TRUE(stats.inWindow);
		EXPECT_EQ(stats.damaged, 0);
		EXPECT_EQ(stats.drawCalls, 0);
	}
}

TEST_F(WindowBufferTest, ASizeChangeTheSwitchAndDrawingOverTheWindowShowAsDrawnWhole)
{
	// The buffer two frames old throughout.
	std::vector<WindowStep> steps = Changes(std::vector<int>(14, 2));
	steps[2].change = [this](Scene &s) {
		Move(*s.sprite, {0.1f, 0.1f, 0});
		world->SetScreenSize({160, 180});
	};
	steps[4].change = [this](Scene &s) {
		device->SetKeptFrame(false);
		Move(*s.glass, {0.1f, 0.f, 0});
	};
	steps[5].change = [this](Scene &s) {
		device->SetKeptFrame(true);
		Move(*s.sprite, {0.f, 0.2f, 0});
	};
	steps[6].change = [this](Scene &) { world->SetScreenSize({200, 200}); };
	// (Kept apart, the frame is drawn upside down, which at 160 × 180 puts edges on the other side of some pixels:
	// the window is drawn over at the size where both ways agree.)
	steps[8].drawnOver = true;
	steps[9].drawnOver = true;
	const Played kept = Compare(steps);
	ASSERT_EQ(kept.stats.size(), steps.size());
	EXPECT_TRUE(kept.stats[2].whole) << "the size changed";
	EXPECT_FALSE(kept.stats[3].whole);
	EXPECT_FALSE(kept.stats[4].kept) << "the kept frame was off";
	EXPECT_TRUE(kept.stats[5].whole) << "the frame drawn straight onto the window is not the one the record knows";
	EXPECT_TRUE(kept.stats[6].whole) << "the size changed";
	EXPECT_FALSE(kept.stats[7].whole);
	EXPECT_TRUE(kept.stats[8].inWindow);
	// Drawn over after a frame: the next ones keep their frame apart, until one goes by with nothing drawn over it.
	EXPECT_FALSE(kept.stats[9].inWindow);
	EXPECT_FALSE(kept.stats[10].inWindow);
	EXPECT_TRUE(kept.stats[11].inWindow);
	EXPECT_TRUE(kept.stats[11].whole);
	EXPECT_FALSE(kept.stats[12].whole);
	EXPECT_FALSE(kept.stats[13].whole);
}

TEST_F(WindowBufferTest, AShaderReadingItsPlaceIsDrawnIntoTheWindowsBuffer)
{
	// The window's buffer is the right way up: a shader that reads where it is draws into it as onto the window.
	SwapChain chain;
	device->SetWindowBuffer(&chain);
	Build();
	ShaderQuad(*world, "o_Color = vec4(gl_FragCoord.y / 200.0, 0.0, 0.0, 1.0);", {0.f, 0.f, 0.f}, 2.f);
	Render();
	EXPECT_TRUE(device->LastFrame().kept);
	EXPECT_TRUE(device->LastFrame().inWindow);
	EXPECT_PRED3(gltest::Near, Pixel(100, 150), (gltest::Rgba{191, 0, 0, 255}), 2);
	EXPECT_PRED3(gltest::Near, Pixel(100, 50), (gltest::Rgba{64, 0, 0, 255}), 2);
	device->SetWindowBuffer(nullptr);
}

TEST_F(WindowBufferTest, TheOffscreenWindowsBufferHoldsTheFramePresentedLast)
{
	// What the window says of SDL's offscreen driver holds: after presenting, its buffer still shows the frame.
	sdl::GlWindowBuffer *buffer = window->Buffer();
	ASSERT_NE(buffer, nullptr);
	ASSERT_EQ(window->Driver(), "offscreen");
	const float reds[] = {0.25f, 0.75f};
	for(const float red : reds)
	{
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		glDisable(GL_SCISSOR_TEST);
		glClearColor(red, 0.5f, 0.f, 1.f);
		glClear(GL_COLOR_BUFFER_BIT);
		window->Present();
		EXPECT_EQ(buffer->Age(), 1);
		uint8_t read[4] = {0, 0, 0, 0};
		glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
		glReadPixels(10, 190, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read);
		EXPECT_PRED3(gltest::Near, (gltest::Rgba{read[0], read[1], read[2], read[3]}),
			(gltest::Rgba{static_cast<int>(red * 255.f + 0.5f), 128, 0, 255}), 1);
	}
}

// The real game, seed 1, played to the end of its first stage: the start button, then whenever the board is ready
// the longest chain of up to five tiles, until the stage ends and its outcome plays out. Every frame is drawn again
// whole into the kept frame, and compared pixel for pixel; and drawn whole straight onto the window, which may
// differ in a pixel or two where an edge runs through a pixel's centre (the kept frame is drawn upside down, and a
// software renderer gives such pixels to the other side then).
TEST(KeptFrameGame, TheGameLooksTheSameDrawnWholeOnEveryFrame)
{
	gltest::GameWindow game(true, {360, 640}, 1);
	ASSERT_EQ(game.Problem(), "");
	sdl::GlRenderDevice &device = game.Runner().Device();
	// The frame kept apart, in a framebuffer of the device's own (the frame kept in the window's buffer is held to
	// frames drawn whole by the tests above and by SdlRunnerTest).
	device.SetWindowBuffer(nullptr);
	std::vector<uint8_t> whole, direct;
	glm::ivec2 at;
	int compared = 0, worst = 0, worstFrame = 0, outcomeFrame = 0, apart = 0, partial = 0, worstDirect = 0,
		apartDirect = 0;
	int64_t damaged = 0;
	int pictureChanges = 0, wholeFrames = 0;
	gltest::ChainPlayer player(game);
	for(int frame = 1; frame <= 1500 && !(outcomeFrame && frame > outcomeFrame + 150); ++frame)
	{
		wl::GameManager &manager = game.Game();
		const bool outcome = manager._winNum >= 10 || manager._failNum >= 10 || manager._otherFailNum >= 10;
		if(outcome && !outcomeFrame)
			outcomeFrame = frame;
		player.Input(frame, !outcome);
		game.Step();
		const sdl::GlRenderDevice::FrameStats stats = device.LastFrame();
		ASSERT_TRUE(stats.kept) << "frame " << frame;
		partial += !stats.whole && stats.damaged > 0;
		pictureChanges += !stats.whole && stats.pictureChanges > 0;
		wholeFrames += stats.whole;
		damaged += stats.damaged;
		game.Read();
		device.RedrawKeptFrame();
		device.RenderFrame(game.World());
		ASSERT_TRUE(device.LastFrame().whole);
		device.ReadScreen(whole, at);
		device.SetKeptFrame(false);
		device.RenderFrame(game.World());
		device.ReadScreen(direct, at);
		device.SetKeptFrame(true);
		const int difference = PixelsApart(game.pixels, whole, 0);
		if(difference > 0)
			for(size_t i = 0; i + 3 < whole.size(); i += 4)
				if(std::memcmp(&whole[i], &game.pixels[i], 4) != 0)
				{
					ADD_FAILURE() << "frame " << frame << " pixel " << (i / 4) % static_cast<size_t>(at.x) << ", "
								  << (i / 4) / static_cast<size_t>(at.x) << " differs from the frame drawn whole ("
								  << difference << " pixels, " << stats.areas << " areas drawn)";
					break;
				}
		if(difference > worst)
		{
			worst = difference;
			worstFrame = frame;
			game.Save("kept-frame-worst");
			std::swap(game.pixels, whole);
			game.Save("kept-frame-worst-whole");
			std::swap(game.pixels, whole);
		}
		const int differenceDirect = PixelsApart(game.pixels, direct, 12);
		worstDirect = std::max(worstDirect, differenceDirect);
		apartDirect += PixelsApart(game.pixels, direct, 0);
		++compared;
		apart += difference;
	}
	EXPECT_NE(outcomeFrame, 0) << "the stage did not end";
	EXPECT_EQ(worst, 0) << "pixels of frame " << worstFrame << " differ from the same frame drawn whole";
	EXPECT_EQ(apart, 0);
	EXPECT_LE(worstDirect, 3) << "pixels of a frame differ from it drawn straight onto the window";
	EXPECT_LE(apartDirect, compared / 4);
	EXPECT_GT(compared, 300);
	// The path under test ran: most frames drew only a part of the screen, and less than half of it on the whole.
	EXPECT_GT(partial, compared / 2);
	EXPECT_LT(damaged, int64_t{compared} * 360 * 640 / 2);
	// Tiles settling after a refill and the room reacting to the outcome change the still picture: drawn again
	// only where they are, with the frame drawn whole only at the start (the warm-up's frames).
	EXPECT_GT(pictureChanges, 10);
	EXPECT_LT(wholeFrames, 20);
}

} // namespace
