// Darkens the whole overlay in its colour except a rounded rectangle around
// _Center with half extents _SliderX × _SliderY, whose edge fades over
// _Softness units; _Radius rounds its corners (both in the overlay's units).
uniform sampler2D _MainTex;
uniform vec4 _Center;
uniform float _SliderX;
uniform float _SliderY;
uniform float _Radius;
uniform float _Softness;
in vec2 v_Local;
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;

// Signed distance from p to a rounded box of half extents h and corner radius r (negative inside).
float RoundedBox(vec2 p, vec2 h, float r)
{
	vec2 q = abs(p) - h + vec2(r);
	return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main()
{
	vec2 halfSize = max(vec2(_SliderX, _SliderY), vec2(0.0));
	float radius = clamp(_Radius, 0.0, min(halfSize.x, halfSize.y));
	float d = RoundedBox(v_Local - _Center.xy, halfSize, radius);
	float soft = max(_Softness, 0.001);
	float shade = smoothstep(-0.5 * soft, 0.5 * soft, d);
	vec4 c = texture(_MainTex, v_UV) * v_Color;
	o_Color = vec4(c.rgb, c.a * shade);
}
