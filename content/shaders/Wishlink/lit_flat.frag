// The picture times the colour, lit by what the vertices worked out.
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_Light;
in vec3 v_Shine;
out vec4 o_Color;
void main()
{
	vec4 albedo = texture(_MainTex, v_UV) * _Color * v_Color;
	o_Color = vec4(albedo.rgb * v_Light + v_Shine, albedo.a);
}
