// Event markers, the reveal of newly opened points and the map layers of the
// point table.
#include <cmath>
#include <numbers>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxMapBaseData.h"
#include "GameLayer/cards/VxMapCamera.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

constexpr float kVxMapDrawPi = std::numbers::pi_v<float>;
constexpr std::int32_t kVxMapDrawArchive = 2;
constexpr const char* kIconSheetPath = "/Map/worldmap_icon00.tid";

// One sheet serves all markers: the first Acquire loads it and the last Drop releases it. If the
// load gives null, references are still counted, so Drop and Draw test the pointer too.
GptTexture* g_iconSheet = nullptr;
std::int32_t g_iconReferences = 0;

// ---- markers ----

constexpr float kMarkerWidth = 48.0f, kMarkerHeight = 64.0f;
struct Texel {
    float x, y;
};
// Upper left corners of the 48 x 64 pictures, indexed by a marker's kind. SetKindFromEvent has no
// case for 4; RefreshMarkers sets that one itself.
constexpr Texel kMarkerPictures[7] = {{0, 143}, {48, 143}, {96, 143}, {191, 143}, {144, 143}, {143, 79}, {191, 79}};

constexpr std::int32_t kAppearFrames = 30, kDisappearFrames = 15, kPulseFrames = 40;

// ---- point icons ----

struct PointPicture {
    float x, y, w, h;       // not done
    float doneX, doneY;     // done (same size)
    float dx, dy;           // offset
};
// Indexed by point kind; entry 0 is empty because DrawPoints accepts kinds 1 to 5. The offset
// lifts a picture so that it stands on its point: kind 4 is 64 high, so with dy 20 its lower edge
// is 32 - 20 = 12 below the point.
constexpr PointPicture kPointPictures[6] = {
    {0, 0, 0, 0, 0, 0, 0, 0},         {0, 0, 32, 32, 32, 0, 0, 4},     {0, 0, 32, 32, 32, 0, 0, 4},
    {0, 32, 48, 47, 48, 32, 0, 16},   {0, 80, 64, 64, 0, 80, 0, 20},   {64, 80, 64, 64, 64, 80, 0, 20},
};
constexpr float kRouteLeft = 72, kRouteTop = 8, kRouteRight = 88, kRouteBottom = 16;
constexpr float kRouteWidth = 8.0f;
constexpr float kDropHeight = 680.0f;

constexpr std::int32_t kEffectFrames = 20, kAfterEffectFrames = 10, kDropFrames = 32, kWobbleFrames = 60;
constexpr int kRevealSound = 52;
constexpr std::int32_t kRevealPanFrames = 20;
constexpr float kZoomOut = 0.64f, kZoomIn = 1.0f;
constexpr std::int32_t kFinalZoomFrames = 15;
constexpr std::int32_t kFlashType = 1;

bool sheetReady(GptTexture* texture) { return texture != nullptr && wndGraphics().textureReady(texture); }

float colourAt(const float* colour, int i) { return colour != nullptr ? colour[i] : 1.0f; }

} // namespace

GptTexture* vxMapIconSheet() { return g_iconSheet; }
std::int32_t vxMapIconSheetReferences() { return g_iconReferences; }

// ---- VxMapPointIcon -------------------------------------------------------------------------

void VxMapPointIcon::Acquire()
{
    if (held != 0)
        return;
    if (g_iconReferences++ == 0)
        g_iconSheet = wndGraphics().loadTexture(kVxMapDrawArchive, kIconSheetPath);
    held = 1;
}

void VxMapPointIcon::Drop()
{
    if (held == 0)
        return;
    held = 0;
    if (--g_iconReferences == 0 && g_iconSheet != nullptr) {
        wndGraphics().releaseTexture(g_iconSheet);
        g_iconSheet = nullptr;
    }
}

void VxMapPointIcon::Show()
{
    // A marker already appearing or pulsing is left alone, so RefreshMarkers can run again without
    // restarting it. One that is disappearing begins its appearance from the start.
    if (state == 0 || state == 2) {
        state = 1;
        timer = kAppearFrames;
    }
}

void VxMapPointIcon::Hide()
{
    if (state == 1 || state == 3) {
        state = 2;
        timer = kDisappearFrames;
    }
}

void VxMapPointIcon::SetKindFromEvent(std::uint32_t eventKind)
{
    switch (eventKind) {
    case 1: kind = 5; break;
    case 2: kind = 0; break;
    case 3: kind = 1; break;
    case 4:
    case 5: kind = 2; break;
    case 6:
    case 8: kind = 3; break;
    case 7: kind = 6; break;
    default: break;
    }
}

void VxMapPointIcon::Update()
{
    switch (state) {
    case 1:
        --timer;
        scaleX = 1.0f;
        if (timer > 0) {
            // The height swings from about half, past full size and back: timer 20 gives 1, timer
            // 10 gives 1.5 and timer 0 gives 1, which joins the end state below without a jump.
            scaleY = 1.0f + 0.5f * std::cos(static_cast<float>(timer) * 1.5f * kVxMapDrawPi / kAppearFrames - kVxMapDrawPi / 2);
            alpha = static_cast<float>(kAppearFrames - timer) / kAppearFrames;
        } else {
            scaleY = 1.0f;
            alpha = 1.0f;
            timer = kPulseFrames;
            state = 3;
        }
        break;
    case 2:
        --timer;
        scaleX = 1.0f;
        if (timer > 0) {
            // The appearing curve run backwards in half the time: 1.5 high after 5 frames, 1 after
            // 10, then towards 0.5 while it fades.
            scaleY = 1.0f + 0.5f * std::cos(static_cast<float>(kDisappearFrames - timer) * 1.5f * kVxMapDrawPi /
                                                 kDisappearFrames -
                                             kVxMapDrawPi / 2);
            alpha = static_cast<float>(timer) / kDisappearFrames;
        } else {
            scaleY = 1.0f;
            alpha = 0.0f;
            timer = 0;
            state = 0;
        }
        break;
    case 3: {
        // The sine is 0 at timer 40 and at timer 0, so the wrap does not show. At timer 20 the
        // marker is 0.8 wide and 1.2 high.
        if (--timer < 0)
            timer = kPulseFrames;
        const float p = 0.2f * std::sin(static_cast<float>(timer) * kVxMapDrawPi / kPulseFrames);
        scaleX = 1.0f - p;
        scaleY = 1.0f + p;
        break;
    }
    default: break;
    }
}

void VxMapPointIcon::Draw(const float* view, float scale, float drawAlpha, float offsetX, float offsetY) const
{
    if (state == 0 || kind < 0 || kind > 6 || !sheetReady(g_iconSheet))
        return;
    // Dividing by the view factor makes markers grow with the map: a width of 48 stays 48 at
    // factor 1 and becomes 75 at 0.64. The bottom edge is fixed, so a changing height moves only
    // the top.
    const float w = kMarkerWidth / scale * scaleX, h = kMarkerHeight / scale * scaleY;
    const float x = (mapX - view[0] - offsetX) / scale, bottom = (mapY - view[1] - offsetY) / scale;
    const Texel& picture = kMarkerPictures[kind];
    sysDrawTexels(g_iconSheet, x - w / 2, bottom - h, x + w / 2, bottom, picture.x, picture.y,
                  picture.x + kMarkerWidth, picture.y + kMarkerHeight, 0.0f, 1, 1, 1, drawAlpha * alpha);
}

// ---- markers of the table -------------------------------------------------------------------

void VxMapBaseData::RefreshMarkers()
{
    for (std::int32_t i = 0; i < count; ++i) {
        VxMapPoint& point = points[i];
        // Points waiting for their reveal have shown at 0 and get no marker yet. This pass only
        // brings markers up; HideMarker takes them down.
        if (point.shown == 0 || (point.markerBits & 0x2) == 0)
            continue;
        point.marker.Show();
        if ((point.markerBits & 0x1) != 0)
            point.marker.kind = 4;
        else
            point.marker.SetKindFromEvent(static_cast<std::uint32_t>(point.eventKind));
    }
}

void VxMapBaseData::HideMarker(std::int32_t index)
{
    if (index >= 0 && index < count)
        points[index].marker.Hide();
}

// ---- reveal ---------------------------------------------------------------------------------

void VxMapBaseData::StartReveal()
{
    for (std::int32_t i = 0; i < count; ++i) {
        VxMapPoint& point = points[i];
        if (!dbIsWorldOpen(point.entry))
            continue;
        // Open points that are not new take their final look at once. New ones keep shown at 0
        // until reveal step 100, so their routes stay undrawn while their icons fade in.
        if (!dbPointTestNewAndNotShown(point.entry)) {
            point.state = kVxPointShown;
            point.shown = 1;
            point.timer = 0;
            point.scale = 1.0f;
        } else if (point.state == kVxPointHidden) {
            point.state = kVxPointNew;
            point.timer = 0;
            dbPointClearNotShown(point.entry);
            revealActive = 1;
            revealState = 0;
            revealTimer = 0;
        }
    }
}

void VxMapBaseData::UpdateReveal()
{
    for (std::int32_t i = 0; i < count; ++i)
        points[i].marker.Update();
    // The steps run before the point timers, so a timer set by a step is counted down in the same
    // frame: the effect's 20 is already 19 when this call returns. A timer then rests at 0 for one
    // frame before its state changes, which leaves a frame for the stage's end picture.
    if (revealActive != 0)
        RunRevealState();
    AdvancePointTimers();
}

void VxMapBaseData::AdvancePointTimers()
{
    for (std::int32_t i = 0; i < count; ++i) {
        VxMapPoint& point = points[i];
        const bool counting = point.state == kVxPointEffect || point.state == kVxPointAfterEffect ||
                              point.state == kVxPointDropIn || point.state == kVxPointWobble;
        if (!counting)
            continue;
        if (point.timer > 0) {
            --point.timer;
            continue;
        }
        switch (point.state) {
        case kVxPointEffect:
            point.state = kVxPointAfterEffect;
            point.timer = kAfterEffectFrames;
            vxPlaySystemSound(kRevealSound);
            break;
        case kVxPointAfterEffect: point.state = kVxPointRevealed; break;
        case kVxPointDropIn:
            point.state = kVxPointWobble;
            point.timer = kWobbleFrames;
            break;
        default: point.state = kVxPointShown; break;
        }
    }
}

// Runs one step a frame. Steps 0, 1 and 5 loop over the new points one at a time; 50 and 55 pause;
// 100 and 105 show them all and wait for the shift effect; 150 and 155 present the large kinds one
// at a time; 200 and 205 take the camera back to the current point.
void VxMapBaseData::RunRevealState()
{
    // A flight started below is seen as busy by the next step, since GlideTo and ZoomTo set their
    // flags at once. Without a camera nothing is busy and the reveal goes straight on.
    const bool cameraBusy = camera != nullptr && (camera->IsGliding() || camera->IsZooming());
    const float scale = camera != nullptr ? camera->GetViewFactor() : 1.0f;
    // Effect positions count from the screen centre, not from the view's corner as the icons do.
    // They need not be 0 after a flight: at factor 1 on a wide map the centre cannot go left of
    // 960, so a point at x 100 gives -860.
    auto effectX = [&](std::int32_t i) { return (GetX(i) - (camera != nullptr ? camera->GetCentreX() : 0)) / scale; };
    auto effectY = [&](std::int32_t i) { return (GetY(i) - (camera != nullptr ? camera->GetCentreY() : 0)) / scale; };
    auto flyTo = [&](float x, float y, float zoom, std::int32_t zoomFrames) {
        if (camera == nullptr)
            return;
        camera->GlideTo(x, y, kRevealPanFrames);
        camera->ZoomTo(zoom, zoomFrames);
    };
    switch (revealState) {
    case 0:
        revealIndex = -1;
        for (std::int32_t i = 0; i < count; ++i)
            if (points[i].state == kVxPointNew) {
                revealIndex = i;
                break;
            }
        if (revealIndex < 0) {
            revealState = 50;
            break;
        }
        flyTo(GetX(revealIndex), GetY(revealIndex), kZoomOut, kRevealPanFrames);
        revealState = 1;
        break;
    case 1:
        if (cameraBusy)
            break;
        points[revealIndex].state = kVxPointEffect;
        points[revealIndex].timer = kEffectFrames;
        if (effectLoaded != 0)
            sysEffectStart(&effect, effectX(revealIndex), effectY(revealIndex), 0.0f);
        revealState = 5;
        break;
    case 5: {
        std::int32_t flags[4];
        // While this returns true the effect is placed again each frame, so it stays on its point
        // if the camera moves. The next point waits for both the effect and the point's own
        // timers; with no effect loaded the timers alone set the pace.
        if (effectLoaded != 0 && sysEffectGetControlFlags(&effect, flags)) {
            sysEffectSetPosition(&effect, effectX(revealIndex), effectY(revealIndex), 0.0f);
            break;
        }
        const std::int32_t state = points[revealIndex].state;
        if (state != kVxPointEffect && state != kVxPointAfterEffect)
            revealState = 0;
        break;
    }
    case 50:
        if (cameraBusy)
            break;
        revealTimer = 15;
        revealState = 55;
        break;
    case 55:
        if (revealTimer > 0)
            --revealTimer;
        if (revealTimer <= 0)
            revealState = 100;
        break;
    case 100:
        // From here the revealed points can be walked to, and their routes are drawn, all from the
        // same frame.
        for (std::int32_t i = 0; i < count; ++i)
            if (points[i].state == kVxPointRevealed)
                points[i].shown = 1;
        partShiftEffectStartNoCapture(kFlashType);
        partShiftEffectEnd();
        revealState = 105;
        break;
    case 105:
        if (partShiftEffectIsSteady())
            revealState = 150;
        break;
    case 150:
        // The 200 stands only if the loop meets no large point; a drop leaves later points for
        // another pass. With kinds 1, 3, 1, 4 the first pass settles the first and drops the
        // second, the next settles the third and drops the fourth, and the last goes on to 200.
        revealState = 200;
        for (std::int32_t i = 0; i < count; ++i) {
            VxMapPoint& point = points[i];
            if (point.state != kVxPointRevealed)
                continue;
            const int kind = dbGetMapPointKind(point.record);
            if (kind == 3 || kind == 4) {
                point.state = kVxPointDropIn;
                point.timer = kDropFrames;
                flyTo(GetX(i), GetY(i), kZoomIn, kRevealPanFrames);
                revealState = 155;
                break;
            }
            point.state = kVxPointShown;
            point.timer = 0;
        }
        break;
    case 155: {
        bool presenting = false;
        for (std::int32_t i = 0; i < count; ++i)
            presenting = presenting || points[i].state == kVxPointDropIn || points[i].state == kVxPointWobble;
        if (!presenting)
            revealState = 150;
        break;
    }
    case 200:
        for (std::int32_t i = 0; i < count; ++i)
            if (points[i].state == kVxPointShown) {
                points[i].state = kVxPointOpen;
                points[i].timer = 0;
                points[i].scale = 1.0f;
            }
        flyTo(GetCurrentX(), GetCurrentY(), kZoomOut, kFinalZoomFrames);
        revealState = 205;
        break;
    case 205:
        if (!cameraBusy)
            revealActive = 0;
        break;
    default: revealActive = 0; break;
    }
}

// ---- drawing --------------------------------------------------------------------------------

void VxMapBaseData::DrawMapImage(const float* view, float alpha) const
{
    if (visible == 0 || !sheetReady(mapImage))
        return;
    std::uint32_t width = 0, height = 0;
    wndGraphics().textureSize(mapImage, &width, &height);
    if (width == 0 || height == 0)
        return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    vxLayoutDrawBegin();
    // The view rectangle over the image size gives the texture coordinates: in an image 3840 wide,
    // a view from 960 to 2880 takes 0.25 to 0.75. No view factor is needed, as the rectangle's
    // size already holds it.
    sysDrawUV(mapImage, 0, 0, kLayoutSpaceWidth, kLayoutSpaceHeight, view[0] / w, view[1] / h, view[2] / w,
              view[3] / h, 0.0f, 1, 1, 1, alpha);
    vxLayoutDrawEnd();
}

void VxMapBaseData::DrawRoutes(const float* view, float scale, float alpha, const float* colour) const
{
    if (visible == 0 || !sheetReady(iconSheet))
        return;
    std::uint32_t width = 0, height = 0;
    wndGraphics().textureSize(iconSheet, &width, &height);
    if (width == 0 || height == 0)
        return;
    const float u0 = kRouteLeft / static_cast<float>(width), u1 = kRouteRight / static_cast<float>(width);
    const float v0 = kRouteTop / static_cast<float>(height), v1 = kRouteBottom / static_cast<float>(height);
    const float r = colourAt(colour, 0), g = colourAt(colour, 1), b = colourAt(colour, 2);
    const float half = kRouteWidth / scale / 2;
    for (std::int32_t a = 0; a < count; ++a) {
        const VxMapPoint& from = points[a];
        if (from.state == kVxPointHidden || from.shown == 0 || !dbIsWorldOpen(from.entry))
            continue;
        const float ax = (GetX(a) - view[0]) / scale, ay = (GetY(a) - view[1]) / scale;
        for (std::int32_t l = 0; l < from.linkCount; ++l) {
            const std::int32_t target = from.links[l].target;
            // A target of -1 fails the first test, before it could index the table. The same test
            // makes a link that both points name appear once, drawn from the lower index.
            if (target < a || points[target].shown == 0)
                continue;
            const float bx = (GetX(target) - view[0]) / scale, by = (GetY(target) - view[1]) / scale;
            // The band's length runs along the turned y axis: a turn by
            // atan2(-(bx - ax), by - ay) takes (0, length) onto B - A.
            const float angle = std::atan2(-(bx - ax), by - ay);
            // This is half the width, laid across the line: for B straight to the right the angle
            // is -90 degrees, so px is 0 and py is -half, which gives a level band.
            const float px = std::cos(angle) * half, py = std::sin(angle) * half;
            const WndVertex band[4] = {{ax - px, ay - py, 0, 1, r, g, b, alpha, u0, v0},
                                       {ax + px, ay + py, 0, 1, r, g, b, alpha, u1, v0},
                                       {bx + px, by + py, 0, 1, r, g, b, alpha, u1, v1},
                                       {bx - px, by - py, 0, 1, r, g, b, alpha, u0, v1}};
            wndGraphics().drawPrim(kWndPrimQuad, band, 2, iconSheet);
        }
    }
}

void VxMapBaseData::DrawPoints(const float* view, float scale, float alpha, const float* colour) const
{
    if (visible == 0 || !sheetReady(iconSheet))
        return;
    const float r = colourAt(colour, 0), g = colourAt(colour, 1), b = colourAt(colour, 2);
    for (std::int32_t i = 0; i < count; ++i) {
        const VxMapPoint& point = points[i];
        // Tests the state and not shown, because an icon fades in before its point counts as
        // shown. A point in the new state passes here but reaches the default case below and is
        // not drawn.
        if (point.state == kVxPointHidden || !dbIsWorldOpen(point.entry))
            continue;
        const int kind = dbGetMapPointKind(point.record);
        if (kind < 1 || kind > 5)
            continue;
        // An uncleared point also takes the done picture once it is no longer new and has no
        // event.
        const bool done = dbIsMapPointCleared(point.record) ||
                          ((point.entry->flags & kPointNew) == 0 && point.eventMark == 2);
        const float x = (GetX(i) - view[0]) / scale, y = (GetY(i) - view[1]) / scale;
        // The values sx and sy are divisors, so larger ones draw a smaller picture. The argument
        // top is the height of the picture's centre before the offset, not its upper edge.
        auto picture = [&](int pictureKind, float sx, float sy, float top, float a) {
            const PointPicture& p = kPointPictures[pictureKind];
            const float left = done ? p.doneX : p.x, texTop = done ? p.doneY : p.y;
            const float w = p.w / sx, h = p.h / sy;
            const float x0 = x - w / 2 - p.dx / sx, y0 = top - h / 2 - p.dy / sy;
            sysDrawTexels(iconSheet, x0, y0, x0 + w, y0 + h, left, texTop, left + p.w, texTop + p.h, 0.0f, r, g, b,
                          a);
        };
        // Kinds 3 and 4 are represented by picture 1 until they drop in; the others use their own
        // picture from the start.
        const int stand = kind == 3 || kind == 4 ? 1 : kind;
        switch (point.state) {
        case kVxPointEffect:
            picture(stand, scale, scale, y, alpha * static_cast<float>(kEffectFrames - point.timer) / kEffectFrames);
            break;
        case kVxPointAfterEffect:
        case kVxPointRevealed: picture(stand, scale, scale, y, alpha); break;
        case kVxPointDropIn: {
            picture(1, scale, scale, y, alpha);
            // The fall starts 680 screen units up and gains speed: at timer 16 the cosine is 0.71
            // and the icon is still 481 above its place, at timer 0 it has landed.
            const float fall = std::cos(static_cast<float>(kDropFrames - point.timer) * (kVxMapDrawPi / 2) / kDropFrames);
            picture(kind, scale, scale, y - kDropHeight * fall, alpha);
            break;
        }
        case kVxPointWobble: {
            const float t = static_cast<float>(point.timer);
            // Two full waves that die away from 0.2 to 0. A positive e widens and flattens the
            // icon: at timer 52 it is about 0.17, which draws 1.21 times the width and 0.85 times
            // the height.
            const float e = t * 0.2f / kWobbleFrames * std::sin((kWobbleFrames - t) * 4 * kVxMapDrawPi / kWobbleFrames);
            picture(kind, (1 - e) * scale, (1 + e) * scale, y, alpha);
            break;
        }
        case kVxPointShown:
        case kVxPointOpen: picture(kind, scale, scale, y, alpha); break;
        default: break;
        }
    }
}

void VxMapBaseData::DrawMarkers(const float* view, float scale, float alpha) const
{
    // Waits for the point icon sheet although markers use their own, which Draw checks, so markers
    // do not appear before the point icons can.
    if (visible == 0 || !sheetReady(iconSheet))
        return;
    for (std::int32_t i = 0; i < count; ++i)
        points[i].marker.Draw(view, scale, alpha, 0.0f, 0.0f);
}
