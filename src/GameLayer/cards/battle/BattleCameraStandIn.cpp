// The battle camera until the stage and camera are built: still at once,
// recording each value asked for and its frame count (BattleCamera.h).
#include "GameLayer/cards/battle/BattleCamera.h"

#include <algorithm>

#include "GameLayer/cards/battle/BattleData.h"

namespace {

// The same bit as kCameraPresetPending in BattleCamera.h; the two must stay equal.
constexpr std::uint32_t kPresetPending = 0x2;

// Start, current and target all take the value and the flags are zeroed, so no tween is left
// running and the end position holds at once.
void setTween(int i, float value, int frames)
{
    BattleCameraData* camera = batGetCameraData();
    if (camera == nullptr)
        return;
    CameraTween& t = camera->tweens[i];
    t.flags = 0;
    t.target = t.current = t.start = value;
    t.elapsed = 0.0f;
    // Negative counts become 0 first, since -1 cast to unsigned would read as 4294967295 frames.
    t.duration = static_cast<std::uint32_t>(std::max(frames, 0));
}

// Relies on the x, y and z indexes of a vector being consecutive in the enum.
void setThree(int first, float x, float y, float z, int frames)
{
    setTween(first, x, frames);
    setTween(first + 1, y, frames);
    setTween(first + 2, z, frames);
}

} // namespace

void batSetCameraEye(float x, float y, float z, int frames, std::uint32_t) { setThree(kCameraEyeX, x, y, z, frames); }
void batSetCameraLookAt(float x, float y, float z, int frames, std::uint32_t) { setThree(kCameraLookX, x, y, z, frames); }
void batSetCameraUp(float x, float y, float z, int frames, std::uint32_t) { setThree(kCameraUpX, x, y, z, frames); }
void batSetCameraZoom(float value, int frames, std::uint32_t) { setTween(kCameraZoom, std::max(value, 0.02f), frames); }

void batCameraDefault(int frames)
{
    BattleCameraData* camera = batGetCameraData();
    if (camera == nullptr || (camera->flags & kPresetPending) != 0)
        return;
    batSetCameraEye(0.0f, 4.0f, 5.5f, frames, kCameraEaseOut);
    batSetCameraLookAt(0.0f, 0.0f, 0.0f, frames, kCameraEaseOut);
    batSetCameraUp(0.0f, 1.0f, 0.0f, frames, kCameraEaseOut);
    batSetCameraZoom(1.0f, frames, kCameraEaseOut);
    if (frames > 0)
        camera->flags |= kPresetPending;
}

// No tween runs here, so the answer is true in every case. The call still matters: it clears the
// pending bit, without which batCameraDefault keeps returning early after a call with frames above
// 0.
bool batIsCameraIdle()
{
    if (BattleCameraData* camera = batGetCameraData())
        camera->flags &= ~kPresetPending;
    return true;
}
