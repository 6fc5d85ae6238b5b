// The picture times the colours lit at the vertices, plus their shine.
uniform sampler2D _MainTex;
in vec2 v_UV;
in vec4 v_Scale;
in vec3 v_Shine;
out vec4 o_Color;
void main()
{
	vec4 picture = texture(_MainTex, v_UV);
	o_Color = vec4(picture.rgb * v_Scale.rgb + v_Shine, picture.a * v_Scale.a);
}
