/*
 * Plays effects through one sound source, each as a one-shot, so a new effect does not cut off the
 * last. Callers without a player at hand go through Play, which finds the world's registered
 * player and does nothing when there is none.
 */
#include "audio/SFXManager.h"

#include "engine/core/Reflection.h"

namespace wl {

void SFXManager::Describe(eng::TypeBuilder<SFXManager> &t)
{
	t.Field("clip_list", &SFXManager::clip_list);
	t.Operation("PlayClip", &SFXManager::PlayClip);
}
ENG_DEFINE_COMPONENT(SFXManager)

void SFXManager::OnCreate()
{
	SoundManagerBase::OnCreate();
	type = AudioType::SFX;
	if(eng::SoundSource *source = Source())
	{
		source->playOnAwake = false;
		source->loop = false;
	}
}

void SFXManager::PlayClip(int index)
{
	// With two clips, index 2 or a null entry returns before the source is looked up.
	if(index < 0 || static_cast<size_t>(index) >= clip_list.size() || !clip_list[index])
		return;
	if(eng::SoundSource *source = Source())
		source->PlayOneShot(clip_list[index], 1.f);
}

void SFXManager::Play(eng::World &world, int index)
{
	if(SFXManager *player = Instance(world))
		player->PlayClip(index);
}

void SFXManager::CheckContent(eng::ContentCheck &check) const
{
	SoundManagerBase::CheckContent(check);
	for(size_t i = 0; i < clip_list.size(); ++i)
		if(!clip_list[i])
			check.Error("/clip_list/" + std::to_string(i), "an effect clip");
}

} // namespace wl
