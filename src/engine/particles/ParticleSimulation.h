// ParticleSimulation: the world system that steps every enabled particle
// emitter once per frame, in the Animation phase, by the frame's game time.
// Emitters join it when enabled and leave when disabled or destroyed.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/World.h"

#include <vector>

namespace eng {

class ParticleEmitter;

class ParticleSimulation : public WorldSystem {
public:
	// With room for the emitters of a busy scene, taken now rather than when the first of them play.
	explicit ParticleSimulation(World &world) : world(world) { emitters.reserve(64); }

	void Add(ParticleEmitter &emitter);
	void Remove(const ParticleEmitter &emitter);
	size_t EmitterCount() const { return emitters.size(); }

	void Tick(FramePhase phase) override;
	void OnComponentDestroyed(Component &component) override;

private:
	World &world;
	std::vector<Ref<ParticleEmitter>> emitters;
};

} // namespace eng
