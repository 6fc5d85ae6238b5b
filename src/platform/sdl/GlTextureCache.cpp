/*
 * Keeps a GL counterpart for engine textures, built the first time one is asked for and rebuilt
 * when its version differs. Bind and Target both go through Get, which finds the entry, stamps it
 * with the current frame and hands stale ones to Upload (pixels or a rasterised SVG) or Allocate
 * (render storage and framebuffer). BeginFrame supplies the frame number those stamps use, and
 * compares against them when it sweeps out idle entries. The constructor, the destructor and the
 * calls that build or drop entries issue GL commands, so the GL context must be current for them.
 */
#include "platform/sdl/GlTextureCache.h"

#include "engine/content/ContentLibrary.h"
#include "engine/core/Log.h"
#include "platform/sdl/SdlLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sdl {

namespace {

// SDL2_image rasterises SVG pictures. The build names the library's file (WL_SDL2_IMAGE_LIBRARY) and it is
// opened at the first SVG picture; a build that names none links it. Null (SDL_GetError says why) without it.
decltype(&::IMG_LoadSizedSVG_RW) SvgRasteriser()
{
#ifdef WL_SDL2_IMAGE_LIBRARY
	static SdlLibrary library(WL_SDL2_IMAGE_LIBRARY, WL_SDL2_IMAGE_FILE);
	// Both statics are set on the first call and kept, so a failed lookup stays null for the rest
	// of the run.
	static const auto function =
		reinterpret_cast<decltype(&::IMG_LoadSizedSVG_RW)>(library.Function("IMG_LoadSizedSVG_RW"));
	// Set again on each failing call, because other SDL calls may have replaced the error text
	// since the lookup.
	if(!function)
		SDL_SetError("%s", library.Why().c_str());
	return function;
#else
	return &::IMG_LoadSizedSVG_RW;
#endif
}

// How long a plain texture may go undrawn before its GL copy is dropped.
constexpr uint64_t DropAfterFrames = 600;

// Acts on the texture bound to the active unit, so the caller binds first. Magnification has no
// mipmap modes, so only the minifying filter depends on the level count.
void SetSampling(const eng::Texture &texture, int levels)
{
	const bool nearest = texture.filter == eng::TextureFilter::Nearest;
	const GLint mag = nearest ? GL_NEAREST : GL_LINEAR;
	GLint min = mag;
	if(levels > 1)
		min = nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
	const GLint wrap = texture.wrap == eng::TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
}

// Null data reserves the level but leaves its texels undefined, which is why Allocate clears after
// calling this.
void Storage(eng::TextureFormat format, int level, int width, int height, const void *data)
{
	if(format == eng::TextureFormat::RGBA32F)
		glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, data);
	else
		glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
}

bool EndsWith(const std::string &text, const char *suffix)
{
	// The length test comes first because size() - n would wrap around for a shorter text. The
	// match is case-sensitive.
	const size_t n = std::strlen(suffix);
	return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

} // namespace

GlTextureCache::GlTextureCache()
{
	glGenTextures(1, &white.texture);
	glBindTexture(GL_TEXTURE_2D, white.texture);
	const uint8_t texel[4] = {255, 255, 255, 255};
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlTextureCache::~GlTextureCache()
{
	for(auto &[id, entry] : entries)
		Release(entry);
	glDeleteTextures(1, &white.texture);
}

void GlTextureCache::BeginFrame(uint64_t value)
{
	frame = value;
	// Sweeps run every 300 frames, so an entry can outlive the limit: last used at frame 900, it
	// survives the sweep at 1500 (1500 < 1500 is false) and goes at 1800.
	if(frame % 300 != 0)
		return;
	for(auto it = entries.begin(); it != entries.end();)
	{
		if(!it->second.render && it->second.lastUsed + DropAfterFrames < frame)
		{
			// GlTexture has no destructor, so erasing without this would leak the GL names.
			Release(it->second);
			it = entries.erase(it);
		}
		else
			++it;
	}
}

int GlTextureCache::LevelCount(int width, int height)
{
	// Halving down to 1 × 1, rounding down: 300 × 200 gives 1 + floor(8.23) = 9 levels. The 1 in
	// the max keeps log2 away from zero.
	return 1 + static_cast<int>(std::floor(std::log2(static_cast<double>(std::max({width, height, 1})))));
}

const GlTexture &GlTextureCache::Get(const eng::Texture *texture)
{
	if(!texture)
		return white;
	// A new id gets an empty entry whose texture is 0, which fails the test below and so gets
	// built. References into the map survive later insertions, but not the entry's removal by
	// BeginFrame.
	GlTexture &entry = entries[texture->DeviceId()];
	entry.lastUsed = frame;
	if(entry.texture && entry.version == texture->Version())
		return entry;
	// Making a texture binds it; a draw may already have bound its other
	// samplers, so the bindings of unit 0 and of the active unit are put back.
	GLint activeUnit = GL_TEXTURE0, boundActive = 0, boundZero = 0;
	glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
	// Read while the caller's unit is still active; after the switch below the same query answers
	// for unit 0.
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundActive);
	glActiveTexture(GL_TEXTURE0);
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundZero);
	glActiveTexture(static_cast<GLenum>(activeUnit));
	if(texture->IsRenderTexture())
		Allocate(*texture, entry);
	else
		Upload(*texture, entry);
	entry.version = texture->Version();
	// Unit 0 is restored first so that the caller's unit is the active one at the end. If that is
	// unit 0, both steps bind the same texture.
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundZero));
	glActiveTexture(static_cast<GLenum>(activeUnit));
	glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundActive));
	return entry;
}

glm::ivec2 GlTextureCache::Bind(const eng::Texture *texture, GLint unit)
{
	const GlTexture &entry = Get(texture);
	glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
	glBindTexture(GL_TEXTURE_2D, entry.texture);
	return {entry.width, entry.height};
}

const GlTexture &GlTextureCache::Target(const eng::RenderTexture &texture)
{
	return Get(&texture);
}

void GlTextureCache::Upload(const eng::Texture &texture, GlTexture &entry)
{
	if(!entry.texture)
		glGenTextures(1, &entry.texture);
	entry.render = false;
	entry.width = std::max(texture.width, 1);
	entry.height = std::max(texture.height, 1);
	entry.format = texture.format;
	// Counts components, four per texel: 64 × 64 needs 16384. Pixel arrays of another length are
	// not passed on, since GL would read past a shorter one.
	const size_t texels = static_cast<size_t>(entry.width) * static_cast<size_t>(entry.height) * 4;
	const void *data = nullptr;
	if(texture.format == eng::TextureFormat::RGBA32F && texture.floatPixels.size() == texels)
		data = texture.floatPixels.data();
	else if(texture.format == eng::TextureFormat::RGBA8 && texture.pixels.size() == texels)
		data = texture.pixels.data();
	else if(texture.pixels.empty() && EndsWith(texture.Path(), ".svg") && RasteriseSvg(texture))
	{
		// The scratch buffer holds bytes whatever the texture's own format, so the entry's format
		// follows it. glTexImage2D copies the data before returning, leaving the buffer free for
		// the next picture.
		data = scratch.data();
		entry.format = eng::TextureFormat::RGBA8;
	}
	entry.levels = texture.mipmaps ? LevelCount(entry.width, entry.height) : 1;
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, entry.texture);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	Storage(entry.format, 0, entry.width, entry.height, data);
	SetSampling(texture, entry.levels);
	if(entry.levels > 1)
		glGenerateMipmap(GL_TEXTURE_2D);
}

void GlTextureCache::Allocate(const eng::Texture &texture, GlTexture &entry)
{
	// Storage, framebuffer and depth buffer are made afresh, so a version change discards what was
	// drawn.
	Release(entry);
	// Valid only because Get calls this for textures that report IsRenderTexture.
	const auto &render = static_cast<const eng::RenderTexture &>(texture);
	entry.render = true;
	entry.width = std::max(texture.width, 1);
	entry.height = std::max(texture.height, 1);
	entry.format = texture.format;
	entry.levels = texture.mipmaps ? LevelCount(entry.width, entry.height) : 1;
	glGenTextures(1, &entry.texture);
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, entry.texture);
	// Halves as LevelCount assumes: 300 × 200 goes to 150 × 100 and reaches 1 × 1 at level 8, the
	// last of nine.
	for(int level = 0, w = entry.width, h = entry.height; level < entry.levels; ++level)
	{
		Storage(entry.format, level, w, h, nullptr);
		w = std::max(w / 2, 1);
		h = std::max(h / 2, 1);
	}
	SetSampling(texture, entry.levels);

	// Only the framebuffer binding is put back; the viewport, clear values, depth mask and scissor
	// state stay as set below.
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	glGenFramebuffers(1, &entry.framebuffer);
	glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry.texture, 0);
	if(render.depth)
	{
		glGenRenderbuffers(1, &entry.depth);
		glBindRenderbuffer(GL_RENDERBUFFER, entry.depth);
		glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, entry.width, entry.height);
		glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, entry.depth);
	}
	// A failure is logged but the entry is kept, and Get records its version, so the message does
	// not recur every frame.
	if(glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
		eng::Log::Error("GlRenderDevice: a render texture of " + std::to_string(entry.width) + " x " +
			std::to_string(entry.height) + " cannot be drawn into on this device");
	glViewport(0, 0, entry.width, entry.height);
	glClearColor(0, 0, 0, 0);
	glClearDepth(1.0);
	// glClear obeys the depth mask and the scissor test, so both are set to let it reach the whole
	// depth buffer.
	glDepthMask(GL_TRUE);
	glDisable(GL_SCISSOR_TEST);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

bool GlTextureCache::RasteriseSvg(const eng::Texture &texture)
{
	if(!content)
		return false;
	std::string why;
	const std::filesystem::path file = content->Resolve(texture.Path(), &why);
	if(file.empty())
		return false;
	// Each step runs only if the one before succeeded, so a failure anywhere ends as a null rgba
	// and is reported once below.
	const auto rasterise = SvgRasteriser();
	SDL_RWops *rw = rasterise ? SDL_RWFromFile(file.c_str(), "rb") : nullptr;
	SDL_Surface *surface = rw ? rasterise(rw, texture.width, texture.height) : nullptr;
	if(rw)
		SDL_RWclose(rw);
	// RGBA32 means bytes in the order R, G, B, A on either endianness, matching GL_RGBA with
	// GL_UNSIGNED_BYTE.
	SDL_Surface *rgba = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
	if(surface)
		SDL_FreeSurface(surface);
	// The size must match exactly, because Upload gives GL the texture's dimensions along with the
	// scratch buffer.
	if(!rgba || rgba->w != texture.width || rgba->h != texture.height)
	{
		eng::Log::Error(
			"GlRenderDevice: the SVG picture " + texture.Path() + " could not be rasterised (" + SDL_GetError() + ")");
		if(rgba)
			SDL_FreeSurface(rgba);
		return false;
	}
	// Surfaces list rows from the top; textures from the bottom.
	const size_t row = static_cast<size_t>(rgba->w) * 4;
	scratch.resize(row * static_cast<size_t>(rgba->h));
	const auto *pixels = static_cast<const uint8_t *>(rgba->pixels);
	// Copied row by row since the pitch may include padding. With three rows, surface row 0 lands
	// in row 2.
	for(int y = 0; y < rgba->h; ++y)
		std::memcpy(scratch.data() + static_cast<size_t>(rgba->h - 1 - y) * row,
			pixels + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch), row);
	SDL_FreeSurface(rgba);
	return true;
}

void GlTextureCache::Release(GlTexture &entry)
{
	if(entry.framebuffer)
		glDeleteFramebuffers(1, &entry.framebuffer);
	if(entry.depth)
		glDeleteRenderbuffers(1, &entry.depth);
	if(entry.texture)
		glDeleteTextures(1, &entry.texture);
	// Zeroed names make a second Release harmless and tell Get that the entry needs building.
	entry.framebuffer = entry.depth = entry.texture = 0;
}

} // namespace sdl
