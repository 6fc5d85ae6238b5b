/*
 * Draws an atlas of random splashes on the CPU. One seeded generator feeds MakeShape for each cell
 * in turn, and Coverage then turns that shape into an alpha value per texel. As the cells share
 * the generator's sequence, one draw more or less in MakeShape changes the cells after it too.
 */
#include "paint/SplatAtlas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace wl {

namespace {

// A small generator of our own, so the shapes do not depend on a library's sequence.
class Draw {
public:
	// Xorshift can't leave a state of zero; the added 1 gives seed 0 a state of 1.
	explicit Draw(uint32_t seed) : state(seed * 2654435761u + 1u) {}
	float Next() // [0, 1)
	{
		state ^= state << 13;
		state ^= state >> 17;
		state ^= state << 5;
		// The upper 24 bits fit a float exactly, so the largest result is 16777215 / 16777216,
		// still below 1.
		return static_cast<float>(state >> 8) / 16777216.f;
	}
	float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
	uint32_t state;
};

struct Drop {
	float x, y, radius;
};

struct Shape {
	float radius;
	float wave[5][2]; // amplitude and phase of harmonics 3..7
	std::vector<Drop> drops;
};

Shape MakeShape(Draw &draw)
{
	Shape s;
	s.radius = draw.Range(0.24f, 0.3f);
	for(auto &w : s.wave)
	{
		w[0] = draw.Range(0.02f, 0.09f);
		w[1] = draw.Range(0.f, 2.f * std::numbers::pi_v<float>);
	}
	// Next stays below 1, so this gives 5 to 10 drops.
	const int drops = 5 + static_cast<int>(draw.Next() * 6.f);
	for(int i = 0; i < drops; ++i)
	{
		const float angle = draw.Range(0.f, 2.f * std::numbers::pi_v<float>);
		const float radius = draw.Range(0.015f, 0.05f);
		// Keeps the drop's outer edge within 0.47 of the centre, short of the cell border at 0.5.
		// A radius of 0.05 limits the distance to 0.42.
		const float distance = std::min(draw.Range(0.32f, 0.44f), 0.47f - radius);
		s.drops.push_back({std::cos(angle) * distance, std::sin(angle) * distance, radius});
	}
	return s;
}

// Coverage of a point of the cell (centre at 0, cell from -0.5 to 0.5); `texel` is one texel in cell units.
float Coverage(const Shape &s, float x, float y, float texel)
{
	const float d = std::sqrt(x * x + y * y);
	const float angle = std::atan2(y, x);
	float r = s.radius;
	// Whole-number harmonics make the outline meet itself where atan2 jumps from pi to -pi.
	for(int k = 0; k < 5; ++k)
		r += s.radius * s.wave[k][0] * std::sin(static_cast<float>(k + 3) * angle + s.wave[k][1]);
	r = std::min(r, 0.44f);
	// Alpha is 0.5 on the outline, 1 from half a texel inside and 0 from half a texel outside.
	float cover = std::clamp((r - d) / texel + 0.5f, 0.f, 1.f);
	for(const Drop &p : s.drops)
	{
		const float e = std::sqrt((x - p.x) * (x - p.x) + (y - p.y) * (y - p.y));
		// The maximum merges overlapping drops and blob without adding their soft edges together.
		cover = std::max(cover, std::clamp((p.radius - e) / texel + 0.5f, 0.f, 1.f));
	}
	return cover;
}

} // namespace

std::shared_ptr<eng::Texture> MakeSplatAtlas(int cellSize, uint32_t seed)
{
	const int side = cellSize * SplatAtlasCells;
	auto atlas = std::make_shared<eng::Texture>(side, side, eng::TextureFormat::RGBA8, false);
	atlas->SetPath("runtime:splats");
	Draw draw(seed);
	const float texel = 1.f / static_cast<float>(cellSize);
	for(int cell = 0; cell < SplatAtlasCells * SplatAtlasCells; ++cell)
	{
		const Shape shape = MakeShape(draw);
		const int cx = (cell % SplatAtlasCells) * cellSize, cy = (cell / SplatAtlasCells) * cellSize;
		for(int y = 0; y < cellSize; ++y)
			for(int x = 0; x < cellSize; ++x)
			{
				// Samples the texel's middle: with 64 texels, x = 0 gives -0.4921875 and x = 63
				// gives 0.4921875.
				const float u = (static_cast<float>(x) + 0.5f) * texel - 0.5f;
				const float v = (static_cast<float>(y) + 0.5f) * texel - 0.5f;
				atlas->SetPixel(cx + x, cy + y, {1.f, 1.f, 1.f, Coverage(shape, u, v, texel)});
			}
	}
	return atlas;
}

} // namespace wl
