/*
 * Defines the marker component; its Describe adds no fields.
 */
#include "level/mesh.h"

namespace wl {

void mesh::Describe(eng::TypeBuilder<mesh> &) {}
ENG_DEFINE_COMPONENT(mesh)

} // namespace wl
