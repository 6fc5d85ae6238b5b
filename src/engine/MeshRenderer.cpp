/*
 * Supplies the mesh to draw from the object's MeshFilter, looked up on each call; without a filter
 * it is null.
 */
#include "engine/MeshRenderer.h"

#include "engine/MeshFilter.h"
#include "engine/SceneObject.h"

namespace eng {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer> &) {}
ENG_DEFINE_COMPONENT(MeshRenderer)

std::shared_ptr<Mesh> MeshRenderer::DrawMesh() const
{
	const MeshFilter *filter = GetComponent<MeshFilter>();
	return filter ? filter->mesh : nullptr;
}

} // namespace eng
