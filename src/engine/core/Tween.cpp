/*
 * Keeps a list of running tweens and moves each one along once per Advance call, writing the
 * interpolated vector into its scene object. Move, LocalMove and Scale funnel into Start, which
 * records the start value and appends. Kill and Advance mark entries dead and share the advancing
 * flag: while a pass runs, entries are only marked, and they are erased when it ends.
 */
#include "engine/core/Tween.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <cstdint>
#include <tweeny/easing.h>

#include <algorithm>

namespace eng {

float TweenManager::Evaluate(Ease ease, float t)
{
	// Only the input is clamped. OutBack may still return more than 1, which is its overshoot.
	t = std::clamp(t, 0.f, 1.f);
	using namespace tweeny;
	switch(ease)
	{
		case Ease::Linear: return easing::linear.run(t, 0.f, 1.f);
		case Ease::OutQuad: return easing::quadraticOut.run(t, 0.f, 1.f);
		case Ease::InQuad: return easing::quadraticIn.run(t, 0.f, 1.f);
		case Ease::InOutQuad: return easing::quadraticInOut.run(t, 0.f, 1.f);
		case Ease::OutCubic: return easing::cubicOut.run(t, 0.f, 1.f);
		case Ease::OutBack: return easing::backOut.run(t, 0.f, 1.f);
		case Ease::InOutSine: return easing::sinusoidalInOut.run(t, 0.f, 1.f);
	}
	return t;
}

TweenManager::TweenManager()
{
	tweens.reserve(64);
	finished.reserve(64);
}

TweenHandle TweenManager::Move(SceneObject &target, const glm::vec3 &to, float duration, Callback onComplete, Ease ease)
{
	return Start(TweenProperty::Position, target, to, duration, std::move(onComplete), ease);
}

TweenHandle TweenManager::LocalMove(SceneObject &target, const glm::vec3 &to, float duration, Callback onComplete,
	Ease ease)
{
	return Start(TweenProperty::LocalPosition, target, to, duration, std::move(onComplete), ease);
}

TweenHandle TweenManager::Scale(SceneObject &target, const glm::vec3 &to, float duration, Callback onComplete,
	Ease ease)
{
	return Start(TweenProperty::LocalScale, target, to, duration, std::move(onComplete), ease);
}

TweenHandle TweenManager::Start(TweenProperty property, SceneObject &target, const glm::vec3 &to, float duration,
	Callback onComplete, Ease ease)
{
	if(target.IsDestroyed())
	{
		Log::Warning("Tween not started: its target '" + target.Name() + "' was destroyed");
		// The empty handle has id 0, which no tween gets since ids start at 1, so killing it
		// returns false.
		return {};
	}
	Tween t;
	t.id = nextId++;
	t.property = property;
	t.target = &target;
	switch(property)
	{
		case TweenProperty::Position: t.from = target.Position(); break;
		case TweenProperty::LocalPosition: t.from = target.LocalPosition(); break;
		case TweenProperty::LocalScale: t.from = target.LocalScale(); break;
	}
	t.to = to;
	t.duration = duration;
	t.ease = ease;
	t.onComplete = std::move(onComplete);
	tweens.push_back(std::move(t));
	return {tweens.back().id};
}

int TweenManager::Kill(const SceneObject &target)
{
	int n = 0;
	for(Tween &t : tweens)
		if(!t.dead && t.target.RawId() == target.Id())
		{
			t.dead = true;
			++n;
		}
	// A completion may call this during Advance, where erasing would shift the entries the loop
	// still has to visit.
	if(!advancing)
		std::erase_if(tweens, [](const Tween &t) { return t.dead; });
	return n;
}

bool TweenManager::Kill(TweenHandle handle)
{
	for(Tween &t : tweens)
		if(t.id == handle.id && !t.dead)
		{
			t.dead = true;
			if(!advancing)
				std::erase_if(tweens, [](const Tween &x) { return x.dead; });
			return true;
		}
	return false;
}

bool TweenManager::IsTweening(const SceneObject &target) const
{
	for(const Tween &t : tweens)
		if(!t.dead && t.target.RawId() == target.Id())
			return true;
	return false;
}

void TweenManager::Advance(float dt)
{
	advancing = true;
	// Tweens created by completions of this pass are not advanced until the next frame.
	const size_t count = tweens.size();
	for(size_t i = 0; i < count; ++i)
	{
		if(tweens[i].dead)
			continue;
		SceneObject *target = tweens[i].target.Get();
		if(!target)
		{
			tweens[i].dead = true;
			continue;
		}
		// Entries are reached by index throughout, since a reference would dangle once a
		// completion grows the vector.
		tweens[i].elapsed += dt;
		// The same allowance as a timed sequence's wait: a tween of n frames ends in frame n.
		const bool done = tweens[i].elapsed + 1e-5 >= tweens[i].duration;
		// When done, the division is skipped, so a duration of 0 is fine, and the exact end value
		// is applied. Otherwise Linear from 2 to 10 at a quarter of the time gives 2 + 8 * 0.25 =
		// 4.
		const float k =
			done ? 1.f : Evaluate(tweens[i].ease, static_cast<float>(tweens[i].elapsed / tweens[i].duration));
		const glm::vec3 value = done ? tweens[i].to : tweens[i].from + (tweens[i].to - tweens[i].from) * k;
		switch(tweens[i].property)
		{
			case TweenProperty::Position: target->SetPosition(value); break;
			case TweenProperty::LocalPosition: target->SetLocalPosition(value); break;
			case TweenProperty::LocalScale: target->SetLocalScale(value); break;
		}
		if(done)
		{
			// Marked before the completion runs, so inside it IsTweening no longer counts this
			// tween and Kill does not find it.
			tweens[i].dead = true;
			// Move the callback out: a completion may start tweens and grow the vector.
			Callback complete = std::move(tweens[i].onComplete);
			if(complete)
			{
				try
				{
					complete();
				}
				catch(const std::exception &e)
				{
					Log::Error(std::string("Tween completion failed: ") + e.what());
				}
			}
		}
	}
	// Also drops what Kill marked during the pass.
	std::erase_if(tweens, [](const Tween &t) { return t.dead; });
	advancing = false;
}

} // namespace eng
