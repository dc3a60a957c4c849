// Copies the source image unchanged.
void main()
{
    fragColor = texture(AlbedoTexture, voutTexCoord);
}
