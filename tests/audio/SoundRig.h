// Test helpers for the sound switch: clips and pictures that need no files,
// and the three audio objects (manager, music player, effect player) built
// inactive and then created in an order the test chooses, the way content
// reaches the world.
#pragma once

#include "audio/AudioManager.h"
#include "audio/BGMManager.h"
#include "audio/SFXManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Picture.h"
#include "engine/sound/AudioClip.h"
#include "engine/sound/SoundSource.h"

#include <memory>
#include <string>
#include <vector>

namespace soundtest {

inline std::shared_ptr<eng::AudioClip> Clip(const std::string &path, float length)
{
	auto clip = std::make_shared<eng::AudioClip>();
	clip->SetPath(path);
	clip->name = path;
	clip->length = length;
	return clip;
}

inline std::shared_ptr<eng::Picture> Picture(const std::string &path)
{
	auto picture = std::make_shared<eng::Picture>();
	picture->SetPath(path);
	return picture;
}

// Which object is created when, and whether each player comes before its source on its object.
struct CreationOrder {
	const char *name;
	std::vector<int> objects; // 0 manager, 1 music player, 2 effect player
	bool playerBeforeSource = false;
};

// An inactive root object (its components wait for SetActive(true)).
inline eng::SceneObject &Waiting(eng::World &world, const std::string &name)
{
	eng::SceneObject &object = world.CreateObject(name);
	object.SetActive(false);
	return object;
}

struct AudioRig {
	eng::SceneObject *managerObject = nullptr;
	eng::SceneObject *musicObject = nullptr;
	eng::SceneObject *effectObject = nullptr;
	wl::AudioManager *manager = nullptr;
	wl::BGMManager *music = nullptr;
	wl::SFXManager *effects = nullptr;
	eng::SoundSource *musicSource = nullptr;
	eng::SoundSource *effectSource = nullptr;

	// Builds the objects with music clip "sounds/music.ogg" and effect clips
	// "sounds/click.wav" and `moreEffects`, then creates them in `order`.
	void Build(eng::World &world, const CreationOrder &order, const std::vector<std::string> &moreEffects = {})
	{
		managerObject = &Waiting(world, "Audio");
		musicObject = &Waiting(world, "Music");
		effectObject = &Waiting(world, "Effects");
		manager = managerObject->AddComponent<wl::AudioManager>();
		if(order.playerBeforeSource)
		{
			music = musicObject->AddComponent<wl::BGMManager>();
			musicSource = musicObject->AddComponent<eng::SoundSource>();
			effects = effectObject->AddComponent<wl::SFXManager>();
			effectSource = effectObject->AddComponent<eng::SoundSource>();
		}
		else
		{
			musicSource = musicObject->AddComponent<eng::SoundSource>();
			music = musicObject->AddComponent<wl::BGMManager>();
			effectSource = effectObject->AddComponent<eng::SoundSource>();
			effects = effectObject->AddComponent<wl::SFXManager>();
		}
		// As the content sets them: a source at full volume that plays nothing on its own.
		musicSource->playOnAwake = false;
		effectSource->playOnAwake = false;
		manager->bgmManager = music;
		manager->sfxManager = effects;
		music->bgm_clip_list = {Clip("sounds/music.ogg", 32)};
		effects->clip_list = {Clip("sounds/click.wav", 0.06f)};
		for(const std::string &path : moreEffects)
			effects->clip_list.push_back(Clip(path, 2));
		eng::SceneObject *objects[] = {managerObject, musicObject, effectObject};
		for(int index : order.objects)
			objects[index]->SetActive(true);
	}
};

inline const CreationOrder ManagerFirst{"ManagerFirst", {0, 1, 2}};

} // namespace soundtest
