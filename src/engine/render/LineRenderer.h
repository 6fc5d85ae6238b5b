// LineRenderer: a strip through a list of points, drawn as a flat band that
// faces the camera. Colour and width run from start to end along the strip.
// Points are in world space, or in this object's space without
// useWorldSpace. Fewer than two points draw nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace eng {

class LineRenderer : public Component {
	ENG_COMPONENT(LineRenderer, Component)
public:
	std::vector<glm::vec3> positions;
	Color startColor;
	Color endColor;
	float startWidth = 0.1f;
	float endWidth = 0.1f;
	std::shared_ptr<Material> material;
	bool useWorldSpace = true;
	int sortingOrder = 0; // orders it among the sprites its camera draws (higher on top)

	int PositionCount() const { return static_cast<int>(positions.size()); }
	// Resizes the point list; new points are at the origin. A negative count is logged and reads as 0.
	void SetPositionCount(int count);
	// Sets or reads point i; an index outside the list is logged and changes nothing (reads the origin).
	void SetPosition(int index, const glm::vec3 &position);
	glm::vec3 GetPosition(int index) const;
	// Point i in world space.
	glm::vec3 WorldPosition(int index) const;
	// Colour and width at t along the strip, 0 at the first point, 1 at the last.
	Color ColorAt(float t) const;
	float WidthAt(float t) const;
	// Two or more points on an enabled component of an active object.
	bool IsVisible() const;
};

} // namespace eng
