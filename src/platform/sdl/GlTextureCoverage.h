// GlTextureCoverage: where a texture can show when it is drawn blended. A
// grid of cells over the texture marks each cell in which some texel that a
// sample there can read (its own, or a neighbour that linear filtering blends
// in, across the edge for a repeating texture) is not fully transparent. A
// quad drawn with alpha blending leaves the target exactly as it was wherever
// it samples only texels of alpha 0, so those parts need not be drawn. The
// grid also marks the cells in which every texel a sample can read is fully
// opaque, and the largest rectangle of them: drawn there at full alpha,
// blending leaves exactly the source's colour, so that part can be drawn with
// blending off.
//
// Only 8-bit textures with a CPU copy and without mip maps (whose smaller
// levels blend wider) have a grid; the grid is made again when the
// texture's version changes.
#pragma once

#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace sdl {

class GlTextureCoverage {
public:
	static constexpr int CellTexels = 8; // a cell's side in texels

	struct Grid {
		int columns = 0, rows = 0;
		std::vector<uint8_t> shows;  // by row (bottom first, as the texture's rows), then column
		bool all = true;             // every cell shows: nothing to leave out
		std::vector<uint8_t> opaque; // by cell as `shows`: every texel a sample there can read has alpha 1
		bool anyOpaque = false;
		// The largest rectangle of opaque cells (column0, row0, column1, row1, inclusive; none while column1 <
		// column0): a sample anywhere over it reads only texels of alpha 1.
		glm::ivec4 opaqueBox{0, 0, -1, -1};
		// The box of the texels of alpha above a quarter (x0, y0, x1, y1, inclusive; none while x1 < x0): a
		// sample beyond a texel of it reads less than a quarter.
		glm::ivec4 solid{0, 0, -1, -1};
		uint64_t version = 0;
		uint64_t lastUsed = 0;
		bool Shows(int column, int row) const
		{
			return shows[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)] != 0;
		}
		bool Opaque(int column, int row) const
		{
			return opaque[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)] != 0;
		}
	};

	void BeginFrame(uint64_t frame);
	// The texture's grid, or nullptr when it has none.
	const Grid *Get(const eng::Texture &texture);

private:
	void Build(const eng::Texture &texture, Grid &grid);

	std::unordered_map<uint64_t, Grid> grids; // by texture device id
	std::vector<uint8_t> mixed;               // Build's scratch: cells that can read a texel of alpha below 1
	std::vector<int> height, rising;          // Build's scratch: the search for the largest opaque rectangle
	uint64_t frame = 0;
};

} // namespace sdl
