/*
 * Runs a particle effect out of a fixed pool whose first alive entries are the living particles
 * and whose rest is free. Enabling joins the world's ParticleSimulation, and Play sizes the pool
 * and emits the first burst. Simulate then ages and moves the living particles, emits new ones by
 * rate and cycle, and last tells listeners on the same object about struck colliders. The strikes
 * stay readable through CollisionEvents until the next Simulate clears them.
 */
#include "engine/particles/ParticleEmitter.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSimulation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

void ParticleEmitter::Describe(TypeBuilder<ParticleEmitter> &t)
{
	t.Field("startColor", &ParticleEmitter::startColor);
	t.Field("startSize", &ParticleEmitter::startSize);
	t.Field("startSpeed", &ParticleEmitter::startSpeed);
	t.Field("startLifetime", &ParticleEmitter::startLifetime);
	t.Field("burstCount", &ParticleEmitter::burstCount, 0, MaxParticleCount);
	t.Field("emissionRate", &ParticleEmitter::emissionRate, 0, MaxParticleCount);
	t.Field("duration", &ParticleEmitter::duration);
	t.Field("looping", &ParticleEmitter::looping);
	t.Field("playOnAwake", &ParticleEmitter::playOnAwake);
	t.Field("gravity", &ParticleEmitter::gravity);
	t.Field("maxParticles", &ParticleEmitter::maxParticles, 0, MaxParticleCount);
	t.Field("material", &ParticleEmitter::material);
	t.Field("sortingOrder", &ParticleEmitter::sortingOrder);
	t.Field("coneAngle", &ParticleEmitter::coneAngle);
	t.Field("collideWithWorld", &ParticleEmitter::collideWithWorld);
	t.Operation("Play", &ParticleEmitter::Play);
	t.Operation("Stop", &ParticleEmitter::Stop);
	t.Operation("Clear", &ParticleEmitter::Clear);
}
ENG_DEFINE_COMPONENT(ParticleEmitter)

void ParticleEmitter::Play()
{
	// No effect while emission runs; once it has ended, a new cycle starts and particles still
	// living are kept.
	if(emitting)
		return;
	const size_t size = static_cast<size_t>(std::max(maxParticles, 0));
	// A changed maxParticles takes effect only here. Shrinking the pool cuts alive too, since
	// alive must never exceed the pool's size.
	if(pool.size() != size)
	{
		pool.resize(size);
		alive = std::min(alive, size);
	}
	playing = true;
	emitting = true;
	cycleTime = 0;
	emitDebt = 0;
	Emit(burstCount);
}

void ParticleEmitter::Stop()
{
	// Living particles stay in the pool; only Clear, or their age or a strike in Simulate, removes
	// them.
	playing = false;
	emitting = false;
}

void ParticleEmitter::Clear()
{
	alive = 0;
}

void ParticleEmitter::OnEnable()
{
	GetWorld().System<ParticleSimulation>().Add(*this);
	if(playOnAwake)
		Play();
}

void ParticleEmitter::OnDisable()
{
	// FindSystem, unlike System, does not create the simulation just to leave it.
	if(ParticleSimulation *simulation = GetWorld().FindSystem<ParticleSimulation>())
		simulation->Remove(*this);
	Stop();
	Clear();
}

void ParticleEmitter::Simulate(float dt)
{
	if(dt < 0.f)
		dt = 0.f;
	collisions.clear();
	// Living particles first: age, fall, move (and strike); the dead are swapped out.
	for(size_t i = 0; i < alive;)
	{
		Particle &p = pool[i];
		p.age += dt;
		if(p.age >= p.lifetime)
		{
			// The last living particle fills the gap, and i stays put so that it still gets its
			// step. With 5 alive and i = 2, entry 4 moves to 2 and alive becomes 4. Pool order is
			// therefore not age order.
			p = pool[--alive];
			continue;
		}
		p.velocity += gravity * dt;
		const glm::vec3 from = p.position;
		p.position += p.velocity * dt;
		bool dies = false;
		if(collideWithWorld)
			Collide(p, from, dies);
		if(dies)
		{
			p = pool[--alive];
			continue;
		}
		++i;
	}
	// Cycles shorter than a millisecond are taken as a millisecond, so a
	// step always makes progress.
	const float cycle = duration > 0.f ? std::max(duration, 0.001f) : 0.f;
	float remaining = dt;
	while(emitting && remaining > 0.f)
	{
		// Emit by the rate up to the end of the cycle, then start the next one (or end).
		const float toEnd = std::max(cycle - cycleTime, 0.f);
		// A step may span cycles: with cycle 1, cycleTime 0.9 and 0.25 remaining, 0.1 finishes
		// this cycle and 0.15 goes into the next. A cycle of 0 has no end.
		const bool endsCycle = cycle > 0.f && remaining >= toEnd;
		const float step = endsCycle ? toEnd : remaining;
		// What the pool cannot hold is dropped anyway; the cap keeps the count in range.
		emitDebt = std::min(emitDebt + std::max(emissionRate, 0.f) * step, static_cast<float>(pool.size()) + 1.f);
		// The fraction carries over: at rate 10 and dt 0.25 the debt is 2.5, so 2 are emitted and
		// 0.5 waits for the next step.
		const int count = static_cast<int>(emitDebt);
		emitDebt -= static_cast<float>(count);
		Emit(count);
		remaining -= step;
		if(endsCycle)
		{
			cycleTime = 0;
			if(looping)
				Emit(burstCount);
			else
				emitting = false;
		}
		else
		{
			cycleTime += step;
			// Without a duration, a non-looping emitter emits during a single step only.
			if(cycle <= 0.f && !looping)
				emitting = false;
		}
	}
	if(playing && !emitting && alive == 0)
		playing = false;
	// Listeners run after the pool loops, so one that calls Play or Clear cannot disturb them.
	if(!collisions.empty())
		ReportCollisions();
}

void ParticleEmitter::Collide(Particle &p, const glm::vec3 &from, bool &dies)
{
	const glm::vec3 step = p.position - from;
	const float length = glm::length(step);
	// A particle that did not move has no direction; dividing by its length would give NaN.
	if(length <= 0.f)
		return;
	// The ray covers just this step's path, so a fast particle cannot jump over a thin collider.
	const std::optional<RaycastHit> hit =
		GetWorld().System<PhysicsSystem>().Raycast(from, step / length, length, collisionMask);
	if(!hit || !hit->collider)
		return;
	collisions.push_back({hit->collider, hit->point, hit->normal, p.velocity});
	dies = true;
}

void ParticleEmitter::ReportCollisions()
{
	// Each collider struck once, in the order of its first strike; no lists are built.
	for(size_t i = 0; i < collisions.size(); ++i)
	{
		// Reads null when the collider has been destroyed, for instance by a listener called
		// earlier in this loop.
		Collider *collider = collisions[i].collider.Get();
		if(!collider)
			continue;
		// Strikes on A, B, A are reported as A, B.
		bool seen = false;
		for(size_t j = 0; j < i && !seen; ++j)
			seen = collisions[j].collider == collider;
		if(seen)
			continue;
		// Indexed with the size read anew each time, because a listener may add components and
		// invalidate iterators.
		for(size_t k = 0; k < Object().Components().size(); ++k)
		{
			Component *c = Object().Components()[k].get();
			if(c && !c->IsDestroyed() && c->IsActiveAndEnabled())
				if(auto *listener = dynamic_cast<ParticleCollisionListener *>(c))
					listener->OnParticleCollision(*collider);
		}
	}
}

size_t ParticleEmitter::CollisionEvents(const Collider &collider, std::vector<ParticleCollisionEvent> &out) const
{
	out.clear();
	for(const ParticleCollisionEvent &e : collisions)
		if(e.collider == &collider)
			out.push_back(e);
	return out.size();
}

void ParticleEmitter::Emit(int count)
{
	if(count <= 0)
		return;
	Random &random = GetWorld().GetRandom();
	const glm::vec3 origin = Object().Position();
	for(int n = 0; n < count && alive < pool.size(); ++n)
	{
		// A direction uniform on the sphere: z uniform in [-1, 1], angle uniform around it.
		const float z = random.Range(-1.f, 1.f);
		const float angle = random.Range(0.f, glm::two_pi<float>());
		// Keeps the direction at unit length: z = 0.6 gives ring 0.8. The max guards the root
		// against rounding below zero.
		const float ring = std::sqrt(std::max(0.f, 1.f - z * z));
		glm::vec3 direction{ring * std::cos(angle), ring * std::sin(angle), z};
		if(coneAngle < 180.f)
		{
			// The same draws, folded into the cone around up: z from cos(cone) to 1 along it.
			const float lowest = std::cos(glm::radians(std::max(coneAngle, 0.f)));
			// For a cone of 60 degrees lowest is 0.5, so z = -1, 0, 1 gives 0.5, 0.75, 1.
			const float along = lowest + (z + 1.f) * 0.5f * (1.f - lowest);
			const float across = std::sqrt(std::max(0.f, 1.f - along * along));
			const glm::vec3 up = Object().Up();
			// Near vertical, the cross product with the y axis shrinks towards zero and cannot be
			// normalized reliably, so the x axis is used.
			const glm::vec3 side =
				std::abs(up.y) < 0.99f ? glm::normalize(glm::cross(up, glm::vec3(0, 1, 0))) : glm::vec3(1, 0, 0);
			const glm::vec3 other = glm::cross(up, side);
			direction = up * along + (side * std::cos(angle) + other * std::sin(angle)) * across;
		}
		// Slots are reused, so each field set here replaces a dead particle's value.
		Particle &p = pool[alive++];
		p.position = origin;
		p.velocity = direction * startSpeed;
		p.color = startColor;
		p.size = startSize;
		p.age = 0;
		p.lifetime = startLifetime;
	}
}

} // namespace eng
