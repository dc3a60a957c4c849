// Instanced skinned model vertices: each instance first goes through its own matrix
// (InstanceMatrix), then as the program without instances.
void main()
{
    mat4 skin = JointMatrix[int(vinBlendIndices.x)] * vinBlendWeight.x +
                JointMatrix[int(vinBlendIndices.y)] * vinBlendWeight.y +
                JointMatrix[int(vinBlendIndices.z)] * vinBlendWeight.z +
                JointMatrix[int(vinBlendIndices.w)] * vinBlendWeight.w;
    vec4 position = (InstanceMatrix * vec4(vinPosition, 1.0)) * skin;
    vec3 normal = ((InstanceMatrix * vec4(vinNormal.xyz, 0.0)) * skin).xyz;
    vec3 tangent = ((InstanceMatrix * vec4(vinTangent.xyz, 0.0)) * skin).xyz;
    gl_Position = position * ModelViewProjection;
    vec4 view = position * ModelView;
    voutPosition = view;
    voutNormal = (vec4(normal, 0.0) * ModelView).xyz;
    voutTangent = (vec4(tangent, 0.0) * ModelView).xyz;
    voutBinormal = cross(voutNormal, voutTangent);
    voutTexCoord = vec2(vinNormal.w, vinTangent.w) + uvOffset;
    voutEyePosition = vec4(-view.xyz, length(view.xyz));
    float facing = 0.0;
    if (dot(voutNormal, voutNormal) > 0.0 && voutEyePosition.w > 0.0)
        facing = clamp(dot(normalize(voutNormal), voutEyePosition.xyz / voutEyePosition.w), 0.0, 1.0);
    float rim = pow(1.0 - facing, 3.0);
    voutColor = vec4((vinColor.rgb + rim * vec3(0.8, 0.8, 1.0)) / 3.0, vinColor.a) * modColor;
}
