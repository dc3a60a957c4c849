// Outline of a skinned toon shape: the skinned vertex pushed out in screen
// space along its normal by the edge width (vertex alpha picks the side),
// drawn a little behind in depth, in the outline colour.
void main()
{
    mat4 skin = JointMatrix[int(vinBlendIndices.x)] * vinBlendWeight.x +
                JointMatrix[int(vinBlendIndices.y)] * vinBlendWeight.y +
                JointMatrix[int(vinBlendIndices.z)] * vinBlendWeight.z +
                JointMatrix[int(vinBlendIndices.w)] * vinBlendWeight.w;
    vec4 position = vec4(vinPosition, 1.0) * skin;
    vec4 clip = position * ModelViewProjection;
    vec2 normal = (vec4((vec4(vinNormal.xyz, 0.0) * skin).xyz, 0.0) * ModelViewProjection).xy;
    vec2 direction = dot(normal, normal) > 0.0 ? normalize(normal) : vec2(0.0);
    clip.xy += direction * pixelSize * edgeParameter.x * 6.0 * (vinColor.a * 2.0 - 1.0) * clip.w;
    clip.z += edgeParameter.z * clip.w;
    gl_Position = clip;
    voutTexCoord = vec2(vinNormal.w, vinTangent.w) + uvOffset;
    voutColor = vec4(0.42, 0.26, 0.23, vinColor.a * modColor.a);
}
