// Instanced shadow-map depth: each instance first goes through its own matrix
// (InstanceMatrix), then as the program without instances.
void main()
{
    gl_Position = (InstanceMatrix * vec4(vinPosition, 1.0)) * Model * LightViewProjection;
    voutDepth = gl_Position;
    voutTexCoord = vec2(vinNormal.w, vinTangent.w) + uvOffset;
}
