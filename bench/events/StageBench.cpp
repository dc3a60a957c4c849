// A full event stage in the booted game: four background layers (two
// pictures, two colours), five animated characters, three stills (two
// pictures and an animation), eight KV effects (three following characters)
// and an open choice of three options under a question, set up by an event
// scene's script on fixture archives. Per frame: the task tree's CPU side
// (the managers' steps and their queued draws, µs) beside the same tree
// without the scene; and whole frames drawn on OpenGL and shown (ms, Mesa
// here, the game's 640 x 360 picture) beside the device layer's baseline of
// the same run: the bare frame with as many textured quads as the stage
// draws, one gpt draw each. Run with repetitions.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BootedGame.h"
#include "FrameFigures.h"
#include "GameLayer/adv/AdvBg.h"
#include "GameLayer/adv/AdvChara.h"
#include "GameLayer/adv/AdvEffect.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvStill.h"
#include "GameLayer/system/FrameworkHelpers.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/window/Wnd.h"
#include "support/AdvSceneFixture.h"
#include "support/EffectFixtures.h"
#include "support/MaWriter.h"
#include "support/TidWriter.h"

namespace {

using namespace bootedgame;

constexpr std::int32_t kStageScene = 200;
constexpr int kCharacters = 5, kEffects = 8, kMaLayers = 8;
// The quads the baseline draws: about what the stage draws (four layers,
// five characters of eight layers, two picture stills and an animation of
// eight, eight effects, three bars of three pieces and the question).
constexpr int kBaselineQuads = 4 + kCharacters * kMaLayers + 2 + kMaLayers + kEffects + 3 * 3 + 1;

// An MA of eight 128 x 256 layers, each a texture of its own, in `folder`.
void addAnimation(std::vector<ArchiveFile>& files, std::int32_t archive, const std::string& folder, int shade)
{
    testsupport::MaPlan plan;
    for (int i = 0; i < kMaLayers; ++i) {
        const std::string name = i == 0 ? "body" : "00000" + std::to_string(i);
        plan.textures.push_back({128, 256});
        plan.textureNames.push_back(name + ".png");
        testsupport::MaGroupPlan group;
        group.texture = static_cast<std::uint32_t>(i);
        group.layers.push_back(testsupport::maGridLayer(1, 1));
        group.layers[0].scale[0] = 200.0f;
        group.layers[0].scale[1] = 400.0f;
        group.layers[0].offset[0] = static_cast<float>(i * 12);
        plan.groups.push_back(group);
        files.push_back({archive, folder + "/" + name + ".tid",
                         testsupport::buildArgbTid(name, 128, 256, 0xC0, static_cast<std::uint8_t>(shade + i * 9), 0x70, 0xA0)});
    }
    files.push_back({archive, folder + "/main.MA", testsupport::buildMa(plan)});
}

testsupport::AdvSceneScript stageScript()
{
    testsupport::AdvSceneScript s;
    s.open();
    for (std::int32_t key = 0; key < 4; ++key) {
        s.op(3050, {key, 0, key < 2 ? key + 1 : 0});
        s.opWith(3050, {key, 1, 0, 0, 0, 0, 0.0f});
    }
    s.opWith(3050, {3, 401, 0, 0, 0, 0, 0.5f, 0.0f});
    for (std::int32_t n = 1; n <= kCharacters; ++n) {
        s.op(3100, {n, 0, 1, n * 1000000 + 101});
        s.op(3100, {n, 1, n <= 2 ? n : n + 5, 0});
    }
    for (std::int32_t k = 0; k < kEffects; ++k) {
        s.op(3150, {k, 0, 1, 31 + k});
        if (k < 3)
            s.op(3150, {k, 101, k + 1});
        s.op(3150, {k, 1});
    }
    s.op(3160, {0, 0, 0, 11, 0}).op(3160, {1, 0, 0, 12, 0}).op(3160, {2, 0, 1, 5, 0});
    for (std::int32_t key = 0; key < 3; ++key)
        s.opWith(3160, {key, 1, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    s.opWith(3160, {1, 100, 0, 0, 0, 0, 2400.0f, 1200.0f, 0.0f, 0.0f, 0.0f});
    s.op(3045, {20000, 0});
    for (const char* option : {"Go on", "Wait here", "Turn back"})
        s.opWith(3045, {20000, 10, -1, option, 1});
    s.opWith(3045, {20000, 20, "Which way?"});
    s.opWith(3045, {20000, 100, 0}); // open until chosen
    s.waitFrames(36000).close();
    return s;
}

bool configured()
{
    GameOptions& options = gameOptions();
    std::vector<ArchiveFile>& files = options.files;
    for (const testsupport::AdvSceneFile& file : {stageScript().file(kStageScene), testsupport::advPartsAtlas()})
        files.push_back({file.archiveId, file.path, file.data});
    files.push_back({2, "/EVENT/BG/000001.tid", testsupport::buildArgbTid("bg1", 1024, 576, 0xFF, 0x20, 0x60, 0xA0)});
    files.push_back({2, "/EVENT/BG/000002.tid", testsupport::buildArgbTid("bg2", 1024, 576, 0x80, 0x60, 0x20, 0x40)});
    files.push_back({2, "/EVENT/STILL/PICT/000011.tid", testsupport::buildArgbTid("st11", 1024, 576, 0xFF, 0xC0, 0x40, 0x40)});
    files.push_back({2, "/EVENT/STILL/PICT/000012.tid", testsupport::buildArgbTid("st12", 512, 288, 0xFF, 0x40, 0xC0, 0x40)});
    addAnimation(files, 2, "/EVENT/STILL/MA/000005", 0x30);
    for (int n = 1; n <= kCharacters; ++n)
        addAnimation(files, kArchiveMa, "/MA/S/0" + std::to_string(n) + "0001", 0x20 * n);
    for (int k = 0; k < kEffects; ++k)
        files.push_back({2, "/EVENT/EFFECT/00" + std::to_string(31 + k) + ".CL3", testsupport::effectPackage(10000000, true)});
    return true;
}

void frameTasksOnly() { TaskRoots::manager->execute(nullptr, kTaskPhaseExecute); }

// Frames of the game's loop (16 ms of its clock apart).
class Frames : public BootedGameTest {
public:
    static void run() { frame(); }
    void TestBody() override {}
};

bool stageFull()
{
    int effects = 0;
    for (std::int32_t k = 0; k < kEffects; ++k) {
        const AdvEffect* effect = advEffectFind(k);
        effects += effect != nullptr && effect->kvState == kAdvEffectRunning ? 1 : 0;
    }
    int characters = 0;
    for (int n = 0; n < advCharaCount(); ++n)
        characters += advCharaAt(n)->animState == kAdvAnimRunning ? 1 : 0;
    const AdvStillWork* animated = advStillFind(2);
    AdvResourceWork* hub = advGetResource();
    return effects == kEffects && characters == kCharacters && animated != nullptr &&
           animated->animState == kAdvStillAnimShown && advStillFind(1) != nullptr &&
           advStillFind(1)->pictureState == kAdvStillPictShown && hub != nullptr && wndIsOpen(hub->choice.list);
}

// The game up, and the stage standing (every piece loaded, the choice open)
// or gone; false when that does not come about.
bool gameWithStage(bool stage)
{
    static const bool options = configured();
    (void)options;
    if (!game().ready)
        return false;
    if (!stage) {
        if (ADV_PART* part = advGetPart())
            TaskRoots::manager->killTask(part->task);
        for (int i = 0; i < 5; ++i)
            Frames::run();
        return !advIsActive() && !advHasResource();
    }
    if (!advIsActive() && !advStartEvent(kStageScene))
        return false;
    for (int i = 0; i < 1200 && !stageFull(); ++i)
        Frames::run();
    return stageFull();
}

void stageTaskTree(benchmark::State& state, bool withStage)
{
    if (!gameWithStage(withStage)) {
        state.SkipWithError("the game did not come up, or the stage did not come or go");
        return;
    }
    const FrameFigures figures;
    for (auto _ : state) {
        gptFrameReset();
        frameTasksOnly();
        gptBeginFrame(); // the queued draws are dropped unreplayed, as a frame not shown
    }
    figures.report(state);
    Frames::run(); // a whole frame, so that the loop's own state goes on
}
void BM_BareTaskTree(benchmark::State& state) { stageTaskTree(state, false); }
void BM_StageTaskTree(benchmark::State& state) { stageTaskTree(state, true); }

void BM_StageFrame(benchmark::State& state)
{
    if (!gameWithStage(true)) {
        state.SkipWithError("the game or the stage did not come up");
        return;
    }
    const FrameFigures figures;
    for (auto _ : state)
        Frames::run();
    figures.report(state);
}

// The baseline: a task of the screen pass drawing as many 480 x 270 textured
// quads as the stage draws, one gpt draw each, in the same booted game's
// frame without the stage.
std::vector<GptTexture*>& quadTextures()
{
    static std::vector<GptTexture*> textures = [] {
        std::vector<GptTexture*> made;
        for (int i = 0; i < 8; ++i)
            made.push_back(gptCreateTexture("quad", 256, 256));
        return made;
    }();
    return textures;
}

std::int32_t quadTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    gptSetDefaultScreenSpace();
    gptSetPrimShader(kGptBlendMix);
    for (int i = 0; i < kBaselineQuads; ++i) {
        const float x = static_cast<float>(i % 8) * 180.0f, y = static_cast<float>(i / 8) * 120.0f;
        GptVertex quad[4] = {{x, y, 0, 1, 1, 1, 1, 0.9f, 0, 0},
                             {x + 480.0f, y, 0, 1, 1, 1, 1, 0.9f, 1, 0},
                             {x + 480.0f, y + 270.0f, 0, 1, 1, 1, 1, 0.9f, 1, 1},
                             {x, y + 270.0f, 0, 1, 1, 1, 1, 0.9f, 0, 1}};
        gptDrawPrim(kGptTriangleFan, quad, 2, quadTextures()[static_cast<std::size_t>(i % 8)]);
        gptFlushState(); // one draw a quad
    }
    return kTaskResultContinue;
}

void BM_QuadPerDrawFrame(benchmark::State& state)
{
    if (!gameWithStage(false)) {
        state.SkipWithError("the game did not come up, or the stage did not go");
        return;
    }
    Task* task = frameworkCreatePassTask("DrawScreen", "BenchQuads", 100, quadTask, nullptr);
    if (task == nullptr) {
        state.SkipWithError("no screen pass");
        return;
    }
    const FrameFigures figures;
    for (auto _ : state)
        Frames::run();
    figures.report(state);
    state.counters["quads"] = kBaselineQuads;
    TaskRoots::manager->killTask(task);
    Frames::run();
}

BENCHMARK(BM_BareTaskTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadPerDrawFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StageTaskTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
