// Ray: a half line with an origin and a unit direction, in world units.
// Cameras make them through screen points; ray casts take them.
#pragma once

#include <glm/glm.hpp>

namespace eng {

struct Ray {
	glm::vec3 origin{0.f};
	glm::vec3 direction{0.f, 0.f, 1.f}; // unit length

	// The point at a distance along the ray.
	glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace eng
