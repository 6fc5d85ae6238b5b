/*
 * Keeps one looping music clip playing through the sound source on the player's own object.
 * Creation readies the source and starts clip 0; later changes go through PlayBgm, directly or by
 * way of the world's registered player.
 */
#include "audio/BGMManager.h"

#include "engine/core/Reflection.h"

namespace wl {

void BGMManager::Describe(eng::TypeBuilder<BGMManager> &t)
{
	t.Field("bgm_clip_list", &BGMManager::bgm_clip_list);
	t.Operation("PlayBgm", &BGMManager::PlayBgm);
}
ENG_DEFINE_COMPONENT(BGMManager)

void BGMManager::OnCreate()
{
	SoundManagerBase::OnCreate();
	type = AudioType::BGM;
	if(eng::SoundSource *source = Source())
	{
		source->playOnAwake = true;
		source->loop = true;
	}
	PlayBgm(0);
}

void BGMManager::PlayBgm(int index)
{
	// With three clips, indexes 0 to 2 pass; a refused index or a null entry leaves the current
	// music running.
	if(index < 0 || static_cast<size_t>(index) >= bgm_clip_list.size() || !bgm_clip_list[index])
		return;
	eng::SoundSource *source = Source();
	if(!source)
		return;
	source->clip = bgm_clip_list[index];
	source->Play();
}

void BGMManager::PlayBgmClip(eng::World &world, int index)
{
	if(BGMManager *player = Instance(world))
		player->PlayBgm(index);
}

void BGMManager::CheckContent(eng::ContentCheck &check) const
{
	SoundManagerBase::CheckContent(check);
	for(size_t i = 0; i < bgm_clip_list.size(); ++i)
		if(!bgm_clip_list[i])
			check.Error("/bgm_clip_list/" + std::to_string(i), "a music clip");
}

} // namespace wl
