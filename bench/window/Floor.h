// The floor of the window benchmarks: a bare SDL2 + OpenGL window that does
// nothing but clear and present, the least any frame of ours can cost. It
// opens the window as the game does (same size, flags and GL attributes) and
// uses no engine code. The floor program (FloorMain.cpp) and the benchmark
// binary both use it.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <ctime>

namespace floorbench {

// CPU seconds all the threads of this process have used so far.
inline double ProcessSeconds()
{
	timespec t{};
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
	return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct FloorWindow {
	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;

	// Opens a window of w × h logical pixels with an OpenGL 3.3 core context, without vsync.
	bool Open(int w, int h, bool hidden)
	{
		if(SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		{
			std::fprintf(stderr, "floor: %s\n", SDL_GetError());
			return false;
		}
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
		SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
		SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
		SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
		Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
		if(hidden)
			flags |= SDL_WINDOW_HIDDEN;
		window = SDL_CreateWindow("Wishlink", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, flags);
		context = window ? SDL_GL_CreateContext(window) : nullptr;
		if(!context)
		{
			std::fprintf(stderr, "floor: %s\n", SDL_GetError());
			return false;
		}
		SDL_GL_SetSwapInterval(0);
		return true;
	}
	// Clears, presents, and waits until the GL has done it.
	void Frame()
	{
		SDL_Event event;
		while(SDL_PollEvent(&event))
		{}
		int w = 1, h = 1;
		SDL_GL_GetDrawableSize(window, &w, &h);
		glViewport(0, 0, w, h);
		glClearColor(0.66f, 0.86f, 0.94f, 1.f);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		SDL_GL_SwapWindow(window);
		glFinish();
	}
	void Close()
	{
		if(context)
			SDL_GL_DeleteContext(context);
		if(window)
			SDL_DestroyWindow(window);
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		context = nullptr;
		window = nullptr;
	}
};

} // namespace floorbench
