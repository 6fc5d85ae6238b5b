// Unlit: the picture in the material's colour, untouched by the light (soft
// shadows, glows laid on the level scene).
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main()
{
	o_Color = texture(_MainTex, v_UV) * _Color * v_Color;
}
