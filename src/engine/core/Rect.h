// Rect: an axis-aligned 2D rectangle given by its bottom-left corner and its
// size. UI rectangles are Rects in their object's local units, relative to
// the pivot. Containment is half open (min inclusive, max exclusive), so two
// rectangles that share an edge never both contain a point on it.
#pragma once

#include <glm/glm.hpp>

namespace eng {

struct Rect {
	float x = 0, y = 0, width = 0, height = 0;

	Rect() = default;
	constexpr Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}

	glm::vec2 Min() const { return {x, y}; }
	glm::vec2 Max() const { return {x + width, y + height}; }
	glm::vec2 Size() const { return {width, height}; }
	glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
	// Min inclusive, max exclusive on both axes.
	bool Contains(glm::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
	bool operator==(const Rect &) const = default;
};

} // namespace eng
