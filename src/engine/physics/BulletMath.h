// Conversions between glm and Bullet vectors and rotations, for the physics
// module's own sources (no other header includes Bullet).
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

inline btVector3 ToBullet(const glm::vec3 &v)
{
	return btVector3(v.x, v.y, v.z);
}

inline btQuaternion ToBullet(const glm::quat &q)
{
	return btQuaternion(q.x, q.y, q.z, q.w);
}

inline glm::vec3 FromBullet(const btVector3 &v)
{
	return glm::vec3(v.x(), v.y(), v.z());
}

inline glm::quat FromBullet(const btQuaternion &q)
{
	return glm::quat(q.w(), q.x(), q.y(), q.z());
}

} // namespace eng
