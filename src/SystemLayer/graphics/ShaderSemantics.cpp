// Name tables of the shader layer and the preludes every source is compiled
// behind. These need no OpenGL and are tested on their own.
#include <cstdint>
#include <cstring>

#include "SystemLayer/graphics/Shader.h"

namespace {

// Searched in order: the first pattern equal to the uniform's name or found
// inside it gives the kind, so longer names come before their prefixes.
const ShaderSemantic kSemantics[] = {
    {"Constant", 0},
    {"Depth", 2},
    {"GlobalAmbientColor", 17},
    {"LightColor", 6},
    {"Color", 1},
    {"TextureCube", 5},
    {"Texture3D", 4},
    {"Texture", 3},
    {"LightAttenuation", 7},
    {"LightInnerConeAngle", 8},
    {"LightOuterConeAngle", 9},
    {"LightSpotAngle", 10},
    {"LightDirectionWS", 13},
    {"LightPositionWS", 14},
    {"LightDirectionVS", 15},
    {"LightPositionVS", 16},
    {"LightDirection", 11},
    {"LightPosition", 12},
    {"LightViewProjection", 37},
    {"ShadowTransform0", 18},
    {"ShadowTransform", 18},
    {"ShadowMap0", 19},
    {"ShadowMap1", 20},
    {"ShadowMap2", 21},
    {"ShadowMap", 19},
    {"EyeDirectionOS", 24},
    {"EyePositionOS", 25},
    {"EyeDirectionVS", 26},
    {"EyePositionVS", 27},
    {"EyeDirection", 22},
    {"EyePosition", 23},
    {"ModelViewProjectionInv", 36},
    {"ModelViewProjection", 35},
    {"ViewProjection", 34},
    {"ModelViewInv", 32},
    {"Projection", 33},
    {"ModelView", 31},
    {"ModelInv", 29},
    {"Model", 28},
    {"WorldInv", 29},
    {"World", 28},
    {"View", 30},
    {"InstanceMatrix", 49},
    {"CameraFarMinusNearInv", 42},
    {"CameraFarMinusNear", 41},
    {"CameraNearFar", 40},
    {"CameraNear", 38},
    {"CameraFar", 39},
    {"ScreenHeightInv", 46},
    {"ScreenWidthInv", 45},
    {"ScreenHeight", 44},
    {"ScreenWidth", 43},
    {"JointTransforms", 48},
    {"JointMatrix", 48},
    {"JointMatrices", 48},
    {"JointCount", 47},
    {"unknown", 50},
};

// One vertex input by its exact name and the slot it stands for; the slots index the location
// table that a shader set fills after linking.
struct AttributeName {
    const char* name;
    std::int32_t slot;
};

// Compared whole, not by substring as the uniform patterns are, so the order here carries no
// meaning. The instance matrix is listed with and without [0] so that either spelling finds the
// same slot.
const AttributeName kAttributes[] = {
    {"vinPosition", kAttributePosition},
    {"vinBlendWeight", kAttributeBlendWeight},
    {"vinNormal", kAttributeNormal},
    {"vinColor", kAttributeColor},
    {"vinBlendIndices", kAttributeBlendIndices},
    {"vinTexCoord", kAttributeTexCoord0},
    {"vinTangent", kAttributeTangent},
    {"vinBinormal", kAttributeBinormal},
    {"InstanceMatrix[0]", kAttributeInstanceMatrix},
    {"InstanceMatrix", kAttributeInstanceMatrix},
};

// Every vertex shader sees the same inputs, uniforms and outputs.
const char kVertexPrelude[] =
    "in vec3 vinPosition; in vec4 vinColor; in vec2 vinTexCoord; in vec4 vinNormal; in vec4 vinTangent; "
    "in vec4 vinBlendWeight; in vec4 vinBlendIndices; in mat4 InstanceMatrix; "
    "uniform vec4 GlobalAmbientColor; uniform vec3 LightColor; uniform vec4 modColor; uniform vec2 ParamUVAdd0; "
    "uniform vec2 ParamUVAdd1; uniform float ParamLayerT; uniform vec4 ParamColorAll; uniform vec3 LightDirection; "
    "uniform vec3 LightPosition; uniform vec4 EyeDirection; uniform vec4 EyePosition; "
    "uniform mat4 LightViewProjection; uniform mat4 ModelViewProjectionInv; uniform mat4 ModelViewProjection; "
    "uniform mat4 ViewProjection; uniform mat4 ModelViewInv; uniform mat4 Projection; uniform mat4 ModelView; "
    "uniform mat4 ModelInv; uniform mat4 Model; uniform mat4 WorldInv; uniform mat4 World; uniform mat4 View; "
    "uniform vec4 edgeParameter; uniform vec2 uvOffset; uniform vec2 pixelSize; uniform mat4 JointMatrix[130]; "
    "out vec4 voutColor; out vec2 voutTexCoord; out vec3 voutNormal; out vec3 voutTangent; out vec3 voutBinormal; "
    "out vec4 voutPosition; out vec4 voutShadowTexCoord; out vec4 voutEyePosition; out vec4 voutDispEyePosition; "
    "out vec4 voutDepth;\n";

// The in variables repeat the vertex prelude's out variables by name and type, since the linker
// matches the stages by them; change both strings together. IWin32ShaderSet::initialize ties
// fragColor to colour output 0 by that name.
const char kFragmentPrelude[] =
    "in vec4 voutColor; in vec2 voutTexCoord; in vec3 voutNormal; in vec3 voutTangent; in vec3 voutBinormal; "
    "in vec4 voutPosition; in vec4 voutShadowTexCoord; in vec4 voutEyePosition; in vec4 voutDispEyePosition; "
    "in vec4 voutDepth; out vec4 fragColor; "
    "uniform vec4 GlobalAmbientColor; uniform vec3 LightColor; uniform vec4 modColor; uniform vec2 ParamUVAdd0; "
    "uniform vec2 ParamUVAdd1; uniform float ParamLayerT; uniform vec4 ParamColorAll; uniform vec3 LightDirection; "
    "uniform vec3 LightPosition; uniform vec4 EyeDirection; uniform vec4 EyePosition; "
    "uniform sampler2D AlbedoTexture; uniform sampler2D AlbedoTexture1; uniform sampler2D AlbedoTexture2; "
    "uniform sampler2D NormalTexture; uniform sampler2D NormalTexture1; uniform sampler2D SpecularTexture; "
    "uniform sampler2D SpecularTexture1; uniform sampler2D EmissionTexture; uniform sampler2D EmissionTexture1; "
    "uniform sampler2D ShadowMap0; uniform sampler2D ShadowMap1; uniform sampler2D ShadowMap2; "
    "uniform sampler2D ShadowMap; uniform sampler2D AlbedoTextureAlpha; uniform sampler2D AlbedoTextureAlpha1; "
    "uniform sampler2D RainbowTexture;\n";

} // namespace

namespace {

// Counts the closing "unknown" entry, which is also the answer when nothing matches, so that entry
// has to stay last.
constexpr std::size_t kSemanticCount = sizeof kSemantics / sizeof kSemantics[0];

// Takes the first pattern that strstr finds: AlbedoTexture1 passes TextureCube and Texture3D and
// stops at Texture, kind 3, while LightColor gives 6 because its entry stands before Color. A new
// pattern must go ahead of a shorter one it contains, or the shorter one answers for it.
const ShaderSemantic* searchSemantic(const char* uniformName)
{
    for (std::size_t i = 0; i < kSemanticCount; ++i)
        if (std::strstr(uniformName, kSemantics[i].pattern) != nullptr)
            return &kSemantics[i];
    return &kSemantics[kSemanticCount - 1];
}

// Draws name the same uniforms frame after frame, and a name no pattern
// matches is searched against the whole table: each thread keeps the answers
// of the names it asked last, a slot for each hash of the name, compared by
// their letters (a caller's buffer may hold another name at the same address).
struct KnownName {
    char name[48];
    // Null marks a slot that was never filled; otherwise it points into kSemantics.
    const ShaderSemantic* semantic;
};
constexpr std::size_t kKnownNames = 64;
// Zeroed for each new thread, which makes its slots empty. Being per thread, they need no lock.
thread_local KnownName t_knownNames[kKnownNames] = {};

} // namespace

// Looks in the thread's slots first and searches the table if the name is not there. The result is
// never null: a null name and an unmatched one both get the closing entry.
const ShaderSemantic* shaderFindSemantic(const char* uniformName)
{
    if (uniformName == nullptr)
        return &kSemantics[kSemanticCount - 1];
    std::uint32_t hash = 2166136261u;
    std::size_t length = 0;
    for (; uniformName[length] != '\0'; ++length)
        hash = (hash ^ static_cast<unsigned char>(uniformName[length])) * 16777619u;
    // At 47 letters the name and its terminator still fit the 48 bytes; from 48 on the table is
    // searched each time.
    if (length >= sizeof KnownName::name)
        return searchSemantic(uniformName);
    KnownName& known = t_knownNames[hash % kKnownNames];
    // The terminator is compared too, or ShadowMap would be taken for a kept ShadowMap0. The null
    // test keeps an empty slot from matching an empty name.
    if (known.semantic != nullptr && std::memcmp(known.name, uniformName, length + 1) == 0)
        return known.semantic;
    // Two names that share a slot overwrite each other, which costs another search but never gives
    // a wrong answer.
    known.semantic = searchSemantic(uniformName);
    std::memcpy(known.name, uniformName, length + 1);
    return known.semantic;
}

// Returns the slot for an exact name, or -1. Built-in inputs such as gl_VertexID are not listed,
// so initialize skips them.
std::int32_t shaderAttributeSlot(const char* attributeName)
{
    if (attributeName == nullptr)
        return -1;
    for (const AttributeName& entry : kAttributes)
        if (std::strcmp(attributeName, entry.name) == 0)
            return entry.slot;
    return -1;
}

// GLSL accepts nothing but blanks and comments ahead of #version, so this text has to lead the
// source. The newline ends the directive.
const char* shaderVersionLine()
{
    return "#version 330\n";
}

const char* shaderVertexPrelude()
{
    return kVertexPrelude;
}

const char* shaderFragmentPrelude()
{
    return kFragmentPrelude;
}
