/*
 * Sizes a Bullet sphere for the object's world scale and solves ray hits on it exactly.
 * UpdateShape records the radius it built so that CheckShape can tell whether a resize is due;
 * RayTest works from the placement it is given, not from the Bullet shape.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/SceneObject.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace eng {

void SphereCollider::Describe(TypeBuilder<SphereCollider> &t)
{
	t.Field("center", &SphereCollider::center);
	t.Field("radius", &SphereCollider::radius);
}
ENG_DEFINE_COMPONENT(SphereCollider)

namespace {
float ScaledRadius(float radius, const glm::vec3 &scale)
{
	// Mirrored axes count by size: radius 0.5 at scale (1, -3, 2) gives 1.5.
	const glm::vec3 s = glm::abs(scale);
	return std::abs(radius) * std::max({s.x, s.y, s.z});
}
} // namespace

float SphereCollider::WorldRadius() const
{
	return ScaledRadius(radius, Object().LossyScale());
}

Collider::ShapeChange SphereCollider::CheckShape(const glm::vec3 &scale) const
{
	if(!shape)
		return ShapeChange::Replaced;
	return ScaledRadius(radius, scale) == builtRadius ? ShapeChange::None : ShapeChange::Resized;
}

void SphereCollider::UpdateShape(const glm::vec3 &scale)
{
	const float r = ScaledRadius(radius, scale);
	if(!shape)
		shape = std::make_unique<btSphereShape>(r);
	static_cast<btSphereShape *>(shape.get())->setUnscaledRadius(r);
	builtRadius = r;
}

bool SphereCollider::RayTest(const Ray &ray, float maxDistance, const Placement &placement, RaycastHit &hit) const
{
	const float r = ScaledRadius(radius, placement.scale);
	const glm::vec3 worldCenter = placement.position + placement.rotation * (placement.scale * center);
	const glm::vec3 oc = ray.origin - worldCenter;
	const float b = glm::dot(oc, ray.direction);
	const float c = glm::dot(oc, oc) - r * r;
	// A ray that starts inside (c < 0) does not hit the sphere.
	if(c < 0)
		return false;
	// The unit direction reduces the quadratic to t² + 2bt + c = 0. From 5 units before a unit
	// sphere, b = -5, c = 24, disc = 1 and the nearer root is 4.
	const float disc = b * b - c;
	if(disc < 0)
		return false;
	const float t = -b - std::sqrt(disc);
	if(t < 0 || t > maxDistance)
		return false;
	hit.point = ray.origin + ray.direction * t;
	// At radius 0 the difference has no direction to normalize.
	hit.normal = r > 0 ? glm::normalize(hit.point - worldCenter) : -ray.direction;
	hit.distance = t;
	return true;
}

} // namespace eng
