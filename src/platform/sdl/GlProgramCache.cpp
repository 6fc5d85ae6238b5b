#include "platform/sdl/GlProgramCache.h"

#include "engine/core/Log.h"
#include "platform/sdl/StartupHeap.h"

#include <epoxy/gl.h>

namespace sdl {

GlProgramCache::GlProgramCache(GlslDialect dialect, GlSharedContext *worker) : dialect(dialect), context(worker)
{
	for(size_t i = 0; i < BuiltinShaders().size(); ++i)
		builtins.push_back(std::make_unique<GlProgram>());
	if(context)
	{
		building = true;
		return;
	}
	BuildBuiltins();
	for(const std::string &e : builtinErrors)
		eng::Log::Error(e);
	builtinErrors.clear();
}

void GlProgramCache::Start()
{
	if(!context || !building)
		return;
	worker = std::thread([this, shared = context] { BuildOnWorker(shared); });
	context = nullptr;
}

GlProgramCache::~GlProgramCache()
{
	Finish();
	if(worker.joinable())
		worker.join();
}

void GlProgramCache::BuildBuiltins() const
{
	for(const BuiltinShader &b : BuiltinShaders())
	{
		std::string error;
		if(!builtins[static_cast<size_t>(b.id)]->Build(VersionedSource(b.vertex, dialect),
			   VersionedSource(b.fragment, dialect), error))
			builtinErrors.push_back(
				std::string("GlRenderDevice: the built-in shader ") + b.name + " does not build: " + error);
	}
}

void GlProgramCache::BuildOnWorker(GlSharedContext *context)
{
	// The compiles allocate some megabytes while the start-up heap's pages fault in beside them: the five
	// built-in programs took 17-18 MB of this thread's heap, so 16 MB left it growing 32 KB at a time, each
	// growth waiting for the address space's lock.
	StartupHeap::GrowThreadHeap(size_t(32) << 20);
	if(context->MakeCurrent())
	{
		BuildBuiltins();
		// Another context sees what this one made once this one's commands are done.
		glFinish();
	}
	else
		workerFailed = true;
	context->Release();
	// Waiting for the flag rather than for the thread's end: a thread's exit can wait for the address
	// space's lock.
	built.store(true, std::memory_order_release);
	built.notify_one();
}

void GlProgramCache::Finish() const
{
	if(!building)
		return;
	building = false;
	if(worker.joinable())
	{
		built.wait(false, std::memory_order_acquire);
		onWorker = !workerFailed;
	}
	if(!onWorker) // the worker could not, or never started
		BuildBuiltins();
	for(const std::string &e : builtinErrors)
		eng::Log::Error(e);
	builtinErrors.clear();
}

const GlProgram *GlProgramCache::ForShader(const std::shared_ptr<eng::Shader> &shader, int pass)
{
	if(!shader || pass < 0 || pass >= static_cast<int>(shader->passes.size()))
		return nullptr;
	// Built without waiting for the worker: the first frame records its 3D content while the built-in programs are
	// still being built (only the programs' GL names come in another order than without a worker).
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
