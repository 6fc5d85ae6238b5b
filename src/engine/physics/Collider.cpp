/*
 * Ties a collider's life to the physics system: enabling registers it, while disabling or
 * destruction takes it out through LeaveWorld. It also supplies the Bullet sphere sweep that
 * shapes without their own use, and error logging with the object's path.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsSystem.h"

#include <btBulletCollisionCommon.h>

namespace eng {

void Collider::Describe(TypeBuilder<Collider> &t)
{
	t.Field("isTrigger", &Collider::isTrigger);
	t.Field("bounciness", &Collider::bounciness, 0.0, 1.0);
}
ENG_DEFINE_COMPONENT(Collider)

Collider::Collider() = default;

Collider::~Collider()
{
	LeaveWorld();
}

int Collider::Layer() const
{
	return Object().Layer();
}

void Collider::OnEnable()
{
	GetWorld().System<PhysicsSystem>().Add(*this);
}

void Collider::OnDisable()
{
	LeaveWorld();
}

bool Collider::SphereSweep(const Ray &ray, float radius, float maxDistance, RaycastHit &hit) const
{
	btCollisionObject *object = bulletObject.get();
	if(!object || mode == Mode::Out)
		return false;
	// A sphere without a size is a plain ray, which the shape's own RayTest answers.
	if(radius <= 0)
		return RayTest(ray, maxDistance, placement, hit);
	btSphereShape sphere(radius);
	btTransform from, to;
	from.setIdentity();
	to.setIdentity();
	from.setOrigin(ToBullet(ray.origin));
	to.setOrigin(ToBullet(ray.origin + ray.direction * maxDistance));
	btCollisionWorld::ClosestConvexResultCallback result(from.getOrigin(), to.getOrigin());
	btCollisionWorld::objectQuerySingle(&sphere, from, to, object, object->getCollisionShape(),
		object->getWorldTransform(), result, 0);
	if(!result.hasHit())
		return false;
	hit.point = FromBullet(result.m_hitPointWorld);
	hit.normal = FromBullet(result.m_hitNormalWorld.normalized());
	// Bullet gives the hit as a fraction of the path: 0.25 of a sweep of 8 is a distance of 2.
	hit.distance = result.m_closestHitFraction * maxDistance;
	return true;
}

void Collider::Report(const char *message) const
{
	Log::Error(std::string(message) + " ('" + Object().Path() + "')");
}

void Collider::ReportOnce(const char *message)
{
	if(reported)
		return;
	// One flag serves all messages, so after the first report a different message from this
	// collider is dropped too.
	reported = true;
	Report(message);
}

void Collider::LeaveWorld()
{
	// The system pointer is null while unregistered, which makes the call harmless then.
	if(system)
		system->Remove(*this);
}

} // namespace eng
