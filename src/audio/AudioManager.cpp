/*
 * Keeps one sound switch per world and sends a change three ways: to the settings, to the volume
 * of both players' sources and to the listeners. The static calls reach the scene's manager
 * through State::Instance, set in OnCreate. The switch can be read and written without a manager,
 * whereas playing a clip needs one and logs an error otherwise.
 */
#include "audio/AudioManager.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

#include <string>

namespace wl {

namespace {
const char *const SoundOnKey = "SoundOn";
} // namespace

void AudioManager::Describe(eng::TypeBuilder<AudioManager> &t)
{
	t.Field("sfxManager", &AudioManager::sfxManager);
	t.Field("bgmManager", &AudioManager::bgmManager);
}
ENG_DEFINE_COMPONENT(AudioManager)

void AudioManager::OnCreate()
{
	eng::World &world = GetWorld();
	world.System<State>().Instance = this;
	// Uses the full setter, so the restored value is also written back and told to listeners bound
	// earlier. A stored 2, for example, reads as off and becomes 0.
	SoundOn(world, world.GetSettings().GetInt(SoundOnKey, 1) == 1);
}

void AudioManager::CheckContent(eng::ContentCheck &check) const
{
	if(!sfxManager)
		check.Error("/sfxManager", "the effect player (an SFXManager)");
	if(!bgmManager)
		check.Error("/bgmManager", "the music player (a BGMManager)");
}

bool AudioManager::SoundOn(eng::World &world)
{
	return world.System<State>()._soundon;
}

void AudioManager::SoundOn(eng::World &world, bool value)
{
	State &s = world.System<State>();
	s._soundon = value;
	world.GetSettings().SetInt(SoundOnKey, value ? 1 : 0);
	// Without a manager the value is still stored, and a manager created later picks it up from
	// the settings.
	if(const AudioManager *manager = s.Instance.Get())
		manager->ApplyVolume(value ? 1.f : 0.f);
	// Told last, so a listener that reads the switch already sees the new value.
	s.OnSwitch.Tell(value);
}

void AudioManager::Switch(eng::World &world)
{
	SoundOn(world, !SoundOn(world));
}

void AudioManager::PlaySFX(eng::World &world, int index)
{
	if(AudioManager *manager = Find(world, "PlaySFX"))
	{
		if(SFXManager *player = manager->sfxManager.Get())
			player->PlayClip(index);
		else
			eng::Log::Error("AudioManager.PlaySFX: the manager has no effect player");
	}
}

void AudioManager::PlayBgm(eng::World &world, int index)
{
	if(AudioManager *manager = Find(world, "PlayBgm"))
	{
		if(BGMManager *player = manager->bgmManager.Get())
			player->PlayBgm(index);
		else
			eng::Log::Error("AudioManager.PlayBgm: the manager has no music player");
	}
}

void AudioManager::BindEvent(eng::World &world, Listener callback, const eng::Component *owner)
{
	if(!callback)
	{
		eng::Log::Error("AudioManager.BindEvent: an empty listener");
		return;
	}
	State &s = world.System<State>();
	s.OnSwitch.Add(std::move(callback), owner);
	s.OnSwitch.Tell(s._soundon);
}

AudioManager *AudioManager::Find(eng::World &world, const char *what)
{
	// A world that has no State yet is treated like one without a manager.
	const State *s = world.FindSystem<State>();
	AudioManager *manager = s ? s->Instance.Get() : nullptr;
	if(!manager)
		eng::Log::Error(std::string("AudioManager.") + what + ": there is no AudioManager in the scene");
	return manager;
}

void AudioManager::ApplyVolume(float volume) const
{
	if(const SFXManager *player = sfxManager.Get())
		if(eng::SoundSource *source = player->Source())
			source->SetVolume(volume);
	if(const BGMManager *player = bgmManager.Get())
		if(eng::SoundSource *source = player->Source())
			source->SetVolume(volume);
}

} // namespace wl
