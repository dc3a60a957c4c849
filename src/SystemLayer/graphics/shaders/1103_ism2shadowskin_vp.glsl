// Shadow-map depth of a skinned model vertex, seen from the light.
void main()
{
    mat4 skin = JointMatrix[int(vinBlendIndices.x)] * vinBlendWeight.x +
                JointMatrix[int(vinBlendIndices.y)] * vinBlendWeight.y +
                JointMatrix[int(vinBlendIndices.z)] * vinBlendWeight.z +
                JointMatrix[int(vinBlendIndices.w)] * vinBlendWeight.w;
    gl_Position = vec4(vinPosition, 1.0) * skin * Model * LightViewProjection;
    voutDepth = gl_Position;
    voutTexCoord = vec2(vinNormal.w, vinTangent.w) + uvOffset;
}
