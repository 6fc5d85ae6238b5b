// ClipPlayer: the clip player. Plays named animation clips on its scene
// object and the objects below it.
//
// Each clip the player knows has a state (AnimationState) under a name: the
// default clip `clip` and the clips of `clips` under their own names, and
// clips added by code under the name it gives. Playing advances, in the
// frame's animation phase, the time of every playing state by the frame's
// scaled game time times the state's speed, and applies their blended pose;
// a state played earlier in a frame (by a frame step, a timed sequence or a
// tween completion) therefore already advances in that frame.
//
// Rules the game relies on:
//  - Play(name) plays that state from its current time (0 unless code set
//    it, or it is already playing) and stops every other state.
//  - Stopping rewinds states to time 0 but leaves the pose last shown on
//    the objects; nothing is written while no state plays.
//  - A once clip that reaches its end shows its end pose, stops and rewinds;
//    a looping clip wraps; a clampForever clip holds its end pose and plays on.
//  - CrossFade fades the named state in (from its current time, like Play)
//    and every other playing state out over the fade length, blending their
//    poses; the faded-out states then stop.
//  - Sample applies the pose of the playing states at their current times at
//    once, without advancing them or calling events.
//  - Events of the playing clips call operations on the components of this
//    object as their times are crossed.
// Unknown names are reported with a fixed message and change nothing.
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/ClipMixer.h"
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class ClipPlayer : public Component {
	ENG_COMPONENT(ClipPlayer, Component)
public:
	std::shared_ptr<AnimationClip> clip; // the default clip
	std::vector<std::shared_ptr<AnimationClip>> clips;
	// Play the default clip whenever the player is enabled. Content sets the
	// fields before that; code that adds a player and then sets `clip` plays it itself.
	bool playAutomatically = true;

	// Adds a state for a clip under a name. Adding the clip a state already
	// has changes nothing; another clip replaces the state's clip and rewinds it.
	void AddClip(std::shared_ptr<AnimationClip> newClip, const std::string &name);
	// Plays the default clip's state, or the named state, stopping the others.
	void Play();
	void Play(const std::string &name);
	// Fades the named state in and the others out over fadeLength seconds.
	void CrossFade(const std::string &name, float fadeLength = 0.3f);
	// Whether any state, or the named one, is playing (false for an unknown name, unreported).
	bool IsPlaying() const;
	bool IsPlaying(const std::string &name) const;
	// Stops every state, or the named one; the pose shown stays on the objects.
	void Stop();
	void Stop(const std::string &name);
	// The named state (code may set its time, speed and weight), or null (reported).
	AnimationState *GetState(const std::string &name);
	// Every state, in the order they were made.
	std::vector<AnimationState *> States();
	// Applies the current pose of the playing states at once.
	void Sample();

	// Content operations (buttons and clip events).
	void PlayState(const std::string &name) { Play(name); }
	void CrossFadeState(const std::string &name) { CrossFade(name); }
	void PauseState(const std::string &name);  // speed 0: the state holds where it is
	void ResumeState(const std::string &name); // speed 1

	// The animation phase step: advance, apply the pose, call crossed events.
	void Advance(float dt);

	void OnEnable() override;
	void CheckContent(ContentCheck &check) const override;
	void OnDisable() override;

private:
	// Gives the default clip and the clip list their states.
	void SyncStates();
	AnimationState *Find(const std::string &name) const;
	AnimationState *FindOrReport(const std::string &name, const char *operation);
	static void StopState(AnimationState &state);

	std::vector<std::unique_ptr<AnimationState>> states;
	ClipMixer mixer;
};

} // namespace eng
