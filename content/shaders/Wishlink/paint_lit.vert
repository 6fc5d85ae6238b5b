// Paintable lit meshes: as the lit shader, plus the second UV set where the paint lives.
in vec3 a_Position;
in vec3 a_Normal;
in vec2 a_UV;
in vec2 a_UV2;
in vec4 a_Color;
uniform mat4 u_Model;
uniform mat4 u_ViewProjection;
uniform mat3 u_NormalMatrix;
out vec3 v_World;
out vec3 v_Normal;
out vec2 v_UV;
out vec2 v_UV2;
out vec4 v_Color;
void main()
{
	vec4 world = u_Model * vec4(a_Position, 1.0);
	v_World = world.xyz;
	v_Normal = u_NormalMatrix * a_Normal;
	v_UV = a_UV;
	v_UV2 = a_UV2;
	v_Color = a_Color;
	gl_Position = u_ViewProjection * world;
}
