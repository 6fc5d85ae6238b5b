// The soft lit look with paint on top. _SplatTex holds one channel per
// component; where a channel rises past one half its colour (_SplatColor1
// to _SplatColor4) covers the surface, with an edge one screen pixel wide so
// splats stay crisp however close the camera comes. Paint is a little glossier
// than the surface under it, like wet paint.
uniform sampler2D _MainTex;
uniform sampler2D _SplatTex;
uniform vec4 _Color;
uniform float _Glossiness;
uniform vec4 _SplatColor1;
uniform vec4 _SplatColor2;
uniform vec4 _SplatColor3;
uniform vec4 _SplatColor4;
uniform vec3 u_LightDirection;
uniform vec3 u_LightColor;
uniform vec3 u_AmbientColor;
uniform vec3 u_CameraPosition;
in vec3 v_World;
in vec3 v_Normal;
in vec2 v_UV;
in vec2 v_UV2;
in vec4 v_Color;
out vec4 o_Color;
void main()
{
	vec4 albedo = texture(_MainTex, v_UV) * _Color * v_Color;
	vec4 paint = texture(_SplatTex, v_UV2);
	vec4 edge = max(fwidth(paint), vec4(0.02));
	vec4 cover = smoothstep(vec4(0.5) - edge, vec4(0.5) + edge, paint);
	float covered = max(max(cover.x, cover.y), max(cover.z, cover.w));
	vec3 splat = _SplatColor1.rgb * cover.x + _SplatColor2.rgb * cover.y + _SplatColor3.rgb * cover.z +
		_SplatColor4.rgb * cover.w;
	float weight = cover.x + cover.y + cover.z + cover.w;
	if(weight > 0.0)
		albedo.rgb = mix(albedo.rgb, splat / weight, covered);
	float gloss = mix(clamp(_Glossiness, 0.0, 1.0), 0.7, covered);

	vec3 n = normalize(v_Normal);
	vec3 toEye = normalize(u_CameraPosition - v_World);
	vec3 toLight = normalize(u_LightDirection);
	float wrapped = max((dot(n, toLight) + 0.35) / 1.35, 0.0);
	float shininess = mix(6.0, 80.0, gloss);
	float highlight = pow(max(dot(n, normalize(toLight + toEye)), 0.0), shininess) * gloss;
	float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.25;
	vec3 color = albedo.rgb * (u_AmbientColor + u_LightColor * wrapped) + u_LightColor * (highlight * 0.6 + rim);
	o_Color = vec4(color, albedo.a);
}
