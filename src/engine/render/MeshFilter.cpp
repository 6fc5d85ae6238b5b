/*
 * Exposes the mesh pointer to reflection under the name "mesh".
 */
#include "engine/render/MeshFilter.h"

namespace eng {

void MeshFilter::Describe(TypeBuilder<MeshFilter> &t)
{
	t.Field("mesh", &MeshFilter::mesh);
}
ENG_DEFINE_COMPONENT(MeshFilter)

} // namespace eng
