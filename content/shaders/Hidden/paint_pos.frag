// The world position of the surface at this paint texel; w = 1 marks it covered.
in vec3 v_World;
out vec4 o_Color;
void main()
{
	o_Color = vec4(v_World, 1.0);
}
