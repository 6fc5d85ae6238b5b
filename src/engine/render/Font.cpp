/*
 * Accepts a font by its first four bytes and records its paths without parsing the rest.
 */
#include "engine/render/Font.h"

#include "engine/core/Reflection.h"

#include <array>
#include <fstream>

namespace eng {

std::shared_ptr<Font> Font::Load(const std::string &path, const std::filesystem::path &file, LoadContext &ctx)
{
	std::ifstream in(file, std::ios::binary);
	if(!in)
	{
		ctx.Error("", "a readable font file");
		return nullptr;
	}
	std::array<char, 4> tag{};
	in.read(tag.data(), static_cast<std::streamsize>(tag.size()));
	// A file shorter than four bytes gives a shorter string here, which matches no tag.
	const std::string magic(tag.data(), static_cast<size_t>(in.gcount()));
	// The explicit length is needed because the literal starts with a zero byte.
	const bool known = magic == std::string("\0\1\0\0", 4) || magic == "true" || magic == "OTTO" || magic == "ttcf";
	if(!known)
	{
		ctx.Error("", "a TrueType or OpenType font file");
		return nullptr;
	}
	auto font = std::make_shared<Font>();
	font->SetPath(path);
	font->file = file;
	return font;
}

} // namespace eng
