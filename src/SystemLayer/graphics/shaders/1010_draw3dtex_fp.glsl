void main()
{
    fragColor = texture(AlbedoTexture, voutTexCoord) * voutColor;
}
