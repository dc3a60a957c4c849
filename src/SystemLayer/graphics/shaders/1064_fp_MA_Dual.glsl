// The outgoing picture over the incoming one by the cross-fade weight.
void main()
{
    vec4 incoming = texture(AlbedoTexture, voutTexCoord);
    vec4 outgoing = texture(AlbedoTexture1, voutDepth.xy);
    fragColor = mix(incoming, outgoing, ParamLayerT) * voutColor;
}
