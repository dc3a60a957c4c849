// 2D primitives: the world matrix maps screen units to clip space.
void main()
{
    gl_Position = vec4(vinPosition, 1.0) * Model;
    voutColor = vinColor;
}
