// FrameRenderer: what draws a world's frame. The world calls it once per step,
// after layout; the render room's RenderDevice is one, so the core of the
// engine can drive drawing without knowing how it is done.
#pragma once

namespace eng {

class World;

class FrameRenderer {
public:
	virtual ~FrameRenderer() = default;
	// Draws everything the world's cameras see (called at the end of World::Step).
	virtual void RenderFrame(World &world) = 0;
};

} // namespace eng
