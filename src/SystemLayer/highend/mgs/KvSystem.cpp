/*
 * Sets up and tears down the KV runtime and does its work in each frame. kvCoreStart advances the
 * time step, makes up for long frames with passes that do not draw, then runs the scripts. The
 * draw tasks go through drawTask to kvDrawLayer, which updates and draws the objects listed for
 * one layer. The core end and sound tasks finish the frame's waves and sound links. kvSystemInit
 * must come first; until the script and joint systems exist, the core start and draw tasks run no
 * scripts and draw nothing.
 */
#include "SystemLayer/highend/mgs/KvSystem.h"

#include <cstring>

#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/KvData.h"
#include "SystemLayer/highend/mgs/KvOpcodes.h"
#include "SystemLayer/highend/mgs/KvSound.h"
#include "SystemLayer/highend/mgs/KvTime.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"

namespace {

KvCameraQueryHook g_cameraQuery = nullptr;
KvCameraSetHook g_cameraSet = nullptr;
// Four words of state after the camera hooks, cleared at set-up.
std::uint32_t g_cameraState[4] = {};
TiTextSystem g_textSystem;

void* stcm2Alloc(std::size_t size, const char*) { return GameMemory::allocResource(size, "_stcm2Alloc"); }
void* jsAlloc(std::size_t size, const char*) { return GameMemory::allocResource(size, "_JS_Alloc"); }

// Catch-up passes draw nothing: each layer goes through the update alone.
constexpr int kCatchUpLayers[6] = {3, 4, 2, 5, 1, 6};

std::int32_t drawTask(std::int32_t mode, std::int32_t pass, int layer)
{
    Stcm2Vm* vm = stcm2GetSystem();
    if (!vm || !jsSystemExists())
        return kTaskResultContinue;
    gptSetRenderPass(mode, pass);
    kvDrawLayer(vm, layer);
    gptFlushState();
    return kTaskResultContinue;
}

} // namespace

void kvSystemInit()
{
    stcm2SetAllocator(stcm2Alloc, customMemFree);
    jsSetAllocator(jsAlloc, customMemFree);
    // The allocators are set before the systems start, and the script system must exist before its
    // opcode table can be filled below.
    stcm2SystemInit({kKvThreads, kKvRunOrders});
    kvSystemDataCreate();
    jsSystemInit({kKvObjects, kKvKindSlots});
    if (Stcm2Vm* vm = stcm2GetSystem())
        kvRegisterScriptOpcodes(&vm->opcodes);
    kvTimeStepReset(1.0f);
    kvSoundLinkTableCreate(kKvSoundLinks);
    kvShakeReset();
    kvInstallUploadRows();
    // Without a graphics device (CPU-only tools) MA instances still animate;
    // they draw nothing.
    maCreateShaderSets();
    std::memset(g_cameraState, 0, sizeof g_cameraState);
    tiTextSystemInit(&g_textSystem);
}

void kvSystemTerm()
{
    // Takes the three systems down in the reverse of their set-up order, joint objects first.
    jsSystemTerm();
    kvSystemDataRelease();
    stcm2SystemTerm();
    kvSoundLinkTableRelease();
}

void kvSetCameraHooks(KvCameraQueryHook query, KvCameraSetHook set)
{
    g_cameraQuery = query;
    g_cameraSet = set;
}

KvCameraQueryHook kvGetCameraQueryHook() { return g_cameraQuery; }

void kvSetCamera(const float position[3], const float angles[3], const float* record)
{
    if (g_cameraSet)
        g_cameraSet(position, angles, record);
}

void kvCoreStart(Stcm2Vm* vm, float frameFactor)
{
    // Runs once per frame whatever the number of passes, and even without a script system.
    kvTimeStepUpdate();
    if (!vm || !jsSystemExists())
        return;
    // The factor is cut to a whole number: 2.5 gives n = 2, one catch-up pass plus the normal one.
    // 0.5, or 1000 and above, gives 0 and so just the normal pass.
    const int n = frameFactor > 0.0f && frameFactor < 1000.0f ? static_cast<int>(frameFactor) : 0;
    if (n > 1) {
        stcm2SetCatchUp(true);
        const std::uint32_t word = jsGetEnableWord();
        // Only the draw bit is cleared; the saved word is put back after the loop, so other enable
        // bits keep their values.
        jsSetEnableWord(word & ~kJsDraw);
        for (int pass = 0; pass < n - 1; ++pass) {
            stcm2RunAll(vm);
            for (int layer : kCatchUpLayers)
                kvDrawLayer(vm, layer);
            // Each catch-up pass needs its own wave update; the one for the normal pass comes from
            // the core end task.
            jsGlobalWaveUpdate();
        }
        jsSetEnableWord(word);
        stcm2SetCatchUp(false);
    }
    // A factor below 1 would skip the pass and freeze every script for the
    // frame: the pass always runs once.
    stcm2RunAll(vm);
}

bool kvIsBalloonKind(Stcm2Vm*, int object)
{
    // Objects without a KV instance or a record count as not balloons, so they are still drawn, in
    // the second round.
    const KvInstance* instance = kvGetInstance(object);
    if (!instance)
        return false;
    const std::uint8_t* record = kvFileRecord(instance->file, instance->record);
    if (!record)
        return false;
    const char* name = kvRecordName(record);
    return std::strcmp(name, "hokidasi") == 0 || std::strcmp(name, "moya") == 0;
}

void kvDrawLayer(Stcm2Vm* vm, int layer)
{
    jsSetCurrentLayer(layer);
    int count = 0;
    const Stcm2DrawEntry* list = stcm2GetDrawList(vm, layer, &count);
    if (!list)
        return;
    // Two rounds over one list keep the list order inside each kind: A, balloon, B is drawn as
    // balloon, A, B.
    for (int balloons = 1; balloons >= 0; --balloons) {
        for (int i = 0; i < count; ++i) {
            if (kvIsBalloonKind(vm, list[i].object) != (balloons == 1))
                continue;
            // Looked up right before its update, because updating an earlier entry may have ended
            // this object.
            if (JointObject* o = jsGetObject(list[i].object); o && o->state != 0) {
                o->runOrder = list[i].runOrder;
                jsUpdateDrawObject(list[i].object);
            }
        }
    }
}

std::int32_t kvCoreStartTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute)
        kvCoreStart(stcm2GetSystem(), gfxGetFrameFactor());
    return kTaskResultContinue;
}

std::int32_t kvCoreEndTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    // Unlike the sound upkeep, which checks for its own table, the wave update needs this test
    // here.
    if (phase == kTaskPhaseExecute && jsSystemExists())
        jsGlobalWaveUpdate();
    return kTaskResultContinue;
}

std::int32_t kvCoreSoundTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseExecute)
        kvSoundUpdate();
    return kTaskResultContinue;
}

std::int32_t kvExecBegin3DTaskProc(TaskManager*, std::int32_t, Task*) { return drawTask(kGptMode3D, 1, 4); }
std::int32_t kvExec3DTaskProc(TaskManager*, std::int32_t, Task*) { return drawTask(kGptMode3D, 2, 2); }
std::int32_t kvExecBGTaskProc(TaskManager*, std::int32_t, Task*) { return drawTask(kGptMode2D, 0, 3); }
std::int32_t kvExec2DTaskProc(TaskManager*, std::int32_t, Task*) { return drawTask(kGptMode2D, 3, 1); }
std::int32_t kvExecWinFrontTaskProc(TaskManager*, std::int32_t, Task*) { return drawTask(kGptMode2D, 4, 6); }
