// WorldInstance<T>: the one T a world publishes, such as its game controller,
// its HUD or an interface one of them implements. A component (or scene
// object) publishes itself in its own world, usually on creation, replacing
// the one before; code finds it through a world, so two worlds in one
// process never see each other's. The slot keeps a Ref to the object, so
// once that is destroyed it reads as none, and it goes away with its world.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/World.h"

#include <type_traits>

namespace eng {

template <class T>
class WorldInstance : public WorldSystem {
public:
	explicit WorldInstance(World &) {}

	// Publishes `object` (a component or scene object that is a T) in its world.
	template <class C>
	static void Set(C &object)
	{
		static_assert(std::is_base_of_v<EngineObject, C> && std::is_base_of_v<T, C>);
		WorldInstance &slot = object.GetWorld().template System<WorldInstance>();
		slot.owner = &object;
		slot.object = &object;
	}

	// The T published in `world`; null when none was, or once it is destroyed.
	static T *Find(const World &world)
	{
		const WorldInstance *slot = world.FindSystem<WorldInstance>();
		return slot && slot->owner ? slot->object : nullptr;
	}
	// The same, where there must be one: throws MissingReference, as a null Ref does, when there is none.
	static T &Get(const World &world)
	{
		T *found = Find(world);
		if(!found)
			throw MissingReference("reference is null");
		return *found;
	}

private:
	Ref<EngineObject> owner;
	T *object = nullptr;
};

} // namespace eng
