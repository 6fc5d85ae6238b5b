/*
 * Keeps a duplicate-free list of emitter references and, in one phase of the frame, hands every
 * one that still resolves the same time step.
 */
#include "engine/particles/ParticleSimulation.h"

#include "engine/particles/ParticleEmitter.h"

#include <algorithm>

namespace eng {

void ParticleSimulation::Add(ParticleEmitter &emitter)
{
	Ref<ParticleEmitter> ref(&emitter);
	if(std::find(emitters.begin(), emitters.end(), ref) == emitters.end())
		emitters.push_back(ref);
}

void ParticleSimulation::Remove(const ParticleEmitter &emitter)
{
	// Matching by id needs no new Ref to the emitter; an emitter that is not listed changes
	// nothing.
	std::erase_if(emitters, [&](const Ref<ParticleEmitter> &r) { return r.RawId() == emitter.Id(); });
}

void ParticleSimulation::Tick(FramePhase phase)
{
	if(phase != FramePhase::Animation)
		return;
	const float dt = world.DeltaTime();
	for(const Ref<ParticleEmitter> &ref : emitters)
		if(ParticleEmitter *emitter = ref.Get())
			emitter->Simulate(dt);
}

void ParticleSimulation::OnComponentDestroyed(Component &component)
{
	if(auto *emitter = dynamic_cast<ParticleEmitter *>(&component))
		Remove(*emitter);
}

} // namespace eng
