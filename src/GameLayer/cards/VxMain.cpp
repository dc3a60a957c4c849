/*
 * Keeps the card layer's shared work behind g_work, from VxMain to VxMainRelease, and tests that
 * pointer before touching it. Boot takes two ordered steps: VxMain allocates the block and starts
 * the loads, then VxMainSetupLayout, once a task manager exists, fills in the text system, the
 * tasks and the lent skin texture. From then on screens raise a wait request during the frame, and
 * the slow task compares it with what is showing, starts or stops the animation and clears the
 * request. The volume function stands apart and uses none of this state.
 */
#include "GameLayer/cards/VxMain.h"

#include <cstring>

#include "GameLayer/cards/BgEffect.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

VxMainWork* g_work = nullptr;

// The loads of resident files: request priority 1, kept after they end.
constexpr std::int32_t kResidentPriority = 1;

} // namespace

void VxMain()
{
    if (g_work != nullptr)
        return;
    g_work = static_cast<VxMainWork*>(GameMemory::allocInterface(sizeof(VxMainWork), "VxMainWork"));
    if (g_work == nullptr) {
        // The card layer then runs without its common work: nothing loads,
        // the frame tasks are never made and every drawer skips its sheets.
        diagPrint("VxMain : VxMainWork Alloc Error !!\n");
        VxBgEffectStart();
        return;
    }
    // The zeroed block matters later: a null fastTask tells VxMainSetupLayout that it has not run
    // yet, and the skin slot stays null until then.
    std::memset(static_cast<void*>(g_work), 0, sizeof *g_work);
    for (const VxTextureFile& file : kVxTextureFiles)
        g_work->textures[file.slot] = gptCreateTextureLoadTid(kVxArchive, file.path, file.path, 0, 0, 0);
    VxBgEffectStart();
    g_work->waitAnim = kvlLoad(kVxArchive, kVxWaitAnimFile, kResidentPriority, false, true);
    g_work->waitShown = 0;
    g_work->waitRequested = 0;
    kvControlInit(&g_work->waitControl);
}

VxMainWork* VxMainGetWork() { return g_work; }

void VxMainSetupLayout()
{
    // fastTask doubles as the done mark. Without a task manager nothing is touched, so the call
    // can be made again later.
    if (g_work == nullptr || TaskRoots::manager == nullptr || g_work->fastTask != nullptr)
        return;
    // The window system's four fonts and its skin icons, as the layouts'
    // fonts 0-3 and inline icons; current from now on.
    tiTextSystemInit(&g_work->textSystem);
    TaskManager* manager = TaskRoots::manager;
    g_work->fastTask =
        manager->createTask(TaskRoots::work, 0, "VxMdGameFast", 0, 1, vxMdGameFastTaskProc, nullptr);
    g_work->slowTask =
        manager->createTask(TaskRoots::work, 0, "VxMdGameSlow", 0, -200000, vxMdGameSlowTaskProc, nullptr);
    // Slot 2 lends the window system's texture: the work never releases it.
    g_work->textures[kVxSkinTextureSlot] = wndGetSkinTexture(0);
}

void VxMainRelease()
{
    if (g_work == nullptr)
        return;
    // The tasks go first, because their procedures read the work that is taken apart below.
    if (TaskRoots::manager != nullptr) {
        TaskRoots::manager->killTask(g_work->fastTask);
        TaskRoots::manager->killTask(g_work->slowTask);
    }
    for (int slot = 0; slot < kVxTextureCount; ++slot) {
        GptTexture*& texture = g_work->textures[slot];
        // The window skin's texture is the window system's to release.
        const bool lent = slot == kVxSkinTextureSlot && texture == wndGetSkinTexture(0);
        if (texture != nullptr && !lent)
            gptReleaseTexture(texture);
        texture = nullptr;
    }
    if (g_work->waitAnim != nullptr) {
        kvlStop(g_work->waitAnim, true);
        kvlRelease(g_work->waitAnim);
    }
    // Uninstalled only while it is the current one, so a text system set by someone else stays.
    // This must come before the block is freed, or the current pointer would dangle.
    if (tiGetTextSystem() == &g_work->textSystem)
        tiSetTextSystem(nullptr);
    tiTextSystemTerm(&g_work->textSystem);
    GameMemory::freeInterface(g_work);
    g_work = nullptr;
}

void VxQueueCardShine(int pair, float a, float b)
{
    // Pair 1 reads slots 7 and 9; a pair beyond 1 would index into the wrong textures.
    if (g_work == nullptr || pair < 0 || pair > 1)
        return;
    gptDrawHoloEffect(g_work->textures[kVxShineNormalSlot + pair], g_work->textures[kVxShineColourSlot + pair], a, b);
}

void VxRequestWaitAnim(int index, float x, float y)
{
    if (g_work == nullptr || index > 0)
        return;
    KvLoaderControl& control = g_work->waitControl;
    control.position[0] = x;
    control.position[1] = y;
    control.position[2] = 0.0f;
    kvControlUpdateMatrix(&control, nullptr, false);
    g_work->waitRequested = 1;
}

void VxApplySoundVolume()
{
    // The configuration values are percentages: 80 becomes 0.8.
    mmSetBGMMasterVolume(static_cast<float>(dbGetConfig0()) * 0.01f);
    mmSetSEMasterVolume(static_cast<float>(dbGetConfig1()) * 0.01f);
    mmSetVOICEMasterVolume(static_cast<float>(dbGetConfig2()) * 0.01f);
    mmSetMOVIEMasterVolume(static_cast<float>(dbGetConfig3()) * 0.01f);
}

std::int32_t vxMdGameFastTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseCreate || phase == kTaskPhaseDestroy)
        return kTaskResultContinue;
    // The touch panels are updated by the frame loop itself, once a frame.
    return g_work != nullptr ? kTaskResultContinue : kTaskResultEnd;
}

std::int32_t vxMdGameSlowTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == kTaskPhaseCreate || phase == kTaskPhaseDestroy)
        return kTaskResultContinue;
    if (g_work == nullptr)
        return kTaskResultEnd;
    // Returning here leaves a pending request set, so one made during the load still starts the
    // animation once the load has ended.
    if (!kvlIsLoaded(g_work->waitAnim))
        return kTaskResultContinue;
    // Acts only on a change. Requests in frames 1 and 2 but not in 3: frame 1 starts the
    // animation, frame 2 finds both flags at 1 and does nothing, frame 3 finds 0 against 1 and
    // stops it.
    if (g_work->waitRequested != g_work->waitShown) {
        g_work->waitShown = g_work->waitRequested;
        if (g_work->waitShown == 1) {
            kvlStartDefault(g_work->waitAnim, &g_work->waitControl, nullptr);
            g_work->waitRequested = 0;
            return kTaskResultContinue;
        }
        kvlStop(g_work->waitAnim, true);
    }
    g_work->waitRequested = 0;
    return kTaskResultContinue;
}
