// Shadow-map depth of a model vertex, seen from the light.
void main()
{
    gl_Position = vec4(vinPosition, 1.0) * Model * LightViewProjection;
    voutDepth = gl_Position;
    voutTexCoord = vec2(vinNormal.w, vinTangent.w) + uvOffset;
}
