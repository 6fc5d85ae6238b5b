// CommandList: a recorded list of device work (set a render target, clear
// it, draw a renderer with a material) that runs when a camera renders, or
// at once through RenderDevice::Execute. Recording allocates; executing a
// recorded list does not.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

#include <memory>
#include <vector>

namespace eng {

class Material;
class Renderer;
class RenderTexture;

struct RenderCommand {
	enum class Kind { SetTarget, Clear, DrawRenderer } kind;
	std::shared_ptr<RenderTexture> target; // SetTarget
	Color clearColor;                      // Clear
	bool clearDepth = true;                // Clear
	bool clearColorBuffer = true;          // Clear
	Ref<Renderer> renderer;                // DrawRenderer
	std::shared_ptr<Material> material;    // DrawRenderer
	int submesh = 0;                       // DrawRenderer
	int pass = 0;                          // DrawRenderer
};

class CommandList {
public:
	// Later commands draw into target; a null target is the screen.
	void SetRenderTarget(std::shared_ptr<RenderTexture> target);
	// Clears the current target's depth and/or colour (to clearColor).
	void ClearRenderTarget(bool depth, bool color, const Color &clearColor);
	// Draws sub-mesh `submesh` of the renderer's mesh with pass `pass` of the
	// material (null: the renderer's own material of that slot). The renderer
	// is held by reference: a destroyed renderer is skipped when the list runs.
	void DrawRenderer(Renderer &renderer, std::shared_ptr<Material> material, int submesh = 0, int pass = 0);
	// Forgets every recorded command.
	void Clear() { commands.clear(); }
	const std::vector<RenderCommand> &Commands() const { return commands; }

private:
	std::vector<RenderCommand> commands;
};

} // namespace eng
