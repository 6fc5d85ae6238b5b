#include "paint/PaintTypes.h"

#include "engine/Reflection.h"
#include "paint/CollisionPainter.h"
#include "paint/PaintTarget.h"
#include "paint/Scores.h"

namespace wl {

void RegisterPaintTypes()
{
	eng::TypeRegistry::Register(PaintTarget::StaticTypeInfo());
	eng::TypeRegistry::Register(CollisionPainter::StaticTypeInfo());
	eng::TypeRegistry::Register(Scores::StaticTypeInfo());
}

} // namespace wl
