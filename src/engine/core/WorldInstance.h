// WorldInstance<T>: the one T a world publishes, such as its game controller,
// its HUD or an interface one of them implements. A component publishes
// itself in its own world (usually on creation), replacing the one before;
// code finds it through a world, so two worlds in one process never see
// each other's. The slot keeps a Ref to the component, so once that is
// destroyed it reads as none, and it goes away with its world.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace eng {

template <class T>
class WorldInstance : public WorldSystem {
public:
	explicit WorldInstance(World &) {}

	// Publishes `component` (a component that is a T) in its world.
	template <class C>
	static void Set(C &component)
	{
		static_assert(std::is_base_of_v<Component, C> && std::is_base_of_v<T, C>);
		WorldInstance &slot = component.GetWorld().template System<WorldInstance>();
		slot.owner = &component;
		slot.object = &component;
	}

	// The T published in `world`; null when none was, or once it is destroyed.
	static T *Find(const World &world)
	{
		const WorldInstance *slot = world.FindSystem<WorldInstance>();
		return slot && slot->owner ? slot->object : nullptr;
	}

private:
	Ref<Component> owner;
	T *object = nullptr;
};

} // namespace eng
