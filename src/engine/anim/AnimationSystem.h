// AnimationSystem: the world system that drives clip players and animators.
// World::System<AnimationSystem>() creates it when the first of them is
// enabled; each enabled player and animator adds itself and removes itself
// when disabled or destroyed.
//
// In FramePhase::Animation it steps every registered player and animator on
// an active object, in the order they were enabled (re-enabling moves one
// to the end): times advance by the frame's scaled game time, poses are
// applied and crossed clip events are called. A failure in one of them, or
// in one event, is logged through World::Guarded and the frame goes on.
// Those enabled during this phase take part from the next frame.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/World.h"

#include <vector>

namespace eng {

class Animator;
class ClipPlayer;
class Component;

class AnimationSystem : public WorldSystem {
public:
	explicit AnimationSystem(World &world) : world(world) {}

	// Registers a player or an animator (again: it moves to the end).
	void Add(ClipPlayer &player);
	void Add(Animator &animator);
	// Forgets a player or animator; unknown ones are ignored.
	void Remove(Component &component);
	// How many are registered.
	size_t Count() const { return entries.size(); }

	void Tick(FramePhase phase) override;
	void OnComponentDestroyed(Component &component) override { Remove(component); }

private:
	struct Entry {
		Ref<ClipPlayer> player;
		Ref<Animator> animator;
	};
	World &world;
	std::vector<Entry> entries;
	std::vector<Entry> ticking; // this frame's copy of entries
};

} // namespace eng
