/*
 * Plays audio clips through a table of SDL2_mixer functions that all devices share. Play gets a
 * decoded chunk from the cache, finds an idle channel, starts it and hands out a fresh voice
 * number. channelVoice and voiceChannel record that pairing in both directions and must change
 * together; SetVolume, Stop and IsPlaying go back from voice to channel through them. When opening
 * fails both stay empty, so those calls find no channel and never reach the mixer.
 */
#include "platform/sdl/SdlSoundDevice.h"

#include "engine/core/Log.h"
#include "engine/sound/AudioClip.h"
#include "platform/sdl/SdlLibrary.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

namespace sdl {

namespace {

// The SDL2_mixer functions the device calls. The build names the library's file (WL_SDL2_MIXER_LIBRARY) and it
// is opened when the first device is made; a build that names none links it.
struct Mixer {
	bool loaded = false;
	std::string why; // when not loaded
	// decltype only reads the declaration's type, so these fields create no link-time reference to
	// the mixer library.
	decltype(&::Mix_Init) Init = nullptr;
	decltype(&::Mix_Quit) Quit = nullptr;
	decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
	decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
	decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
	decltype(&::Mix_LoadWAV) LoadWAV = nullptr;
	decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
	decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
	decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
	decltype(&::Mix_Volume) Volume = nullptr;
	decltype(&::Mix_Playing) Playing = nullptr;
};

#ifdef WL_SDL2_MIXER_LIBRARY
Mixer OpenMixer()
{
	// Static, so the library object outlives this call along with the function pointers taken from
	// it.
	static SdlLibrary library(WL_SDL2_MIXER_LIBRARY, WL_SDL2_MIXER_FILE);
	Mixer m;
	const auto find = [&](auto &function, const char *name) { return library.Find(function, name); };
	m.loaded = library.Open() && find(m.Init, "Mix_Init") && find(m.Quit, "Mix_Quit") &&
		find(m.OpenAudio, "Mix_OpenAudio") && find(m.CloseAudio, "Mix_CloseAudio") &&
		find(m.AllocateChannels, "Mix_AllocateChannels") && find(m.LoadWAV, "Mix_LoadWAV") &&
		find(m.FreeChunk, "Mix_FreeChunk") && find(m.PlayChannelTimed, "Mix_PlayChannelTimed") &&
		find(m.HaltChannel, "Mix_HaltChannel") && find(m.Volume, "Mix_Volume") && find(m.Playing, "Mix_Playing");
	if(!m.loaded)
		m.why = library.Why();
	return m;
}
#else
Mixer OpenMixer()
{
	// Positional: the order must match the fields of Mixer.
	return {true, {}, &::Mix_Init, &::Mix_Quit, &::Mix_OpenAudio, &::Mix_CloseAudio, &::Mix_AllocateChannels,
		&::Mix_LoadWAV, &::Mix_FreeChunk, &::Mix_PlayChannelTimed, &::Mix_HaltChannel, &::Mix_Volume, &::Mix_Playing};
}
#endif

const Mixer &Mix()
{
	// Opened on the first call and kept, failure included: a later device gets the same answer
	// without another try.
	static const Mixer mixer = OpenMixer();
	return mixer;
}

// Maps 0..1 onto the mixer's 0..128, rounded to nearest: 0.3 gives 38.4, so 38; 2.0 is capped to
// 128.
int MixerVolume(float volume)
{
	if(!(volume > 0)) // also NaN
		return 0;
	return static_cast<int>(std::lround(std::min(volume, 1.f) * MIX_MAX_VOLUME));
}
} // namespace

SdlSoundDevice::SdlSoundDevice() : SdlSoundDevice(Options{}) {}

// Each failure undoes the steps that succeeded before it and returns with open false, so the
// destructor releases nothing twice.
SdlSoundDevice::SdlSoundDevice(const Options &options)
{
	if(SDL_Init(SDL_INIT_AUDIO) != 0)
	{
		eng::Log::Warning(std::string("SdlSoundDevice: no sound device (") + SDL_GetError() + "); sound is silent");
		return;
	}
	subsystem = true;
	if(!Mix().loaded)
	{
		eng::Log::Warning("SdlSoundDevice: no sound device (" + Mix().why + "); sound is silent");
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		subsystem = false;
		return;
	}
	Mix().Init(MIX_INIT_OGG);
	if(Mix().OpenAudio(options.frequency, AUDIO_S16SYS, options.channels, options.chunkSize) != 0)
	{
		eng::Log::Warning(std::string("SdlSoundDevice: no sound device (") + Mix_GetError() + "); sound is silent");
		Mix().Quit();
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		subsystem = false;
		return;
	}
	open = true;
	// Sized by what the mixer reports it allocated, since the vector's index is the channel
	// number. A request of 0 voices becomes 1, and 1000 becomes 256.
	channelVoice.assign(static_cast<size_t>(Mix().AllocateChannels(std::clamp(options.voices, 1, MaxVoices))), 0);
}

SdlSoundDevice::~SdlSoundDevice()
{
	if(open)
	{
		// Playback stops first, so no channel is still reading a chunk when it is freed; -1 means
		// every channel.
		Mix().HaltChannel(-1);
		for(auto &[file, chunk] : chunks)
			Mix().FreeChunk(chunk);
		Mix().CloseAudio();
		Mix().Quit();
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
	Mix().Volume(channel, MixerVolume(volume));
	// A loop count of -1 repeats until halted and 0 plays once; the last -1 sets no time limit.
	if(Mix().PlayChannelTimed(channel, chunk, loop ? -1 : 0, -1) != channel)
	{
		eng::Log::Warning("SdlSoundDevice: cannot play " + clip.file + ": " + Mix_GetError());
		return 0;
	}
	const uint64_t voice = nextVoice++;
	// The channel may still carry a voice that ended since the last Update. If voice 5 finished on
	// channel 2 and voice 9 takes it, 5 is forgotten here, so a late Stop(5) cannot halt 9.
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
		Mix().Volume(channel, MixerVolume(volume));
}

void SdlSoundDevice::Stop(uint64_t voice)
{
	const int channel = ChannelOf(voice);
	if(channel < 0)
		return;
	Mix().HaltChannel(channel);
	channelVoice[static_cast<size_t>(channel)] = 0;
	voiceChannel.erase(voice);
}

bool SdlSoundDevice::IsPlaying(uint64_t voice) const
{
	const int channel = ChannelOf(voice);
	return channel >= 0 && Mix().Playing(channel) != 0;
}

// Play does not depend on this having run, as FreeChannel asks the mixer itself.
void SdlSoundDevice::Update()
{
	for(size_t channel = 0; channel < channelVoice.size(); ++channel)
		if(channelVoice[channel] && !Mix().Playing(static_cast<int>(channel)))
		{
			voiceChannel.erase(channelVoice[channel]);
			channelVoice[channel] = 0;
		}
}

// Cached by file path, so clips naming the same file share one chunk. The map owns it until the
// destructor; callers must not free it.
Mix_Chunk *SdlSoundDevice::Load(const eng::AudioClip &clip)
{
	auto found = chunks.find(clip.file);
	if(found != chunks.end())
		return found->second;
	if(unreadable.count(clip.file))
		return nullptr;
	Mix_Chunk *chunk = Mix().LoadWAV(clip.file.c_str());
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
		if(!Mix().Playing(static_cast<int>(channel)))
			return static_cast<int>(channel);
	const int have = static_cast<int>(channelVoice.size());
	if(have >= MaxVoices)
		return -1;
	// Doubles up to the cap: 32, 64, 128, 256. Growing from 32, the old channels are 0 to 31, so
	// the first new one is 32, the old count.
	const int now = Mix().AllocateChannels(std::min(have * 2, MaxVoices));
	channelVoice.resize(static_cast<size_t>(now), 0);
	return now > have ? have : -1;
}

// Returns -1 for a voice that is unknown, stopped or replaced, including 0, which Play never hands
// out as a voice.
int SdlSoundDevice::ChannelOf(uint64_t voice) const
{
	auto found = voiceChannel.find(voice);
	if(found == voiceChannel.end())
		return -1;
	return channelVoice[static_cast<size_t>(found->second)] == voice ? found->second : -1;
}

} // namespace sdl
