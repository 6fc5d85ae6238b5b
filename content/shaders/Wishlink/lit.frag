// A soft toy look: wrapped diffuse light from the scene light, an ambient
// floor, a highlight whose size follows _Glossiness (0 matte .. 1 shiny),
// and a faint rim towards the camera so shapes stand off the sky.
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Glossiness;
uniform vec3 u_LightDirection;
uniform vec3 u_LightColor;
uniform vec3 u_AmbientColor;
uniform vec3 u_CameraPosition;
in vec3 v_World;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main()
{
	vec4 albedo = texture(_MainTex, v_UV) * _Color * v_Color;
	vec3 n = normalize(v_Normal);
	vec3 toEye = normalize(u_CameraPosition - v_World);
	vec3 toLight = normalize(u_LightDirection);
	float wrapped = max((dot(n, toLight) + 0.35) / 1.35, 0.0);
	float shininess = mix(6.0, 80.0, clamp(_Glossiness, 0.0, 1.0));
	float highlight = pow(max(dot(n, normalize(toLight + toEye)), 0.0), shininess) * clamp(_Glossiness, 0.0, 1.0);
	float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.25;
	vec3 color = albedo.rgb * (u_AmbientColor + u_LightColor * wrapped) + u_LightColor * (highlight * 0.6 + rim);
	o_Color = vec4(color, albedo.a);
}
