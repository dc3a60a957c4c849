/*
 * Moves the player's piece and a pointer over a map of linked points, both reading the same kind
 * of point table and camera. A walk starts in SetGoal: StepToward asks the table for the next
 * point and sets the sprite moving, then Update, run once a frame, sees the sprite arrive, places
 * the piece there and starts the next link until the goal or a point with an event is reached. The
 * cursor converts between screen and map positions through the camera, snaps to points and scrolls
 * the view at the margins. Init comes first, as nothing else sets the table and camera.
 */
#include "GameLayer/cards/VxMapWalker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxMapCamera.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// Animation 0: pictures 0-3, each for 8 frames past its first, then again.
struct AnimationEntry {
    std::int32_t picture;
    std::int32_t duration;
};
// The entry with picture -1 is the end mark that sends StepAnimation back to entry 0.
constexpr AnimationEntry kWalkAnimation[5] = {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {-1, 0}};
constexpr float kWalkerPictureLeft = 288, kWalkerPictureTop = 449, kWalkerPictureWidth = 64,
                kWalkerPictureHeight = 63;
constexpr float kWalkerLift = 32.0f;
constexpr float kMarkerLift = 20.0f;

constexpr int kSoundWalk = 179, kSoundBattleMarker = 204, kSoundEventMarker = 147;
constexpr std::int32_t kWindowSoundCursor = 3;

constexpr float kCursorStickSpeed = 10.0f;
constexpr float kCursorPictureWidth = 96, kCursorPictureHeight = 64, kCursorPictureTop = 449,
                kCursorPictureBottom = 511;
constexpr std::int32_t kCursorFrames = 24, kCursorFramesPerPicture = 8;
constexpr float kVxMapWalkerScreenWidth = 1920.0f, kVxMapWalkerScreenHeight = 1080.0f;

// Half the cursor picture's width as drawn at this scale, plus 16 screen units. At scale 2 this
// gives 48 / 2 + 16 = 40, and marginY gives 32.
float marginX(float scale) { return 48.0f / scale + 16.0f; }
float marginY(float scale) { return 32.0f / scale + 16.0f; }

} // namespace

// ---- walker ---------------------------------------------------------------------------------

void VxMapWalker::Init(GptTexture* sheetTexture, VxMapBaseData* pointTable, VxMapCamera* mapCamera)
{
    if (pointTable == nullptr || mapCamera == nullptr)
        return;
    table = pointTable;
    camera = mapCamera;
    sheet = sheetTexture;
    animation = 0;
    animationEntry = 0;
    animationCounter = 0;
    offsetX = 0.0f;
    offsetY = kWalkerLift;
    z = 0.0f;
    marker.Acquire();
    // Needs the table set above; it also clears the walk's state and gives the marker its map
    // position.
    PlaceAt(table->FindCurrentIndex());
}

void VxMapWalker::Release()
{
    // The marker goes first, because the memset below wipes whatever it holds.
    marker.Drop();
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    // Zero is a real animation, so the cleared struct needs -1 to keep StepAnimation idle.
    animation = -1;
}

// An index outside the table still becomes current and ends the walk, but the position, the marker
// and the table's own state stay as they were.
void VxMapWalker::PlaceAt(std::int32_t index)
{
    current = index;
    walking = 0;
    segmentEnd = 0;
    segmentSlot = 0;
    segmentStep = 0;
    if (table == nullptr || index < 0 || index >= table->GetCount())
        return;
    x = table->GetX(index);
    y = table->GetY(index);
    // The walker moves the marker only here, so it stays at the last point while the piece crosses
    // a link.
    marker.mapX = x;
    marker.mapY = y;
    table->ArriveAt(index);
}

// May be called in the middle of a link: current is then the point ahead, and StepToward decides
// whether to turn round. The goal is stored only once a first step was found, so a refused call
// keeps the old goal, though the table's blocks may already be cleared.
bool VxMapWalker::SetGoal(std::int32_t index)
{
    if (table == nullptr || index == current)
        return false;
    table->ClearBlocks();
    if (!StepToward(current, index))
        return false;
    goal = index;
    return true;
}

// Finds the route's next point and aims the sprite at it. From a standstill it also blocks the
// point being left, refuses a link whose two ends both hold events, and plays the walking sound.
// In the middle of a link it does none of these, and a failed search leaves the link in progress
// as it was.
bool VxMapWalker::StepToward(std::int32_t from, std::int32_t goalIndex)
{
    if (table == nullptr)
        return false;
    std::int32_t next = -1, slot = 0;
    std::int32_t steps = table->FindRoute(from, goalIndex, &next, &slot);
    if (steps <= 0 || steps >= kVxNoRoute)
        return false;
    bool reverse = false;
    if (walking != 0) {
        // When SetGoal calls in mid-link, from is the point ahead. If the route from there leads
        // back to the link's start, the piece turns round; otherwise the search is repeated from
        // that start.
        if (next == segmentStart) {
            reverse = true;
        } else {
            from = segmentStart;
            steps = table->FindRoute(from, goalIndex, &next, &slot);
            if (steps <= 0 || steps >= kVxNoRoute)
                return false;
        }
    } else {
        table->Block(from);
        if (!table->HasNoEvent(from) && !table->HasNoEvent(next))
            return false;
        vxPlaySystemSound(kSoundWalk);
    }
    // Links carry no positions along them (every length is 0): the walker
    // heads straight for the route's next point.
    const std::int32_t length = table->GetLinkLength(from, slot);
    // After a turn the steps already done become the steps left: 3 of 10 becomes 7 of 10.
    if (reverse)
        segmentStep = length - segmentStep;
    walking = 1;
    segmentStart = from;
    segmentEnd = next;
    segmentSlot = slot;
    // From the first frame of a link current names the point ahead, not the one being left.
    current = next;
    MoveTo(table->GetX(next), table->GetY(next), kVxWalkerSpeed);
    return true;
}

// Splits the speed over both axes. From (0, 0) to (30, 40) at speed 6 the length is 50 and the
// step (3.6, 4.8), so StepSprite arrives on the ninth frame.
void VxMapWalker::MoveTo(float px, float py, float speed)
{
    // Equal positions would give a length of 0 to divide by.
    if (px == x && py == y)
        return;
    const float dx = px - x, dy = py - y;
    const float length = std::sqrt(dx * dx + dy * dy);
    stepX = dx / length * speed;
    stepY = dy / length * speed;
    targetX = px;
    targetY = py;
    moving = 1;
}

// An axis with no more than one step left lands exactly on the target, so rounding cannot leave
// the piece beside its point. An axis with no distance to go has a step of 0 and counts as arrived
// at once.
void VxMapWalker::StepSprite()
{
    if (moving == 0)
        return;
    bool arrivedX = false, arrivedY = false;
    if (std::fabs(targetX - x) <= std::fabs(stepX)) {
        x = targetX;
        arrivedX = true;
    } else {
        x += stepX;
    }
    if (std::fabs(targetY - y) <= std::fabs(stepY)) {
        y = targetY;
        arrivedY = true;
    } else {
        y += stepY;
    }
    if (arrivedX && arrivedY)
        moving = 0;
}

void VxMapWalker::StepAnimation()
{
    if (animation != 0)
        return;
    // The count must pass the duration, so with 8 the picture changes on the ninth call and the
    // four pictures take 36 frames.
    if (++animationCounter > kWalkAnimation[animationEntry].duration) {
        animationCounter = 0;
        ++animationEntry;
        if (kWalkAnimation[animationEntry].picture < 0)
            animationEntry = 0;
    }
}

bool VxMapWalker::Update()
{
    StepSprite();
    StepAnimation();
    marker.Update();
    if (walking == 0 || moving != 0 || table == nullptr)
        return false;
    if (table->GetLinkLength(segmentStart, segmentSlot) > segmentStep) {
        ++segmentStep;
        StepToward(segmentStart, goal);
        return true;
    }
    // Cleared before the next StepToward, which then sees a standing piece: it blocks this point,
    // checks for events and plays the sound for the new link. If it finds no way on, the walk ends
    // here, short of the goal.
    walking = 0;
    segmentStep = 0;
    PlaceAt(segmentEnd);
    // A point holding an event ends the walk there.
    if (table->HasNoEvent(current) && current != goal)
        StepToward(current, goal);
    return true;
}

bool VxMapWalker::IsReady() const { return sheet != nullptr && wndGraphics().textureReady(sheet); }

void VxMapWalker::ShowEventMarker(const std::uint8_t* event)
{
    const std::uint32_t kind = dbGetEventRecordArgs(event, nullptr, nullptr, nullptr);
    vxPlaySystemSound(kind == 1 ? kSoundBattleMarker : kSoundEventMarker);
    marker.SetKindFromEvent(kind);
    marker.Show();
}

void VxMapWalker::Draw(float alpha)
{
    if (visible == 0 || camera == nullptr || animation != 0)
        return;
    // The scale is map pixels per screen unit, so map distances and the picture's size are divided
    // by it: at scale 2 the piece is drawn 32 units wide.
    const float scale = camera->GetViewFactor();
    const float* view = camera->GetViewRect();
    const float w = kWalkerPictureWidth / scale, h = kWalkerPictureHeight / scale;
    const float cx = (x - view[0] - offsetX) / scale, cy = (y - view[1] - offsetY) / scale;
    const float left = kWalkerPictureLeft + kWalkerPictureWidth * static_cast<float>(
                                                                       kWalkAnimation[animationEntry].picture);
    sysDrawTexels(sheet, cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, left, kWalkerPictureTop,
                  left + kWalkerPictureWidth, kWalkerPictureTop + kWalkerPictureHeight, z, 1, 1, 1, alpha);
    marker.Draw(view, scale, alpha, offsetX, offsetY + kMarkerLift);
}

// ---- cursor ---------------------------------------------------------------------------------

void VxMapCursor::Init(VxMapBaseData* pointTable, VxMapCamera* mapCamera)
{
    table = pointTable;
    camera = mapCamera;
    visible = 0;
    shown = 0;
    animationCounter = 0;
    snapped = -1;
    holdCounter = 0;
}

void VxMapCursor::MoveTo(float screenX, float screenY, bool scroll)
{
    if (camera == nullptr || table == nullptr)
        return;
    const float scale = camera->GetViewFactor();
    const float* view = camera->GetViewRect();
    // The margins in map pixels. The inner std::max below keeps the upper limit from falling under
    // the lower one on a small map, which std::clamp does not allow.
    const float mx = marginX(scale) * scale, my = marginY(scale) * scale;
    // The cursor's map spot stays the margins inside the map's bounds.
    const float mapX = std::clamp(scale * screenX + view[0], mx, std::max(mx, camera->GetBoundsMaxX() - mx));
    const float mapY = std::clamp(scale * screenY + view[1], my, std::max(my, camera->GetBoundsMaxY() - my));
    x = (mapX - view[0]) / scale;
    y = (mapY - view[1]) / scale;
    snapped = -1;
    holdCounter = 0;
    if (scroll)
        EdgeScroll();
    // The view is read again because EdgeScroll may have moved it.
    const std::int32_t hit = table->HitTest(x, y, camera->GetViewRect(), camera->GetViewFactor(), kVxCursorHitRadius);
    if (hit >= 0) {
        SnapTo(hit);
        wndPlaySound(kWindowSoundCursor);
    }
}

void VxMapCursor::SnapTo(std::int32_t index)
{
    if (camera == nullptr || table == nullptr || index < 0 || index >= table->GetCount())
        return;
    const float scale = camera->GetViewFactor();
    x = (table->GetX(index) - camera->GetViewLeft()) / scale;
    y = (table->GetY(index) - camera->GetViewTop()) / scale;
    snapped = index;
}

void VxMapCursor::Refresh(float screenX, float screenY)
{
    if (snapped >= 0)
        SnapTo(snapped);
    else
        MoveTo(screenX, screenY, false);
}

// Pulls the cursor back to the margin and hands the excess to the camera in map pixels. At scale 2
// the right margin lies at 1920 - 40 = 1880, so x = 1890 returns to 1880 and the camera is asked
// to scroll by 20.
void VxMapCursor::EdgeScroll()
{
    if (camera == nullptr)
        return;
    const float scale = camera->GetViewFactor();
    const float left = marginX(scale), right = kVxMapWalkerScreenWidth - marginX(scale);
    const float top = marginY(scale), bottom = kVxMapWalkerScreenHeight - marginY(scale);
    float overX = 0.0f, overY = 0.0f;
    if (x < left)
        overX = x - left;
    else if (x > right)
        overX = x - right;
    if (y < top)
        overY = y - top;
    else if (y > bottom)
        overY = y - bottom;
    x -= overX;
    y -= overY;
    if (overX != 0.0f || overY != 0.0f)
        camera->ScrollBy(scale * overX, scale * overY);
}

void VxMapCursor::Update()
{
    if (visible == 0 || camera == nullptr || table == nullptr)
        return;
    const float moveX = kCursorStickSpeed * VxPad_GetStick(nullptr, 1, 0);
    const float moveY = kCursorStickSpeed * VxPad_GetStick(nullptr, 1, 1);
    const bool resting = moveX == 0.0f && moveY == 0.0f;
    if (snapped >= 0) {
        if (resting) {
            // Snapping again each frame keeps the cursor on its point while the camera moves.
            SnapTo(snapped);
            return;
        }
        // The first 10 tilted frames are swallowed and the next one moves, so a short push does
        // not pull the cursor off its point. Resting does not clear the count.
        if (holdCounter < kVxCursorHoldFrames) {
            ++holdCounter;
            return;
        }
        x += moveX;
        y += moveY;
        const float scale = camera->GetViewFactor();
        const float px = (table->GetX(snapped) - camera->GetViewLeft()) / scale;
        const float py = (table->GetY(snapped) - camera->GetViewTop()) / scale;
        const float reach = kVxCursorHitRadius / scale;
        // Within this square the cursor stays snapped although it is drawn off the point, and
        // resting pulls it back. Once outside, the next tilt goes through MoveTo, which can snap
        // it again.
        if (!(std::fabs(x - px) < reach && std::fabs(y - py) < reach)) {
            snapped = -1;
            holdCounter = 0;
        }
        EdgeScroll();
        return;
    }
    if (!resting)
        MoveTo(x + moveX, y + moveY, true);
}

void VxMapCursor::Draw(GptTexture* sheetTexture, float alpha)
{
    if (shown == 0 || camera == nullptr)
        return;
    const float scale = camera->GetViewFactor();
    // NOLINTNEXTLINE(bugprone-integer-division): the index of the cursor's picture
    const float left = kCursorPictureWidth * static_cast<float>(animationCounter / kCursorFramesPerPicture);
    const float w = kCursorPictureWidth / scale, h = kCursorPictureHeight / scale;
    sysDrawTexels(sheetTexture, x - w / 2, y - h / 2, x + w / 2, y + h / 2, left, kCursorPictureTop,
                  left + kCursorPictureWidth, kCursorPictureBottom, 0.0f, 1, 1, 1, alpha);
    // Stepped by the draw, so the animation stands still while the cursor is not shown. Count 17
    // shows picture 17 / 8 = 2, at texel 192.
    animationCounter = (animationCounter + 1) % kCursorFrames;
}
