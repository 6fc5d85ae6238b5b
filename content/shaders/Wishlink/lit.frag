uniform vec4 _Color;
in vec3 v_Normal;
out vec4 o_Color;
void main()
{
	vec3 toLight = normalize(vec3(-0.4, 0.8, -0.6));
	float diffuse = max(dot(normalize(v_Normal), toLight), 0.0);
	o_Color = vec4(_Color.rgb * (0.45 + 0.55 * diffuse), _Color.a);
}
