// What a sound backend implements. Sound sources ask it to play clips on
// voices; a voice id stays valid until Stop or until a one-shot ends.
// Backends without a device (headless, or no sound card) stay silent but
// keep answering, so the game never depends on hearing anything.
#pragma once

#include <cstdint>

namespace eng {

class AudioClip;

class SoundDevice {
public:
	virtual ~SoundDevice() = default;
	// Starts a clip; returns a voice id (0 when nothing could play).
	virtual uint64_t Play(const AudioClip &clip, float volume, bool loop) = 0;
	virtual void SetVolume(uint64_t voice, float volume) = 0;
	virtual void Stop(uint64_t voice) = 0;
	virtual bool IsPlaying(uint64_t voice) const = 0;
	// Called once per frame by the world's sound users; backends may ignore it.
	virtual void Update() {}
};

} // namespace eng
