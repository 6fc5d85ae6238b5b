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
	std::vector<Slot> slots = std::vector<Slot>(1);
	std::vector<uint32_t> freeSlots;
	size_t live = 0;
};
Registry &TheRegistry()
{
	static Registry registry;
	return registry;
}
} // namespace

EngineObject::EngineObject()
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
	slot.object = this;
	slot.alive = true;
	id = ObjectId{index, slot.generation};
	++r.live;
}

EngineObject::~EngineObject()
{
	Registry &r = TheRegistry();
	Slot &slot = r.slots[id.index];
	if(slot.alive)
		--r.live;
	slot.object = nullptr;
	slot.alive = false;
	++slot.generation;
	r.freeSlots.push_back(id.index);
}

bool EngineObject::IsDestroyed() const
{
	return !TheRegistry().slots[id.index].alive;
}

void EngineObject::MarkDestroyed()
{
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
