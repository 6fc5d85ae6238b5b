/*
 * Keeps a table of slots, one for each object, and hands out ids that point into it. Construction
 * takes a slot, destruction frees it under the next generation, and Lookup accepts an id only
 * while its slot is alive and both generations match. The table, free list and live count are
 * shared by all objects.
 */
#include "engine/core/Object.h"

#include <vector>

namespace eng {

namespace {
struct Slot {
	EngineObject *object = nullptr;
	uint32_t generation = 1;
	bool alive = false;
};
struct Registry {
	// Slot 0 is filled from the start, so real indices begin at 1.
	std::vector<Slot> slots = std::vector<Slot>(1);
	std::vector<uint32_t> freeSlots;
	size_t live = 0;
};
Registry &TheRegistry()
{
	static Registry registry;
	return registry;
}

// A slot for a new object, and its id.
ObjectId TakeSlot(EngineObject *object)
{
	Registry &r = TheRegistry();
	uint32_t index;
	if(!r.freeSlots.empty())
	{
		index = r.freeSlots.back();
		r.freeSlots.pop_back();
	}
	else
	{
		index = static_cast<uint32_t>(r.slots.size());
		r.slots.emplace_back();
	}
	Slot &slot = r.slots[index];
	slot.object = object;
	slot.alive = true;
	++r.live;
	return ObjectId{index, slot.generation};
}

// Frees an object's slot: a later object in it gets the next generation.
void GiveBackSlot(ObjectId id)
{
	Registry &r = TheRegistry();
	Slot &slot = r.slots[id.index];
	// MarkDestroyed may already have taken this object off the count.
	if(slot.alive)
		--r.live;
	slot.object = nullptr;
	slot.alive = false;
	++slot.generation;
	r.freeSlots.push_back(id.index);
}
} // namespace

EngineObject::EngineObject() : id(TakeSlot(this)) {}

EngineObject::~EngineObject()
{
	GiveBackSlot(id);
}

void EngineObject::Renew()
{
	// The slot just freed is the next one taken, so id {5, 1} becomes {5, 2}.
	GiveBackSlot(id);
	id = TakeSlot(this);
	destroyed = false;
}

void EngineObject::MarkDestroyed()
{
	destroyed = true;
	Slot &slot = TheRegistry().slots[id.index];
	if(slot.alive)
	{
		slot.alive = false;
		--TheRegistry().live;
	}
}

EngineObject *EngineObject::Lookup(ObjectId id)
{
	if(id.IsNone())
		return nullptr;
	Registry &r = TheRegistry();
	if(id.index >= r.slots.size())
		return nullptr;
	const Slot &slot = r.slots[id.index];
	return (slot.alive && slot.generation == id.generation) ? slot.object : nullptr;
}

size_t EngineObject::LiveCount()
{
	return TheRegistry().live;
}

} // namespace eng
