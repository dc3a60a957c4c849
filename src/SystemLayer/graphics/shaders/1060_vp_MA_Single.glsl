// MA layers: positions through the model matrix, as 2D primitives; the
// layer's UV offset moves its texture.
void main()
{
    gl_Position = vec4(vinPosition, 1.0) * Model;
    voutTexCoord = vinTexCoord + ParamUVAdd0;
    voutColor = ParamColorAll;
}
