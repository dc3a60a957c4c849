// What the scratch play's run (KosuriPlay.cpp) and its gestures
// (KosuriGestures.cpp) share.
#pragma once

#include "GameLayer/cards/Kosuri/KosuriPlay.h"

// Effect table slots.
enum KosuriEffect : std::int32_t {
    kKosuriTapMark = 0,
    kKosuriTrail = 1,
    kKosuriRepeatMark = 2,
    kKosuriPinchMark = 3,
    kKosuriWrongMark = 4,
    kKosuriHitMark = 5,
    kKosuriExtremeMark = 6,
    kKosuriLevelDisplay = 7, // levels 0-6: 7-13
    kKosuriExtremeStartEffect = 14,
    kKosuriLevelUp = 15,
    kKosuriLevelDown = 16,
    kKosuriStoppedOnly = 17,
    kKosuriZone = 18, // zones 0-5: 18-23
    kKosuriOpening = 25,
    kKosuriTenSeconds = 27,
    kKosuriTimeUp = 28,
    kKosuriSuccess = 29,
    kKosuriFailure = 30,
};

// Screen controls.
inline constexpr int kKosuriOpeningControl = 0;
inline constexpr int kKosuriExtremeControl = 1;
inline constexpr int kKosuriWarningControl = 2;
inline constexpr int kKosuriResultControl = 3;

inline constexpr std::int64_t kKosuriLevelUs = 10000000;
inline constexpr std::int64_t kKosuriGestureCooldownUs = 250000;
inline constexpr std::int64_t kKosuriMarkCooldownUs = 50000;
inline constexpr std::int64_t kKosuriNoHitVoiceUs = 6000000;
inline constexpr std::int32_t kKosuriReactionFrames = 30;
inline constexpr float kKosuriBrushSize = 200.0f;
inline constexpr float kKosuriExtremeBrushSize = 10000.0f;

// Voice rules: whether a new voice of `type` may cut off one of `last` that
// still plays, and the variation to play (a draw of 1 to the type's top,
// moved on past the last variation).
bool kosuriVoiceMayInterrupt(std::int32_t last, std::int32_t type);
std::int32_t kosuriVoiceVariation(std::int32_t type, std::int32_t draw, std::int32_t lastVariation);
std::int32_t kosuriVoiceTop(std::int32_t type);

// One play frame (load state 100): view, breath, shake, gestures, the
// picture's update and draw, phases, timers, level, gauge and zone. Its
// answer is the result once the play has ended, else 0.
std::int32_t kosuriPlayFrame(VxKosuriWork* work);
// Every KV control of the record, as the load initialises them: a cleared
// control would name joint object 0 as its own.
void kosuriInitControls(VxKosuriWork* work);
// The reaction animation: animation 1 for 30 frames.
void kosuriReaction(VxKosuriWork* work);
// Stops the marks and trails of the gestures.
void kosuriStopGestureEffects(VxKosuriWork* work);
// Brush layer n (an MA force slot): direction, position, size.
void kosuriBrush(VxKosuriWork* work, std::int32_t layer, float dx, float dy, float x, float y, float size);
// The MA instance's three material values.
void kosuriSetMaterials(VxKosuriWork* work, const float (&values)[3]);
// Touch point i of the front panel in picture units: false when not touching.
bool kosuriFingerPoint(const VxKosuriWork* work, std::int32_t finger, KosuriPoint* point);
// Touch point i's movement this frame in picture units, and its length.
float kosuriFingerMovement(const VxKosuriWork* work, std::int32_t finger, float* dx, float* dy);
// A screen point (1920 x 1080) into picture units through the inverse of the
// picture matrix.
KosuriPoint kosuriScreenToPicture(const VxKosuriWork* work, float x, float y);
// The breath of the picture (its slow pulse) and the shake offset this frame.
float kosuriBreath(const VxKosuriWork* work);
float kosuriShakeX(const VxKosuriWork* work);
