// Color: an RGBA colour of four floats, as content, materials, graphics and
// clips use it.
#pragma once

#include <glm/glm.hpp>

namespace eng {

// RGBA colour, four floats. Content writes it as [r, g, b, a] (a optional)
// or as "#rrggbb" / "#rrggbbaa".
struct Color {
	float r = 1, g = 1, b = 1, a = 1;
	Color() = default;
	constexpr Color(float r, float g, float b, float a = 1.f) : r(r), g(g), b(b), a(a) {}
	explicit Color(const glm::vec4 &v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
	glm::vec4 Vec() const { return {r, g, b, a}; }
	bool operator==(const Color &) const = default;
};

} // namespace eng
