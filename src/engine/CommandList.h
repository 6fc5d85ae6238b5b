// CommandList: a recorded list of device work (set a render target, clear
// it, draw a renderer with a material) that runs when a camera renders, or
// at once through RenderDevice::Execute. Recording allocates; executing a
// recorded list does not.
#pragma once

#include "engine/Object.h"
#include "engine/Reflection.h"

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
	Ref<Renderer> renderer;                // DrawRenderer
	std::shared_ptr<Material> material;    // DrawRenderer
	int submesh = 0;                       // DrawRenderer
	int pass = 0;                          // DrawRenderer
};

class CommandList {
public:
	void SetRenderTarget(std::shared_ptr<RenderTexture> target);
	void ClearRenderTarget(bool depth, bool color, const Color &clearColor);
	void DrawRenderer(Renderer &renderer, std::shared_ptr<Material> material, int submesh = 0, int pass = 0);
	void Clear() { commands.clear(); }
	const std::vector<RenderCommand> &Commands() const { return commands; }

private:
	std::vector<RenderCommand> commands;
};

} // namespace eng
