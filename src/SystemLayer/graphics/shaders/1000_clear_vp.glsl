// Full-screen clear triangle; the positions are clip-space x and y.
void main()
{
    gl_Position = vec4(vinPosition.xy, 0.0, 1.0);
}
