// What a render backend implements. The world calls RenderFrame once per
// frame after layout; the backend walks the cameras and renderers.
//
// The engine's render objects are plain data: textures, meshes and
// materials hold no GPU handles. A device keeps its own GPU object for each
// texture and mesh, keyed by the object's DeviceId() and rebuilt when its
// Version() changes; materials are read afresh at every draw. Render
// textures live on the device only: their contents are reached through
// Blit, Clear, ReadPixels and command lists.
//
// Besides the frame, code (the paint module above all) asks for work at
// once: blits through a shader pass, clears, command lists, mip chains,
// reading pixels back, rendering one camera. A backend that lacks one of
// these logs a fixed error naming it and does nothing.
#pragma once

#include "engine/core/FrameRenderer.h"
#include "engine/core/Reflection.h"

namespace eng {

class Camera;
class CommandList;
class Material;
class RenderTexture;
class Texture;
class World;

class RenderDevice : public FrameRenderer {
public:
	~RenderDevice() override = default;

	// RenderFrame (from FrameRenderer) draws the whole frame.

	// Runs a recorded command list now. It starts drawing into the screen
	// until its first SetTarget; afterwards the previous target is restored.
	virtual void Execute(const CommandList &commands);

	// Draws source over the whole of destination with pass `pass` of
	// material's shader, the source bound as the material's "_MainTex". A
	// null material copies (filtered when the sizes differ); a null source
	// binds nothing (the shader draws from its other properties).
	virtual void Blit(const Texture *source, RenderTexture &destination, const Material *material = nullptr,
		int pass = 0);

	// Copies mip level `mipLevel` of source into destination's CPU copy, which
	// takes that level's size and keeps its own format (bytes or floats).
	// False (destination unchanged) when destination is a render texture or
	// the level does not exist.
	virtual bool ReadPixels(const RenderTexture &source, int mipLevel, Texture &destination);

	// Rebuilds the mip chain of a render texture from its level 0.
	virtual void GenerateMips(RenderTexture &texture);

	// Clears a render texture's colour (to color) and its depth.
	virtual void Clear(RenderTexture &texture, const Color &color);

	// Renders one camera now, with its command lists, even when the camera is disabled.
	virtual void RenderCamera(Camera &camera);

	// Whether render textures of 32-bit floats can be drawn into (OpenGL ES
	// 3.0 needs EXT_color_buffer_float for it).
	virtual bool SupportsFloatRenderTargets() const { return true; }
};

} // namespace eng
