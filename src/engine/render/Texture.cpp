/*
 * Manages the CPU copy of a texture: one of two arrays, chosen by format, holds four channels per
 * texel in row order. Resize and SetPixel bump the version so that the device uploads again, while
 * a RenderTexture records its size and format and allocates no pixels.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace eng {

Texture::Texture(int width, int height, TextureFormat format, bool mipmaps) : Texture()
{
	this->mipmaps = mipmaps;
	Resize(width, height, format);
}

void Texture::Resize(int newWidth, int newHeight, TextureFormat newFormat)
{
	width = std::max(newWidth, 0);
	height = std::max(newHeight, 0);
	format = newFormat;
	// Widening to size_t before multiplying keeps large sizes from overflowing int.
	const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
	pixels.clear();
	floatPixels.clear();
	if(format == TextureFormat::RGBA8)
		pixels.assign(count, 0);
	else
		floatPixels.assign(count, 0.f);
	MarkChanged();
}

glm::vec4 Texture::GetPixel(int x, int y) const
{
	if(x < 0 || y < 0 || x >= width || y >= height)
		return glm::vec4(0.f);
	// Index of the texel's first channel: at width 4, texel (1, 2) starts at (2 * 4 + 1) * 4 = 36.
	const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
	if(format == TextureFormat::RGBA8)
	{
		// The size fields are public and the copy may be empty, so being inside width and height
		// does not prove that the data is there.
		if(i + 4 > pixels.size())
			return glm::vec4(0.f);
		return glm::vec4(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]) / 255.f;
	}
	if(i + 4 > floatPixels.size())
		return glm::vec4(0.f);
	return {floatPixels[i], floatPixels[i + 1], floatPixels[i + 2], floatPixels[i + 3]};
}

void Texture::SetPixel(int x, int y, const glm::vec4 &rgba)
{
	if(x < 0 || y < 0 || x >= width || y >= height)
		return;
	const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
	if(format == TextureFormat::RGBA8)
	{
		if(i + 4 > pixels.size())
			return;
		// Bytes are clamped and rounded to the nearest step: 0.5 * 255 = 127.5 is stored as 128.
		// The float format below keeps values outside 0..1.
		for(int c = 0; c < 4; ++c)
			pixels[i + c] = static_cast<uint8_t>(std::lround(std::clamp(rgba[c], 0.f, 1.f) * 255.f));
	}
	else
	{
		if(i + 4 > floatPixels.size())
			return;
		for(int c = 0; c < 4; ++c)
			floatPixels[i + c] = rgba[c];
	}
	MarkChanged();
}

const std::shared_ptr<Texture> &Texture::White()
{
	// Built at the first call and then shared, so a change made through one holder shows for all.
	static const std::shared_ptr<Texture> white = [] {
		auto t = std::make_shared<Texture>(1, 1);
		t->SetPath("builtin:white");
		t->SetPixel(0, 0, glm::vec4(1.f));
		return t;
	}();
	return white;
}

RenderTexture::RenderTexture(int width, int height, TextureFormat format, bool depth, bool mipmaps) : depth(depth)
{
	// Lives on the device: no CPU copy.
	this->width = std::max(width, 0);
	// Fields are set directly because Resize would allocate a CPU copy.
	this->height = std::max(height, 0);
	this->format = format;
	this->mipmaps = mipmaps;
}

} // namespace eng
