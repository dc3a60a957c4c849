// MA layers in a cross-fade: the incoming picture's coordinates in
// voutTexCoord, the outgoing picture's (with its own UV offset) in
// voutDepth.xy.
void main()
{
    gl_Position = vec4(vinPosition, 1.0) * Model;
    voutTexCoord = vinTexCoord + ParamUVAdd0;
    voutDepth = vec4(vinTexCoord + ParamUVAdd1, 0.0, 0.0);
    voutColor = ParamColorAll;
}
