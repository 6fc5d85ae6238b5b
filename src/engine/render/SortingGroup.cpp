/*
 * Publishes the order offset and the clip switch to reflection; no drawing happens here.
 */
#include "engine/render/SortingGroup.h"

namespace eng {

void SortingGroup::Describe(TypeBuilder<SortingGroup> &t)
{
	t.Field("sortingOrder", &SortingGroup::sortingOrder);
	t.Field("clipped", &SortingGroup::clipped);
}
ENG_DEFINE_COMPONENT(SortingGroup)

} // namespace eng
