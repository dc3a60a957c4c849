// 50 skinned models of 130 nodes drawn per frame through the 3D order of the
// render environment on the offscreen OpenGL device (llvmpipe on our
// machines): the scene update with every model's animation step, the draw
// with the joint matrices handed to the skinning shader, and the frame waited
// for to the end of its drawing. The baseline is the same frame with the
// models taken out of the scene, measured in the same run. Counters: the
// device's own draw calls of a frame and the model shapes drawn (one draw
// call each; the shader sets draw them directly).
#include <benchmark/benchmark.h>

#include <vector>

#include "Platform/Window.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/graphics/Ism2Runtime.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/SceneGraph.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "SkinnedChain.h"
#include "renderer/BenchDevice.h"
#include "FrameFigures.h"

namespace {

constexpr int kModels = 50;

struct ModelScene {
    std::vector<std::uint8_t> model = benchmodels::chainModel();
    std::vector<std::uint8_t> animation = benchmodels::waveAnimation();
    std::vector<Ism2Obj*> objects;
};

// The environment with 50 animated models in a 10 x 5 grid facing the
// camera, made once.
ModelScene* openModels()
{
    static ModelScene* scene = [] {
        const RenderTargetDesc main{1920, 1080, 6, 2, 65538};
        const RenderTargetDesc shadow{1024, 1024, 0, 0, 0};
        if (!benchOpenGpt() || !sceneGraphCreate() || !renderEnvCreate(&main, &shadow) ||
            !initializeIsm2GlobalEnvironment(true))
            return static_cast<ModelScene*>(nullptr);
        auto* made = new ModelScene;
        for (int i = 0; i < kModels; ++i) {
            Ism2Obj* obj = ism2ObjCreate(made->model.data(), made->model.size(), 1, false);
            if (obj == nullptr || !ism2ObjSetAnimation(obj, 0, made->animation.data(), made->animation.size()) ||
                !ism2ObjPlayAnimation(obj, 0, kIsm2LoopRepeat, 0, kIsm2PlayReplace, static_cast<float>(i)))
                return static_cast<ModelScene*>(nullptr);
            ism2ObjSetPosition(obj, 2.2f * static_cast<float>(i % 10) - 9.9f, 2.2f * static_cast<float>(i / 10) - 4.4f,
                               0);
            ism2ObjSetScale(obj, 0.5f, 0.5f, 0.5f);
            made->objects.push_back(obj);
        }
        gptSetCameraOrbit(0, 0, 0, 0, 0, 0, 16, 0.7853982f);
        return made;
    }();
    return scene;
}

std::uint32_t g_drawCalls = 0;

// One whole frame, waited for to the end of its drawing.
void drawFrame()
{
    benchSceneFrame({}, [] { g_drawCalls = graphicsDevicePair().native->drawCallsThisFrame(); });
}

void ModelFrame(benchmark::State& state)
{
    ModelScene* scene = openModels();
    if (scene == nullptr) {
        state.SkipWithError("no OpenGL context or the models could not be made");
        return;
    }
    const bool withModels = state.range(0) != 0;
    for (Ism2Obj* obj : scene->objects)
        if (withModels)
            ism2ObjAddToScene(obj);
        else
            ism2ObjRemoveFromScene(obj);
    // The first frames also build the rasteriser's shader variants.
    for (int i = 0; i < 3; ++i)
        drawFrame();
    const FrameFigures figures;
    for (auto _ : state)
        drawFrame();
    figures.report(state);
    std::uint32_t shapes = 0;
    if (withModels)
        for (Ism2Obj* obj : scene->objects)
            for (const Ism2RuntimeGeometry* g = obj->database->model()->drawList; g != nullptr; g = g->next)
                shapes += g->shapeCount;
    state.counters["device draw calls"] = static_cast<double>(g_drawCalls);
    state.counters["model shapes drawn"] = static_cast<double>(shapes);
}
BENCHMARK(ModelFrame)->Arg(0)->Arg(1)->ArgName("skinnedModels50")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
