/*
 * Builds the screen that keeps the player waiting until the floor, and on some trips the party,
 * has loaded, then shifts to part 71. prepareMenuNowLoadingOpen picks one of two layouts by
 * dungeon kind, and layoutCallback drives either through the same life: set-up when built, one
 * frame step after each draw, finish when destroyed. The frame steps only poll the loaders, and
 * requestClose starts the closing animation once they report done. The part callbacks and the
 * map's draw task get no LoadingWork from their arguments; they read g_work and g_mapTexture, so
 * both are tested for null before use.
 */
#include "GameLayer/prepareMenu/LoadingScreen.h"

#include <cstdio>

#include "ApplicationLayer/Win32/Startup/GameCore.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/result/ProgressMap.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/TexturedRect.h"

namespace {

constexpr std::int32_t kPartLoading = 83;
constexpr std::int32_t kPartDungeonFront = 71;
constexpr const char* kPlainLayout = "loading.CL3";
constexpr const char* kProgressLayout = "vorlanth_progress.CL3";
constexpr const char* kCaller = "prepareMenuNowLoadingOpen";
constexpr std::int32_t kMapDrawPriority = -1073741824;
constexpr std::int32_t kProgressFrames = 149; // the animation stays more than this many frames

// Set before the layout is loaded and cleared in finish before the memory is freed, so a part
// callback that runs later finds null and does nothing.
LoadingWork* g_work = nullptr;
// Kept outside the work because mapDrawTask reads it directly. finish releases it after the task
// is killed.
GptTexture* g_mapTexture = nullptr;

// Kind 2 is the odd one: it waits for the party like kinds 1 and 5, but progressTrip leaves it on
// the plain layout.
bool partyTrip(int kind) { return kind == 1 || kind == 5 || kind == 2; }
bool progressTrip(int kind) { return kind == 1 || kind == 5; }

// The current progress block's place on the map.
ProgressBlockRecord currentBlock(const LoadingWork* work)
{
    return progMapGetBlockRecord(progMapBlockRecordIndex(work->stage, work->stageStep));
}

// The party's avatars: started once, then awaited. True when the screen
// may close.
bool partyReady(LoadingWork* work)
{
    // The answer is false on the call that starts the load, so dunOptChrLoadDone is first asked
    // one frame later. A trip without party members passes at once.
    if (work->needsPartyLoad == 0)
        return true;
    if (work->partyLoadStarted == 0) {
        dunStartOptChrLoad();
        work->partyLoadStarted = 1;
        return false;
    }
    return dunOptChrLoadDone();
}

void requestClose(LoadingWork* work)
{
    // Blocks a second close request in both frame functions and tells the destroyed event that
    // this was a real end, which lets finish run.
    work->closing = 1;
    popupAnimRequestClose(&work->anim);
}

// The plain layout's frame: one load step a frame once the floor is loaded.
// The map objects' models are set up again and the icons placed once a
// load; then the party is awaited.
void plainFrame(TiLayout* layout, LoadingWork* work)
{
    if (work->closing == 0 && dunFloorLoadDone() != 0) {
        switch (work->loadStep) {
        case 0:
            dunRegisterFollowerModels();
            work->loadStep = 1;
            break;
        case 1:
            // The icon step reports 0 when nothing is left to do, so this case repeats frame after
            // frame until then.
            if (dunMapIconStep() == 0)
                work->loadStep = 2;
            break;
        default:
            if (partyReady(work))
                requestClose(work);
            break;
        }
    }
    popupAnimStep(&work->anim, layout);
}

// The end of the screen (its layout closed or never built): part 71.
void finish(LoadingWork* work, bool progress)
{
    if (progress) {
        fadeOutScreen(0, 0.0f, 0.0f, 0.0f);
        // The draw task has to go before g_mapTexture is released below, since it draws from that
        // texture.
        if (work->mapDrawTask != nullptr && TaskRoots::manager != nullptr)
            TaskRoots::manager->killTask(work->mapDrawTask);
        work->mapDrawTask = nullptr;
        progMapReleaseKv(work->fireControl, work->fireFile);
        progMapReleaseKv(work->circleControl, work->circleFile);
    }
    screenLinkClosed(work->link);
    if (g_work == work)
        g_work = nullptr;
    mgsMemFree(work);
    // The work is already freed here, which is why the layout's type comes in as a parameter and
    // the dungeon kind is asked from the run state again.
    if (progress && runGetDungeonKind() == 1) {
        // The trip takes one revive; the last one marks the run.
        PC_CHR* player = chrGetPlayer();
        const int count = player->GetReviveCount();
        // The count never drops below 0: 3 becomes 2, 1 becomes 0 and 0 stays 0. Flag 97 is set in
        // the last two cases, because the test uses the count from before the subtraction.
        player->SetReviveCount(count - 1 < 0 ? 0 : count - 1);
        if (count <= 1)
            progSetFlag(97);
    }
    gptReleaseTexture(g_mapTexture);
    g_mapTexture = nullptr;
    partShift(kPartDungeonFront, 0, nullptr);
}

// ---- the progress layout ----

std::int32_t floorCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (message == kTiMsgUpdate && g_work != nullptr)
        progMapShowFloor(part, g_work->stage);
    return 0;
}

std::int32_t mapCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                         std::int32_t)
{
    if (message == kTiMsgUpdate && g_work != nullptr)
        progMapShowBlocks(part, g_work->stage, g_work->stageStep);
    return 0;
}

std::int32_t areaNumberCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    if (message == kTiMsgUpdate && g_work != nullptr)
        progMapShowAreaNumber(part, g_work->stage, g_work->stageStep);
    return 0;
}

std::int32_t markerCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (message != kTiMsgUpdate || g_work == nullptr)
        return 0;
    const ProgressBlockRecord block = currentBlock(g_work);
    // Block coordinates are doubled after their offset is taken off, so a block at (103, 76) puts
    // the marker at (0, 0) and one at (203, 86) at (200, 20).
    tiSetPartPosition(part, static_cast<float>((block.x - 103) * 2), static_cast<float>((block.y - 76) * 2), 0.0f);
    layoutSelectPattern(part, 0);
    return 0;
}

std::int32_t mapDrawTask(TaskManager*, std::int32_t phase, Task*)
{
    // The load flag is tested on each pass because the texture is created before its pixels are
    // ready; until then nothing is drawn. One rectangle gets half the texture's size and the other
    // its full size.
    if (phase >= kTaskPhaseExecute && g_mapTexture != nullptr && g_mapTexture->low.ready != 0) {
        const auto w = static_cast<float>(g_mapTexture->low.width), h = static_cast<float>(g_mapTexture->low.height);
        drawTexturedRect(0.0f, 0.0f, w / 2.0f, h / 2.0f, 0.0f, 0.0f, w, h, 255, 255, 255, 255, g_mapTexture);
    }
    return 0;
}

void progressInit(TiLayout* layout, LoadingWork* work)
{
    tiSetPartCallbackByName(layout, "floor", floorCallback);
    tiSetPartCallbackByName(layout, "map", mapCallback);
    tiSetPartCallbackByName(layout, "areanumber", areaNumberCallback);
    tiSetPartCallbackByName(layout, "toriicon", markerCallback);
    tiSetPartCallbackByName(layout, "yubiwa_gage", progMapRingsCallback);
    tiSetPartCallbackByName(layout, "remains_text", progMapRemainsCallback);
    for (const char* hidden : {"toriicon_anime", "areaHP", "gabu_anime"})
        tiHidePart(tiFindLayoutPart(layout, hidden));
    work->progressDone = work->progressFrames = work->progressStep = work->stepFrames = 0;
    // The two effect files load in the background; progressStep waits for both before it starts
    // either.
    work->fireFile = progMapLoadKv("vorlanth_bg-fire.CL3", kCaller);
    work->circleFile = progMapLoadKv("vorlanth_circle.CL3", kCaller);
    kvControlInit(&work->fireControl);
    kvControlInit(&work->circleControl);
    work->stage = static_cast<std::uint8_t>(runGetStage());
    work->stageStep = static_cast<std::uint8_t>(runGetStageStep());
    // Stage and step count from 0 while the file names count from 1: stage 0, step 2 gives
    // map_01_03.tid.
    char path[96];
    std::snprintf(path, sizeof path, "%s%02d_%02d.tid", "/vorlanth/Texture/vorlanth_progress/map_", work->stage + 1,
                  work->stageStep + 1);
    // The old texture is given up only once a new one exists, so a failed creation leaves
    // g_mapTexture as it was.
    if (GptTexture* texture = gptCreateTextureLoadTid(kArchiveGame, path, nullptr, 2, 0, 1)) {
        gptReleaseTexture(g_mapTexture);
        g_mapTexture = texture;
    }
    work->needsPartyLoad = partyTrip(runGetDungeonKind()) ? 1 : 0;
    work->anim = PopupAnim{};
}


// Step 0 waits for the effect files, step 1 starts them with the sound in a single frame, and the
// last step counts frames. progressDone ends it for good, so the effects and the sound start once
// per screen.
void progressStep(LoadingWork* work)
{
    if (work->progressDone != 0)
        return;
    switch (work->progressStep) {
    case 0:
        if (progMapKvReady(work->fireFile) && progMapKvReady(work->circleFile))
            work->progressStep = 1;
        break;
    case 1: {
        if (work->fireFile != nullptr)
            kvlStartDefault(work->fireFile, &work->fireControl, nullptr);
        const ProgressBlockRecord block = currentBlock(work);
        // The circle uses another origin than the marker, so the same block needs other offsets: x
        // = 100 gives 200 - 960 + 4 = -756, and y = 100 gives 200 - 540 + 3 = -337. The matrix
        // must be updated after the position is set and before the effect starts.
        work->circleControl.position[0] = static_cast<float>(block.x * 2 - 960 + 4);
        work->circleControl.position[1] = static_cast<float>(block.y * 2 - 540 + 3);
        work->circleControl.position[2] = 0.0f;
        kvControlUpdateMatrix(&work->circleControl, nullptr, false);
        if (work->circleFile != nullptr)
            kvlStartDefault(work->circleFile, &work->circleControl, nullptr);
        presentation().sndPlaySe(84);
        work->progressStep = 2;
        work->stepFrames = 0;
        break;
    }
    default:
        ++work->stepFrames;
        // The first count after the start is 1, so the test passes at the 150th frame at the
        // earliest, and later if the floor is still loading.
        if (work->stepFrames > kProgressFrames && dunFloorLoadDone() != 0)
            work->progressDone = 1;
        break;
    }
}

void progressFrame(TiLayout* layout, LoadingWork* work)
{
    if (work->fadedIn == 0) {
        work->fadedIn = 1;
        fadeInScreen(5, 0.0f, 0.0f, 0.0f);
    }
    progressStep(work);
    // partyReady stands last because it starts the party's load as a side effect; the tests before
    // it hold that back until the animation and the floor are done.
    if (work->closing == 0 && work->progressDone != 0 && dunFloorLoadDone() != 0 && partyReady(work))
        requestClose(work);
    popupAnimStep(&work->anim, layout);
}

void plainInit(TiLayout*, LoadingWork* work)
{
    work->needsPartyLoad = partyTrip(runGetDungeonKind()) ? 1 : 0;
    work->anim = PopupAnim{};
}

// The callback of either layout: its set-up, its frame, and at its end (or
// when it was never built) part 71.
template <bool Progress, void (*Init)(TiLayout*, LoadingWork*), void (*Frame)(TiLayout*, LoadingWork*)>
std::int32_t layoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<LoadingWork*>(user);
    if (work == nullptr)
        return 0;
    switch (event) {
    case kTiEventBuilt:
        work->layout = layout;
        Init(layout, work);
        break;
    case kTiEventAfterDraw:
        if (layout != nullptr)
            Frame(layout, work);
        break;
    case kTiEventDestroyed:
        if (layout == nullptr)
            diagPrint("prepareMenuNowLoadingOpen: %s was never built; the trip goes on\n",
                      Progress ? kProgressLayout : kPlainLayout);
        // A layout that goes away without a close request leaves the work alone. One that was
        // never built has no frames to wait for, so the trip ends here directly.
        if (layout == nullptr || work->closing != 0)
            finish(work, Progress);
        break;
    default: break;
    }
    return 0;
}

} // namespace

bool prepareMenuNowLoadingOpen(ScreenLink* link)
{
    auto* work = static_cast<LoadingWork*>(
        screenEntryAllocate(link, sizeof(LoadingWork), "prepareMenu/prepareMenuNowLoading"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    // Has to be set before the layout is loaded, as the part callbacks find the work only through
    // it.
    g_work = work;
    const bool progress = progressTrip(runGetDungeonKind());
    bool loading = false;
    if (!progress) {
        loading = screenLoadLayout(kPlainLayout, kScreenPriorityLoading, layoutCallback<false, plainInit, plainFrame>, work) != nullptr;
    } else {
        loading = screenLoadLayout(kProgressLayout, kScreenPriorityProgress, layoutCallback<true, progressInit, progressFrame>, work) != nullptr;
        // Created only when the layout load was accepted; finish kills it through this pointer.
        if (loading)
            work->mapDrawTask = gameCreateDrawSolidBGTask("MAP_BG_DRAW_TASK", kMapDrawPriority, mapDrawTask, work);
    }
    if (!loading) {
        // No screen to wait on: the trip goes on (part 70's own loop waits
        // for the floor).
        finish(work, progress);
        return false;
    }
    return true;
}

LoadingWork* loadingScreenGetWork() { return g_work; }

void loadingScreenRegisterPart()
{
    // The part's arguments are dropped and no link is passed, so nobody is told through a link
    // when this screen ends.
    partRegisterEntry(kPartLoading, [](std::int32_t, void*) { return prepareMenuNowLoadingOpen(nullptr); });
}
