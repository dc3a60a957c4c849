// The scratch play's run: the start, the task "VxExecKosuri" and its load
// states, the play frame with its phases, clock, level, gauge zones and
// extreme mode, the voices and the result.
//
// Each frame (load state 100) the play frame reads: the pad (free mode),
// touch panel 0 (through the gestures), the frame factor and the frame's time
// stamp. It keeps: the view, the phase, the timers, score and level, the
// brushes of the picture's MA instance. It draws the picture through the
// picture matrix in the screen pass and answers the result once one is set.
#include "GameLayer/cards/Kosuri/KosuriPlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GameLayer/cards/BgEffect.h"
#include "GameLayer/cards/Kosuri/KosuriInternal.h"
#include "GameLayer/cards/ScreenRotate.h"
#include "GameLayer/cards/VxLayoutScreen.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/highend/loader/ResourceLoad.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/window/KeyGuide.h"

namespace {

constexpr const char* kPlayLayout = "/TI_GUI/KosuriPlay.cl3";
constexpr const char* kFreeLayout = "/TI_GUI/KosuriInfinity.cl3";
constexpr std::int32_t kLayoutPriority = -5010;
constexpr std::int32_t kTaskPriority = -1500;
constexpr std::int32_t kVoiceArchive = 4;

// Indexed by the KosuriEffect slots, so the order is fixed: level displays start at entry 7 and
// zones at entry 18, and code adds the level or zone to those.
constexpr const char* kEffectFiles[kKosuriEffects] = {
    "/Effect/0201.CL3", "/Effect/0226.CL3", "/Effect/0225.CL3", "/Effect/0227.CL3", "/Effect/0202.CL3",
    "/Effect/0203.CL3", "/Effect/0204.CL3", "/Effect/0229.CL3", "/Effect/0220.CL3", "/Effect/0221.CL3",
    "/Effect/0222.CL3", "/Effect/0228.CL3", "/Effect/0223.CL3", "/Effect/0224.CL3", "/Effect/0230.CL3",
    "/Effect/0207.CL3", "/Effect/0208.CL3", "/Effect/0209.CL3", "/Effect/0219.CL3", "/Effect/0210.CL3",
    "/Effect/0211.CL3", "/Effect/0212.CL3", "/Effect/0213.CL3", "/Effect/0214.CL3", "/Effect/0232.CL3",
    "/Effect/0206.CL3", "/Effect/0215.CL3", "/Effect/0231.CL3", "/Effect/0216.CL3", "/Effect/0217.CL3",
    "/Effect/0218.CL3",
};

// The whole card on the screen.
constexpr float kWholeX = 168.5f;
constexpr float kWholeY = 0.0f;
// Fits the card's height to the screen: 2285 x 0.4726 is about 1080.
constexpr float kWholeScale = 0.4726f;
// The start view's scale is the record's start scale times this.
constexpr float kStartViewFactor = 0.5625f;
constexpr float kQuarterTurn = 1.5707950f;
constexpr std::uint32_t kViewFlagsAtLoad = 91;
constexpr std::uint32_t kPadZoom = 512;
constexpr std::uint32_t kPadToggleLayout = 0x8000;
constexpr std::uint32_t kPadExtreme = 256;
// Base playing time of 60 seconds, to which VxExecKosuri adds system parameter 1 in seconds.
constexpr std::int64_t kPlayUs = 60000000;
constexpr std::int64_t kOpeningUs = 3000000;
constexpr std::int64_t kWarningUs = 10000000;
constexpr std::int64_t kExtremeUs = 6000000;
constexpr float kStrokeHoldSeconds = 0.6f;
constexpr float kPi = 3.14159f;
constexpr float kTwoPi = 6.28318f;
// Most simulation steps a single frame may make up for after a slow one.
constexpr int kMaStepsLimit = 15;

bool kosuriPlayFreeMode(const VxKosuriWork* work) { return (work->mode & kKosuriFree) != 0; }
bool kosuriPlayExtremeMode(const VxKosuriWork* work) { return (work->mode & kKosuriExtreme) != 0; }

// Clears before it sets, so a flag named in both masks ends up set.
void setMode(VxKosuriWork* work, std::uint32_t clear, std::uint32_t set) { work->mode = (work->mode & ~clear) | set; }

// A slot that is empty or still loading counts as not playing, so waits on an effect cannot hang
// on it.
bool effectPlaying(const VxKosuriWork* work, std::int32_t slot)
{
    return work->effects[slot] != nullptr && kvlIsLoaded(work->effects[slot]) && kvlIsRunning(work->effects[slot]);
}

// Stops whatever the control still carries before the new effect takes it over.
void startOn(VxKosuriWork* work, std::int32_t slot, KvLoaderControl* control)
{
    kvControlStop(control, true);
    kvlStartDefault(work->effects[slot], control, nullptr);
}

void stopAllEffects(VxKosuriWork* work)
{
    for (KvFileWork* effect : work->effects)
        kvlStop(effect, true);
}

// Keeps the hidden flag in step with the layout. toggleLayout decides by that flag, so opening or
// closing the layout elsewhere would make the next toggle go the wrong way.
void showLayout(VxKosuriWork* work, bool shown)
{
    if (shown) {
        tiLayoutOpen(work->layout);
        work->mode &= ~kKosuriLayoutHidden;
    } else {
        tiLayoutClose(work->layout);
        work->mode |= kKosuriLayoutHidden;
    }
}

void toggleLayout(VxKosuriWork* work) { showLayout(work, (work->mode & kKosuriLayoutHidden) != 0); }

// Sets the targets and leaves the current view alone. waitEffects also sets the current values
// where no movement is wanted.
void wholeCard(VxZoomView& view)
{
    view.targetX = kWholeX;
    view.targetY = kWholeY;
    view.targetScale = kWholeScale;
}

// The record holds hundredths: a start scale of 80 gives 0.8 x 0.5625 = 0.45.
float startViewScale(const VxKosuriWork* work)
{
    return static_cast<float>(dbGetRabCardStartScale(work->rule)) / 100.0f * kStartViewFactor;
}

// Success and failure: the whole card, the result effect and voice.
void kosuriPlayFinish(VxKosuriWork* work, bool success)
{
    wholeCard(work->view);
    // Clearing extreme mode here also keeps runTimers from ending it later, which would bring back
    // the layout, the view and the music in the middle of the result.
    setMode(work, kKosuriGestures | kKosuriExtreme, kKosuriInputOff | kKosuriClockStopped);
    startOn(work, success ? kKosuriSuccess : kKosuriFailure, &work->screenControls[kKosuriResultControl]);
    // Phase 6 together with a non-zero result makes kosuriPlayFrame answer it from this frame on,
    // while loadStep waits for effect and voices to end.
    work->result = success ? 1 : -1;
    work->phase = 6;
    kosuriStopGestureEffects(work);
    VxKosuriPlayVoice(work, 1, success ? 28 : 29);
    systemSoundPlay(14);
    gamePlayBGM(success ? 26 : 27);
}

// ---- the picture matrix --------------------------------------------------------------------------

// screen = (p + offset) x (scale + breath) - view x scale
void pictureMatrix(const VxKosuriWork* work, float (&m)[16])
{
    // The breath enlarges the picture a little, and the offset of breath times half its size (816
    // and 1142.5) spreads the growth to both sides. kosuriScreenToPicture inverts this same
    // formula, so a change here must be made there too, or touches miss what is drawn.
    const float breath = kosuriBreath(work);
    const float k = work->view.scale + breath;
    const float offsetX = kosuriShakeX(work) - breath * 816.0f;
    const float offsetY = -breath * 1142.5f;
    mgsMatrixIdentity(m);
    m[0] = m[5] = k;
    m[12] = offsetX * k - work->view.x * work->view.scale;
    m[13] = offsetY * k - work->view.y * work->view.scale;
}

// ---- the play frame ------------------------------------------------------------------------------

void freeModeInput(VxKosuriWork* work)
{
    // Pad control of free mode: zoom, layout, extreme mode and leaving.
    const VxPadState* pad = VxPad_Get(0);
    if (VxPad_IsTriggered(pad, kPadZoom) != 0)
        VxKosuriNextZoom(work);
    if (VxPad_IsTriggered(pad, kPadToggleLayout) != 0)
        toggleLayout(work);
    // Extreme mode cannot be started again while it runs, nor while input is off, as during the
    // opening.
    if (VxPad_IsTriggered(pad, kPadExtreme) != 0 && !kosuriPlayExtremeMode(work) && !(work->mode & kKosuriInputOff))
        VxKosuriExtremeStart(work);
    // Leaving free mode counts as result 1 and skips the result effect and voice.
    if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0) {
        work->mode |= kKosuriClockStopped;
        work->phase = 6;
        work->result = 1;
    }
    work->view.flags |= 0x44;
}

void runPhases(VxKosuriWork* work)
{
    // Moves at most one phase a frame: 0 sets up, 1 shows the opening, 2 waits for its effect, 3
    // plays, 4 plays with the time warning, 5 shows time up. Phase 6 is the end and falls to the
    // default case.
    switch (work->phase) {
    case 0:
        work->mode |= kKosuriInputOff | kKosuriClockStopped | kKosuriGestures;
        work->phase = 1;
        break;
    case 1:
        // Runs once on entering the phase; phaseStep guards it. The two times set here are counted
        // down by runTimers.
        if (work->phaseStep == 0) {
            startOn(work, kKosuriOpening, &work->screenControls[kKosuriOpeningControl]);
            work->phaseUs = kOpeningUs;
            setMode(work, kKosuriGestures, kKosuriInputOff | kKosuriLayoutHidden | kKosuriClockStopped);
            work->durationUs = static_cast<std::int64_t>(work->duration * 1000000.0f);
            kosuriReaction(work);
            work->phaseStep = 1;
        }
        // Pushes the whole picture upwards for the rule's duration. The radius is far larger than
        // the picture, so the position hardly matters.
        if (work->durationUs > 0)
            kosuriBrush(work, 0, 0.0f, -100.0f, kKosuriPictureWidth * 0.5f, kKosuriPictureHeight * 0.5f, 1000000.0f);
        if (work->phaseUs <= 0) {
            // A zero force ends the opening push, which would otherwise stay in layer 0.
            kosuriBrush(work, 0, 0.0f, 0.0f, kKosuriPictureWidth * 0.5f, kKosuriPictureHeight * 0.5f, 100.0f);
            // Moves from the whole card to the start view, whose position waitEffects saved before
            // it showed the whole card.
            work->view.targetScale = startViewScale(work);
            work->view.targetX = work->savedX;
            work->view.targetY = work->savedY;
            work->phase = 2;
        }
        break;
    case 2:
        // The opening effect may last longer than the three seconds of phase 1, so play begins
        // when it has really ended.
        if (!effectPlaying(work, kKosuriOpening)) {
            // In free mode the clock stays stopped, so the remaining time never falls to the
            // warning and the play stays in phase 3.
            if (!kosuriPlayFreeMode(work))
                work->mode &= ~kKosuriClockStopped;
            setMode(work, kKosuriInputOff | kKosuriLayoutHidden, kKosuriGestures);
            showLayout(work, true);
            systemSoundPlay(14);
            gamePlayBGM(22);
            work->phase = 3;
        }
        break;
    case 3:
        if (work->remainingUs <= kWarningUs) {
            startOn(work, kKosuriTenSeconds, &work->screenControls[kKosuriWarningControl]);
            work->phase = 4;
        }
        break;
    case 4:
        if (work->remainingUs <= 0) {
            startOn(work, kKosuriTimeUp, &work->screenControls[kKosuriOpeningControl]);
            work->phase = 5;
        }
        break;
    case 5:
        // The failure waits for the time-up effect to finish.
        if (!effectPlaying(work, kKosuriTimeUp))
            kosuriPlayFinish(work, false);
        break;
    default:
        break;
    }
}

// Stops at zero, so the timers can be tested for having run out on any later frame.
void countDown(std::int64_t& timer, std::int64_t elapsed) { timer = std::max<std::int64_t>(timer - elapsed, 0); }

void runTimers(VxKosuriWork* work)
{
    // The first call just records the time. Without a previous stamp, the elapsed time would be
    // the whole clock value and every timer would run out at once.
    const std::uint64_t now = gfxGetFrameTimeUs();
    if (work->lastTimeUs == 0) {
        work->lastTimeUs = now;
        return;
    }
    const auto elapsed = static_cast<std::int64_t>(now - work->lastTimeUs);
    work->lastTimeUs = now;
    // These timers run whether or not the play clock is stopped; the opening and the cooldowns
    // depend on that.
    for (std::int64_t* timer : {&work->extremeUs, &work->strokeCooldownUs, &work->pinchCooldownUs,
                                &work->markCooldownUs, &work->noHitVoiceUs, &work->strokeHoldUs, &work->durationUs,
                                &work->phaseUs})
        countDown(*timer, elapsed);
    // Comes before the level and the clock, which rest during extreme mode and so start again in
    // the same frame.
    if (kosuriPlayExtremeMode(work) && work->extremeUs <= 0)
        VxKosuriExtremeEnd(work);
    // A level not raised for ten seconds falls by one, down to 0: untouched, the starting level 2
    // is 1 after ten seconds and 0 after twenty.
    if (!kosuriPlayFreeMode(work) && !kosuriPlayExtremeMode(work) && !(work->mode & kKosuriClockStopped)) {
        countDown(work->levelUs, elapsed);
        if (work->levelUs <= 0) {
            work->level = std::max(work->level - 1, 0);
            systemSoundPlay(177);
            work->levelUs = kKosuriLevelUs;
        }
    }
    // The remaining time stands still in free, untimed and extreme mode, and while the clock is
    // stopped.
    if (!(work->mode & (kKosuriFree | kKosuriUntimed | kKosuriExtreme | kKosuriClockStopped)))
        countDown(work->remainingUs, elapsed);
}

void showLevel(VxKosuriWork* work)
{
    // No level is shown before play begins in phase 3.
    if (work->phase < 3) {
        kvControlStop(&work->levelControl, true);
        return;
    }
    if (kosuriPlayFreeMode(work) || work->shownLevel == work->level)
        return;
    // shownLevel starts at -1, so the first display counts as a rise. The rise or fall effect gets
    // a position and no control, while the level itself stays on levelControl.
    kvlStartDefault(work->effects[work->level > work->shownLevel ? kKosuriLevelUp : kKosuriLevelDown], nullptr,
                    work->levelControl.position);
    // Adds the level to the first display slot: level 3 uses slot 10.
    startOn(work, kKosuriLevelDisplay + std::clamp(work->level, 0, 6), &work->levelControl);
    work->shownLevel = work->level;
}

void showZone(VxKosuriWork* work)
{
    // Extreme mode is zone 5 whatever the fill; otherwise each fifth of the gauge is a zone, so a
    // fill of 0.65 is zone 3 and plays slot 21. The effect starts when the zone changes and not on
    // every frame, which would keep restarting it.
    std::int32_t zone = 0;
    if (kosuriPlayExtremeMode(work))
        zone = 5;
    else if (work->fill >= 0.8f)
        zone = 4;
    else if (work->fill >= 0.6f)
        zone = 3;
    else if (work->fill >= 0.4f)
        zone = 2;
    else if (work->fill >= 0.2f)
        zone = 1;
    if (zone == work->zone)
        return;
    work->zone = zone;
    startOn(work, kKosuriZone + zone, &work->zoneControl);
}

// The point controls follow the picture, drawn about the screen's centre.
void placeControls(VxKosuriWork* work, const float (&picture)[16])
{
    // With the picture matrix as parent, these controls take positions in picture units and follow
    // zoom, breath and shake. The level, zone and screen controls are left out because they do not
    // move with the picture.
    float parent[16];
    mgsMatrixTranslate(parent, picture, -960.0f, -540.0f, 0.0f);
    KvLoaderControl* controls[] = {&work->tapControl, &work->repeatControl, &work->extremeControl,
                                   &work->hitControl};
    for (KvLoaderControl* control : controls)
        kvControlUpdateMatrix(control, parent, true);
    for (KvLoaderControl& control : work->trailControls)
        kvControlUpdateMatrix(&control, parent, true);
    for (KvLoaderControl& control : work->pinchControls)
        kvControlUpdateMatrix(&control, parent, true);
}

} // namespace

// One frame in fixed order: input and view, breath and shake, gestures, simulation and drawing,
// then phases, timers and displays. Answers 0 until phase 6, then the result.
std::int32_t kosuriPlayFrame(VxKosuriWork* work)
{
    if (kosuriPlayFreeMode(work))
        freeModeInput(work);
    if (kosuriPlayExtremeMode(work))
        work->view.flags &= ~0x4u;
    else
        work->view.flags |= 0x44;
    // Tested last so that switched-off input wins over the flags set just above.
    if (work->mode & kKosuriInputOff)
        work->view.flags &= ~0x4u;
    VxZoomViewUpdate(&work->view);

    const float factor = gfxGetFrameFactor();
    // The pulse quickens with the gauge: 0.02 a frame when empty, about 314 frames a cycle, and
    // 0.07 when full, about 90 frames.
    work->breath += factor * (work->fill * 0.05f + 0.02f);
    // Wraps by a full turn, so the sine goes on without a jump.
    if (work->breath > kPi)
        work->breath -= kTwoPi;
    // A full shake of 1 dies away in about 20 frames at factor 1.
    work->shake -= factor * 0.05f;
    if (work->shake < 0.01f)
        work->shake = 0.0f;
    if (work->reactionFrames > 0.0f)
        work->reactionFrames = std::max(work->reactionFrames - factor, 0.0f);
    // Returns to animation 2 once the reaction is over. The stored number keeps the call from
    // being repeated on every frame.
    if (work->reactionFrames <= 0.0f && work->animation != 2) {
        maSetAnimation(work->ma, 2);
        work->animation = 2;
    }

    // Touches are mapped with the view, breath and shake updated above, the same values the matrix
    // below draws with. Once the time is used up no gesture counts, though the play goes on until
    // phase 5 ends.
    if (work->remainingUs != 0 && !(work->mode & kKosuriInputOff)) {
        if (kosuriPlayExtremeMode(work)) {
            VxKosuriExtremeRub(work);
        } else if (work->mode & kKosuriGestures) {
            // Taps must come first because they reset the finger states; pinches then claim pairs
            // and strokes take what is left.
            VxKosuriTaps(work);
            VxKosuriPinches(work);
            VxKosuriStrokes(work);
        }
    }
    float matrix[16];
    pictureMatrix(work, matrix);

    // The simulation advances in whole steps and keeps the rest: a collected 2.5 gives two updates
    // and leaves 0.5 for the next frame.
    work->maTime += factor;
    int steps = 0;
    while (work->maTime >= 1.0f && steps < kMaStepsLimit) {
        maUpdate(work->ma);
        work->maTime -= 1.0f;
        ++steps;
    }
    // At the limit the backlog is dropped; otherwise one long frame would burden the frames after
    // it.
    if (steps == kMaStepsLimit)
        work->maTime = 0.0f;
    gptSetWorldMatrix(matrix);
    maDraw(work->ma);
    // Later drawing must not inherit the picture's matrix.
    gptResetWorldMatrix();
    placeControls(work, matrix);

    runPhases(work);
    runTimers(work);
    showLevel(work);
    if (!kosuriPlayFreeMode(work)) {
        // A target of at least 1 avoids a division by zero for a record without one.
        const float target = std::max(static_cast<float>(dbGetRabCardTarget(work->rule)), 1.0f);
        work->fill = work->score / target;
        // The phase test keeps the finish from running again on each later frame, while the full
        // gauge remains.
        if (work->fill >= 1.0f && work->phase != 6)
            kosuriPlayFinish(work, true);
    }
    showZone(work);
    return work->phase == 6 ? work->result : 0;
}

namespace {

// ---- the load states -----------------------------------------------------------------------------


// A load that can never finish ends the scratch like a missing picture.
std::int32_t failLoad(VxKosuriWork* work, const char* what)
{
    // Answers 0 so that the task lives on for one more step, in which the release state frees what
    // had loaded and answers -1.
    diagPrint("VxExecKosuri : %s Load Error !!\n", what);
    work->result = -1;
    work->loadState = kKosuriRelease;
    return 0;
}

std::int32_t startLoads(VxKosuriWork* work)
{
    // Starts all loads before checking any. A path that cannot be built leaves its pointer null
    // from the cleared record, and the checks below catch it.
    char path[64];
    if (dbPathGetMonsterMa(work->card, path, sizeof path))
        work->picture = CL3_Load(kArchiveGame, path, 0);
    if (dbPathGetMonsterCollision(work->card, path, sizeof path))
        work->hitMap = BinaryLoad(kArchiveGame, path, 0);
    work->layoutHandle = tilLoad(kArchiveGame, kosuriPlayFreeMode(work) ? kFreeLayout : kPlayLayout, kLayoutPriority,
                                 KosuriPlay_CallbackFunc, reinterpret_cast<std::intptr_t>(work));
    if (work->picture == nullptr)
        return failLoad(work, "Picture");
    if (work->hitMap == nullptr)
        return failLoad(work, "HitMap");
    if (work->layoutHandle == nullptr)
        return failLoad(work, "Layout");
    work->loadState = kKosuriLoadFiles;
    return 0;
}

std::int32_t waitFiles(VxKosuriWork* work)
{
    const std::int32_t picture = cl3IsUploaded(work->picture);
    const std::int32_t hitMap = binaryGetLoadState(work->hitMap);
    if (picture < 0)
        return failLoad(work, "Picture");
    if (hitMap == kBinaryFailed)
        return failLoad(work, "HitMap");
    // KosuriPlay_CallbackFunc clears the handle when the layout is destroyed, so a null here means
    // that no layout will come.
    if (work->layoutHandle == nullptr)
        return failLoad(work, "Layout");
    // The layout pointer is set by the built event, so a handle alone does not mean that the
    // layout is ready.
    if (picture != 1 || hitMap != kBinaryLoaded || work->layout == nullptr)
        return 0;
    gameStopBGM(true);
    // Requests every effect in one go; waitEffects then waits for them all.
    for (int slot = 0; slot < kKosuriEffects; ++slot) {
        if (work->effects[slot] == nullptr)
            work->effects[slot] = kvlLoad(kArchiveGame, kEffectFiles[slot], 1, false, true);
        if (work->effects[slot] == nullptr)
            return failLoad(work, kEffectFiles[slot]);
    }
    kosuriInitControls(work);
    for (KvLoaderControl& control : work->screenControls)
        control.rotation[2] = kQuarterTurn;
    work->levelControl.position[0] = -896.0f;
    work->levelControl.position[1] = -500.0f;
    VxKosuriNextZoom(work);
    work->loadState = kKosuriLoadEffects;
    return 0;
}

std::int32_t waitEffects(VxKosuriWork* work)
{
    // First waits until no effect is still loading, then looks for those that finished without a
    // file, so that a failed one is reported instead of being started.
    for (KvFileWork* effect : work->effects)
        if (!kvlIsLoaded(effect))
            return 0;
    for (int slot = 0; slot < kKosuriEffects; ++slot)
        if (kvlGetFile(work->effects[slot]) == nullptr)
            return failLoad(work, kEffectFiles[slot]);
    const auto* file = static_cast<const MaFile*>(cl3GetMainObject(work->picture));
    if (file == nullptr)
        return failLoad(work, "Picture");
    VxSetBgEffect(kBgEffectScreenSlot, nullptr);
    work->ma = maCreateInstance(file);
    if (work->ma == nullptr)
        return failLoad(work, "Picture");
    work->mode |= kKosuriInputOff | kKosuriClockStopped | kKosuriGestures;
    // The record's start x counts from the picture's right edge: 1000 becomes 1632 - 1000 = 632.
    VxZoomViewInit(&work->view, kViewFlagsAtLoad, kKosuriPictureWidth, kKosuriPictureHeight, 1920.0f, 1080.0f,
                   kKosuriPictureWidth - static_cast<float>(dbGetRabCardStartX(work->rule)),
                   static_cast<float>(dbGetRabCardStartY(work->rule)), 3.0f,
                   static_cast<float>(dbGetRabCardStartScale(work->rule)) / 100.0f);
    VxZoomViewSetRate(&work->view, kosuriPlayFreeMode(work) ? 0.2f : 0.1f);
    VxZoomViewSetFlags(&work->view, kVxZoomBounds);
    // Saves the start position before the whole card replaces it; phase 1 returns to it after the
    // opening.
    work->savedX = work->view.x;
    work->savedY = work->view.y;
    wholeCard(work->view);
    // Sets the current view as well as the targets, so the card stands still at first instead of
    // gliding into place.
    work->view.x = kWholeX;
    work->view.y = kWholeY;
    work->view.scale = kWholeScale;
    work->zone = 0;
    // Zone 0 must be started by hand because showZone acts on a change of zone.
    startOn(work, kKosuriZone, &work->zoneControl);
    // From here on kosuriFingerMovement turns finger movements by a quarter.
    vxRotatedView = 1;
    work->loadState = kKosuriPlaying;
    return 0;
}

// Also runs after a failed load, when some of these were never made. The instance goes before the
// picture file it was created from.
void releaseAll(VxKosuriWork* work)
{
    if (work->ma != nullptr)
        maDestroyInstance(work->ma);
    work->ma = nullptr;
    cl3Release(work->picture);
    work->picture = nullptr;
    for (KvFileWork*& effect : work->effects) {
        kvlRelease(effect);
        effect = nullptr;
    }
    tilCloseLayoutNow(work->layoutHandle);
    binaryFree(work->hitMap);
    work->hitMap = nullptr;
}

// One step of the task. Answers 0 while there is more to do and the result once everything is
// released.
std::int32_t loadStep(VxKosuriWork* work)
{
    gptSetRenderPass(kGptMode2D, -1);
    switch (work->loadState) {
    case kKosuriLoadStart:
        return startLoads(work);
    case kKosuriLoadFiles:
        return waitFiles(work);
    case kKosuriLoadEffects:
        return waitEffects(work);
    case kKosuriPlaying: {
        const std::int32_t result = kosuriPlayFrame(work);
        if (result == 0)
            return 0;
        // Outside free mode the play frame keeps running with its result set, so the picture stays
        // on the screen until the result effects have ended and both voice slots are silent.
        work->result = result;
        const bool quiet = !effectPlaying(work, kKosuriSuccess) && !effectPlaying(work, kKosuriFailure) &&
                           mmIsVOICEPlaying(0) == 0 && mmIsVOICEPlaying(1) == 0;
        if (kosuriPlayFreeMode(work) || quiet) {
            stopAllEffects(work);
            work->loadState = kKosuriStopping;
        }
        return 0;
    }
    case kKosuriStopping:
        // A separate frame between the end of play and the release, with every effect stopped. The
        // layout's cancel button also enters here.
        stopAllEffects(work);
        work->loadState = kKosuriRelease;
        return 0;
    case kKosuriRelease:
        releaseAll(work);
        work->loadState = kKosuriEnded;
        return work->result;
    default:
        // Reached after a cancel: the release step then answered 0 because no result was set, so
        // this next step answers -1.
        return work->result != 0 ? work->result : -1;
    }
}

// Phase 2 runs a load step and answers 1 once it has a result. Phase 1 publishes that result as
// finalResult and clears the task pointer, so an opener reads finalResult and not the step's
// value.
std::int32_t kosuriTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* work = static_cast<VxKosuriWork*>(manager->getTaskData(task));
    if (work == nullptr)
        return 1;
    if (phase == 1) {
        work->finalResult = work->stepResult;
        work->task = nullptr;
        return 0;
    }
    if (phase != 2)
        return 0;
    work->stepResult = loadStep(work);
    return work->stepResult != 0 ? 1 : 0;
}

// Pinches get -1 instead of zero, because a first finger of 0 would be a running pinch of finger
// 0.
void clearGestures(VxKosuriWork* work)
{
    std::memset(work->fingerStates, 0, sizeof work->fingerStates);
    std::memset(static_cast<void*>(work->trackers), 0, sizeof work->trackers);
    std::memset(static_cast<void*>(work->taps), 0, sizeof work->taps);
    for (KosuriPinchRecord& pinch : work->pinches)
        pinch = {-1, -1, 0.0f, 0.0f, 0.0f, 0.0f};
    work->stroke = {0.0f, 0.0f, 0.0f, 0.0f, 0};
}


} // namespace

// ---- shared with the gestures ---------------------------------------------------------------------

void kosuriInitControls(VxKosuriWork* work)
{
    for (KvLoaderControl* control : {&work->levelControl, &work->zoneControl, &work->tapControl,
                                     &work->repeatControl, &work->extremeControl, &work->hitControl})
        kvControlInit(control);
    for (KvLoaderControl& control : work->trailControls)
        kvControlInit(&control);
    for (KvLoaderControl& control : work->pinchControls)
        kvControlInit(&control);
    for (KvLoaderControl& control : work->screenControls)
        kvControlInit(&control);
}

void kosuriReaction(VxKosuriWork* work)
{
    // Restarts the 30 frames on every call; kosuriPlayFrame counts them down and returns to
    // animation 2.
    maSetAnimation(work->ma, 1);
    work->animation = 1;
    work->reactionFrames = static_cast<float>(kKosuriReactionFrames);
}

void kosuriStopGestureEffects(VxKosuriWork* work)
{
    for (KvLoaderControl* control : {&work->tapControl, &work->repeatControl, &work->extremeControl, &work->hitControl})
        kvControlStop(control, true);
    for (KvLoaderControl& control : work->trailControls)
        kvControlStop(&control, true);
    for (KvLoaderControl& control : work->pinchControls)
        kvControlStop(&control, true);
    kvlStop(work->effects[kKosuriStoppedOnly], true);
}

void kosuriBrush(VxKosuriWork* work, std::int32_t layer, float dx, float dy, float x, float y, float size)
{
    // Rewrites the whole force slot, so nothing of the last brush remains. The force stays in the
    // slot until it is written again, which is why callers send a zero force to end a push.
    // Without an instance or slot nothing happens.
    MaForceSlot* slot = work->ma != nullptr ? maGetForceSlot(work->ma, layer) : nullptr;
    if (slot == nullptr)
        return;
    *slot = MaForceSlot{};
    slot->force[0] = dx;
    slot->force[1] = dy;
    slot->x = x;
    slot->y = y;
    slot->radius = size;
}

void kosuriSetMaterials(VxKosuriWork* work, const float (&values)[3])
{
    if (work->ma == nullptr)
        return;
    // The three values are stiffness, damping and force limit, in that order in both material
    // arrays.
    maSetStiffness(work->ma, values[0]);
    maSetDamping(work->ma, values[1]);
    maSetForceLimit(work->ma, values[2]);
}

// Swings between 0 and 0.01, so the breath enlarges the picture and never shrinks it below the
// view's scale.
float kosuriBreath(const VxKosuriWork* work) { return std::sin(work->breath) * 0.005f + 0.005f; }

float kosuriShakeX(const VxKosuriWork* work)
{
    // The factor is ten times pi, so a shake falling from 1 to 0 makes five swings, the first up
    // to 50 picture units wide and each weaker than the last.
    return work->shake < 0.01f ? 0.0f : std::sin(work->shake * 31.4159f) * work->shake * 50.0f;
}

KosuriPoint kosuriScreenToPicture(const VxKosuriWork* work, float x, float y)
{
    // Inverse of pictureMatrix. With scale 0.5, no breath or shake and view x 100, screen x 400
    // gives (400 + 50) / 0.5 = 900, and 900 x 0.5 - 50 leads back to 400.
    const float breath = kosuriBreath(work);
    const float k = work->view.scale + breath;
    // Without a positive scale there is no inverse. The answer lies off the picture, so it hits no
    // region.
    if (!(k > 0.0f))
        return {-1.0f, -1.0f};
    const float offsetX = kosuriShakeX(work) - breath * 816.0f;
    const float offsetY = -breath * 1142.5f;
    return {(x + work->view.x * work->view.scale) / k - offsetX, (y + work->view.y * work->view.scale) / k - offsetY};
}

bool kosuriFingerPoint(const VxKosuriWork* work, std::int32_t finger, KosuriPoint* point)
{
    // Leaves the point unchanged when the finger is not touching, so callers rely on their own
    // starting value.
    const TouchPanel* panel = touchPanelGet(0);
    if (touchPanelGetTouchFrames(panel, finger) <= 0)
        return false;
    float screen[2];
    // Read with the view: the point on the screen, where the picture is drawn.
    touchPanelGetTouchPos(panel, finger, screen, true);
    *point = kosuriScreenToPicture(work, screen[0], screen[1]);
    return true;
}

float kosuriFingerMovement(const VxKosuriWork* work, std::int32_t finger, float* dx, float* dy)
{
    float delta[2];
    touchPanelGetTouchDelta(touchPanelGet(0), finger, delta);
    // The movement must be turned the same way as the picture. The fourth component is 0, so a
    // direction is rotated without being shifted.
    if (vxRotatedView) {
        Vec4 turned;
        mgsMatrixTransformXYZW(&turned, getScreenRotate90Matrix(), delta[0], delta[1], 0.0f, 0.0f);
        delta[0] = turned.x;
        delta[1] = turned.y;
    }
    // Dividing by the drawn scale gives picture units: 6 screen units at scale 0.5 are 12. The
    // gesture limits are therefore reached with less hand movement when zoomed out.
    const float k = work->view.scale + kosuriBreath(work);
    *dx = k > 0.0f ? delta[0] / k : 0.0f;
    *dy = k > 0.0f ? delta[1] / k : 0.0f;
    return std::sqrt(*dx * *dx + *dy * *dy);
}

void VxKosuriStartEffectAt(VxKosuriWork* record, KosuriPoint point, std::int32_t effect, KvLoaderControl* control)
{
    if (record == nullptr || effect < 0 || effect >= kKosuriEffects)
        return;
    // Without a control the effect is started at a fixed point, and the caller keeps no hold on it
    // to move or stop it.
    if (control == nullptr) {
        const float position[3] = {point.x, point.y, 0.0f};
        kvlStartDefault(record->effects[effect], nullptr, position);
        return;
    }
    kvControlStop(control, true);
    control->position[0] = point.x;
    control->position[1] = point.y;
    kvlStartDefault(record->effects[effect], control, nullptr);
}

// Replaces the normal gestures with extreme rubbing for six seconds on the whole card. It can be
// called from within a gesture through raiseLevel, so it stops the marks that gesture has just
// started.
void VxKosuriExtremeStart(VxKosuriWork* record)
{
    VxKosuriWork* work = record;
    setMode(work, kKosuriGestures, kKosuriExtreme);
    // Keeps the position, not the scale: VxKosuriExtremeEnd returns to the start scale of the
    // record.
    work->savedX = work->view.x;
    work->savedY = work->view.y;
    wholeCard(work->view);
    work->extremeScore = 0.0;
    work->extremeUs = kExtremeUs;
    showLayout(work, false);
    kosuriStopGestureEffects(work);
    if (!kosuriPlayFreeMode(work))
        VxTrophyCountParam5();
    systemSoundPlay(196);
    gameStopBGM(true);
    gamePlayBGM(25);
    startOn(work, kKosuriExtremeStartEffect, &work->screenControls[kKosuriExtremeControl]);
}

void VxKosuriExtremeEnd(VxKosuriWork* record)
{
    VxKosuriWork* work = record;
    setMode(work, kKosuriExtreme, kKosuriGestures);
    work->view.targetScale = startViewScale(work);
    work->view.targetX = work->savedX;
    work->view.targetY = work->savedY;
    // Free mode goes back to zoom step 3, scale 0.42, and so replaces the start scale set above.
    if (kosuriPlayFreeMode(work)) {
        work->zoomIndex = 3;
        VxKosuriApplyZoom(work);
    }
    // Extreme mode needs four level rises to come back, as against two at the start of play.
    work->level = 0;
    showLayout(work, true);
    // Turns the rubbed length into points, at least 1: a length of 4000 gives 4000 x 1.5 / 100 =
    // 60.
    const float bonus = std::max(1.0f, static_cast<float>(work->extremeScore * 1.5 / 100.0));
    work->score = std::min(work->score + bonus, static_cast<float>(dbGetRabCardTarget(work->rule)));
    kosuriStopGestureEffects(work);
    systemSoundPlay(172);
    gameStopBGM(true);
    gamePlayBGM(22);
}

// ---- voices ---------------------------------------------------------------------------------------

bool kosuriVoiceMayInterrupt(std::int32_t last, std::int32_t type)
{
    // Type 21 gives way to any higher type, and 22 to 23 and above. Types 28 and 29 give way to
    // everything, while 23 to 27 play to their end.
    return ((last == 21 || last == 22) && type > last) || last == 28 || last == 29;
}

std::int32_t kosuriVoiceTop(std::int32_t type) { return type == 28 ? 3 : type == 29 ? 2 : 5; }

std::int32_t kosuriVoiceVariation(std::int32_t type, std::int32_t draw, std::int32_t lastVariation)
{
    const std::int32_t top = kosuriVoiceTop(type);
    // Avoids playing the same variation twice in a row by moving on one and wrapping at the top:
    // with five variations, a repeated 2 becomes 3 and a repeated 5 becomes 1.
    return draw == lastVariation ? draw % top + 1 : draw;
}

void VxKosuriPlayVoice(VxKosuriWork* record, std::int32_t slot, std::int32_t type)
{
    VxKosuriWork* work = record;
    // The voice for touching nothing useful is held back for six seconds after it last played, as
    // misses can come many times a second.
    if (type == 21 && work->noHitVoiceUs > 0)
        return;
    if (mmIsVOICEPlaying(slot) != 0 && !kosuriVoiceMayInterrupt(work->lastVoiceType, type))
        return;
    const std::int32_t variation =
        kosuriVoiceVariation(type, mgsRandInt(1, kosuriVoiceTop(type)), work->lastVoiceVariation);
    char path[64];
    // With no path nothing is played, and the last type and variation stay as they were.
    if (!dbPathGetCardVoice(work->card, type, variation, path, sizeof path))
        return;
    mmPlayVOICE(kVoiceArchive, path, slot, false, 0);
    work->lastVoiceType = type;
    work->lastVoiceVariation = variation;
    if (type == 21)
        work->noHitVoiceUs = kKosuriNoHitVoiceUs;
}

// ---- the start ------------------------------------------------------------------------------------

std::int32_t VxExecKosuri(VxKosuriWork* record, const std::uint8_t* card, std::uint32_t mode)
{
    // Answers 1 when started and -1 when refused. The task works on this record and keeps the card
    // pointer, so both must stay valid until the task has ended.
    if (record == nullptr)
        return -1;
    VxKosuriWork* work = record;
    // Zero is the right start for most fields; those that need another value are set below.
    std::memset(static_cast<void*>(work), 0, sizeof *work);
    work->mode = mode;
    work->card = card;
    // With a parameter of 15 the play lasts 75 seconds.
    work->remainingUs = kPlayUs + static_cast<std::int64_t>(dbGetSystemParam(1)) * 1000000;
    work->level = 2;
    work->levelUs = kKosuriLevelUs;
    // No level, region, animation or voice has number -1, so the first of each counts as a change.
    work->shownLevel = -1;
    work->lastRegion = -1;
    work->zoomIndex = 3;
    work->animation = -1;
    work->lastVoiceType = -1;
    work->lastVoiceVariation = -1;
    work->rule = card != nullptr ? VxKosuriFindRule(dbGetCardRootPicture(card)) : nullptr;
    if (work->rule == nullptr) {
        // Refused: the opener reads its final result as failure rather than
        // waiting on a scratch that never runs.
        diagPrint("VxExecKosuri : No Rule !!\n");
        work->finalResult = -1;
        return -1;
    }
    for (int i = 0; i < 3; ++i) {
        work->normalMaterial[i] = dbGetRabCardNormalMaterial(work->rule, i);
        work->extremeMaterial[i] = dbGetRabCardExtremeMaterial(work->rule, i);
    }
    work->duration = dbGetRabCardDuration(work->rule);
    work->strokeHold = kStrokeHoldSeconds;
    // Must follow the clearing of the record, which would leave the pinch records looking active.
    clearGestures(work);
    kosuriInitControls(work);
    keyGuideHide();
    work->task = TaskRoots::manager != nullptr
                     ? TaskRoots::manager->createTask(TaskRoots::work, 0, "VxExecKosuri", 0, kTaskPriority,
                                                      kosuriTaskProc, work)
                     : nullptr;
    if (work->task == nullptr) {
        diagPrint("VxExecKosuri : Task Error !!\n");
        // The task publishes finalResult when it ends. As none was created, it has to be set here.
        work->finalResult = -1;
        return -1;
    }
    if (!kosuriPlayFreeMode(work))
        VxTrophyUnlock19();
    return 1;
}

// ---- the layout ------------------------------------------------------------------------------------

std::int32_t KosuriPlay_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                     TiPart*)
{
    // The layout reports back to the run here; the user value is the record that startLoads passed
    // along.
    auto* work = reinterpret_cast<VxKosuriWork*>(user);
    if (work == nullptr)
        return 0;
    if (event == kTiEventDestroyed) {
        // Gone, or never built: either way no layout will come.
        work->layout = nullptr;
        work->layoutHandle = nullptr;
        return 0;
    }
    if (VxLayoutCommonEvent(event, argument, kVxLayoutOpenSilent))
        return 0;
    switch (event) {
    case kTiEventBuilt:
        if (work->loadState >= kKosuriRelease) {
            // Built after the scratch gave up on its loads: nobody shows it.
            tiCloseLayoutNow(layout);
            break;
        }
        work->layout = layout;
        // A new layout starts closed; runPhases opens it when the opening is over.
        tiLayoutClose(layout);
        break;
    case kTiEventBeforeDraw: {
        tiSetPartGauge(tiFindLayoutPart(layout, "gauge"), work->fill, 0.0f);
        if (!(work->mode & kKosuriUntimed)) {
            // Builds the digits minutes, seconds and hundredths in one number: 75.43 seconds
            // becomes 1 x 10000 + 15 x 100 + 43 = 11543.
            const std::int64_t hundredths = work->remainingUs / 10000;
            const std::int64_t seconds = hundredths / 100;
            const std::int64_t shown = seconds / 60 * 10000 + seconds % 60 * 100 + hundredths % 100;
            tiSetPartNumber(tiFindLayoutPart(layout, "Time"), static_cast<std::uint32_t>(shown), 0);
        }
        break;
    }
    case kTiEventTouch: {
        const auto* touch = static_cast<const TiTouchRecord*>(argument);
        if (touch == nullptr || touch->phase != kTiTouchTapped)
            break;
        // One button is shown for each zoom step, and all four do the same thing: go to the next
        // step.
        if (tiPartNameIs(touch->part, "Zoom1") || tiPartNameIs(touch->part, "Zoom2") ||
            tiPartNameIs(touch->part, "Zoom3") || tiPartNameIs(touch->part, "Zoom4")) {
            VxKosuriNextZoom(work);
        } else if (tiPartNameIs(touch->part, "Hide")) {
            toggleLayout(work);
        } else if (tiPartNameIs(touch->part, "cancel")) {
            toggleLayout(work);
            // Ends the play by way of the stopping state. Before or after the playing state the
            // button must not change the load state, or loading and release would be disturbed.
            if (work->loadState == kKosuriPlaying)
                work->loadState = kKosuriStopping;
        }
        break;
    }
    default:
        break;
    }
    return 0;
}
