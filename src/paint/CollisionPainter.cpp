/*
 * Contact points become splats queued on the touched object's PaintTarget, which draws them later
 * in its own frame update.
 */
#include "paint/CollisionPainter.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "paint/PaintTarget.h"

namespace wl {

void CollisionPainter::Describe(eng::TypeBuilder<CollisionPainter> &t)
{
	t.Field("brush", &CollisionPainter::brush);
	t.Field("RandomChannel", &CollisionPainter::RandomChannel);
}
ENG_DEFINE_COMPONENT(CollisionPainter)

void CollisionPainter::HandleCollision(const eng::Collision &collision)
{
	eng::Collider *other = collision.collider.Get();
	if(!other)
		return;
	for(const eng::ContactPoint &contact : collision.contacts)
	{
		PaintTarget *target = other->Object().GetComponent<PaintTarget>();
		if(!target)
			continue;
		// The draw is written into the component's own brush, so the last random channel stays
		// there once RandomChannel is switched off.
		if(RandomChannel)
			brush.splatChannel = GetWorld().GetRandom().Range(0, 4);
		PaintTarget::PaintObject(target, contact.point, contact.normal, brush);
	}
}

} // namespace wl
