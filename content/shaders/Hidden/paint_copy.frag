// A plain copy of the source.
uniform sampler2D _MainTex;
in vec2 v_UV;
out vec4 o_Color;
void main()
{
	o_Color = texture(_MainTex, v_UV);
}
