// ObjectSwitch: shows, hides or toggles a scene object when a content event
// asks it to: a button that hides itself when pressed, a button that opens
// a menu. The target is the switch's own object unless content names
// another; a named target that has been destroyed is reported with a fixed
// message and nothing changes.
#pragma once

#include "engine/core/Component.h"

namespace eng {

class ObjectSwitch : public Component {
	ENG_COMPONENT(ObjectSwitch, Component)
public:
	Ref<SceneObject> target; // none: the switch's own object

	// Sets the target's own active flag (content events).
	void Show();
	void Hide();
	void Toggle();

	// The object the switch acts on, or null when a named target is gone.
	SceneObject *Target() const;

private:
	// The target, logging when a named one is gone.
	SceneObject *TargetFor(const char *operation) const;
};

} // namespace eng
