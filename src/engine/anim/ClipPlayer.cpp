/*
 * Keeps one state per clip name and turns the enabled ones into a pose and event calls through a
 * mixer. Playing, fading and stopping only edit the states; Advance is what moves time and weights
 * on, and it alone collects and fires events. Lookups that must know the clips in the public
 * fields run SyncStates first, since those fields can change without notice. AnimationSystem is
 * told of the player while it is enabled.
 */
#include "engine/anim/ClipPlayer.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace eng {

ENG_DEFINE_COMPONENT(ClipPlayer)

void ClipPlayer::Describe(TypeBuilder<ClipPlayer> &t)
{
	t.Field("clip", &ClipPlayer::clip);
	t.Field("clips", &ClipPlayer::clips);
	t.Field("playAutomatically", &ClipPlayer::playAutomatically);
	// The cast picks the overload without arguments, as Play and Stop each have two.
	t.Operation("Play", static_cast<void (ClipPlayer::*)()>(&ClipPlayer::Play));
	t.Operation("Stop", static_cast<void (ClipPlayer::*)()>(&ClipPlayer::Stop));
	t.Operation("PlayState", &ClipPlayer::PlayState);
	t.Operation("CrossFadeState", &ClipPlayer::CrossFadeState);
	t.Operation("PauseState", &ClipPlayer::PauseState);
	t.Operation("ResumeState", &ClipPlayer::ResumeState);
}

void ClipPlayer::AddClip(std::shared_ptr<AnimationClip> newClip, const std::string &name)
{
	if(!newClip)
	{
		Log::Error("ClipPlayer: AddClip without a clip (state \"" + name + "\" on '" + Object().Path() + "')");
		return;
	}
	SyncStates();
	if(AnimationState *state = Find(name))
	{
		if(state->clip != newClip)
		{
			// Only clip and time change, so a state that is playing goes on with the new clip from
			// its start, at the same weight and speed.
			state->clip = std::move(newClip);
			state->time = 0;
		}
		return;
	}
	auto state = std::make_unique<AnimationState>();
	state->name = name;
	state->clip = std::move(newClip);
	states.push_back(std::move(state));
}

void ClipPlayer::Play()
{
	if(!clip)
	{
		Log::Error("ClipPlayer: Play() without a default clip on '" + Object().Path() + "'");
		return;
	}
	Play(clip->name);
}

void ClipPlayer::Play(const std::string &name)
{
	SyncStates();
	AnimationState *state = FindOrReport(name, "Play");
	if(!state)
		return;
	for(const auto &other : states)
		if(other.get() != state && other->enabled)
			StopState(*other);
	state->enabled = true;
	state->weight = 1;
	state->fadeTarget = 1;
	state->fadeRate = 0;
	state->stopWhenFaded = false;
}

void ClipPlayer::CrossFade(const std::string &name, float fadeLength)
{
	// Written as a negation so that a NaN length also takes the immediate Play.
	if(!(fadeLength > 0))
	{
		Play(name);
		return;
	}
	SyncStates();
	AnimationState *state = FindOrReport(name, "CrossFade");
	if(!state)
		return;
	for(const auto &other : states)
		if(other.get() != state && other->enabled)
		{
			// Each fade takes the whole fade length, whatever weight it starts from.
			other->fadeTarget = 0;
			// From weight 0.5 over 0.25 seconds the rate is 2 a second. The floor keeps the rate
			// above 0 for a state already at weight 0: Advance skips a rate of 0 and would never
			// stop it.
			other->fadeRate = std::max(other->weight, 1e-6f) / fadeLength;
			other->stopWhenFaded = true;
		}
	// A state still playing keeps its weight, so one caught while fading out turns back without a
	// jump.
	if(!state->enabled)
		state->weight = 0;
	state->enabled = true;
	state->fadeTarget = 1;
	state->fadeRate = std::max(1.f - state->weight, 1e-6f) / fadeLength;
	state->stopWhenFaded = false;
}

bool ClipPlayer::IsPlaying() const
{
	return std::any_of(states.begin(), states.end(), [](const auto &s) { return s->enabled; });
}

bool ClipPlayer::IsPlaying(const std::string &name) const
{
	const AnimationState *state = Find(name);
	return state && state->enabled;
}

void ClipPlayer::Stop()
{
	for(const auto &state : states)
		StopState(*state);
}

void ClipPlayer::Stop(const std::string &name)
{
	SyncStates();
	if(AnimationState *state = FindOrReport(name, "Stop"))
		StopState(*state);
}

AnimationState *ClipPlayer::GetState(const std::string &name)
{
	SyncStates();
	return FindOrReport(name, "GetState");
}

std::vector<AnimationState *> ClipPlayer::States()
{
	SyncStates();
	std::vector<AnimationState *> out;
	for(const auto &state : states)
		out.push_back(state.get());
	return out;
}

void ClipPlayer::Sample()
{
	SyncStates();
	mixer.Clear();
	for(const auto &state : states)
		if(state->enabled && state->clip)
			mixer.Add(state->clip, state->clip->WrapTime(state->time), state->weight);
	mixer.Apply(Object());
}

void ClipPlayer::PauseState(const std::string &name)
{
	SyncStates();
	// The state stays enabled, so its pose is still mixed each frame and a running fade goes on.
	if(AnimationState *state = FindOrReport(name, "PauseState"))
		state->speed = 0;
}

void ClipPlayer::ResumeState(const std::string &name)
{
	SyncStates();
	if(AnimationState *state = FindOrReport(name, "ResumeState"))
		state->speed = 1;
}

void ClipPlayer::Advance(float dt)
{
	SyncStates();
	mixer.Clear();
	// By index: steps below may add states.
	for(size_t i = 0; i < states.size(); ++i)
	{
		AnimationState &state = *states[i];
		state.ending = false;
		if(!state.enabled || !state.clip)
			continue;
		const AnimationClip &stateClip = *state.clip;
		const bool loop = stateClip.wrap == ClipWrap::Loop;
		const float from = state.time;
		// A looping time is kept unwrapped: at length 2, a step from 1.9 to 2.1 poses the clip at
		// 0.1, while CollectEvents still sees that the end was crossed.
		float to = from + dt * state.speed;
		bool end = false;
		if(!loop)
		{
			// The inner max keeps the upper bound from falling below 0, which std::clamp does not
			// allow.
			to = std::clamp(to, 0.f, std::max(stateClip.length, 0.f));
			// The end depends on the direction of play, so a paused state (speed 0) does not end
			// here even when it stands at the end.
			if(stateClip.wrap == ClipWrap::Once)
				end = (state.speed > 0 && to >= stateClip.length) || (state.speed < 0 && to <= 0);
		}
		if(state.fadeRate > 0)
		{
			const float step = state.fadeRate * dt;
			// Lands exactly on the target when the step would reach or pass it: weight 0.1 with a
			// step of 0.15 becomes 0, not -0.05.
			if(std::abs(state.fadeTarget - state.weight) <= step)
			{
				state.weight = state.fadeTarget;
				state.fadeRate = 0;
				end = end || (state.stopWhenFaded && state.weight <= 0);
			}
			else
				state.weight += state.fadeTarget > state.weight ? step : -step;
		}
		state.time = to;
		mixer.Add(state.clip, stateClip.WrapTime(to), state.weight);
		mixer.CollectEvents(state.clip, from, to, loop);
		state.ending = end;
	}
	mixer.Apply(Object());
	// Stopping comes before the events fire, so an event that plays an ended clip again is not
	// undone by this loop.
	for(size_t i = 0; i < states.size(); ++i)
		if(states[i]->ending)
			StopState(*states[i]);
	mixer.FireEvents(Object());
}

void ClipPlayer::OnEnable()
{
	GetWorld().System<AnimationSystem>().Add(*this);
	// Room for mixing every clip at once, taken now rather than in the frame a clip first plays.
	SyncStates();
	size_t curves = 0, events = 0;
	for(const auto &state : states)
		if(state->clip)
		{
			curves += state->clip->curves.size();
			events += state->clip->events.size();
		}
	mixer.Reserve(states.size(), curves, events);
	if(playAutomatically && clip)
		Play();
}

// The states are left alone: they stay enabled and keep their times, so a player enabled again
// carries on from there.
void ClipPlayer::OnDisable()
{
	if(AnimationSystem *system = GetWorld().FindSystem<AnimationSystem>())
		system->Remove(*this);
}

// Only adds states. The first clip to claim a name keeps it, the default clip before the list, and
// a clip taken out of the fields keeps its state. States are held by pointer, so those handed out
// by GetState stay valid as the list grows.
void ClipPlayer::SyncStates()
{
	auto ensure = [this](const std::shared_ptr<AnimationClip> &c) {
		if(c && !Find(c->name))
		{
			auto state = std::make_unique<AnimationState>();
			state->name = c->name;
			state->clip = c;
			states.push_back(std::move(state));
		}
	};
	ensure(clip);
	for(const auto &c : clips)
		ensure(c);
}

AnimationState *ClipPlayer::Find(const std::string &name) const
{
	for(const auto &state : states)
		if(state->name == name)
			return state.get();
	return nullptr;
}

AnimationState *ClipPlayer::FindOrReport(const std::string &name, const char *operation)
{
	AnimationState *state = Find(name);
	if(!state)
		Log::Error(std::string("ClipPlayer: ") + operation + " of an unknown state \"" + name + "\" on '" +
			Object().Path() + "'");
	return state;
}

// Speed is not reset, so a paused state that is stopped and played again stays at speed 0 until it
// is resumed.
void ClipPlayer::StopState(AnimationState &state)
{
	state.enabled = false;
	state.time = 0;
	state.weight = 0;
	state.fadeRate = 0;
	state.stopWhenFaded = false;
	state.ending = false;
}

void ClipPlayer::CheckContent(ContentCheck &check) const
{
	if(clip)
		CheckClipPaths(*clip, Object(), check, "/clip");
	for(size_t i = 0; i < clips.size(); ++i)
		if(clips[i])
			CheckClipPaths(*clips[i], Object(), check, "/clips/" + std::to_string(i));
}

} // namespace eng
