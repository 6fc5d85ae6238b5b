// Stand-in: the overlay colour everywhere but the spotlight rectangle
// (_Center, half extents _SliderX and _SliderY, all in the overlay's units).
uniform vec4 _Center;
uniform float _SliderX;
uniform float _SliderY;
in vec2 v_Local;
in vec4 v_Color;
out vec4 o_Color;
void main()
{
	vec2 d = abs(v_Local - _Center.xy);
	o_Color = (d.x < _SliderX && d.y < _SliderY) ? vec4(0.0) : v_Color;
}
