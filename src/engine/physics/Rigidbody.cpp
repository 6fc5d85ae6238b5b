/*
 * Enrols a rigid body with the physics system while it is enabled and withdraws it on disable or
 * destruction. What the body does in a step is decided by that system.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"

#include <btBulletDynamicsCommon.h>

namespace eng {

void Rigidbody::Describe(TypeBuilder<Rigidbody> &t)
{
	t.Field("mass", &Rigidbody::mass);
	t.Field("useGravity", &Rigidbody::useGravity);
	t.Field("isKinematic", &Rigidbody::isKinematic);
	t.Field("velocity", &Rigidbody::velocity);
	t.Field("drag", &Rigidbody::drag);
	t.Field("angularDrag", &Rigidbody::angularDrag);
}
ENG_DEFINE_COMPONENT(Rigidbody)

Rigidbody::~Rigidbody()
{
	if(system)
		system->Remove(*this);
}

bool Rigidbody::IsSleeping() const
{
	// A body that drives no collider, or whose collider has no Bullet object, counts as awake.
	if(!driven || !driven->bulletObject)
		return false;
	return driven->bulletObject->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::OnEnable()
{
	GetWorld().System<PhysicsSystem>().Add(*this);
}

void Rigidbody::OnDisable()
{
	if(system)
		system->Remove(*this);
}

} // namespace eng
