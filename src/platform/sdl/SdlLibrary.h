// SdlLibrary: a shared library opened the first time it is needed rather than
// linked. The SDL companions that only some runs use (the mixer, with a
// decoder library for every music format behind it; the SVG rasteriser) are
// opened so: a window without sound or SVG pictures never loads them, and the
// libraries loaded at start stay few, which the dynamic loader pays for in
// every later symbol lookup, the GL driver's among them. Builds that name no
// library file (Android's, which link the companions) call them directly.
#pragma once

#include <string>

namespace sdl {

class SdlLibrary {
public:
	// `file`: the library's file name as the dynamic loader finds it ("libSDL2_mixer-2.0.so.0"); `fallback`: a
	// path tried when that fails (the file the build linked against). Nothing is opened yet.
	SdlLibrary(std::string file, std::string fallback);
	~SdlLibrary() = default;
	SdlLibrary(const SdlLibrary &) = delete;
	SdlLibrary &operator=(const SdlLibrary &) = delete;

	// Opens the library on the first call (never closed: its code may still run on SDL's threads);
	// false when it cannot be, then and on every later call, with Why() saying why.
	bool Open();
	// A function of the opened library, or null (Why() then names it).
	void *Function(const char *name);
	// The same into a typed function pointer; false when it is not there.
	template <typename F>
	bool Find(F &function, const char *name)
	{
		function = reinterpret_cast<F>(Function(name));
		return function != nullptr;
	}
	const std::string &Why() const { return why; }

private:
	std::string file, fallback, why;
	void *handle = nullptr;
	bool tried = false;
};

} // namespace sdl
