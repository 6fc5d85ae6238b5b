/*
 * Converts between bottom-first RGBA pixels in memory and top-first PNG files, flipping the rows
 * in both directions.
 */
#include "platform/sdl/PngFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace sdl {

bool WritePng(const std::filesystem::path &file, const std::vector<uint8_t> &rgba, glm::ivec2 size, std::string &error)
{
	const size_t stride = static_cast<size_t>(size.x) * 4;
	// Refuses an empty size or a buffer too short for it before any pointer is formed; a larger
	// buffer passes and its tail is ignored.
	if(size.x <= 0 || size.y <= 0 || rgba.size() < stride * static_cast<size_t>(size.y))
	{
		error = "no picture to write";
		return false;
	}
	// A negative stride from the last row writes the rows top first.
	const uint8_t *top = rgba.data() + stride * static_cast<size_t>(size.y - 1);
	if(!stbi_write_png(file.c_str(), size.x, size.y, 4, top, -static_cast<int>(stride)))
	{
		error = "cannot write " + file.string();
		return false;
	}
	return true;
}

bool ReadPng(const std::filesystem::path &file, std::vector<uint8_t> &rgba, glm::ivec2 &size)
{
	int w = 0, h = 0, channels = 0;
	// Asking for 4 channels makes stb expand grey or RGB files, so the stride below holds for them
	// too. On failure the caller's pixels and size stay untouched.
	stbi_uc *pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
	if(!pixels)
		return false;
	const size_t stride = static_cast<size_t>(w) * 4;
	rgba.resize(stride * static_cast<size_t>(h));
	for(int y = 0; y < h; ++y)
		std::memcpy(rgba.data() + static_cast<size_t>(h - 1 - y) * stride, pixels + static_cast<size_t>(y) * stride,
			stride);
	stbi_image_free(pixels);
	size = {w, h};
	return true;
}

} // namespace sdl
