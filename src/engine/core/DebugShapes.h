// DebugShapes: markers a component shows in the debug overlay (F1) and
// nowhere else, such as the vertices of a mesh it builds. While the overlay
// is shown it asks every enabled component on an active object that
// implements this, once per drawn frame, and draws what it is given over the
// game through the main camera. The game itself never draws them.
#pragma once

#include "engine/core/Reflection.h"

#include <glm/glm.hpp>

namespace eng {

// Where the shapes go; positions and radii in world units.
class DebugDraw {
public:
	virtual ~DebugDraw() = default;
	virtual void Sphere(const glm::vec3 &centre, float radius, const Color &color) = 0;
};

// A component implements it alongside Component.
class DebugShapes {
public:
	virtual ~DebugShapes() = default;
	virtual void DrawDebugShapes(DebugDraw &draw) const = 0;
};

} // namespace eng
