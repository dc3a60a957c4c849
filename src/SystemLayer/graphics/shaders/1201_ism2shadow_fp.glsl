// Shadow-map texel: depth and depth squared; transparent texels cast nothing.
void main()
{
    float alpha = texture(AlbedoTexture1, voutTexCoord).a;
    if (alpha <= 0.0)
        discard;
    float depth = voutDepth.z / voutDepth.w;
    fragColor = vec4(depth, depth * depth, 0.0, alpha);
}
