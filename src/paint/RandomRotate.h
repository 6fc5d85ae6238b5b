// RandomRotate: jitters its object every frame: a turn of a random angle in
// [-range, range] degrees about its up axis, then another about its right axis.
#pragma once

#include "engine/core/Component.h"

namespace wl {

class RandomRotate : public eng::Component {
	ENG_COMPONENT(RandomRotate, eng::Component)
public:
	float range = 10.f;

	void OnFrame() override;
};

} // namespace wl
