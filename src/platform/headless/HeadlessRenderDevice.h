// HeadlessRenderDevice: a render device that draws nothing and writes down
// what it was asked to do, so tests and headless runs can see it.
//
// Every RenderFrame adds a frame record: what was visible (each enabled
// renderer, line and particle emitter with something to show, and each
// drawn outline, on active objects) and how much other work came in since
// the previous frame. Blits, command lists, clears, reads, mip builds and
// camera renders (which run the camera's command lists) are also kept in lists of their own across frames (each
// list keeps its first RecordLimit entries; the counts stay exact).
//
// Render textures get modelled contents of one colour: Clear (directly or
// in a command list) sets it, a blit without a material copies it from a
// render texture, and ReadPixels fills the destination with it (transparent
// black before any clear). A blit through a material runs no shader here,
// so it leaves the destination's contents as they were. Outlines that ask
// for a refresh are refreshed when a frame draws them, as a real device does.
#pragma once

#include "engine/render/CommandList.h"
#include "engine/render/RenderDevice.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

struct VisibleRenderer {
	std::string path;    // the object's path, "/Root/Tile"
	std::string type;    // the component type: "MeshRenderer", "LineRenderer", "Outline", ...
	std::string shader;  // the shader of material 0, "" without one
	Color color;         // material 0's "_Color" (line: start colour; particles: start colour; outline: its colour)
	std::string texture; // the path of material 0's "_MainTex", "" without one
};

struct FrameRecord {
	uint64_t frame = 0; // the world's frame count
	std::vector<VisibleRenderer> visible;
	// Work since the previous frame record.
	int blits = 0;
	int commandLists = 0;
	int clears = 0;
	int reads = 0;
	int cameraRenders = 0;
};

struct BlitRecord {
	std::string source; // texture path, "#<id>" for unnamed textures, "" for none
	std::string destination;
	std::string shader; // "" for a plain copy
	int pass = 0;
};

struct CommandRecord {
	RenderCommand::Kind kind = RenderCommand::Kind::SetTarget;
	std::string target; // SetTarget: the texture ("" for the screen)
	Color clearColor;   // Clear
	bool clearColorBuffer = true;
	std::string renderer; // DrawRenderer: the renderer's object path, "" when it is gone
	std::string shader;   // DrawRenderer: the material's shader
	int submesh = 0;
	int pass = 0;
};

struct ClearRecord {
	std::string texture;
	Color color;
};

struct ReadRecord {
	std::string texture;
	int mipLevel = 0;
	int width = 0; // the size read
	int height = 0;
};

class HeadlessRenderDevice : public RenderDevice {
public:
	static constexpr size_t RecordLimit = 4096;

	void RenderFrame(World &world) override;
	void Execute(const CommandList &commands) override;
	void Blit(const Texture *source, RenderTexture &destination, const Material *material = nullptr,
		int pass = 0) override;
	bool ReadPixels(const RenderTexture &source, int mipLevel, Texture &destination) override;
	void GenerateMips(RenderTexture &texture) override;
	void Clear(RenderTexture &texture, const Color &color) override;
	void RenderCamera(Camera &camera) override;
	bool SupportsFloatRenderTargets() const override { return floatRenderTargets; }

	// What SupportsFloatRenderTargets answers; a test sets it to play a device without them.
	bool floatRenderTargets = true;

	// --- what was recorded ---
	uint64_t FramesRendered() const { return framesRendered; }
	// The most recent frames, oldest first (at most RecordLimit).
	const std::deque<FrameRecord> &Frames() const { return frames; }
	// The last frame record; an empty one before the first frame.
	const FrameRecord &LastFrame() const;
	const std::vector<BlitRecord> &Blits() const { return blits; }
	const std::vector<std::vector<CommandRecord>> &CommandLists() const { return commandLists; }
	const std::vector<ClearRecord> &Clears() const { return clears; }
	const std::vector<ReadRecord> &Reads() const { return reads; }
	uint64_t BlitCount() const { return blitCount; }
	uint64_t CommandListCount() const { return commandListCount; }
	uint64_t ClearCount() const { return clearCount; }
	uint64_t ReadCount() const { return readCount; }
	uint64_t MipBuilds() const { return mipBuilds; }
	uint64_t CameraRenders() const { return cameraRenders; }
	// Forgets every record and count (the modelled contents stay).
	void ResetRecords();

	// The modelled contents of a render texture: the colour last cleared to (or copied in).
	Color ContentsOf(const RenderTexture &texture) const;
	// The name records use for a texture: its path, "#<id>" without one, "" for none.
	static std::string TextureName(const Texture *texture);

private:
	void SetContents(const RenderTexture &texture, const Color &color);

	uint64_t framesRendered = 0;
	std::deque<FrameRecord> frames;
	FrameRecord pending; // counts of the work since the last frame
	std::vector<BlitRecord> blits;
	std::vector<std::vector<CommandRecord>> commandLists;
	std::vector<ClearRecord> clears;
	std::vector<ReadRecord> reads;
	uint64_t blitCount = 0;
	uint64_t commandListCount = 0;
	uint64_t clearCount = 0;
	uint64_t readCount = 0;
	uint64_t mipBuilds = 0;
	uint64_t cameraRenders = 0;
	std::unordered_map<uint64_t, Color> contents; // by texture device id
};

} // namespace eng
