#include "paint/PaintTypes.h"

#include "engine/Reflection.h"
#include "paint/PaintTarget.h"

namespace wl {

void RegisterPaintTypes()
{
	eng::TypeRegistry::Register(PaintTarget::StaticTypeInfo());
}

} // namespace wl
