// RaycastFilter: a component that has a say in UI raycasts. When a UI raycast
// reaches a graphic, every enabled filter on the graphic's object and on its
// ancestors up to the root canvas is asked; the graphic counts as hit only
// if all of them answer true. A component implements it alongside Component.
#pragma once

#include <glm/glm.hpp>

namespace eng {

class Camera;

class RaycastFilter {
public:
	virtual ~RaycastFilter() = default;
	// True when a touch at the screen point, seen through eventCamera (null:
	// an overlay canvas), counts as hitting the graphic being tested.
	virtual bool IsRaycastLocationValid(glm::vec2 screenPoint, Camera *eventCamera) = 0;
};

} // namespace eng
