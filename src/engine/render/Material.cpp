/*
 * Stores properties in one map from name to variant. The typed getters look a name up through Find
 * and then check the kind held, so a value of another kind reads like a missing one. Set, Edit and
 * CopyPropertiesFrom raise the version.
 */
#include "engine/render/Material.h"

namespace eng {

const std::string &Material::ShaderName() const
{
	// Gives the returned reference a string that outlives the call when there is no shader.
	static const std::string none;
	return shader ? shader->name : none;
}

float Material::GetFloat(const std::string &name, float fallback) const
{
	const MaterialValue *v = Find(name);
	const float *f = v ? std::get_if<float>(v) : nullptr;
	return f ? *f : fallback;
}

glm::vec4 Material::GetVector(const std::string &name, const glm::vec4 &fallback) const
{
	const MaterialValue *v = Find(name);
	const glm::vec4 *f = v ? std::get_if<glm::vec4>(v) : nullptr;
	return f ? *f : fallback;
}

Color Material::GetColor(const std::string &name, const Color &fallback) const
{
	const MaterialValue *v = Find(name);
	// Colours are stored as plain vectors, so a value written by SetVector can be read here too.
	const glm::vec4 *f = v ? std::get_if<glm::vec4>(v) : nullptr;
	return f ? Color(*f) : fallback;
}

glm::mat4 Material::GetMatrix(const std::string &name, const glm::mat4 &fallback) const
{
	const MaterialValue *v = Find(name);
	const glm::mat4 *f = v ? std::get_if<glm::mat4>(v) : nullptr;
	return f ? *f : fallback;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string &name) const
{
	const MaterialValue *v = Find(name);
	const std::shared_ptr<Texture> *f = v ? std::get_if<std::shared_ptr<Texture>>(v) : nullptr;
	return f ? *f : nullptr;
}

const MaterialValue *Material::Find(const std::string &name) const
{
	auto it = properties.find(name);
	return it == properties.end() ? nullptr : &it->second;
}

void Material::CopyPropertiesFrom(const Material &other)
{
	if(this == &other)
		return;
	// Afterwards this material looks exactly like other: properties other
	// lacks are gone too, as they would read as the shader's defaults there.
	shader = other.shader;
	renderQueue = other.renderQueue;
	properties = other.properties;
	// Counts on from this material's own version; taking over other's could repeat a number
	// already seen.
	++version;
}

std::shared_ptr<Material> Material::Clone() const
{
	auto copy = std::make_shared<Material>();
	copy->SetPath(Path().empty() ? "runtime:Material (Instance)" : Path() + " (Instance)");
	// The copy gets its own property map but shares the shader and texture objects.
	copy->CopyPropertiesFrom(*this);
	return copy;
}

MaterialValue *Material::Edit(const std::string &name)
{
	auto it = properties.find(name);
	if(it == properties.end())
		return nullptr;
	// Raised before the caller writes, as later writes through the pointer go unnoticed; call Edit
	// again for each change.
	++version;
	return &it->second;
}

} // namespace eng
