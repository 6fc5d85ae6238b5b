#include "platform/sdl/GlProgramCache.h"

#include "engine/core/Log.h"

namespace sdl {

GlProgramCache::GlProgramCache(GlslDialect dialect) : dialect(dialect)
{
	for(const BuiltinShader &b : BuiltinShaders())
	{
		auto program = std::make_unique<GlProgram>();
		std::string error;
		if(!program->Build(VersionedSource(b.vertex, dialect), VersionedSource(b.fragment, dialect), error))
			eng::Log::Error(std::string("GlRenderDevice: the built-in shader ") + b.name + " does not build: " + error);
		builtins.push_back(std::move(program));
	}
}

const GlProgram *GlProgramCache::ForShader(const std::shared_ptr<eng::Shader> &shader, int pass)
{
	if(!shader || pass < 0 || pass >= static_cast<int>(shader->passes.size()))
		return nullptr;
	auto it = shaders.find(shader.get());
	if(it != shaders.end() && it->second.shader.lock() != shader)
	{
		shaders.erase(it);
		it = shaders.end();
	}
	if(it == shaders.end())
	{
		Entry entry;
		entry.shader = shader;
		for(size_t i = 0; i < shader->passes.size(); ++i)
		{
			const eng::ShaderPass &p = shader->passes[i];
			auto program = std::make_unique<GlProgram>();
			std::string error;
			if(!program->Build(VersionedSource(p.vertex, dialect), VersionedSource(p.fragment, dialect), error))
			{
				eng::Log::Error("GlRenderDevice: shader " + shader->name + " pass " + std::to_string(i) + " (" +
					DialectName(dialect) + ") does not build; it draws nothing: " + error);
				program.reset();
			}
			entry.passes.push_back(std::move(program));
		}
		it = shaders.emplace(shader.get(), std::move(entry)).first;
	}
	return it->second.passes[static_cast<size_t>(pass)].get();
}

} // namespace sdl
