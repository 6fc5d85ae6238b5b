// SdlWindow: the game's window and its OpenGL context.
//
// The window is portrait (540 × 960 logical pixels unless told otherwise),
// high-DPI aware and resizable; the GL context is OpenGL 3.3 core on the
// desktop (OpenGL ES 3.0 on Android), loaded through libepoxy, with vsync
// when the driver offers it. The world's screen is the drawable size, in
// real pixels, which on a high-DPI screen is larger than the window's size.
//
// Without a display (no X server or Wayland compositor) the window does not
// open and Error() says why in words a person can act on; SDL's offscreen
// driver, chosen explicitly with SDL_VIDEODRIVER=offscreen, renders without
// a display (tests, benchmarks).
#pragma once

#include "platform/sdl/GlSharedContext.h"
#include "platform/sdl/GlWindowBuffer.h"
#include "platform/sdl/GlslSource.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

struct SDL_Window;

namespace sdl {

struct WindowOptions {
	std::string title = "Wishlink";
	glm::ivec2 size{540, 960}; // logical pixels
	bool vsync = true;
	bool hidden = false;
};

class SdlWindow {
public:
	explicit SdlWindow(const WindowOptions &options = {});
	~SdlWindow();
	SdlWindow(const SdlWindow &) = delete;
	SdlWindow &operator=(const SdlWindow &) = delete;

	// Whether the window and its context exist; otherwise Error() says why.
	bool IsOpen() const { return context != nullptr; }
	const std::string &Error() const { return error; }

	// The size of the GL drawable in pixels, and of the window in logical pixels.
	glm::ivec2 DrawableSize() const;
	glm::ivec2 WindowSize() const;
	// Shows the frame drawn since the last call.
	// Presents the frame drawn. At most one frame is in flight: presenting
	// waits until the GL has finished the frame before, so a driver that
	// queues without limit (offscreen, no vsync) cannot pile frames up.
	void Present();
	// Whether presenting waits for the display (vsync is on and honoured).
	bool HasVsync() const { return vsync; }
	GlslDialect Dialect() const { return dialect; }
	// The SDL video driver in use ("x11", "wayland", "offscreen", ...).
	const std::string &Driver() const { return driver; }

	SDL_Window *Handle() const { return window; }
	void *Context() const { return context; }

	// A second context sharing objects with the window's, for a worker thread, asked for at the first call (on
	// the thread the window's context is current on, which it stays). A surface is current on one thread at a
	// time: it has none (EGL) or a hidden 1 × 1 window of its own (SDL). Null when it cannot be made (the caller
	// builds on its own thread); it lives as long as the window, past the window's context.
	GlSharedContext *WorkerContext();
	// What the window's back buffer holds as a frame begins, asked each frame on the window context's thread: SDL's
	// offscreen driver draws into an EGL pbuffer, a single buffer that presenting leaves as it is (always the last
	// frame); an EGL window with EGL_EXT_buffer_age or EGL_KHR_partial_update says the age of its buffer, one that
	// preserves its buffer on swapping always the last frame, a GLX one with GLX_EXT_buffer_age its buffer's age;
	// any other cannot tell (GlWindowBuffer::Unknown). Null when the window did not open.
	GlWindowBuffer *Buffer();

private:
	std::unique_ptr<GlSharedContext> shared;
	std::unique_ptr<GlWindowBuffer> buffer;
	bool sharedTried = false;
	SDL_Window *window = nullptr;
	void *context = nullptr;
	void *inFlight = nullptr; // the fence of the frame presented last (a GLsync)
	bool videoStarted = false;
	bool vsync = false;
	GlslDialect dialect = GlslDialect::Desktop330;
	std::string driver;
	std::string error;
};

} // namespace sdl
