/*
 * Builds shader text by putting the dialect's version line, the default precisions for ES, and a
 * line-number reset in front of the unchanged source.
 */
#include "platform/sdl/GlslSource.h"

namespace sdl {

std::string VersionedSource(std::string_view source, GlslDialect dialect)
{
	std::string text = dialect == GlslDialect::Desktop330
		? "#version 330 core\n"
		: "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
	text += "#line 1\n";
	text += source;
	return text;
}

const char *DialectName(GlslDialect dialect)
{
	return dialect == GlslDialect::Desktop330 ? "GLSL 330 core" : "GLSL ES 300";
}

} // namespace sdl
