// AppSound: the sound device a run of the app plays through. Switched on, it
// opens the SDL2_mixer device (audio only, no window) and attaches it to the
// world before the scene loads, so the music starts with the scene. Without
// a sound device (no card, no sound server) the device says so once in the
// log and nothing is attached: the world runs silent, its sound sources
// keeping time by game time. Switched off, nothing is opened at all.
//
// It must outlive the world it is attached to (declare it first): sound
// sources stop their voices on the device when the world destroys them.
#pragma once

#include <memory>

namespace eng {
class World;
}
namespace sdl {
class SdlSoundDevice;
}

class AppSound {
public:
	explicit AppSound(bool on);
	~AppSound();
	AppSound(const AppSound &) = delete;
	AppSound &operator=(const AppSound &) = delete;

	// Attaches the device to the world, when there is one.
	void Attach(eng::World &world);
	// True when sound reaches a device.
	bool Audible() const;

private:
	std::unique_ptr<sdl::SdlSoundDevice> device;
};
