/*
 * Turns image files into Texture and Picture assets, decoding PNG pixels with stb_image. A texture
 * takes pixels the library has prefetched, or decodes the file on the spot through DecodePng,
 * which walks the PNG chunks before stb sees the bytes. Pictures sit on top of textures: the
 * extension picks PNG, SVG or JSON, the size comes from the image, and a sidecar may then change
 * the region, pivot and scale. Failures are worded as what was expected and go to the LoadContext,
 * or to a context under the sidecar's own path.
 */
#include "engine/content/PictureLoader.h"

#include "engine/render/Picture.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace eng {

namespace fs = std::filesystem;

namespace {

// What a sidecar beside an image may set.
struct PictureSidecar {
	static constexpr const char *RecordName = "picture sidecar";
	// ApplySidecar puts the picture's own rect here before loading, so a sidecar without "rect"
	// keeps the whole image.
	glm::vec4 rect{0.f};
	glm::vec2 pivot{0.5f, 0.5f};
	float pixelsPerUnit = 100.f;
	static void Describe(TypeBuilder<PictureSidecar> &t)
	{
		t.Field("rect", &PictureSidecar::rect);
		t.Field("pivot", &PictureSidecar::pivot);
		t.Field("pixelsPerUnit", &PictureSidecar::pixelsPerUnit);
	}
};

// A picture JSON file: a region of a texture.
struct PictureFile {
	static constexpr const char *RecordName = "picture file";
	std::shared_ptr<Texture> texture;
	// Zero here does not mean "whole texture": LoadPicture decides that by whether the JSON has a
	// "rect" key.
	glm::vec4 rect{0.f};
	glm::vec2 pivot{0.5f, 0.5f};
	float pixelsPerUnit = 100.f;
	static void Describe(TypeBuilder<PictureFile> &t)
	{
		t.Field("texture", &PictureFile::texture);
		t.Field("rect", &PictureFile::rect);
		t.Field("pivot", &PictureFile::pivot);
		t.Field("pixelsPerUnit", &PictureFile::pixelsPerUnit);
	}
};

// False means the file did not open. An empty file gives true and no bytes, and the size readers
// then refuse it with their own reason.
bool ReadBytes(const fs::path &file, std::vector<uint8_t> &bytes)
{
	std::ifstream in(file, std::ios::binary);
	if(!in)
		return false;
	bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	return true;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string Lower(std::string s)
{
	std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	return s;
}

// PNG stores integers most significant byte first: 00 00 01 00 reads as 256. Needs four readable
// bytes at p; each is widened before its shift so that a high first byte does not overflow an int.
uint32_t BigEndian(const uint8_t *p)
{
	return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Checks rect and pixels-per-unit of a picture against its texture size.
void CheckPicture(const Picture &picture, int width, int height, LoadContext &ctx, bool rectGiven, bool ppuGiven)
{
	// z is the width and w the height. In a 64 x 64 image the rect [32, 0, 40, 64] is refused, as
	// 32 + 40 = 72 passes the right edge. Errors are only reported: the callers still return the
	// picture.
	const glm::vec4 &r = picture.rect;
	if(rectGiven &&
		(r.z <= 0 || r.w <= 0 || r.x < 0 || r.y < 0 || r.x + r.z > static_cast<float>(width) ||
			r.y + r.w > static_cast<float>(height)))
		ctx.Error("/rect",
			"a rect [x, y, width, height] of positive size inside the " + std::to_string(width) + " x " +
				std::to_string(height) + " image");
	// Written as !(x > 0) so that NaN is refused too.
	if(ppuGiven && !(picture.pixelsPerUnit > 0))
		ctx.Error("/pixelsPerUnit", "a number of pixels per unit above 0");
}

// Applies a sidecar "name.png.json" when there is one.
void ApplySidecar(Picture &picture, const std::string &path, int width, int height, ContentLibrary &library)
{
	// The suffix is added to the full name, so "icon.png" looks for "icon.png.json" and an
	// "icon.json" beside it is not taken for its sidecar.
	const std::string sidecarPath = path + ".json";
	std::error_code ec;
	const fs::path sidecarFile = library.Resolve(sidecarPath);
	// Having no sidecar is the normal case and reports nothing; the picture keeps its defaults.
	if(sidecarFile.empty() || !fs::is_regular_file(sidecarFile, ec))
		return;
	Json j;
	if(!library.ReadJson(sidecarPath, j))
		return;
	// Errors from here on name the sidecar, not the image, since that is the file to edit.
	ContentLibrary::FileContext sidecar(library, sidecarPath);
	PictureSidecar values;
	values.rect = picture.rect;
	FieldTraits<PictureSidecar>::Load(values, j, sidecar, "");
	picture.rect = values.rect;
	picture.pivot = values.pivot;
	picture.pixelsPerUnit = values.pixelsPerUnit;
	CheckPicture(picture, width, height, sidecar, j.is_object() && j.contains("rect"),
		j.is_object() && j.contains("pixelsPerUnit"));
}

// Accepts a plain number or one followed by "px". "12.5px" parses as 12.5 and rounds up to 13,
// while "100%", "10em" and a value with a leading space are refused.
bool ParseSvgLength(const std::string &value, int &out)
{
	double number = 0;
	const char *begin = value.data();
	const char *end = begin + value.size();
	auto [rest, ec] = std::from_chars(begin, end, number);
	if(ec != std::errc() || !(number > 0))
		return false;
	const std::string unit(rest, end);
	if(!unit.empty() && unit != "px")
		return false;
	// Rounding up keeps a partly covered last pixel, and turns 0.4 into 1 rather than 0.
	out = static_cast<int>(std::ceil(number));
	return true;
}

} // namespace

// Sets width and height only when the whole file has passed; on each failure `why` is filled,
// which callers use to tell a bad file from an unreadable one.
bool PictureLoader::ReadPngSize(const std::vector<uint8_t> &bytes, int &width, int &height, std::string &why)
{
	static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	if(bytes.size() < 8 || !std::equal(signature, signature + 8, bytes.begin()))
	{
		why = "a PNG file, found one without the PNG signature";
		return false;
	}
	// 8 signature bytes, 8 for the chunk's length and type and 13 of data make the 29 bytes needed
	// here. The size test comes first so that the reads after it, and those of width at 16 and
	// height at 20, stay inside the buffer.
	if(bytes.size() < 8 + 8 + 13 || BigEndian(&bytes[8]) != 13 ||
		std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR")
	{
		why = "a PNG file whose first chunk is a 13-byte IHDR";
		return false;
	}
	const uint32_t w = BigEndian(&bytes[16]);
	const uint32_t h = BigEndian(&bytes[20]);
	// The upper limit is the largest size PNG allows, and also the largest the casts to int below
	// can hold.
	if(w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu)
	{
		why = "a PNG image of positive width and height, found " + std::to_string(w) + " x " + std::to_string(h);
		return false;
	}
	// Walks the chunks to IEND, so a file cut short says so.
	for(size_t at = 8;;)
	{
		// A chunk costs 12 bytes besides its data: length, type and checksum. The first test
		// guarantees that the subtraction in the second cannot wrap below zero. Checksums are
		// stepped over, not compared.
		if(at + 12 > bytes.size() || BigEndian(&bytes[at]) > bytes.size() - at - 12)
		{
			why = "a complete PNG file, found one cut short";
			return false;
		}
		const size_t length = BigEndian(&bytes[at]);
		if(std::string(bytes.begin() + static_cast<long>(at) + 4, bytes.begin() + static_cast<long>(at) + 8) == "IEND")
			break;
		// After the signature, IHDR moves the walk from 8 to 8 + 12 + 13 = 33, where the next
		// chunk starts.
		at += 12 + length;
	}
	width = static_cast<int>(w);
	height = static_cast<int>(h);
	return true;
}

// Scans just far enough to read the root tag, without a full XML parse. Use width and height only
// after true: width may already be set when height is refused.
bool PictureLoader::ReadSvgSize(const std::string &text, int &width, int &height, std::string &why)
{
	size_t pos = 0;
	// Skips the XML declaration, comments and a doctype up to the first element.
	for(;;)
	{
		pos = text.find('<', pos);
		if(pos == std::string::npos)
		{
			why = "an <svg> element, found none";
			return false;
		}
		// Comments are tested before the general "<!" case, because a comment may hold a '>' that
		// would end the skip too early.
		if(text.compare(pos, 4, "<!--") == 0)
			pos = text.find("-->", pos);
		else if(text.compare(pos, 2, "<?") == 0)
			pos = text.find("?>", pos);
		else if(text.compare(pos, 2, "<!") == 0)
			pos = text.find('>', pos);
		else
			break;
		if(pos == std::string::npos)
		{
			why = "an <svg> element, found an unterminated declaration or comment";
			return false;
		}
	}
	// The character after "<svg" must end the name, so an element such as "<svgicon>" is not taken
	// for the root.
	if(text.compare(pos, 4, "<svg") != 0 || pos + 4 >= text.size() ||
		!(std::isspace(static_cast<unsigned char>(text[pos + 4])) || text[pos + 4] == '>' || text[pos + 4] == '/'))
	{
		why = "an <svg> root element";
		return false;
	}
	pos += 4;
	std::map<std::string, std::string> attributes;
	for(;;)
	{
		while(pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
			++pos;
		if(pos >= text.size() || text[pos] == '>' || text[pos] == '/')
			break;
		size_t nameEnd = pos;
		while(nameEnd < text.size() && text[nameEnd] != '=' && text[nameEnd] != '>' &&
			!std::isspace(static_cast<unsigned char>(text[nameEnd])))
			++nameEnd;
		const std::string name = text.substr(pos, nameEnd - pos);
		pos = nameEnd;
		while(pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
			++pos;
		// An attribute without a value stops the read even when it has nothing to do with the
		// size.
		if(pos >= text.size() || text[pos] != '=')
		{
			why = "an <svg> element whose attributes have quoted values";
			return false;
		}
		++pos;
		while(pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
			++pos;
		if(pos >= text.size() || (text[pos] != '"' && text[pos] != '\''))
		{
			why = "an <svg> element whose attributes have quoted values";
			return false;
		}
		// The value runs to the same kind of quote that opened it, so it may contain the other
		// kind, or a '>'.
		const char quote = text[pos++];
		const size_t valueEnd = text.find(quote, pos);
		if(valueEnd == std::string::npos)
		{
			why = "an <svg> element whose attributes have quoted values";
			return false;
		}
		attributes[name] = text.substr(pos, valueEnd - pos);
		pos = valueEnd + 1;
	}
	// Names match exactly, case included; a viewBox alone does not give a size.
	auto w = attributes.find("width");
	auto h = attributes.find("height");
	if(w == attributes.end() || h == attributes.end())
	{
		why = "width and height attributes on the <svg> element";
		return false;
	}
	if(!ParseSvgLength(w->second, width) || !ParseSvgLength(h->second, height))
	{
		why = "a width and height in pixels above 0 on the <svg> element, found \"" + w->second + "\" and \"" +
			h->second + "\"";
		return false;
	}
	return true;
}

DecodedPng PictureLoader::DecodePng(const fs::path &file)
{
	DecodedPng out;
	std::vector<uint8_t> bytes;
	if(!ReadBytes(file, bytes))
	{
		out.why = "a readable file";
		return out;
	}
	int width = 0, height = 0;
	// Run for its checks and reasons, so a file cut short is named as such; the size stored below
	// is the one stb reports.
	if(!ReadPngSize(bytes, width, height, out.why))
		return out;
	int w = 0, h = 0, channels = 0;
	// The final 4 makes stb return RGBA whatever the file holds; an image without alpha comes out
	// opaque.
	stbi_uc *pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
	if(!pixels)
	{
		out.why = std::string("a PNG image that decodes (") + stbi_failure_reason() + ")";
		return out;
	}
	out.width = w;
	out.height = h;
	out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
	// Rows are stored bottom first, the way texture coordinates count them.
	const size_t row = static_cast<size_t>(w) * 4;
	// stb puts the top row first, so rows are copied in reverse: with h = 3, output row 0 takes
	// source row 2.
	for(int y = 0; y < h; ++y)
		std::copy(pixels + static_cast<size_t>(h - 1 - y) * row, pixels + static_cast<size_t>(h - y) * row,
			out.pixels.begin() + static_cast<long>(static_cast<size_t>(y) * row));
	stbi_image_free(pixels);
	out.read = true;
	return out;
}

std::shared_ptr<Asset> PictureLoader::LoadTexture(const std::string &path, const fs::path &file,
	ContentLibrary &library, LoadContext &ctx)
{
	if(Lower(fs::path(path).extension().string()) != ".png")
	{
		ctx.Error("", "a PNG file for a texture");
		return nullptr;
	}
	DecodedPng decoded;
	// A prefetched result may also be a failure; its reason is reported below, just as for a
	// decode done here.
	if(!library.TakePrefetched(path, decoded))
		decoded = DecodePng(file);
	if(!decoded.read)
	{
		ctx.Error("", decoded.why);
		return nullptr;
	}
	auto texture = std::make_shared<Texture>();
	texture->width = decoded.width;
	texture->height = decoded.height;
	texture->format = TextureFormat::RGBA8;
	texture->linear = false;
	texture->pixels = std::move(decoded.pixels);
	return texture;
}

std::shared_ptr<Asset> PictureLoader::LoadPicture(const std::string &path, const fs::path &file,
	ContentLibrary &library, LoadContext &ctx)
{
	const std::string extension = Lower(fs::path(path).extension().string());
	auto picture = std::make_shared<Picture>();
	if(extension == ".png")
	{
		std::vector<uint8_t> bytes;
		int width = 0, height = 0;
		std::string why;
		// `why` stays empty only when the file could not be opened, which picks the message below.
		if(!ReadBytes(file, bytes) || !ReadPngSize(bytes, width, height, why))
		{
			ctx.Error("", why.empty() ? "a readable file" : why);
			return nullptr;
		}
		// Asking the library for the same path under the texture kind shares that asset instead of
		// decoding a second copy for the picture.
		picture->texture = std::dynamic_pointer_cast<Texture>(library.Load(TextureKind, path));
		if(!picture->texture)
			return nullptr;
		picture->rect = {0, 0, width, height};
		ApplySidecar(*picture, path, width, height, library);
		return picture;
	}
	if(extension == ".svg")
	{
		std::vector<uint8_t> bytes;
		int width = 0, height = 0;
		std::string why;
		if(!ReadBytes(file, bytes) || !ReadSvgSize(std::string(bytes.begin(), bytes.end()), width, height, why))
		{
			ctx.Error("", why.empty() ? "a readable file" : why);
			return nullptr;
		}
		// Made directly, not through the library, because LoadTexture accepts only .png.
		auto texture = std::make_shared<Texture>();
		texture->width = width;
		texture->height = height;
		texture->linear = false;
		texture->SetPath(path);
		picture->texture = texture;
		picture->rect = {0, 0, width, height};
		ApplySidecar(*picture, path, width, height, library);
		return picture;
	}
	if(extension == ".json")
	{
		Json j;
		if(!library.ReadJson(path, j))
			return nullptr;
		PictureFile values;
		FieldTraits<PictureFile>::Load(values, j, ctx, "");
		if(j.is_object() && !j.contains("texture"))
			ctx.Error("", "a \"texture\": the content path of the picture's PNG");
		// Covers both a missing key and a texture that did not load.
		if(!values.texture)
			return nullptr;
		const int width = values.texture->width, height = values.texture->height;
		picture->texture = values.texture;
		// The key decides, not the value: an explicit [0, 0, 0, 0] is kept and reported by
		// CheckPicture instead of quietly meaning the whole texture.
		picture->rect = j.contains("rect") ? values.rect : glm::vec4(0, 0, width, height);
		picture->pivot = values.pivot;
		picture->pixelsPerUnit = values.pixelsPerUnit;
		CheckPicture(*picture, width, height, ctx, j.contains("rect"), j.contains("pixelsPerUnit"));
		return picture;
	}
	ctx.Error("", "a picture file: .png, .svg or a picture .json");
	return nullptr;
}

} // namespace eng
