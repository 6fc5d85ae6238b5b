// PngFile: screenshots as PNG files. Pixels are RGBA bytes with the bottom
// row first, as GL reads them back; the file stores the top row first, as
// image viewers expect.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sdl {

// Writes the picture; false with a reason in error when the file cannot be written.
bool WritePng(const std::filesystem::path &file, const std::vector<uint8_t> &rgba, glm::ivec2 size, std::string &error);
// Reads a PNG into RGBA bytes, bottom row first; false when it cannot be read.
bool ReadPng(const std::filesystem::path &file, std::vector<uint8_t> &rgba, glm::ivec2 &size);

} // namespace sdl
