// Button: a UI element that runs handlers when it is clicked — a press and
// a release over it (see UISystem). Content wires onClick to operations of
// components; code adds its own listeners. Click runs the content event
// first, then the code listeners in the order they were added; a handler
// that fails is logged and the others still run.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

#include <functional>
#include <vector>

namespace eng {

class Graphic;

class Button : public Component {
	ENG_COMPONENT(Button, Component)
public:
	bool interactable = true;
	Ref<Graphic> targetGraphic; // the graphic that shows the button (content)
	ContentEvent onClick;       // calls set in content

	// Code listeners: added in order; RemoveAllListeners drops them all but leaves onClick alone.
	void AddListener(std::function<void()> listener);
	void RemoveAllListeners();
	size_t ListenerCount() const { return listeners.size(); }

	// Interactable, enabled and on an active object: a click would count.
	bool IsInteractable() const;
	// Runs onClick, then the listeners as they were when the click began.
	void Click();

private:
	std::vector<std::function<void()>> listeners;
};

} // namespace eng
