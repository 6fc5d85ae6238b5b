/*
 * Turns a centre and size into a Bullet box for simulation, and answers rays with its own slab
 * test instead of asking Bullet. CheckShape compares the scaled half extents with those last
 * built, and UpdateShape resizes the one box object in place, so a replacement is reported only
 * while no shape exists yet.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/physics/BulletMath.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {
// Bullet rounds a box's edges by its margin; keep that small against the box.
constexpr float MaxMargin = 0.04f;
} // namespace

void BoxCollider::Describe(TypeBuilder<BoxCollider> &t)
{
	t.Field("center", &BoxCollider::center);
	t.Field("size", &BoxCollider::size);
}
ENG_DEFINE_COMPONENT(BoxCollider)

Collider::ShapeChange BoxCollider::CheckShape(const glm::vec3 &scale) const
{
	const glm::vec3 half = glm::abs(size * scale) * 0.5f;
	if(!shape)
		return ShapeChange::Replaced;
	return half == builtHalfExtents ? ShapeChange::None : ShapeChange::Resized;
}

void BoxCollider::UpdateShape(const glm::vec3 &scale)
{
	const glm::vec3 half = glm::abs(size * scale) * 0.5f;
	if(!shape)
		shape = std::make_unique<btBoxShape>(ToBullet(half));
	auto *box = static_cast<btBoxShape *>(shape.get());
	// Half extents of (0.1, 1, 1) give a margin of 0.02, and (0.5, 0.5, 0.5) give the cap of 0.04.
	const float margin = std::min(MaxMargin, 0.2f * std::min({half.x, half.y, half.z}));
	box->setMargin(margin);
	// Bullet adds the margin around these dimensions, so it is taken off here. This comes after
	// setMargin, which adjusts the stored dimensions itself.
	box->setImplicitShapeDimensions(ToBullet(half - glm::vec3(margin)));
	builtHalfExtents = half;
}

bool BoxCollider::RayTest(const Ray &ray, float maxDistance, const Placement &placement, RaycastHit &hit) const
{
	// Slabs in the box's own frame: the latest entry and the earliest exit.
	const glm::vec3 half = glm::abs(size * placement.scale) * 0.5f;
	const glm::vec3 worldCenter = placement.position + placement.rotation * (placement.scale * center);
	const glm::quat toLocal = glm::conjugate(placement.rotation);
	const glm::vec3 o = toLocal * (ray.origin - worldCenter);
	const glm::vec3 d = toLocal * ray.direction;

	float enter = -std::numeric_limits<float>::infinity();
	float exit = std::numeric_limits<float>::infinity();
	int enterAxis = -1;
	float enterSign = 0;
	for(int i = 0; i < 3; ++i)
	{
		if(std::abs(d[i]) < 1e-12f)
		{
			// Parallel to this pair of faces: the ray misses unless it starts between them, and
			// then the axis sets no limit.
			if(o[i] < -half[i] || o[i] > half[i])
				return false;
			continue;
		}
		const float t1 = (-half[i] - o[i]) / d[i];
		const float t2 = (half[i] - o[i]) / d[i];
		const float near = std::min(t1, t2);
		const float far = std::max(t1, t2);
		if(near > enter)
		{
			enter = near;
			enterAxis = i;
			enterSign = d[i] > 0 ? -1.f : 1.f;
		}
		exit = std::min(exit, far);
	}
	// A ray that starts inside (enter < 0) does not hit the box.
	if(enterAxis < 0 || enter > exit || enter < 0 || enter > maxDistance)
		return false;
	glm::vec3 localNormal(0.f);
	localNormal[enterAxis] = enterSign;
	// The rotation keeps lengths, so the local entry distance is also the world one. With half
	// extent 0.5, a ray from x = -2 along +x enters at 1.5 and leaves at 2.5, with normal (-1, 0,
	// 0).
	hit.point = ray.origin + ray.direction * enter;
	hit.normal = placement.rotation * localNormal;
	hit.distance = enter;
	return true;
}

} // namespace eng
