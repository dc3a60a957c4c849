// The cross-fade of two textures whose alphas lie in second layers.
void main()
{
    vec4 incoming = vec4(texture(AlbedoTexture, voutTexCoord).rgb, texture(AlbedoTextureAlpha, voutTexCoord).r);
    vec4 outgoing = vec4(texture(AlbedoTexture1, voutDepth.xy).rgb, texture(AlbedoTextureAlpha1, voutDepth.xy).r);
    fragColor = mix(incoming, outgoing, ParamLayerT) * voutColor;
}
