/*
 * Passes the frame's Animation phase on to the sound device; other phases do nothing.
 */
#include "engine/sound/SoundSystem.h"

#include "engine/sound/SoundDevice.h"

namespace eng {

void SoundSystem::Tick(FramePhase phase)
{
	if(phase == FramePhase::Animation)
		if(SoundDevice *device = world.GetSoundDevice())
			device->Update();
}

} // namespace eng
