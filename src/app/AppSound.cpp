/*
 * Owns the optional sound device and lends the world a plain pointer, only when HasDevice confirms
 * a device.
 */
#include "app/AppSound.h"

#include "engine/core/World.h"
#include "platform/sdl/SdlSoundDevice.h"

AppSound::AppSound(bool on)
{
	if(on)
		device = std::make_unique<sdl::SdlSoundDevice>();
}

// Defined here because deleting the device needs its complete type.
AppSound::~AppSound() = default;

void AppSound::Attach(eng::World &world)
{
	if(Audible())
		world.SetSoundDevice(device.get());
}

bool AppSound::Audible() const
{
	return device && device->HasDevice();
}
