// SoundSource: plays sound clips from a scene object through the world's
// sound device.
//
// Play() starts the source's clip on its main voice, replacing what that
// voice played; PlayOneShot() plays a clip once on a voice of its own, over
// anything else the source plays. Volume and mute apply at once to every
// voice still playing (a one-shot at its volume scale times the source's
// volume), so a muted source's music goes on silently and is heard again
// when the volume comes back. Loop applies from the next Play().
//
// Without a sound device the source still keeps time: IsPlaying() follows
// the clip's length by game time (a looping clip, or one of unknown length,
// plays until stopped). Disabling the source stops it; enabling it plays
// the clip when playOnAwake is set.
#pragma once

#include "engine/core/Component.h"
#include "engine/sound/AudioClip.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class SoundDevice;

class SoundSource : public Component {
	ENG_COMPONENT(SoundSource, Component)
public:
	std::shared_ptr<AudioClip> clip;
	bool loop = false;
	bool playOnAwake = true;

	float Volume() const { return volume; }
	// Clamped to 0..1; reaches every playing voice.
	void SetVolume(float value);
	bool Mute() const { return mute; }
	void SetMute(bool value);

	// Plays clip on the main voice from its start (nothing without a clip).
	void Play();
	// Stops every voice of this source.
	void Stop();
	// Plays a clip once at volume × volumeScale over whatever plays.
	void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.f);
	// Whether the main voice or any one-shot still plays.
	bool IsPlaying() const;

	void OnEnable() override;
	void OnDisable() override;

private:
	struct Voice {
		uint64_t id = 0;               // the device's voice id (0 without a device)
		SoundDevice *device = nullptr; // the device that plays it
		std::shared_ptr<AudioClip> clip;
		float scale = 1.f;
		bool loop = false;
		double startTime = 0; // game time, for sources without a device
	};
	Voice Start(std::shared_ptr<AudioClip> what, float scale, bool looping);
	bool VoicePlays(const Voice &voice) const;
	void EndVoice(Voice &voice);
	float EffectiveVolume(float scale) const;
	void ApplyVolume();

	float volume = 1.f;
	bool mute = false;
	bool hasMain = false;
	Voice main;
	std::vector<Voice> oneShots;
};

} // namespace eng
