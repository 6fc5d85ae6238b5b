/*
 * Enters the collider types and the rigid body in the type registry, the general Collider ahead of
 * its shapes; no content loaders are involved.
 */
#include "engine/content/RegisterPhysics.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace eng {

void RegisterPhysicsTypes()
{
	TypeRegistry::Register(Collider::StaticTypeInfo());
	TypeRegistry::Register(BoxCollider::StaticTypeInfo());
	TypeRegistry::Register(SphereCollider::StaticTypeInfo());
	TypeRegistry::Register(MeshCollider::StaticTypeInfo());
	TypeRegistry::Register(Rigidbody::StaticTypeInfo());
}

} // namespace eng
