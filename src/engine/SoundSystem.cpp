/*
 * Updates the world's sound device in the Animation phase, when one exists.
 */
#include "engine/SoundSystem.h"

#include "engine/SoundDevice.h"

namespace eng {

void SoundSystem::Tick(FramePhase phase)
{
	if(phase == FramePhase::Animation)
		if(SoundDevice *device = world.Sound())
			device->Update();
}

} // namespace eng
