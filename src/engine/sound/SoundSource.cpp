/*
 * Plays one main clip and any number of overlapping one-shots as Voice records, each remembering
 * its device, voice id, start time and scale. Start makes a voice, VoicePlays tells whether it
 * still runs and EndVoice stops it. Without a device, world time and clip length stand in for
 * playback, so IsPlaying still answers.
 */
#include "engine/sound/SoundSource.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundSystem.h"

#include <algorithm>

namespace eng {

void SoundSource::Describe(TypeBuilder<SoundSource> &t)
{
	t.Field("clip", &SoundSource::clip);
	t.Field("loop", &SoundSource::loop);
	t.Field("playOnAwake", &SoundSource::playOnAwake);
	t.Field("volume", &SoundSource::volume);
	t.Field("mute", &SoundSource::mute);
	t.Operation("Play", &SoundSource::Play);
	t.Operation("Stop", &SoundSource::Stop);
}
ENG_DEFINE_COMPONENT(SoundSource)

void SoundSource::SetVolume(float value)
{
	volume = std::clamp(value, 0.f, 1.f);
	ApplyVolume();
}

void SoundSource::SetMute(bool value)
{
	mute = value;
	ApplyVolume();
}

void SoundSource::Play()
{
	// A second Play restarts the main clip instead of layering it; one-shots go on.
	if(hasMain)
		EndVoice(main);
	hasMain = false;
	if(!clip)
		return;
	main = Start(clip, 1.f, loop);
	hasMain = true;
}

void SoundSource::Stop()
{
	if(hasMain)
		EndVoice(main);
	hasMain = false;
	for(Voice &v : oneShots)
		EndVoice(v);
	oneShots.clear();
}

void SoundSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale)
{
	if(!oneShot)
	{
		Log::Error("SoundSource.PlayOneShot: no clip given");
		return;
	}
	// Finished one-shots are dropped only here and in Stop, which keeps the list from growing with
	// every shot.
	std::erase_if(oneShots, [this](const Voice &v) { return !VoicePlays(v); });
	oneShots.push_back(Start(std::move(oneShot), std::max(volumeScale, 0.f), false));
}

bool SoundSource::IsPlaying() const
{
	if(hasMain && VoicePlays(main))
		return true;
	return std::any_of(oneShots.begin(), oneShots.end(), [this](const Voice &v) { return VoicePlays(v); });
}

void SoundSource::OnEnable()
{
	GetWorld().System<SoundSystem>();
	// Runs at each enabling, so a source that is disabled and enabled again starts its clip from
	// the beginning.
	if(playOnAwake && clip)
		Play();
}

void SoundSource::OnDisable()
{
	Stop();
}

SoundSource::Voice SoundSource::Start(std::shared_ptr<AudioClip> what, float scale, bool looping)
{
	Voice v;
	v.clip = std::move(what);
	v.scale = scale;
	v.loop = looping;
	v.startTime = GetWorld().Time();
	// The voice keeps its device because an id means something only to the device that gave it.
	v.device = GetWorld().GetSoundDevice();
	if(v.device)
		v.id = v.device->Play(*v.clip, EffectiveVolume(scale), looping);
	return v;
}

bool SoundSource::VoicePlays(const Voice &v) const
{
	if(v.device)
	{
		// A voice of a device that is no longer attached cannot be reached: it counts as ended.
		return v.device == GetWorld().GetSoundDevice() && v.id != 0 && v.device->IsPlaying(v.id);
	}
	// Without a device, a looping clip or one of unknown length counts as playing until it is
	// ended.
	if(v.loop || !v.clip || v.clip->length <= 0.f)
		return true;
	// A 2 second clip started at time 10 still plays at 11.9 and has ended at 12.
	return GetWorld().Time() - v.startTime < v.clip->length;
}

void SoundSource::EndVoice(Voice &v)
{
	if(v.device && v.device == GetWorld().GetSoundDevice() && v.id != 0)
		v.device->Stop(v.id);
	// The reset drops the clip reference and the id, so ending the same voice twice stops nothing
	// else.
	v = Voice();
}

float SoundSource::EffectiveVolume(float scale) const
{
	// volume is clamped again because reflection can write the field without SetVolume. Volume 0.5
	// with scale 0.8 gives 0.4; a scale above 1 may push the result past 1.
	return mute ? 0.f : std::clamp(volume, 0.f, 1.f) * scale;
}

void SoundSource::ApplyVolume()
{
	SoundDevice *device = GetWorld().GetSoundDevice();
	if(!device)
		return;
	// Voices begun on another device, or that never got an id, are skipped.
	if(hasMain && main.device == device && main.id != 0)
		device->SetVolume(main.id, EffectiveVolume(main.scale));
	for(const Voice &v : oneShots)
		if(v.device == device && v.id != 0)
			device->SetVolume(v.id, EffectiveVolume(v.scale));
}

} // namespace eng
