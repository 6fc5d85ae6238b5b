/*
 * Finds the mesh through the object's MeshFilter on every call and caches nothing, so a mesh
 * swapped on the filter shows up at the next call.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/MeshFilter.h"

namespace eng {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer> &) {}
ENG_DEFINE_COMPONENT(MeshRenderer)

std::shared_ptr<Mesh> MeshRenderer::DrawMesh() const
{
	const MeshFilter *filter = GetComponent<MeshFilter>();
	return filter ? filter->mesh : nullptr;
}

} // namespace eng
