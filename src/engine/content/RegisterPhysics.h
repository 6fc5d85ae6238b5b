// Registration of the physics module: its component types (Collider,
// BoxCollider, SphereCollider, MeshCollider, Rigidbody).
#pragma once

namespace eng {

void RegisterPhysicsTypes();

} // namespace eng
