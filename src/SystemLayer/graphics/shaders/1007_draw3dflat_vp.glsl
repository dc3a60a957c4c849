// 3D flat: the matrices arrive transposed, so the row vector goes on the left.
void main()
{
    gl_Position = vec4(vinPosition, 1.0) * ModelViewProjection;
    voutColor = vinColor;
}
