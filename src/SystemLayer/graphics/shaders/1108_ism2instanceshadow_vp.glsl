// Instanced shadow-map depth: each instance first goes through its own matrix
// (InstanceMatrix), then as the program without instances.
void main()
{
    gl_Position = (vec4(vinPosition, 1.0) * InstanceMatrix) * Model * LightViewProjection;
    voutDepth = gl_Position;
    voutTexCoord = vec2(vinNormal.w, vinTangent.w) + uvOffset;
}
