// 2D textured: positions are already in clip space.
void main()
{
    gl_Position = vec4(vinPosition, 1.0);
    voutTexCoord = vinTexCoord;
    voutColor = vinColor;
}
