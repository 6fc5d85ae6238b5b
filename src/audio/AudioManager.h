// AudioManager: the sound switch, stored between runs as "SoundOn" (1 on,
// anything else off; a first run is on), the toggles listening to it, and the
// way to the two players.
//
// One sits in the scene, its sfxManager and bgmManager set in content. On
// creation it becomes the world's instance and restores the stored switch.
// Writing the switch stores it, sets both players' sound sources to volume 1
// (on) or 0 (off) and tells every listener. Sound is muted, never stopped:
// the music goes on silently and is heard again, where it has got to, when
// the switch comes back on.
//
// Creation order. Restoring the switch needs both players' sound sources,
// and the content may list the manager before its players (a parent is
// created before its children) or after them. Each player's source is the
// SoundSource on the player's own object, known from the moment the content
// is loaded; the manager sets the volume on that source whether or not the
// player (or the source) has run its own creation step yet. A source keeps
// its volume, so a muted music player created later starts silent, and a
// player created earlier is muted (or unmuted) where it plays. No order of
// the manager, the players and their sources changes what is heard.
//
// The switch, its listeners and the instance are shared by the whole run
// and live in the world (see State); the static operations take the world.
// A listener bound with an owner component is dropped once its owner is
// destroyed and is never called after that, not even by a change made while
// the listeners are being told.
#pragma once

#include "audio/BGMManager.h"
#include "audio/SFXManager.h"
#include "engine/core/Component.h"
#include "engine/core/OwnedListeners.h"
#include "engine/core/World.h"

#include <functional>
#include <vector>

namespace wl {

class AudioManager : public eng::Component {
	ENG_COMPONENT(AudioManager, eng::Component)
public:
	using Listener = std::function<void(bool)>;

	// The switch, its listeners and the instance, once per world.
	class State : public eng::WorldSystem {
	public:
		explicit State(eng::World &) {}

		eng::OwnedListeners<bool> OnSwitch; // told the new state, in binding order
		bool _soundon = false;              // the switch (restored by the manager's creation)

	private:
		friend class AudioManager;
		eng::Ref<AudioManager> Instance; // the manager created last
	};

	eng::Ref<SFXManager> sfxManager; // the effect player (content)
	eng::Ref<BGMManager> bgmManager; // the music player (content)

	// Becomes the instance; restores the stored switch (default on).
	void OnCreate() override;
	// Reports a missing player.
	void CheckContent(eng::ContentCheck &check) const override;

	// Reads the switch.
	static bool SoundOn(eng::World &world);
	// Sets the switch, stores it (1 or 0), sets both players' volume (1 or 0)
	// and tells every listener.
	static void SoundOn(eng::World &world, bool value);
	// Flips the switch.
	static void Switch(eng::World &world);
	// Effect clip `index` on the instance's effect player.
	static void PlaySFX(eng::World &world, int index);
	// Music clip `index` on the instance's music player.
	static void PlayBgm(eng::World &world, int index);
	// Adds a listener, then tells every listener the current state. A listener
	// bound with an owner is dropped once the owner is destroyed.
	static void BindEvent(eng::World &world, Listener callback, const eng::Component *owner = nullptr);

private:
	// The instance of `world`; logs `what` and gives null when there is none.
	static AudioManager *Find(eng::World &world, const char *what);
	// Sets the volume of both players' sound sources.
	void ApplyVolume(float volume) const;
};

} // namespace wl
