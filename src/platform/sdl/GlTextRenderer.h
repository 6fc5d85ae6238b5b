// GlTextRenderer: lays out and rasterises texts with SDL2_ttf.
//
// A face is a font file opened at one pixel size; its glyphs are rendered
// once, trimmed to their ink and packed into shared glyph atlases (one-channel
// GL textures of AtlasSize × AtlasSize; a new page opens when one is full).
// A text's pixel size is its font size times the pixels per canvas unit its
// canvas draws at, so glyphs are rasterised for the screen they land on.
//
// Layout follows the Text component: lines break at "\n" and, where a word
// would run past the rectangle's width, before that word; the block of
// lines is placed in the rectangle by the text's anchor, each line aligned
// left, centred or right; lines are lineSpacing times the font's line
// height apart. A text without a font uses the default face (Debian's
// Comfortaa); a font file that cannot be opened is reported once and its
// texts are not drawn.
#pragma once

#include "engine/core/Rect.h"
#include "engine/ui/Text.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

struct _TTF_Font;

namespace sdl {

// One glyph to draw: corners in the text's local units, atlas coordinates, atlas texture.
struct GlyphQuad {
	glm::vec2 min, max;
	glm::vec2 uvMin, uvMax;
	GLuint atlas = 0;
};

class GlTextRenderer {
public:
	static constexpr int AtlasSize = 1024;

	GlTextRenderer();
	~GlTextRenderer();
	GlTextRenderer(const GlTextRenderer &) = delete;
	GlTextRenderer &operator=(const GlTextRenderer &) = delete;

	// The font file texts without a font use; the first of the Debian Comfortaa files found until then.
	void SetDefaultFont(const std::filesystem::path &file);
	const std::filesystem::path &DefaultFont() const { return defaultFont; }

	// Lays a text out in `rect` (its local units) for `pixelsPerUnit` screen pixels per local unit;
	// replaces out's contents, reusing its storage. Nothing when the font cannot be used.
	void Layout(const eng::Text &text, const eng::Rect &rect, float pixelsPerUnit, std::vector<GlyphQuad> &out);

	// A text to rasterise ahead: its font (null: the default face), pixel size and characters.
	struct Ahead {
		std::shared_ptr<eng::Font> font;
		int pixelSize = 0;
		std::string text;
	};
	// The pixel size Layout rasterises a text at for `pixelsPerUnit` screen pixels per local unit; 0 where it
	// draws nothing.
	static int PixelSize(const eng::Text &text, float pixelsPerUnit);
	// Opens the faces of these texts and rasterises their glyphs on a thread of its own, so that Layout finds
	// them ready; the next use of the renderer waits for the thread. Glyphs are packed into the atlases as
	// Layout meets them, as without it, so the atlases and quads are the same. A face that cannot be opened is
	// left to Layout (which reports it).
	void RasteriseAhead(std::vector<Ahead> texts);

	// Glyphs rasterised so far and atlas pages open (for tests and the debug overlay).
	size_t GlyphCount();
	size_t PageCount() const { return pages.size(); }
	// Of those, the glyphs RasteriseAhead's thread rasterised.
	size_t GlyphsFromAhead() const { return fromAhead; }

	struct Ttf; // the SDL2_ttf functions, from the library opened at run time

private:
	struct Glyph {
		bool ink = false;     // false for blanks (space) and missing glyphs
		glm::ivec2 offset{0}; // lower-left of the ink from the pen on the baseline, pixels (y up)
		glm::ivec2 size{0};
		glm::vec2 uvMin{0.f}, uvMax{0.f};
		GLuint atlas = 0;
		int advance = 0;
	};
	// A glyph's metrics and ink, rasterised (no GL).
	struct Raster {
		bool provided = false;
		int minx = 0, maxy = 0, advance = 0;
		int w = 0, h = 0;         // the ink's size; 0 without ink
		std::vector<uint8_t> ink; // w × h, bottom row first
	};

	struct Face {
		std::weak_ptr<eng::Font> font; // empty for the default face
		_TTF_Font *ttf = nullptr;
		int ascent = 0, descent = 0, lineSkip = 0;
		std::unordered_map<uint32_t, Glyph> glyphs;
		std::unordered_map<uint32_t, Raster> ahead; // rasterised ahead, not yet packed
	};
	struct Page {
		GLuint texture = 0;
		int shelfX = 0, shelfY = 0, shelfHeight = 0;
	};
	struct Line {
		size_t begin = 0, end = 0; // byte range of the text
		int width = 0;             // pixels
	};

	Face *FindFace(const std::shared_ptr<eng::Font> &font, int pixelSize);
	// Opens a face (no GL, nothing logged); null where the font cannot be opened.
	std::unique_ptr<Face> OpenFace(const std::shared_ptr<eng::Font> &font, int pixelSize) const;
	void Rasterise(Face &face, uint32_t codepoint, Raster &out) const;
	// Waits for RasteriseAhead's thread.
	void WaitAhead();
	const Glyph &GetGlyph(Face &face, uint32_t codepoint);
	// Finds room for a w × h block in an atlas page, opening a new page when needed.
	bool Pack(int w, int h, GLuint &texture, glm::ivec2 &at);
	void BreakLines(Face &face, const std::string &text, int maxWidth);
	// Waits for the library's opening and start (once): every use of it comes after (RasteriseAhead's thread waits
	// on its own).
	void Start();

	std::filesystem::path defaultFont;
	std::map<std::pair<const eng::Font *, int>, std::unique_ptr<Face>> faces;
	std::vector<std::string> unusable; // font files reported once
	std::vector<Page> pages;
	std::vector<Line> lines;  // scratch of Layout
	std::vector<uint8_t> ink; // scratch of Pack
	Raster scratch;           // of GetGlyph
	size_t fromAhead = 0;
	std::thread opening;      // opens and starts the library; joined by Start
	std::thread ahead;        // RasteriseAhead's; joined by WaitAhead
	std::string startError;   // why it did not start, written by `opening`
	const Ttf *ttf = nullptr; // after Start
	bool ttfReady = false;
};

// Decodes the UTF-8 code point at text[i], moving i past it (invalid bytes read as U+FFFD).
uint32_t NextCodepoint(const std::string &text, size_t &i);

} // namespace sdl
