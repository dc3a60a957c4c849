// Part 82, the progress map: "ResultSetup2" plays the great boss's opening
// animation, then the map layout (with "end", "sleep" and "red" beside it)
// runs its step machine:
//   0 the plan, the fire     1 the marker on its block (180 frames)
//   2 a point every 40 frames until the entry's points are removed
//   3 the block bursts ("red")   4 the smoke at the marker
//   5 the marker walks to the next block   7 the next block, full
//   6 "sleep" (or the map's last block)   8 "end", the new place stored
//   9 every layout asked to close; then part 80 or 76.
#include <algorithm>
#include <cstdio>

#include "ApplicationLayer/Win32/Startup/GameCore.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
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
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/TexturedRect.h"

namespace {

constexpr std::int32_t kPartProgressMap = 82;
constexpr std::int32_t kPartTown = 80;
constexpr std::int32_t kPartAfterTrip = 76;
constexpr const char* kCaller = "progressionResultOpen";
constexpr const char* kMapLayout = "vorlanth_progress.CL3";
// The order follows ProgressMapLayout, as does that of kSideCallbacks: loadLayouts pairs the two
// by index.
constexpr const char* kSideLayouts[kProgressLayoutCount] = {"end.CL3", "sleep.CL3", "red.CL3"};
constexpr std::int32_t kSidePriority = -5060;
constexpr std::int32_t kBackgroundPriority = -1073741824;
constexpr float kGaugeWidth = 756.0f;
constexpr std::int32_t kFramesPerPoint = 40;

// The numeric order matters: markerAnimationCallback hides its part over the range kMapRemove to
// kMapSleep, so a state put between those two would hide it as well, while kMapNextBlock lies
// outside.
enum MapState : std::uint32_t {
    kMapPlan = 0,
    kMapMarker = 1,
    kMapRemove = 2,
    kMapBurst = 3,
    kMapSmoke = 4,
    kMapWalk = 5,
    kMapSleep = 6,
    kMapNextBlock = 7,
    kMapEnd = 8,
    kMapClose = 9,
};

// Set while the screen is open. The part callbacks below, the background task and the set-up task
// reach the work through it and do nothing when it is null; the layout callbacks receive the work
// as their user value instead.
ProgressMapWork* g_work = nullptr;
// Slot i holds the map of plan entry i, so kProgressMapTextures must be no smaller than
// kProgressPlanCapacity; both are 5.
GptTexture* g_textures[kProgressMapTextures] = {};

void playSe(int n) { presentation().sndPlaySe(n); }

// ---- the block in play ----------------------------------------------------------------------------------

ProgressBlockRecord blockRecord(int stage, int step)
{
    return progMapGetBlockRecord(progMapBlockRecordIndex(stage, step));
}

void recomputeGauge(ProgressMapWork* work)
{
    // The offset runs from 0 for a full block to -756 for an empty one: 3 of 4 points give -(756 -
    // 567) = -189. A block without full points gets 0, which avoids a division by 0.
    const float full = static_cast<float>(work->fullPoints);
    work->gaugeOffset = work->fullPoints == 0
                            ? 0.0f
                            : -(kGaugeWidth - static_cast<float>(work->areaPoints) * kGaugeWidth / full);
}

void placeMarker(ProgressMapWork* work)
{
    // stepWalk builds its end points in the same way, with markerOffset added to y, so the marker
    // does not jump when stepNextBlock calls this after the walk.
    const ProgressBlockRecord block = blockRecord(work->stage, work->step);
    work->markerX = static_cast<float>(block.x);
    work->markerY = static_cast<float>(block.y + block.markerOffset);
}

bool hasNextBlock(int stage, int step)
{
    floorTable().NextProgressBlock(&stage, &step);
    return stage >= 0;
}

void loadMapTexture(int slot, int stage, int step)
{
    char path[96];
    // File numbers start at 1 where the grid starts at 0: stage 0, step 2 is map_01_03.tid.
    std::snprintf(path, sizeof path, "%s%02d_%02d.tid", "/vorlanth/Texture/vorlanth_progress/map_", stage + 1,
                  step + 1);
    // The old texture is released once its successor exists, so a failed load leaves the slot as
    // it was.
    if (GptTexture* texture = gptCreateTextureLoadTid(kArchiveGame, path, nullptr, 2, 0, 1)) {
        gptReleaseTexture(g_textures[slot]);
        g_textures[slot] = texture;
    }
}

void releaseTextures()
{
    for (GptTexture*& texture : g_textures) {
        gptReleaseTexture(texture);
        texture = nullptr;
    }
}

// ---- KV animations ----------------------------------------------------------------------------------------

// ---- the plan -------------------------------------------------------------------------------------------------

void makePlan(ProgressMapWork* work)
{
    const std::int32_t d = dunProgressDamage();
    // Must be set before recomputeGauge, which divides by it.
    work->fullPoints = progMapBlockPoints(work->stage, work->step);
    loadMapTexture(0, work->stage, work->step);
    recomputeGauge(work);
    work->plan = progMapPlan(work->stage, work->step, work->areaPoints, d);
    // The maps of the later blocks are requested up front, so that stepWalk merely has to switch
    // shownTexture.
    for (int i = 1; i < work->plan.count; ++i)
        loadMapTexture(i, work->plan.places[i].stage, work->plan.places[i].step);
    work->stageChanged = work->plan.stageChanged ? 1 : 0;
    work->entry = 0;
    work->removed = 0;
    work->planned = work->plan.points[0];
    work->hasNext = hasNextBlock(work->stage, work->step) ? 1 : 0;
    work->shownTexture = 0;
    placeMarker(work);
}

// The place the plan ends on: the last entry's block with what it keeps.
void storePlace(int stage, int step, std::int32_t points)
{
    runSetStage(stage);
    runSetStageStep(step);
    runSetStagePoint(std::max(points, 0));
}

// Without its map the screen applies the plan at once.
void applyPlanAtOnce(ProgressMapWork* work)
{
    const ProgressPlan plan = progMapPlan(work->stage, work->step, work->areaPoints, dunProgressDamage());
    // The last entry is where the marker would come to rest. It starts from the points held if it
    // is the trip's first block, else from its full points: holding 3 with 7 to remove and a next
    // block of 5, this stores 5 - 4 = 1. The played machine leaves the same value in areaPoints
    // for stepEnd.
    const int last = plan.count - 1;
    const ProgressPlace place = plan.places[last];
    const std::int32_t start = last == 0 ? work->areaPoints : progMapBlockPoints(place.stage, place.step);
    storePlace(place.stage, place.step, start - plan.points[last]);
}

// ---- the end -----------------------------------------------------------------------------------------------

void endWork(ProgressMapWork* work)
{
    // Order matters: the background task draws g_textures, so it is killed before they are
    // released, and the record goes last since the steps above read it. Files that mapFrame has
    // already released are null by now and are passed over.
    progMapReleaseKv(work->fireControl, work->fireFile);
    progMapReleaseKv(work->smokeControl, work->smokeFile);
    progMapReleaseKv(work->openingControl, work->openingFile);
    if (work->backgroundTask != nullptr && TaskRoots::manager != nullptr)
        TaskRoots::manager->killTask(work->backgroundTask);
    work->backgroundTask = nullptr;
    releaseTextures();
    if (g_work == work)
        g_work = nullptr;
    mgsMemFree(work);
}

// The screen is over: its opener told, the next part, the work gone.
void finish(ProgressMapWork* work)
{
    // The link is read and the next part asked for before endWork frees the work, so a caller must
    // not touch the work after this. A set character flag leads to part 80; a clear one, or no
    // player, to part 76.
    screenLinkClosed(work->link);
    const PC_CHR* player = chrGetPlayer();
    const bool town = player != nullptr && progIsCharaFlagSet(player->GetChrId()) != 0;
    partShift(town ? kPartTown : kPartAfterTrip, 0, nullptr);
    endWork(work);
}

// ---- the map's step machine --------------------------------------------------------------------------------

void showSide(ProgressMapWork* work, int layout)
{
    // The flag covers a layout that is not built yet: its built event reads the flag and shows it
    // then. Without the flag, a built layout would be hidden again at its next frame.
    work->show[layout] = 1;
    if (TiLayout* side = work->layouts[layout])
        tiSendLayoutMessage(side, kTiMsgShow, nullptr);
}

std::uint32_t stepPlan(ProgressMapWork* work)
{
    // The first frame makes the plan and requests both files; later ones wait for the fire while
    // the screen is still black. The smoke is not waited for, since stepSmoke does its own check.
    if (work->frames == 0) {
        makePlan(work);
        work->fireFile = progMapLoadKv("vorlanth_bg-fire.CL3", kCaller);
        work->smokeFile = progMapLoadKv("vorlanth_smoke.CL3", kCaller);
        return kMapPlan;
    }
    if (!progMapKvReady(work->fireFile))
        return kMapPlan;
    if (work->fireFile != nullptr)
        kvlStartDefault(work->fireFile, &work->fireControl, nullptr);
    fadeInScreen(20, 0.0f, 0.0f, 0.0f);
    return kMapMarker;
}

std::uint32_t stepRemove(ProgressMapWork* work)
{
    // The test for frames above 0 keeps a point from going at once, as 0 % 40 is 0. An entry of 3
    // points loses them at frames 40, 80 and 120 and moves on at 120; an entry of 0 moves on at
    // frame 0.
    if (work->removed < work->planned && work->frames > 0 && work->frames % kFramesPerPoint == 0) {
        --work->areaPoints;
        ++work->removed;
        recomputeGauge(work);
        playSe(77);
    }
    if (work->removed < work->planned)
        return kMapRemove;
    // A further entry in the plan means that this block was emptied, so it bursts; the last entry
    // goes on to kMapSleep, whether or not points remain.
    return work->entry + 1 < work->plan.count ? kMapBurst : kMapSleep;
}

std::uint32_t stepSmoke(ProgressMapWork* work)
{
    if (work->frames == 0) {
        // Map coordinates are doubled and shifted: the map point (480, 270) comes out at (4, 3).
        // The part callbacks below double them as well.
        work->smokeControl.position[0] = work->markerX * 2.0f - 960.0f + 4.0f;
        work->smokeControl.position[1] = work->markerY * 2.0f - 540.0f + 3.0f;
        work->smokeControl.position[2] = -10.0f;
        kvControlUpdateMatrix(&work->smokeControl, nullptr, false);
        // The start is tried on this frame alone, so a file still loading is left out for this
        // block; the state lasts its 60 frames either way.
        if (work->smokeFile != nullptr && kvlIsLoaded(work->smokeFile))
            kvlStartDefault(work->smokeFile, &work->smokeControl, nullptr);
        playSe(78);
        // A following entry exists here, because stepRemove leads to the burst only then. Step 0
        // means that the marker is about to enter a new stage; stages 1, 3, 4 and 5 have a voice
        // pick for it, others leave place at 0 and stay silent.
        const ProgressPlace next = work->plan.places[work->entry + 1];
        if (next.step == 0) {
            int place = 0;
            switch (next.stage) {
            case 1: place = 59; break;
            case 3: place = 60; break;
            case 4: place = 61; break;
            case 5: place = 62; break;
            default: break;
            }
            const PC_CHR* player = chrGetPlayer();
            if (place != 0 && player != nullptr)
                voiceUsePlacePick(player->GetChrId(), place);
        }
    }
    return work->frames >= 60 ? kMapWalk : kMapSmoke;
}

// Up 40 pixels, across, down onto the next block.
std::uint32_t stepWalk(ProgressMapWork* work)
{
    // work->stage and work->step still name the emptied block throughout the walk, as
    // stepNextBlock changes them afterwards; both end points can therefore be looked up afresh on
    // each frame.
    const ProgressPlace nextPlace = work->plan.places[work->entry + 1];
    const ProgressBlockRecord from = blockRecord(work->stage, work->step);
    const ProgressBlockRecord to = blockRecord(nextPlace.stage, nextPlace.step);
    const float x0 = static_cast<float>(from.x), y0 = static_cast<float>(from.y + from.markerOffset);
    const float x1 = static_cast<float>(to.x), y1 = static_cast<float>(to.y + to.markerOffset);
    const std::int32_t f = work->frames;
    // Frame 0 lifts the marker by 2 and frame 19 by the full 40. Frames 20 to 59 move it across
    // with t from 1/40 to 1, and frames 60 to 79 lower it from y1 - 38 to y1. It then rests until
    // frame 100.
    if (f < 20) {
        work->markerX = x0;
        work->markerY = y0 - 40.0f * static_cast<float>(f + 1) / 20.0f;
    } else if (f < 60) {
        const float t = static_cast<float>(f - 19) / 40.0f;
        work->markerX = x0 + (x1 - x0) * t;
        work->markerY = y0 - 40.0f + (y1 - y0) * t;
        // The background changes as the marker starts across, ahead of the stage and step that the
        // other parts show.
        work->shownTexture = work->entry + 1;
    } else if (f < 80) {
        work->markerX = x1;
        work->markerY = y1 - 40.0f + 40.0f * static_cast<float>(f - 59) / 20.0f;
    }
    if (f < 100)
        return kMapWalk;
    // Advanced at the very end, since the walk's frames read the entry after the current one.
    ++work->entry;
    work->stageChanged = 0;
    return kMapNextBlock;
}

std::uint32_t stepNextBlock(ProgressMapWork* work)
{
    // Runs for a single frame and returns to the marker state, so the new block gets the same wait
    // before its points go. It starts full because the trip has taken nothing from it yet; its
    // share can be 0, in which case stepRemove passes straight on.
    const ProgressPlace place = work->plan.places[work->entry];
    work->stage = static_cast<std::uint8_t>(place.stage);
    work->step = static_cast<std::uint8_t>(place.step);
    work->fullPoints = progMapBlockPoints(place.stage, place.step);
    work->areaPoints = work->fullPoints;
    work->removed = 0;
    work->planned = work->plan.points[work->entry];
    work->hasNext = hasNextBlock(place.stage, place.step) ? 1 : 0;
    work->shownTexture = work->entry;
    recomputeGauge(work);
    placeMarker(work);
    return kMapMarker;
}

std::uint32_t stepSleep(ProgressMapWork* work)
{
    // Without a following block neither the layout nor the sounds are played, but the state still
    // lasts until frame 220.
    if (work->hasNext != 0) {
        if (work->frames == 0) {
            showSide(work, kProgressLayoutSleep);
            playSe(87);
        }
        if (work->frames == 140)
            playSe(79);
    }
    return work->frames > 219 ? kMapEnd : kMapSleep;
}

std::uint32_t stepEnd(ProgressMapWork* work)
{
    if (work->frames == 0) {
        showSide(work, kProgressLayoutEnd);
        playSe(88);
    }
    if (work->frames == 70)
        fadeOutScreen(10, 0.0f, 0.0f, 0.0f);
    if (work->frames < 80)
        return kMapEnd;
    // While the points are played out, the changes stay in the work; the run state takes the new
    // place here in one go, with areaPoints as counted down on the last block.
    storePlace(work->stage, work->step, work->areaPoints);
    return kMapClose;
}

std::uint32_t stepState(ProgressMapWork* work)
{
    switch (work->state) {
    case kMapPlan: return stepPlan(work);
    case kMapMarker:
        // The wait lasts through frame 180, so that the marker animation can be seen before points
        // go.
        placeMarker(work);
        return work->frames > 180 ? kMapRemove : kMapMarker;
    case kMapRemove: return stepRemove(work);
    case kMapBurst:
        // Frame 40 also starts animation 3 in gabuCallback; a change to one needs the same change
        // in the other.
        if (work->frames == 40) {
            showSide(work, kProgressLayoutRed);
            playSe(86);
        }
        return work->frames > 139 ? kMapSmoke : kMapBurst;
    case kMapSmoke: return stepSmoke(work);
    case kMapWalk: return stepWalk(work);
    case kMapSleep: return stepSleep(work);
    case kMapNextBlock: return stepNextBlock(work);
    case kMapEnd: return stepEnd(work);
    default:
        // This repeats while the machine stays in kMapClose, but the side callbacks request their
        // close once, however often the flag is set. mapFrame stops running the machine when the
        // side layouts have gone.
        for (int i = 0; i < kProgressLayoutCount; ++i)
            work->close[i] = 1;
        return kMapClose;
    }
}

// ---- the map layout's parts ----------------------------------------------------------------------------------

bool updating(std::int32_t message) { return message == kTiMsgUpdate && g_work != nullptr; }

void playAnimation(TiPart* part, std::int32_t animation)
{
    // The message carries the address of this function's own parameter, which is valid during the
    // call alone.
    tiSendMessage(nullptr, part, kTiMsgAnimation, &animation, 0, nullptr, 0, 0);
}

std::int32_t floorCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (updating(message))
        progMapShowFloor(part, g_work->stage);
    return 0;
}

std::int32_t blocksCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (updating(message))
        progMapShowBlocks(part, g_work->stage, g_work->step);
    return 0;
}

std::int32_t areaNumberCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    if (updating(message))
        progMapShowAreaNumber(part, g_work->stage, g_work->step);
    return 0;
}

std::int32_t markerCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (!updating(message))
        return 0;
    const ProgressMapWork* w = g_work;
    // The marker's map coordinates are doubled for the layout; (103, 76) gives position (0, 0).
    tiSetPartPosition(part, 2.0f * (w->markerX - 103.0f), 2.0f * (w->markerY - 76.0f), 0.0f);
    // Pattern 1 starts on frame 140, together with the second sound of stepSleep, and holds
    // through kMapEnd; on the map's last block the marker keeps pattern 0.
    const bool asleep = (w->state == kMapSleep && w->frames >= 140) || w->state == kMapEnd;
    layoutSelectPattern(part, asleep && w->hasNext != 0 ? 1 : 0);
    return 0;
}

std::int32_t markerAnimationCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*,
                                     std::intptr_t, std::int32_t)
{
    if (!updating(message))
        return 0;
    const ProgressMapWork* w = g_work;
    // Started on the state's first frame, so once for each block the marker waits on. In kMapPlan,
    // kMapNextBlock and kMapClose the part is left as it is.
    if (w->state == kMapMarker && w->frames == 0) {
        tiShowPart(part);
        playAnimation(part, 0);
        playSe(85);
    } else if ((w->state >= kMapRemove && w->state <= kMapSleep) || w->state == kMapEnd) {
        tiHidePart(part);
    }
    return 0;
}

std::int32_t gabuCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (!updating(message))
        return 0;
    const ProgressMapWork* w = g_work;
    tiSetPartPosition(part, 2.0f * w->markerX, 2.0f * w->markerY, 0.0f);
    // -1 means that nothing new starts on this frame. gaugeState remembers the last animation
    // started, so the return to animation 0 in the other states is sent once rather than on every
    // frame. Nothing is sent during the burst's first 40 frames, which leaves animation 1 in
    // place.
    std::int32_t animation = -1;
    if (w->state == kMapRemove && w->frames == 0)
        animation = 1;
    else if (w->state == kMapBurst && w->frames == 40)
        animation = 3;
    else if (w->state != kMapRemove && w->state != kMapBurst && w->gaugeState != 0)
        animation = 0;
    if (animation >= 0) {
        playAnimation(part, animation);
        g_work->gaugeState = animation;
    }
    return 0;
}

// The gauge's parts "1".."5" against the percentage of points left: part n
// hidden up to 20(n-1) percent, at half width up to 10 more, then whole.
std::int32_t areaHpCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (!updating(message))
        return 0;
    const ProgressMapWork* w = g_work;
    TiPart* numbers = tiFindPart(part, "number");
    layoutSetNumber(tiFindPart(numbers, "1"), std::max(w->areaPoints, 0));
    layoutSetNumber(tiFindPart(numbers, "2"), std::max(w->fullPoints, 0));
    // Integer division rounds down. At 65 percent, parts 1 to 3 are whole, part 4 (from 60) is at
    // half width because 65 is not above 70, and part 5 is hidden. Full points of 0 count as 0
    // percent.
    const std::int32_t percent =
        w->fullPoints > 0 ? std::clamp(w->areaPoints * 100 / w->fullPoints, 0, 100) : 0;
    TiPart* gauge = tiFindPart(part, "gauge");
    for (int n = 1; n <= 5; ++n) {
        TiPart* piece = layoutFindNumbered(gauge, "%d", n);
        const std::int32_t low = 20 * (n - 1);
        tiShowPartIf(piece, percent > low);
        tiSetPartScale(piece, percent <= low + 10 ? 0.5f : 1.0f, 1.0f, 1.0f);
    }
    return 0;
}

// ---- the layouts ----------------------------------------------------------------------------------------------

void mapBuilt(TiLayout* layout, ProgressMapWork* work)
{
    work->layout = layout;
    const struct {
        const char* name;
        TiPartCallback callback;
    } callbacks[] = {
        {"floor", floorCallback},         {"map", blocksCallback},
        {"areanumber", areaNumberCallback}, {"toriicon", markerCallback},
        {"toriicon_anime", markerAnimationCallback}, {"gabu_anime", gabuCallback},
        {"areaHP", areaHpCallback},       {"yubiwa_gage", progMapRingsCallback},
        {"remains_text", progMapRemainsCallback},
    };
    for (const auto& entry : callbacks)
        tiSetPartCallbackByName(layout, entry.name, entry.callback);
    tiHidePart(tiFindLayoutPart(layout, "toriicon_anime"));
    // Both controls are initialised here because the step machine, which positions and starts
    // them, runs from the layout's later after-draw events.
    kvControlInit(&work->fireControl);
    kvControlInit(&work->smokeControl);
    work->anim = PopupAnim{};
}

bool sidesClosed(const ProgressMapWork* work)
{
    for (int i = 0; i < kProgressLayoutCount; ++i)
        if (work->closed[i] == 0)
            return false;
    return true;
}

void mapFrame(TiLayout* layout, ProgressMapWork* work)
{
    // The machine stands still while the map's own popup animation is busy. In kMapClose it keeps
    // running until the side layouts are gone; then the files and the background task are dropped,
    // and the map layout is asked to close last.
    if (!popupAnimIsBusy(&work->anim) && work->closing == 0) {
        if (work->state == kMapClose && sidesClosed(work)) {
            progMapReleaseKv(work->fireControl, work->fireFile);
            progMapReleaseKv(work->smokeControl, work->smokeFile);
            if (work->backgroundTask != nullptr && TaskRoots::manager != nullptr)
                TaskRoots::manager->killTask(work->backgroundTask);
            work->backgroundTask = nullptr;
            popupAnimRequestClose(&work->anim);
            work->closing = 1;
        } else {
            progMapStep(work);
        }
    }
    // Called on closing frames too, since the close requested above is played out here.
    popupAnimStep(&work->anim, layout);
}

std::int32_t mapLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<ProgressMapWork*>(user);
    if (work == nullptr)
        return 0;
    switch (event) {
    case kTiEventBuilt: mapBuilt(layout, work); break;
    case kTiEventAfterDraw:
        if (layout != nullptr)
            mapFrame(layout, work);
        break;
    case kTiEventDestroyed:
        work->layout = nullptr;
        if (layout == nullptr) {
            // The map was never built: the trip's points count at once.
            diagPrint("progressionResultOpen: %s was never built; the plan is applied at once\n", kMapLayout);
            applyPlanAtOnce(work);
        }
        // A map that closed normally arrives here with its side layouts gone, as mapFrame waited
        // for them, and ends the screen at once. One that was never built may still have side
        // layouts, so they are asked to close first.
        if (layout == nullptr || work->closing != 0) {
            for (int i = 0; i < kProgressLayoutCount; ++i)
                work->close[i] = 1;
            if (sidesClosed(work))
                finish(work);
            else
                work->busy = 1; // the last side layout to go finishes the screen
        }
        break;
    default: break;
    }
    return 0;
}

// "end", "sleep" and "red": hidden until shown, closed when asked.
template <int Side>
std::int32_t sideLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    // Side is a template argument because the user value carries the work, not which of the
    // layouts is calling.
    auto* work = reinterpret_cast<ProgressMapWork*>(user);
    if (work == nullptr)
        return 0;
    switch (event) {
    case kTiEventBuilt:
        work->layouts[Side] = layout;
        work->anims[Side] = PopupAnim{};
        tiSendLayoutMessage(layout, work->show[Side] != 0 ? kTiMsgShow : kTiMsgHide, nullptr);
        break;
    case kTiEventAfterDraw:
        if (layout == nullptr)
            break;
        if (work->show[Side] == 0)
            tiSendLayoutMessage(layout, kTiMsgHide, nullptr);
        // A request that is pending or already being played is not made again.
        if (work->close[Side] != 0 && work->anims[Side].closeRequest == 0 && work->anims[Side].closing == 0)
            popupAnimRequestClose(&work->anims[Side]);
        popupAnimStep(&work->anims[Side], layout);
        break;
    case kTiEventDestroyed:
        work->layouts[Side] = nullptr;
        work->closed[Side] = 1;
        // busy is set when the map went first; the last side layout then ends the screen. finish
        // frees the work, so nothing may read it after this.
        if (work->busy != 0 && work->layout == nullptr && sidesClosed(work))
            finish(work);
        break;
    default: break;
    }
    return 0;
}

constexpr std::int32_t (*kSideCallbacks[kProgressLayoutCount])(TiLayout*, std::int32_t, void*, std::intptr_t,
                                                                TiPart*) = {
    sideLayoutCallback<kProgressLayoutEnd>, sideLayoutCallback<kProgressLayoutSleep>,
    sideLayoutCallback<kProgressLayoutRed>};

std::int32_t backgroundTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase < kTaskPhaseExecute || g_work == nullptr)
        return 0;
    // The clamp keeps the index inside g_textures. While a slot's texture is missing or not ready,
    // nothing is drawn.
    GptTexture* texture = g_textures[std::clamp(g_work->shownTexture, 0, kProgressMapTextures - 1)];
    if (texture != nullptr && texture->low.ready != 0) {
        const auto w = static_cast<float>(texture->low.width), h = static_cast<float>(texture->low.height);
        drawTexturedRect(0.0f, 0.0f, w / 2.0f, h / 2.0f, 0.0f, 0.0f, w, h, 255, 255, 255, 255, texture);
    }
    return 0;
}

// The layouts and the background; without the map the plan counts at once.
void loadLayouts(ProgressMapWork* work)
{
    // finish frees the work, so the function has to return directly after it.
    if (screenLoadLayout(kMapLayout, kScreenPriorityProgress, mapLayoutCallback, work) == nullptr) {
        applyPlanAtOnce(work);
        finish(work);
        return;
    }
    for (int i = 0; i < kProgressLayoutCount; ++i)
        if (screenLoadLayout(kSideLayouts[i], kSidePriority, kSideCallbacks[i], work) == nullptr)
            work->closed[i] = 1; // a side layout that cannot load is left out
    work->backgroundTask = gameCreateDrawSolidBGTask("MAP_BG_DRAW_TASK", kBackgroundPriority, backgroundTask, work);
}

// ---- the set-up task "ResultSetup2" --------------------------------------------------------------------------

std::int32_t setUpTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    ProgressMapWork* work = g_work;
    // The work is gone when loadLayouts had to end the screen at once; the task then ends as well.
    if (work == nullptr)
        return kTaskResultEnd;
    switch (work->setUpStep) {
    case 0:
        work->setUpFrames = 0;
        work->setUpStep = 1;
        return kTaskResultContinue;
    case 1: {
        const int boss = chrGetVorlanthParam(runGetBossIndex(), 1);
        char name[48];
        std::snprintf(name, sizeof name, "vorlanth_start%02d.CL3", chrGetVorlanthIndex(boss));
        work->openingFile = progMapLoadKv(name, kCaller);
        kvControlInit(&work->openingControl);
        // Without its file the opening is left out.
        work->setUpStep = work->openingFile != nullptr ? 2 : 4;
        return kTaskResultContinue;
    }
    case 2:
        // The screen stays black until the file is loaded, then the fade in and the animation
        // start on the same frame.
        if (!kvlIsLoaded(work->openingFile))
            return kTaskResultContinue;
        fadeInScreen(5, 0.0f, 0.0f, 0.0f);
        kvlStartDefault(work->openingFile, &work->openingControl, nullptr);
        work->setUpStep = 3;
        return kTaskResultContinue;
    case 3:
        ++work->setUpFrames;
        // The fade out starts at frame 104 and takes 5, so the screen is black before the
        // animation is released at frame 111.
        if (work->setUpFrames == 104)
            fadeOutScreen(5, 0.0f, 0.0f, 0.0f);
        if (work->setUpFrames > 110) {
            progMapReleaseKv(work->openingControl, work->openingFile);
            work->setUpStep = 4;
        }
        return kTaskResultContinue;
    case 4:
        // Stored first because loadLayouts can end in finish, which frees the work; writing the
        // step afterwards would touch freed memory.
        work->setUpStep = 5;
        loadLayouts(work);
        return kTaskResultContinue;
    default: return kTaskResultEnd;
    }
}

Task* entry(ScreenLink* link) { return progressionResultOpen(link); }

} // namespace

Task* progressionResultOpen(ScreenLink* link)
{
    if (g_work != nullptr || !screenLinkAccepts(link))
        return nullptr;
    // setUpStep, state, frames and the side flags are read later without being set in this
    // function, so the record is expected to start zeroed.
    auto* work = static_cast<ProgressMapWork*>(
        screenEntryAllocate(link, sizeof(ProgressMapWork), "dungeon/result/progressionResult"));
    if (work == nullptr)
        return nullptr;
    screenLinkHold(work->link, link);
    work->stage = static_cast<std::uint8_t>(runGetStage());
    work->step = static_cast<std::uint8_t>(runGetStageStep());
    work->areaPoints = runGetStagePoint();
    // Set before the task is made, since setUpTask finds the work through it.
    g_work = work;
    // Done before the map is shown, so that its revive parts display the refilled count.
    progMapReviveRefill();
    fadeOutScreen(0, 0.0f, 0.0f, 0.0f);
    Task* task = screenCreateSetUpTask("ResultSetup2", setUpTask);
    // endWork also clears g_work here; otherwise later attempts to open the screen would be
    // refused.
    if (task == nullptr) {
        diagPrint("progressionResultOpen: the set-up task cannot be made\n");
        screenLinkClosed(link);
        endWork(work);
    }
    return task;
}

void progMapStep(ProgressMapWork* work)
{
    // stepState runs first and names the next state, which is then stored along with the frame
    // count. The steps rely on frames being 0 on a state's first call and growing by one per call:
    // their tests for exact frames would otherwise miss.
    screenStepStore(work->state, work->frames, stepState(work));
}

ProgressMapWork* progressMapGetWork() { return g_work; }

GptTexture* progressMapTexture(int i)
{
    return i >= 0 && i < kProgressMapTextures ? g_textures[i] : nullptr;
}

void progressMapRegisterPart()
{
    // Opened this way the screen has no link; the result is false when it is already open or could
    // not be set up.
    partRegisterEntry(kPartProgressMap, [](std::int32_t, void*) { return entry(nullptr) != nullptr; });
}
