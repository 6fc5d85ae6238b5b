// Stamps a batch of splats over the last paint texture. Each texel looks up
// the surface point it paints in _WorldPosTex (w = 1 where the surface
// covers it), takes that point into each splat's frame, and where the point
// lies inside the splat's unit box reads the splat's shape from its atlas
// cell (_MainTex, alpha), fading out away from the splat's plane. The splat lies in its frame's x-z plane with its
// normal along y. Paint moves towards the splat's channel mask by the shape's
// alpha, so a splat of one channel covers the others and an all-zero mask erases.
uniform sampler2D _MainTex;
uniform sampler2D _LastSplatTex;
uniform sampler2D _WorldPosTex;
uniform mat4 _SplatMatrix[10];
uniform vec4 _SplatScaleBias[10];
uniform vec4 _SplatChannelMask[10];
uniform float _TotalSplats;
in vec2 v_UV;
out vec4 o_Color;
void main()
{
	ivec2 texel = ivec2(gl_FragCoord.xy);
	vec4 paint = texelFetch(_LastSplatTex, texel, 0);
	vec4 surface = texelFetch(_WorldPosTex, texel, 0);
	if(surface.w > 0.0)
	{
		for(int i = 0; i < 10; ++i)
		{
			if(float(i) >= _TotalSplats)
				break;
			vec3 local = (_SplatMatrix[i] * vec4(surface.xyz, 1.0)).xyz;
			if(any(greaterThan(abs(local), vec3(0.5))))
				continue;
			vec2 cell = local.xz + 0.5;
			// Surfaces that cross the splat steeply (the sides of a box under a
			// splat on its top) only take paint near the splat's plane.
			float shape = textureLod(_MainTex, cell * _SplatScaleBias[i].xy + _SplatScaleBias[i].zw, 0.0).a *
				(1.0 - smoothstep(0.2, 0.5, abs(local.y)));
			paint = mix(paint, _SplatChannelMask[i], shape);
		}
	}
	o_Color = paint;
}
