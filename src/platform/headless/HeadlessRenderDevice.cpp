/*
 * Records render work in place of drawing it, and models a render texture as a single colour.
 * Blits, command lists, clears and reads each raise a running total, add to a capped list and
 * count in `pending`, which the next RenderFrame moves into its frame record. The modelled colours
 * are kept by device id: clears and plain blits write them, and ReadPixels reads them back.
 */
#include "platform/headless/HeadlessRenderDevice.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Outline.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Callers raise their totals before this, so the two can differ: after 5000 blits BlitCount() is
// 5000 while Blits() holds the first 4096.
template <class T>
void Keep(std::vector<T> &list, T entry)
{
	if(list.size() < HeadlessRenderDevice::RecordLimit)
		list.push_back(std::move(entry));
}

// Without a material the shader and texture stay empty and the colour keeps its default, which the
// outline code then replaces.
VisibleRenderer Describe(const Component &c, const Material *material)
{
	VisibleRenderer v;
	v.path = c.Object().Path();
	v.type = c.GetTypeInfo().name;
	if(material)
	{
		v.shader = material->ShaderName();
		v.color = material->MainColor();
		v.texture = HeadlessRenderDevice::TextureName(material->GetTexture("_MainTex").get());
	}
	return v;
}
} // namespace

std::string HeadlessRenderDevice::TextureName(const Texture *texture)
{
	if(!texture)
		return "";
	if(!texture->Path().empty())
		return texture->Path();
	std::string name = "#";
	name += std::to_string(texture->DeviceId());
	return name;
}

void HeadlessRenderDevice::RenderFrame(World &world)
{
	++framesRendered;
	FrameRecord record = pending;
	// Reset before the scene is walked, so work that reaches the device during the walk counts for
	// the next frame.
	pending = FrameRecord();
	record.frame = world.FrameCount();
	for(const Renderer *r : world.FindComponents<Renderer>())
		if(r->Enabled())
			record.visible.push_back(Describe(*r, r->DrawMaterial(0)));
	for(const LineRenderer *line : world.FindComponents<LineRenderer>())
		if(line->IsVisible())
		{
			VisibleRenderer v = Describe(*line, line->material.get());
			v.color = line->startColor;
			record.visible.push_back(std::move(v));
		}
	for(const ParticleEmitter *emitter : world.FindComponents<ParticleEmitter>())
		if(emitter->Enabled() && emitter->ParticleCount() > 0)
		{
			VisibleRenderer v = Describe(*emitter, emitter->material.get());
			v.color = emitter->startColor;
			record.visible.push_back(std::move(v));
		}
	for(Outline *outline : world.FindComponents<Outline>())
		if(outline->IsDrawn())
		{
			VisibleRenderer v = Describe(*outline, nullptr);
			v.color = outline->OutlineColor();
			record.visible.push_back(std::move(v));
			// The refresh follows the entry, so the record holds the outline as it was before.
			if(outline->NeedsRefresh())
				outline->Refresh();
		}
	// Frames keep the newest entries, unlike the other lists, which keep the first.
	if(frames.size() >= RecordLimit)
		frames.pop_front();
	frames.push_back(std::move(record));
}

const FrameRecord &HeadlessRenderDevice::LastFrame() const
{
	// A shared empty record, so that a reference can be returned before any frame exists.
	static const FrameRecord none;
	return frames.empty() ? none : frames.back();
}

void HeadlessRenderDevice::Execute(const CommandList &commands)
{
	++commandListCount;
	++pending.commandLists;
	std::vector<CommandRecord> list;
	// Each list starts out on the screen, shown as null, whatever the list before it had set.
	const RenderTexture *target = nullptr;
	for(const RenderCommand &c : commands.Commands())
	{
		CommandRecord r;
		r.kind = c.kind;
		switch(c.kind)
		{
			case RenderCommand::Kind::SetTarget:
				target = c.target.get();
				r.target = TextureName(target);
				break;
			case RenderCommand::Kind::Clear:
				r.clearColor = c.clearColor;
				r.clearColorBuffer = c.clearColorBuffer;
				// The screen has no modelled contents, and a clear that leaves the colour buffer
				// alone changes none. Clears inside a list don't count in ClearCount().
				if(target && c.clearColorBuffer)
					SetContents(*target, c.clearColor);
				break;
			case RenderCommand::Kind::DrawRenderer:
			{
				const Renderer *renderer = c.renderer.Get();
				r.renderer = renderer ? renderer->Object().Path() : "";
				// The command's own material wins over the one the renderer has for that submesh.
				// With neither, the shader is recorded as empty.
				const Material *m = c.material
					? c.material.get()
					: (renderer ? renderer->DrawMaterial(static_cast<size_t>(c.submesh)) : nullptr);
				r.shader = m ? m->ShaderName() : "";
				r.submesh = c.submesh;
				r.pass = c.pass;
				break;
			}
		}
		list.push_back(std::move(r));
	}
	Keep(commandLists, std::move(list));
}

void HeadlessRenderDevice::Blit(const Texture *source, RenderTexture &destination, const Material *material, int pass)
{
	++blitCount;
	++pending.blits;
	Keep(blits,
		BlitRecord{TextureName(source), TextureName(&destination), material ? material->ShaderName() : "", pass});
	// Only render textures have modelled contents, so a plain texture as source leaves the
	// destination's colour as it was. The test also makes the cast valid.
	if(!material && source && source->IsRenderTexture())
		SetContents(destination, ContentsOf(static_cast<const RenderTexture &>(*source)));
}

bool HeadlessRenderDevice::ReadPixels(const RenderTexture &source, int mipLevel, Texture &destination)
{
	if(destination.IsRenderTexture())
		return false;
	// A full mip chain has one level more than the whole part of log2 of the longer side: 256x64
	// gives 1 + 8 = 9, levels 0 to 8. The 1 in the max keeps log2 away from zero.
	const int levels = source.mipmaps ? 1 + static_cast<int>(std::log2(std::max({source.width, source.height, 1}))) : 1;
	if(mipLevel < 0 || mipLevel >= levels)
		return false;
	// Each level halves the size but not below 1: 256x64 at level 7 is 2x1. Refused reads have
	// returned by now, so they aren't counted.
	const int w = std::max(source.width >> mipLevel, 1);
	const int h = std::max(source.height >> mipLevel, 1);
	++readCount;
	++pending.reads;
	Keep(reads, ReadRecord{TextureName(&source), mipLevel, w, h});
	// Resizes only when the size or the pixel store doesn't fit, at four values a pixel; RGBA8
	// uses `pixels`, other formats `floatPixels`.
	if(destination.width != w || destination.height != h ||
		(destination.format == TextureFormat::RGBA8 ? destination.pixels.size() : destination.floatPixels.size()) !=
			static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
		destination.Resize(w, h, destination.format);
	const glm::vec4 colour = ContentsOf(source).Vec();
	for(int y = 0; y < h; ++y)
		for(int x = 0; x < w; ++x)
			destination.SetPixel(x, y, colour);
	return true;
}

void HeadlessRenderDevice::GenerateMips(RenderTexture &)
{
	// One colour stands for all levels, so only the total changes; frame records don't show mip
	// builds.
	++mipBuilds;
}

void HeadlessRenderDevice::Clear(RenderTexture &texture, const Color &color)
{
	++clearCount;
	++pending.clears;
	Keep(clears, ClearRecord{TextureName(&texture), color});
	SetContents(texture, color);
}

void HeadlessRenderDevice::RenderCamera(Camera &camera)
{
	// The command lists run below are also counted and recorded by Execute as ordinary ones.
	++cameraRenders;
	++pending.cameraRenders;
	// The camera's own drawing leaves nothing to record; its command lists run as they would.
	for(const std::shared_ptr<CommandList> &list : camera.CommandLists())
		if(list)
			Execute(*list);
}

void HeadlessRenderDevice::ResetRecords()
{
	framesRendered = 0;
	frames.clear();
	// Work done before the reset must not show up in the next frame record.
	pending = FrameRecord();
	blits.clear();
	commandLists.clear();
	clears.clear();
	reads.clear();
	blitCount = commandListCount = clearCount = readCount = mipBuilds = cameraRenders = 0;
}

Color HeadlessRenderDevice::ContentsOf(const RenderTexture &texture) const
{
	auto it = contents.find(texture.DeviceId());
	return it == contents.end() ? Color(0, 0, 0, 0) : it->second;
}

void HeadlessRenderDevice::SetContents(const RenderTexture &texture, const Color &color)
{
	contents[texture.DeviceId()] = color;
}

} // namespace eng
