/*
 * Tumbles the object in place, since both turns pivot on its own position.
 */
#include "paint/RandomRotate.h"

#include "engine/core/World.h"

namespace wl {

void RandomRotate::Describe(eng::TypeBuilder<RandomRotate> &t)
{
	t.Field("range", &RandomRotate::range);
}
ENG_DEFINE_COMPONENT(RandomRotate)

void RandomRotate::OnFrame()
{
	eng::SceneObject &o = Object();
	eng::Random &random = GetWorld().GetRandom();
	o.RotateAround(o.Position(), o.Up(), random.Range(-range, range));
	// Right is read after the first turn, so this axis has already moved with it.
	o.RotateAround(o.Position(), o.Right(), random.Range(-range, range));
}

} // namespace wl
