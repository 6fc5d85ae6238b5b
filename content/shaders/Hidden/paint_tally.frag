// Turns paint into coverage for the tally: 1 in each channel painted above
// one half (as a pick reads it), else 0. Averaged down the mip chain, each
// channel becomes its share of the texture.
uniform sampler2D _MainTex;
in vec2 v_UV;
out vec4 o_Color;
void main()
{
	o_Color = vec4(greaterThan(texture(_MainTex, v_UV), vec4(0.5)));
}
