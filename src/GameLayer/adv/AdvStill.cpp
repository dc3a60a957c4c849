/*
 * Keeps the event scripts' stills, each a task whose record holds either a picture or an animation
 * with its ramps. advOpStill creates, finds and removes them by key and mostly just starts ramps.
 * The still's task then advances these every frame, moves loading on by a state machine and copies
 * the values into the sprite or the animation player. Drawing is separate and comes from a draw
 * task or, for a windowed still, from its window. Both borrow the record, so the still's task
 * tears them down before freeing it.
 */
#include "GameLayer/adv/AdvStill.h"

#include <cstdio>
#include <vector>

#include "GameLayer/adv/AdvManagerTasks.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvSpace.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"
#include "SystemLayer/window/Wnd.h"

namespace {

constexpr int kDone = kStcm2Advance;
constexpr int kAgain = kStcm2Yield;

constexpr std::int32_t kDrawPriority = 120;
constexpr std::int32_t kStillArchive = 2;
constexpr std::int32_t kMaPriority = 1;
constexpr float kFastFactor = 4.0f;
// The picture drawn with double pivot and scale at four times its position.
constexpr std::uint32_t kLargePicture = 701;

TaskManager* advStillTasks() { return TaskRoots::manager; }

Task* advStillManagerTask() { return advGetManagerTask(kAdvSlotStill); }

bool managerReady() { return advManagerTaskWithWork(kAdvSlotStill) != nullptr; }

AdvStillWork* stillOf(const Task* task)
{
    return task != nullptr ? static_cast<AdvStillWork*>(advStillTasks()->getTaskData(task)) : nullptr;
}

template <typename F>
void forEachStill(F&& f)
{
    advForEachRecord<AdvStillWork>(kAdvSlotStill, f);
}

AdvRamp& ramp(AdvStillWork& still, AdvStillRamp n) { return still.ramps[n]; }

// The task link is saved across the wipe because removeStill kills the still through it. Scales
// and factors start at 1, while anchor, position and opacity start at 0, so a new still is
// invisible until a command raises its opacity. Key -1 marks it as not yet named by a script.
void resetStill(AdvStillWork& still)
{
    Task* task = still.task;
    still = AdvStillWork{};
    still.task = task;
    still.key = -1;
    for (AdvRamp& r : still.ramps)
        r.set(1.0f);
    for (AdvStillRamp n : {kAdvStillAnchorX, kAdvStillAnchorY, kAdvStillPosX, kAdvStillPosY, kAdvStillPosZ,
                           kAdvStillOpacity})
        ramp(still, n).set(0.0f);
    still.motion.a.clear();
    still.motion.b.clear();
    spriteDrawParamInit(&still.sprite, 0.0f, 0.0f);
    for (float& c : still.colour)
        c = 1.0f;
    maWorkReset(&still.player);
}

bool advStillTextureLoading(const GptTexture* texture)
{
    return texture != nullptr && !gptTextureIsDrawable(texture) && !gptTextureIsFailed(texture);
}

// The animation goes with its ready flag.
void releaseAnimation(AdvStillWork& still)
{
    maWorkRelease(&still.player);
    still.animFlags &= ~std::uint32_t{kAdvStillReady};
}

// Loads the picture and then waits for it, while the placement below the switch runs in every
// state, including the fade.
void pictureStep(AdvStillWork& still)
{
    switch (still.pictureState) {
    case kAdvStillPictLoad: {
        char path[40];
        std::snprintf(path, sizeof path, "/EVENT/STILL/PICT/%06u.tid", still.picture);
        still.texture = gptCreateTextureLoadTid(kStillArchive, path, path, 0, 0, 0);
        // A texture that could not be created at all puts the state back to idle, which loading()
        // counts as settled, so a waiting script goes on.
        still.pictureState = still.texture != nullptr ? kAdvStillPictWait : kAdvStillPictIdle;
        break;
    }
    case kAdvStillPictWait:
        if (advStillTextureLoading(still.texture))
            break;
        // A failed texture also ends the wait, but the sprite is then left without size and
        // texture, and advStillDraw skips a sprite that has no texture.
        if (gptTextureIsDrawable(still.texture)) {
            spriteDrawParamInit(&still.sprite, static_cast<float>(still.texture->low.width),
                                static_cast<float>(still.texture->low.height));
            spriteDrawParamSetTexture(&still.sprite, still.texture, 0, 0, 0, 0);
        }
        still.pictureState = kAdvStillPictShown;
        break;
    default:
        break;
    }
    // Placement of the sprite.
    const float twice = still.picture == kLargePicture ? 2.0f : 1.0f;
    // For picture 701 an anchor of 100 becomes a pivot of 200 and a scale of 1 becomes 2; other
    // pictures take the ramp values as they are.
    still.sprite.pivotX = ramp(still, kAdvStillAnchorX).current * twice;
    still.sprite.pivotY = ramp(still, kAdvStillAnchorY).current * twice;
    still.sprite.scaleX = ramp(still, kAdvStillScaleX).current * twice;
    still.sprite.scaleY = ramp(still, kAdvStillScaleY).current * twice;
    still.sprite.r = still.sprite.g = still.sprite.b = 1.0f;
    still.sprite.a = ramp(still, kAdvStillOpacity).current;
}

// Hands the ramps to the player and works out the first layer's offset from what changed since the
// last frame. The last values are stored without the motion, so a swaying still does not count as
// moved.
void animationPlace(AdvStillWork& still)
{
    MaWorkPlayer& player = still.player;
    const float anchorX = ramp(still, kAdvStillAnchorX).current, anchorY = ramp(still, kAdvStillAnchorY).current;
    const float x = ramp(still, kAdvStillPosX).current, y = ramp(still, kAdvStillPosY).current;
    // Each offset set below replaces the one before it in this frame.
    bool offset = false;
    float dx = 0.0f, dy = 0.0f;
    player.pivot[0] = anchorX;
    player.pivot[1] = anchorY;
    // An anchor going from 100 to 150 gives dx = 50, new minus old.
    if (anchorX != still.lastAnchor[0] || anchorY != still.lastAnchor[1]) {
        offset = true;
        dx = anchorX - still.lastAnchor[0];
        dy = anchorY - still.lastAnchor[1];
    }
    player.position[0] = x;
    player.position[1] = y;
    player.position[2] = ramp(still, kAdvStillPosZ).current;
    // The position's sign is the other way round: 200 to 230 gives dx = -30. If the anchor changed
    // in the same frame, both of its components are dropped, even when only x or y of the position
    // moved.
    if (x != still.lastPosition[0] || y != still.lastPosition[1]) {
        offset = true;
        dx = still.lastPosition[0] - x;
        dy = still.lastPosition[1] - y;
    }
    // The offset is the opposite of the motion added to the position below: a motion of 5 moves
    // the player by 5 and the first layer by -5.
    if ((still.animFlags & kAdvStillHoldFirstLayer) != 0) {
        offset = true;
        dx = -still.motion.a.output;
        dy = -still.motion.b.output;
    }
    if (offset)
        maWorkSetFirstLayerOffset(&player, dx, dy);
    // The position was assigned afresh above, so adding the motion here does not build up from
    // frame to frame.
    player.position[0] += still.motion.a.output;
    player.position[1] += still.motion.b.output;
    player.scale[0] = ramp(still, kAdvStillScaleX).current;
    player.scale[1] = ramp(still, kAdvStillScaleY).current;
    player.alpha = ramp(still, kAdvStillOpacity).current;
    still.lastAnchor[0] = anchorX;
    still.lastAnchor[1] = anchorY;
    still.lastPosition[0] = x;
    still.lastPosition[1] = y;
}

bool layerTextureLoading(const MaWorkPlayer& player)
{
    for (int i = 0; i < player.layerCount && i < kMaWorkLayers; ++i)
        if (advStillTextureLoading(player.layerTextures[i]))
            return true;
    return false;
}

void animationStep(AdvStillWork& still)
{
    MaWorkPlayer& player = still.player;
    char folder[32];
    std::snprintf(folder, sizeof folder, "/EVENT/STILL/MA/%06u", still.animation);
    switch (still.animState) {
    case kAdvStillAnimStart:
        still.animState = kAdvStillAnimLoad;
        break;
    // The package is tried first, then the loose file. Animation 12 asks for
    // "/EVENT/STILL/MA/000012.CL3" and, if that is refused, "/EVENT/STILL/MA/000012/main.MA". If
    // both are refused the still goes to fading, where stillStep ends it once the opacity ramp is
    // finished.
    case kAdvStillAnimLoad: {
        char path[48];
        std::snprintf(path, sizeof path, "/EVENT/STILL/MA/%06u.CL3", still.animation);
        if (maWorkLoadPackage(&player, kStillArchive, path, kMaPriority)) {
            still.animState = kAdvStillAnimTextures;
            break;
        }
        std::snprintf(path, sizeof path, "%s/main.MA", folder);
        still.animState = maWorkLoadFile(&player, kStillArchive, path, kMaPriority) ? kAdvStillAnimTextures
                                                                                     : kAdvStillAnimFading;
        break;
    }
    case kAdvStillAnimTextures:
        if (player.instance == nullptr) {
            if (maWorkReady(&player) < 0)
                still.animState = kAdvStillAnimFading; // the load ended without an animation
            break;
        }
        // One texture at a time: the next missing one once none is loading.
        if (layerTextureLoading(player))
            break;
        // With three layers and a texture already on layer 0, this skips to 1 and requests it. A
        // later frame requests 2, and the one after that moves on to the ready wait. The index
        // grows with every request, so a layer whose texture failed is not asked for again.
        while (still.nextTexture < player.layerCount && still.nextTexture < kMaWorkLayers &&
               player.layerTextures[still.nextTexture] != nullptr)
            ++still.nextTexture;
        if (still.nextTexture < player.layerCount && still.nextTexture < kMaWorkLayers) {
            maWorkLoadTexture(&player, still.nextTexture++, kStillArchive, folder, kMaPriority);
            break;
        }
        still.animState = kAdvStillAnimWaitReady;
        break;
    case kAdvStillAnimWaitReady: {
        const int ready = maWorkReady(&player);
        if (ready < 0) {
            still.animState = kAdvStillAnimFading; // nothing will come
        } else if (ready > 0) {
            // The largest texture's size stands for the animation's extent, from which commands
            // 410, 411 and 422 compute anchors. It is known only from here on, so a script should
            // wait with command 1 before using them.
            std::uint32_t w = 0, h = 0;
            maWorkLargestTexture(&player, &w, &h);
            still.extent[2] = static_cast<float>(w);
            still.extent[3] = static_cast<float>(h);
            still.animFlags |= kAdvStillReady;
            maWorkSetAnimation(&player, 0);
            still.animState = kAdvStillAnimShown;
        }
        break;
    }
    default:
        break;
    }
}

// One frame of a still; true when it ends.
bool stillStep(AdvStillWork& still)
{
    // The fast factor goes to the ramps only; the two motions step at their usual rate.
    const float speed = (still.flags & kAdvStillFast) != 0 ? kFastFactor : 1.0f;
    for (AdvRamp& r : still.ramps)
        r.advanceScaled(speed);
    still.motion.a.step();
    still.motion.b.step();
    if (still.kind == kAdvStillPicture) {
        pictureStep(still);
        return still.pictureState == kAdvStillPictFading && ramp(still, kAdvStillOpacity).finished();
    }
    // Placement comes before maUpdate so that the animation updates with this frame's values. An
    // animation that becomes ready in animationStep below is first placed on the next frame.
    if ((still.animFlags & kAdvStillReady) != 0) {
        animationPlace(still);
        if (still.player.instance != nullptr)
            maUpdate(still.player.instance);
    }
    animationStep(still);
    if (still.animState == kAdvStillAnimFading && ramp(still, kAdvStillOpacity).finished()) {
        releaseAnimation(still);
        still.animState = kAdvStillAnimNone;
        return true;
    }
    return false;
}

std::int32_t drawTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    // A still with a window is drawn by windowProc instead; without this test it would be drawn
    // twice.
    if (phase == kTaskPhaseExecute)
        if (auto* still = static_cast<AdvStillWork*>(manager->getTaskData(task)); still != nullptr &&
                                                                                  still->window == nullptr)
            advStillDraw(*still);
    return kTaskResultContinue;
}

bool advStillNoAnimation(Wnd*, std::int32_t) { return true; }

std::int32_t windowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message == kWndMsgFrameDrawn)
        if (auto* still = static_cast<AdvStillWork*>(wndGetWork(window)))
            advStillDraw(*still);
    return 0;
}

Wnd* makeWindow(AdvStillWork& still)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "AdvStill";
    desc.frameKind = 0;
    desc.x = 0.0f;
    desc.y = 0.0f;
    desc.w = kAdvSpaceWidth;
    desc.h = kAdvSpaceHeight;
    desc.proc = windowProc;
    desc.anim = advStillNoAnimation;
    advDoubleWindow(&desc);
    Wnd* window = wndCreate(&desc);
    if (window != nullptr)
        wndSetWork(window, &still);
    return window;
}

// Owns the record: the create phase allocates it and the destroy phase frees it with all that
// hangs on it. In between, each frame runs stillStep, whose true result ends the task.
std::int32_t stillTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* still = static_cast<AdvStillWork*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        still = static_cast<AdvStillWork*>(GameMemory::allocInterfaceTop(sizeof(AdvStillWork), manager->getTaskName(task)));
        if (still == nullptr)
            return kTaskResultContinue; // without a record it ends on its first frame
        still->task = task;
        resetStill(*still);
        manager->setTaskData(task, still);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (still != nullptr) {
            // The draw task and the window hold plain pointers to the record, so they go first.
            // The window's work is cleared before the window is destroyed, so a late draw message
            // finds null.
            if (still->drawTask != nullptr)
                manager->killTask(still->drawTask);
            if (still->window != nullptr) {
                wndSetWork(still->window, nullptr);
                wndDestroy(still->window);
            }
            gptReleaseTexture(still->texture);
            releaseAnimation(*still);
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(still);
        }
        return kTaskResultContinue;
    default:
        return still == nullptr || stillStep(*still) ? kTaskResultEnd : kTaskResultContinue;
    }
}

void createStill(std::int32_t key, std::int32_t kind, std::uint32_t number, bool windowed)
{
    if (kind != kAdvStillPicture && kind != kAdvStillAnimation)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "advStill_%d_%d", key, static_cast<std::int32_t>(number));
    // The record is read back straight after createTask, so this relies on the create phase having
    // run inside that call. A null here means there is no task or no memory for the record.
    AdvStillWork* still = stillOf(advStillTasks()->createTask(advStillManagerTask(), 0, name, 0, 0, stillTaskProc, nullptr));
    if (still == nullptr)
        return;
    still->key = key;
    still->kind = kind;
    if (kind == kAdvStillPicture) {
        still->picture = number;
        still->pictureState = kAdvStillPictLoad;
    } else {
        still->animation = number;
        still->animState = kAdvStillAnimStart;
    }
    still->drawTask = advCreateScreenDrawTask("AdvStillDraw", kDrawPriority, drawTaskProc, still);
    if (windowed)
        still->window = makeWindow(*still);
}

// A still that lost its key fades out over the seconds, or ends at once.
void removeStill(AdvStillWork& still, float seconds)
{
    // Dropping the key lets a script create a new still under it while the old one is still fading
    // out.
    still.key = -1;
    if (still.kind == kAdvStillPicture)
        still.pictureState = kAdvStillPictFading;
    else
        still.animState = kAdvStillAnimFading;
    if (seconds > 0.0f)
        ramp(still, kAdvStillOpacity).move(0.0f, seconds);
    else
        advStillTasks()->killTask(still.task);
}

bool loading(const AdvStillWork& still)
{
    // Fading counts as loading too, so advStillBusy stays true until a removed still is gone.
    return (still.pictureState != kAdvStillPictIdle && still.pictureState != kAdvStillPictShown) ||
           (still.animState != kAdvStillAnimNone && still.animState != kAdvStillAnimShown);
}

// After an anchor command at once on an animated still, the placement sees no anchor change.
void anchorTaken(AdvStillWork& still, float seconds)
{
    if (still.kind == kAdvStillAnimation && seconds <= 0.0f) {
        still.lastAnchor[0] = ramp(still, kAdvStillAnchorX).current;
        still.lastAnchor[1] = ramp(still, kAdvStillAnchorY).current;
    }
}

} // namespace

AdvStillWork* advStillFind(std::int32_t key) { return advFindRecord<AdvStillWork>(kAdvSlotStill, key); }

void advStillDraw(AdvStillWork& still)
{
    if (still.kind == kAdvStillPicture && (still.sprite.texture == nullptr || still.pictureState < kAdvStillPictShown))
        return;
    if (still.kind == kAdvStillAnimation && (still.animFlags & kAdvStillReady) == 0)
        return;
    advBeginDoubleSpace();
    gptSetPrimShader(0);
    gptSetCullMode(0);
    if (still.kind == kAdvStillPicture) {
        // The tint goes on a copy, which leaves the record's sprite as pictureStep set it.
        SpriteDrawParam sprite = still.sprite;
        sprite.r = still.colour[0];
        sprite.g = still.colour[1];
        sprite.b = still.colour[2];
        sprite.a = ramp(still, kAdvStillOpacity).current;
        // Only the ramp position is multiplied: for picture 701 a position of 100 and a motion of
        // 5 draw at 405.
        const float times = still.picture == kLargePicture ? 4.0f : 1.0f;
        gptDrawSprite(&sprite, times * ramp(still, kAdvStillPosX).current + still.motion.a.output,
                      times * ramp(still, kAdvStillPosY).current + still.motion.b.output, 0.0f);
    } else {
        maWorkDraw(&still.player, still.player.faceKey, kAdvSpaceWidth, kAdvSpaceHeight);
    }
    advEndDoubleSpace();
}

// The depth and factor ramps and the motions are not asked, so a still that only sways is not
// busy.
bool advStillBusy()
{
    bool busy = false;
    forEachStill([&](AdvStillWork& still) {
        for (AdvStillRamp n : {kAdvStillAnchorX, kAdvStillAnchorY, kAdvStillPosX, kAdvStillPosY, kAdvStillScaleX,
                               kAdvStillScaleY, kAdvStillOpacity})
            busy = busy || ramp(still, n).running();
        busy = busy || loading(still);
    });
    return busy;
}

// Reaches only the stills that exist at the time of the call.
void advStillSetFast(bool fast)
{
    forEachStill([&](AdvStillWork& still) {
        if (fast)
            still.flags |= kAdvStillFast;
        else
            still.flags &= ~kAdvStillFast;
    });
}

// Only the still with key 0 can be a motion target. The result is -1 without a manager and 0 when
// there is no such still or no room in the output.
int advStillMotionTargets(AdvMotionTarget* out, int capacity)
{
    if (!managerReady())
        return -1;
    AdvStillWork* still = advStillFind(0);
    if (still == nullptr || capacity < 1)
        return 0;
    out[0] = {&still->motion, 0.0f, 0.0f, &still->animFlags};
    return 1;
}

// Argument 10 is the duration for every timed command. Creation and removal are handled before the
// lookup; the other commands need an existing still and are dropped without one. Anchor commands
// leave the switch by break to reach anchorTaken, the rest return directly.
int advOpStill(Stcm2Vm* vm)
{
    if (!advHasResource() || !managerReady())
        return kDone;
    const std::int32_t key = stcm2GetArgInt(vm, 0);
    const std::int32_t command = stcm2GetArgInt(vm, 1);
    const auto f = [vm](int n) { return stcm2GetArgFloat(vm, n); };
    const float seconds = f(10);
    if (command == 0) {
        createStill(key, stcm2GetArgInt(vm, 2), static_cast<std::uint32_t>(stcm2GetArgInt(vm, 3)),
                    stcm2GetArgInt(vm, 4) != 0);
        return kDone;
    }
    if (command == -1) {
        if (key >= 0) {
            if (AdvStillWork* still = advStillFind(key))
                removeStill(*still, seconds);
            return kDone;
        }
        // The stills are collected first because removeStill may kill a task at once, which must
        // not happen while the manager's records are being walked.
        std::vector<AdvStillWork*> all;
        forEachStill([&](AdvStillWork& still) { all.push_back(&still); });
        for (AdvStillWork* still : all)
            removeStill(*still, seconds);
        return kDone;
    }
    AdvStillWork* still = advStillFind(key);
    if (still == nullptr) {
        if (command == 1)
            diagPrint("createAdvStill Not Ready\n");
        return kDone;
    }
    AdvStillWork& s = *still;
    const auto move = [&](AdvStillRamp n, float to) { ramp(s, n).move(to, seconds); };
    switch (command) {
    case 1: {
        // The script is held here until loading settles. A still whose load failed ends meanwhile,
        // and the next call then finds none and goes on.
        if (loading(s))
            return kAgain;
        const std::uint32_t number = s.kind == kAdvStillPicture ? s.picture : s.animation;
        if (number != 0)
            dbSetCgFlagOnById(number);
        move(kAdvStillOpacity, 1.0f);
        return kDone;
    }
    case 10:
        for (AdvStillRamp n : {kAdvStillPosX, kAdvStillPosY, kAdvStillPosZ, kAdvStillAnchorX, kAdvStillAnchorY})
            ramp(s, n).set(0.0f);
        for (AdvStillRamp n : {kAdvStillScaleX, kAdvStillScaleY, kAdvStillOpacity})
            ramp(s, n).set(1.0f);
        return kDone;
    case 20:
        if (s.kind == kAdvStillAnimation)
            maWorkSetAnimation(&s.player, stcm2GetArgInt(vm, 2));
        return kDone;
    case 100:
        move(kAdvStillPosX, f(6));
        move(kAdvStillPosY, f(7));
        return kDone;
    case 101:
        move(kAdvStillPosX, f(6));
        return kDone;
    case 102:
        move(kAdvStillPosY, f(6));
        return kDone;
    case 111:
        // The argument is a fraction of half the space: 0.5 gives 3840 / 2 * 0.5 = 960, and
        // command 112 turns it into 540 vertically.
        move(kAdvStillPosX, kAdvSpaceWidth / 2.0f * f(6));
        return kDone;
    case 112:
        move(kAdvStillPosY, kAdvSpaceHeight / 2.0f * f(6));
        return kDone;
    case 300:
        move(kAdvStillScaleX, f(6));
        move(kAdvStillScaleY, f(7));
        return kDone;
    case 400:
        move(kAdvStillAnchorX, f(6));
        move(kAdvStillAnchorY, f(7));
        break;
    case 401:
        move(kAdvStillAnchorX, f(6));
        break;
    case 402:
        move(kAdvStillAnchorY, f(6));
        break;
    case 410:
        if (s.kind == kAdvStillPicture) {
            s.sprite.pivotX = s.sprite.width / 2.0f;
            s.sprite.pivotY = s.sprite.height / 2.0f;
        } else {
            // The anchor goes to the middle: an extent 2048 wide gives 1024.
            move(kAdvStillAnchorX, s.extent[2] / 2.0f);
            move(kAdvStillAnchorY, s.extent[3] / 2.0f);
        }
        break;
    case 411:
        if (s.kind == kAdvStillPicture)
            s.sprite.pivotX = s.sprite.width * f(6);
        else
            move(kAdvStillAnchorX, s.extent[2] * f(6));
        break;
    case 422:
        if (s.kind == kAdvStillPicture)
            s.sprite.pivotY = s.sprite.height * f(6);
        else
            move(kAdvStillAnchorY, s.extent[3] * f(6));
        break;
    case 420:
        // Relative move from the present value, not from a running ramp's target: 300 with -50
        // heads for 250. A zero leaves that axis and its running move alone.
        if (f(6) != 0.0f)
            move(kAdvStillAnchorX, ramp(s, kAdvStillAnchorX).current + f(6));
        if (f(7) != 0.0f)
            move(kAdvStillAnchorY, ramp(s, kAdvStillAnchorY).current + f(7));
        break;
    case 500:
        move(kAdvStillFactor1, f(6));
        move(kAdvStillFactor2, f(7));
        move(kAdvStillFactor3, f(8));
        return kDone;
    case 600:
        move(kAdvStillOpacity, f(6));
        return kDone;
    case 700: {
        // The old values are read before any move starts, since the new position depends on them.
        // It shifts by as much as the anchor: an anchor going from 100 to 300 takes a position of
        // 500 to 700.
        const float ax = ramp(s, kAdvStillAnchorX).current, ay = ramp(s, kAdvStillAnchorY).current;
        const float px = ramp(s, kAdvStillPosX).current, py = ramp(s, kAdvStillPosY).current;
        move(kAdvStillAnchorX, f(6));
        move(kAdvStillAnchorY, f(7));
        move(kAdvStillPosX, px + f(6) - ax);
        move(kAdvStillPosY, py + f(7) - ay);
        move(kAdvStillScaleX, f(8));
        move(kAdvStillScaleY, f(9));
        return kDone;
    }
    default:
        return kDone;
    }
    // A timed anchor move is left to animationPlace, which compensates for it frame by frame.
    anchorTaken(s, seconds);
    return kDone;
}
