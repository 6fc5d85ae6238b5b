/*
 * Exposes the emitter list to reflection under the name `_ps`.
 */
#include "board/EffectItem.h"

namespace wl {

void EffectItem::Describe(eng::TypeBuilder<EffectItem> &t)
{
	t.Field("_ps", &EffectItem::_ps);
}
ENG_DEFINE_COMPONENT(EffectItem)

} // namespace wl
