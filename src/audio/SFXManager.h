// SFXManager: the effect player. Its sound source neither plays on creation
// nor loops; each PlayClip plays a clip once over whatever already plays
// (effect clip 0 is the sound button's click).
#pragma once

#include "audio/SoundManagerBase.h"
#include "engine/sound/AudioClip.h"

#include <memory>
#include <vector>

namespace wl {

class SFXManager : public SoundManagerBase<SFXManager> {
	ENG_COMPONENT(SFXManager, SoundManagerBase<SFXManager>)
public:
	std::vector<std::shared_ptr<eng::AudioClip>> clip_list; // the effect clips (content)

	// Base step, type SFX, the source neither plays on creation nor loops.
	void OnCreate() override;

	// Plays clip `index` once at volume scale 1 over anything playing; an
	// index outside the list plays nothing.
	void PlayClip(int index);
	// PlayClip on the effect player of `world`, when there is one.
	static void Play(eng::World &world, int index);

	// Reports empty entries in the clip list (and a missing sound source).
	void CheckContent(eng::ContentCheck &check) const override;
};

} // namespace wl
