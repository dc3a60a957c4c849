// Post-effect quad: position passes through, v is flipped.
void main()
{
    gl_Position = vec4(vinPosition, 1.0);
    voutTexCoord = vec2(vinTexCoord.x, 1.0 - vinTexCoord.y);
}
