/*
 * Turns a map centre, a zoom and the map bounds into the rectangle of map pixels on screen. The
 * setters change a value and then run Clamp, the one place that writes the view rectangle, so it
 * matches the centre and zoom again when they return. Timed changes just store start, target and
 * frame counts; Update, called once a frame, carries them out. Zoom steps leave a sound request,
 * which the state machine at the end of Update plays.
 */
#include "GameLayer/cards/VxMapCamera.h"

#include <algorithm>

#include "GameLayer/cards/VxUiDraw.h"

namespace {

constexpr float kZoomMin = 0.64f;
constexpr float kZoomMax = 1.0f;
constexpr float kScreenWidth = 1920.0f;
constexpr float kScreenHeight = 1080.0f;
constexpr float kPlungeMax = 0.5f;
// A zoom step this large or larger announces or turns a gesture.
constexpr float kZoomNotice = 0.005f;
constexpr std::int32_t kToggleFrames = 4;
constexpr int kZoomSound = 0;

float clampZoom(float zoom) { return std::clamp(zoom, kZoomMin, kZoomMax); }

// One frame of a timed change: the frames left count down first (the
// change ends at 0) and this frame's progress is returned, 1 on its last.
float advance(std::uint8_t& running, std::int32_t& left, std::int32_t total)
{
    // Four frames give 0.25, 0.5, 0.75 and 1. A total of 0 ends at once with progress 1, so the
    // change lands on its target in the next Update and nothing is divided by zero.
    if (left > 0)
        --left;
    if (left <= 0)
        running = 0;
    return total > 0 ? static_cast<float>(total - left) / static_cast<float>(total) : 1.0f;
}

} // namespace

// Stays positive within the zoom and plunge limits: zoom 0.64 gives 1, zoom 1 gives 0.64, and a
// full plunge at zoom 1 gives 1 - (1.5 - 0.64) = 0.14.
float VxMapCamera::GetViewFactor() const { return 1.0f - (zoom * (1.0f + plunge) - kZoomMin); }

void VxMapCamera::Clamp()
{
    const float f = GetViewFactor();
    const float hw = f * kScreenWidth * 0.5f, hh = f * kScreenHeight * 0.5f;
    // The lower bound first: a map narrower than the view ends at max - half.
    centreX = std::min(std::max(centreX, minX + hw), maxX - hw);
    centreY = std::min(std::max(centreY, minY + hh), maxY - hh);
    view[0] = centreX - hw;
    view[1] = centreY - hh;
    view[2] = view[0] + f * kScreenWidth;
    view[3] = view[1] + f * kScreenHeight;
}

void VxMapCamera::Reset()
{
    zoom = kZoomMax;
    plunge = 0.0f;
    centreX = centreY = 0.0f;
    Clamp();
    minX = minY = maxX = maxY = 0.0f;
    // With empty bounds the centre ends at minus half the view, so SetBounds has to follow before
    // a SetCentre can hold.
    Clamp();
    gliding = zooming = plunging = 0;
    soundState = 0;
    soundRequest = announced = zoomDirection = -1;
}

void VxMapCamera::SetBounds(float width, float height)
{
    minX = minY = 0.0f;
    maxX = width;
    maxY = height;
    Clamp();
}

void VxMapCamera::SetCentre(float x, float y)
{
    centreX = x;
    centreY = y;
    Clamp();
}

void VxMapCamera::ScrollBy(float dx, float dy) { SetCentre(centreX + dx, centreY + dy); }

void VxMapCamera::SetZoom(float value)
{
    zoom = clampZoom(value);
    Clamp();
}

void VxMapCamera::ZoomBy(float delta)
{
    // Steps are measured after clamping, so pushing against a zoom limit makes no sound. Each call
    // is judged alone: steps under 0.005 move the zoom but set no direction.
    const float before = zoom * (1.0f + plunge);
    zoom = clampZoom(zoom + delta);
    const float after = zoom * (1.0f + plunge);
    Clamp();
    if (zoomDirection == -1) {
        if (after >= before && after - before >= kZoomNotice) {
            zoomDirection = 0;
            soundRequest = 0;
            soundState = 0;
        } else if (after < before && before - after >= kZoomNotice) {
            zoomDirection = 1;
            soundRequest = 1;
            soundState = 0;
        }
        return;
    }
    // Keeps the gesture alive: Update lowers 2 to 1 and ends the gesture a frame later unless
    // another step arrives.
    soundState = 2;
    if (zoomDirection == 0 && before - after >= kZoomNotice) {
        zoomDirection = 1;
        soundRequest = 1;
        soundState = 0;
    } else if (zoomDirection == 1 && after - before >= kZoomNotice) {
        zoomDirection = 0;
        soundRequest = 0;
        soundState = 0;
    }
}

void VxMapCamera::ZoomScale(float factor)
{
    if (factor != 0.0f)
        ZoomBy(zoom * factor - zoom);
}

void VxMapCamera::GlideTo(float x, float y, std::int32_t frames)
{
    if (gliding)
        return;
    glideStartX = centreX;
    glideStartY = centreY;
    // The target is stored unclamped; Update clamps each step, so a glide towards a corner stops
    // at the map's edge.
    glideTargetX = x;
    glideTargetY = y;
    glideLeft = glideTotal = frames;
    gliding = 1;
}

void VxMapCamera::ZoomTo(float target, std::int32_t frames)
{
    if (zooming || target == zoom)
        return;
    zoomStart = zoom;
    zoomTarget = target;
    zoomLeft = zoomTotal = frames;
    zooming = 1;
    soundState = 0;
    soundRequest = target > zoomStart ? 0 : 1;
}

void VxMapCamera::ToggleZoom() { ZoomTo(zoom > kZoomMin ? kZoomMin : kZoomMax, kToggleFrames); }

void VxMapCamera::StartPlunge(std::int32_t frames)
{
    if (zooming)
        return;
    plunging = 1;
    plunge = 0.0f;
    plungeLeft = plungeTotal = frames;
}

void VxMapCamera::Update()
{
    // The zoom goes before the glide so that the new centre is clamped with this frame's view
    // size. While zooming in, last frame's larger view would hold it further from the edge.
    if (zooming) {
        const float t = advance(zooming, zoomLeft, zoomTotal);
        zoom = clampZoom(zoomStart + (zoomTarget - zoomStart) * t);
        Clamp();
    }
    if (gliding) {
        const float t = advance(gliding, glideLeft, glideTotal);
        centreX = glideStartX + (glideTargetX - glideStartX) * t;
        centreY = glideStartY + (glideTargetY - glideStartY) * t;
        Clamp();
    }
    // The plunge stays at its end until the next Reset.
    if (plunging) {
        const float t = advance(plunging, plungeLeft, plungeTotal);
        plunge = kPlungeMax * t;
        Clamp();
    }

    switch (soundState) {
    case 0:
        if (soundRequest == 0 || soundRequest == 1) {
            vxPlaySystemSound(kZoomSound);
            announced = soundRequest;
            soundState = 2;
        }
        soundRequest = -1;
        break;
    case 1:
        // A frame without a zoom step ends the gesture: the next one is announced again.
        if (soundRequest == -1) {
            soundState = 0;
            announced = -1;
            zoomDirection = -1;
        }
        soundRequest = -1;
        break;
    case 2:
        soundRequest = -1;
        soundState = 1;
        break;
    default:
        break;
    }
}
