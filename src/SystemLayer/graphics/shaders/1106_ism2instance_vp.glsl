// Instanced model vertices: each instance first goes through its own matrix
// (InstanceMatrix), then as the program without instances.
void main()
{
    vec4 position = (InstanceMatrix * vec4(vinPosition, 1.0));
    gl_Position = position * ModelViewProjection;
    vec4 view = position * ModelView;
    voutPosition = view;
    voutNormal = ((InstanceMatrix * vec4(vinNormal.xyz, 0.0)) * ModelView).xyz;
    voutTangent = ((InstanceMatrix * vec4(vinTangent.xyz, 0.0)) * ModelView).xyz;
    voutBinormal = cross(voutNormal, voutTangent);
    voutTexCoord = vec2(vinNormal.w, vinTangent.w) + uvOffset;
    voutEyePosition = vec4(-view.xyz, length(view.xyz));
    voutColor = vec4(vinColor.rgb / 3.0, vinColor.a) * modColor;
}
