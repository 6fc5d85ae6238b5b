// RaycastHit: what a ray cast or a sphere sweep found on one collider: the
// collider, the world point and surface normal, the distance along the cast
// and, on mesh colliders, the triangle and its texture coordinates there.
#pragma once

#include "engine/core/Object.h"

#include <glm/glm.hpp>

namespace eng {

class Collider;

struct RaycastHit {
	Ref<Collider> collider;
	glm::vec3 point{0.f};  // world point on the collider's surface
	glm::vec3 normal{0.f}; // unit surface normal there, facing the cast
	float distance = 0;    // along the cast's unit direction from its origin
	// Mesh colliders only (zero and -1 otherwise): the first and the second UV
	// set interpolated on the hit triangle, and that triangle's index in the
	// mesh's sub-meshes taken one after another.
	glm::vec2 textureCoord{0.f};
	glm::vec2 textureCoord2{0.f};
	int triangleIndex = -1;
};

} // namespace eng
