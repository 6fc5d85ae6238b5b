/*
 * Turns text into textured quads: Layout picks a raster size, finds the font's face at that size,
 * breaks the text into lines and places a quad for each inked glyph. SDL2_ttf draws the glyphs,
 * which are packed into GL atlas pages and cached on their face. One helper thread opens the
 * library and another can rasterise glyphs early, without GL calls. Neither takes a lock, so
 * joining orders the work: WaitAhead first, then Start, then the faces. Layout and the destructor
 * call GL and need its context current.
 */
#include "platform/sdl/GlTextRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/Font.h"

#include "platform/sdl/SdlLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace sdl {

namespace {

// Debian's fonts-comfortaa, the face texts use when they name no font.
const char *const ComfortaaFiles[] = {
	"/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
	"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
};

// Glyph rasters smaller than this are not worth a face of their own; larger ones are clamped.
constexpr int MinPixelSize = 4;
constexpr int MaxPixelSize = 512;
// Empty texels around each glyph in the atlas, so filtering never bleeds a neighbour in.
constexpr int Padding = 1;

} // namespace

// The SDL2_ttf functions the renderer calls. The build names the library's file (WL_SDL2_TTF_LIBRARY): it is
// opened on a thread of its own when the first renderer is made, after the window has loaded the GL driver, so
// neither it nor FreeType, HarfBuzz and glib behind it are in the dynamic loader's way at start. A build that
// names none links it.
struct GlTextRenderer::Ttf {
	bool loaded = false;
	std::string why; // when not loaded
	// The types come from the SDL_ttf header through decltype, which evaluates nothing, so naming
	// a function here does not make the program link it.
	decltype(&::TTF_Init) Init = nullptr;
	decltype(&::TTF_Quit) Quit = nullptr;
	decltype(&::TTF_OpenFont) OpenFont = nullptr;
	decltype(&::TTF_CloseFont) CloseFont = nullptr;
	decltype(&::TTF_SetFontHinting) SetFontHinting = nullptr;
	decltype(&::TTF_FontAscent) FontAscent = nullptr;
	decltype(&::TTF_FontDescent) FontDescent = nullptr;
	decltype(&::TTF_FontLineSkip) FontLineSkip = nullptr;
	decltype(&::TTF_GlyphIsProvided32) GlyphIsProvided32 = nullptr;
	decltype(&::TTF_GlyphMetrics32) GlyphMetrics32 = nullptr;
	decltype(&::TTF_RenderGlyph32_Blended) RenderGlyph32_Blended = nullptr;
	decltype(&::TTF_GetFontKerningSizeGlyphs32) GetFontKerningSizeGlyphs32 = nullptr;
};

namespace {

#ifdef WL_SDL2_TTF_LIBRARY
GlTextRenderer::Ttf OpenTtf()
{
	// Static, so the library object outlives this call and the pointers taken from it.
	static SdlLibrary library(WL_SDL2_TTF_LIBRARY, WL_SDL2_TTF_FILE);
	GlTextRenderer::Ttf t;
	const auto find = [&](auto &function, const char *name) { return library.Find(function, name); };
	// The chain stops at the first failure; the pointers after it stay null, so nothing may be
	// called through the table unless loaded is true.
	t.loaded = library.Open() && find(t.Init, "TTF_Init") && find(t.Quit, "TTF_Quit") &&
		find(t.OpenFont, "TTF_OpenFont") && find(t.CloseFont, "TTF_CloseFont") &&
		find(t.SetFontHinting, "TTF_SetFontHinting") && find(t.FontAscent, "TTF_FontAscent") &&
		find(t.FontDescent, "TTF_FontDescent") && find(t.FontLineSkip, "TTF_FontLineSkip") &&
		find(t.GlyphIsProvided32, "TTF_GlyphIsProvided32") && find(t.GlyphMetrics32, "TTF_GlyphMetrics32") &&
		find(t.RenderGlyph32_Blended, "TTF_RenderGlyph32_Blended") &&
		find(t.GetFontKerningSizeGlyphs32, "TTF_GetFontKerningSizeGlyphs32");
	if(!t.loaded)
		t.why = library.Why();
	return t;
}
#else
GlTextRenderer::Ttf OpenTtf()
{
	// Filled by position: the order must follow the fields of Ttf exactly.
	return {true, {}, &::TTF_Init, &::TTF_Quit, &::TTF_OpenFont, &::TTF_CloseFont, &::TTF_SetFontHinting,
		&::TTF_FontAscent, &::TTF_FontDescent, &::TTF_FontLineSkip, &::TTF_GlyphIsProvided32, &::TTF_GlyphMetrics32,
		&::TTF_RenderGlyph32_Blended, &::TTF_GetFontKerningSizeGlyphs32};
}
#endif

// Opened once for the process (never closed: a later renderer takes the same functions).
const GlTextRenderer::Ttf &TheTtf()
{
	// The language runs this initialiser once even when threads race for it; a second caller
	// blocks until it is done.
	static const GlTextRenderer::Ttf ttf = OpenTtf();
	return ttf;
}

} // namespace

// Decodes one UTF-8 sequence at i and moves i past it. The caller must ensure i < text.size(). At
// least one byte is consumed each time, so loops over a text end even on malformed input, which
// yields U+FFFD.
uint32_t NextCodepoint(const std::string &text, size_t &i)
{
	const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
	const uint8_t b0 = byte(i++);
	if(b0 < 0x80)
		return b0;
	int extra = 0;
	uint32_t cp = 0;
	// The lead byte gives the count of continuation bytes and the top bits of the value. For C3
	// A9, extra is 1 and cp starts as 3; then 3 << 6 | 0x29 gives 0xE9.
	if((b0 & 0xe0) == 0xc0)
		extra = 1, cp = b0 & 0x1f;
	else if((b0 & 0xf0) == 0xe0)
		extra = 2, cp = b0 & 0x0f;
	else if((b0 & 0xf8) == 0xf0)
		extra = 3, cp = b0 & 0x07;
	else
		return 0xfffd;
	for(int k = 0; k < extra; ++k)
	{
		// The byte that breaks the sequence is not consumed, so the next call starts on it and a
		// plain character after a cut sequence is kept.
		if(i >= text.size() || (byte(i) & 0xc0) != 0x80)
			return 0xfffd;
		cp = cp << 6 | (byte(i++) & 0x3f);
	}
	return cp;
}

GlTextRenderer::GlTextRenderer()
{
	// The library opens and starts meanwhile; the first use of it waits (Start).
	opening = std::thread([this] {
		// SDL keeps its error text per thread, so a failed Init has to be read here and handed
		// over in startError, which others read only after the join.
		const Ttf &t = TheTtf();
		if(!t.loaded)
			startError = t.why;
		else if(t.Init() != 0)
			startError = TTF_GetError();
	});
	// The error code overload keeps a failed lookup from throwing. The first file found wins; with
	// none, defaultFont stays empty and OpenFace refuses texts that name no font.
	std::error_code ec;
	for(const char *file : ComfortaaFiles)
		if(std::filesystem::exists(file, ec))
		{
			defaultFont = file;
			break;
		}
}

GlTextRenderer::~GlTextRenderer()
{
	// The rasterising thread may itself be inside Start, so it is joined first; otherwise two
	// threads could join the opening one. Both must be joined anyway, as destroying a joinable
	// std::thread ends the program.
	WaitAhead();
	Start();
	for(auto &[key, face] : faces)
		if(face->ttf)
			ttf->CloseFont(face->ttf);
	faces.clear();
	for(Page &page : pages)
		glDeleteTextures(1, &page.texture);
	// Quit pairs with a successful Init only, and comes after the fonts are closed.
	if(ttfReady)
		ttf->Quit();
}

// Joins the opening thread and takes over its result. Later calls return at once, because a joined
// thread is no longer joinable; so the error is logged once.
void GlTextRenderer::Start()
{
	if(!opening.joinable())
		return;
	opening.join();
	ttf = &TheTtf();
	ttfReady = startError.empty();
	if(!ttfReady)
		eng::Log::Error("GlTextRenderer: SDL2_ttf did not start (" + startError + "); texts are not drawn");
}

void GlTextRenderer::WaitAhead()
{
	if(ahead.joinable())
		ahead.join();
}

void GlTextRenderer::SetDefaultFont(const std::filesystem::path &file)
{
	// The rasterising thread reads defaultFont and adds faces, so both must be left to this thread
	// before they change.
	WaitAhead();
	defaultFont = file;
	Start();
	// Faces keyed by a null font belong to the default font. Dropping them at every size makes the
	// next layout open the new file, and gives a default that had failed another try.
	for(auto it = faces.begin(); it != faces.end();)
		if(!it->first.first)
		{
			if(it->second->ttf)
				ttf->CloseFont(it->second->ttf);
			it = faces.erase(it);
		}
		else
			++it;
}

// Counts the glyphs GetGlyph has cached, those without ink included; rasters still waiting in a
// face's ahead map are not counted.
size_t GlTextRenderer::GlyphCount()
{
	WaitAhead();
	size_t n = 0;
	for(const auto &[key, face] : faces)
		n += face->glyphs.size();
	return n;
}

// Returns the cached face for a font and size, opening it on first use, or null when it cannot be
// used. Call it only after WaitAhead.
GlTextRenderer::Face *GlTextRenderer::FindFace(const std::shared_ptr<eng::Font> &font, int pixelSize)
{
	Start();
	const auto key = std::make_pair(static_cast<const eng::Font *>(font.get()), pixelSize);
	auto it = faces.find(key);
	// A freed font's address may come back for another font: its face is stale then.
	if(it != faces.end() && font && it->second->font.lock() != font)
	{
		if(it->second->ttf)
			ttf->CloseFont(it->second->ttf);
		faces.erase(it);
		it = faces.end();
	}
	// An entry without a ttf handle records an earlier failure, so the file is not tried again for
	// each layout.
	if(it != faces.end())
		return it->second->ttf ? it->second.get() : nullptr;

	std::unique_ptr<Face> face = OpenFace(font, pixelSize);
	if(!face)
	{
		face = std::make_unique<Face>();
		face->font = font;
		const std::filesystem::path file = font ? font->file : defaultFont;
		const std::string name =
			file.empty() ? std::string("(no default font: install fonts-comfortaa)") : file.string();
		// Failures are cached for each size but reported once for each file name, so one bad font
		// at five sizes logs one line.
		if(std::find(unusable.begin(), unusable.end(), name) == unusable.end())
		{
			unusable.push_back(name);
			eng::Log::Error("GlTextRenderer: the font " + name + " cannot be opened (" + TTF_GetError() +
				"); its texts are not drawn");
		}
	}
	// The pointer outlives the move into the map: the Face stays where it is on the heap, only its
	// owner changes.
	Face *raw = face->ttf ? face.get() : nullptr;
	faces.emplace(key, std::move(face));
	return raw;
}

// Opens a face without touching the map or the log, so FindFace and the rasterising thread can
// share it. Null means the library did not start, no file is known or the open failed.
std::unique_ptr<GlTextRenderer::Face> GlTextRenderer::OpenFace(const std::shared_ptr<eng::Font> &font,
	int pixelSize) const
{
	const std::filesystem::path file = font ? font->file : defaultFont;
	if(!ttfReady || file.empty())
		return nullptr;
	auto face = std::make_unique<Face>();
	face->font = font;
	face->ttf = ttf->OpenFont(file.c_str(), pixelSize);
	if(!face->ttf)
		return nullptr;
	ttf->SetFontHinting(face->ttf, TTF_HINTING_LIGHT);
	face->ascent = ttf->FontAscent(face->ttf);
	// SDL_ttf gives the descent as a negative number, hence the subtraction in Layout: ascent 30
	// and descent -8 make a height of 38.
	face->descent = ttf->FontDescent(face->ttf);
	face->lineSkip = ttf->FontLineSkip(face->ttf);
	return face;
}

void GlTextRenderer::RasteriseAhead(std::vector<Ahead> texts)
{
	// Assigning to a std::thread that is still joinable ends the program, so the previous batch is
	// joined first.
	WaitAhead();
	if(texts.empty())
		return; // no wait for the library where nothing would use it
	// Nothing else touches the library or the faces until the thread is joined: every use of the renderer waits for
	// it first. The thread waits for the library's opening itself, so the caller goes on meanwhile.
	ahead = std::thread([this, texts = std::move(texts)] {
		Start();
		if(!ttfReady)
			return;
		for(const Ahead &a : texts)
		{
			if(a.text.empty() || a.pixelSize <= 0)
				continue;
			// The same key FindFace builds, so a raster is found later only if pixelSize equals
			// what PixelSize returns for the text. The texts held by the thread keep their fonts
			// alive meanwhile.
			const auto key = std::make_pair(static_cast<const eng::Font *>(a.font.get()), a.pixelSize);
			Face *face = nullptr;
			if(auto it = faces.find(key); it != faces.end())
			{
				// A stale or unusable face is FindFace's to deal with.
				if(!it->second->ttf || (a.font && it->second->font.lock() != a.font))
					continue;
				face = it->second.get();
			}
			else if(std::unique_ptr<Face> opened = OpenFace(a.font, a.pixelSize))
				face = faces.emplace(key, std::move(opened)).first->second.get();
			else
				continue; // FindFace reports it
			for(size_t i = 0; i < a.text.size();)
			{
				const uint32_t cp = NextCodepoint(a.text, i);
				// Line breaks are never drawn, and a glyph already cached or already waiting need
				// not be rasterised again.
				if(cp == '\n' || face->glyphs.count(cp) || face->ahead.count(cp))
					continue;
				Rasterise(*face, cp, face->ahead[cp]);
			}
		}
	});
}

// Font size in raster pixels, or 0 when there is nothing to draw. Size 20 at 1.5 pixels per unit
// gives 30. The negated comparison also turns away NaN.
int GlTextRenderer::PixelSize(const eng::Text &text, float pixelsPerUnit)
{
	if(text.text.empty() || text.fontSize <= 0 || !(pixelsPerUnit > 0.f))
		return 0;
	return std::clamp(static_cast<int>(std::lround(static_cast<float>(text.fontSize) * pixelsPerUnit)), MinPixelSize,
		MaxPixelSize);
}

// Finds room for a w by h glyph on the last atlas page, filling shelves from left to right and
// stacking them upwards. Returns false only for a glyph too big for an empty page.
bool GlTextRenderer::Pack(int w, int h, GLuint &texture, glm::ivec2 &at)
{
	if(w + 2 * Padding > AtlasSize || h + 2 * Padding > AtlasSize)
		return false;
	// The first pass tries the last page; if that is missing or full, a new page is added and the
	// second pass uses it.
	for(int attempt = 0; attempt < 2; ++attempt)
	{
		if(!pages.empty())
		{
			Page &page = pages.back();
			if(page.shelfX + w + 2 * Padding > AtlasSize)
			{
				page.shelfY += page.shelfHeight;
				page.shelfX = 0;
				page.shelfHeight = 0;
			}
			// Only the page's edge limits the height, since nothing lies above the current shelf
			// yet: a taller glyph simply raises it.
			if(page.shelfY + h + 2 * Padding <= AtlasSize)
			{
				// The padding is reserved on both sides but the position returned is the ink's. A
				// 10 by 12 glyph takes 12 by 14 texels, and on a shelf starting at 0, 0 its ink is
				// at 1, 1.
				at = {page.shelfX + Padding, page.shelfY + Padding};
				page.shelfX += w + 2 * Padding;
				page.shelfHeight = std::max(page.shelfHeight, h + 2 * Padding);
				texture = page.texture;
				return true;
			}
		}
		Page page;
		glGenTextures(1, &page.texture);
		glActiveTexture(GL_TEXTURE0);
		glBindTexture(GL_TEXTURE_2D, page.texture);
		// Uploaded as zeros because a texture created without data has undefined contents, and the
		// padding is never written afterwards.
		ink.assign(static_cast<size_t>(AtlasSize) * AtlasSize, 0);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, AtlasSize, AtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, ink.data());
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		pages.push_back(page);
	}
	return false;
}

// Fills out with a glyph's metrics and cropped coverage. It makes no GL call, so the rasterising
// thread can run it. A glyph with metrics but no ink, such as a space, keeps w and h at 0.
void GlTextRenderer::Rasterise(Face &face, uint32_t codepoint, Raster &out) const
{
	// The raster may be the reused scratch, so old values are cleared before the early returns;
	// stale ink may remain, but w of 0 keeps it from being read.
	out.provided = false;
	out.minx = out.maxy = out.advance = out.w = out.h = 0;
	int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
	if(!ttf->GlyphIsProvided32(face.ttf, codepoint) ||
		ttf->GlyphMetrics32(face.ttf, codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0)
		return;
	out.provided = true;
	out.minx = minx;
	out.maxy = maxy;
	out.advance = advance;
	SDL_Surface *surface = ttf->RenderGlyph32_Blended(face.ttf, codepoint, SDL_Color{255, 255, 255, 255});
	// A fixed format puts the coverage in the top byte of each 32-bit pixel, where alpha reads it.
	SDL_Surface *argb = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
	if(surface)
		SDL_FreeSurface(surface);
	if(!argb)
		return;
	// The ink's bounds in the rendered surface (rows from the top).
	int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
	const auto alpha = [&](int x, int y) {
		const auto *row = reinterpret_cast<const uint32_t *>(
			static_cast<const uint8_t *>(argb->pixels) + static_cast<size_t>(y) * static_cast<size_t>(argb->pitch));
		return static_cast<uint8_t>(row[x] >> 24);
	};
	for(int y = 0; y < argb->h; ++y)
		for(int x = 0; x < argb->w; ++x)
			if(alpha(x, y))
			{
				x0 = std::min(x0, x), x1 = std::max(x1, x);
				y0 = std::min(y0, y), y1 = std::max(y1, y);
			}
	// With no inked pixel x1 is still -1 and the test fails. Ink in columns 2 to 6 gives a width
	// of 5.
	if(x1 >= x0)
	{
		const int w = x1 - x0 + 1, h = y1 - y0 + 1;
		out.w = w;
		out.h = h;
		// Atlas rows count from the bottom, like every texture: the glyph's top row goes last.
		out.ink.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
		for(int y = 0; y < h; ++y)
			for(int x = 0; x < w; ++x)
				out.ink[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
					alpha(x0 + x, y0 + y);
	}
	SDL_FreeSurface(argb);
}

// Returns the cached glyph, or uploads it on first use from the waiting raster if there is one.
// Missing glyphs and those that did not fit are cached too, without ink, so they are not tried
// again.
const GlTextRenderer::Glyph &GlTextRenderer::GetGlyph(Face &face, uint32_t codepoint)
{
	if(auto it = face.glyphs.find(codepoint); it != face.glyphs.end())
		return it->second;
	const Raster *raster = &scratch;
	const auto ready = face.ahead.find(codepoint);
	if(ready != face.ahead.end())
	{
		raster = &ready->second;
		++fromAhead;
	}
	else
		Rasterise(face, codepoint, scratch);
	const Raster &r = *raster;
	Glyph glyph;
	GLuint texture = 0;
	glm::ivec2 at(0);
	if(r.provided)
		glyph.advance = r.advance;
	if(r.provided && r.w > 0 && Pack(r.w, r.h, texture, at))
	{
		glActiveTexture(GL_TEXTURE0);
		glBindTexture(GL_TEXTURE_2D, texture);
		// Rows are w single bytes with no filling; GL's default alignment of 4 would misread
		// widths that are not multiples of 4.
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		glTexSubImage2D(GL_TEXTURE_2D, 0, at.x, at.y, r.w, r.h, GL_RED, GL_UNSIGNED_BYTE, r.ink.data());
		glyph.ink = true;
		glyph.atlas = texture;
		glyph.size = {r.w, r.h};
		// The ink's top-left sits at (minx, maxy) from the pen; its rows run down from there.
		glyph.offset = {r.minx, r.maxy - r.h};
		const float s = 1.f / static_cast<float>(AtlasSize);
		glyph.uvMin = glm::vec2(at) * s;
		glyph.uvMax = glm::vec2(at + glm::ivec2(r.w, r.h)) * s;
	}
	// Only now, since r refers into this entry until the upload is done.
	if(ready != face.ahead.end())
		face.ahead.erase(ready);
	return face.glyphs.emplace(codepoint, glyph).first->second;
}

// Splits text into byte ranges with widths in raster pixels, breaking at newlines and, when
// maxWidth is above 0, at spaces. A word with no space before it on its line is left to run over.
void GlTextRenderer::BreakLines(Face &face, const std::string &text, int maxWidth)
{
	lines.clear();
	Line line;
	size_t lastSpace = std::string::npos; // byte index of the last space on this line
	int widthAtSpace = 0;
	uint32_t previous = 0;
	for(size_t i = 0; i < text.size();)
	{
		const size_t at = i;
		const uint32_t cp = NextCodepoint(text, i);
		if(cp == '\n')
		{
			line.end = at;
			lines.push_back(line);
			line = Line{i, i, 0};
			lastSpace = std::string::npos;
			previous = 0;
			continue;
		}
		int step = GetGlyph(face, cp).advance;
		if(previous)
			step += ttf->GetFontKerningSizeGlyphs32(face.ttf, previous, cp);
		if(cp == ' ')
		{
			// A space never causes a break itself. The width before it is kept, so a wrapped line
			// is aligned without its trailing space.
			lastSpace = at;
			widthAtSpace = line.width;
		}
		else if(maxWidth > 0 && line.width + step > maxWidth && lastSpace != std::string::npos)
		{
			// Break before the word that runs over: the space ends this line.
			Line done{line.begin, lastSpace, widthAtSpace};
			lines.push_back(done);
			// The word's start is measured again on the new line, without kerning against the
			// space. With advances of 10, no kerning and maxWidth 45, "aa bb" reaches 50 at the
			// last b: the first line is bytes 0 to 2, width 20, and the second starts at byte 3.
			size_t k = lastSpace + 1;
			line = Line{k, k, 0};
			previous = 0;
			while(k < at)
			{
				const uint32_t c = NextCodepoint(text, k);
				line.width +=
					GetGlyph(face, c).advance + (previous ? ttf->GetFontKerningSizeGlyphs32(face.ttf, previous, c) : 0);
				previous = c;
			}
			lastSpace = std::string::npos;
			step =
				GetGlyph(face, cp).advance + (previous ? ttf->GetFontKerningSizeGlyphs32(face.ttf, previous, cp) : 0);
		}
		line.width += step;
		previous = cp;
	}
	// The last line is always added, so lines is never empty and Layout can subtract 1 from its
	// size.
	line.end = text.size();
	lines.push_back(line);
}

void GlTextRenderer::Layout(const eng::Text &text, const eng::Rect &rect, float pixelsPerUnit,
	std::vector<GlyphQuad> &out)
{
	// Cleared before the early returns, so a text that cannot be drawn leaves no old quads.
	out.clear();
	WaitAhead();
	const int pixelSize = PixelSize(text, pixelsPerUnit);
	if(pixelSize == 0)
		return;
	Face *face = FindFace(text.font, pixelSize);
	if(!face)
		return;
	// Local units per raster pixel.
	const float unit = static_cast<float>(text.fontSize) / static_cast<float>(pixelSize);
	BreakLines(*face, text.text, static_cast<int>(std::floor(rect.width / unit)));

	const float lineHeight = static_cast<float>(face->lineSkip) * text.lineSpacing;
	const float blockHeight =
		static_cast<float>(lines.size() - 1) * lineHeight + static_cast<float>(face->ascent - face->descent);
	const int anchor = static_cast<int>(text.alignment);
	// Alignment 5, for example, gives column 2 and row 1: right, middle.
	const int column = anchor % 3, row = anchor / 3; // left/centre/right, upper/middle/lower
	const float rectTop = (rect.y + rect.height) / unit, rectBottom = rect.y / unit;
	// Y grows upwards. For a rectangle from 0 to 100 and a block 40 high, the middle row gives a
	// top of 70, so the block spans 70 to 30.
	float top = rectTop;
	if(row == 1)
		top = (rectTop + rectBottom + blockHeight) * 0.5f;
	else if(row == 2)
		top = rectBottom + blockHeight;

	for(size_t l = 0; l < lines.size(); ++l)
	{
		const Line &line = lines[l];
		// Baseline and pen start are rounded to whole raster pixels, so the glyphs' texels are not
		// smeared between pixels by a fractional start.
		const float baseline = std::round(top - static_cast<float>(face->ascent) - static_cast<float>(l) * lineHeight);
		float pen = rect.x / unit;
		if(column == 1)
			pen = (rect.x + rect.width * 0.5f) / unit - static_cast<float>(line.width) * 0.5f;
		else if(column == 2)
			pen = (rect.x + rect.width) / unit - static_cast<float>(line.width);
		pen = std::round(pen);
		uint32_t previous = 0;
		for(size_t i = line.begin; i < line.end;)
		{
			const uint32_t cp = NextCodepoint(text.text, i);
			const Glyph &g = GetGlyph(*face, cp);
			// The same kerning as in BreakLines; the two must agree, or the measured width used
			// for alignment would not match the drawn line.
			if(previous)
				pen += static_cast<float>(ttf->GetFontKerningSizeGlyphs32(face->ttf, previous, cp));
			if(g.ink)
			{
				GlyphQuad q;
				q.min =
					glm::vec2(pen + static_cast<float>(g.offset.x), baseline + static_cast<float>(g.offset.y)) * unit;
				q.max = q.min + glm::vec2(g.size) * unit;
				q.uvMin = g.uvMin;
				q.uvMax = g.uvMax;
				q.atlas = g.atlas;
				out.push_back(q);
			}
			// Glyphs without ink move the pen too, which is how spaces get their width.
			pen += static_cast<float>(g.advance);
			previous = cp;
		}
	}
}

} // namespace sdl
