// One texture with its own alpha.
void main()
{
    fragColor = texture(AlbedoTexture, voutTexCoord) * voutColor;
}
