// GlProgramCache: the built-in programs, compiled when the device starts,
// and the programs of content shaders, compiled on first use per shader
// pass. A pass that does not compile or link is reported once (shader name,
// pass, the driver's message) and draws nothing afterwards.
#pragma once

#include "engine/render/Shader.h"
#include "platform/sdl/GlBuiltinShaders.h"
#include "platform/sdl/GlProgram.h"
#include "platform/sdl/GlslSource.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace sdl {

class GlProgramCache {
public:
	explicit GlProgramCache(GlslDialect dialect);

	// A built-in program; never null (a built-in that fails to build is reported and stays invalid).
	const GlProgram &Builtin(BuiltinProgram id) const { return *builtins[static_cast<size_t>(id)]; }
	// The program of one pass of a content shader, or null when the pass is missing or broken.
	const GlProgram *ForShader(const std::shared_ptr<eng::Shader> &shader, int pass);
	GlslDialect Dialect() const { return dialect; }
	// Whether the passes of a content shader were built already.
	bool Built(const eng::Shader &shader) const { return shaders.count(&shader) > 0; }

private:
	struct Entry {
		std::weak_ptr<eng::Shader> shader;              // to tell a freed shader's reused address from it
		std::vector<std::unique_ptr<GlProgram>> passes; // null where a pass is broken
	};

	GlslDialect dialect;
	std::vector<std::unique_ptr<GlProgram>> builtins;
	std::unordered_map<const eng::Shader *, Entry> shaders;
};

} // namespace sdl
