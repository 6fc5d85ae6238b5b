// CollisionPainter: paints where its body touches a target. When a touch
// begins and in every physics step while it lasts, each contact point of the
// touch stamps a splat of brush on the other collider's PaintTarget (if it
// has one), at the point and along the contact normal (out of the target's
// surface). With RandomChannel each splat takes a random channel 0 to 3.
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/CollisionListener.h"
#include "paint/Brush.h"

namespace wl {

class CollisionPainter : public eng::Component, public eng::CollisionListener {
	ENG_COMPONENT(CollisionPainter, eng::Component)
public:
	Brush brush;
	bool RandomChannel = false;

	void OnCollisionBegin(const eng::Collision &collision) override { HandleCollision(collision); }
	void OnCollisionContinue(const eng::Collision &collision) override { HandleCollision(collision); }
	// Paints every contact point of the touch.
	void HandleCollision(const eng::Collision &collision);
};

} // namespace wl
