// Picture: an image asset for UI and tiles: a region of a texture with a
// pivot and a pixels-per-unit scale. Loaded from a PNG (or SVG) in content.
#pragma once

#include "engine/core/Asset.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>

namespace eng {

class Picture : public Asset {
public:
	static constexpr const char *AssetKind = "picture";
	const char *Kind() const override { return AssetKind; }

	std::shared_ptr<Texture> texture;
	glm::vec4 rect{0, 0, 0, 0};  // x, y, width, height in texels
	glm::vec2 pivot{0.5f, 0.5f}; // 0..1 in the rect
	float pixelsPerUnit = 100.f;

	// The region in texture coordinates: left, bottom, right, top (0..1); the
	// whole texture (0, 0, 1, 1) while the rect is unset or there is no texture.
	glm::vec4 OuterUV() const;
};

} // namespace eng
