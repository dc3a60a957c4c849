/*
 * Moves the battle camera by tweening eye, look-at point, up vector and zoom as separate values.
 * The setters and presets only write tween targets; batUpdateCamera, called once a frame, steps
 * the tweens and hands the result to the 3D camera node and the kv camera through batApplyCamera.
 * Since it applies nothing when no tween ran, a jump with 0 frames shows only after an explicit
 * batApplyCamera or while another tween runs. An orbit takes over the eye until a preset or a look
 * at a unit turns it off, and a pending flag keeps the default preset from restarting itself.
 */
#include "GameLayer/cards/battle/BattleCamera.h"

#include <algorithm>
#include <cmath>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/battle/BattleClock.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "SystemLayer/graphics/CameraNode.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/highend/mgs/JointSystem.h"

namespace {

// Lower bound for the zoom: at 0 the eye would fall onto the look-at point and leave no view
// direction.
constexpr float kMinZoom = 0.02f;
constexpr int kOrbitFrames = 8;
constexpr int kPresetFrames = 40;
constexpr float kPi = 3.14159f;

// A timed change starts from the current value, so a request in the middle of another tween
// carries on without a jump. With 0 or fewer frames the value is set at once and a running tween
// is dropped.
void setTween(CameraTween& t, float value, int frames, std::uint32_t ease)
{
    if (frames <= 0) {
        t.target = t.current = value;
        t.flags = 0;
        t.elapsed = 0.0f;
        t.duration = 0;
        return;
    }
    t.target = value;
    t.start = t.current;
    t.duration = static_cast<std::uint32_t>(frames);
    t.elapsed = 0.0f;
    // The mask lets just the ease bits of the caller's value through, so it can't set other tween
    // flags.
    t.flags = kCameraRunning | (ease & (kCameraEaseIn | kCameraEaseOut));
}

void setOne(int i, float value, int frames, std::uint32_t ease)
{
    if (BattleCameraData* camera = batGetCameraData())
        setTween(camera->tweens[i], value, frames, ease);
}

// Needs the x, y and z tweens to be neighbours in that order, since first + 1 and first + 2 are
// used as indices.
void setThree(int first, float x, float y, float z, int frames, std::uint32_t ease)
{
    setOne(first, x, frames, ease);
    setOne(first + 1, y, frames, ease);
    setOne(first + 2, z, frames, ease);
}

// The tween stepped by one frame factor; true when it ran.
bool stepTween(CameraTween& t, float factor)
{
    if ((t.flags & kCameraRunning) == 0 || t.duration == 0)
        return false;
    t.elapsed += factor;
    // The end takes the target itself rather than an eased value, so no rounding is left over. It
    // still returns true, or the final position would never be applied.
    if (t.elapsed >= static_cast<float>(t.duration)) {
        t.current = t.target;
        t.flags = 0;
        t.elapsed = 0.0f;
        t.duration = 0;
        return true;
    }
    // Ease-in wins if both ease bits are set.
    const std::int32_t type = (t.flags & kCameraEaseIn) != 0 ? 1 : (t.flags & kCameraEaseOut) != 0 ? 2 : 0;
    t.current = easeValue(t.start, t.target, t.elapsed, static_cast<float>(t.duration), type);
    return true;
}

void orbitOff(BattleCameraData* camera)
{
    camera->flags &= ~kCameraOrbitOn;
    camera->orbitSin = 0.0f;
    camera->orbitCos = 0.0f;
}

// Where the unit's model stands: its cell, or on its way there while it slides.
void unitModelPosition(const BattleUnit* unit, float* x, float* z)
{
    *x = batGetUnitX(unit);
    *z = batGetUnitZ(unit);
    // During a slide the position is eased from the previous cell, so the camera aims at the model
    // as seen and not at the cell it hasn't reached yet.
    if ((unit->state & kUnitSliding) != 0 && unit->slideTimer < kUnitSlideFrames) {
        *x = easeValue(batGetUnitPrevX(unit), *x, unit->slideTimer, kUnitSlideFrames, 2);
        *z = easeValue(batGetUnitPrevZ(unit), *z, unit->slideTimer, kUnitSlideFrames, 2);
    }
}

// Turns the look-at point to the unit and leaves eye and zoom to the caller. It also clears the
// pending flag, so batCameraDefault is accepted again right away, and stops the orbit, which would
// otherwise keep overwriting the eye.
void lookAtUnit(BattleCameraData* camera, const BattleUnit* unit, float dy, int frames, std::uint32_t ease)
{
    float x = 0.0f;
    float z = 0.0f;
    float y = dy;
    if (unit->model != nullptr && (unit->model->flags & kModelInScene) != 0)
        unitModelPosition(unit, &x, &z); // the model stands on the ground: raised by dy
    else {
        x = batGetUnitX(unit);
        z = batGetUnitZ(unit);
    }
    batSetCameraLookAt(x, y, z, frames, ease);
    camera->flags &= ~kCameraPresetPending;
    orbitOff(camera);
}

void toEventUnit(float eyeY, float zoom)
{
    BattleCameraData* camera = batGetCameraData();
    const BattlePlayEvent* event = batGetPlayEvent();
    if (camera == nullptr || event == nullptr || event->unit == nullptr)
        return;
    lookAtUnit(camera, event->unit, 0.5f, kPresetFrames, kCameraEaseOut);
    batSetCameraEye(0.0f, eyeY, 5.5f, kPresetFrames, kCameraEaseOut);
    batSetCameraZoom(zoom, kPresetFrames, kCameraEaseOut);
}

} // namespace

void batSetCameraEye(float x, float y, float z, int frames, std::uint32_t ease)
{
    setThree(kCameraEyeX, x, y, z, frames, ease);
}
void batSetCameraEyeX(float value, int frames, std::uint32_t ease) { setOne(kCameraEyeX, value, frames, ease); }
void batSetCameraEyeY(float value, int frames, std::uint32_t ease) { setOne(kCameraEyeY, value, frames, ease); }
void batSetCameraEyeZ(float value, int frames, std::uint32_t ease) { setOne(kCameraEyeZ, value, frames, ease); }
void batSetCameraLookAt(float x, float y, float z, int frames, std::uint32_t ease)
{
    setThree(kCameraLookX, x, y, z, frames, ease);
}
void batSetCameraUp(float x, float y, float z, int frames, std::uint32_t ease)
{
    setThree(kCameraUpX, x, y, z, frames, ease);
}
void batSetCameraZoom(float value, int frames, std::uint32_t ease)
{
    setOne(kCameraZoom, value <= kMinZoom ? kMinZoom : value, frames, ease);
}

bool batUpdateCameraTweens()
{
    BattleCameraData* camera = batGetCameraData();
    if (camera == nullptr)
        return false;
    const float factor = batFrameFactor();
    std::uint32_t running = 0;
    // All tweens are stepped, with no early exit, so they stay in time with each other.
    for (CameraTween& t : camera->tweens)
        running += stepTween(t, factor) ? 1u : 0u;
    camera->runningTweens = running;
    return running > 0;
}

void batUpdateCamera()
{
    BattleCameraData* camera = batGetCameraData();
    if (camera == nullptr)
        return;
    if ((camera->flags & kCameraOrbitOn) != 0) {
        // Rounding could push sine or cosine just past 1, where acos and asin give NaN; the clamp
        // prevents that.
        const float s = std::clamp(camera->orbitSin, -1.0f, 1.0f);
        const float c = std::clamp(camera->orbitCos, -1.0f, 1.0f);
        // The angle is applied fourfold: an orbit of 1 degree aims the eye 4 degrees further round
        // the look-at target. The sign comes from asin, as acos gives no negative angles.
        const float a = 4.0f * std::acos(c);
        const float b = 4.0f * std::asin(s);
        const CameraTween* t = camera->tweens;
        const float lookX = t[kCameraLookX].target;
        const float lookZ = t[kCameraLookZ].target;
        const float dx = t[kCameraEyeX].current - lookX;
        const float dz = t[kCameraEyeZ].current - lookZ;
        // Issued anew on each update, so the eye keeps chasing a point ahead of it and never
        // arrives. The height target is the current height, which halts any running change of eye
        // height.
        batSetCameraEye(std::cos(a) * dx - std::sin(b) * dz + lookX, t[kCameraEyeY].current,
                        std::sin(b) * dx + std::cos(a) * dz + lookZ, kOrbitFrames, 0);
    }
    if (batUpdateCameraTweens())
        batApplyCamera();
}

void batApplyCamera()
{
    BattleCameraData* camera = batGetCameraData();
    if (camera == nullptr)
        return;
    const CameraTween* t = camera->tweens;
    const float eye[3] = {t[kCameraEyeX].current, t[kCameraEyeY].current, t[kCameraEyeZ].current};
    const float look[3] = {t[kCameraLookX].current, t[kCameraLookY].current, t[kCameraLookZ].current};
    const float up[3] = {t[kCameraUpX].current, t[kCameraUpY].current, t[kCameraUpZ].current};
    const float zoom = t[kCameraZoom].current;
    if (CCameraNode* node = getRenderEnv3DCamera()) {
        // Zoom scales the distance from the look-at point: 0.5 halves it, and 1.5 moves an eye at
        // height 4 over a look-at height of 0 up to 6.
        node->setLookAt(look[0] + (eye[0] - look[0]) * zoom, look[1] + (eye[1] - look[1]) * zoom,
                        look[2] + (eye[2] - look[2]) * zoom, look[0], look[1], look[2], up[0], up[1], up[2]);
    }
    const float dx = look[0] - eye[0];
    const float dy = look[1] - eye[1];
    const float dz = look[2] - eye[2];
    // Heading is 0 when looking along +z, and elevation is negative when looking down. From (0, 4,
    // 7.5) to the origin they are about 3.14 and -0.49. Zoom doesn't change the direction, so the
    // unscaled eye serves here.
    camera->heading = std::atan2(dx, dz);
    camera->elevation = std::atan2(dy, std::sqrt(dx * dx + dz * dz));
    kvSetCameraAngles(camera->elevation, camera->heading, 0.0f);
    kvSetCameraPosition(eye[0], eye[1], eye[2]);
}

// More than a query: once all tweens have stopped it clears the pending flag, which lets
// batCameraDefault run again. Without camera data it reports idle, so a caller waiting for the
// camera isn't held up.
bool batIsCameraIdle()
{
    BattleCameraData* camera = batGetCameraData();
    if (camera == nullptr)
        return true;
    for (const CameraTween& t : camera->tweens)
        if ((t.flags & kCameraRunning) != 0 && t.duration != 0)
            return false;
    camera->flags &= ~kCameraPresetPending;
    return true;
}

void batResetCamera()
{
    BattleCameraData* camera = batGetCameraData();
    if (camera == nullptr)
        return;
    batSetCameraEye(0.0f, 4.0f, 7.5f, 0, 0);
    batSetCameraLookAt(0.0f, 0.0f, 0.0f, 0, 0);
    batSetCameraUp(0.0f, 1.0f, 0.0f, 0, 0);
    batSetCameraZoom(1.5f, 0, 0);
    // Needed because the jumps above leave no running tween, so batUpdateCamera wouldn't apply
    // them.
    batApplyCamera();
    orbitOff(camera);
}

void batCameraHome(int frames)
{
    BattleCameraData* camera = batGetCameraData();
    if (camera == nullptr)
        return;
    batSetCameraEyeX(0.0f, frames, kCameraEaseIn);
    batSetCameraEyeY(5.0f, frames, kCameraEaseIn);
    // The eye stays 0.5 off the vertical; exactly above the look-at point the view direction would
    // be parallel to the up vector.
    batSetCameraEyeZ(0.5f, frames, kCameraEaseOut);
    batSetCameraLookAt(0.0f, 0.0f, 0.0f, frames, kCameraEaseIn);
    batSetCameraUp(0.0f, 1.0f, 0.0f, frames, kCameraEaseIn);
    batSetCameraZoom(1.0f, frames, kCameraEaseIn);
    orbitOff(camera);
}

void batCameraDefault(int frames)
{
    BattleCameraData* camera = batGetCameraData();
    // While the move is pending, repeated calls return here; otherwise each would restart the
    // tweens and the camera would never settle.
    if (camera == nullptr || (camera->flags & kCameraPresetPending) != 0)
        return;
    batSetCameraEye(0.0f, 4.0f, 5.5f, frames, kCameraEaseOut);
    batSetCameraLookAt(0.0f, 0.0f, 0.0f, frames, kCameraEaseOut);
    batSetCameraUp(0.0f, 1.0f, 0.0f, frames, kCameraEaseOut);
    batSetCameraZoom(1.0f, frames, kCameraEaseOut);
    if (frames <= 0)
        batApplyCamera();
    else
        camera->flags |= kCameraPresetPending;
    orbitOff(camera);
}

void batCameraLookAtUnit(const BattleUnit* unit, float dy, int frames, std::uint32_t ease)
{
    BattleCameraData* camera = batGetCameraData();
    if (camera == nullptr || unit == nullptr)
        return;
    lookAtUnit(camera, unit, dy, frames, ease);
}

void batCameraToEventUnit() { toEventUnit(4.0f, 0.75f); }
void batCameraToEventUnitClose() { toEventUnit(3.0f, 0.5f); }

// The eye goes to the negative x side for player 0 and to the positive side for the other player,
// while the look-at point follows the unit.
void batCameraToUnitFromSide(const BattleUnit* unit)
{
    BattleCameraData* camera = batGetCameraData();
    if (camera == nullptr || unit == nullptr)
        return;
    batSetCameraEye(batGetCurrentPlayer() == 0 ? -5.6f : 5.6f, 5.0f, 0.0f, kPresetFrames, kCameraEaseOut);
    lookAtUnit(camera, unit, 0.5f, kPresetFrames, kCameraEaseOut);
    batSetCameraZoom(0.5f, kPresetFrames, kCameraEaseOut);
}

void batSetCameraOrbit(bool on, float degrees)
{
    BattleCameraData* camera = batGetCameraData();
    if (camera == nullptr)
        return;
    if (!on) {
        orbitOff(camera);
        return;
    }
    // Only the sine and cosine of the step are stored; batUpdateCamera turns them back into
    // angles. Turning the orbit on leaves running tweens alone until the next update replaces the
    // eye targets.
    camera->flags |= kCameraOrbitOn;
    const float radians = degrees * kPi / 180.0f;
    camera->orbitSin = std::sin(radians);
    camera->orbitCos = std::cos(radians);
}
