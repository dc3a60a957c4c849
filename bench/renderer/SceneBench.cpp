// One typical frame through the scene graph and the render environment: the
// background, model and foreground scenes with 100 model nodes, and 2,000 gpt
// quads over the five passes, drawn into the 1920×1080 main target and
// copied to the screen, with the post-effect chain off and on. Also the
// scene graph's update pass alone (every order's update: the scenes' camera
// and node updates and the depth sort).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Window.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/CameraNode.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/PostEffects.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/SceneGraph.h"
#include "SystemLayer/graphics/Shader.h"
#include "BenchDevice.h"
#include "FrameFigures.h"

namespace {

// A model stand-in: a flat 3D square drawn with the device's "draw3dflat"
// set, frustum-tested, ordered by its translation.
class BenchModelNode : public CSceneNodeBase {
public:
    BenchModelNode(float x, float z, std::uint32_t abgr) : abgr_(abgr)
    {
        float matrix[16];
        mgsMatrixMakeTranslation(matrix, x, 0.0f, z);
        setMatrix(matrix, nullptr);
        setBoundingRadius(0.5f);
    }
    void draw(CScene* scene) override
    {
        if (scene->getPhase() != 0 || set_ == nullptr || !gfxBindShaderSet(set_, 1))
            return;
        gfxSetDepthFunc(1);
        gfxSetDepthWrite(true);
        gfxSetCullMode(0);
        struct Vertex {
            float x, y, z;
            std::uint32_t colour;
        };
        const Vertex quad[4] = {{-0.4f, -0.4f, 0, abgr_}, {0.4f, -0.4f, 0, abgr_}, {0.4f, 0.4f, 0, abgr_},
                                {-0.4f, 0.4f, 0, abgr_}};
        static const std::uint16_t fan[4] = {0, 1, 2, 3};
        gfxSetVertexStream(0, quad);
        gfxDraw(kPrimitiveTriangleFan, kIndex16, fan, 4);
        gfxUnbindShaderSet();
    }
    void getSortPoint(float* out) override
    {
        out[0] = local_[12];
        out[1] = local_[13];
        out[2] = local_[14];
        out[3] = 1.0f;
    }

    static CShaderSet* set_;

private:
    std::uint32_t abgr_;
};
CShaderSet* BenchModelNode::set_ = nullptr;

// The environment on the benchmark's device with 100 model nodes, made once.
bool openScene()
{
    static bool opened = [] {
        if (!benchOpenGpt() || !sceneGraphCreate())
            return false;
        const RenderTargetDesc main{1920, 1080, 6, 2, 65538};
        const RenderTargetDesc shadow{1024, 1024, 0, 0, 0};
        if (!renderEnvCreate(&main, &shadow))
            return false;
        BenchModelNode::set_ = gfxFindShaderSet("draw3dflat");
        static std::vector<std::unique_ptr<BenchModelNode>> nodes;
        for (int i = 0; i < 100; ++i) {
            const auto shade = static_cast<std::uint32_t>(80 + i);
            nodes.push_back(std::make_unique<BenchModelNode>(static_cast<float>(i % 10) - 4.5f,
                                                             static_cast<float>(i / 10) - 4.5f,
                                                             0xFF000000u | shade << 8 | (255 - shade)));
            renderEnvAddNode(nodes.back().get());
        }
        gptSetCameraOrbit(0, 0, 0, -0.5f, 0.3f, 0, 12, 0.7853982f);
        return true;
    }();
    return opened;
}

// 400 quads into each pass: 2D in passes 0, 1, 3 and 4, small 3D quads in pass 2.
void recordQuads()
{
    for (std::int32_t pass : {0, 1, 3, 4}) {
        gptSetRenderPass(kGptMode2D, pass);
        gptSetDefaultScreenSpace();
        gptSetPrimShader(kGptBlendMix);
        for (int i = 0; i < 400; ++i) {
            const float x = 96.0f * static_cast<float>(i % 20), y = 54.0f * static_cast<float>(i / 20);
            const float a = pass == 0 ? 1.0f : 0.25f;
            const GptVertex q[4] = {{x, y, 0, 1, 0.2f, 0.3f, 0.4f, a, 0, 0},
                                    {x + 40, y, 0, 1, 0.2f, 0.3f, 0.4f, a, 0, 0},
                                    {x + 40, y + 24, 0, 1, 0.2f, 0.3f, 0.4f, a, 0, 0},
                                    {x, y + 24, 0, 1, 0.2f, 0.3f, 0.4f, a, 0, 0}};
            gptDrawPrim(kGptTriangleFan, q, 2, nullptr);
        }
    }
    gptSetRenderPass(kGptMode3D, 2);
    gptResetWorldMatrix();
    gptSetPrimShader(kGptBlendMix);
    for (int i = 0; i < 400; ++i) {
        const float x = 0.25f * static_cast<float>(i % 20) - 2.5f, z = 0.25f * static_cast<float>(i / 20) - 2.5f;
        const GptVertex q[4] = {{x, 1, z, 1, 1, 1, 0, 1, 0, 0},
                                {x + 0.1f, 1, z, 1, 1, 1, 0, 1, 0, 0},
                                {x + 0.1f, 1, z + 0.1f, 1, 1, 1, 0, 1, 0, 0},
                                {x, 1, z + 0.1f, 1, 1, 1, 0, 1, 0, 0}};
        gptDrawPrim(kGptTriangleFan, q, 2, nullptr);
    }
}

// One whole frame, waited for to the end of its drawing.
void drawFrame() { benchSceneFrame(recordQuads); }

void TypicalSceneFrame(benchmark::State& state)
{
    if (!openScene()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    SPFX::instance().setEnable(static_cast<std::uint8_t>(state.range(0)));
    // The first frames of a state also build the rasteriser's shader variants.
    for (int i = 0; i < 3; ++i)
        drawFrame();
    const FrameFigures figures;
    for (auto _ : state)
        drawFrame();
    figures.report(state);
    SPFX::instance().setEnable(0);
}
BENCHMARK(TypicalSceneFrame)->Arg(0)->Arg(1)->ArgName("postEffects")->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();

// The update pass alone.
void SceneGraphUpdatePass(benchmark::State& state)
{
    if (!openScene()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state)
        sceneGraphUpdate();
}
BENCHMARK(SceneGraphUpdatePass)->Unit(benchmark::kMicrosecond);

} // namespace
