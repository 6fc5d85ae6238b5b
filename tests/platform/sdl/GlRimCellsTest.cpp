// Outline rims drawn in cells, which leave out from the outline mask's summary what would show nothing, draw exactly
// the pixels of the same rims drawn as one quad of which every pixel takes all its samples: for every width and
// kind of silhouette (hard and soft edges, a hole, a thin line, scattered dots), beside the edges of the screen, and
// frame by frame while silhouettes move, appear and go, so that the mask's slots move about under the summary.
//
// The screen is 200 × 200 pixels; the orthographic camera sees 2 × 2 units, so one unit is 100 pixels and the world
// origin is pixel (100, 100).
#include "GlTestSupport.h"

#include "engine/render/Outline.h"
#include "engine/render/Texture.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

using gltest::PixelsApart;

// A picture of a w × h texture whose alpha is `alpha(x, y)` (texel centres, from the bottom left), white, filtered
// linearly, 100 texels to the unit.
std::shared_ptr<eng::Picture> ShapePicture(int w, int h, const std::function<float(float, float)> &alpha)
{
	auto texture = std::make_shared<eng::Texture>(w, h);
	for(int y = 0; y < h; ++y)
		for(int x = 0; x < w; ++x)
			texture->SetPixel(x, y,
				glm::vec4(1.f, 1.f, 1.f,
					std::clamp(alpha(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.f, 1.f)));
	auto picture = std::make_shared<eng::Picture>();
	picture->texture = texture;
	picture->rect = {0.f, 0.f, static_cast<float>(w), static_cast<float>(h)};
	picture->pixelsPerUnit = 100.f;
	return picture;
}

float Distance(float x, float y, float cx, float cy)
{
	return std::hypot(x - cx, y - cy);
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

class RimCellsTest : public gltest::GlTest, public ::testing::WithParamInterface<std::tuple<Shape, Placement, float>> {
protected:
	std::vector<uint8_t> Draw(bool cells, bool outlined)
	{
		device->SetRimCells(cells);
		outline->SetMode(outlined ? eng::OutlineMode::OutlineAll : eng::OutlineMode::OutlineHidden);
		device->RedrawKeptFrame();
		Render();
		return pixels;
	}
	eng::Outline *outline = nullptr;
};

TEST_P(RimCellsTest, CellsDrawWhatTheWholeRimDraws)
{
	const auto &[shape, placement, width] = GetParam();
	OrthoCamera("Camera");
	Sprite("Backdrop", SolidPicture(1, 1, {0.2f, 0.3f, 0.4f, 1.f}, 0.5f)); // the whole screen, under the rim
	eng::SpriteRenderer &sprite = Sprite("Shape", shape.make(), placement.position);
	outline = sprite.Object().AddComponent<eng::Outline>();
	outline->SetOutlineColor({1.f, 0.2f, 0.9f, 0.8f});
	outline->SetOutlineWidth(width);
	const std::vector<uint8_t> cells = Draw(true, true);
	const std::vector<uint8_t> whole = Draw(false, true);
	const std::vector<uint8_t> none = Draw(true, false);
	EXPECT_EQ(PixelsApart(cells, whole, 0), 0);
	// The rim shows (so that there is something to compare).
	EXPECT_GT(PixelsApart(whole, none, 2), static_cast<int>(width));
	// Drawn in cells again after the whole rim: the same again.
	EXPECT_EQ(PixelsApart(Draw(true, true), whole, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Silhouettes, RimCellsTest,
	::testing::Combine(::testing::ValuesIn(Shapes), ::testing::ValuesIn(Placements), ::testing::ValuesIn(Widths)),
	[](const auto &info) {
		const float width = std::get<2>(info.param);
		return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name + "Width" +
			std::to_string(static_cast<int>(width * 10.f));
	});

// Three outlined silhouettes move every frame, the first of them not shown every third frame and one growing, so their
// slots in the mask move and change size from frame to frame, beside each other; each frame drawn with cells in the
// kept frame is the frame drawn whole with whole rims.
class RimCellsMotionTest : public gltest::GlTest {
protected:
	std::vector<std::vector<uint8_t>> Play(bool cells)
	{
		device->SetRimCells(cells);
		device->SetKeptFrame(cells);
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

TEST_F(RimCellsMotionTest, EveryFrameMatchesTheWholeRims)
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
	const auto cells = Play(true);
	ASSERT_EQ(cells.size(), whole.size());
	for(size_t i = 0; i < cells.size(); ++i)
		EXPECT_EQ(PixelsApart(cells[i], whole[i], 0), 0) << "frame " << i;
}

} // namespace
