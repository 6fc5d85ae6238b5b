// BoxCollider: a box of the given size around a centre, both in the object's
// own space, so the box turns and scales with its object. Ray hits report
// the normal of the face that was entered.
#pragma once

#include "engine/physics/Collider.h"

namespace eng {

class BoxCollider : public Collider {
	ENG_COMPONENT(BoxCollider, Collider)
public:
	glm::vec3 center{0.f};
	glm::vec3 size{1.f};

protected:
	ShapeChange CheckShape(const glm::vec3 &scale) const override;
	void UpdateShape(const glm::vec3 &scale) override;
	glm::vec3 ShapeCenter() const override { return center; }
	bool RayTest(const Ray &ray, float maxDistance, const Placement &placement, RaycastHit &hit) const override;

private:
	glm::vec3 builtHalfExtents{-1.f};
};

} // namespace eng
