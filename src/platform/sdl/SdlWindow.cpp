#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>
#if !defined(__ANDROID__)
#include <dlfcn.h>
#include <epoxy/egl.h>
#endif

#include <cstdlib>
#include <cstring>

namespace sdl {

namespace {
const char *const NoDisplay =
	"cannot open a window: there is no display (DISPLAY and WAYLAND_DISPLAY are not set). "
	"Run under a desktop session or xvfb-run, set SDL_VIDEODRIVER=offscreen to draw without one, "
	"or use --headless";

bool Given(const char *variable)
{
	const char *value = std::getenv(variable);
	return value && *value;
}

// Drivers that draw nowhere a person can see.
bool Headless(const char *driver)
{
	return driver &&
		(std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
			std::strcmp(driver, "evdev") == 0);
}
} // namespace

namespace {

// Through SDL: a context made here (SDL shares with the context current on the calling thread only) for a hidden
// window of its own.
class SdlSharedContext final : public GlSharedContext {
public:
	SdlSharedContext(SDL_Window *surface, SDL_GLContext context) : surface(surface), context(context) {}
	~SdlSharedContext() override
	{
		SDL_GL_DeleteContext(context);
		SDL_DestroyWindow(surface);
	}
	SdlSharedContext(const SdlSharedContext &) = delete;
	SdlSharedContext &operator=(const SdlSharedContext &) = delete;

	bool MakeCurrent() override
	{
		return SDL_GL_MakeCurrent(surface, context) == 0 && SDL_GL_GetCurrentContext() == context;
	}
	void Release() override
	{
		SDL_GL_MakeCurrent(nullptr, nullptr);
		// SDL keeps the current window and context of each thread in storage of its own, which it frees itself
		// only for threads it made: this one's is let go here, its last call into SDL.
		SDL_TLSCleanup();
	}

private:
	SDL_Window *surface;
	SDL_GLContext context;
};

#if !defined(__ANDROID__)
// Through EGL, when the window's context is an EGL one and the display makes contexts current without a
// surface: the context is made by the worker itself as it starts, so the program's thread spends nothing on it.
class EglSharedContext final : public GlSharedContext {
public:
	EglSharedContext(EGLDisplay display, EGLConfig config, EGLContext share, EGLenum api, bool es)
		: display(display), config(config), share(share), api(api), es(es)
	{}
	~EglSharedContext() override
	{
		if(context != EGL_NO_CONTEXT)
			eglDestroyContext(display, context);
	}
	EglSharedContext(const EglSharedContext &) = delete;
	EglSharedContext &operator=(const EglSharedContext &) = delete;

	bool MakeCurrent() override
	{
		if(context == EGL_NO_CONTEXT)
		{
			// The client API is the calling thread's own.
			if(eglBindAPI(api) != EGL_TRUE)
				return false;
			const EGLint desktop[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
				EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
			const EGLint embedded[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
			context = eglCreateContext(display, config, share, es ? embedded : desktop);
			if(context == EGL_NO_CONTEXT)
				return false;
		}
		return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
	}
	void Release() override { eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

private:
	EGLDisplay display;
	EGLConfig config;
	EGLContext share;
	EGLenum api;
	bool es;
	EGLContext context = EGL_NO_CONTEXT;
};

// The worker's context through EGL, or null when the window's context is no EGL context (GLX) or the display
// cannot make a context current without a surface.
std::unique_ptr<GlSharedContext> EglWorkerContext(void *windowContext)
{
	// Only where SDL loaded EGL itself: asking EGL in a GLX process would load it for nothing.
	void *egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
	if(!egl)
		return nullptr;
	dlclose(egl);
	EGLDisplay display = eglGetCurrentDisplay();
	EGLContext share = eglGetCurrentContext();
	if(display == EGL_NO_DISPLAY || share == EGL_NO_CONTEXT || share != static_cast<EGLContext>(windowContext) ||
		!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context"))
		return nullptr;
	EGLint id = 0, type = 0, count = 0;
	if(eglQueryContext(display, share, EGL_CONFIG_ID, &id) != EGL_TRUE ||
		eglQueryContext(display, share, EGL_CONTEXT_CLIENT_TYPE, &type) != EGL_TRUE)
		return nullptr;
	const EGLint wanted[] = {EGL_CONFIG_ID, id, EGL_NONE};
	EGLConfig config = nullptr;
	if(eglChooseConfig(display, wanted, &config, 1, &count) != EGL_TRUE || count != 1)
		return nullptr;
	return std::make_unique<EglSharedContext>(display, config, share, static_cast<EGLenum>(type),
		type == EGL_OPENGL_ES_API);
}

// Whether SDL loaded this library itself: asking through one it did not would load it for nothing.
bool Loaded(const char *library)
{
	void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
	if(handle)
		dlclose(handle);
	return handle != nullptr;
}
#endif

// The answer that never changes: a buffer that presenting leaves as it is, or a window that cannot tell.
class FixedBuffer final : public GlWindowBuffer {
public:
	explicit FixedBuffer(int age) : age(age) {}
	int Age() override { return age; }

private:
	int age;
};

#if !defined(__ANDROID__)
class EglBufferAge final : public GlWindowBuffer {
public:
	EglBufferAge(EGLDisplay display, EGLSurface surface) : display(display), surface(surface) {}
	int Age() override
	{
		EGLint age = 0;
		return eglQuerySurface(display, surface, EGL_BUFFER_AGE_EXT, &age) == EGL_TRUE ? age : Unknown;
	}

private:
	EGLDisplay display;
	EGLSurface surface;
};

// GLX through the library SDL loaded, named here rather than through its header, whose X11 macros would reach
// every file built beside this one.
class GlxBufferAge final : public GlWindowBuffer {
public:
	using QueryDrawable = void (*)(void *, unsigned long, int, unsigned int *);
	GlxBufferAge(void *display, unsigned long drawable, QueryDrawable query)
		: display(display), drawable(drawable), query(query)
	{}
	int Age() override
	{
		constexpr int BackBufferAge = 0x20F4; // GLX_BACK_BUFFER_AGE_EXT
		unsigned int age = 0;
		query(display, drawable, BackBufferAge, &age);
		return static_cast<int>(age);
	}

private:
	void *display;
	unsigned long drawable;
	QueryDrawable query;
};

std::unique_ptr<GlWindowBuffer> GlxBuffer()
{
	using CurrentDisplay = void *(*)();
	using CurrentDrawable = unsigned long (*)();
	using Extensions = const char *(*)(void *, int);
	using DefaultScreen = int (*)(void *);
	// Each from a library the process has loaded already (SDL loads them local to itself).
	void *glx = dlopen("libGLX.so.0", RTLD_LAZY | RTLD_NOLOAD);
	if(!glx)
		glx = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
	void *x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
	const auto symbol = [](void *library, const char *name) { return library ? dlsym(library, name) : nullptr; };
	const auto display = reinterpret_cast<CurrentDisplay>(symbol(glx, "glXGetCurrentDisplay"));
	const auto drawable = reinterpret_cast<CurrentDrawable>(symbol(glx, "glXGetCurrentDrawable"));
	const auto extensions = reinterpret_cast<Extensions>(symbol(glx, "glXQueryExtensionsString"));
	const auto query = reinterpret_cast<GlxBufferAge::QueryDrawable>(symbol(glx, "glXQueryDrawable"));
	const auto screen = reinterpret_cast<DefaultScreen>(symbol(x11, "XDefaultScreen"));
	// Both stay loaded (SDL holds them) while the window lives, and the window outlives its answers.
	if(glx)
		dlclose(glx);
	if(x11)
		dlclose(x11);
	if(!display || !drawable || !extensions || !screen || !query || !display() || !drawable())
		return nullptr;
	const char *names = extensions(display(), screen(display()));
	for(const char *at = names ? std::strstr(names, "GLX_EXT_buffer_age") : nullptr; at;
		at = std::strstr(at + 1, "GLX_EXT_buffer_age"))
		if((at == names || at[-1] == ' ') && (at[18] == ' ' || at[18] == '\0'))
			return std::make_unique<GlxBufferAge>(display(), drawable(), query);
	return nullptr;
}

std::unique_ptr<GlWindowBuffer> AskedBuffer(void *windowContext, const std::string &driver)
{
	if(Loaded("libEGL.so.1") && eglGetCurrentContext() == static_cast<EGLContext>(windowContext))
	{
		EGLDisplay display = eglGetCurrentDisplay();
		EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
		if(display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE)
			return std::make_unique<FixedBuffer>(GlWindowBuffer::Unknown);
		// SDL's offscreen window is a pbuffer, on which presenting does nothing.
		if(driver == "offscreen")
			return std::make_unique<FixedBuffer>(1);
		if(epoxy_has_egl_extension(display, "EGL_EXT_buffer_age") ||
			epoxy_has_egl_extension(display, "EGL_KHR_partial_update"))
			return std::make_unique<EglBufferAge>(display, surface);
		EGLint behaviour = 0;
		if(eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) == EGL_TRUE &&
			behaviour == EGL_BUFFER_PRESERVED)
			return std::make_unique<FixedBuffer>(1);
		return std::make_unique<FixedBuffer>(GlWindowBuffer::Unknown);
	}
	if(driver == "x11")
		if(auto glx = GlxBuffer())
			return glx;
	return std::make_unique<FixedBuffer>(GlWindowBuffer::Unknown);
}
#endif

} // namespace

SdlWindow::SdlWindow(const WindowOptions &options)
{
	// Touches and the mouse are told apart by the platform; SDL must not make one out of the other.
	SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
	SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
	SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
#ifndef __ANDROID__
	// Without a display, SDL's search for one ends in the Wayland client library printing its own
	// complaint before ours: when nothing names a display or a driver, there is none to search for.
	if(!Given("SDL_VIDEODRIVER") && !Given("DISPLAY") && !Given("WAYLAND_DISPLAY"))
	{
		error = NoDisplay;
		return;
	}
#endif
	if(SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
	{
		error = std::string("cannot open a window: ") + SDL_GetError() +
			" (no display? run under xvfb-run, or use --headless)";
		return;
	}
	videoStarted = true;
	const char *current = SDL_GetCurrentVideoDriver();
	driver = current ? current : "";
	const char *asked = std::getenv("SDL_VIDEODRIVER");
	if(Headless(current) && !(asked && *asked))
	{
		error = NoDisplay;
		return;
	}

#ifdef __ANDROID__
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
	dialect = GlslDialect::Es300;
#else
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
	dialect = GlslDialect::Desktop330;
#endif
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

	Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
	if(options.hidden)
		flags |= SDL_WINDOW_HIDDEN;
	window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, options.size.x,
		options.size.y, flags);
	if(!window)
	{
		error = std::string("cannot open a window: ") + SDL_GetError();
		return;
	}
	context = SDL_GL_CreateContext(window);
	if(!context)
	{
		error = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
		return;
	}
	SDL_GL_MakeCurrent(window, context);
	vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
	if(!options.vsync)
		SDL_GL_SetSwapInterval(0);
}

SdlWindow::~SdlWindow()
{
	if(inFlight)
		glDeleteSync(static_cast<GLsync>(inFlight));
	if(context)
		SDL_GL_DeleteContext(context);
	// After the window's context: what the driver made for programs in the worker's context may still have been
	// in use by the window's.
	shared.reset();
	if(window)
		SDL_DestroyWindow(window);
	if(videoStarted)
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

GlSharedContext *SdlWindow::WorkerContext()
{
	if(sharedTried || !context)
		return shared.get();
	sharedTried = true;
#if !defined(__ANDROID__)
	if((shared = EglWorkerContext(context)))
		return shared.get();
#endif
	SDL_Window *surface = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
		SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
	if(!surface)
		return nullptr;
	SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
	SDL_GLContext made = SDL_GL_CreateContext(surface); // current on this thread once made
	SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
	SDL_GL_MakeCurrent(window, context);
	if(!made)
	{
		SDL_DestroyWindow(surface);
		return nullptr;
	}
	shared = std::make_unique<SdlSharedContext>(surface, made);
	return shared.get();
}

GlWindowBuffer *SdlWindow::Buffer()
{
	if(!context)
		return nullptr;
	if(!buffer)
	{
#if defined(__ANDROID__)
		buffer = std::make_unique<FixedBuffer>(GlWindowBuffer::Unknown);
#else
		buffer = AskedBuffer(context, driver);
#endif
	}
	return buffer.get();
}

glm::ivec2 SdlWindow::DrawableSize() const
{
	glm::ivec2 size(1, 1);
	if(window)
		SDL_GL_GetDrawableSize(window, &size.x, &size.y);
	return glm::max(size, glm::ivec2(1));
}

glm::ivec2 SdlWindow::WindowSize() const
{
	glm::ivec2 size(1, 1);
	if(window)
		SDL_GetWindowSize(window, &size.x, &size.y);
	return glm::max(size, glm::ivec2(1));
}

void SdlWindow::Present()
{
	if(!window)
		return;
	SDL_GL_SwapWindow(window);
	if(!context)
		return;
	if(inFlight)
	{
		GLsync previous = static_cast<GLsync>(inFlight);
		glClientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
		glDeleteSync(previous);
	}
	inFlight = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

} // namespace sdl
