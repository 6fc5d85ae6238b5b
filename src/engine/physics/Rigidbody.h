// Rigidbody: lets the physics simulation move its object through the first
// collider on the same object. The simulation runs in fixed steps of 1/60 s
// of scaled game time in the physics phase of the frame; after each step
// the object's world position and rotation and the velocity field hold the
// simulated values. Code may move the object or set velocity between steps:
// the next step starts from what it set.
//
// A kinematic body is not moved by the simulation: it follows its object
// (moved by code or tweens) and pushes dynamic bodies out of its way.
// drag slows the body by a factor 1 / (1 + drag × dt) per step. A body
// without a collider on its object does not take part.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace eng {

class Collider;
class PhysicsSystem;

class Rigidbody : public Component {
	ENG_COMPONENT(Rigidbody, Component)
public:
	float mass = 1;
	bool useGravity = true;
	bool isKinematic = false;
	glm::vec3 velocity{0.f}; // world units per second
	float drag = 0;
	float angularDrag = 0.05f;

	~Rigidbody() override;

	// The collider it moves, or null while none takes part.
	Collider *MovedCollider() const { return driven; }
	// True while the simulation has put the body to rest.
	bool IsSleeping() const;

	void OnEnable() override;
	void OnDisable() override;

private:
	friend class PhysicsSystem;
	struct Settings {
		float mass = 0;
		bool useGravity = false;
		bool kinematic = false;
		float drag = -1;
		float angularDrag = -1;
		bool operator==(const Settings &) const = default;
	};

	PhysicsSystem *system = nullptr; // set while registered
	Collider *driven = nullptr;
	Settings applied;
	glm::vec3 velocityWritten{0.f}; // the velocity the last step wrote (or the last push)
	bool reported = false;          // a settings error was logged
};

} // namespace eng
