/*
 * Steps a state machine over a controller's states and writes the blended result to its scene
 * object. Bind adopts the public controller pointer and resets the parameter values and state
 * indices when it has changed; Advance and the setters call it first, while the const getters
 * compare the two pointers instead. Advance moves the clocks, queues crossed events, takes at most
 * one transition through NextTransition, Holds and Enter, then has the mixer write the pose and
 * call the events. Two states at most are blended: current and previous, where -1 in previous
 * means no fade.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace eng {

ENG_DEFINE_COMPONENT(Animator)

void Animator::Describe(TypeBuilder<Animator> &t)
{
	t.Field("controller", &Animator::controller);
	t.Operation("SetTrue", &Animator::SetTrue);
	t.Operation("SetFalse", &Animator::SetFalse);
	t.Operation("Play", &Animator::Play);
}

void Animator::SetBool(const std::string &name, bool value)
{
	// Binding comes first because adopting a controller refills the values with defaults: a value
	// set before the first step would otherwise be wiped by that step.
	Bind();
	if(!bound)
		return;
	const int index = bound->FindParameter(name);
	if(index >= 0 && static_cast<size_t>(index) < values.size())
		values[index] = value;
}

bool Animator::GetBool(const std::string &name) const
{
	// A const getter cannot bind, so values left from a replaced controller must not answer for
	// the new one.
	if(bound && bound == controller)
	{
		const int index = bound->FindParameter(name);
		return index >= 0 && static_cast<size_t>(index) < values.size() && values[index];
	}
	// Not started on this controller yet: its defaults.
	if(!controller)
		return false;
	const int index = controller->FindParameter(name);
	return index >= 0 && controller->parameters[index].defaultValue;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const
{
	// The wrong layer is logged, and the call then goes on to answer for layer 0.
	if(layer != 0)
		Log::Error("Animator: only layer 0 exists (asked for layer " + std::to_string(layer) + " on '" +
			Object().Path() + "')");
	if(bound && bound == controller && current >= 0)
		return Info(*bound, current, time);
	// Not bound yet: describes the state Bind would start in, using the same clamp on
	// defaultState.
	if(controller && !controller->states.empty())
		return Info(*controller,
			std::clamp(controller->defaultState, 0, static_cast<int>(controller->states.size()) - 1), 0);
	return {};
}

void Animator::Play(const std::string &stateName)
{
	Bind();
	const int index = bound ? bound->FindState(stateName) : -1;
	if(index < 0)
	{
		Log::Error("Animator: Play of an unknown state \"" + stateName + "\" on '" + Object().Path() + "'");
		return;
	}
	Enter(index, 0);
}

void Animator::Advance(float dt)
{
	if(!Bind())
		return;
	// The controller and its clips stay alive until the pose is written.
	const std::shared_ptr<AnimatorController> running = bound;
	const AnimatorController &c = *running;

	// Bind returned true, so current is a valid index here.
	const AnimatorStateDef &state = c.states[current];
	const double from = time;
	time += static_cast<double>(dt) * state.speed;
	// Events are queued before a transition can change the state, so a state being left still
	// delivers those it crossed in its last step.
	mixer.CollectEvents(state.clip, from, time, state.loop);
	if(previous >= 0)
	{
		const AnimatorStateDef &old = c.states[previous];
		const double oldFrom = previousTime;
		previousTime += static_cast<double>(dt) * old.speed;
		mixer.CollectEvents(old.clip, oldFrom, previousTime, old.loop);
		fadeElapsed += dt;
		// Ending the fade here also means that a fade still running has a duration above 0, which
		// the division below relies on.
		if(fadeElapsed >= fadeDuration)
			previous = -1;
	}

	// Tested after the clocks moved, so an exit time reached in this very step already counts.
	const int taken = NextTransition();
	if(taken >= 0)
		Enter(c.transitions[taken].to, c.transitions[taken].duration);

	mixer.Clear();
	// With a 0.25 s fade, 0.1 s in, the new state weighs 0.4 and the old one 0.6. A fade begun in
	// this step has elapsed 0, so the new clip weighs 0 and this frame still shows the old state's
	// pose.
	const float fadeIn = previous >= 0 ? std::clamp(fadeElapsed / fadeDuration, 0.f, 1.f) : 1.f;
	if(previous >= 0 && c.states[previous].clip)
	{
		const AnimatorStateDef &old = c.states[previous];
		mixer.Add(old.clip, AnimationClip::WrapTime(previousTime, old.clip->length, old.loop), 1.f - fadeIn);
	}
	const AnimatorStateDef &now = c.states[current];
	if(now.clip)
		mixer.Add(now.clip, AnimationClip::WrapTime(time, now.clip->length, now.loop), fadeIn);
	mixer.Apply(Object());
	// Events go last, once the pose is written: the operations they call may play another state or
	// set parameters on this animator.
	mixer.FireEvents(Object());
}

void Animator::OnEnable()
{
	GetWorld().System<AnimationSystem>().Add(*this);
}

void Animator::OnDisable()
{
	if(AnimationSystem *system = GetWorld().FindSystem<AnimationSystem>())
		system->Remove(*this);
}

bool Animator::Bind()
{
	// Compares pointers, so editing the same controller in place does not restart the machine or
	// refill the values.
	if(controller != bound)
	{
		bound = controller;
		values.clear();
		current = -1;
		previous = -1;
		time = 0;
		if(bound)
		{
			for(const AnimatorParameter &p : bound->parameters)
				values.push_back(p.defaultValue);
			if(!bound->states.empty())
				current = std::clamp(bound->defaultState, 0, static_cast<int>(bound->states.size()) - 1);
		}
	}
	return bound && current >= 0 && static_cast<size_t>(current) < bound->states.size();
}

int Animator::NextTransition() const
{
	// Two passes: a transition from the current state wins over one from any state, even if the
	// latter is declared earlier.
	const std::vector<AnimatorTransition> &transitions = bound->transitions;
	for(size_t i = 0; i < transitions.size(); ++i)
		if(transitions[i].from == current && Holds(transitions[i]))
			return static_cast<int>(i);
	for(size_t i = 0; i < transitions.size(); ++i)
		if(transitions[i].from == AnimatorController::AnyState && transitions[i].to != current && Holds(transitions[i]))
			return static_cast<int>(i);
	return -1;
}

bool Animator::Holds(const AnimatorTransition &transition) const
{
	if(transition.to < 0 || static_cast<size_t>(transition.to) >= bound->states.size())
		return false;
	// Conditions are joined by "and"; an empty list passes, leaving the exit time to decide.
	for(const AnimatorCondition &condition : transition.conditions)
	{
		const int index = bound->FindParameter(condition.parameter);
		if(index < 0 || values[index] != condition.value)
			return false;
	}
	// The time is not wrapped: on a 2 s clip, an exit time of 0.75 holds from 1.5 s and one of 2.5
	// from 5 s, in the third round of a loop.
	if(transition.exitTime)
		return time / StateLength(bound->states[current]) >= *transition.exitTime;
	return true;
}

void Animator::Enter(int state, float duration)
{
	// Entering during a fade drops the state that was fading out: the one current until now takes
	// its place at full weight. A state may also fade into itself, as the two clocks are separate.
	if(duration > 0 && current >= 0)
	{
		previous = current;
		previousTime = time;
		fadeElapsed = 0;
		fadeDuration = duration;
	}
	else
		previous = -1;
	current = state;
	time = 0;
}

AnimatorStateInfo Animator::Info(const AnimatorController &c, int state, double stateTime) const
{
	const AnimatorStateDef &def = c.states[state];
	AnimatorStateInfo info;
	info.name = def.name;
	info.length = StateLength(def);
	info.normalizedTime = static_cast<float>(stateTime / info.length);
	info.loop = def.loop;
	return info;
}

float Animator::StateLength(const AnimatorStateDef &state)
{
	return state.clip && state.clip->length > 0 ? state.clip->length : 1.f;
}

void Animator::CheckContent(ContentCheck &check) const
{
	if(!controller)
		return;
	for(const AnimatorStateDef &state : controller->states)
		if(state.clip)
			CheckClipPaths(*state.clip, Object(), check, "/controller");
}

} // namespace eng
