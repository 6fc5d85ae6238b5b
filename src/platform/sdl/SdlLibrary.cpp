/*
 * Loads a shared library on first use and remembers the outcome, so a failed load is not tried
 * again. Looking up a function opens the library when needed.
 */
#include "platform/sdl/SdlLibrary.h"

#include <SDL.h>

namespace sdl {

SdlLibrary::SdlLibrary(std::string file, std::string fallback) : file(std::move(file)), fallback(std::move(fallback)) {}

bool SdlLibrary::Open()
{
	if(tried)
		return handle != nullptr;
	tried = true;
	handle = SDL_LoadObject(file.c_str());
	if(!handle && !fallback.empty() && fallback != file)
	{
		// Copied now, because the second load overwrites SDL's error text and the message reports
		// both.
		const std::string first = SDL_GetError();
		handle = SDL_LoadObject(fallback.c_str());
		if(!handle)
			why = "cannot load " + file + " (" + first + ") or " + fallback + " (" + SDL_GetError() + ")";
	}
	else if(!handle)
		why = "cannot load " + file + " (" + SDL_GetError() + ")";
	return handle != nullptr;
}

void *SdlLibrary::Function(const char *name)
{
	if(!Open())
		return nullptr;
	void *function = SDL_LoadFunction(handle, name);
	if(!function)
		why = file + " has no function " + name + " (" + SDL_GetError() + ")";
	return function;
}

} // namespace sdl
