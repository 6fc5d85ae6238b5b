// GlTextureCache: the GL texture behind each engine texture, keyed by the
// texture's device id and uploaded again when its version changes.
//
// Textures with a CPU copy upload it (row 0 is the bottom row, as GL counts
// rows). An SVG picture's texture carries only its size and content path;
// the cache rasterises the file through SDL2_image at that size. Render
// textures get storage (and a framebuffer, with a depth buffer when they ask
// for one) and start transparent black; their contents live only here.
// Textures that have not been drawn with for a while are dropped and
// uploaded again when they come back; render textures are kept, since their
// contents cannot be made again.
#pragma once

#include "engine/render/Texture.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {
class ContentLibrary;
}

namespace sdl {

struct GlTexture {
	GLuint texture = 0;
	GLuint framebuffer = 0; // render textures
	GLuint depth = 0;       // render textures with a depth buffer
	uint64_t version = 0;
	int width = 1;
	int height = 1;
	int levels = 1;
	eng::TextureFormat format = eng::TextureFormat::RGBA8;
	bool render = false;
	uint64_t lastUsed = 0;
};

class GlTextureCache {
public:
	GlTextureCache();
	~GlTextureCache();
	GlTextureCache(const GlTextureCache &) = delete;
	GlTextureCache &operator=(const GlTextureCache &) = delete;

	// Where SVG files are read from (content paths); null: SVG textures stay blank.
	void SetContent(const eng::ContentLibrary *library) { content = library; }
	// Counts frames for dropping unused textures; call once per frame.
	void BeginFrame(uint64_t frame);

	// The texture uploaded (or allocated) and current; null gives the white texture.
	const GlTexture &Get(const eng::Texture *texture);
	// Binds it to a texture unit; returns its size in texels.
	glm::ivec2 Bind(const eng::Texture *texture, GLint unit);
	// The render target of a render texture: its texture and framebuffer.
	const GlTexture &Target(const eng::RenderTexture &texture);
	// Mip levels a texture of this size has when it has mip maps.
	static int LevelCount(int width, int height);

private:
	void Upload(const eng::Texture &texture, GlTexture &entry);
	void Allocate(const eng::Texture &texture, GlTexture &entry);
	bool RasteriseSvg(const eng::Texture &texture);
	void Release(GlTexture &entry);

	const eng::ContentLibrary *content = nullptr;
	std::unordered_map<uint64_t, GlTexture> entries;
	GlTexture white;
	uint64_t frame = 0;
	std::vector<uint8_t> scratch; // SVG pixels, reused
};

} // namespace sdl
