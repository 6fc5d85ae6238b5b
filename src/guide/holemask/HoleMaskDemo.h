// HoleMaskDemo: a tap anywhere opens the hole fully and closes it around
// `target` to 5 % of the ring's radius in 0.8 s, then logs "TweenComplete".
// The target and the panel's "HoleMask" child must share a parent space.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

#include <functional>

namespace wl {

class HoleMaskDemo : public eng::Component {
	ENG_COMPONENT(HoleMaskDemo, eng::Component)
public:
	eng::Ref<eng::RectTransform> target;

	void OnCreate() override;
	void OnFrame() override;

private:
	std::function<void()> onTweenComplete; // made once, handed to every animation
};

} // namespace wl
