// Large blended quads are drawn as only the parts of their texture that can
// show: every frame must look as it does when the whole quad is drawn, where
// linear filtering blends an opaque texel into its transparent neighbours,
// across the edge of a repeating texture, for a turned quad, and on the frame
// the texture's pixels change.
#include "GameWindow.h"
#include "GlTestSupport.h"

#include "engine/render/SpriteRenderer.h"

#include <glm/gtc/quaternion.hpp>

namespace {

using gltest::LargestDifference;
using gltest::Near;
using gltest::Rgba;

// A 64 × 64 picture, linearly filtered, fully transparent but for a block of half-opaque red (texels 16 to 23
// across, 16 to 39 up: its left and right edges lie on the edges of coverage cells) and a short line of opaque blue
// texels in the rightmost column; two units wide, so that most of its coverage cells are empty.
std::shared_ptr<eng::Picture> Window(eng::TextureWrap wrap)
{
	auto texture = std::make_shared<eng::Texture>(64, 64);
	texture->filter = eng::TextureFilter::Linear;
	texture->wrap = wrap;
	for(int y = 16; y < 40; ++y)
		for(int x = 16; x < 24; ++x)
			texture->SetPixel(x, y, {1.f, 0.f, 0.f, 0.6f});
	for(int y = 30; y < 35; ++y)
		texture->SetPixel(63, y, {0.f, 0.f, 1.f, 1.f});
	texture->MarkChanged();
	auto picture = std::make_shared<eng::Picture>();
	picture->texture = texture;
	picture->rect = {0.f, 0.f, 64.f, 64.f};
	picture->pixelsPerUnit = 32.f;
	return picture;
}

struct CutCase {
	const char *name;
	eng::TextureWrap wrap;
	float turn;                // degrees about the view axis
	glm::ivec2 shows, through; // a pixel where the picture shows, and one where the background shows through it
};

class GlTextureCoverageTest : public gltest::GlTest, public ::testing::WithParamInterface<CutCase> {
protected:
	// An opaque checked background (no part of it is cut) under the picture.
	eng::SpriteRenderer &Scene()
	{
		OrthoCamera("Camera", 1.f, 0.f, eng::CameraClear::SolidColor, {0.1f, 0.1f, 0.1f, 1.f});
		auto checks = std::make_shared<eng::Texture>(4, 4);
		checks->filter = eng::TextureFilter::Nearest;
		for(int y = 0; y < 4; ++y)
			for(int x = 0; x < 4; ++x)
				checks->SetPixel(x, y,
					(x + y) % 2 ? glm::vec4(0.9f, 0.9f, 0.2f, 1.f) : glm::vec4(0.2f, 0.5f, 0.9f, 1.f));
		checks->MarkChanged();
		auto board = std::make_shared<eng::Picture>();
		board->texture = checks;
		board->rect = {0.f, 0.f, 4.f, 4.f};
		board->pixelsPerUnit = 2.f;
		Sprite("Board", board, {0, 0, 1});
		eng::SpriteRenderer &front = Sprite("Front", Window(GetParam().wrap));
		front.sortingOrder = 1;
		front.Object().SetLocalRotation(glm::angleAxis(glm::radians(GetParam().turn), glm::vec3(0.f, 0.f, 1.f)));
		return front;
	}
	// Draws the world with every quad drawn whole and reads it.
	std::vector<uint8_t> Whole()
	{
		device->SetCutClearParts(false);
		Render();
		device->SetCutClearParts(true);
		return pixels;
	}
};

TEST_P(GlTextureCoverageTest, ACutQuadLooksAsTheWholeQuad)
{
	eng::SpriteRenderer &front = Scene();
	Render();
	EXPECT_EQ(device->LastFrame().cut, 1) << "the picture was not cut";
	const std::vector<uint8_t> cut = pixels;
	const Rgba shows = Pixel(GetParam().shows.x, GetParam().shows.y),
			   through = Pixel(GetParam().through.x, GetParam().through.y);
	const std::vector<uint8_t> whole = Whole();
	EXPECT_EQ(device->LastFrame().cut, 0);
	EXPECT_LE(LargestDifference(cut, whole), 1);
	pixels = cut;
	EXPECT_FALSE(Near(shows, through, 30)) << "the picture does not show where it should";

	// The texture changes: a block of transparent texels (a cell of their own) turns opaque green, on the very
	// next frame.
	const std::shared_ptr<eng::Texture> texture = front.sprite->texture;
	for(int y = 40; y < 48; ++y)
		for(int x = 40; x < 48; ++x)
			texture->SetPixel(x, y, {0.f, 1.f, 0.f, 1.f});
	texture->MarkChanged();
	Render();
	const std::vector<uint8_t> painted = pixels;
	EXPECT_LE(LargestDifference(painted, Whole()), 1);
	EXPECT_GT(LargestDifference(painted, cut), 100) << "the repainted block does not show";
}

INSTANTIATE_TEST_SUITE_P(Quads, GlTextureCoverageTest,
	// The two pixels of each case lie on checks of one colour.
	::testing::Values(CutCase{"facing", eng::TextureWrap::Clamp, 0.f, {62, 100}, {175, 125}},
		CutCase{"turned", eng::TextureWrap::Clamp, 30.f, {74, 70}, {125, 125}},
		// The blue texel in the rightmost column blends, repeating, into the samples along the left edge.
		CutCase{"repeating", eng::TextureWrap::Repeat, 0.f, {0, 101}, {0, 125}}),
	[](const auto &info) { return std::string(info.param.name); });

// The real game, seed 1: its screen's vignette (a full-screen image of the HUD, transparent in the middle) is
// cut. From the start button through a chain, its refill and the board settling again, every frame is drawn a
// second time with every quad whole and compared.
TEST(GlTextureCoverageGame, TheGameLooksTheSameWithQuadsDrawnWhole)
{
	gltest::GameWindow game(true, {360, 640}, 1);
	ASSERT_EQ(game.Problem(), "");
	sdl::GlRenderDevice &device = game.Runner().Device();
	std::vector<uint8_t> whole;
	glm::ivec2 at;
	int cutFrames = 0, worst = 0, worstFrame = 0;
	gltest::ChainPlayer player(game);
	for(int frame = 1; frame <= 420; ++frame)
	{
		player.Input(frame, player.Chains() == 0);
		game.Step();
		cutFrames += device.LastFrame().cut > 0;
		game.Read();
		device.SetCutClearParts(false);
		device.RenderFrame(game.World());
		device.ReadScreen(whole, at);
		device.SetCutClearParts(true);
		const int difference = LargestDifference(game.pixels, whole);
		if(difference > worst)
		{
			worst = difference;
			worstFrame = frame;
		}
	}
	EXPECT_EQ(player.Chains(), 1);
	EXPECT_LE(worst, 1) << "frame " << worstFrame << " differs from the same frame drawn with every quad whole";
	EXPECT_GT(cutFrames, 400) << "the vignette was not cut";
}

} // namespace
