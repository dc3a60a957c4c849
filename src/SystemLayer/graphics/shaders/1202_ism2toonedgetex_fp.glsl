// Outline tinted by the albedo texture.
void main()
{
    fragColor = vec4(texture(AlbedoTexture1, voutTexCoord).rgb * voutColor.rgb, voutColor.a);
}
