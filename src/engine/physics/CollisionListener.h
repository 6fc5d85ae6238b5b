// CollisionListener: an interface a component adds beside eng::Component to
// hear about the touches of the colliders on its own scene object. After
// every physics step the physics system tells each active, enabled listener
// on either object of a touching pair: OnCollisionBegin in the step in which
// the two start touching, OnCollisionContinue in every later step while
// they still touch (steps in which every body of the pair sleeps are left
// out). A pair that stops touching and touches again begins again. The
// Collision lives only during the call.
#pragma once

namespace eng {

struct Collision;

class CollisionListener {
public:
	virtual ~CollisionListener() = default;
	virtual void OnCollisionBegin(const Collision &) {}
	virtual void OnCollisionContinue(const Collision &) {}
};

} // namespace eng
