// Stand-in lit shader: one fixed light from the upper left front.
in vec3 a_Position;
in vec3 a_Normal;
uniform mat4 u_Model;
uniform mat4 u_ViewProjection;
out vec3 v_Normal;
void main()
{
	v_Normal = mat3(u_Model) * a_Normal;
	gl_Position = u_ViewProjection * (u_Model * vec4(a_Position, 1.0));
}
