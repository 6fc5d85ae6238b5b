// SphereCollider: a sphere of the given radius around a centre in the
// object's own space. The radius scales with the largest of the object's
// three world scale factors, so the sphere stays round.
#pragma once

#include "engine/physics/Collider.h"

namespace eng {

class SphereCollider : public Collider {
	ENG_COMPONENT(SphereCollider, Collider)
public:
	glm::vec3 center{0.f};
	float radius = 0.5f;

	// The radius in world units for the object's current scale.
	float WorldRadius() const;

protected:
	ShapeChange CheckShape(const glm::vec3 &scale) const override;
	void UpdateShape(const glm::vec3 &scale) override;
	glm::vec3 ShapeCenter() const override { return center; }
	bool RayTest(const Ray &ray, float maxDistance, const Placement &placement, RaycastHit &hit) const override;

private:
	float builtRadius = -1;
};

} // namespace eng
