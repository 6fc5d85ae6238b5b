// GlBuiltinShaders: the GLSL programs the backend draws with when content
// names no shader: sprites, UI graphics, lines and plain meshes (textured,
// tinted by vertex colour), text (an alpha atlas), particles (a soft round
// dot without a texture), the outline rim and the plain copy of a blit; and
// the rim in two steps, for rims kept between frames: its coverage worked out
// once into a float texture, then drawn from there.
//
// They follow the same rules as content shaders (docs/shaders.md): no
// #version line, the attribute names a_Position, a_Normal, a_UV, a_UV2,
// a_Color, the fragment output o_Color, and the standard uniforms, so they
// compile as GLSL 330 core and GLSL ES 300 alike.
#pragma once

#include <span>

namespace sdl {

enum class BuiltinProgram { Textured, Text, Particle, OutlineRim, Copy, RimCoverage, RimFromCoverage };

struct BuiltinShader {
	BuiltinProgram id;
	const char *name; // for messages: "Builtin/Textured"
	const char *vertex;
	const char *fragment;
};

// Every built-in program, in the order of BuiltinProgram.
std::span<const BuiltinShader> BuiltinShaders();
const BuiltinShader &GetBuiltinShader(BuiltinProgram id);

} // namespace sdl
