// Unlit: the albedo times the vertex colour (which arrives divided by 3).
void main()
{
    vec4 albedo = texture(AlbedoTexture1, voutTexCoord);
    fragColor = vec4(albedo.rgb * voutColor.rgb * 3.0, albedo.a * voutColor.a);
    if (fragColor.a <= 0.0)
        discard;
}
