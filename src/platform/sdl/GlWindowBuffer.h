// GlWindowBuffer: what the window's back buffer holds as a frame begins. A
// window that can tell (a buffer kept on swapping, or the age of the buffer
// it hands back) lets the renderer draw only what changed straight into it,
// instead of keeping the frame in a framebuffer of its own and copying it
// over every frame. The window answers (SdlWindow::Buffer); the renderer only
// asks, so it knows nothing of EGL, GLX or SDL.
#pragma once

namespace sdl {

class GlWindowBuffer {
public:
	// The window cannot tell what its back buffer holds.
	static constexpr int Unknown = -1;

	virtual ~GlWindowBuffer() = default;
	// Asked once as each frame begins, before anything is drawn: the frame whose colour the back buffer holds, 1 for
	// the frame presented last, n for the one presented n presents ago; 0 when it holds nothing to go on from;
	// Unknown when the window cannot tell. Its depth and stencil are never counted on.
	virtual int Age() = 0;
};

} // namespace sdl
