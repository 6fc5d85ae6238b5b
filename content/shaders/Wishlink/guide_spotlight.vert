// The guide overlay: its rectangle's own units reach the fragment stage,
// where the spotlight is measured ("_Center", "_SliderX", "_SliderY" are in them).
in vec3 a_Position;
in vec2 a_UV;
in vec4 a_Color;
uniform mat4 u_Model;
uniform mat4 u_ViewProjection;
out vec2 v_Local;
out vec2 v_UV;
out vec4 v_Color;
void main()
{
	v_Local = a_Position.xy;
	v_UV = a_UV;
	v_Color = a_Color;
	gl_Position = u_ViewProjection * (u_Model * vec4(a_Position, 1.0));
}
