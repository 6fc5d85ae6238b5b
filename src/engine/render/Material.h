// Material: a shader and named shader properties (floats, vectors, matrices,
// textures, and arrays of them). Renderers own material instances (copies of
// the shared content material, made on first write through the renderer).
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace eng {

using MaterialValue = std::variant<float, glm::vec4, glm::mat4, std::shared_ptr<Texture>, std::vector<float>,
	std::vector<glm::vec4>, std::vector<glm::mat4>>;

class Material : public Asset {
public:
	static constexpr const char *AssetKind = "material";
	const char *Kind() const override { return AssetKind; }

	std::shared_ptr<Shader> shader;
	int renderQueue = 2000; // draw order: lower first; >= 3000 is transparent

	// The shader's name, or "" without one.
	const std::string &ShaderName() const;

	bool HasProperty(const std::string &name) const { return properties.count(name) > 0; }
	void SetFloat(const std::string &name, float v) { Set(name, v); }
	void SetVector(const std::string &name, const glm::vec4 &v) { Set(name, v); }
	void SetColor(const std::string &name, const Color &c) { Set(name, c.Vec()); }
	void SetMatrix(const std::string &name, const glm::mat4 &m) { Set(name, m); }
	void SetTexture(const std::string &name, std::shared_ptr<Texture> t) { Set(name, std::move(t)); }
	void SetFloatArray(const std::string &name, std::vector<float> v) { Set(name, std::move(v)); }
	void SetVectorArray(const std::string &name, std::vector<glm::vec4> v) { Set(name, std::move(v)); }
	void SetMatrixArray(const std::string &name, std::vector<glm::mat4> v) { Set(name, std::move(v)); }

	// Reads a property; the fallback when absent or of another kind.
	float GetFloat(const std::string &name, float fallback = 0.f) const;
	glm::vec4 GetVector(const std::string &name, const glm::vec4 &fallback = glm::vec4(0.f)) const;
	Color GetColor(const std::string &name = "_Color", const Color &fallback = Color()) const;
	glm::mat4 GetMatrix(const std::string &name, const glm::mat4 &fallback = glm::mat4(1.f)) const;
	std::shared_ptr<Texture> GetTexture(const std::string &name) const;
	const MaterialValue *Find(const std::string &name) const;
	// The stored value for changing in place (an array refilled every frame
	// without allocating); bumps the version. Null when absent.
	MaterialValue *Edit(const std::string &name);

	// The main colour ("_Color"), for convenience.
	Color MainColor() const { return GetColor("_Color"); }
	void SetMainColor(const Color &c) { SetColor("_Color", c); }

	// Copies every property (and the shader and queue) of other into this
	// material; afterwards it holds exactly other's properties.
	void CopyPropertiesFrom(const Material &other);
	// A new material with the same shader, queue and properties, named after
	// this one ("materials/tile.json (Instance)").
	std::shared_ptr<Material> Clone() const;

	const std::map<std::string, MaterialValue> &Properties() const { return properties; }
	uint64_t Version() const { return version; }

private:
	void Set(const std::string &name, MaterialValue value)
	{
		properties[name] = std::move(value);
		++version;
	}
	std::map<std::string, MaterialValue> properties;
	uint64_t version = 1;
};

} // namespace eng
