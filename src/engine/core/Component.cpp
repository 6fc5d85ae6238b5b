/*
 * Passes a component's enabling and its sequences on to the world its object belongs to, and
 * copies declared fields from one component to another.
 */
#include "engine/core/Component.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace eng {

Component::~Component() = default;

const TypeInfo &Component::StaticTypeInfo()
{
	static const TypeInfo info = [] {
		TypeInfo i;
		i.name = "Component";
		i.isComponent = true;
		return i;
	}();
	return info;
}

World &Component::GetWorld() const
{
	return object->GetWorld();
}

void Component::SetEnabled(bool value)
{
	if(enabled == value)
		return;
	// Stored before the world is told, so IsActiveAndEnabled already uses the new value during
	// that call.
	enabled = value;
	object->GetWorld().OnEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const
{
	return enabled && !IsDestroyed() && object->ActiveInHierarchy() && !object->IsTemplate();
}

SequenceHandle Component::StartSequence(Sequence sequence)
{
	return object->GetWorld().StartSequence(*this, std::move(sequence));
}

void Component::StopAllSequences()
{
	object->GetWorld().StopSequences(*this);
}

void CopyFields(const TypeInfo &info, Component &dst, const Component &src, const CloneMap &map)
{
	for(const FieldInfo *f : info.AllFields())
	{
		// Copy comes first: remap then rewrites the references just taken over from src.
		f->copy(&dst, &src);
		f->remap(&dst, map);
	}
	// Goes through SetEnabled so that a changed flag reaches the world; dst must already have its
	// object by then.
	dst.SetEnabled(src.Enabled());
}

} // namespace eng
