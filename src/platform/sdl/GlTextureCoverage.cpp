#include "platform/sdl/GlTextureCoverage.h"

#include <algorithm>

namespace sdl {

namespace {
constexpr uint64_t UnusedGridFrames = 600;
}

void GlTextureCoverage::BeginFrame(uint64_t value)
{
	frame = value;
	if(frame % 300 != 0)
		return;
	for(auto it = grids.begin(); it != grids.end();)
		it = it->second.lastUsed + UnusedGridFrames < frame ? grids.erase(it) : std::next(it);
}

const GlTextureCoverage::Grid *GlTextureCoverage::Get(const eng::Texture &texture)
{
	if(texture.IsRenderTexture() || texture.mipmaps || texture.format != eng::TextureFormat::RGBA8 ||
		texture.width <= 0 || texture.height <= 0 ||
		texture.pixels.size() != static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4)
		return nullptr;
	Grid &grid = grids[texture.DeviceId()];
	grid.lastUsed = frame;
	if(grid.columns == 0 || grid.version != texture.Version())
	{
		Build(texture, grid);
		grid.version = texture.Version();
	}
	return &grid;
}

void GlTextureCoverage::Build(const eng::Texture &texture, Grid &grid)
{
	const int w = texture.width, h = texture.height;
	grid.columns = (w + CellTexels - 1) / CellTexels;
	grid.rows = (h + CellTexels - 1) / CellTexels;
	grid.shows.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows), 0);
	const bool repeat = texture.wrap == eng::TextureWrap::Repeat;
	// Texels of alpha above 0 mark their cell and, through linear filtering, the cells whose samples reach them:
	// a sample reads the texels within one of where it lies, so a texel at a cell's edge shows in the next cell
	// too (and, repeating, in the cells at the other edge of the texture).
	const auto mark = [&](int x, int y) {
		if(repeat)
		{
			x = (x % w + w) % w;
			y = (y % h + h) % h;
		}
		else if(x < 0 || y < 0 || x >= w || y >= h)
			return;
		grid.shows[static_cast<size_t>(y / CellTexels) * static_cast<size_t>(grid.columns) +
			static_cast<size_t>(x / CellTexels)] = 1;
	};
	for(int y = 0; y < h; ++y)
		for(int x = 0; x < w; ++x)
			if(texture.pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] != 0)
				for(int dy = -1; dy <= 1; ++dy)
					for(int dx = -1; dx <= 1; ++dx)
						mark(x + dx, y + dy);
	grid.solid = {w, h, -1, -1};
	for(int y = 0; y < h; ++y)
		for(int x = 0; x < w; ++x)
			if(texture.pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] > 63)
				grid.solid = {std::min(grid.solid.x, x), std::min(grid.solid.y, y), std::max(grid.solid.z, x),
					std::max(grid.solid.w, y)};
	if(grid.solid.z < grid.solid.x)
		grid.solid = {0, 0, -1, -1};
	grid.all = std::all_of(grid.shows.begin(), grid.shows.end(), [](uint8_t s) { return s != 0; });
}

} // namespace sdl
