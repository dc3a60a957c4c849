// Rainbow foil: a normal map tilted against a turning light picks a colour
// from the rainbow ramp, added where the normal map is opaque.
uniform vec4 LightVec;
uniform float EffectAlpha;
uniform vec2 EffectDensity;

void main()
{
    vec4 normal = texture(NormalTexture, voutTexCoord * EffectDensity);
    normal.xyz = (normal.xyz - 0.5) * 2.0;
    vec3 k = cross(normal.xyz, LightVec.xyz);
    vec4 rainbow = texture(RainbowTexture, vec2(abs(k.z), 0.0)) * 0.3 * EffectAlpha;
    vec4 color = texture(AlbedoTexture, voutTexCoord);
    color.rgb -= normal.w * 0.1;
    color.rgb += rainbow.rgb * normal.w;
    color *= voutColor;
    fragColor = color;
}
