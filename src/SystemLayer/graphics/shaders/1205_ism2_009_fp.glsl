// Lit surface of two albedo layers mixed by the vertex alpha, Fresnel of index 1.5.
uniform vec4 ambient;
uniform vec4 emission;
uniform float shininess;
uniform vec3 fogCoord;
uniform vec3 fogColor;

const float kPi = 3.14159265;

// The surface normal, bent by the normal map when one is bound (an unbound
// map samples as black).
vec3 surfaceNormal(vec2 uv)
{
    vec3 n = dot(voutNormal, voutNormal) > 0.0 ? normalize(voutNormal) : vec3(0.0, 0.0, 1.0);
    vec3 mapped = texture(NormalTexture1, uv).xyz;
    if (dot(mapped, mapped) > 0.01 && dot(voutTangent, voutTangent) > 0.0) {
        vec3 t = normalize(voutTangent);
        vec3 b = cross(n, t);
        mapped = mapped * 2.0 - 1.0;
        n = normalize(t * mapped.x + b * mapped.y + n * mapped.z);
    }
    return n;
}

// Cook-Torrance: Beckmann distribution (roughness 0.35), Schlick's Fresnel
// for the refractive index, the geometric attenuation term.
float cookTorrance(vec3 n, vec3 l, vec3 v, float index)
{
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 1e-4);
    float nv = max(dot(n, v), 1e-4);
    float nl = max(dot(n, l), 1e-4);
    float vh = max(dot(v, h), 1e-4);
    const float m = 0.35;
    float nh2 = nh * nh;
    float d = exp((nh2 - 1.0) / (m * m * nh2)) / (kPi * m * m * nh2 * nh2);
    float f0 = (index - 1.0) / (index + 1.0);
    f0 *= f0;
    float f = f0 + (1.0 - f0) * pow(1.0 - vh, 5.0);
    float g = min(1.0, min(2.0 * nh * nv / vh, 2.0 * nh * nl / vh));
    return d * f * g / (4.0 * nv * nl);
}

vec4 shade(vec4 albedo, vec3 emitted, float index)
{
    vec2 uv = voutTexCoord;
    vec3 n = surfaceNormal(uv);
    vec3 l = dot(LightDirection, LightDirection) > 0.0 ? normalize(-LightDirection) : vec3(0.0, 0.0, 1.0);
    vec3 v = voutEyePosition.w > 0.0 ? voutEyePosition.xyz / voutEyePosition.w : vec3(0.0, 0.0, 1.0);
    float nl = dot(n, l);
    float halfLambert = nl * 0.5 + 0.5;
    vec3 base = albedo.rgb * voutColor.rgb;
    vec3 colour = base * (halfLambert * halfLambert * LightColor + ambient.rgb * GlobalAmbientColor.rgb) + emitted;
    if (nl > 0.0) {
        float nh = max(dot(n, normalize(l + v)), 0.0);
        colour += cookTorrance(n, l, v, index) * texture(SpecularTexture1, uv).rgb * nh * nh * LightColor;
    }
    float factor = fogCoord.x + voutEyePosition.w * fogCoord.y;
    colour = mix(mix(colour, fogColor, fogCoord.z), colour, factor);
    float largest = max(colour.r, max(colour.g, colour.b));
    if (largest > 1.0)
        colour /= largest;
    return vec4(colour, albedo.a) * modColor;
}

void main()
{
    vec4 albedo = mix(texture(AlbedoTexture2, voutTexCoord), texture(AlbedoTexture1, voutTexCoord), voutColor.a);
    fragColor = shade(albedo, emission.rgb, 1.5);
}
