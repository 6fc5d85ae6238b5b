/*
 * Keeps a renderer's own material clones in step with its shared list. instances and
 * instanceSources run parallel to sharedMaterials, and a slot's clone counts only while its
 * recorded source is still the current shared material. Materials() is where clones are made;
 * DrawMaterial only reads, so drawing never creates one.
 */
#include "engine/render/Renderer.h"

namespace eng {

void Renderer::Describe(TypeBuilder<Renderer> &t)
{
	t.Field("sharedMaterials", &Renderer::sharedMaterials);
}
ENG_DEFINE_COMPONENT(Renderer)

const std::vector<std::shared_ptr<eng::Material>> &Renderer::Materials()
{
	// Shrinking drops the clones of removed slots; growing adds null slots for the loop to fill.
	instances.resize(sharedMaterials.size());
	instanceSources.resize(sharedMaterials.size());
	for(size_t i = 0; i < sharedMaterials.size(); ++i)
	{
		if(instances[i] && instanceSources[i] == sharedMaterials[i])
			continue;
		instanceSources[i] = sharedMaterials[i];
		instances[i] = sharedMaterials[i] ? sharedMaterials[i]->Clone() : nullptr;
	}
	return instances;
}

std::shared_ptr<eng::Material> Renderer::Material()
{
	const auto &all = Materials();
	return all.empty() ? nullptr : all[0];
}

std::shared_ptr<eng::Material> Renderer::SharedMaterial() const
{
	return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
}

bool Renderer::HasInstance(size_t index) const
{
	// The size checks are needed because sharedMaterials is public and may have grown since
	// Materials() last resized the other two lists.
	return index < sharedMaterials.size() && index < instances.size() && instances[index] &&
		instanceSources[index] == sharedMaterials[index];
}

const eng::Material *Renderer::DrawMaterial(size_t index) const
{
	if(index >= sharedMaterials.size())
		return nullptr;
	return HasInstance(index) ? instances[index].get() : sharedMaterials[index].get();
}

Color Renderer::AnimatedColor() const
{
	const eng::Material *m = DrawMaterial(0);
	return m ? m->MainColor() : Color();
}

void Renderer::SetAnimatedColor(const Color &color)
{
	// Going through Material() clones slot 0 first, so the colour never reaches the shared asset.
	if(auto m = Material())
		m->SetMainColor(color);
}

} // namespace eng
