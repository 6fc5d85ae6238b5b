// ShowEffect: effect hooks for clip events and buttons: show the current
// level's win effect, or the effect object this component names.
#pragma once

#include "engine/core/Component.h"

namespace wl {

class ShowEffect : public eng::Component {
	ENG_COMPONENT(ShowEffect, eng::Component)
public:
	eng::Ref<eng::SceneObject> _effect;

	// Shows the _winEffect of the game controller's current level copy (content events).
	void ShowWinEffect();
	// Shows _effect (content events).
	void ShowThisEffect();
};

} // namespace wl
