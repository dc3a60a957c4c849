// The behaviours that sit in the kind slots of joints: modifiers (class 1,
// slots 1-6) that change one value group of their joint every frame, and
// drawables (class 3 world space, class 4 screen space, slot 0) that draw the
// finished joint through the gpt layer, an MGP2 model, a TI layout or a nested
// KV file. Each attach function returns the kind slot number, or -1 when the
// object, joint or a free slot is missing.
//
// Modifiers keep the object's fixed-rate flag at creation: their clock
// advances by 1 a frame when it is set, else by the KV time step.
#pragma once

#include <cstdint>

#include "SystemLayer/highend/mgs/JointSystem.h"

struct GptTexture;
struct KvFile;
struct Mgp2Handle;

// Messages to drawables (commands 2 and 3 of the slot callback).
enum : int {
    kKvMessage2 = 2,
    kKvMessage3 = 3,
};

// A target component at or above this leaves the value's component as it is.
constexpr float kKvKeepComponent = 899990.0f;
constexpr float kKvKeptMarker = 900000.0f;

// Easings of tweens.
enum : std::int32_t {
    kKvEaseLinear = 0,
    kKvEaseIn = 1,
    kKvEaseOut = 2,
    kKvEaseInOut = 4,
    kKvEaseOutIn = 8,
};
float kvEase(std::int32_t easing, float f);

// ---- modifiers --------------------------------------------------------------------------

// Targets are absolute unless `absolute` is false (then offsets from the value
// at creation); arc lifts y by sin(f × pi) × arc. Frames of 0 or less count as 1.
int kvAttachTween(int object, int joint, int type, std::int32_t easing, bool absolute, const float target[3],
                  float frames, float arc);
int kvAttachOscillator(int object, int joint, int type, std::int32_t shape, const float start[3], const float end[3],
                       float period);
int kvAttachVelocity(int object, int joint, int type, const float start[3], const float end[3], float frames);
int kvAttachFaceMotion(int object, int joint, std::int32_t mode, int trackedJoint, float factor);
int kvAttachCameraAngles(int object, int joint);
int kvAttachForwardMotion(int object, int joint, int sourceJoint, float startSpeed, float endSpeed, float frames);
// Speed in degrees a frame.
int kvAttachTurnToPoint(int object, int joint, float speed, const float point[3], std::int32_t mode);

// ---- drawables ---------------------------------------------------------------------------

struct KvSpriteParams {
    float x, y;          // offset of the rectangle
    float width, height;
    GptTexture* texture; // null: untextured
    float u, v, w, h;    // texel rectangle
    std::int32_t p4;     // stored, not read
};
int kvAttachSprite(int object, int joint, const KvSpriteParams& params);
int kvAttachQuad(int object, int joint, GptTexture* texture, float u, float v, float w, float h);
// Local edge points; at most 32 segments; follow frames of 0 count as 1.
int kvAttachTrail(int object, int joint, GptTexture* texture, float followFrames, int segments, const float start[3],
                  const float end[3], std::int32_t renderFlags);
int kvAttachNestedKv(int object, int joint, KvFile* file, JsOwner owner);
// The nested file's control of the joint's drawable, or null.
KvControl* kvNestedControl(int object, int joint);
// Record types 2 (3D camera, class 3) and 3 (2D camera, class 4) in joint 7.
int kvAttachCamera(int object, bool screen);
int kvAttachMgp2(int object, int joint, Mgp2Handle* model, bool screen);
int kvAttachLayout(int object, int joint, const void* layout);

// Where a point of a KV file's space lands on the 1920 × 1080 screen, through
// the file's view matrix for KV-driven objects.
void kvMapToScreen(int object, const float in[3], float out[3]);
// Render flags to gpt state: negative gives the defaults.
void kvApplyRenderFlags(std::int32_t flags, std::int32_t depthFunction, std::int32_t depthWrite, std::int32_t cull,
                        std::int32_t shader);
