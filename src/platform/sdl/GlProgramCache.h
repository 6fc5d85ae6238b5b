// GlProgramCache: the built-in programs, compiled when the device starts,
// and the programs of content shaders, compiled on first use per shader
// pass. A pass that does not compile or link is reported once (shader name,
// pass, the driver's message) and draws nothing afterwards.
//
// Given a context shared with the device's, the built-in programs are
// compiled and linked on a thread of their own in that context while the
// program's thread goes on (loading the scene); the first use of any program
// waits for them. Program objects are shared between the contexts, so the
// device draws with them as if it had built them itself; the messages of a
// program that does not build are logged by the waiting thread. When the
// worker's context cannot be made current there, the waiting thread builds
// them as it does without a worker.
#pragma once

#include "engine/render/Shader.h"
#include "platform/sdl/GlBuiltinShaders.h"
#include "platform/sdl/GlProgram.h"
#include "platform/sdl/GlSharedContext.h"
#include "platform/sdl/GlslSource.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace sdl {

class GlProgramCache {
public:
	// worker: a context shared with the current one, for Start; or null to build the built-in programs here and
	// now.
	explicit GlProgramCache(GlslDialect dialect, GlSharedContext *worker = nullptr);
	~GlProgramCache();
	GlProgramCache(const GlProgramCache &) = delete;
	GlProgramCache &operator=(const GlProgramCache &) = delete;

	// A built-in program; never null (a built-in that fails to build is reported and stays invalid).
	const GlProgram &Builtin(BuiltinProgram id) const
	{
		if(building)
			Finish();
		return *builtins[static_cast<size_t>(id)];
	}
	// The program of one pass of a content shader, or null when the pass is missing or broken.
	const GlProgram *ForShader(const std::shared_ptr<eng::Shader> &shader, int pass);
	GlslDialect Dialect() const { return dialect; }
	// Whether the passes of a content shader were built already.
	bool Built(const eng::Shader &shader) const { return shaders.count(&shader) > 0; }
	// Starts the worker (once; nothing without a worker's context). Until then the built-in programs are not
	// being built. The device starts it once its own first GL calls are made: the first calls on each thread
	// (the driver's functions looked up, the worker's context made) take locks that the other thread's wait for.
	void Start();
	// Waits for the built-in programs (builds them here if the worker could not).
	void Finish() const;
	// Whether the built-in programs are yet to be waited for: a worker was given and no built-in program was used
	// yet (a content shader's program does not wait for them).
	bool BuiltinsPending() const { return building; }
	// Whether the built-in programs were built on the worker's thread (once Finish returned).
	bool BuiltOnWorker() const { return onWorker; }

private:
	void BuildBuiltins() const;
	void BuildOnWorker(GlSharedContext *worker);

	struct Entry {
		std::weak_ptr<eng::Shader> shader;              // to tell a freed shader's reused address from it
		std::vector<std::unique_ptr<GlProgram>> passes; // null where a pass is broken
	};

	GlslDialect dialect;
	std::vector<std::unique_ptr<GlProgram>> builtins;
	mutable std::vector<std::string> builtinErrors; // the worker's, logged by the thread that waits for it
	GlSharedContext *context = nullptr;             // the worker's, until it starts
	std::thread worker;
	std::atomic<bool> built{false}; // set by the worker when it is done
	bool workerFailed = false;      // its context could not be made current on its thread
	mutable bool building = false;  // the worker was started and not waited for yet
	mutable bool onWorker = false;
	std::unordered_map<const eng::Shader *, Entry> shaders;
};

} // namespace sdl
