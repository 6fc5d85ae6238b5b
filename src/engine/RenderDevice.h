// What a render backend implements. The world calls RenderFrame once per
// frame after layout; the backend walks the cameras and renderers.
#pragma once

namespace eng {

class World;

class RenderDevice {
public:
	virtual ~RenderDevice() = default;
	virtual void RenderFrame(World &world) = 0;
};

} // namespace eng
