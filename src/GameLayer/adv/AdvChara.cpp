/*
 * Runs an event scene's characters, each a task whose ADV_CHARA is a still picture or an MA
 * animation. Opcodes 3100 and 3105 reach charaCommand(), which inserts characters, sets their
 * ramps or changes their pose; charaStep() carries this out each frame. The manager task lets new
 * characters load one after another. Drawing is apart from stepping: draw tasks in the screen pass
 * hold a plain pointer to the ADV_CHARA and must be killed or repointed before it is freed. The
 * task type marks a character as on stage or leaving, so an old and new pose can share a key.
 */
#include "GameLayer/adv/AdvChara.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "GameLayer/adv/AdvManagers.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"

namespace {

constexpr int kAdvCharaDone = kStcm2Advance;
constexpr int kAdvCharaAgain = kStcm2Yield;

// Task types. A leaving character is still a child of the manager, but lookups for characters on
// stage pass over it, which frees its key for a new one.
constexpr std::int32_t kOnStage = 0;
constexpr std::int32_t kLeavingType = 1;
constexpr std::int32_t kAdvCharaDrawPriority = 140;
constexpr std::int32_t kAdvCharaPictureArchive = 2;
constexpr std::int32_t kMaArchive = 7;
constexpr std::int32_t kMaPriority = 1;
constexpr float kScreenWidth = 1920.0f;
constexpr float kScreenHeight = 1080.0f;
constexpr float kEntranceSeconds = 0.25f;
constexpr float kSlotLean = 0.35f;
constexpr float kStepsPerSecond = 60.0f;
// Faces drawn in place of others: pose value / 100 and the face key.
constexpr std::int32_t kSwappedFacePose = 60103;
// The event-character record: its key, and the two integer offsets of an
// animated character's placement.
constexpr std::uint32_t kEventCharaKey = 0, kEventCharaOffsetX = 24, kEventCharaOffsetY = 28;

struct AdvCharaManageWork {
    Task* task;
    Task* draw2D; // "AdvCharaManage-Draw2D" in the screen pass; null without one
};

TaskManager* taskManager() { return TaskRoots::manager; }

Task* advCharaManagerTask() { return advGetManagerTask(kAdvSlotChara); }

AdvCharaManageWork* advCharaManagerWork()
{
    Task* task = advCharaManagerTask();
    return task != nullptr ? static_cast<AdvCharaManageWork*>(taskManager()->getTaskData(task)) : nullptr;
}

ADV_CHARA* charaOf(const Task* task)
{
    return task != nullptr ? static_cast<ADV_CHARA*>(taskManager()->getTaskData(task)) : nullptr;
}

// Visits the characters in child order, leaving ones included, and skips a child without data. The
// count is taken before the loop, so f must not create or kill characters; hide() and
// advOpCharaAll() collect them first and act afterwards.
template <typename F>
void forEachChara(F&& f)
{
    Task* manager = advCharaManagerTask();
    if (manager == nullptr)
        return;
    const int count = taskManager()->getChildCount(manager);
    for (int i = 0; i < count; ++i)
        if (ADV_CHARA* chara = charaOf(taskManager()->getChild(manager, i)))
            f(*chara);
}

bool onStage(const ADV_CHARA& chara) { return taskManager()->getTaskType(chara.task) == kOnStage; }

bool animationLoaded(std::int8_t state)
{
    // A failed load counts as loaded: otherwise a missing file would hold up the loading queue and
    // the waits on this character.
    return state == kAdvAnimNone || state == kAdvAnimRunning || state == kAdvAnimFailed;
}
// Idle is also where pictureStep() puts a picture whose load failed, for the same reason.
bool pictureLoaded(std::int8_t state) { return state == kAdvPictIdle || state == kAdvPictShown; }

// ---- drawing ------------------------------------------------------------------------------------

std::int32_t emptyDrawProc(TaskManager*, std::int32_t, Task*) { return kTaskResultContinue; }

std::int32_t advCharaDrawTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    if (phase == kTaskPhaseExecute)
        if (auto* chara = static_cast<ADV_CHARA*>(manager->getTaskData(task)))
            advCharaDraw(*chara);
    return kTaskResultContinue;
}

Task* newDrawTask(ADV_CHARA& chara)
{
    AdvCharaManageWork* work = advCharaManagerWork();
    // Without the screen pass there is no parent for the draw task; the character then runs
    // undrawn.
    if (work == nullptr || work->draw2D == nullptr)
        return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "Chara_%d-Draw2D", chara.id);
    // No create or destroy calls are asked for, as the task owns nothing: its data is the
    // character's own record.
    return taskManager()->createTask(work->draw2D, kTaskCreateNoCreateCall | kTaskCreateNoDestroyCall, name, 0, 0,
                                     advCharaDrawTaskProc, &chara);
}

void killTask(Task*& task)
{
    if (task != nullptr)
        taskManager()->killTask(task);
    task = nullptr;
}

// ---- the character's frame ------------------------------------------------------------------

// The integer offsets of the event-character record with the key.
void eventCharaOffsets(std::int32_t key, std::int32_t& ox, std::int32_t& oy)
{
    // The offsets stay 0 when no record has the key; with duplicates the first one counts.
    ox = oy = 0;
    const std::uint32_t count = dbGetEventCharaCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = dbGetEventCharaData(i);
        if (record == nullptr || static_cast<std::int32_t>(bytes::load_le32(record + kEventCharaKey)) != key)
            continue;
        ox = static_cast<std::int32_t>(bytes::load_le32(record + kEventCharaOffsetX));
        oy = static_cast<std::int32_t>(bytes::load_le32(record + kEventCharaOffsetY));
        return;
    }
}

void maFolder(const ADV_CHARA& chara, char (&folder)[32])
{
    // Character and body in one number, the body taking the last four digits: character 1 with
    // body 2034 gives 12034 and the folder /MA/S/012034.
    const std::int32_t number = chara.characterNumber * 10000 + chara.bodyNumber;
    if (number == 0)
        std::snprintf(folder, sizeof folder, "MA/S");
    else
        std::snprintf(folder, sizeof folder, "/MA/S/%06u", static_cast<std::uint32_t>(number));
}

// The ramp serves as a timer: animationStep() asks just whether it has finished, which takes a
// random 3 to 5 seconds.
void startBlink(ADV_CHARA& chara) { chara.blink.begin(0.0f, 2.0f, mgsRandFloat(3.0f, 5.0f)); }

// Takes the animation through its load (main.MA, then the textures, then the wait until the player
// is ready) and afterwards runs its blinks and mouth shapes. A load that cannot start, or a player
// that reports a negative state, ends in kAdvAnimFailed, which no case here leaves.
void animationStep(ADV_CHARA& chara)
{
    MaWorkPlayer& player = chara.player;
    char folder[32];
    switch (chara.animState) {
    case kAdvAnimWaitPose:
        if (chara.poseCode != 0)
            chara.animState = kAdvAnimLoad;
        break;
    case kAdvAnimLoad: {
        maFolder(chara, folder);
        char path[48];
        std::snprintf(path, sizeof path, "%s/main.MA", folder);
        chara.animState = maWorkLoadFile(&player, kMaArchive, path, kMaPriority) ? kAdvAnimTextures : kAdvAnimFailed;
        break;
    }
    case kAdvAnimTextures:
        // The textures are requested once the instance exists. Until then a negative maWorkReady()
        // tells a failed load from one still running.
        if (player.instance != nullptr) {
            maFolder(chara, folder);
            maWorkLoadTextures(&player, kMaArchive, folder, kMaPriority);
            chara.animState = kAdvAnimWaitReady;
        } else if (maWorkReady(&player) < 0) {
            chara.animState = kAdvAnimFailed; // the load ended without an animation
        }
        break;
    case kAdvAnimWaitReady: {
        const int ready = maWorkReady(&player);
        if (ready < 0) {
            chara.animState = kAdvAnimFailed;
        } else if (ready > 0) {
            // The last two digits of the pose code are the face: 1203405 selects face 5.
            chara.faceKey = chara.poseCode % 100;
            maWorkSelectFaceKey(&player, chara.faceKey);
            player.scale[0] = player.scale[1] = 1.0f;
            // A starting position; advCharaPlace() replaces it later in the same frame unless the
            // character is frozen.
            player.position[0] = 960.0f;
            player.position[1] = 540.0f;
            maWorkSetAnimation(&player, kAdvCharaIdle);
            startBlink(chara);
            chara.animState = kAdvAnimRunning;
        }
        break;
    }
    case kAdvAnimRunning:
        chara.blink.advance();
        if (chara.blink.finished()) {
            maWorkSetAnimation(&player, kAdvCharaBlink);
            startBlink(chara);
        }
        advMouthStep(chara.mouth);
        if (chara.mouth.clip != nullptr && chara.mouth.state != kAdvMouthIdle)
            maWorkSetAnimation(&player, chara.mouth.shape);
        break;
    default:
        break;
    }
}

void pictureStep(ADV_CHARA& chara)
{
    AdvCharaPictureWork& picture = chara.picture;
    if (picture.state == kAdvPictLoad) {
        char path[48];
        std::snprintf(path, sizeof path, "/EVENT/CHARA/PICT/%06u.tid", picture.number);
        picture.texture = gptCreateTextureLoadTid(kAdvCharaPictureArchive, path, path, 0, 0, 0);
        // Without a texture the picture goes idle: the character counts as loaded, but
        // advCharaDraw() shows nothing.
        picture.state = picture.texture != nullptr ? kAdvPictWait : kAdvPictIdle;
    } else if (picture.state == kAdvPictWait) {
        const int ready = checkAdvTexture(picture.texture);
        if (ready > 0) {
            const auto w = static_cast<float>(picture.texture->low.width);
            const auto h = static_cast<float>(picture.texture->low.height);
            spriteDrawParamInit(&picture.sprite, w, h);
            spriteDrawParamSetTexture(&picture.sprite, picture.texture, 0, 0, 0, 0);
            picture.sprite.pivotX = w * 0.5f;
            picture.sprite.pivotY = h * 0.5f;
            picture.state = kAdvPictShown;
        } else if (ready < 0) {
            picture.state = kAdvPictIdle;
        }
    }
}

} // namespace

// Turns the ramps into what the next drawing uses. A picture takes just its colour and opacity
// here, as advCharaDraw() reads its position straight from the ramps.
void advCharaPlace(ADV_CHARA& chara)
{
    if (chara.kind == kAdvCharaPicture) {
        chara.picture.colour[0] = chara.red.current;
        chara.picture.colour[1] = chara.green.current;
        chara.picture.colour[2] = chara.blue.current;
        chara.picture.colour[3] = chara.opacity.current;
        return;
    }
    const float s = 2.0f * chara.scale.current;
    std::int32_t ox = 0, oy = 0;
    // The key drops the last three digits (the face and the body's last digit) and ends in 0: pose
    // 1203405 looks up 12030.
    eventCharaOffsets(chara.poseCode / 1000 * 10, ox, oy);
    MaWorkPlayer& player = chara.player;
    // Example with x at 960, y at 0, scale 0.5 (so s is 1), no shake and no offsets: 960 - 1 *
    // (400 - 0) = 560 across, and 2 * (0 - 1 * (100 - 0)) = -200 down.
    player.position[0] = chara.motion.a.output + chara.x.current - s * (400.0f - static_cast<float>(ox));
    player.position[1] = 2.0f * (chara.motion.b.output + chara.y.current - s * (100.0f - static_cast<float>(oy)));
    player.alpha = chara.opacity.current;
    player.colour[0] = chara.red.current;
    player.colour[1] = chara.green.current;
    player.colour[2] = chara.blue.current;
}

namespace {

void advanceRamps(ADV_CHARA& chara)
{
    for (AdvRamp* ramp : {&chara.x, &chara.y, &chara.scale, &chara.red, &chara.green, &chara.blue, &chara.opacity,
                          &chara.leanRamp, &chara.dim}) {
        // Fast mode jumps to the target instead of shortening the time, so a ramp stands at its
        // end in the first frame that sees the flag.
        if ((chara.flags & kAdvCharaFast) != 0)
            ramp->set(ramp->target);
        ramp->advance();
    }
    // Pausing the shake holds both of its channels while the ramps go on.
    if ((chara.flags & kAdvCharaShakePaused) == 0) {
        chara.motion.a.step();
        chara.motion.b.step();
    }
}

// Releases the picture or the animation from waiting for its turn. Other states are left alone, so
// it can be called again in each loading frame.
void takeTurn(ADV_CHARA& chara)
{
    if (chara.picture.state == kAdvPictWaitTurn)
        chara.picture.state = kAdvPictLoad;
    if (chara.animState == kAdvAnimWaitTurn)
        chara.animState = kAdvAnimWaitPose;
}

bool loaded(const ADV_CHARA& chara) { return pictureLoaded(chara.picture.state) && animationLoaded(chara.animState); }

// One frame; true when the character has ended.
bool charaStep(ADV_CHARA& chara)
{
    animationStep(chara);
    if (chara.player.instance != nullptr)
        maUpdate(chara.player.instance);
    pictureStep(chara);
    // A frozen character still loads and animates, but its place, ramps and phase hold.
    // advCharaPoseChange() uses this to keep the old pose as it stood until the new one can
    // replace it.
    if ((chara.flags & kAdvCharaFrozen) != 0)
        return false;
    // The placement comes before the ramps advance, so it uses the values reached in the frame
    // before.
    advCharaPlace(chara);
    // Ramps stand still during loading, so that a fade or move is not spent before there is
    // something to see.
    if (loaded(chara))
        advanceRamps(chara);
    // The manager moves a character from created to start loading; this switch takes it on through
    // loading and fading in to on stage. Leaving is set by advCharaLeave(), and its end returns
    // true, which ends the task.
    switch (chara.phase) {
    case kAdvCharaStartLoading:
        takeTurn(chara);
        chara.phase = kAdvCharaLoading;
        break;
    case kAdvCharaLoading:
        takeTurn(chara);
        if (loaded(chara))
            chara.phase = kAdvCharaFadingIn;
        break;
    case kAdvCharaFadingIn:
        if (chara.opacity.finished())
            chara.phase = kAdvCharaOnStage;
        break;
    case kAdvCharaLeaving:
        // The four ramps may have been given different times, so the slowest decides.
        if (chara.x.finished() && chara.y.finished() && chara.opacity.finished() && chara.leanRamp.finished()) {
            chara.phase = kAdvCharaEnded;
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void releaseChara(ADV_CHARA& chara)
{
    // The draw tasks go first because they point at this record.
    killTask(chara.drawTask);
    killTask(chara.oldDrawTask);
    maWorkRelease(&chara.player);
    advMouthReset(chara.mouth);
    if (chara.picture.texture != nullptr)
        gptReleaseTexture(chara.picture.texture);
    chara.picture.texture = nullptr;
    // A pose change that still points at this record forgets it.
    forEachChara([&chara](ADV_CHARA& other) {
        if (other.poseFrom == &chara)
            other.poseFrom = nullptr;
    });
}

std::int32_t charaTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* chara = static_cast<ADV_CHARA*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        chara = static_cast<ADV_CHARA*>(GameMemory::allocInterfaceTop(sizeof(ADV_CHARA), manager->getTaskName(task)));
        if (chara == nullptr)
            return kTaskResultEnd;
        *chara = ADV_CHARA{};
        chara->task = task;
        manager->setTaskData(task, chara);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (chara != nullptr) {
            // With its data cleared first, this character is passed over by the forEachChara() in
            // releaseChara().
            manager->setTaskData(task, nullptr);
            releaseChara(*chara);
            GameMemory::freeInterface(chara);
        }
        return kTaskResultContinue;
    default:
        if (chara == nullptr)
            return kTaskResultEnd;
        return charaStep(*chara) ? kTaskResultEnd : kTaskResultContinue;
    }
}

// Transform and states of a new character.
void initChara(ADV_CHARA& chara, std::int32_t key, std::int32_t kind)
{
    chara.id = key;
    chara.kind = static_cast<std::int8_t>(kind);
    chara.x.set(0.0f);
    chara.y.set(0.0f);
    // 0.5 stands for natural size, since placing and drawing both double it.
    chara.scale.set(0.5f);
    chara.red.set(1.0f);
    chara.green.set(1.0f);
    chara.blue.set(1.0f);
    chara.opacity.set(0.0f);
    chara.bodyAnimation = -1;
    maWorkReset(&chara.player);
    advMouthReset(chara.mouth);
    chara.phase = kAdvCharaCreated;
    // The draw task exists from now on but shows nothing until kAdvCharaShown is set.
    chara.drawTask = newDrawTask(chara);
}

bool busyTest(const ADV_CHARA& chara)
{
    return !pictureLoaded(chara.picture.state) || !animationLoaded(chara.animState);
}

} // namespace

void advCharaDraw(ADV_CHARA& chara)
{
    if ((chara.flags & kAdvCharaShown) == 0)
        return;
    gptSetDefaultScreenSpace();
    gptSetPrimShader(kGptBlendMix);
    gptSetCullMode(0);
    if (chara.kind == kAdvCharaPicture) {
        if (chara.picture.state != kAdvPictShown)
            return;
        SpriteDrawParam sprite = chara.picture.sprite;
        sprite.pivotY = sprite.height;
        sprite.r = chara.picture.colour[0];
        sprite.g = chara.picture.colour[1];
        sprite.b = chara.picture.colour[2];
        sprite.a = chara.picture.colour[3];
        // With the pivot at the foot of the picture and y at 0, its lower edge stands on 1080, the
        // bottom of the screen. The shake in chara.motion is not added to pictures.
        gptDrawSprite(&sprite, chara.x.current, kScreenHeight + chara.y.current, 0.0f);
        return;
    }
    if (chara.animState != kAdvAnimRunning || chara.opacity.current <= 0.0f)
        return;
    MaWorkPlayer& player = chara.player;
    player.scale[0] = player.scale[1] = chara.scale.current;
    std::int32_t face = chara.faceKey;
    // This changes the drawn key alone; faceKey keeps 16. Example: pose 6010316 / 100 is 60103, so
    // face 16 is drawn as 15.
    if (chara.poseCode / 100 == kSwappedFacePose && face == 16)
        face = 15;
    player.scale[0] *= 2.0f;
    player.scale[1] *= 2.0f;
    maWorkDraw(&player, face);
}

float advCharaSlotX(std::int32_t slot)
{
    switch (slot) {
    case 0:
        return 960.0f;
    case 1:
        return 600.0f;
    case 2:
        return 1320.0f;
    default:
        // Slots 3 to 19 form a grid 120 apart: 3 is at 0, 11 at 960 and 19 at 1920. Any other
        // number falls back to the centre.
        return slot >= 3 && slot <= 19 ? static_cast<float>(slot - 3) * 120.0f : 960.0f;
    }
}

ADV_CHARA* advCharaFind(std::int32_t id, bool leaving)
{
    ADV_CHARA* found = nullptr;
    forEachChara([&](ADV_CHARA& chara) {
        // The first match in child order wins; with leaving set, characters on their way out are
        // found too.
        if (found == nullptr && chara.id == id && (leaving || onStage(chara)))
            found = &chara;
    });
    return found;
}

int advCharaCount()
{
    int count = 0;
    forEachChara([&count](ADV_CHARA&) { ++count; });
    return count;
}

// Counts as advCharaCount() does, leaving characters included; null when n is out of range.
ADV_CHARA* advCharaAt(int n)
{
    ADV_CHARA* found = nullptr;
    int i = 0;
    forEachChara([&](ADV_CHARA& chara) {
        if (i++ == n)
            found = &chara;
    });
    return found;
}

ADV_CHARA* insertAdvCharacterManage(std::int32_t key, std::int32_t kind, std::uint32_t number)
{
    Task* manager = advCharaManagerTask();
    // A key still on stage is refused, so whoever replaces a character has to mark the old one as
    // leaving first.
    if (manager == nullptr || advCharaFind(key) != nullptr)
        return nullptr;
    char name[48];
    if (kind == kAdvCharaAnimation)
        std::snprintf(name, sizeof name, "%s_%d_%d", "AdvCharaMa", key, static_cast<std::int32_t>(number));
    else
        std::snprintf(name, sizeof name, "AdvCharaPict_%d_%u", key, number);
    Task* task = taskManager()->createTask(manager, kTaskCreateUnique, name, kOnStage, 0, charaTaskProc, nullptr);
    if (task == nullptr) {
        diagPrint("Err insertAdvCharacterManage CreateTask Miss[%s]\n", name);
        return nullptr;
    }
    ADV_CHARA* chara = charaOf(task);
    // The create phase allocates the record, so a task without one is of no use and is removed.
    if (chara == nullptr) {
        diagPrint("Err insertAdvCharacterManage ADV_CHARA Miss[%s]\n", name);
        taskManager()->killTask(task);
        return nullptr;
    }
    initChara(*chara, key, kind);
    if (kind == kAdvCharaAnimation) {
        chara->poseCode = static_cast<std::int32_t>(number);
        // Example: 1203405 is character 1, body 2034 and face 5. The face is taken later, once the
        // animation is ready.
        chara->characterNumber = chara->poseCode / 1000000;
        chara->bodyNumber = chara->poseCode % 1000000 / 100;
        // Nothing loads until takeTurn() moves this state on, after the manager has given the
        // character its turn.
        chara->animState = kAdvAnimWaitTurn;
    } else {
        chara->picture.number = number;
        chara->picture.state = kAdvPictWaitTurn;
    }
    return chara;
}

void advCharaShow(ADV_CHARA* chara, std::int32_t slot, std::int32_t entrance, float seconds)
{
    if (chara == nullptr)
        return;
    if (entrance == 0)
        seconds = 0.0f;
    const float slotX = advCharaSlotX(slot);
    // Two digits each: the last two are across (1 from the left edge, 2 from the right), the two
    // before them down (1 from above, 2 from below). Entrance 201 starts at x 0, y 1080; one with
    // neither, such as 3, fades in at its slot.
    const std::int32_t across = entrance % 100, down = entrance / 100 % 100;
    const float startX = across == 1 ? 0.0f : across == 2 ? kScreenWidth : slotX;
    const float startY = down == 1 ? -kScreenHeight : down == 2 ? kScreenHeight : 0.0f;
    chara->opacity.move(1.0f, seconds);
    chara->y.set(0.0f);
    chara->x.begin(startX, slotX, seconds);
    chara->y.begin(startY, 0.0f, seconds);
    chara->lean = slot == 1 ? -kSlotLean : slot == 2 ? kSlotLean : 0.0f;
    chara->flags |= kAdvCharaShown;
}

void advCharaLeave(ADV_CHARA* chara, std::int32_t exit, float seconds)
{
    if (chara == nullptr)
        return;
    if (seconds <= 0.0f) {
        // The record goes with the task, so the caller must not use chara after this.
        taskManager()->killTask(chara->task);
        return;
    }
    chara->opacity.move(0.0f, seconds);
    // Read like the entrance codes of advCharaShow(). With neither direction the character just
    // fades where it stands.
    const std::int32_t across = exit % 100, down = exit / 100 % 100;
    if (across == 1 || across == 2)
        chara->x.move(across == 1 ? 0.0f : kScreenWidth, seconds);
    if (down == 1 || down == 2)
        chara->y.move(down == 1 ? -kScreenHeight : kScreenHeight, seconds);
    chara->phase = kAdvCharaLeaving;
    // From here on the key is free for a new character, while charaStep() finishes the exit and
    // ends the task.
    taskManager()->setTaskType(chara->task, kLeavingType);
}

bool advCharaLoading(const ADV_CHARA* chara) { return chara != nullptr && busyTest(*chara); }

void advCharaSetExpression(ADV_CHARA* chara, std::int32_t code)
{
    if (chara == nullptr || chara->kind != kAdvCharaAnimation)
        return;
    // poseCode keeps its old face digits; faceKey is what the drawing goes by.
    chara->faceKey = code % 1000000 % 100;
    maWorkSelectFaceKey(&chara->player, chara->faceKey);
}

// Has to be called each frame until it returns true. The progress lives in the characters: the
// first call inserts a new one under the key with poseStep 2, and as the old one is then marked as
// leaving, later calls find the new one, which goes through step 3 back to 0. A key without an
// animated character is done at once.
bool advCharaPoseChange(std::int32_t key, std::int32_t code)
{
    ADV_CHARA* chara = advCharaFind(key);
    if (chara == nullptr || chara->kind != kAdvCharaAnimation)
        return true;
    if (chara->poseStep == 0) {
        if (code == chara->poseCode || code == 0)
            return true;
        // The same body needs no new load: from 1203405 to 1203407 both bodies are 2034, so just
        // face 7 is selected.
        if (code % 1000000 / 100 == chara->poseCode % 1000000 / 100) {
            advCharaSetExpression(chara, code);
            return true;
        }
        // The type has to change before the insert, which refuses a key still on stage. If the
        // insert fails, both the type and the freeze are undone and the old pose stays.
        taskManager()->setTaskType(chara->task, kLeavingType);
        chara->flags |= kAdvCharaFrozen;
        ADV_CHARA* next = insertAdvCharacterManage(key, kAdvCharaAnimation, static_cast<std::uint32_t>(code));
        if (next == nullptr) {
            taskManager()->setTaskType(chara->task, kOnStage);
            chara->flags &= static_cast<std::uint8_t>(~kAdvCharaFrozen);
            return true;
        }
        // The new pose stands where the old one stood, as it stood.
        next->opacity.set(1.0f);
        next->motion = chara->motion;
        next->x = chara->x;
        next->y = chara->y;
        next->scale = chara->scale;
        next->red = chara->red;
        next->green = chara->green;
        next->blue = chara->blue;
        next->lean = chara->lean;
        next->leanRamp = chara->leanRamp;
        // kAdvCharaShown is not carried over, so the new pose stays undrawn while it loads.
        next->flags |= chara->flags & kAdvCharaFast;
        next->poseFrom = chara;
        next->poseStep = 2;
        return false;
    }
    if (chara->poseStep == 2) {
        // Until the new pose has loaded and come on stage, the frozen old one stays in view.
        if (chara->phase != kAdvCharaEnded && chara->phase != kAdvCharaOnStage)
            return false;
        ADV_CHARA* old = chara->poseFrom;
        // The new pose takes over the old one's draw task, and with it the place in the draw
        // order. The old pointer is cleared because releaseChara() would otherwise kill a task now
        // in use. If the old character is already gone, the new one keeps its own draw task.
        if (old != nullptr && old->drawTask != nullptr) {
            killTask(chara->drawTask);
            killTask(chara->oldDrawTask);
            chara->drawTask = old->drawTask;
            taskManager()->setTaskData(chara->drawTask, chara);
            chara->flags |= kAdvCharaShown;
            old->drawTask = nullptr;
        }
        // Lifts the freeze from all characters, even one set by command 10.
        forEachChara([](ADV_CHARA& c) { c.flags &= static_cast<std::uint8_t>(~kAdvCharaFrozen); });
        chara->poseStep = 3;
        return false;
    }
    chara->flags |= kAdvCharaShown;
    // The replaced pose is drawn no more: it ends rather than wait for the hub.
    if (chara->poseFrom != nullptr)
        taskManager()->killTask(chara->poseFrom->task);
    chara->poseFrom = nullptr;
    chara->poseStep = 0;
    return true;
}

void advCharaBringToFront(ADV_CHARA* chara)
{
    if (chara == nullptr)
        return;
    // A leftover from an earlier call goes first, since one old draw task is all that can be
    // remembered. The present one lives on until advCharaDropOldDrawTask().
    killTask(chara->oldDrawTask);
    chara->oldDrawTask = chara->drawTask;
    chara->drawTask = newDrawTask(*chara);
}

void advCharaDropOldDrawTask(ADV_CHARA* chara)
{
    if (chara != nullptr)
        killTask(chara->oldDrawTask);
}

bool advCharaBusy()
{
    bool busy = false;
    forEachChara([&busy](ADV_CHARA& c) {
        // Moving colour, scale and dim ramps do not count as busy.
        busy = busy || c.x.running() || c.y.running() || c.opacity.running() || c.leanRamp.running() || busyTest(c) ||
               c.phase == kAdvCharaLeaving;
    });
    return busy;
}

// Stops or resumes the stepping of the characters. Their draw tasks hang under draw2D instead, and
// advCharaSetHidden() is the switch for those.
void advCharaSetActive(bool active)
{
    forEachChara([active](ADV_CHARA& c) {
        if (active)
            taskManager()->activateTask(c.task);
        else
            taskManager()->deactivateTask(c.task);
    });
}

// Marks the characters present now; one inserted later starts without the flag unless a pose
// change hands it on.
void advCharaSetFast(bool fast)
{
    forEachChara([fast](ADV_CHARA& c) {
        if (fast)
            c.flags |= kAdvCharaFast;
        else
            c.flags &= static_cast<std::uint8_t>(~kAdvCharaFast);
    });
}

void advCharaSetHidden(bool hidden)
{
    AdvCharaManageWork* work = advCharaManagerWork();
    if (work == nullptr || work->draw2D == nullptr)
        return;
    if (hidden)
        taskManager()->deactivateTask(work->draw2D);
    else
        taskManager()->activateTask(work->draw2D);
}

// Returns -1 without a manager, 0 without the character or room in out, and 1 when a target was
// written.
int advCharaMotionTargets(std::int32_t key, AdvMotionTarget* out, int capacity)
{
    if (advCharaManagerTask() == nullptr)
        return -1;
    ADV_CHARA* chara = advCharaFind(key);
    if (chara == nullptr || capacity < 1)
        return 0;
    out[0] = AdvMotionTarget{&chara->motion, 0.0f, 0.0f, nullptr};
    return 1;
}

// ---- opcodes 3100 and 3105 -------------------------------------------------------------------------

namespace {

// One command's arguments. For opcode 3100 they follow the character's id, for 3105 they start at
// argument 0.
struct CharaArgs {
    std::int32_t command;
    std::int32_t a, b, c, d;
    float e, f, g, h;
};

// Hide (-1): the first frame removes the effects that follow the character;
// later frames wait while it (any, for a negative id) still loads, then it
// (every character) leaves.
int hide(std::int32_t id, const CharaArgs& args, std::uint32_t& step)
{
    if (step == 0) {
        step = 1;
        return kAdvCharaAgain;
    }
    // Exit 0 and skipping both make the character leave at once.
    const float seconds = args.a == 0 || advIsSkipping() ? 0.0f : kEntranceSeconds;
    if (id < 0) {
        bool loading = false;
        forEachChara([&loading](ADV_CHARA& c) { loading = loading || busyTest(c); });
        if (loading)
            return kAdvCharaAgain;
        // Gathered first because advCharaLeave() may kill a task, which must not happen inside
        // forEachChara().
        std::vector<ADV_CHARA*> all;
        forEachChara([&all](ADV_CHARA& c) {
            if (onStage(c))
                all.push_back(&c);
        });
        for (ADV_CHARA* c : all)
            advCharaLeave(c, 0, seconds);
        return kAdvCharaDone;
    }
    ADV_CHARA* chara = advCharaFind(id);
    if (chara == nullptr)
        return kAdvCharaDone;
    if (busyTest(*chara))
        return kAdvCharaAgain;
    advCharaLeave(chara, args.a, seconds);
    return kAdvCharaDone;
}

void moveToSlot(ADV_CHARA& chara, std::int32_t slot, float speed, float seconds)
{
    const float slotX = advCharaSlotX(slot);
    const float lean = slot == 1 ? -kSlotLean : slot == 2 ? kSlotLean : 0.0f;
    // The ramp runs from the difference to 0, so lean plus ramp starts at the old lean: from slot
    // 1 to slot 2 the lean goes from -0.35 to 0.35 and the ramp starts at -0.7.
    const float from = chara.lean - lean;
    chara.lean = lean;
    // A speed above 0 drives the move; otherwise it takes the given seconds.
    if (speed > 0.0f) {
        chara.x.runToward(slotX, speed);
        chara.leanRamp.set(from);
        chara.leanRamp.runToward(0.0f, speed);
    } else {
        chara.x.move(slotX, seconds);
        chara.leanRamp.begin(from, 0.0f, seconds);
    }
}

// Example with flags 1 and bits 4: a mode above 0 gives 5, one below 0 leaves 1, and 0 gives 4.
// Mode 0 therefore also overwrites the shown, fast and frozen bits.
void applyFlags(ADV_CHARA& chara, std::int32_t bits, std::int32_t mode)
{
    const auto b = static_cast<std::uint8_t>(bits);
    if (mode > 0)
        chara.flags |= b;
    else if (mode < 0)
        chara.flags &= static_cast<std::uint8_t>(~b);
    else
        chara.flags = b;
}

int charaCommand(std::int32_t id, const CharaArgs& args, std::uint32_t& step)
{
    // These commands do not need one present character with the id; those in the second switch do
    // and are done at once without it.
    switch (args.command) {
    case 0:
        if (args.a == kAdvCharaPicture || args.a == kAdvCharaAnimation)
            insertAdvCharacterManage(id, args.a, static_cast<std::uint32_t>(args.b));
        return kAdvCharaDone;
    case -1:
        return hide(id, args, step);
    case 10:
        if (id < 0)
            forEachChara([&args](ADV_CHARA& c) { applyFlags(c, args.a, args.b); });
        else if (ADV_CHARA* chara = advCharaFind(id))
            applyFlags(*chara, args.a, args.b);
        return kAdvCharaDone;
    case 500:
        // A negative code becomes 0, which starts no change but still waits for one under way.
        return advCharaPoseChange(id, args.a < 0 ? 0 : args.a) ? kAdvCharaDone : kAdvCharaAgain;
    default:
        break;
    }
    ADV_CHARA* chara = advCharaFind(id);
    if (chara == nullptr)
        return kAdvCharaDone;
    switch (args.command) {
    case 1:
        // Asks again until the character has loaded and come on stage, so a script can insert and
        // show in successive commands.
        if (chara->phase != kAdvCharaEnded && chara->phase != kAdvCharaOnStage)
            return kAdvCharaAgain;
        advCharaShow(chara, args.a, args.b, advIsSkipping() ? 0.0f : kEntranceSeconds);
        return kAdvCharaDone;
    case 2:
        advCharaBringToFront(chara);
        return kAdvCharaDone;
    case 3:
        advCharaDropOldDrawTask(chara);
        return kAdvCharaDone;
    case 100:
        moveToSlot(*chara, args.a, args.e, args.f);
        return kAdvCharaDone;
    case 101:
        chara->x.move(args.e, args.f);
        return kAdvCharaDone;
    case 102:
        chara->y.move(args.e, args.f);
        return kAdvCharaDone;
    case 120:
        // A script value of 1 is natural size, held as 0.5.
        chara->scale.move(args.e * 0.5f, args.f);
        return kAdvCharaDone;
    case 131:
        // Colours come as 0 to 255: 255 gives 1.0, 51 gives 0.2, and a negative value counts as 0.
        chara->red.move(static_cast<float>(std::max(args.a, 0)) / 255.0f, args.e);
        chara->green.move(static_cast<float>(std::max(args.b, 0)) / 255.0f, args.e);
        chara->blue.move(static_cast<float>(std::max(args.c, 0)) / 255.0f, args.e);
        return kAdvCharaDone;
    case 132:
        chara->red.move(args.e, args.h);
        chara->green.move(args.f, args.h);
        chara->blue.move(args.g, args.h);
        return kAdvCharaDone;
    case 140:
        chara->opacity.move(args.e, args.f);
        return kAdvCharaDone;
    case 300:
    case 301:
        // While skipping no body animation is started; bodyAnimation then just takes what the
        // player already has.
        if (chara->kind == kAdvCharaAnimation && !advIsSkipping())
            maWorkSetBodyAnimation(&chara->player, args.a);
        chara->bodyAnimation = chara->player.bodyAnimation;
        return kAdvCharaDone;
    case 400:
        advCharaSetExpression(chara, args.a);
        return kAdvCharaDone;
    case 600:
        return advPlayLineVoice(chara, args.a) == 0 ? kAdvCharaAgain : kAdvCharaDone;
    default:
        return kAdvCharaDone;
    }
}

CharaArgs readArgs(Stcm2Vm* vm, int first)
{
    CharaArgs args{};
    args.command = stcm2GetArgInt(vm, first);
    args.a = stcm2GetArgInt(vm, first + 1);
    args.b = stcm2GetArgInt(vm, first + 2);
    args.c = stcm2GetArgInt(vm, first + 3);
    args.d = stcm2GetArgInt(vm, first + 4);
    args.e = stcm2GetArgFloat(vm, first + 5);
    args.f = stcm2GetArgFloat(vm, first + 6);
    args.g = stcm2GetArgFloat(vm, first + 7);
    args.h = stcm2GetArgFloat(vm, first + 8);
    return args;
}

bool haveManager() { return advHasResource() && advCharaManagerTask() != nullptr; }

} // namespace

int advOpChara(Stcm2Vm* vm)
{
    if (!haveManager())
        return kAdvCharaDone;
    return charaCommand(stcm2GetArgInt(vm, 0), readArgs(vm, 1), *stcm2GetStepWord(vm));
}

int advOpCharaAll(Stcm2Vm* vm)
{
    if (!haveManager())
        return kAdvCharaDone;
    const CharaArgs args = readArgs(vm, 0);
    std::vector<std::int32_t> ids;
    // The ids are gathered first because a command can kill characters or insert new ones.
    // Characters already leaving are not addressed.
    forEachChara([&ids](ADV_CHARA& c) {
        if (onStage(c))
            ids.push_back(c.id);
    });
    std::uint32_t& step = *stcm2GetStepWord(vm);
    int result = kAdvCharaDone;
    for (std::int32_t id : ids)
        result = charaCommand(id, args, step);
    return result;
}

std::int32_t advCharaManageTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* work = static_cast<AdvCharaManageWork*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        work = static_cast<AdvCharaManageWork*>(
            GameMemory::allocInterfaceTop(sizeof(AdvCharaManageWork), manager->getTaskName(task)));
        if (work == nullptr)
            return kTaskResultEnd;
        *work = AdvCharaManageWork{task, nullptr};
        // This task sits in the screen pass, not among the manager's children, so the destroy
        // phase has to kill it itself.
        work->draw2D = advCreateScreenDrawTask("AdvCharaManage-Draw2D", kAdvCharaDrawPriority, emptyDrawProc, work);
        manager->setTaskData(task, work);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (work != nullptr) {
            // The characters (child tasks) have ended before this call.
            if (work->draw2D != nullptr)
                manager->killTask(work->draw2D);
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(work);
        }
        return kTaskResultContinue;
    default: {
        if (work == nullptr)
            return kTaskResultContinue;
        // Characters load one at a time, in the order they came.
        bool loading = false;
        ADV_CHARA* next = nullptr;
        const int count = manager->getChildCount(task);
        for (int i = 0; i < count; ++i) {
            ADV_CHARA* chara = charaOf(manager->getChild(task, i));
            if (chara == nullptr)
                continue;
            // Fading in still counts as loading, so the next character starts once the one before
            // is on stage.
            loading = loading || chara->phase == kAdvCharaStartLoading || chara->phase == kAdvCharaLoading ||
                      chara->phase == kAdvCharaFadingIn;
            if (next == nullptr && chara->phase == kAdvCharaCreated)
                next = chara;
        }
        // Just the phase is set here; the character's own step then calls takeTurn(), and its load
        // starts.
        if (!loading && next != nullptr)
            next->phase = kAdvCharaStartLoading;
        return kTaskResultContinue;
    }
    }
}
