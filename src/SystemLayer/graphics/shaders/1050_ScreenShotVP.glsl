// Screen capture quad: position and coordinates pass through unflipped.
void main()
{
    gl_Position = vec4(vinPosition, 1.0);
    voutTexCoord = vinTexCoord;
}
