// ClipArea: keeps what is drawn on its object and below it inside a
// rectangle of the object's own XY plane (rect: min x, min y, max x, max y,
// in the object's local units, so it moves and scales with the object).
// A camera cuts at the rectangle's bounds on its target, so the cut is
// exact for a rectangle facing the camera (a board under an orthographic
// camera). The nearest clip area above a renderer is the one that applies;
// a SortingGroup with clipped = false lets its renderers out of it.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace eng {

class ClipArea : public Component {
	ENG_COMPONENT(ClipArea, Component)
public:
	glm::vec4 rect{-0.5f, -0.5f, 0.5f, 0.5f};

	// The rectangle's corners in world space, counter-clockwise from min x, min y.
	void WorldCorners(glm::vec3 corners[4]) const;
	void CheckContent(ContentCheck &check) const override;
};

} // namespace eng
