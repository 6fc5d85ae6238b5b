// PhysicsSystem: the world system that owns the Bullet world, keeps the
// colliders and rigid bodies in step with their scene objects, answers ray
// casts and sphere sweeps, simulates the rigid bodies and reports their
// collisions. world.System<PhysicsSystem>() creates it; colliders and bodies
// add themselves when enabled and leave when disabled or destroyed.
//
// Queries bring every collider in step with its object first, so an object
// moved, scaled, deactivated or destroyed a moment ago is seen as it is now.
// Layer masks are bit masks of scene-object layer indices (bit 1 << index);
// the default mask holds every layer but "Ignore Raycast" (index 2).
// Queries hit triggers too. Rays and sweeps without a distance limit reach
// as far as the furthest collider. Bullet's broadphase finds the candidates;
// ray hits on boxes and spheres are then solved exactly here (a ray that
// starts inside one does not hit it), on meshes Bullet finds the triangle
// and the point is solved on it. Sphere sweeps against boxes and spheres
// are Bullet's (box edges rounded by at most 0.04 units of margin); against
// meshes they are solved exactly per triangle.
//
// Simulation: in FramePhase::Physics the frame's scaled game time is added
// to an accumulator and the world is stepped once per whole 1/60 s, at most
// MaxStepsPerFrame times (the rest of a longer frame is dropped). After each
// step the bodies' objects are moved, then collision listeners hear about
// touching pairs (see CollisionListener.h). Two colliders touch while a
// contact point between them is no more than ContactTolerance apart.
//
// Steady state allocates nothing: shapes are resized in place, and the
// working lists of queries and contact reports keep their capacity.
//
// Particle collisions are not simulated here; a particle system can find
// where its particles strike by casting rays along their paths.
#pragma once

#include "engine/core/Ray.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace eng {

class PhysicsSystem : public WorldSystem {
public:
	static constexpr uint32_t AllLayers = 0xffffffffu;
	static constexpr uint32_t DefaultRaycastLayers = ~(1u << 2);
	static constexpr float FixedStep = 1.f / 60.f;
	static constexpr int MaxStepsPerFrame = 10;
	static constexpr float ContactTolerance = 0.005f;
	static constexpr float Infinity = std::numeric_limits<float>::infinity();

	explicit PhysicsSystem(World &world);
	~PhysicsSystem() override;

	// The nearest collider a ray hits within maxDistance, among the layers of
	// layerMask. The direction need not be unit length; a zero direction is
	// an error (logged) and hits nothing.
	std::optional<RaycastHit> Raycast(const glm::vec3 &origin, const glm::vec3 &direction, float maxDistance = Infinity,
		uint32_t layerMask = DefaultRaycastLayers);
	std::optional<RaycastHit> Raycast(const Ray &ray, float maxDistance = Infinity,
		uint32_t layerMask = DefaultRaycastLayers);

	// Every collider a sphere of the radius touches while it sweeps from
	// origin along direction for maxDistance, once each, nearest first. A
	// collider the sphere already overlaps at the origin is reported at
	// distance 0 (the deepest of those first), with the point of it deepest
	// inside the sphere and the normal from its surface towards the sphere's
	// centre (the surface's own normal when the centre lies on it). Clears
	// and fills out (reusing its capacity); returns the number of hits.
	size_t SphereCastAll(const glm::vec3 &origin, float radius, const glm::vec3 &direction, float maxDistance,
		uint32_t layerMask, std::vector<RaycastHit> &out);
	std::vector<RaycastHit> SphereCastAll(const glm::vec3 &origin, float radius, const glm::vec3 &direction,
		float maxDistance = Infinity, uint32_t layerMask = DefaultRaycastLayers);
	std::vector<RaycastHit> SphereCastAll(const Ray &ray, float radius, float maxDistance = Infinity,
		uint32_t layerMask = DefaultRaycastLayers);

	// The mask of the named layers; an unknown name is an error (logged) and adds nothing.
	uint32_t LayerMask(std::initializer_list<const char *> layerNames) const;

	glm::vec3 Gravity() const { return gravity; }
	void SetGravity(const glm::vec3 &value);
	// Simulation steps taken so far.
	uint64_t StepCount() const { return stepCount; }

	// Registration (colliders and bodies call these themselves).
	void Add(Collider &collider);
	void Remove(Collider &collider);
	void Add(Rigidbody &body);
	void Remove(Rigidbody &body);

	void Tick(FramePhase phase) override;
	void OnComponentDestroyed(Component &component) override;

private:
	struct Bullet;
	struct ContactRecord;
	struct PairRecord;

	// Brings every collider in step with its object (see the overview).
	void Sync();
	void SyncCollider(Collider &collider);
	Rigidbody *BodyFor(Collider &collider, bool &leftOut);
	Rigidbody::Settings DesiredSettings(const Collider &collider, Rigidbody &body) const;
	// Puts a collider into the Bullet world, as static or moved by body.
	void Enter(Collider &collider, Rigidbody *body, const Collider::Placement &now);
	void Leave(Collider &collider);
	void ApplyBodySettings(Collider &collider, Rigidbody &body, bool inWorld);
	void UpdateMass(Collider &collider, Rigidbody &body);
	void Place(Collider &collider, const Collider::Placement &now, bool teleport);
	// How far a cast from origin must reach to pass every collider (grown by radius).
	float Reach(const glm::vec3 &origin, float radius) const;

	void Step();
	void WriteBack();
	void GatherContacts();
	void ReportContacts();
	void Report(Collider &receiver, Collider &other, size_t from, size_t to, bool begin);

	World &world;
	std::unique_ptr<Bullet> bullet;
	std::vector<Collider *> colliders;
	std::vector<Rigidbody *> bodies;
	glm::vec3 gravity{0.f, -9.81f, 0.f};
	double accumulator = 0;
	uint64_t stepCount = 0;
	int bodiesInWorld = 0;

	// Working lists, kept for their capacity.
	std::vector<const void *> candidates;
	std::vector<ContactRecord> contacts;
	std::vector<PairRecord> pairs;
	std::vector<uint64_t> currentKeys, previousKeys; // sorted keys of touching pairs
	Collision report;
};

} // namespace eng
