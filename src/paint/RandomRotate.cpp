#include "paint/RandomRotate.h"

#include "engine/World.h"

namespace wl {

void RandomRotate::Describe(eng::TypeBuilder<RandomRotate> &t)
{
	t.Field("range", &RandomRotate::range);
}
ENG_DEFINE_COMPONENT(RandomRotate)

void RandomRotate::OnFrame()
{
	eng::SceneObject &o = Object();
	eng::Random &random = GetWorld().Rand();
	o.RotateAround(o.Position(), o.Up(), random.Range(-range, range));
	o.RotateAround(o.Position(), o.Right(), random.Range(-range, range));
}

} // namespace wl
