// Textures: pixel data the render device uploads. A Texture may keep a CPU
// copy of its pixels (readable textures, pictures loaded from files); a
// RenderTexture lives on the device and is drawn into. The render device
// keeps its own objects for each texture, keyed by the texture's id and
// refreshed when Version() changes.
#pragma once

#include "engine/core/Asset.h"
#include "engine/render/DeviceIdentity.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

enum class TextureFormat { RGBA8, RGBA32F };
enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Clamp, Repeat };

class Texture : public Asset {
public:
	static constexpr const char *AssetKind = "texture";
	const char *Kind() const override { return AssetKind; }

	Texture() = default;
	// A readable texture with a zeroed CPU copy of the given size.
	Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8, bool mipmaps = false);
	// A copy holds the same pixels under its own device id; assignment keeps
	// the target's id and bumps its version.
	// (see DeviceIdentity).

	int width = 0;
	int height = 0;
	TextureFormat format = TextureFormat::RGBA8;
	TextureFilter filter = TextureFilter::Linear;
	TextureWrap wrap = TextureWrap::Clamp;
	bool mipmaps = false;
	bool linear = true; // colour space: linear data, no sRGB conversion
	// CPU copy: width × height × 4 bytes (RGBA8) or floats (RGBA32F); may be empty.
	std::vector<uint8_t> pixels;
	std::vector<float> floatPixels;

	virtual bool IsRenderTexture() const { return false; }
	// Identifies the texture to the render device; stable for its lifetime.
	uint64_t DeviceId() const { return identity.Id(); }
	uint64_t Version() const { return identity.Version(); }
	void MarkChanged() { identity.Bump(); }

	// RGBA of one texel of the CPU copy (0..1), or zero outside / without a copy.
	glm::vec4 GetPixel(int x, int y) const;
	void SetPixel(int x, int y, const glm::vec4 &rgba);
	// Gives the CPU copy the size and format of the texture (zeroed); bumps the version.
	void Resize(int newWidth, int newHeight, TextureFormat newFormat);

	// A 1 × 1 opaque white texture, shared.
	static const std::shared_ptr<Texture> &White();

private:
	DeviceIdentity<Texture> identity;
};

class RenderTexture : public Texture {
public:
	RenderTexture(int width, int height, TextureFormat format = TextureFormat::RGBA8, bool depth = false,
		bool mipmaps = false);
	bool IsRenderTexture() const override { return true; }
	bool depth = false;
};

} // namespace eng
