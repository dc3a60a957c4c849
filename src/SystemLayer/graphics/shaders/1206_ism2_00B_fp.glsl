// Toon: the albedo times the vertex colour, brightened; alpha from the vertex.
void main()
{
    vec4 albedo = texture(AlbedoTexture1, voutTexCoord);
    fragColor = vec4(albedo.rgb * voutColor.rgb * 2.8, voutColor.a);
}
