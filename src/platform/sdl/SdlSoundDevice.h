// SdlSoundDevice: the sound device over SDL2_mixer, audio only (it opens no
// window and initialises nothing of SDL but audio). Every voice plays on a
// mixer channel of its own, so one-shots play over each other and over the
// looping music; volume changes reach a voice while it plays. Clips are
// decoded once per file and kept.
//
// Without a sound device (no card, no sound server, as on build machines) it
// writes one line to the log when it opens and then stays silent: every Play
// answers 0 and nothing else is said.
#pragma once

#include "engine/sound/SoundDevice.h"

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace sdl {

class SdlSoundDevice : public eng::SoundDevice {
public:
	struct Options {
		int frequency = 44100;
		int channels = 2;
		int chunkSize = 1024; // sample frames per mixing buffer
		int voices = 32;      // mixer channels at start; more are added when all are busy
	};

	SdlSoundDevice();
	explicit SdlSoundDevice(const Options &options);
	~SdlSoundDevice() override;
	SdlSoundDevice(const SdlSoundDevice &) = delete;
	SdlSoundDevice &operator=(const SdlSoundDevice &) = delete;

	// False when there is no sound device: everything is silent.
	bool HasDevice() const { return open; }

	uint64_t Play(const eng::AudioClip &clip, float volume, bool loop) override;
	void SetVolume(uint64_t voice, float volume) override;
	void Stop(uint64_t voice) override;
	bool IsPlaying(uint64_t voice) const override;
	// Forgets voices that have ended.
	void Update() override;

	// The most mixer channels it will use; a Play beyond that fails (logged once).
	static constexpr int MaxVoices = 256;

private:
	Mix_Chunk *Load(const eng::AudioClip &clip);
	int FreeChannel();
	int ChannelOf(uint64_t voice) const;

	bool open = false;
	bool subsystem = false;
	std::unordered_map<std::string, Mix_Chunk *> chunks;
	std::set<std::string> unreadable;
	std::vector<uint64_t> channelVoice; // the voice on each channel, 0 for none
	std::unordered_map<uint64_t, int> voiceChannel;
	uint64_t nextVoice = 1;
	bool saidFull = false;
};

} // namespace sdl
