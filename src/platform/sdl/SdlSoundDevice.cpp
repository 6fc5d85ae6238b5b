#include "platform/sdl/SdlSoundDevice.h"

#include "engine/core/Log.h"
#include "engine/sound/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace sdl {

namespace {
int MixerVolume(float volume)
{
	if(!(volume > 0)) // also NaN
		return 0;
	return static_cast<int>(std::lround(std::min(volume, 1.f) * MIX_MAX_VOLUME));
}
} // namespace

SdlSoundDevice::SdlSoundDevice() : SdlSoundDevice(Options{}) {}

SdlSoundDevice::SdlSoundDevice(const Options &options)
{
	if(SDL_Init(SDL_INIT_AUDIO) != 0)
	{
		eng::Log::Warning(std::string("SdlSoundDevice: no sound device (") + SDL_GetError() + "); sound is silent");
		return;
	}
	subsystem = true;
	Mix_Init(MIX_INIT_OGG);
	if(Mix_OpenAudio(options.frequency, AUDIO_S16SYS, options.channels, options.chunkSize) != 0)
	{
		eng::Log::Warning(std::string("SdlSoundDevice: no sound device (") + Mix_GetError() + "); sound is silent");
		Mix_Quit();
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		subsystem = false;
		return;
	}
	open = true;
	channelVoice.assign(static_cast<size_t>(Mix_AllocateChannels(std::clamp(options.voices, 1, MaxVoices))), 0);
}

SdlSoundDevice::~SdlSoundDevice()
{
	if(open)
	{
		Mix_HaltChannel(-1);
		for(auto &[file, chunk] : chunks)
			Mix_FreeChunk(chunk);
		Mix_CloseAudio();
		Mix_Quit();
	}
	if(subsystem)
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

uint64_t SdlSoundDevice::Play(const eng::AudioClip &clip, float volume, bool loop)
{
	if(!open)
		return 0;
	Mix_Chunk *chunk = Load(clip);
	if(!chunk)
		return 0;
	const int channel = FreeChannel();
	if(channel < 0)
	{
		if(!saidFull)
			eng::Log::Warning(
				"SdlSoundDevice: all " + std::to_string(MaxVoices) + " voices are busy; a sound is dropped");
		saidFull = true;
		return 0;
	}
	// The volume first: the mixer may run between the two calls.
	Mix_Volume(channel, MixerVolume(volume));
	if(Mix_PlayChannel(channel, chunk, loop ? -1 : 0) != channel)
	{
		eng::Log::Warning("SdlSoundDevice: cannot play " + clip.file + ": " + Mix_GetError());
		return 0;
	}
	const uint64_t voice = nextVoice++;
	if(uint64_t old = channelVoice[static_cast<size_t>(channel)])
		voiceChannel.erase(old);
	channelVoice[static_cast<size_t>(channel)] = voice;
	voiceChannel[voice] = channel;
	return voice;
}

void SdlSoundDevice::SetVolume(uint64_t voice, float volume)
{
	const int channel = ChannelOf(voice);
	if(channel >= 0)
		Mix_Volume(channel, MixerVolume(volume));
}

void SdlSoundDevice::Stop(uint64_t voice)
{
	const int channel = ChannelOf(voice);
	if(channel < 0)
		return;
	Mix_HaltChannel(channel);
	channelVoice[static_cast<size_t>(channel)] = 0;
	voiceChannel.erase(voice);
}

bool SdlSoundDevice::IsPlaying(uint64_t voice) const
{
	const int channel = ChannelOf(voice);
	return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlSoundDevice::Update()
{
	for(size_t channel = 0; channel < channelVoice.size(); ++channel)
		if(channelVoice[channel] && !Mix_Playing(static_cast<int>(channel)))
		{
			voiceChannel.erase(channelVoice[channel]);
			channelVoice[channel] = 0;
		}
}

Mix_Chunk *SdlSoundDevice::Load(const eng::AudioClip &clip)
{
	auto found = chunks.find(clip.file);
	if(found != chunks.end())
		return found->second;
	if(unreadable.count(clip.file))
		return nullptr;
	Mix_Chunk *chunk = Mix_LoadWAV(clip.file.c_str());
	if(!chunk)
	{
		// Said once per file: a missing clip would otherwise repeat at every play.
		unreadable.insert(clip.file);
		eng::Log::Warning(
			"SdlSoundDevice: cannot load sound \"" + clip.name + "\" from " + clip.file + ": " + Mix_GetError());
		return nullptr;
	}
	chunks.emplace(clip.file, chunk);
	return chunk;
}

int SdlSoundDevice::FreeChannel()
{
	for(size_t channel = 0; channel < channelVoice.size(); ++channel)
		if(!Mix_Playing(static_cast<int>(channel)))
			return static_cast<int>(channel);
	const int have = static_cast<int>(channelVoice.size());
	if(have >= MaxVoices)
		return -1;
	const int now = Mix_AllocateChannels(std::min(have * 2, MaxVoices));
	channelVoice.resize(static_cast<size_t>(now), 0);
	return now > have ? have : -1;
}

int SdlSoundDevice::ChannelOf(uint64_t voice) const
{
	auto found = voiceChannel.find(voice);
	if(found == voiceChannel.end())
		return -1;
	return channelVoice[static_cast<size_t>(found->second)] == voice ? found->second : -1;
}

} // namespace sdl
