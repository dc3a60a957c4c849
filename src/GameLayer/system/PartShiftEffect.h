// The part-transition effect: when a card-layer part hands over to the next,
// the outgoing screen is covered (black, white or pink fade, or a black
// strip wipe), held while the next part sets itself up, and uncovered when
// that part is ready. A capture of the outgoing screen, when one was taken,
// is what the hold shows, frozen. The effect also draws the save indicator
// that the memory card turns on while it saves.
//
//   phase 0 off --start--> 1 cover --done (capture ready)--> 2 hold
//         ^                                                   | end
//         +------------------ uncover done <--- 3 uncover <---+
//
// One resident draw task ("partShiftEffectDrawTask", priority -150000) runs
// the phases and draws in the 1920 x 1080 screen space of the current 2D
// pass. Main thread only.
#pragma once

#include <cstdint>

class CRenderTarget;
class TaskManager;
struct GptTexture;
struct Task;

enum PartShiftEffectType : std::int32_t {
    kPartShiftBlack = 0,
    kPartShiftWhite = 1,
    kPartShiftPink = 2,
    kPartShiftStrips = 3,
};

enum PartShiftEffectPhase : std::int32_t {
    kPartShiftOff = 0,
    kPartShiftCover = 1,
    kPartShiftHold = 2,
    kPartShiftUncover = 3,
};

inline constexpr std::uint32_t kPartShiftFlagTarget = 1u << 0;
inline constexpr std::uint32_t kPartShiftFlagEndRequested = 1u << 1;
inline constexpr std::uint32_t kPartShiftFlagCapture = 1u << 2;
inline constexpr std::uint32_t kPartShiftFlagIndicator = 1u << 21;

inline constexpr std::uint32_t kCaptureWidth = 720;
inline constexpr std::uint32_t kCaptureHeight = 408;

// The save indicator's place on the 1920 x 1080 screen.
inline constexpr float kIndicatorRect[4] = {1536.0f, 0.0f, 1920.0f, 160.0f};

struct PartShiftEffectWork {
    Task* task;
    GptTexture* capture;   // "partScreenShotTexture", the captured outgoing screen
    CRenderTarget* target; // 720 x 408, through which captures are made
    std::int32_t type;
    std::int32_t phase;
    std::uint32_t flags;
    std::uint32_t counter; // frames counted in the current phase
    std::uint32_t duration;
    float stripWidth;
    float colour[3];
    float indicatorAlpha;
};

// Boot: the work ("memPartShiftEffect", memResource), the draw task and the
// capture target. Null when the target cannot be made (the effect then
// draws plain colour); nothing happens a second time.
CRenderTarget* partShiftEffectDrawTask();
// Shut-down: the task, the capture, the target and the work.
void partShiftEffectRelease();
PartShiftEffectWork* partShiftEffectGetWork();

std::int32_t partShiftEffectTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
// One frame of the task's work.
void partShiftEffectFrame();

// Starts a transition, only while the effect is off.
void partShiftEffectStart(std::int32_t type);
// Covers the screen at once, from any phase.
void partShiftEffectStartNoCapture(std::int32_t type);
// In the hold: starts the uncover. Earlier: the uncover starts as soon as the hold is reached.
void partShiftEffectEnd();
// Off at once, without an uncover.
void partShiftEffectReset();

bool partShiftEffectIsOff();
bool partShiftEffectIsHolding();
bool partShiftEffectIsSteady(); // off or holding
bool partShiftEffectIsCaptureReady();

// Asks the render environment to draw the next frame into a new capture
// texture (the previous capture goes); nothing without the target.
void partScreenShotTexture();
void partShiftEffectDropCapture();
void partShiftEffectSetIndicator(bool on);
