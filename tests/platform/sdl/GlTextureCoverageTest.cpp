// Large blended quads are drawn as only the parts of their texture that can
// show: every frame must look as it does when the whole quad is drawn, where
// linear filtering blends an opaque texel into its transparent neighbours,
// across the edge of a repeating texture, for a turned quad, and on the frame
// the texture's pixels change.
#include "GameWindow.h"
#include "GlTestSupport.h"

#include "engine/render/SpriteRenderer.h"
#include "platform/sdl/GlTextureCoverage.h"

#include <glm/gtc/quaternion.hpp>

namespace {

using gltest::LargestDifference;
using gltest::Near;
using gltest::Rgba;

// A picture of the whole texture, `pixelsPerUnit` texels to a unit.
std::shared_ptr<eng::Picture> PictureOf(std::shared_ptr<eng::Texture> texture, float pixelsPerUnit)
{
	auto picture = std::make_shared<eng::Picture>();
	picture->rect = {0.f, 0.f, static_cast<float>(texture->width), static_cast<float>(texture->height)};
	picture->texture = std::move(texture);
	picture->pixelsPerUnit = pixelsPerUnit;
	return picture;
}

// A world seen by an orthographic camera two units high over an opaque background of 4 × 4 checks of two colours.
class CheckedTest : public gltest::GlTest {
protected:
	void Background(glm::vec4 one, glm::vec4 other)
	{
		camera = &OrthoCamera("Camera", 1.f, 0.f, eng::CameraClear::SolidColor, {0.1f, 0.1f, 0.1f, 1.f});
		auto checks = std::make_shared<eng::Texture>(4, 4);
		checks->filter = eng::TextureFilter::Nearest;
		for(int y = 0; y < 4; ++y)
			for(int x = 0; x < 4; ++x)
				checks->SetPixel(x, y, (x + y) % 2 ? one : other);
		checks->MarkChanged();
		Sprite("Board", PictureOf(checks, 2.f), {0, 0, 1});
	}
	eng::Camera *camera = nullptr;
};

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
	return PictureOf(texture, 32.f);
}

struct CutCase {
	const char *name;
	eng::TextureWrap wrap;
	float turn;                // degrees about the view axis
	glm::ivec2 shows, through; // a pixel where the picture shows, and one where the background shows through it
};

class GlTextureCoverageTest : public CheckedTest, public ::testing::WithParamInterface<CutCase> {
protected:
	// An opaque checked background (no part of it is cut) under the picture.
	eng::SpriteRenderer &Scene()
	{
		Background({0.9f, 0.9f, 0.2f, 1.f}, {0.2f, 0.5f, 0.9f, 1.f});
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

// A 64 × 64 picture, linearly filtered, opaque in shades of red and green but for a half-opaque band three texels
// wide along its right and top edges, a fully transparent block in its bottom left corner (texels 0 to 23 both ways)
// and a column of alpha 0.7 at x = 30, two texels before the cells to its right, which hold only opaque texels (the
// largest block of them, cells 4 to 6 across): samples there read no texel of the column, samples a texel further
// left do.
std::shared_ptr<eng::Picture> Tray(eng::TextureWrap wrap)
{
	auto texture = std::make_shared<eng::Texture>(64, 64);
	texture->filter = eng::TextureFilter::Linear;
	texture->wrap = wrap;
	for(int y = 0; y < 64; ++y)
		for(int x = 0; x < 64; ++x)
		{
			const bool band = x > 60 || y > 60, clear = x < 24 && y < 24;
			texture->SetPixel(x, y,
				{static_cast<float>(x) / 63.f, static_cast<float>(y) / 63.f, 0.3f,
					clear      ? 0.f
						: band ? 0.5f
							   : 1.f});
		}
	for(int y = 0; y < 64; ++y)
		texture->SetPixel(30, y, {0.9f, 0.9f, 0.9f, 0.7f});
	texture->MarkChanged();
	return PictureOf(texture, 40.f);
}

struct OpaqueCase {
	const char *name;
	eng::TextureWrap wrap;
	float turn;  // degrees about the view axis
	float alpha; // the sprite's colour's
	int opaque;  // the frame's quads drawn in part with blending off (the background's too)
};

class GlOpaquePartsTest : public CheckedTest, public ::testing::WithParamInterface<OpaqueCase> {
protected:
	// The picture over a checked background of colours unlike its own (itself drawn unblended), which shows through
	// the picture's band.
	eng::SpriteRenderer &Scene()
	{
		Background({0.2f, 0.2f, 0.9f, 1.f}, {0.9f, 0.9f, 0.9f, 1.f});
		eng::SpriteRenderer &front = Sprite("Front", Tray(GetParam().wrap));
		front.sortingOrder = 1;
		front.color = {1.f, 1.f, 1.f, GetParam().alpha};
		front.Object().SetLocalRotation(glm::angleAxis(glm::radians(GetParam().turn), glm::vec3(0.f, 0.f, 1.f)));
		return front;
	}
	// Draws the world with every quad drawn whole and blended, and reads it.
	std::vector<uint8_t> Whole()
	{
		device->SetOpaqueParts(false);
		device->SetCutClearParts(false);
		Render();
		device->SetOpaqueParts(true);
		device->SetCutClearParts(true);
		return pixels;
	}
};

TEST_P(GlOpaquePartsTest, OpaquePartsDrawnUnblendedLookAsTheWholeQuadBlended)
{
	const OpaqueCase &c = GetParam();
	eng::SpriteRenderer &front = Scene();
	// The picture moves a little on each frame, over the background drawn again under it where it was.
	for(int frame = 0; frame < 4; ++frame)
	{
		SCOPED_TRACE("frame " + std::to_string(frame));
		front.Object().SetLocalPosition({0.013f * static_cast<float>(frame), -0.007f * static_cast<float>(frame), 0.f});
		Render();
		EXPECT_EQ(device->LastFrame().unblended, c.opaque);
		const std::vector<uint8_t> drawn = pixels;
		const std::vector<uint8_t> whole = Whole();
		EXPECT_EQ(device->LastFrame().unblended, 0);
		EXPECT_EQ(LargestDifference(drawn, whole), 0) << "differs from the quad drawn whole";
	}
	// The picture's middle shows its own colour (texel 32, 32, opaque), faded over the background or not.
	Render();
	const glm::vec2 middle = gltest::ToPixel(*camera, front.Object().LocalPosition());
	const glm::vec4 texel(32.f / 63.f, 32.f / 63.f, 0.3f, 1.f);
	EXPECT_EQ(Near(PixelAt(middle), glm::ivec4(glm::round(texel * 255.f))), c.alpha == 1.f);
}

INSTANTIATE_TEST_SUITE_P(Quads, GlOpaquePartsTest,
	::testing::Values(OpaqueCase{"facing", eng::TextureWrap::Clamp, 0.f, 1.f, 2},
		// Turned, the picture is drawn whole and blended (its transparent block is too little to cut).
		OpaqueCase{"turned", eng::TextureWrap::Clamp, 30.f, 1.f, 1},
		// The band along the right and top edges blends, repeating, into the samples along the left and bottom.
		OpaqueCase{"repeating", eng::TextureWrap::Repeat, 0.f, 1.f, 2},
		// Faded, the picture blends everywhere.
		OpaqueCase{"faded", eng::TextureWrap::Clamp, 0.f, 0.6f, 1}),
	[](const auto &info) { return std::string(info.param.name); });

// The real game, seed 1: its screen's vignette (a full-screen image of the HUD, transparent in the middle) is
// cut, and the board's tray (opaque but for its rounded corners) drawn with its opaque parts unblended. From the start button through a chain, its refill and the board settling again, every frame is drawn a
// second time with every quad whole and compared.
TEST(GlTextureCoverageGame, TheGameLooksTheSameWithQuadsDrawnWhole)
{
	gltest::GameWindow game(true, {360, 640}, 1);
	ASSERT_EQ(game.Problem(), "");
	sdl::GlRenderDevice &device = game.Runner().Device();
	std::vector<uint8_t> whole;
	glm::ivec2 at;
	int cutFrames = 0, unblendedFrames = 0, worst = 0, worstFrame = 0;
	gltest::ChainPlayer player(game);
	for(int frame = 1; frame <= 420; ++frame)
	{
		player.Input(frame, player.Chains() == 0);
		game.Step();
		cutFrames += device.LastFrame().cut > 0;
		unblendedFrames += device.LastFrame().unblended > 0;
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
	EXPECT_GT(unblendedFrames, 400) << "the board's tray was not drawn with its opaque parts unblended";
}

// The cells a linear sample can read a texel of alpha above 0 from (`opaque`: of alpha below 1), as the grid's rule
// says, texel by texel: each such texel and its eight neighbours (wrapped around for a repeating texture, dropped
// past a clamped edge).
std::vector<uint8_t> CellsByTheRule(const eng::Texture &t, bool opaque = false)
{
	const int cell = sdl::GlTextureCoverage::CellTexels, columns = (t.width + cell - 1) / cell,
			  rows = (t.height + cell - 1) / cell;
	std::vector<uint8_t> shows(static_cast<size_t>(columns * rows), 0);
	const bool repeat = t.wrap == eng::TextureWrap::Repeat;
	for(int y = 0; y < t.height; ++y)
		for(int x = 0; x < t.width; ++x)
			if(t.pixels[static_cast<size_t>(y * t.width + x) * 4 + 3] != (opaque ? 255 : 0))
				for(int dy = -1; dy <= 1; ++dy)
					for(int dx = -1; dx <= 1; ++dx)
					{
						int sx = x + dx, sy = y + dy;
						if(repeat)
							sx = (sx + t.width) % t.width, sy = (sy + t.height) % t.height;
						else if(sx < 0 || sy < 0 || sx >= t.width || sy >= t.height)
							continue;
						shows[static_cast<size_t>(sy / cell * columns + sx / cell)] = 1;
					}
	return shows;
}

// A w × h texture, every byte of its texels `fill`.
eng::Texture Alpha(int w, int h, eng::TextureWrap wrap, uint8_t fill)
{
	eng::Texture texture(w, h);
	texture.wrap = wrap;
	texture.pixels.assign(static_cast<size_t>(w * h) * 4, fill);
	return texture;
}

std::string SizeAndWrap(int w, int h, eng::TextureWrap wrap)
{
	return std::to_string(w) + " x " + std::to_string(h) +
		(wrap == eng::TextureWrap::Repeat ? ", repeating" : ", clamped");
}

TEST(GlTextureCoverageGrid, MarksEveryCellASampleCanReachAShowingTexelFrom)
{
	const struct {
		int w, h;
		std::vector<glm::ivec2> texels; // of alpha 1; none: a scatter of them
	} cases[] = {
		{1, 1, {{0, 0}}},
		{7, 5, {{0, 0}}},
		{8, 8, {{7, 7}}},
		{16, 16, {{7, 8}}},
		{16, 16, {{8, 7}, {15, 0}}},
		{17, 9, {{16, 8}}},
		{9, 17, {{0, 16}, {8, 0}}},
		{24, 24, {{12, 12}}},
		{33, 18, {}},
		{64, 40, {}},
		{5, 31, {}},
	};
	uint32_t seed = 12345;
	const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
	for(const auto &c : cases)
		for(const eng::TextureWrap wrap : {eng::TextureWrap::Clamp, eng::TextureWrap::Repeat})
		{
			SCOPED_TRACE(SizeAndWrap(c.w, c.h, wrap));
			eng::Texture texture = Alpha(c.w, c.h, wrap, 0);
			for(const glm::ivec2 &t : c.texels)
				texture.pixels[static_cast<size_t>(t.y * c.w + t.x) * 4 + 3] = 1;
			if(c.texels.empty())
				for(size_t i = 0; i < static_cast<size_t>(c.w * c.h); ++i)
					texture.pixels[i * 4 + 3] = next() % 61 == 0 ? static_cast<uint8_t>(1 + next() % 255) : 0;
			sdl::GlTextureCoverage coverage;
			const sdl::GlTextureCoverage::Grid *grid = coverage.Get(texture);
			ASSERT_NE(grid, nullptr);
			EXPECT_EQ(grid->shows, CellsByTheRule(texture));
			EXPECT_EQ(grid->all, std::all_of(grid->shows.begin(), grid->shows.end(), [](uint8_t s) { return s; }));
		}
}

TEST(GlTextureCoverageGrid, MarksOpaqueOnlyTheCellsWhereEverySampleReadsOnlyOpaqueTexels)
{
	const struct {
		int w, h;
		std::vector<glm::ivec3> texels; // x, y, alpha; the rest opaque; none: a scatter of them
	} cases[] = {
		{1, 1, {}},
		{8, 8, {{7, 7, 254}}},
		{16, 16, {{7, 8, 0}}},
		{16, 16, {{8, 7, 128}, {15, 0, 254}}},
		{24, 24, {{12, 12, 1}}},
		{17, 9, {{16, 8, 0}}},
		{9, 17, {{0, 16, 200}, {8, 0, 0}}},
		{40, 40, {{0, 20, 254}, {39, 0, 0}}},
		{48, 24, {{20, 0, 0}, {20, 8, 0}, {20, 16, 0}}}, // a wall of cells between two rectangles, the right one larger
		{24, 48, {{0, 12, 10}, {23, 30, 10}}},
		{33, 18, {}},
		{64, 40, {}},
	};
	uint32_t seed = 777;
	const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
	for(const auto &c : cases)
		for(const eng::TextureWrap wrap : {eng::TextureWrap::Clamp, eng::TextureWrap::Repeat})
		{
			SCOPED_TRACE(SizeAndWrap(c.w, c.h, wrap));
			eng::Texture texture = Alpha(c.w, c.h, wrap, 255);
			for(const glm::ivec3 &t : c.texels)
				texture.pixels[static_cast<size_t>(t.y * c.w + t.x) * 4 + 3] = static_cast<uint8_t>(t.z);
			if(c.texels.empty() && c.w > 1)
				for(size_t i = 0; i < static_cast<size_t>(c.w * c.h); ++i)
					if(next() % 97 == 0)
						texture.pixels[i * 4 + 3] = static_cast<uint8_t>(next() % 255);
			sdl::GlTextureCoverage coverage;
			const sdl::GlTextureCoverage::Grid *grid = coverage.Get(texture);
			ASSERT_NE(grid, nullptr);
			const std::vector<uint8_t> shows = CellsByTheRule(texture), mixed = CellsByTheRule(texture, true);
			std::vector<uint8_t> opaque(shows.size());
			for(size_t i = 0; i < shows.size(); ++i)
				opaque[i] = shows[i] && !mixed[i];
			EXPECT_EQ(grid->opaque, opaque);
			// The opaque box: opaque cells only, and no rectangle of them larger (tried one by one).
			const glm::ivec4 box = grid->opaqueBox;
			const auto opaqueBetween = [&](int c0, int r0, int c1, int r1) {
				for(int r = r0; r <= r1; ++r)
					for(int col = c0; col <= c1; ++col)
						if(!opaque[static_cast<size_t>(r * grid->columns + col)])
							return false;
				return true;
			};
			int largest = 0;
			for(int r0 = 0; r0 < grid->rows; ++r0)
				for(int r1 = r0; r1 < grid->rows; ++r1)
					for(int c0 = 0; c0 < grid->columns; ++c0)
						for(int c1 = c0; c1 < grid->columns; ++c1)
							if(opaqueBetween(c0, r0, c1, r1))
								largest = std::max(largest, (r1 - r0 + 1) * (c1 - c0 + 1));
			const int area = box.z < box.x ? 0 : (box.z - box.x + 1) * (box.w - box.y + 1);
			EXPECT_EQ(area, largest);
			if(area > 0)
			{
				EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.z < grid->columns && box.w < grid->rows);
				EXPECT_TRUE(opaqueBetween(box.x, box.y, box.z, box.w));
			}
			EXPECT_EQ(grid->anyOpaque, std::find(opaque.begin(), opaque.end(), 1) != opaque.end());
			EXPECT_EQ(grid->shows, shows);
		}
}

} // namespace
