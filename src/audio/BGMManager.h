// BGMManager: the music player. On creation it sets its sound source to play
// on creation and to loop, and starts music clip 0, which then loops for the
// whole run (muted, not stopped, while sound is off: see AudioManager).
#pragma once

#include "audio/SoundManagerBase.h"
#include "engine/sound/AudioClip.h"

#include <memory>
#include <vector>

namespace wl {

class BGMManager : public SoundManagerBase<BGMManager> {
	ENG_COMPONENT(BGMManager, SoundManagerBase<BGMManager>)
public:
	std::vector<std::shared_ptr<eng::AudioClip>> bgm_clip_list; // the music clips (content)

	// Base step, type BGM, the source plays on creation and loops, PlayBgm(0).
	void OnCreate() override;

	// Makes clip `index` the source's clip and plays it, replacing what
	// played; an index outside the list plays nothing.
	void PlayBgm(int index);
	// PlayBgm on the music player of `world`, when there is one.
	static void PlayBgmClip(eng::World &world, int index);

	// Reports empty entries in the clip list (and a missing sound source).
	void CheckContent(eng::ContentCheck &check) const override;
};

} // namespace wl
