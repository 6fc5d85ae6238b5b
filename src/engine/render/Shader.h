// Shader: a named program with one or more passes, as content. Materials
// name their shader; the render device compiles the GLSL sources. The same
// sources must compile as desktop GLSL 330 core and as GLSL ES 300: they are
// written without a #version line, which the device prepends.
#pragma once

#include "engine/core/Asset.h"

#include <string>
#include <vector>

namespace eng {

struct ShaderPass {
	std::string vertex;   // GLSL source, no #version line
	std::string fragment; // GLSL source, no #version line
	bool blend = false;   // alpha blending
	bool depthTest = true;
	bool depthWrite = true;
};

class Shader : public Asset {
public:
	static constexpr const char *AssetKind = "shader";
	const char *Kind() const override { return AssetKind; }

	std::string name; // "Hidden/PaintBlit", "Wishlink/Unlit", ...
	std::vector<ShaderPass> passes;
};

} // namespace eng
