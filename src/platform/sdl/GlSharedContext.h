// GlSharedContext: a second GL context that shares its objects (programs,
// shaders, buffers, textures; not vertex arrays nor framebuffers) with the
// window's, for a worker thread to build objects while the program's thread
// goes on. The window makes it (SdlWindow::WorkerContext); the renderer only
// makes it current on its worker and lets it go again, so it knows nothing of
// SDL.
#pragma once

namespace sdl {

class GlSharedContext {
public:
	virtual ~GlSharedContext() = default;
	// Makes the context current on the calling thread; false when it cannot be (the caller then does
	// without it).
	virtual bool MakeCurrent() = 0;
	// Makes no context current on the calling thread.
	virtual void Release() = 0;
};

} // namespace sdl
