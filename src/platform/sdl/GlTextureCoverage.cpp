#include "platform/sdl/GlTextureCoverage.h"

#include <algorithm>
#include <vector>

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
	// too (and, repeating, in the cells at the other edge of the texture). Only a texel in the first or last
	// column or row of its cell (or of the texture) reaches past its cell.
	const auto neighbours = [repeat](int at, int size, int &before, int &after) {
		const int cell = at / CellTexels;
		before = at % CellTexels == 0 ? (at > 0 ? cell - 1 : repeat ? (size - 1) / CellTexels : -1) : -1;
		after = at % CellTexels == CellTexels - 1 || at == size - 1 ? (at + 1 < size ? cell + 1 : repeat ? 0 : -1) : -1;
	};
	std::vector<int> columnBefore(static_cast<size_t>(w)), columnAfter(static_cast<size_t>(w));
	for(int x = 0; x < w; ++x)
		neighbours(x, w, columnBefore[static_cast<size_t>(x)], columnAfter[static_cast<size_t>(x)]);
	// Texels of alpha below 1 keep their cell, and the cells whose samples reach them, from being opaque.
	mixed.assign(grid.shows.size(), 0);
	const auto mark = [&](std::vector<uint8_t> &cells, int column, int row) {
		if(column >= 0 && row >= 0)
			cells[static_cast<size_t>(row) * static_cast<size_t>(grid.columns) + static_cast<size_t>(column)] = 1;
	};
	// The box of the texels above a quarter opacity, where a rim can find its silhouette.
	grid.solid = {w, h, -1, -1};
	for(int y = 0; y < h; ++y)
	{
		const uint8_t *row = texture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
		int rowBefore = -1, rowAfter = -1;
		neighbours(y, h, rowBefore, rowAfter);
		const int cellRow = y / CellTexels;
		for(int x = 0; x < w; ++x)
		{
			const uint8_t alpha = row[static_cast<size_t>(x) * 4 + 3];
			if(alpha > 63)
				grid.solid = {std::min(grid.solid.x, x), std::min(grid.solid.y, y), std::max(grid.solid.z, x),
					std::max(grid.solid.w, y)};
			const int cellColumn = x / CellTexels, before = columnBefore[static_cast<size_t>(x)],
					  after = columnAfter[static_cast<size_t>(x)];
			for(const int r : {rowBefore, cellRow, rowAfter})
				for(const int c : {before, cellColumn, after})
				{
					if(alpha != 0)
						mark(grid.shows, c, r);
					if(alpha != 255)
						mark(mixed, c, r);
				}
		}
	}
	if(grid.solid.z < grid.solid.x)
		grid.solid = {0, 0, -1, -1};
	grid.all = std::all_of(grid.shows.begin(), grid.shows.end(), [](uint8_t s) { return s != 0; });
	grid.opaque.resize(mixed.size());
	for(size_t i = 0; i < mixed.size(); ++i)
		grid.opaque[i] = grid.shows[i] != 0 && mixed[i] == 0;
	grid.anyOpaque = std::find(grid.opaque.begin(), grid.opaque.end(), 1) != grid.opaque.end();
	// The largest rectangle of opaque cells: row by row, each column's run of opaque cells up to that row, and the
	// widest rectangle under those heights found with a stack of rising heights.
	grid.opaqueBox = {0, 0, -1, -1};
	height.assign(static_cast<size_t>(grid.columns) + 1, 0);
	int best = 0;
	for(int row = 0; row < grid.rows; ++row)
	{
		for(int column = 0; column < grid.columns; ++column)
			height[static_cast<size_t>(column)] =
				grid.Opaque(column, row) ? height[static_cast<size_t>(column)] + 1 : 0;
		rising.clear();
		for(int column = 0; column <= grid.columns; ++column)
		{
			const int h = height[static_cast<size_t>(column)]; // the last is 0: every rectangle closes there
			while(!rising.empty() && height[static_cast<size_t>(rising.back())] >= h)
			{
				const int top = height[static_cast<size_t>(rising.back())];
				rising.pop_back();
				const int first = rising.empty() ? 0 : rising.back() + 1;
				if(top * (column - first) > best)
				{
					best = top * (column - first);
					grid.opaqueBox = {first, row - top + 1, column - 1, row};
				}
			}
			rising.push_back(column);
		}
	}
}

} // namespace sdl
