// Instanced skinned model vertices with their shadow-map coordinate: each instance first goes through its own matrix
// (InstanceMatrix), then as the program without instances.
void main()
{
    mat4 skin = JointMatrix[int(vinBlendIndices.x)] * vinBlendWeight.x +
                JointMatrix[int(vinBlendIndices.y)] * vinBlendWeight.y +
                JointMatrix[int(vinBlendIndices.z)] * vinBlendWeight.z +
                JointMatrix[int(vinBlendIndices.w)] * vinBlendWeight.w;
    vec4 position = (InstanceMatrix * vec4(vinPosition, 1.0)) * skin;
    gl_Position = position * ModelViewProjection;
    vec4 view = position * ModelView;
    voutPosition = view;
    voutNormal = (vec4(((InstanceMatrix * vec4(vinNormal.xyz, 0.0)) * skin).xyz, 0.0) * ModelView).xyz;
    voutTangent = (vec4(((InstanceMatrix * vec4(vinTangent.xyz, 0.0)) * skin).xyz, 0.0) * ModelView).xyz;
    voutBinormal = cross(voutNormal, voutTangent);
    voutTexCoord = vec2(vinNormal.w, vinTangent.w) + uvOffset;
    voutEyePosition = vec4(-view.xyz, length(view.xyz));
    voutColor = vec4(vinColor.rgb / 3.0, vinColor.a) * modColor;
    vec4 light = position * Model * LightViewProjection;
    voutShadowTexCoord = vec4(0.5 * (light.xy + light.w), 0.5 * (light.z + light.w), light.w);
}
