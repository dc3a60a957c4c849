// One texture whose alpha lies in a second layer (its first channel).
void main()
{
    vec4 color = vec4(texture(AlbedoTexture, voutTexCoord).rgb, texture(AlbedoTextureAlpha, voutTexCoord).r);
    fragColor = color * voutColor;
}
