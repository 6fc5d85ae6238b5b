// Tweens: world moves, local moves and scales of scene objects over a
// duration, with an easing (ease-out quadratic unless told otherwise) and a
// completion callback. Easing curves come from tweeny; the manager, targets
// and completions are ours.
//
// A tween captures its start value when it is created and is first advanced
// in the next tween phase. Tweens advance in creation order, so when several
// tweens drive the same property the one created last wins each frame. A
// completion runs inside the tween phase of the frame in which the tween
// reaches its end, after the end value was applied. A tween whose target was
// destroyed is dropped without its completion.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Object.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace eng {

class SceneObject;

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutCubic, OutBack, InOutSine };

enum class TweenProperty { Position, LocalPosition, LocalScale };

struct TweenHandle {
	uint64_t id = 0;
};

class TweenManager {
public:
	// With room for the tweens of a busy frame, taken now rather than in the first one.
	TweenManager();

	TweenHandle Move(SceneObject &target, const glm::vec3 &to, float duration, Callback onComplete = {},
		Ease ease = Ease::OutQuad);
	TweenHandle LocalMove(SceneObject &target, const glm::vec3 &to, float duration, Callback onComplete = {},
		Ease ease = Ease::OutQuad);
	TweenHandle Scale(SceneObject &target, const glm::vec3 &to, float duration, Callback onComplete = {},
		Ease ease = Ease::OutQuad);
	TweenHandle Start(TweenProperty property, SceneObject &target, const glm::vec3 &to, float duration,
		Callback onComplete, Ease ease);

	// Removes every tween of the target; their completions do not run. Returns how many.
	int Kill(const SceneObject &target);
	bool Kill(TweenHandle handle);
	bool IsTweening(const SceneObject &target) const;
	size_t Count() const { return tweens.size(); }

	// Advances every tween by dt seconds of game time and runs completions.
	void Advance(float dt);

	// Value of an easing curve at t in [0, 1].
	static float Evaluate(Ease ease, float t);

private:
	struct Tween {
		uint64_t id;
		TweenProperty property;
		Ref<SceneObject> target;
		glm::vec3 from;
		glm::vec3 to;
		float duration;
		double elapsed = 0; // summed in double: sixty float steps of 1/60 s fall short of 1 s
		Ease ease;
		Callback onComplete;
		bool dead = false;
	};
	std::vector<Tween> tweens;
	std::vector<Tween> finished; // reused scratch
	uint64_t nextId = 1;
	bool advancing = false;
};

} // namespace eng
