/*
 * Builds and caches the mesh of a UI element. GetMesh compares the current rectangle, colour and
 * subclass inputs with those of the last build and calls PopulateMesh only on a difference or a
 * dirty flag. Colour and rectangle can therefore be changed directly, without a notification.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void Graphic::Describe(TypeBuilder<Graphic> &t)
{
	t.Field("color", &Graphic::color);
	t.Field("raycastTarget", &Graphic::raycastTarget);
	t.Field("material", &Graphic::material);
}
ENG_DEFINE_COMPONENT(Graphic)

Graphic::~Graphic() = default;

RectTransform *Graphic::GetRectTransform() const
{
	return Object().FindComponent<RectTransform>();
}

Canvas *Graphic::GetCanvas() const
{
	return Canvas::Of(Object());
}

void Graphic::SetAllDirty()
{
	SetVerticesDirty();
	SetMaterialDirty();
}

bool Graphic::NeedsRebuild() const
{
	return verticesDirty || !mesh || LocalRect() != builtRect || color != builtColor || MeshInputsChanged();
}

// The new mesh is empty, so the dirty flag makes the next GetMesh fill it.
void Graphic::MakeMesh()
{
	mesh = std::make_shared<Mesh>();
	mesh->SetPath("runtime:UI mesh");
	verticesDirty = true;
}

const std::shared_ptr<Mesh> &Graphic::GetMesh()
{
	if(!mesh)
		MakeMesh();
	if(NeedsRebuild())
	{
		// The flag is cleared before PopulateMesh runs, so a rebuild requested from inside it is
		// kept for the next call. The same Mesh object is refilled, so holders of the pointer see
		// the new content.
		verticesDirty = false;
		builtRect = LocalRect();
		builtColor = color;
		builder.Clear();
		GetWorld().Guarded("PopulateMesh", this, [&] { PopulateMesh(builder); });
		builder.FillMesh(*mesh);
	}
	return mesh;
}

std::shared_ptr<Texture> Graphic::MainTexture() const
{
	return Texture::White();
}

bool Graphic::Raycast(glm::vec2 screenPoint, Camera *eventCamera)
{
	RectTransform *rect = GetRectTransform();
	return rect && RectTransform::RectangleContainsScreenPoint(*rect, screenPoint, eventCamera);
}

void Graphic::OnLoaded()
{
	// A mesh that GetMesh already made is kept.
	if(mesh)
		return;
	MakeMesh();
	// One quad is four vertices and two triangles, thus six indices.
	builder.Reserve(4, 6);
	mesh->vertices.reserve(4);
	mesh->colors.reserve(4);
	mesh->uv.reserve(4);
	mesh->Triangles().reserve(6);
}

void Graphic::OnCreate()
{
	if(!GetRectTransform())
		Object().AddComponent<RectTransform>();
}

void Graphic::OnEnable()
{
	SetAllDirty();
}

void Graphic::PopulateMesh(MeshBuilder &b)
{
	const eng::Rect r = LocalRect();
	// Corners run bottom-left, top-left, top-right, bottom-right, with v growing upwards like y.
	b.AddQuad({UIVertex{{r.x, r.y, 0.f}, color, {0.f, 0.f}}, UIVertex{{r.x, r.y + r.height, 0.f}, color, {0.f, 1.f}},
		UIVertex{{r.x + r.width, r.y + r.height, 0.f}, color, {1.f, 1.f}},
		UIVertex{{r.x + r.width, r.y, 0.f}, color, {1.f, 0.f}}});
}

eng::Rect Graphic::LocalRect() const
{
	const RectTransform *rect = GetRectTransform();
	return rect ? rect->Rect() : eng::Rect{};
}

} // namespace eng
