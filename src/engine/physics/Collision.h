// Collision: one collider's view of a touch with another collider, as the
// physics step reports it to collision listeners. Points lie on the other
// collider's surface and normals point from the other collider towards the
// one that receives the report, so a body resting on a floor sees normals
// pointing up, and the floor sees them pointing down.
#pragma once

#include "engine/core/Object.h"

#include <glm/glm.hpp>

#include <vector>

namespace eng {

class Collider;
class Rigidbody;

struct ContactPoint {
	glm::vec3 point{0.f};  // world point on the other collider's surface
	glm::vec3 normal{0.f}; // unit, from the other collider towards this one
	float separation = 0;  // negative while the two overlap
};

struct Collision {
	Ref<Collider> collider;     // the other collider
	Ref<Rigidbody> rigidbody;   // the other collider's body; none for a static collider
	Ref<Collider> thisCollider; // the collider that receives the report
	std::vector<ContactPoint> contacts;
	// The other collider's velocity minus this one's, both taken before the
	// step that reports the touch (so an impact shows its closing speed).
	glm::vec3 relativeVelocity{0.f};
};

} // namespace eng
