// PictureLoader: the engine's loaders for image files.
//
// "texture" reads a PNG into a Texture with a CPU copy of its pixels (RGBA8,
// row 0 at the bottom, as texture coordinates count). "picture" makes a
// Picture from a PNG (its size from the IHDR chunk, its texture the file's
// "texture" asset), from an SVG (its size from the width and height
// attributes of the <svg> element; the texture carries only that size and
// the path, for a backend that rasterises it), or from a picture JSON file
// {"texture", "rect", "pivot", "pixelsPerUnit"}. A PNG or SVG may have a
// sidecar "name.png.json" that sets rect, pivot and pixelsPerUnit. Without
// them a picture is the whole image, pivot at its centre, 100 pixels per unit.
#pragma once

#include "engine/content/ContentLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class PictureLoader {
public:
	static constexpr const char *PictureKind = "picture";
	static constexpr const char *TextureKind = "texture";

	// Loader functions for ContentLibrary::RegisterLoader.
	static std::shared_ptr<Asset> LoadPicture(const std::string &path, const std::filesystem::path &file,
		ContentLibrary &library, LoadContext &ctx);
	static std::shared_ptr<Asset> LoadTexture(const std::string &path, const std::filesystem::path &file,
		ContentLibrary &library, LoadContext &ctx);

	// A PNG file decoded as the "texture" loader reads it (DecodedPng). Touches nothing shared: worker threads
	// decode with it (ContentLibrary::PrefetchScene).
	static DecodedPng DecodePng(const std::filesystem::path &file);

	// The size in a PNG's IHDR chunk; false with a reason when the bytes are no PNG.
	static bool ReadPngSize(const std::vector<uint8_t> &bytes, int &width, int &height, std::string &why);
	// The size in the width and height attributes of an SVG's <svg> element (pixels, "px" allowed).
	static bool ReadSvgSize(const std::string &text, int &width, int &height, std::string &why);
};

} // namespace eng
