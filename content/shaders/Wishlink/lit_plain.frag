// Wishlink/Lit with no picture: the same light over _Color times the vertex
// colour. For meshes drawn every frame (the cat), whose fragments would
// otherwise each read the white texture, which a software renderer pays for
// pixel by pixel.
uniform vec4 _Color;
uniform float _Glossiness;
uniform vec3 u_LightDirection;
uniform vec3 u_LightColor;
uniform vec3 u_AmbientColor;
uniform vec3 u_CameraPosition;
in vec3 v_World;
in vec3 v_Normal;
in vec4 v_Color;
out vec4 o_Color;
void main()
{
	vec4 albedo = _Color * v_Color;
	vec3 n = normalize(v_Normal);
	vec3 toEye = normalize(u_CameraPosition - v_World);
	vec3 toLight = normalize(u_LightDirection);
	float wrapped = max((dot(n, toLight) + 0.35) / 1.35, 0.0);
	float shininess = mix(6.0, 80.0, clamp(_Glossiness, 0.0, 1.0));
	float highlight = pow(max(dot(n, normalize(toLight + toEye)), 0.0), shininess) * clamp(_Glossiness, 0.0, 1.0);
	float away = 1.0 - max(dot(n, toEye), 0.0);
	float rim = away * away * away * 0.25;
	vec3 color = albedo.rgb * (u_AmbientColor + u_LightColor * wrapped) + u_LightColor * (highlight * 0.6 + rim);
	o_Color = vec4(color, albedo.a);
}
