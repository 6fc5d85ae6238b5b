#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"

#include <algorithm>

namespace eng {

void AnimationSystem::Add(ClipPlayer &player)
{
	Remove(player);
	entries.push_back({Ref<ClipPlayer>(&player), nullptr});
}

void AnimationSystem::Add(Animator &animator)
{
	Remove(animator);
	entries.push_back({nullptr, Ref<Animator>(&animator)});
}

void AnimationSystem::Remove(Component &component)
{
	const ObjectId id = component.Id();
	std::erase_if(entries, [id](const Entry &e) { return e.player.RawId() == id || e.animator.RawId() == id; });
}

void AnimationSystem::Tick(FramePhase phase)
{
	if(phase != FramePhase::Animation)
		return;
	const float dt = world.DeltaTime();
	// A copy (into kept capacity): steps and events may enable, disable or destroy players.
	ticking.assign(entries.begin(), entries.end());
	for(const Entry &entry : ticking)
	{
		if(ClipPlayer *player = entry.player.Get())
		{
			if(player->IsActiveAndEnabled())
				world.Guarded("animation", player, [&] { player->Advance(dt); });
		}
		else if(Animator *animator = entry.animator.Get())
		{
			if(animator->IsActiveAndEnabled())
				world.Guarded("animation", animator, [&] { animator->Advance(dt); });
		}
	}
	// Destroyed ones were removed through OnComponentDestroyed; drop any stale ids left by a freed slot.
	std::erase_if(entries, [](const Entry &e) { return !e.player && !e.animator; });
}

} // namespace eng
