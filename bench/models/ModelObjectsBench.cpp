// The model objects' costs: a frame of 700 instances of one model drawn
// through the scene into the 1920x1080 target (the device baseline of
// 10,000 single-draw quads is bench_renderer's DeviceBench, run in the same
// session), the preload's reading rate from a pack archive, and one player
// avatar's load on its threads (body with two motions, a weapon, the face
// textures).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelComposition.h"
#include "GameLayer/model/Preload.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Sys3d.h"
#include "Platform/Window.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/SceneGraph.h"
#include "BenchDevice.h"
#include "support/CompositionWriter.h"
#include "support/Ism2ModelWriter.h"
#include "support/PackFixtures.h"
#include "support/TidWriter.h"
#include "FrameFigures.h"

namespace {

using namespace testsupport;

// One material, 200, and one texture, 1, tie the square together: the shape names 200 and the
// material names 1, so the three ids must change as a set.
Ism2TestModel squareModel(float half, const std::string& texture)
{
    Ism2TestModel m;
    m.vertices = squareVertices(half);
    m.shapes = {{1, 200, squareIndices()}};
    m.materials = {{200, 1, {}}};
    m.textures = {{1, texture}};
    m.nodes = {{"root", -1, 0}};
    m.meshNode = "root";
    return m;
}

// A body with a "weapon" joint for the avatar.
Ism2TestModel jointedBody()
{
    Ism2TestModel m = squareModel(0.5f, "skin.tid");
    // Replaces the node list but leaves meshNode at "root", so the first entry has to keep that
    // name. The joint hangs under node 0, half a unit along x.
    m.nodes = {{"root", -1, 0}, {"weapon", 0, 1, false, {0.5f, 0, 0}}};
    return m;
}

// One group with a single track of two keys, at 0 and 30. The group finds its target by node name,
// so the name passed must exist in the model that plays it: "root" or "weapon" here.
Ism2TestAnimation turn(const char* node)
{
    Ism2TestAnimation a;
    a.groups = {{node, {{1, 4, 1, {{0, 0, 90, 0, 0}, {30, 90, 90, 0, 0}}}}}};
    return a;
}

// The files of the benchmarks in the GAME archive: the preload's three
// compositions (a model, two 256x256 textures and two motions each) and the
// avatar's character 1.
struct BenchArchive {
    // Held as a member so that the folder lives as long as the archive entered from it.
    TempDir dir;
    // Sum of the 15 preloaded files' sizes before packing; the avatar's files stay out of it.
    // PreloadFromAPack turns it into a rate.
    std::uint64_t preloadBytes = 0;
    // True only if every step at the end of the constructor succeeded; the benchmarks test it
    // before touching files or models.
    bool ready = false;

    BenchArchive()
    {
        std::vector<SpelledFile> files;
        auto add = [&](const std::string& path, std::vector<std::uint8_t> bytes, bool preloaded) {
            // The size has to be read before the move below, which leaves the vector without its
            // contents.
            if (preloaded)
                preloadBytes += bytes.size();
            files.push_back({path, std::move(bytes)});
        };
        const std::vector<std::uint8_t> big = buildArgbTid("t", 256, 256, 0xFF, 90, 120, 150);
        for (int c = 0; c < 3; ++c) {
            // The folders pre0 to pre2 and the file names inside them are spelled again in
            // PreloadFromAPack's records; both places must agree.
            const std::string folder = "pre" + std::to_string(c) + "/";
            add(folder + "body.ism2", writeIsm2Model(squareModel(0.5f, "a.tid")), true);
            add(folder + "a.tid", big, true);
            add(folder + "b.tid", big, true);
            add(folder + "turn.anm", writeIsm2Animation(turn("root")), true);
            add(folder + "spin.anm", writeIsm2Animation(turn("root")), true);
        }
        const std::string pc01 = "vorlanth/ModelPC/pc01/";
        add(pc01 + "MODEL/pc01.ism2", writeIsm2Model(jointedBody()), false);
        // The avatar benchmark's table names only the body and the two motions. The weapon and the
        // textures are present under these exact paths without a record, so renaming one breaks
        // the link unnoticed by the table.
        add(pc01 + "MODEL/pc01_weapon_add.ism2", writeIsm2Model(squareModel(0.2f, "blade.tid")), false);
        add(pc01 + "TEXTURE/skin.tid", buildArgbTid("t", 64, 64, 0xFF, 200, 50, 50), false);
        add(pc01 + "TEXTURE/blade.tid", buildArgbTid("t", 64, 64, 0xFF, 50, 50, 200), false);
        add(pc01 + "ANIME/turn.anm", writeIsm2Animation(turn("root")), false);
        add(pc01 + "ANIME/wave.anm", writeIsm2Animation(turn("weapon")), false);
        for (const char* face : {"pc01_face_c.tid", "skill.tid", "damage.tid", "death.tid", "death_skill.tid",
                                 "death_s.tid", "skill_s.tid", "damage_s.tid"})
            add(pc01 + "TEXTURE/" + face, buildArgbTid("t", 64, 64, 0xFF, 40, 160, 40), false);
        writeArchive(dir.path(), "GAME", files);
        GameMemory::init();
        FsoInitParams params{172, 0, 155, 0};
        // Stops at the first failure: the file system has to be up before an archive can be
        // entered, and the archive must be written by then.
        ready = benchOpenGpt() && fsoInit(&params, 0) &&
                fsoEntryArchive(kArchiveGame, (dir.path() / "GAME.cpk").string().c_str(), nullptr, 0, 0) &&
                initializeIsm2GlobalEnvironment(true);
    }
};

BenchArchive& archive()
{
    // Built on the first call and shared by all three benchmarks, so packing and device set-up
    // happen once, outside the timed loops.
    static BenchArchive instance;
    return instance;
}

// A frame's share of the loop until the condition holds.
void pumpUntil(const std::function<bool()>& condition)
{
    // The condition is tested once a round, before any serving, so a load's measured time includes
    // the wait until the next round. The loader threads depend on this thread for their pump,
    // texture and model work, hence all four calls each time.
    while (!condition()) {
        fsoPump();
        sys3dServeLoadThreads();
        modelServeMainThread();
        gptUpdateTextures();
        threadSleep(1000);
    }
}

bool openScene()
{
    // The outcome is kept, failure included: a later call returns the same answer and does not
    // create the scene graph or the environment again.
    static const bool opened = [] {
        if (!archive().ready || !sceneGraphCreate())
            return false;
        const RenderTargetDesc main{1920, 1080, 6, 2, 65538};
        const RenderTargetDesc shadow{1024, 1024, 0, 0, 0};
        if (!renderEnvCreate(&main, &shadow))
            return false;
        gptSetCameraOrbit(0, 0, 0, 0, 0, 0, 5, 0.7853982f);
        return true;
    }();
    return opened;
}

// A single CMdlInst holds the model once and a list of 700 placements; each frame issues one
// draw() on it, so the figures show the instanced path, not 700 separate objects.
void SevenHundredInstancesFrame(benchmark::State& state)
{
    if (!openScene()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // The archive holds no bench.tid, the name the model carries; this texture is put at the
    // model's index 0 instead.
    GptTexture* texture = gptCreateTexture("bench", 8, 8);
    std::vector<std::uint8_t> image = writeIsm2Model(squareModel(0.04f, "bench.tid"));
    CMdlInst field;
    if (field.init() != 1 ||
        !load_3d_modelEx(field.getModelWork(), image.data(), static_cast<std::uint32_t>(image.size()), 1, 1) ||
        !modelWorkSetTexture(field.getModelWork(), 0, texture)) {
        state.SkipWithError("the instanced model cannot be made");
        return;
    }
    field.resetInstances();
    // 35 columns by 20 rows, 0.2 apart: i = 0 lands at (-3.4, -1.9), i = 699 is column 34, row 19
    // and lands at (3.4, 1.9). The squares are 0.08 wide, so neighbours do not overlap.
    for (int i = 0; i < 700; ++i)
        field.addInstance(-3.4f + 0.2f * static_cast<float>(i % 35), -1.9f + 0.2f * static_cast<float>(i / 35), 0,
                          0.01f * static_cast<float>(i));
    auto frame = [&] { benchSceneFrame([&] { field.draw(); }); };
    for (int i = 0; i < 3; ++i)
        frame();
    // Created after the three warm-up frames so that their one-time costs stay out of the figures.
    const FrameFigures figures;
    for (auto _ : state)
        frame();
    figures.report(state);
    state.counters["instances"] = field.instanceCount();
    // The model lets go first, since it was handed the texture released next.
    field.release();
    gptReleaseTexture(texture);
}
BENCHMARK(SevenHundredInstancesFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three compositions preloaded on "LoadDataThr" while the main thread serves
// the file pump, then released.
void PreloadFromAPack(benchmark::State& state)
{
    if (!archive().ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<CompTestRecord> records;
    for (int c = 0; c < 3; ++c)
        records.push_back(compRecord("pre" + std::to_string(c), "body.ism2", {"a.tid", "b.tid"},
                                     {"turn.anm", "spin.anm"}, kArchiveGame, static_cast<std::int16_t>(10 * c)));
    // Has to outlive the loop: the loader gets a bare pointer and size, and the table is in use
    // until compTablesReset.
    const std::vector<std::uint8_t> table = compTable(records);
    compLoadTableA(table.data(), static_cast<std::int32_t>(table.size()));
    const int ids[] = {0, 1, 2};
    for (auto _ : state) {
        preloadReset();
        if (!preloadStart(ids, 3)) {
            state.SkipWithError("the preload does not start");
            break;
        }
        pumpUntil([] { return preloadIsDone(); });
        // Releasing is untimed, so the byte rate covers reading and preparation alone.
        state.PauseTiming();
        preloadReleaseAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(archive().preloadBytes) *
                            static_cast<std::int64_t>(state.iterations()));
    compTablesReset();
}
// Wall time, because the work runs on another thread while this one mostly sleeps; its own CPU
// time would hide the load.
BENCHMARK(PreloadFromAPack)->Unit(benchmark::kMillisecond)->UseRealTime();

// The player avatar from its reset to loaded: the body with two motions, the
// weapon, the five face textures.
void AvatarLoadOnItsThreads(benchmark::State& state)
{
    if (!archive().ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // The empty record fills index 0 so that pc01 stands at index 1, matching the chrId of 1 set
    // below.
    const std::vector<std::uint8_t> table =
        compTable({CompTestRecord{}, compRecord("/vorlanth/ModelPC/pc01", "pc01.ism2", {}, {"turn.anm", "wave.anm"})});
    compLoadTableB(table.data(), static_cast<std::int32_t>(table.size()));
    chrGetPlayer()->chrId = 1;
    progSetTripResult(0, 0);
    CAvatar& avatar = *getPlayerAvatar();
    for (auto _ : state) {
        // Dropping the previous pass's avatar, and the texture update after it, stay untimed; each
        // pass then starts from an unloaded avatar.
        state.PauseTiming();
        avatar.reset();
        gptUpdateTextures();
        state.ResumeTiming();
        avatar.selectPartsForCharacter();
        avatar.change(0);
        pumpUntil([&] { return avatar.isLoaded(); });
    }
    // The avatar is emptied before the tables it was loaded through are reset.
    avatar.reset();
    compTablesReset();
}
BENCHMARK(AvatarLoadOnItsThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
