// Animator: the state-machine animator. Runs an AnimatorController on its
// scene object: one layer (layer 0) with a current state whose clip it
// plays, boolean parameters that code and content set, and transitions.
//
// Every frame in the animation phase, while the animator is enabled on an
// active object: the current state's time advances by the scaled game time
// times the state's speed (a fading-out state advances too), then the
// transitions are tested in their declared order, the current state's own
// ones before those from any state, and the first that holds is taken (at
// most one a frame; a transition from any state never re-enters the state
// it leads to when that is already current). Then the pose is applied and
// the events the clips crossed are called. A taken transition makes its
// target the current state at once, at time 0, and cross-fades to it over
// its duration.
//
// A state's normalized time is its time divided by its clip's length (one
// second without a clip); it keeps growing past 1 for looping and once
// states alike, while the pose of a once state holds its end.
//
// Disabling the component freezes it (no time passes, no transition is
// taken, parameters can still be set); enabling resumes where it stood.
// The parameters start at the controller's defaults and the machine at its
// default state when a controller is first used (and again when it changes).
#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipMixer.h"
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

struct AnimatorStateInfo {
	std::string name;         // "" without a controller
	float normalizedTime = 0; // time / length, growing past 1
	float length = 0;         // seconds of the state's clip (1 without one)
	bool loop = false;
	bool IsName(const std::string &stateName) const { return name == stateName; }
};

class Animator : public Component {
	ENG_COMPONENT(Animator, Component)
public:
	std::shared_ptr<AnimatorController> controller;

	// Sets a parameter; a name the controller does not declare changes nothing and logs nothing.
	void SetBool(const std::string &name, bool value);
	// A parameter's value; false for an unknown name.
	bool GetBool(const std::string &name) const;
	// The current state of a layer; only layer 0 exists (another is reported and reads layer 0).
	AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
	// Whether a cross-fade into the current state is still running.
	bool IsInTransition() const { return previous >= 0; }
	// Makes a state current at once, at time 0, without a fade; unknown names are reported.
	void Play(const std::string &stateName);

	// Content operations (buttons and clip events).
	void SetTrue(const std::string &name) { SetBool(name, true); }
	void SetFalse(const std::string &name) { SetBool(name, false); }

	// The animation phase step: advance, take a transition, apply the pose, call crossed events.
	void Advance(float dt);

	void OnEnable() override;
	void CheckContent(ContentCheck &check) const override;
	void OnDisable() override;

private:
	// Starts the machine on the controller if it changed; false when there is nothing to run.
	bool Bind();
	// The index of the first transition that holds now, or -1.
	int NextTransition() const;
	bool Holds(const AnimatorTransition &transition) const;
	void Enter(int state, float fadeDuration);
	AnimatorStateInfo Info(const AnimatorController &c, int state, double stateTime) const;
	static float StateLength(const AnimatorStateDef &state);

	std::shared_ptr<AnimatorController> bound;
	std::vector<bool> values;
	int current = -1;
	double time = 0;   // seconds into the current state's clip
	int previous = -1; // the state fading out, or -1
	double previousTime = 0;
	float fadeElapsed = 0;
	float fadeDuration = 0;
	ClipMixer mixer;
};

} // namespace eng
