/*
 * Turns a local rectangle into world corners and reports one without area.
 */
#include "engine/render/ClipArea.h"

#include "engine/core/SceneObject.h"

namespace eng {

void ClipArea::Describe(TypeBuilder<ClipArea> &t)
{
	t.Field("rect", &ClipArea::rect);
}
ENG_DEFINE_COMPONENT(ClipArea)

void ClipArea::WorldCorners(glm::vec3 corners[4]) const
{
	const SceneObject &o = Object();
	corners[0] = o.TransformPoint({rect.x, rect.y, 0.f});
	corners[1] = o.TransformPoint({rect.z, rect.y, 0.f});
	corners[2] = o.TransformPoint({rect.z, rect.w, 0.f});
	corners[3] = o.TransformPoint({rect.x, rect.w, 0.f});
}

void ClipArea::CheckContent(ContentCheck &check) const
{
	// The negated form also catches a NaN bound, which fails every comparison, along with a
	// rectangle of zero width or height.
	if(!(rect.z > rect.x && rect.w > rect.y))
		check.Error("/rect", "min x, min y, max x, max y with max x above min x and max y above min y");
}

} // namespace eng
