/*
 * Turns particle hits into paint. The first frame looks up the emitter on the same object, and
 * each collision callback then asks it for the hits on one collider and stamps them on that
 * collider's target.
 */
#include "paint/ParticlePainter.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "paint/PaintTarget.h"

namespace wl {

void ParticlePainter::Describe(eng::TypeBuilder<ParticlePainter> &t)
{
	t.Field("brush", &ParticlePainter::brush);
	t.Field("RandomChannel", &ParticlePainter::RandomChannel);
}
ENG_DEFINE_COMPONENT(ParticlePainter)

void ParticlePainter::OnFirstFrame()
{
	part = Object().GetComponent<eng::ParticleEmitter>();
	collisionEvents.clear();
}

void ParticlePainter::OnParticleCollision(eng::Collider &other)
{
	PaintTarget *target = other.Object().GetComponent<PaintTarget>();
	if(!target)
		return;
	// The upper bound is exclusive. The chosen channel stays in brush after the call.
	if(RandomChannel)
		brush.splatChannel = GetWorld().GetRandom().Range(0, 4);
	eng::ParticleEmitter *emitter = part.Get();
	if(!emitter)
		return;
	emitter->CollisionEvents(other, collisionEvents);
	for(const eng::ParticleCollisionEvent &e : collisionEvents)
		PaintTarget::PaintObject(target, e.intersection, e.normal, brush);
}

} // namespace wl
