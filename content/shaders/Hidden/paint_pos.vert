// Unwraps the mesh into its second UV set: each vertex lands at its paint
// texel, carrying its world position.
in vec3 a_Position;
in vec2 a_UV2;
uniform mat4 u_Model;
out vec3 v_World;
void main()
{
	v_World = (u_Model * vec4(a_Position, 1.0)).xyz;
	gl_Position = vec4(a_UV2 * 2.0 - 1.0, 0.0, 1.0);
}
