/*
 * Content events reach Show, Hide and Toggle by the names given in Describe; each asks TargetFor
 * for the object and does nothing more when it gets null.
 */
#include "engine/core/ObjectSwitch.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace eng {

void ObjectSwitch::Describe(TypeBuilder<ObjectSwitch> &t)
{
	t.Field("target", &ObjectSwitch::target);
	t.Operation("Show", &ObjectSwitch::Show);
	t.Operation("Hide", &ObjectSwitch::Hide);
	t.Operation("Toggle", &ObjectSwitch::Toggle);
}
ENG_DEFINE_COMPONENT(ObjectSwitch)

SceneObject *ObjectSwitch::Target() const
{
	// The raw id tells a target that was never set from one since destroyed; Get() gives null for
	// both.
	if(target.RawId().IsNone())
		return &Object();
	return target.Get();
}

SceneObject *ObjectSwitch::TargetFor(const char *operation) const
{
	SceneObject *o = Target();
	if(!o)
		Log::Error(
			std::string("ObjectSwitch.") + operation + ": the target of '" + Object().Path() + "' has been destroyed");
	return o;
}

void ObjectSwitch::Show()
{
	if(SceneObject *o = TargetFor("Show"))
		o->SetActive(true);
}

void ObjectSwitch::Hide()
{
	if(SceneObject *o = TargetFor("Hide"))
		o->SetActive(false);
}

void ObjectSwitch::Toggle()
{
	if(SceneObject *o = TargetFor("Toggle"))
		o->SetActive(!o->ActiveSelf());
}

} // namespace eng
