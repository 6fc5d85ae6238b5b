/*
 * Builds a quad mesh at run time and lets the content tool crop it from below. OnFirstFrame
 * creates the mesh and shares it with the mesh filter; OnEdit and DrawDebugShapes work on that
 * same mesh and do nothing until it exists. Vertices 0 and 1 form the top edge, 2 and 3 the
 * bottom, and OnEdit relies on that order.
 */
#include "level/ProceduralQuad.h"

#include "engine/core/SceneObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace wl {

void ProceduralQuad::Describe(eng::TypeBuilder<ProceduralQuad> &t)
{
	t.Field("material", &ProceduralQuad::material);
	t.Field("fillAmount", &ProceduralQuad::fillAmount);
}
ENG_DEFINE_COMPONENT(ProceduralQuad)

void ProceduralQuad::OnFirstFrame()
{
	auto *filter = Object().AddComponent<eng::MeshFilter>();
	auto *renderer = Object().AddComponent<eng::MeshRenderer>();
	_mesh = std::make_shared<eng::Mesh>();
	_mesh->name = "New Quad";
	_mesh->SetPath("runtime:New Quad");
	filter->mesh = _mesh;
	_mesh->vertices = {{-0.5f, 0.5f, 0.f}, {0.5f, 0.5f, 0.f}, {-0.5f, -0.5f, 0.f}, {0.5f, -0.5f, 0.f}};
	// The two triangles share the diagonal from vertex 1 to vertex 2.
	_mesh->Triangles() = {0, 1, 2, 1, 3, 2};
	_mesh->uv = {{0.f, 1.f}, {1.f, 1.f}, {0.f, 0.f}, {1.f, 0.f}};
	_mesh->MarkChanged();
	renderer->sharedMaterials = {material};
}

void ProceduralQuad::OnEdit()
{
	if(!_mesh)
		return;
	// Position and texture move together, so the picture is cropped, not squeezed: a fillAmount of
	// 0.25 puts the bottom edge at y 0.25 and its v at 0.75.
	const float bottom = 0.5f - fillAmount;
	_mesh->vertices[2].y = bottom;
	_mesh->vertices[3].y = bottom;
	_mesh->uv[2] = {0.f, 1.f - fillAmount};
	_mesh->uv[3] = {1.f, 1.f - fillAmount};
	_mesh->MarkChanged();
}

void ProceduralQuad::DrawDebugShapes(eng::DebugDraw &draw) const
{
	if(!_mesh)
		return;
	const glm::mat4 &toWorld = Object().LocalToWorld();
	for(const glm::vec3 &v : _mesh->vertices)
		draw.Sphere(glm::vec3(toWorld * glm::vec4(v, 1.f)), 0.05f, eng::Color(1.f, 0.f, 0.f, 1.f));
}

} // namespace wl
