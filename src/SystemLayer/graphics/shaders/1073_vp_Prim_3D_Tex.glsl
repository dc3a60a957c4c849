// 3D vertices store 1 - v; negating it gives v again under repeat wrapping.
void main()
{
    gl_Position = vec4(vinPosition, 1.0) * ModelViewProjection;
    voutTexCoord = vec2(vinTexCoord.x, -vinTexCoord.y);
    voutColor = vinColor;
}
