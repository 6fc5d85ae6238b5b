/*
 * Each recording method fills the fields its kind of command uses and appends it, so the list
 * keeps the order of the calls.
 */
#include "engine/render/CommandList.h"

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng {

void CommandList::SetRenderTarget(std::shared_ptr<RenderTexture> target)
{
	RenderCommand c;
	c.kind = RenderCommand::Kind::SetTarget;
	// The command shares ownership, so the texture stays alive until the list is cleared or
	// destroyed, even if the caller lets go of it.
	c.target = std::move(target);
	commands.push_back(std::move(c));
}

void CommandList::ClearRenderTarget(bool depth, bool color, const Color &clearColor)
{
	RenderCommand c;
	c.kind = RenderCommand::Kind::Clear;
	c.clearDepth = depth;
	c.clearColorBuffer = color;
	c.clearColor = clearColor;
	commands.push_back(std::move(c));
}

void CommandList::DrawRenderer(Renderer &renderer, std::shared_ptr<Material> material, int submesh, int pass)
{
	RenderCommand c;
	c.kind = RenderCommand::Kind::DrawRenderer;
	c.renderer = Ref<Renderer>(&renderer);
	c.material = std::move(material);
	c.submesh = submesh;
	c.pass = pass;
	commands.push_back(std::move(c));
}

} // namespace eng
