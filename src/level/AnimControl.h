// AnimControl: an animator hook for clip events and buttons: AnimPlay sets
// the boolean parameter named _paraText of _anim.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

#include <string>

namespace wl {

class AnimControl : public eng::Component {
	ENG_COMPONENT(AnimControl, eng::Component)
public:
	eng::Ref<eng::Animator> _anim;
	std::string _paraText;

	// Sets the parameter _paraText of _anim to true (content events).
	void AnimPlay();
	// Reports a missing animator.
	void CheckContent(eng::ContentCheck &check) const override;
};

} // namespace wl
