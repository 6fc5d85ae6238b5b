// Font: an asset of kind "font" that names a TrueType or OpenType file in
// the content folder. The engine only checks and remembers the file; render
// backends open it to draw texts.
#pragma once

#include "engine/core/Asset.h"

#include <filesystem>
#include <memory>
#include <string>

namespace eng {

class LoadContext;

class Font : public Asset {
public:
	static constexpr const char *AssetKind = "font";
	const char *Kind() const override { return AssetKind; }

	std::filesystem::path file; // the checked absolute path of the font file

	// Loads a font from its checked file: refuses (null, with an error on ctx)
	// a file that is missing or does not start like a TrueType, OpenType or
	// TrueType collection file.
	static std::shared_ptr<Font> Load(const std::string &path, const std::filesystem::path &file, LoadContext &ctx);
};

} // namespace eng
