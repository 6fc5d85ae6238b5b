// ParticleEmitter: emits small camera-facing particles and simulates them on
// the CPU, so that any backend can draw what Particles() lists.
//
// Play starts emission: a burst of burstCount particles at once, then
// emissionRate particles per second for duration seconds, again and again
// while looping (with the burst at the start of every cycle). Each particle
// starts at the emitter's world position, moving at startSpeed in a random
// direction (drawn from the world's random source, so a seed repeats a
// run), with startColor, startSize and startLifetime, and falls with the
// gravity acceleration. Particles live in world space: moving the emitter
// does not drag the ones already out. Stop ends emission and lets the
// particles live out; Clear removes them. Disabling the emitter stops and
// clears it; enabling it plays it again when playOnAwake is set.
//
// coneAngle narrows the start directions to a cone of that half angle
// around the object's up axis (180, the default, is every direction).
//
// With collideWithWorld each particle casts a ray along its step against
// the physics colliders of collisionMask; a particle that strikes one dies
// there, leaving a collision record (the collider, the intersection point,
// the surface normal, the particle's velocity). After the step every
// ParticleCollisionListener on the emitter's object hears once about each
// collider struck, and CollisionEvents lists that collider's records of the
// step.
//
// The simulation runs in the Animation phase of the frame. The particle
// pool holds maxParticles and is sized by Play; emission beyond it is
// dropped, and stepping never allocates once the collision list has grown
// to the most collisions of one step.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include "engine/core/Object.h"

#include <glm/glm.hpp>

#include <cstdint>

#include <memory>
#include <span>
#include <vector>

namespace eng {

struct Particle {
	glm::vec3 position{0.f}; // world space
	glm::vec3 velocity{0.f};
	Color color;
	float size = 0;
	float age = 0;      // seconds since emission
	float lifetime = 0; // seconds it lives in all
};

class Collider;

// One particle's strike on a collider.
struct ParticleCollisionEvent {
	Ref<Collider> collider;
	glm::vec3 intersection{0.f}; // world point on the collider's surface
	glm::vec3 normal{0.f};       // unit surface normal there, facing the particle
	glm::vec3 velocity{0.f};     // the particle's velocity as it struck
};

// An interface a component adds beside Component to hear about the
// particles of an emitter on its own object striking colliders.
class ParticleCollisionListener {
public:
	virtual ~ParticleCollisionListener() = default;
	virtual void OnParticleCollision(Collider &other) = 0;
};

class ParticleEmitter : public Component {
	ENG_COMPONENT(ParticleEmitter, Component)
public:
	Color startColor;
	float startSize = 0.1f;
	float startSpeed = 1.f;
	float startLifetime = 1.f;
	int burstCount = 0;        // particles emitted at the start of each cycle
	float emissionRate = 10.f; // particles per second while emitting
	float duration = 1.f;      // seconds in one cycle
	bool looping = true;
	bool playOnAwake = true;
	glm::vec3 gravity{0.f}; // acceleration, world units per second squared
	int maxParticles = 100;
	// The most particles one emitter may hold (and burst or emit per second).
	static constexpr int MaxParticleCount = 10000;
	std::shared_ptr<Material> material;
	int sortingOrder = 0;    // orders it among the sprites its camera draws (higher on top)
	float coneAngle = 180.f; // degrees around the object's up axis; 180 = every direction
	bool collideWithWorld = false;
	uint32_t collisionMask = ~(1u << 2); // layers struck: all but "Ignore Raycast"

	// Starts emitting (no effect while already emitting); emits the burst at once.
	void Play();
	// Stops emitting; living particles go on until their lifetime ends.
	void Stop();
	// Removes every living particle.
	void Clear();
	// From Play until Stop; a run that does not loop also ends once its last particle has died.
	bool IsPlaying() const { return playing; }
	bool IsEmitting() const { return emitting; }
	int ParticleCount() const { return static_cast<int>(alive); }
	std::span<const Particle> Particles() const { return {pool.data(), alive}; }

	// Advances the particles and the emission by dt seconds (the simulation calls it every frame).
	void Simulate(float dt);

	// The collision records of the last step on one collider, into out (cleared first); their count.
	size_t CollisionEvents(const Collider &collider, std::vector<ParticleCollisionEvent> &out) const;
	// Every collision record of the last step.
	const std::vector<ParticleCollisionEvent> &Collisions() const { return collisions; }

	void OnEnable() override;
	void OnDisable() override;

private:
	void Emit(int count);

	void Collide(Particle &p, const glm::vec3 &from, bool &dies);
	void ReportCollisions();

	std::vector<Particle> pool;
	std::vector<ParticleCollisionEvent> collisions;
	size_t alive = 0;
	bool playing = false;
	bool emitting = false;
	float cycleTime = 0;
	float emitDebt = 0; // fractional particles owed by the rate
};

} // namespace eng
