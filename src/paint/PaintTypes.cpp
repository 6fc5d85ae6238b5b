/*
 * Puts the static type records of the paint components into the engine's type registry in one
 * call. A component new to the module needs its include and a line of its own here as well.
 */
#include "paint/PaintTypes.h"

#include "engine/core/Reflection.h"
#include "paint/CollisionPainter.h"
#include "paint/PaintExample.h"
#include "paint/PaintTarget.h"
#include "paint/ParticlePainter.h"
#include "paint/RandomRotate.h"
#include "paint/RandomVertColors.h"
#include "paint/Scores.h"

namespace wl {

void RegisterPaintTypes()
{
	eng::TypeRegistry::Register(PaintTarget::StaticTypeInfo());
	eng::TypeRegistry::Register(CollisionPainter::StaticTypeInfo());
	eng::TypeRegistry::Register(Scores::StaticTypeInfo());
	eng::TypeRegistry::Register(ParticlePainter::StaticTypeInfo());
	eng::TypeRegistry::Register(PaintExample::StaticTypeInfo());
	eng::TypeRegistry::Register(RandomVertColors::StaticTypeInfo());
	eng::TypeRegistry::Register(RandomRotate::StaticTypeInfo());
}

} // namespace wl
