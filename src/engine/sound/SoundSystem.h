// SoundSystem: the world system of the sound sources. Once per frame, in the
// Animation phase, it gives the world's sound device its Update call (when
// a device is attached). Sound sources create it when they are enabled.
#pragma once

#include "engine/core/World.h"

namespace eng {

class SoundSystem : public WorldSystem {
public:
	explicit SoundSystem(World &world) : world(world) {}
	void Tick(FramePhase phase) override;

private:
	World &world;
};

} // namespace eng
