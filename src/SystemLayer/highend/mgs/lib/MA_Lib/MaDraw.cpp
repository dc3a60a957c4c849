// Drawing MA instances: the four shader sets and the queued draw that runs
// when its gpt pass is replayed.
#include <cstdio>

#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/MaInternal.h"

void maFreeInstance(MaInstance* instance); // MaInstance.cpp

namespace {

// [vertex program: 0 single, 1 dual][fragment: 0 one-layer, 1 two-layer textures]
CShaderSet* g_sets[2][2] = {};

struct Program {
    const char* name;
    std::uint32_t source;
};
constexpr Program kVertexPrograms[2] = {{"vp_MA_Single", 1060}, {"vp_MA_Dual", 1061}};
constexpr Program kFragmentPrograms[2][2] = {
    {{"fp_MA_Single", 1062}, {"fp_MA_Single_Tex2", 1063}},
    {{"fp_MA_Dual", 1064}, {"fp_MA_Dual_Tex2", 1065}},
};
// A layer fainter than this is not drawn.
constexpr float kLeastAlpha = 0.01f;
// A draw binds at most this many texture layers in all.
constexpr int kMaxBindings = 32;

// Alpha blending; the depth test is turned off around the draw itself.
ShaderSetDesc alphaBlend()
{
    ShaderSetDesc desc{};
    desc.colorEquation = 2;
    desc.sourceColorFactor = 4;
    desc.destColorFactor = 5;
    desc.sourceAlphaFactor = 4;
    desc.destAlphaFactor = 8;
    return desc;
}

// Two streams over the one vertex buffer: positions (x, y, z) and texture
// coordinates (u, v), 20 bytes a vertex.
bool addLayout(CShaderSet* set)
{
    set->clearAttributes();
    set->clearStreams();
    return set->addPosition(0, 0, kElementFloat, 3) && set->addTexCoord(0, 1, 12, kElementFloat, 2) &&
           set->addStream(20, 0, nullptr) && set->addStream(20, 0, nullptr) && set->commit();
}

CShaderSet* makeSet(CShaderContainer* container, int dual, int twoLayer)
{
    const Program& v = kVertexPrograms[dual];
    const Program& f = kFragmentPrograms[dual][twoLayer];
    CShaderProgram* vertex = container->createVertexProgram(v.name, &v.source);
    CShaderProgram* fragment = container->createFragmentProgram(f.name, &f.source);
    if (vertex == nullptr || fragment == nullptr) {
        container->releaseVertexProgram(vertex);
        container->releaseFragmentProgram(fragment);
        return nullptr;
    }
    char name[32];
    std::snprintf(name, sizeof name, "Set_MA_%d_%d", dual, twoLayer);
    const ShaderSetDesc desc = alphaBlend();
    CShaderSet* set = container->createShaderSet(name, 0, vertex, fragment, &desc);
    if (set == nullptr) {
        container->releaseVertexProgram(vertex);
        container->releaseFragmentProgram(fragment);
        return nullptr;
    }
    if (!addLayout(set)) {
        container->releaseShaderSet(set);
        return nullptr;
    }
    return set;
}

void setValue(CShaderSet* set, const char* name, std::int32_t code, const float* values)
{
    set->setUniform(shaderFindSemantic(name)->kind, name, code, 0, values);
}

int layersOf(const GptTexture* texture) { return texture->low.texture->getLayerCount() >= 2 ? 2 : 1; }

// Draws one layer with its shader set. Consecutive layers of one set share
// its binding (`bound`, the set bound now or null): each layer sets every
// texture and value the set reads, so only a change of set binds again.
void drawCommand(const MaInstance* instance, const MaDrawCommand& command, const float* tint, int& bindings,
                 CShaderSet*& bound)
{
    const MaFile* file = instance->file;
    const bool dual = command.textureCount == 2;
    const float alpha = (dual ? command.secondAlpha : command.alpha) * tint[3];
    if (alpha < kLeastAlpha)
        return;
    const auto valid = [file](std::int32_t t) { return t >= 0 && static_cast<std::uint32_t>(t) < file->textureCount; };
    if (command.indexCount == 0 || !valid(command.texture) || (dual && !valid(command.secondTexture)))
        return;
    GptTexture* first = file->textures[command.texture];
    GptTexture* second = dual ? file->textures[command.secondTexture] : nullptr;
    // A texture not bound or not ready skips the layer this frame.
    if (!gptTextureIsDrawable(first) || (dual && !gptTextureIsDrawable(second)))
        return;
    const int twoLayer = layersOf(first) == 2 ? 1 : 0;
    const int needed = twoLayer != 0 ? (dual ? 4 : 2) : (dual ? 2 : 1);
    if (bindings + needed > kMaxBindings)
        return;
    bindings += needed;
    CShaderSet* set = g_sets[dual ? 1 : 0][twoLayer];
    if (set == nullptr)
        return;
    if (set != bound) {
        bound = gfxBindShaderSet(set, 1) ? set : nullptr;
        if (bound == nullptr)
            return;
    }
    set->setTextureByKind(kSemanticTexture, "AlbedoTexture", first->low.texture, 0);
    if (twoLayer != 0)
        set->setTextureByKind(kSemanticTexture, "AlbedoTextureAlpha", first->low.texture, 1);
    if (dual) {
        set->setTextureByKind(kSemanticTexture, "AlbedoTexture1", second->low.texture, 0);
        if (twoLayer != 0)
            set->setTextureByKind(kSemanticTexture, "AlbedoTextureAlpha1", second->low.texture, layersOf(second) - 1);
    }
    setValue(set, "ParamUVAdd0", kValueVec2, command.uvOffset);
    const float colour[4] = {tint[0], tint[1], tint[2], alpha};
    if (dual) {
        setValue(set, "ParamUVAdd1", kValueVec2, command.secondUVOffset);
        setValue(set, "ParamLayerT", kValueFloat, &command.crossFade);
    }
    setValue(set, "ParamColorAll", kValueVec4, colour);
    gfxSetVertexStream(0, instance->vertices);
    gfxSetVertexStream(1, instance->vertices);
    gfxDraw(kPrimitiveTriangles, kIndex16, instance->indices + command.firstIndex,
            static_cast<std::int32_t>(command.indexCount));
}

// A queued draw: the instance and its tint when it was queued.
struct QueuedDraw {
    MaInstance* instance;
    float tint[4];
};

void replayDraw(void* payload)
{
    const QueuedDraw& draw = *static_cast<const QueuedDraw*>(payload);
    MaInstance* instance = draw.instance;
    if (instance->destroyed == 0) {
        // Own depth and cull states for the draw; the pass's are put back.
        const std::int32_t depthFunction = gfxGetDepthFunc(), cull = gfxGetCullMode();
        const bool depthWrite = gfxGetDepthWrite();
        gfxSetDepthFunc(7);
        gfxSetDepthWrite(false);
        gfxSetCullMode(0);
        int bindings = 0;
        CShaderSet* bound = nullptr;
        for (std::uint32_t l = 0; l < instance->file->layerCount; ++l)
            if (instance->layers[l].skipped == 0)
                drawCommand(instance, instance->commands[l], draw.tint, bindings, bound);
        if (bound != nullptr)
            gfxUnbindShaderSet();
        gfxSetDepthFunc(depthFunction);
        gfxSetDepthWrite(depthWrite);
        gfxSetCullMode(cull);
    }
    if (--instance->queuedDraws == 0 && instance->destroyed != 0)
        maFreeInstance(instance);
}

} // namespace

int maDraw(MaInstance* instance)
{
    if (instance == nullptr || instance->destroyed != 0)
        return 0;
    gptFlushState(); // what was drawn before stays before
    auto* payload = static_cast<QueuedDraw*>(gptCommandAlloc(replayDraw, sizeof(QueuedDraw), alignof(QueuedDraw)));
    if (payload == nullptr)
        return 0;
    *payload = QueuedDraw{instance, {instance->tint[0], instance->tint[1], instance->tint[2], instance->tint[3]}};
    ++instance->queuedDraws;
    return 1;
}

int maCreateShaderSets()
{
    CShaderContainer* container = gfxGetShaderContainer();
    if (container == nullptr)
        return 0;
    for (int dual = 0; dual < 2; ++dual)
        for (int twoLayer = 0; twoLayer < 2; ++twoLayer) {
            if (g_sets[dual][twoLayer] == nullptr)
                g_sets[dual][twoLayer] = makeSet(container, dual, twoLayer);
            if (g_sets[dual][twoLayer] == nullptr)
                return 0;
        }
    return 1;
}

void maReleaseShaderSets()
{
    CShaderContainer* container = gfxGetShaderContainer();
    for (auto& row : g_sets)
        for (CShaderSet*& set : row) {
            if (set != nullptr && container != nullptr)
                container->releaseShaderSet(set);
            set = nullptr;
        }
}
