// Collider: the base of the shapes that ray casts, sphere sweeps and rigid
// bodies see. A collider takes part while it is enabled on an active scene
// object that is neither a template nor destroyed; it leaves the physics
// world at once when it stops being so. Its shape follows its object's world
// position, rotation and scale (without shear): the physics system brings it
// in step before every query and every simulation step.
//
// A collider on an object without a Rigidbody is static: it can be moved by
// code but is never moved by the simulation. A Rigidbody moves the first
// collider of its object that takes part; further colliders on that object
// are left out of the physics world (logged once each).
//
// Triggers (isTrigger) are hit by queries but push nothing and report no
// collisions. The layer is the scene object's layer.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ray.h"
#include "engine/physics/RaycastHit.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>

class btCollisionObject;
class btCollisionShape;

namespace eng {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
	ENG_COMPONENT(Collider, Component)
public:
	bool isTrigger = false;
	// How much of its speed a body keeps when it strikes this collider, 0 to 1;
	// two colliders that meet multiply theirs (0: no rebound).
	float bounciness = 0;

	Collider();
	~Collider() override;

	// The scene object's layer index.
	int Layer() const;
	// The body that moves this collider, or null when it is static or left out.
	Rigidbody *AttachedRigidbody() const { return body; }

	// True for colliders that answer sphere overlaps themselves (SphereOverlap)
	// rather than through the Bullet world's contact test.
	virtual bool OwnSphereOverlaps() const { return false; }

	void OnEnable() override;
	void OnDisable() override;

protected:
	// Where the shape sits in the world, as the physics system last placed it.
	struct Placement {
		glm::vec3 position{0.f}; // the object's world position
		glm::quat rotation{1.f, 0.f, 0.f, 0.f};
		glm::vec3 scale{1.f}; // the object's lossy scale
	};
	enum class ShapeChange { None, Resized, Replaced };

	// What bringing the shape in step with the fields and the world scale
	// would do: Replaced makes a new shape object (or none), Resized changes
	// the size of the same object. The physics system takes the collider out
	// of the Bullet world before a replacement, then calls UpdateShape.
	virtual ShapeChange CheckShape(const glm::vec3 &scale) const = 0;
	virtual void UpdateShape(const glm::vec3 &scale) = 0;
	// The shape's origin in object space (before scaling).
	virtual glm::vec3 ShapeCenter() const { return glm::vec3(0.f); }
	// The nearest hit of a unit-direction ray within maxDistance; false for a
	// miss. A ray that starts inside a box or a sphere does not hit it.
	virtual bool RayTest(const Ray &ray, float maxDistance, const Placement &placement, RaycastHit &hit) const = 0;
	// The first touch of a sphere swept along a unit-direction ray within
	// maxDistance; one that already overlaps it is the caller's to find. The
	// default asks Bullet.
	virtual bool SphereSweep(const Ray &ray, float radius, float maxDistance, RaycastHit &hit) const;
	// The deepest point of the collider inside a sphere, with hit.distance
	// set to the (negative) separation; only for OwnSphereOverlaps colliders.
	virtual bool SphereOverlap(const glm::vec3 & /*center*/, float /*radius*/, RaycastHit &) const { return false; }
	// True for shapes Bullet cannot simulate as free bodies (triangle meshes).
	virtual bool Concave() const { return false; }
	// Fills the mesh-only parts of a hit on a known triangle (point set).
	virtual void DescribeSurface(RaycastHit &, int /*triangleIndex*/) const {}

	// Logs an error (misuse that content can cause) with the object's path;
	// ReportOnce logs only the first of them for this collider.
	void Report(const char *message) const;
	void ReportOnce(const char *message);
	// Takes the collider out of the physics world before its shape goes.
	void LeaveWorld();

	std::unique_ptr<btCollisionShape> shape; // null: nothing to collide with
	btCollisionObject *BulletObject() const { return bulletObject.get(); }
	const Placement &CurrentPlacement() const { return placement; }

private:
	friend class PhysicsSystem;
	friend class Rigidbody;
	enum class Mode { Out, Static, Body };

	PhysicsSystem *system = nullptr; // set while registered
	Mode mode = Mode::Out;
	Rigidbody *body = nullptr;
	std::unique_ptr<btCollisionObject> bulletObject;
	Placement placement;
	bool reported = false;
	glm::vec3 stepStartVelocity{0.f};
	glm::vec3 bodyOrigin{0.f}; // the body's transform as last written to the object
	glm::quat bodyRotation{1.f, 0.f, 0.f, 0.f};
};

} // namespace eng
