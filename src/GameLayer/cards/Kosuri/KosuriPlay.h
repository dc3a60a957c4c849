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
