// Stand-in: hands the overlay's own rectangle coordinates to the fragment stage.
uniform mat4 u_ModelViewProjection;
in vec3 a_Position;
in vec4 a_Color;
out vec2 v_Local;
out vec4 v_Color;

void main()
{
	v_Local = a_Position.xy;
	v_Color = a_Color;
	gl_Position = u_ModelViewProjection * vec4(a_Position, 1.0);
}
