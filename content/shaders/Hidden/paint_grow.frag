// Grows the world-position texture by one texel: a texel no surface covers
// takes the first covered neighbour. Run twice, it lets splats reach the
// texels just outside each UV island, which filtering reads at the seams.
uniform sampler2D _MainTex;
in vec2 v_UV;
out vec4 o_Color;
void main()
{
	ivec2 size = textureSize(_MainTex, 0);
	ivec2 texel = ivec2(gl_FragCoord.xy);
	vec4 position = texelFetch(_MainTex, texel, 0);
	for(int dy = -1; dy <= 1 && position.w == 0.0; ++dy)
	{
		for(int dx = -1; dx <= 1 && position.w == 0.0; ++dx)
		{
			ivec2 near = clamp(texel + ivec2(dx, dy), ivec2(0), size - 1);
			position = texelFetch(_MainTex, near, 0);
		}
	}
	o_Color = position;
}
