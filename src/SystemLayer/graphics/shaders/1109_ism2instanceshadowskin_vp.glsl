// Instanced skinned shadow-map depth: each instance first goes through its own matrix
// (InstanceMatrix), then as the program without instances.
void main()
{
    mat4 skin = JointMatrix[int(vinBlendIndices.x)] * vinBlendWeight.x +
                JointMatrix[int(vinBlendIndices.y)] * vinBlendWeight.y +
                JointMatrix[int(vinBlendIndices.z)] * vinBlendWeight.z +
                JointMatrix[int(vinBlendIndices.w)] * vinBlendWeight.w;
    gl_Position = (InstanceMatrix * vec4(vinPosition, 1.0)) * skin * Model * LightViewProjection;
    voutDepth = gl_Position;
    voutTexCoord = vec2(vinNormal.w, vinTangent.w) + uvOffset;
}
