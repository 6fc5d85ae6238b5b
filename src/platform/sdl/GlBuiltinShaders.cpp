#include "platform/sdl/GlBuiltinShaders.h"

namespace sdl {

namespace {

// Batched geometry arrives in world space (u_Model is the identity); meshes
// bring their own model matrix. u_Tint multiplies the vertex colour.
const char *const TintedVertex = R"(in vec3 a_Position;
in vec2 a_UV;
in vec4 a_Color;
uniform mat4 u_Model;
uniform mat4 u_ViewProjection;
uniform vec4 u_Tint;
out vec2 v_UV;
out vec4 v_Color;
void main()
{
	v_UV = a_UV;
	v_Color = a_Color * u_Tint;
	gl_Position = u_ViewProjection * (u_Model * vec4(a_Position, 1.0));
}
)";

const char *const TexturedFragment = R"(uniform sampler2D _MainTex;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main()
{
	o_Color = texture(_MainTex, v_UV) * v_Color;
}
)";

// Glyph atlases hold coverage in their red channel.
const char *const TextFragment = R"(uniform sampler2D _MainTex;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main()
{
	o_Color = vec4(v_Color.rgb, v_Color.a * texture(_MainTex, v_UV).r);
}
)";

// Without a texture of its own a particle is a soft round dot.
const char *const ParticleFragment = R"(uniform sampler2D _MainTex;
uniform float u_Round;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main()
{
	vec4 c = texture(_MainTex, v_UV) * v_Color;
	if(u_Round > 0.5)
	{
		float d = length(v_UV * 2.0 - 1.0);
		c.a *= 1.0 - smoothstep(0.55, 1.0, d);
	}
	o_Color = c;
}
)";

// The rim's steps, shared by the rim and by its coverage below, so that both
// work out the same number: u_Mask holds the silhouette's coverage (alpha),
// u_MaskOffset pixels away from where it is on the target; the rim covers what
// lies within u_Width pixels of it and outside it, so its outer edge is
// rounded. Coverage is taken as solid from half opacity on, so soft pictures
// get a firm edge. RimPlace is the pixel's place in the mask, RimCover the
// most solid silhouette found around a place there.
#define WL_RIM_STEPS                                                                                                   \
	"uniform sampler2D u_Mask;\n"                                                                                      \
	"uniform vec4 u_MaskTexel;\n"                                                                                      \
	"uniform vec2 u_MaskOffset;\n"                                                                                     \
	"uniform float u_Width;\n"                                                                                         \
	"float Solid(vec2 uv)\n"                                                                                           \
	"{\n"                                                                                                              \
	"	return smoothstep(0.3, 0.7, texture(u_Mask, uv).a);\n"                                                           \
	"}\n"                                                                                                              \
	"vec2 RimPlace()\n"                                                                                                \
	"{\n"                                                                                                              \
	"	return (gl_FragCoord.xy + u_MaskOffset) * u_MaskTexel.xy;\n"                                                     \
	"}\n"                                                                                                              \
	"float RimCover(vec2 uv)\n"                                                                                        \
	"{\n"                                                                                                              \
	"	float cover = 0.0;\n"                                                                                            \
	"	for(int i = 0; i < 16; ++i)\n"                                                                                   \
	"	{\n"                                                                                                             \
	"		float angle = float(i) * 0.39269908;\n"                                                                         \
	"		vec2 step = vec2(cos(angle), sin(angle)) * u_MaskTexel.xy;\n"                                                   \
	"		cover = max(cover, Solid(uv + step * u_Width));\n"                                                              \
	"		cover = max(cover, Solid(uv + step * (u_Width * 0.5)));\n"                                                      \
	"		if(cover >= 1.0)\n"                                                                                             \
	"			break; // fully covered: no further sample can add to it\n"                                                    \
	"	}\n"                                                                                                             \
	"	return cover;\n"                                                                                                 \
	"}\n"

// The rim around an object's silhouette.
const char *const OutlineRimFragment = WL_RIM_STEPS R"(uniform vec4 u_OutlineColor;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main()
{
	vec2 uv = RimPlace();
	float inside = Solid(uv);
	if(inside >= 0.999)
		discard;
	float cover = RimCover(uv);
	float a = clamp(cover, 0.0, 1.0) * (1.0 - inside);
	if(a <= 0.0)
		discard;
	o_Color = vec4(u_OutlineColor.rgb, u_OutlineColor.a * a) * v_Color;
}
)";

// The rim's coverage, each pixel's as the rim works it out above, into a float
// target at the silhouette's place in the mask (u_MaskOffset is zero there):
// -1 where the rim shows nothing.
const char *const RimCoverageFragment = WL_RIM_STEPS R"(in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main()
{
	vec2 uv = RimPlace();
	float inside = Solid(uv);
	if(inside >= 0.999)
	{
		o_Color = vec4(-1.0);
		return;
	}
	float cover = RimCover(uv);
	float a = clamp(cover, 0.0, 1.0) * (1.0 - inside);
	o_Color = vec4(a <= 0.0 ? -1.0 : a);
}
)";

#undef WL_RIM_STEPS

// The rim drawn from its coverage (u_Mask: the coverage texture, read at the pixel's place there), as the rim
// would finish it.
const char *const RimFromCoverageFragment = R"(uniform sampler2D u_Mask;
uniform vec2 u_MaskOffset;
uniform vec4 u_OutlineColor;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main()
{
	float a = texelFetch(u_Mask, ivec2(gl_FragCoord.xy + u_MaskOffset), 0).r;
	if(a <= 0.0)
		discard;
	o_Color = vec4(u_OutlineColor.rgb, u_OutlineColor.a * a) * v_Color;
}
)";

// A blit draws a quad already in clip space.
const char *const CopyVertex = R"(in vec3 a_Position;
in vec2 a_UV;
out vec2 v_UV;
void main()
{
	v_UV = a_UV;
	gl_Position = vec4(a_Position.xy, 0.0, 1.0);
}
)";

const char *const CopyFragment = R"(uniform sampler2D _MainTex;
in vec2 v_UV;
out vec4 o_Color;
void main()
{
	o_Color = texture(_MainTex, v_UV);
}
)";

const BuiltinShader Shaders[] = {
	{BuiltinProgram::Textured, "Builtin/Textured", TintedVertex, TexturedFragment},
	{BuiltinProgram::Text, "Builtin/Text", TintedVertex, TextFragment},
	{BuiltinProgram::Particle, "Builtin/Particle", TintedVertex, ParticleFragment},
	{BuiltinProgram::OutlineRim, "Builtin/OutlineRim", TintedVertex, OutlineRimFragment},
	{BuiltinProgram::Copy, "Builtin/Copy", CopyVertex, CopyFragment},
	{BuiltinProgram::RimCoverage, "Builtin/RimCoverage", TintedVertex, RimCoverageFragment},
	{BuiltinProgram::RimFromCoverage, "Builtin/RimFromCoverage", TintedVertex, RimFromCoverageFragment},
};

} // namespace

std::span<const BuiltinShader> BuiltinShaders()
{
	return Shaders;
}

const BuiltinShader &GetBuiltinShader(BuiltinProgram id)
{
	return Shaders[static_cast<int>(id)];
}

} // namespace sdl
