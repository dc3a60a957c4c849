// Toon hair: the albedo times the vertex colour, a rim term and an
// anisotropic highlight along the hair's tangent.
uniform float shininess;

void main()
{
    vec3 n = dot(voutNormal, voutNormal) > 0.0 ? normalize(voutNormal) : vec3(0.0, 0.0, 1.0);
    vec3 t = dot(voutTangent, voutTangent) > 0.0 ? normalize(voutTangent) : vec3(1.0, 0.0, 0.0);
    vec3 v = voutEyePosition.w > 0.0 ? voutEyePosition.xyz / voutEyePosition.w : vec3(0.0, 0.0, 1.0);
    vec3 l = dot(LightDirection, LightDirection) > 0.0 ? normalize(-LightDirection) : vec3(0.0, 0.0, 1.0);
    vec3 h = normalize(l + v);
    vec3 base = texture(AlbedoTexture1, voutTexCoord).rgb * voutColor.rgb;
    float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 5.0);
    float th = dot(t, h);
    float along = pow(sqrt(max(1.0 - th * th, 0.0)), 100.0);
    float fresnel = 0.9 + 0.1 * pow(1.0 - clamp(dot(v, h), 0.0, 1.0), 5.0);
    float highlight = pow(clamp(fresnel * along, 0.0, 1.0), max(shininess, 1e-3));
    fragColor = vec4(base + rim * base + highlight * LightColor, 1.0) * modColor;
}
