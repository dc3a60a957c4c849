// The scratch game: a card's picture shown standing and full-screen under a
// cover the player rubs away with taps, repeated taps, two-finger pinches and
// strokes. A gesture on a region the card's rules value adds points to a
// gauge; a full gauge before the clock runs out succeeds (the opener then
// transforms the card), running out of time fails. New regions raise a level;
// the top level starts a short extreme mode of fast rubbing for a bonus.
//
// The opener owns the record and starts the scratch with VxExecKosuri; the
// scratch runs as the task "VxExecKosuri" beside it, and the opener reads the
// final result each frame: 0 running, 1 success, -1 failure (also for a start
// that was refused or a scratch whose files could not be loaded).
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/cards/VxZoomView.h"
#include "SystemLayer/highend/loader/KvLoader.h"

struct BinaryLoadHandle;
struct Cl3LoadHandle;
struct MaInstance;
struct Task;
struct TiLayout;
struct TiPart;
struct TI_LOAD_HANDLE;

// Mode bits (the opener's mode word; the scratch adds its own).
inline constexpr std::uint32_t kKosuriFree = 0x01;     // from the card help view: no score, level or clock
inline constexpr std::uint32_t kKosuriUntimed = 0x02;  // the scratch-only part: no clock
inline constexpr std::uint32_t kKosuriExtreme = 0x08;  // extreme mode running
inline constexpr std::uint32_t kKosuriGestures = 0x10; // normal gestures running
inline constexpr std::uint32_t kKosuriClockStopped = 0x20;
inline constexpr std::uint32_t kKosuriLayoutHidden = 0x40;
inline constexpr std::uint32_t kKosuriInputOff = 0x80;

inline constexpr int kKosuriFingers = 7;
inline constexpr int kKosuriPinches = 3;
inline constexpr int kKosuriEffects = 31;

// Gesture kinds.
inline constexpr std::int32_t kKosuriTap = 0;
inline constexpr std::int32_t kKosuriRepeatedTap = 1;
inline constexpr std::int32_t kKosuriPinch = 2;
inline constexpr std::int32_t kKosuriStroke = 3;

// Load states.
enum KosuriLoadState : std::int32_t {
    kKosuriLoadStart = 0,
    kKosuriLoadFiles = 10,
    kKosuriLoadEffects = 20,
    kKosuriPlaying = 100,
    kKosuriStopping = 300,
    kKosuriRelease = 10000,
    kKosuriEnded = 10001,
};

struct KosuriTracker {
    std::int32_t state; // 0 idle, 1 pressed, 2 tapped
    std::int32_t frames;
    float startX, startY;
    float x, y;
};

struct KosuriTapSlot {
    std::int32_t age; // -1 free
    std::int32_t count;
    float x, y;
};

struct KosuriPinchRecord {
    std::int32_t a; // -1 free
    std::int32_t b;
    float startX, startY;
    float x, y;
};

struct KosuriStrokeRecord {
    float dx, dy;
    float x, y;
    std::int32_t finger;
};

struct VxKosuriWork {
    std::int32_t stepResult;
    std::int32_t finalResult; // 0 running, 1 success, -1 failure
    std::int32_t phase;       // 0-6
    const std::uint8_t* card;
    const std::uint8_t* rule; // the card's mRabCard record
    Cl3LoadHandle* picture;
    MaInstance* ma;
    float maTime;
    BinaryLoadHandle* hitMap;
    TI_LOAD_HANDLE* layoutHandle;
    TiLayout* layout;
    VxZoomView view;

    KvFileWork* effects[kKosuriEffects];
    KvLoaderControl levelControl, zoneControl, tapControl, repeatControl;
    KvLoaderControl trailControls[kKosuriFingers];
    KvLoaderControl extremeControl, hitControl;
    KvLoaderControl screenControls[4]; // opening and time-up, extreme start, ten seconds, result
    KvLoaderControl pinchControls[kKosuriPinches];

    std::int32_t fingerStates[kKosuriFingers]; // 0 free, 1 pinch, 2 stroke or extreme, 3 tap candidate
    KosuriTracker trackers[kKosuriFingers];
    KosuriTapSlot taps[kKosuriFingers];
    KosuriPinchRecord pinches[kKosuriPinches];
    KosuriStrokeRecord stroke;

    float normalMaterial[3];
    float extremeMaterial[3];
    float duration;      // seconds
    float strokeHold;    // 0.6 s

    float score;
    std::int32_t result;
    std::int32_t zone;
    std::int32_t level;      // 0-4, starts 2
    std::int32_t shownLevel; // starts -1
    std::int32_t lastRegion; // starts -1
    double extremeScore;
    std::int32_t zoomIndex; // 0-3, starts 3
    std::uint32_t mode;
    float shake;
    std::int32_t loadState;
    std::int32_t phaseStep; // phase 1's first frame done
    float fill;             // score / target
    std::int32_t animation; // starts -1
    float reactionFrames;
    float breath;
    float savedX, savedY;
    Task* task;
    std::int32_t lastVoiceType;
    std::int32_t lastVoiceVariation;

    // Microsecond timers.
    std::int64_t remainingUs;
    std::uint64_t lastTimeUs;
    std::int64_t levelUs;
    std::int64_t extremeUs;
    std::int64_t strokeCooldownUs;
    std::int64_t pinchCooldownUs;
    std::int64_t markCooldownUs;
    std::int64_t noHitVoiceUs;
    std::int64_t strokeHoldUs;
    std::int64_t durationUs;
    std::int64_t phaseUs;
};

// Starts a scratch of the card in the opener's record: 1 started, -1
// refused (a null record; a card no mRabCard record has rules for, whose
// record then holds the final result -1).
std::int32_t VxExecKosuri(VxKosuriWork* record, const std::uint8_t* card, std::uint32_t mode);

// The layout callback of both scratch layouts.
std::int32_t KosuriPlay_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                     TiPart* part);

// Plays a voice of the card (types 21-29) on voice slot 0 or 1 by the voice
// rules: type 21 waits out its cooldown; a playing voice gives way only to a
// stronger reaction or after a result voice.
void VxKosuriPlayVoice(VxKosuriWork* record, std::int32_t slot, std::int32_t type);

// ---- gestures and scoring ----------------------------------------------------------------------

// A point of the card picture (1632 x 2285 units).
struct KosuriPoint {
    float x, y;
};

inline constexpr float kKosuriPictureWidth = 1632.0f;
inline constexpr float kKosuriPictureHeight = 2285.0f;
inline constexpr int kKosuriRegions = 21;
// The colour (R, G, B) of each region of a hit map, regions 1-21 in order.
inline constexpr std::uint8_t kKosuriRegionColours[kKosuriRegions][3] = {
    {255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0}, {0, 255, 255}, {255, 0, 255},  {128, 0, 0},
    {0, 128, 0},   {0, 0, 128},   {128, 128, 0}, {0, 128, 128}, {128, 0, 128}, {128, 128, 128}, {71, 0, 0},
    {0, 71, 0},    {0, 0, 71},    {71, 71, 0},   {0, 71, 71},   {71, 0, 71},   {71, 71, 71},   {190, 190, 190},
};

// Scores a gesture of the kind at the point: 1 hit, 0 wrong gesture, -1 no
// region, no rule or cooling down; 2 in extreme mode.
std::int32_t VxKosuriRub(VxKosuriWork* record, std::int32_t kind, KosuriPoint point);
// The region (1-21) of the hit map at the point, or -1 (outside the picture,
// no hit map, not a paletted TID, a clear or unknown colour).
std::int32_t VxKosuriHitRegion(const VxKosuriWork* record, KosuriPoint point);
// The same on a hit map's bytes.
std::int32_t VxKosuriHitRegionIn(const std::uint8_t* data, std::size_t size, KosuriPoint point);

// The per-frame gesture steps.
void VxKosuriTaps(VxKosuriWork* record);
void VxKosuriPinches(VxKosuriWork* record);
void VxKosuriStrokes(VxKosuriWork* record);
void VxKosuriExtremeRub(VxKosuriWork* record);

// Starts effect `effect` of the effect table on the control at the point.
void VxKosuriStartEffectAt(VxKosuriWork* record, KosuriPoint point, std::int32_t effect, KvLoaderControl* control);

// The zoom cycle 0, 1, 2, 3, 0 (scales 1.0, 0.8, 0.6, 0.42, showing
// "Zoom2", "Zoom3", "Zoom4", "Zoom1").
void VxKosuriNextZoom(VxKosuriWork* record);
void VxKosuriApplyZoom(VxKosuriWork* record);

// Extreme mode: the whole card, six seconds of rubbing for a bonus.
void VxKosuriExtremeStart(VxKosuriWork* record);
void VxKosuriExtremeEnd(VxKosuriWork* record);

// ---- the rule record (mRabCard) ---------------------------------------------------------------

struct KosuriRule {
    std::int32_t region; // 0 matches nothing
    std::int32_t points;
    std::int32_t allow[4]; // 1 allows tap, repeated tap, pinch, stroke
};

// The first mRabCard record of the picture code, or null.
const std::uint8_t* VxKosuriFindRule(std::uint32_t pictureCode);
// Rule `rule` (0-4) of table `table` (0-3).
KosuriRule VxKosuriGetRule(const std::uint8_t* rab, std::int32_t table, std::int32_t rule);
