// GlslSource: the one place that turns a shader source as content writes it
// (no #version line) into the text a GL driver compiles. Desktop OpenGL gets
// GLSL 3.30 core; OpenGL ES (the Android target) gets GLSL ES 3.00 with
// default precisions, which ES fragment shaders must have. A #line directive
// after the prologue keeps the driver's line numbers those of the file.
#pragma once

#include <string>
#include <string_view>

namespace sdl {

enum class GlslDialect { Desktop330, Es300 };
enum class ShaderStage { Vertex, Fragment };

// The source with the prologue of the dialect in front of it.
std::string VersionedSource(std::string_view source, GlslDialect dialect);
// The dialect's name as messages print it ("GLSL 330 core", "GLSL ES 300").
const char *DialectName(GlslDialect dialect);

} // namespace sdl
