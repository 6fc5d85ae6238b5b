// Still pictures: a camera that clears the screen draws its unchanged opaque
// meshes once into a picture of their own and copies it each frame. Every
// frame must look exactly as if everything were drawn: each kind of change
// to a mesh in the picture shows on the frame it happens, what moves is
// hidden behind still meshes as before, and the real game looks the same
// with and without pictures through a whole stage to its outcome.
#include "GameWindow.h"

#include "engine/content/RegisterRender.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

namespace {

using gltest::PixelsApart;

using gltest::LargestDifference;
using gltest::Near;
using gltest::Rgba;

class StillPictureTest : public gltest::GlTest {
protected:
	// A plain (shader-less) opaque quad of one colour, over a white texture of its own.
	eng::MeshRenderer &Quad(const std::string &name, eng::Color color, glm::vec3 position, float size)
	{
		auto texture = std::make_shared<eng::Texture>(1, 1);
		texture->SetPixel(0, 0, {1.f, 1.f, 1.f, 1.f});
		texture->MarkChanged();
		eng::SceneObject &o = world->CreateObject(name);
		o.SetLocalPosition(position);
		o.SetLocalScale(glm::vec3(size));
		o.AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::MakeQuad();
		auto *r = o.AddComponent<eng::MeshRenderer>();
		auto material = std::make_shared<eng::Material>();
		material->SetMainColor(color);
		material->SetTexture("_MainTex", texture);
		r->sharedMaterials = {material};
		r->Material(); // the renderer's own instance from the start, so a change to it changes no pointer
		return *r;
	}
	// Draws the world as it stands with every mesh drawn (no picture) and reads it into `out`.
	void DrawEverything(std::vector<uint8_t> &out)
	{
		device->SetStillPictures(false);
		device->RenderFrame(*world);
		glm::ivec2 at;
		device->ReadScreen(out, at);
		device->SetStillPictures(true);
	}
	// Renders until the last frame showed `count` meshes from the picture (at most a second).
	bool UntilStill(int count)
	{
		for(int i = 0; i < 60; ++i)
		{
			Render();
			if(device->LastFrame().still == count)
				return true;
		}
		return false;
	}
};

struct ChangeCase {
	const char *name;
	// Changes the box (or what sees it); the pixel at `probe` must change with it.
	std::function<void(eng::MeshRenderer &box, eng::Camera &camera)> change;
	int stillAfter; // meshes in the picture once things settle again
	glm::ivec2 probe{100, 100};
};

class StillPictureChangeTest : public StillPictureTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(StillPictureChangeTest, AChangeShowsOnTheFrameItHappens)
{
	eng::Camera &camera = OrthoCamera("Camera", 1.f, 0.f, eng::CameraClear::SolidColor, {0.1f, 0.1f, 0.1f, 1.f});
	Quad("Wall", {0.2f, 0.4f, 0.9f, 1.f}, {0, 0, 2}, 1.8f);
	eng::MeshRenderer &box = Quad("Box", {0.9f, 0.3f, 0.1f, 1.f}, {0, 0, 1}, 0.5f);
	ASSERT_TRUE(UntilStill(2)) << "the wall and the box never went into the picture";
	const glm::ivec2 probe = GetParam().probe;
	const Rgba before = Pixel(probe.x, probe.y);

	GetParam().change(box, camera);
	Render();
	const std::vector<uint8_t> shown = pixels;
	std::vector<uint8_t> everything;
	DrawEverything(everything);
	EXPECT_LE(LargestDifference(shown, everything), 1);
	pixels = shown;
	EXPECT_FALSE(Near(Pixel(probe.x, probe.y), before, 8)) << "the change does not show where it should";

	// Still again later, and still drawn right from the new picture.
	ASSERT_TRUE(UntilStill(GetParam().stillAfter));
	const std::vector<uint8_t> settled = pixels;
	DrawEverything(everything);
	EXPECT_LE(LargestDifference(settled, everything), 1);
}

INSTANTIATE_TEST_SUITE_P(Changes, StillPictureChangeTest,
	::testing::Values(ChangeCase{"moved",
						  [](eng::MeshRenderer &box, eng::Camera &) {
							  box.Object().SetLocalPosition({0.6f, 0, 1});
						  },
						  2},
		ChangeCase{"stretched",
			[](eng::MeshRenderer &box, eng::Camera &) {
				box.Object().SetLocalScale({2.f, 0.1f, 1.f});
			},
			2, {100, 118}},
		ChangeCase{"recoloured",
			[](eng::MeshRenderer &box, eng::Camera &) {
				box.Material()->SetMainColor({0.1f, 0.9f, 0.2f, 1.f});
			},
			2},
		ChangeCase{"material swapped",
			[](eng::MeshRenderer &box, eng::Camera &) {
				auto other = std::make_shared<eng::Material>();
				other->SetMainColor({1.f, 1.f, 0.f, 1.f});
				box.sharedMaterials = {other};
			},
			2},
		ChangeCase{"texture repainted",
			[](eng::MeshRenderer &box, eng::Camera &) {
				// The texture alone changes: the renderer and its material stay as they were.
				const std::shared_ptr<eng::Texture> texture = box.DrawMaterial(0)->GetTexture("_MainTex");
				texture->SetPixel(0, 0, {0.f, 0.f, 0.f, 1.f});
				texture->MarkChanged();
			},
			2},
		ChangeCase{"mesh reshaped",
			[](eng::MeshRenderer &box, eng::Camera &) {
				auto mesh = box.Object().GetComponent<eng::MeshFilter>()->mesh;
				for(glm::vec3 &v : mesh->vertices)
					v = v * 0.2f + glm::vec3(0.3f, 0.f, 0.f);
				mesh->MarkChanged();
			},
			2},
		ChangeCase{"mesh swapped",
			[](eng::MeshRenderer &box, eng::Camera &) {
				auto mesh = eng::Mesh::MakeQuad();
				for(glm::vec3 &v : mesh->vertices)
					v = v * 0.2f + glm::vec3(0.3f, 0.f, 0.f);
				mesh->MarkChanged();
				box.Object().GetComponent<eng::MeshFilter>()->mesh = mesh;
			},
			2},
		ChangeCase{"hidden", [](eng::MeshRenderer &box, eng::Camera &) { box.Object().SetActive(false); }, 1},
		ChangeCase{"disabled", [](eng::MeshRenderer &box, eng::Camera &) { box.SetEnabled(false); }, 1},
		ChangeCase{"made transparent",
			[](eng::MeshRenderer &box, eng::Camera &) {
				box.Material()->renderQueue = 3000;
				box.Material()->SetMainColor({0.9f, 0.3f, 0.1f, 0.3f});
			},
			1},
		ChangeCase{"camera moved",
			[](eng::MeshRenderer &, eng::Camera &camera) {
				camera.Object().SetLocalPosition({0.3f, 0.f, -10.f});
			},
			2},
		ChangeCase{"background changed",
			[](eng::MeshRenderer &box, eng::Camera &camera) {
				camera.backgroundColor = {1.f, 1.f, 1.f, 1.f};
				box.Object().SetActive(false);
			},
			1}),
	[](const auto &info) {
		std::string name = info.param.name;
		std::replace(name.begin(), name.end(), ' ', '_');
		return name;
	});

TEST_F(StillPictureTest, WhatMovesIsHiddenBehindStillMeshesAndShownBeforeThem)
{
	OrthoCamera("Camera");
	Quad("Wall", {0.2f, 0.4f, 0.9f, 1.f}, {0, 0, 1}, 1.f);
	eng::MeshRenderer &behind = Quad("Behind", {1.f, 0.f, 0.f, 1.f}, {-0.4f, 0, 2}, 0.4f);
	eng::MeshRenderer &before = Quad("Before", {0.f, 1.f, 0.f, 1.f}, {0.4f, 0, 0}, 0.4f);
	for(int i = 0; i < 20; ++i)
	{
		// Both movers shift a little every frame, so they never join the picture.
		const float dy = 0.002f * static_cast<float>(i % 2);
		behind.Object().SetLocalPosition({-0.4f, dy, 2});
		before.Object().SetLocalPosition({0.4f, dy, 0});
		Render();
	}
	EXPECT_EQ(device->LastFrame().still, 1);
	EXPECT_PRED3(Near, Pixel(60, 100), (Rgba{51, 102, 230, 255}), 2) << "the mover behind the wall shows through it";
	EXPECT_PRED3(Near, Pixel(140, 100), (Rgba{0, 255, 0, 255}), 2);
	EXPECT_PRED3(Near, Pixel(60, 30), (Rgba{0, 0, 0, 255}), 0);
	const std::vector<uint8_t> shown = pixels;
	std::vector<uint8_t> everything;
	DrawEverything(everything);
	EXPECT_LE(LargestDifference(shown, everything), 1);
}

TEST_F(StillPictureTest, APictureIsDrawnOnceAndCopiedWhileNothingChanges)
{
	OrthoCamera("Camera");
	Quad("Wall", {0.2f, 0.4f, 0.9f, 1.f}, {0, 0, 1}, 1.f);
	Quad("Box", {1.f, 0.f, 0.f, 1.f}, {0, 0, 0}, 0.4f);
	int builds = 0;
	for(int i = 0; i < 30; ++i)
	{
		Render();
		builds += device->LastFrame().stillBuilds;
	}
	EXPECT_EQ(builds, 1);
	EXPECT_EQ(device->LastFrame().still, 2);
	EXPECT_EQ(device->LastFrame().drawCalls, 0);
	EXPECT_PRED3(Near, Pixel(100, 100), (Rgba{255, 0, 0, 255}), 0);
	EXPECT_PRED3(Near, Pixel(60, 100), (Rgba{51, 102, 230, 255}), 1);

	device->SetStillPictures(false);
	Render();
	EXPECT_EQ(device->LastFrame().still, 0);
	EXPECT_EQ(device->LastFrame().drawCalls, 2);
}

// The real game, seed 1, played to the end of its first stage: the start button, then whenever the board is ready
// the longest chain of up to five tiles, until the stage ends and its outcome plays out (the cat and the room
// react, the board hides). Every frame is drawn again with every mesh drawn and compared. Where a moving mesh
// cuts into a still one, a pixel on the line where their depths are equal may go to either (the still one is
// drawn first with pictures, maybe second without): a few such pixels are all a frame may differ by.
TEST(StillPictureGame, TheGameLooksTheSameWithoutPicturesThroughAStage)
{
	gltest::GameWindow game(true, {360, 640}, 1);
	ASSERT_EQ(game.Problem(), "");
	sdl::GlRenderDevice &device = game.Runner().Device();
	std::vector<uint8_t> everything;
	glm::ivec2 at;
	int compared = 0, fromPicture = 0, builds = 0, worst = 0, worstFrame = 0, outcomeFrame = 0, apart = 0;
	gltest::ChainPlayer player(game);
	for(int frame = 1; frame <= 1500 && !(outcomeFrame && frame > outcomeFrame + 150); ++frame)
	{
		wl::GameManager &manager = game.Game();
		const bool outcome = manager._winNum >= 10 || manager._failNum >= 10 || manager._otherFailNum >= 10;
		if(outcome && !outcomeFrame)
			outcomeFrame = frame;
		player.Input(frame, !outcome);
		game.Step();
		fromPicture += device.LastFrame().still > 0;
		builds += device.LastFrame().stillBuilds;
		game.Read();
		device.SetStillPictures(false);
		device.RenderFrame(game.World());
		device.ReadScreen(everything, at);
		device.SetStillPictures(true);
		const int difference = PixelsApart(game.pixels, everything, 2);
		if(difference > worst)
		{
			worst = difference;
			worstFrame = frame;
			game.Save("still-picture-worst");
			std::swap(game.pixels, everything);
			game.Save("still-picture-worst-everything");
			std::swap(game.pixels, everything);
		}
		++compared;
		apart += difference;
	}
	EXPECT_NE(outcomeFrame, 0) << "the stage did not end";
	EXPECT_LE(worst, 8) << "pixels of frame " << worstFrame << " differ from the same frame drawn without pictures";
	EXPECT_LE(apart, compared) << "pixels apart in all frames";
	EXPECT_GT(compared, 300);
	// The path under test ran: most frames came from a picture, drawn anew now and then, not every frame.
	EXPECT_GT(fromPicture, compared * 3 / 4);
	EXPECT_GT(builds, 1);
	EXPECT_LT(builds, compared / 4);
}

// Loading the game builds the programs of the shaders its templates draw with (the tiles' glows show only once a
// stage starts), before any frame.
sdl::SdlRunOptions SmallGameWindow()
{
	gltest::RegisterTypes();
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	sdl::SdlRunOptions o;
	o.content = gltest::ContentFolder();
	o.window = {270, 480};
	o.paced = false;
	o.vsync = false;
	o.sound = false;
	o.hidden = true;
	return o;
}

// Every content shader that the world's renderers and its templates' draw with.
std::vector<const eng::Shader *> SceneShaders(eng::World &world)
{
	std::vector<const eng::Shader *> shaders;
	const auto visit = [&](const eng::SceneObject &o, auto &self) -> void {
		for(const auto &c : o.Components())
			if(const auto *r = dynamic_cast<const eng::Renderer *>(c.get()))
				for(size_t i = 0; i < r->MaterialCount(); ++i)
					if(const eng::Material *m = r->DrawMaterial(i);
						m && m->shader && std::find(shaders.begin(), shaders.end(), m->shader.get()) == shaders.end())
						shaders.push_back(m->shader.get());
		for(const eng::SceneObject *child : o.Children())
			self(*child, self);
	};
	for(const eng::SceneObject *root : world.Roots())
		visit(*root, visit);
	for(const eng::SceneObject *root : world.Templates())
		visit(*root, visit);
	return shaders;
}

// The first frame draws as soon as the scene is loaded; the frames after it build the shaders of the scene and
// its templates (the tiles' glow among them), all by the eighth, before any still picture is drawn, and go on
// drawing them onto the screen a few frames more.
TEST(StillPictureGame, TheFramesAfterTheFirstBuildTheShadersOfTheGameAndItsTemplates)
{
	sdl::SdlRunner runner(SmallGameWindow());
	ASSERT_TRUE(runner.IsOpen()) << runner.Error();
	const std::shared_ptr<eng::Shader> glow = eng::FindShader(runner.GetContent(), "Wishlink/LitFlat");
	ASSERT_TRUE(glow) << "content/shaders/Wishlink/LitFlat.shader.json";
	ASSERT_TRUE(runner.LoadScene("scenes/game.json"));
	EXPECT_EQ(runner.GetWorld().FrameCount(), 0u);
	EXPECT_FALSE(runner.Device().Programs().Built(*glow));
	const std::vector<const eng::Shader *> shaders = SceneShaders(runner.GetWorld());
	EXPECT_GE(shaders.size(), 3u);
	EXPECT_NE(std::find(shaders.begin(), shaders.end(), glow.get()), shaders.end());
	ASSERT_TRUE(runner.Frame(false));
	EXPECT_FALSE(runner.Device().Programs().Built(*glow)); // no glow on the start screen: the first frame did not wait
	EXPECT_TRUE(runner.Device().WarmingUp());
	while(runner.GetWorld().FrameCount() < 8)
		ASSERT_TRUE(runner.Frame(false));
	for(const eng::Shader *shader : shaders)
		EXPECT_TRUE(runner.Device().Programs().Built(*shader)) << shader->name;
	while(runner.Device().WarmingUp() && runner.GetWorld().FrameCount() < 16)
		ASSERT_TRUE(runner.Frame(false));
	EXPECT_FALSE(runner.Device().WarmingUp()) << "after frame " << runner.GetWorld().FrameCount();
}

// After the shaders, the warm-up's frames draw once each draw state that play meets only later, a few a frame
// (WarmUpPlayStatesPerFrame) and all before frame 16 (the board cannot be touched before that): the outline
// masks of the tiles' sprites and meshes, the plain sprites and lines (also with the depth test off), the
// sparkles' lit quads through the batch and the plain particle dots. They are the states the whole warm-up before
// the first frame draws.
TEST(StillPictureGame, TheWarmUpDrawsTheStatesOfPlayOnce)
{
	// One window at a time: the whole warm-up's states are kept as what each names, not its pointers.
	std::vector<std::tuple<int, std::string, uint32_t, sdl::BlendMode, bool, bool, bool, bool>> all;
	const auto named = [](sdl::GlRenderDevice &device, const sdl::GlRenderDevice::PlayKey &k) {
		int builtin = -1;
		for(int i = 0; i <= static_cast<int>(sdl::BuiltinProgram::Copy); ++i)
			if(k.program == &device.Programs().Builtin(static_cast<sdl::BuiltinProgram>(i)))
				builtin = i;
		return std::make_tuple(builtin, k.material ? k.material->Path() : std::string(), k.texture, k.blend,
			k.depthTest, k.depthWrite, k.mesh, k.mask);
	};
	{
		sdl::SdlRunner whole(SmallGameWindow());
		ASSERT_TRUE(whole.IsOpen()) << whole.Error();
		ASSERT_TRUE(whole.LoadScene("scenes/game.json"));
		whole.Device().WarmUp(whole.Window().DrawableSize());
		whole.Device().WarmUpShaders(whole.GetWorld(), whole.Window().DrawableSize());
		for(const auto &key : whole.Device().WarmedPlayStates())
			all.push_back(named(whole.Device(), key));
	}

	sdl::SdlRunner runner(SmallGameWindow());
	ASSERT_TRUE(runner.IsOpen()) << runner.Error();
	ASSERT_TRUE(runner.LoadScene("scenes/game.json"));
	const std::vector<sdl::GlRenderDevice::PlayKey> &states = runner.Device().WarmedPlayStates();
	size_t before = 0;
	while(runner.Device().WarmingUp() && runner.GetWorld().FrameCount() < 16)
	{
		ASSERT_TRUE(runner.Frame(false));
		EXPECT_LE(states.size(), before + sdl::GlRenderDevice::WarmUpPlayStatesPerFrame)
			<< "frame " << runner.GetWorld().FrameCount();
		before = states.size();
	}
	EXPECT_FALSE(runner.Device().WarmingUp()) << "after frame " << runner.GetWorld().FrameCount();
	EXPECT_EQ(states.size(), all.size());
	for(size_t i = 0; i < states.size() && i < all.size(); ++i)
		EXPECT_EQ(named(runner.Device(), states[i]), all[i]) << "state " << i;
	for(size_t i = 0; i < states.size(); ++i)
		for(size_t j = i + 1; j < states.size(); ++j)
			EXPECT_FALSE(states[i] == states[j]) << i << " and " << j;

	const sdl::GlProgram *particle = &runner.Device().Programs().Builtin(sdl::BuiltinProgram::Particle);
	const sdl::GlProgram *plain = &runner.Device().Programs().Builtin(sdl::BuiltinProgram::Textured);
	const auto has = [&](const std::function<bool(const sdl::GlRenderDevice::PlayKey &)> &match) {
		return std::any_of(states.begin(), states.end(), match);
	};
	using Key = sdl::GlRenderDevice::PlayKey;
	// A tile's mesh into the mask, and a sprite's texture (not the white one) into it.
	EXPECT_TRUE(has([&](const Key &k) { return k.mask && k.mesh && k.program == plain && !k.depthTest; }));
	EXPECT_TRUE(
		has([&](const Key &k) { return k.mask && !k.mesh && k.texture != 0 && k.blend == sdl::BlendMode::Max; }));
	// The white texture blended over the depth of the scene (lines).
	EXPECT_TRUE(
		has([&](const Key &k) { return !k.mask && !k.mesh && k.program == plain && k.texture == 0 && k.depthTest; }));
	// Each state that tests depth on the screen without writing it, also with the test off (the kept frame draws
	// the passes after the last depth clear so).
	for(const Key &k : states)
	{
		if(!k.mask && k.depthTest && !k.depthWrite)
		{
			EXPECT_TRUE(has([&](const Key &u) {
				Key tested = u;
				tested.depthTest = true;
				return !u.depthTest && tested == k;
			})) << testing::PrintToString(named(runner.Device(), k));
		}
	}
	// Particles: plain dots and a content shader drawn as batched quads.
	EXPECT_TRUE(has([&](const Key &k) { return !k.mask && k.program == particle; }));
	EXPECT_TRUE(has([&](const Key &k) { return !k.mask && !k.mesh && k.material != nullptr; }));
}

// Warming up over the frames shows nothing of itself: every frame looks as it does when the whole warm-up ran
// before the first.
TEST(StillPictureGame, TheWarmUpOverFramesNeverShows)
{
	const auto screens = [](bool before) {
		std::vector<std::vector<uint8_t>> shots;
		sdl::SdlRunner runner(SmallGameWindow());
		if(!runner.IsOpen() || !runner.LoadScene("scenes/game.json"))
			return shots;
		const glm::ivec2 size = runner.Window().DrawableSize();
		if(before)
		{
			runner.Device().WarmUp(size);
			runner.Device().WarmUpShaders(runner.GetWorld(), size);
		}
		for(int frame = 1; frame <= 16; ++frame)
		{
			runner.Frame(false);
			glm::ivec2 at;
			shots.emplace_back();
			runner.Device().ReadScreen(shots.back(), at);
			runner.Window().Present();
		}
		return shots;
	};
	const std::vector<std::vector<uint8_t>> before = screens(true), over = screens(false);
	ASSERT_EQ(before.size(), 16u);
	ASSERT_EQ(over.size(), 16u);
	for(size_t i = 0; i < before.size(); ++i)
	{
		EXPECT_EQ(LargestDifference(before[i], over[i]), 0) << "frame " << i + 1;
		ASSERT_GE(before[i].size(), 8u);
		// A drawn frame was read, not an empty screen.
		EXPECT_NE(std::count(before[i].begin(), before[i].end(), before[i][0]), static_cast<long>(before[i].size()));
	}
}

} // namespace
