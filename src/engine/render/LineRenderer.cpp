/*
 * Holds the points of a strip and answers what a drawer asks about it: world positions, and colour
 * and width along its length. Reads of a point go through GetPosition, whose range check also
 * covers WorldPosition.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace eng {

void LineRenderer::Describe(TypeBuilder<LineRenderer> &t)
{
	t.Field("positions", &LineRenderer::positions);
	t.Field("startColor", &LineRenderer::startColor);
	t.Field("endColor", &LineRenderer::endColor);
	t.Field("startWidth", &LineRenderer::startWidth);
	t.Field("endWidth", &LineRenderer::endWidth);
	t.Field("material", &LineRenderer::material);
	t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
	t.Field("sortingOrder", &LineRenderer::sortingOrder);
}
ENG_DEFINE_COMPONENT(LineRenderer)

void LineRenderer::SetPositionCount(int count)
{
	if(count < 0)
	{
		Log::Error("LineRenderer.SetPositionCount: the count may not be negative");
		count = 0;
	}
	// Growing keeps the existing points and fills only the new ones; shrinking drops points from
	// the end.
	positions.resize(static_cast<size_t>(count), glm::vec3(0.f));
}

void LineRenderer::SetPosition(int index, const glm::vec3 &position)
{
	if(index < 0 || index >= PositionCount())
	{
		Log::Error("LineRenderer.SetPosition: index out of range");
		return;
	}
	positions[static_cast<size_t>(index)] = position;
}

glm::vec3 LineRenderer::GetPosition(int index) const
{
	if(index < 0 || index >= PositionCount())
	{
		Log::Error("LineRenderer.GetPosition: index out of range");
		return glm::vec3(0.f);
	}
	return positions[static_cast<size_t>(index)];
}

glm::vec3 LineRenderer::WorldPosition(int index) const
{
	const glm::vec3 p = GetPosition(index);
	// Without useWorldSpace, a bad index yields the object's own origin in world space, since the
	// zero fallback is transformed too.
	return useWorldSpace ? p : Object().TransformPoint(p);
}

Color LineRenderer::ColorAt(float t) const
{
	t = std::clamp(t, 0.f, 1.f);
	return Color(startColor.Vec() + (endColor.Vec() - startColor.Vec()) * t);
}

float LineRenderer::WidthAt(float t) const
{
	t = std::clamp(t, 0.f, 1.f);
	// Widths 0.1 and 0.3 give 0.2 at t = 0.5; t = 2 is clamped to 1 and gives 0.3.
	return startWidth + (endWidth - startWidth) * t;
}

bool LineRenderer::IsVisible() const
{
	return PositionCount() >= 2 && IsActiveAndEnabled();
}

} // namespace eng
