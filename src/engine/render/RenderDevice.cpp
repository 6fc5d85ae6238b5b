/*
 * Gives the immediate-work methods default bodies that log a fixed error and leave their arguments
 * untouched, so a backend that overrides only some of them still compiles and names the one it
 * lacks when called.
 */
#include "engine/render/RenderDevice.h"

#include "engine/core/Log.h"

namespace eng {

void RenderDevice::Execute(const CommandList &)
{
	Log::Error("RenderDevice: this backend does not implement Execute");
}

void RenderDevice::Blit(const Texture *, RenderTexture &, const Material *, int)
{
	Log::Error("RenderDevice: this backend does not implement Blit");
}

bool RenderDevice::ReadPixels(const RenderTexture &, int, Texture &)
{
	Log::Error("RenderDevice: this backend does not implement ReadPixels");
	// False tells the caller that destination was not written.
	return false;
}

void RenderDevice::GenerateMips(RenderTexture &)
{
	Log::Error("RenderDevice: this backend does not implement GenerateMips");
}

void RenderDevice::Clear(RenderTexture &, const Color &)
{
	Log::Error("RenderDevice: this backend does not implement Clear");
}

void RenderDevice::RenderCamera(Camera &)
{
	Log::Error("RenderDevice: this backend does not implement RenderCamera");
}

} // namespace eng
