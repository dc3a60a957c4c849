// 1,000 KV objects, each playing a record with position and rotation tracks
// and carrying a tween and an MGP2 quad in the screen layer, updated and
// recorded once a frame by the KV core start task and the draw tasks: the
// CPU time of a frame, and a whole frame with the replay into the
// 1920 x 1080 default target (the Mesa frame time).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <vector>

#include "BenchDevice.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/KvData.h"
#include "SystemLayer/highend/mgs/KvKinds.h"
#include "SystemLayer/highend/mgs/KvSound.h"
#include "SystemLayer/highend/mgs/KvSystem.h"
#include "SystemLayer/highend/mgs/KvTime.h"
#include "SystemLayer/highend/mgs/Mgp2.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "support/KvdWriter.h"
#include "support/Mgp2Writer.h"
#include "FrameFigures.h"

using namespace testsupport;

namespace {

constexpr int kObjects = 1000;

struct Scene {
    KvFile* file = nullptr;
    Mgp2Handle* quad = nullptr;
    Stcm2Vm* vm = nullptr;
    bool ready = false;

    Scene()
    {
        if (!benchOpenGpt() || !jsSystemInit({1600, 6400}) || !stcm2SystemInit({1600, 2000}))
            return;
        kvSystemDataCreate();
        kvSoundLinkTableCreate(26);
        kvTimeStepReset(1.0f);
        vm = stcm2GetSystem();

        // A looping record: x and y tracks, a rotation curve, a jump back at
        // frame 600; its command at 0 attaches the model (screen space).
        KvdWriter w;
        KvdRecord& r = w.record("spark");
        r.flags = kvdStart;
        r.layerIndex = 3;
        r.track(0) = {kvdKey(0, {-400, -200, 0}), kvdKey(300, {400, 200, 0}), kvdKey(600, {-400, -200, 0})};
        r.track(1) = {kvdKey(0, {0, 0, 0}, 1), kvdKey(300, {0, 0, 3.1f}, 1), kvdKey(600, {0, 0, 6.2f}, 1)};
        r.track(4) = {kvdKey(0, {0.8f})};
        r.commands.push_back(kvdCommand(0, 3, {0, 1, 0}));
        r.commands.push_back(kvdCommand(600, 2, {0, 0, 0, 0, 0}));
        w.resources.push_back({"quad", "quad.mgp", 0, 1});
        std::vector<std::uint8_t> bytes = w.build();
        file = kvFileCreate(bytes.data(), bytes.size(), "bench.KVD");

        Mgp2Writer m;
        m.vertices = {{-20, -20, 0}, {20, -20, 0}, {-20, 20, 0}, {20, 20, 0}};
        m.polygon({0, 1, 2});
        m.polygon({1, 3, 2});
        m.part(0, 2).blend = 1;
        std::vector<std::uint8_t> model = m.build();
        quad = mgp2Open(1, model.data(), model.size());
        if (!file || !quad)
            return;
        kvFileBindResource(file, 0, quad);
        for (int i = 0; i < kObjects; ++i) {
            const float at[3] = {static_cast<float>(i % 40) * 20.0f - 400.0f, static_cast<float>(i / 40) * 20.0f - 250.0f,
                                 0};
            if (kvStartData(0, file, 1, nullptr, nullptr, at, -1) != 1)
                return;
        }
        for (int i = 0; i < kObjects; ++i) {
            const float target[3] = {1.0f, 1.0f, 1.0f};
            kvAttachTween(i, 2, kJsScale, kKvEaseInOut, true, target, 1e9f, 0.0f);
        }
        ready = true;
    }

    void frame()
    {
        gptBeginFrame();
        gptFrameReset();
        kvCoreStart(vm, 1.0f);
        kvExecBGTaskProc(nullptr, kTaskPhaseExecute, nullptr);
        kvExec2DTaskProc(nullptr, kTaskPhaseExecute, nullptr);
        kvExecWinFrontTaskProc(nullptr, kTaskPhaseExecute, nullptr);
        jsGlobalWaveUpdate();
    }
};

Scene& scene()
{
    static Scene instance;
    return instance;
}

void UpdateAndRecord1000Objects(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no OpenGL context or KV scene");
        return;
    }
    for (auto _ : state)
        s.frame();
    state.counters["objects"] = kObjects;
}
BENCHMARK(UpdateAndRecord1000Objects)->Unit(benchmark::kMicrosecond);

void FrameOnMesa1000Objects(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no OpenGL context or KV scene");
        return;
    }
    const FrameFigures figures;
    for (auto _ : state) {
        s.frame();
        gptFlushState();
        gfxSetRenderSurfaces(nullptr, nullptr);
        gfxClear(0);
        for (std::int32_t pass : {0, 3, 4})
            gptRunPass(pass);
        glFinish();
        gfxUnbindShaderSet();
        gfxEndFrame();
        benchSwap();
    }
    figures.report(state);
}
BENCHMARK(FrameOnMesa1000Objects)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

