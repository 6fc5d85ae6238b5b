// AnimationState: one named clip of a clip player and how it plays. Code may
// change its time (seconds into the clip; a looping clip's time keeps
// growing and wraps only when sampled), its speed (1 is normal, 0 holds) and
// its weight; the player sets `enabled` (playing) and `weight` when it plays,
// fades and stops the state.
#pragma once

#include <memory>
#include <string>

namespace eng {

class AnimationClip;
class ClipPlayer;

class AnimationState {
public:
	std::string name;
	std::shared_ptr<AnimationClip> clip;
	float time = 0;
	float speed = 1;
	float weight = 0;
	bool enabled = false;

	// The clip's length in seconds (0 without a clip).
	float Length() const;
	// time / length (0 without a clip or length).
	float NormalizedTime() const;

private:
	friend class ClipPlayer;
	// A running fade: weight moves towards fadeTarget by fadeRate per second;
	// a state fading to 0 for a cross-fade stops when it gets there.
	float fadeTarget = 1;
	float fadeRate = 0;
	bool stopWhenFaded = false;
	bool ending = false; // reached its end (or faded out) in this frame's step
};

} // namespace eng
