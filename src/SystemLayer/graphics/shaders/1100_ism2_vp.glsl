// Model vertices: position, normal and tangent into view space; the texture
// coordinate rides in the fourth components of the normal and the tangent.
void main()
{
    vec4 position = vec4(vinPosition, 1.0);
    gl_Position = position * ModelViewProjection;
    vec4 view = position * ModelView;
    voutPosition = view;
    voutNormal = (vec4(vinNormal.xyz, 0.0) * ModelView).xyz;
    voutTangent = (vec4(vinTangent.xyz, 0.0) * ModelView).xyz;
    voutBinormal = cross(voutNormal, voutTangent);
    voutTexCoord = vec2(vinNormal.w, vinTangent.w) + uvOffset;
    voutEyePosition = vec4(-view.xyz, length(view.xyz));
    voutColor = vec4(vinColor.rgb / 3.0, vinColor.a) * modColor;
}
