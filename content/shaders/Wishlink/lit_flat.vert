// Wishlink/Lit's light worked out at the vertices: the same wrapped diffuse
// light, highlight and rim, for flat pieces (glows, cards) whose light does
// not change across their face, so the fragments only read the picture. The
// material's colour and the vertex colour are multiplied into the light here
// too: each fragment does one multiply and one add after its read.
in vec3 a_Position;
in vec3 a_Normal;
in vec2 a_UV;
in vec4 a_Color;
uniform mat4 u_Model;
uniform mat4 u_ViewProjection;
uniform mat3 u_NormalMatrix;
uniform vec4 _Color;
uniform float _Glossiness;
uniform vec3 u_LightDirection;
uniform vec3 u_LightColor;
uniform vec3 u_AmbientColor;
uniform vec3 u_CameraPosition;
out vec2 v_UV;
out vec4 v_Scale; // what the picture is multiplied by: the colours, lit
out vec3 v_Shine; // what is added to it
void main()
{
	vec4 world = u_Model * vec4(a_Position, 1.0);
	vec3 n = normalize(u_NormalMatrix * a_Normal);
	vec3 toEye = normalize(u_CameraPosition - world.xyz);
	vec3 toLight = normalize(u_LightDirection);
	float wrapped = max((dot(n, toLight) + 0.35) / 1.35, 0.0);
	float shininess = mix(6.0, 80.0, clamp(_Glossiness, 0.0, 1.0));
	float highlight = pow(max(dot(n, normalize(toLight + toEye)), 0.0), shininess) * clamp(_Glossiness, 0.0, 1.0);
	float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.25;
	vec4 color = _Color * a_Color;
	v_Scale = vec4(color.rgb * (u_AmbientColor + u_LightColor * wrapped), color.a);
	v_Shine = u_LightColor * (highlight * 0.6 + rim);
	v_UV = a_UV;
	gl_Position = u_ViewProjection * world;
}
