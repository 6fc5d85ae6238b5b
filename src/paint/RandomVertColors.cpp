/*
 * Gives the object a privately coloured copy of its mesh, built once and then swapped into the
 * filter.
 */
#include "paint/RandomVertColors.h"

#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"

namespace wl {

void RandomVertColors::Describe(eng::TypeBuilder<RandomVertColors> &) {}
ENG_DEFINE_COMPONENT(RandomVertColors)

void RandomVertColors::OnFirstFrame()
{
	eng::MeshFilter *filter = Object().GetComponent<eng::MeshFilter>();
	if(!filter || !filter->mesh)
		return;
	auto mesh = std::make_shared<eng::Mesh>(*filter->mesh);
	eng::Random &random = GetWorld().GetRandom();
	// The source mesh may carry no colours or a different number, so the list is sized to one per
	// vertex.
	mesh->colors.resize(mesh->vertices.size());
	for(eng::Color &c : mesh->colors)
	{
		c.r = random.Value();
		c.g = random.Value();
		c.b = random.Value();
		c.a = 1.f;
	}
	mesh->MarkChanged();
	filter->mesh = mesh;
}

} // namespace wl
