// HoleMaskPanel: drives a ring (the CircleImage on its direct child
// "HoleMask") whose opening, the hole, closes around a point. A scale s
// stands for the ring thickness s x the child's radius: 0 is no ring, 1 a
// closed hole. DoScaleTo moves the ring's centre and animates its thickness
// linearly to the target scale over a duration, starting from whatever
// thickness the ring has; the last frame lands exactly on the target and
// calls the completion action. One panel per scene, published in its world (Instance).
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "guide/holemask/CircleImage.h"

#include <glm/glm.hpp>

#include <functional>

namespace wl {

class HoleMaskPanel : public eng::Component {
	ENG_COMPONENT(HoleMaskPanel, eng::Component)
public:
	// The panel published in `world`, or null.
	static HoleMaskPanel *Instance(const eng::World &world);

	eng::Ref<eng::RectTransform> _holeMaskRect;
	eng::Ref<CircleImage> _circleImage;
	float _fullThickness = 0;
	std::function<void()> _onComplete;
	bool _isInScaleTween = false;
	float _targetThickness = 0;
	float _duration = 0;
	float _speed = 0;

	// Sets the thickness for fromScale at once, then animates as DoScaleTo.
	HoleMaskPanel &DoScaleFromTo(glm::vec2 anchorPos, float fromScale, float toScale, float duration);
	// Puts the ring's centre at anchorPos and animates its thickness to
	// toScale over duration seconds (a duration of 0 or less never runs).
	HoleMaskPanel &DoScaleTo(glm::vec2 anchorPos, float toScale, float duration);
	// The action to call when an animation ends; replaces the previous one, kept for later animations.
	HoleMaskPanel &OnComplete(std::function<void()> action);

	void OnCreate() override;
	void OnFrame() override;
};

} // namespace wl
