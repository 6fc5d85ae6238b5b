/*
 * Adds the collider types and Rigidbody to TypeRegistry, where the content loader finds component
 * types by name, so it must run before content naming them loads.
 */
#include "engine/PhysicsTypes.h"

#include "engine/BoxCollider.h"
#include "engine/MeshCollider.h"
#include "engine/Rigidbody.h"
#include "engine/SphereCollider.h"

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
