// SplatAtlas: the game's own splat shapes, drawn in code: a 4 × 4 atlas of
// paint splashes (a wobbly blob with droplets flung around it), white with
// the shape in alpha and a soft one-texel edge. Every shape keeps a clear
// margin inside its cell so filtering never bleeds into a neighbour.
// tools/make-splats writes it to content/textures/splats.png.
#pragma once

#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>

namespace wl {

constexpr int SplatAtlasCells = 4;

// The atlas with cells of cellSize texels (rows counted from the bottom, as
// texture coordinates count); the same seed draws the same shapes.
std::shared_ptr<eng::Texture> MakeSplatAtlas(int cellSize = 64, uint32_t seed = 2026);

} // namespace wl
