// Brush: how a painter's splats look: which cell of a splat atlas, how big,
// how turned, and which paint channel (0 to 3; any other value erases).
// Paint: one queued splat as a target composites it.
#pragma once

#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>

namespace wl {

struct Brush {
	static constexpr const char *RecordName = "Brush";
	static void Describe(eng::TypeBuilder<Brush> &t);

	std::shared_ptr<eng::Texture> splatTexture; // atlas of splatsX × splatsY splat shapes (alpha)
	int splatsX = 1;
	int splatsY = 1;
	int splatIndex = -1; // atlas cell; -1 draws a random cell for every splat
	float splatScale = 1.f;
	float splatRandomScaleMin = 1.f;
	float splatRandomScaleMax = 1.f;
	float splatRotation = 0.f;         // degrees about the normal
	float splatRandomRotation = 180.f; // ± degrees, uniform
	int splatChannel = 0;

	// Copies all ten fields.
	void CopyBrush(const Brush &other);
	// The channel as a mask: one component set for 0..3, all zero otherwise.
	glm::vec4 getMask() const;
	// (1/splatsX, 1/splatsY, column/splatsX, row/splatsY) of the cell to stamp.
	// An index past the last cell is reset to 0 first; -1 draws a cell from random.
	glm::vec4 getTile(eng::Random &random);
};

struct Paint {
	glm::mat4 paintMatrix{1.f}; // world to the splat frame's local space
	glm::vec4 channelMask{0.f};
	glm::vec4 scaleBias{0.f};
	const Brush *brush = nullptr; // the brush it came from (identity only, never read)
	// The brush's atlas when the splat was stamped: the queue keeps it alive
	// even if the painter and its brush are gone before the batch runs.
	std::shared_ptr<eng::Texture> splatTexture;
};

} // namespace wl
