#include "engine/ParticleEmitter.h"

#include "engine/ParticleSimulation.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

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
	t.Operation("Play", &ParticleEmitter::Play);
	t.Operation("Stop", &ParticleEmitter::Stop);
	t.Operation("Clear", &ParticleEmitter::Clear);
}
ENG_DEFINE_COMPONENT(ParticleEmitter)

void ParticleEmitter::Play()
{
	if(emitting)
		return;
	const size_t size = static_cast<size_t>(std::max(maxParticles, 0));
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
	if(ParticleSimulation *simulation = GetWorld().FindSystem<ParticleSimulation>())
		simulation->Remove(*this);
	Stop();
	Clear();
}

void ParticleEmitter::Simulate(float dt)
{
	if(dt < 0.f)
		dt = 0.f;
	// Living particles first: age, fall, move; the dead are swapped out.
	for(size_t i = 0; i < alive;)
	{
		Particle &p = pool[i];
		p.age += dt;
		if(p.age >= p.lifetime)
		{
			p = pool[--alive];
			continue;
		}
		p.velocity += gravity * dt;
		p.position += p.velocity * dt;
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
		const bool endsCycle = cycle > 0.f && remaining >= toEnd;
		const float step = endsCycle ? toEnd : remaining;
		// What the pool cannot hold is dropped anyway; the cap keeps the count in range.
		emitDebt = std::min(emitDebt + std::max(emissionRate, 0.f) * step, static_cast<float>(pool.size()) + 1.f);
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
			if(cycle <= 0.f && !looping)
				emitting = false;
		}
	}
	if(playing && !emitting && alive == 0)
		playing = false;
}

void ParticleEmitter::Emit(int count)
{
	if(count <= 0)
		return;
	Random &random = GetWorld().Rand();
	const glm::vec3 origin = Object().Position();
	for(int n = 0; n < count && alive < pool.size(); ++n)
	{
		// A direction uniform on the sphere: z uniform in [-1, 1], angle uniform around it.
		const float z = random.Range(-1.f, 1.f);
		const float angle = random.Range(0.f, glm::two_pi<float>());
		const float ring = std::sqrt(std::max(0.f, 1.f - z * z));
		const glm::vec3 direction{ring * std::cos(angle), ring * std::sin(angle), z};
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
