// Texels that end (nearly) transparent are dropped so they leave no depth.
void main()
{
    vec4 color = texture(AlbedoTexture, voutTexCoord) * voutColor;
    if (color.a <= 0.01)
        discard;
    fragColor = color;
}
