// Stand-in: hands the overlay's own rectangle coordinates to the fragment stage.
in vec3 a_Position;
in vec4 a_Color;
uniform mat4 u_Model;
uniform mat4 u_ViewProjection;
out vec2 v_Local;
out vec4 v_Color;
void main()
{
	v_Local = a_Position.xy;
	v_Color = a_Color;
	gl_Position = u_ViewProjection * (u_Model * vec4(a_Position, 1.0));
}
