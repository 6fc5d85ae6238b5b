#include "platform/sdl/GlBuiltinShaders.h"

#include <string>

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

// The rim around an object's silhouette: u_Mask holds the silhouette's
// coverage (alpha), u_MaskOffset pixels away from where it is on the target; the rim covers what lies within u_Width
// pixels of it and outside it, so its outer edge is rounded. Coverage is
// taken as solid from half opacity on, so soft pictures get a firm edge.
//
// The rim is drawn as square cells of OutlineRimCell pixels (on a grid of the target's), a_UV holding a cell's first
// pixel. What the fragment stage would discard is left out early, from the mask's summary (u_MaskSummary: of each
// block of OutlineMaskBlock texels the most coverage in red, the least in green), which tells in a few reads what
// the samples would: no coverage above 0.25 within the rim's reach of a pixel means every sample it takes reads
// none (Solid is 0 up to 0.3); coverage of 0.75 or more all under it means it is inside (Solid is 1 from 0.7 on).
// Bilinear samples read the texels beside them: the reach is one texel more than the rim's width every way (and
// one more to spare), the texels under a pixel one every way. The blocks read cover more than that, which only
// keeps more. The vertex stage moves a cell of which every pixel would be discarded off the target, before any of
// its pixels is shaded; the fragment stage discards a pixel far from the silhouette before its samples.
// OutlineRimWhole is the same rim drawn as one quad that takes every sample: what the cells must match.
const char *const OutlineRimVertex = R"(in vec3 a_Position;
in vec2 a_UV;
in vec4 a_Color;
uniform mat4 u_ViewProjection;
uniform vec4 u_Tint;
uniform sampler2D u_MaskSummary;
uniform vec2 u_MaskOffset;
uniform float u_Width;
out vec2 v_UV;
out vec4 v_Color;
void main()
{
	v_UV = a_UV;
	v_Color = a_Color * u_Tint;
	gl_Position = u_ViewProjection * vec4(a_Position, 1.0);
	ivec2 first = ivec2(a_UV + u_MaskOffset);
	int reach = int(ceil(u_Width)) + 2;
	ivec2 last = textureSize(u_MaskSummary, 0) - 1;
	ivec2 lo = min(max(first - reach, ivec2(0)) / 8, last);
	ivec2 hi = min((first + 7 + reach) / 8, last);
	ivec2 underLo = min(max(first - 2, ivec2(0)) / 8, last);
	ivec2 underHi = min((first + 9) / 8, last);
	float most = 0.0;
	float least = 1.0;
	for(int y = lo.y; y <= hi.y; ++y)
		for(int x = lo.x; x <= hi.x; ++x)
		{
			vec2 block = texelFetch(u_MaskSummary, ivec2(x, y), 0).rg;
			most = max(most, block.r);
			if(x >= underLo.x && x <= underHi.x && y >= underLo.y && y <= underHi.y)
				least = min(least, block.g);
		}
	if(most <= 0.25 || least >= 0.75)
		gl_Position = vec4(2.0, 2.0, 2.0, 1.0); // beyond the target on every side: the cell is not drawn
}
)";

const std::string OutlineRimWholeFragment = R"(uniform sampler2D u_Mask;
uniform vec4 u_MaskTexel;
uniform vec2 u_MaskOffset;
uniform float u_Width;
uniform vec4 u_OutlineColor;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
#ifdef LEAVE_OUT_FAR
uniform sampler2D u_MaskSummary;
bool Far()
{
	ivec2 texel = ivec2(gl_FragCoord.xy + u_MaskOffset);
	int reach = int(ceil(u_Width)) + 2;
	ivec2 last = textureSize(u_MaskSummary, 0) - 1;
	ivec2 lo = min(max(texel - reach, ivec2(0)) / 8, last);
	ivec2 hi = min((texel + reach) / 8, last);
	float most = 0.0;
	for(int y = lo.y; y <= hi.y; ++y)
		for(int x = lo.x; x <= hi.x; ++x)
			most = max(most, texelFetch(u_MaskSummary, ivec2(x, y), 0).r);
	return most <= 0.25;
}
#endif
float Solid(vec2 uv)
{
	return smoothstep(0.3, 0.7, texture(u_Mask, uv).a);
}
void main()
{
	vec2 uv = (gl_FragCoord.xy + u_MaskOffset) * u_MaskTexel.xy;
	float inside = Solid(uv);
	if(inside >= 0.999)
		discard;
#ifdef LEAVE_OUT_FAR
	if(Far())
		discard;
#endif
	float cover = 0.0;
	for(int i = 0; i < 16; ++i)
	{
		float angle = float(i) * 0.39269908;
		vec2 step = vec2(cos(angle), sin(angle)) * u_MaskTexel.xy;
		cover = max(cover, Solid(uv + step * u_Width));
		cover = max(cover, Solid(uv + step * (u_Width * 0.5)));
		if(cover >= 1.0)
			break; // fully covered: no further sample can add to it
	}
	float a = clamp(cover, 0.0, 1.0) * (1.0 - inside);
	if(a <= 0.0)
		discard;
	o_Color = vec4(u_OutlineColor.rgb, u_OutlineColor.a * a) * v_Color;
}
)";

const std::string OutlineRimFragment = "#define LEAVE_OUT_FAR\n" + OutlineRimWholeFragment;

// The outline mask's summary: each pixel covers a block of OutlineMaskBlock texels of u_Mask and holds the most
// coverage in it (red) and the least (green). Drawn as one triangle over the whole target, cut by the scissor.
const char *const MaskSummaryVertex = R"(void main()
{
	gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1), 0.0, 1.0);
}
)";

const char *const MaskSummaryFragment = R"(uniform sampler2D u_Mask;
out vec4 o_Color;
void main()
{
	ivec2 first = ivec2(gl_FragCoord.xy) * 8;
	ivec2 last = textureSize(u_Mask, 0) - 1;
	float most = 0.0;
	float least = 1.0;
	for(int y = 0; y < 8; ++y)
		for(int x = 0; x < 8; ++x)
		{
			float a = texelFetch(u_Mask, min(first + ivec2(x, y), last), 0).a;
			most = max(most, a);
			least = min(least, a);
		}
	o_Color = vec4(most, least, 0.0, 1.0);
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
	{BuiltinProgram::OutlineRim, "Builtin/OutlineRim", OutlineRimVertex, OutlineRimFragment.c_str()},
	{BuiltinProgram::Copy, "Builtin/Copy", CopyVertex, CopyFragment},
	{BuiltinProgram::MaskSummary, "Builtin/MaskSummary", MaskSummaryVertex, MaskSummaryFragment},
	{BuiltinProgram::OutlineRimWhole, "Builtin/OutlineRimWhole", TintedVertex, OutlineRimWholeFragment.c_str()},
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
