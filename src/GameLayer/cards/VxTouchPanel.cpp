#include "GameLayer/cards/VxTouchPanel.h"

#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/SysTouch.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

constexpr float kScreenWidth = 1920.0f;
constexpr float kScreenHeight = 1080.0f;
constexpr std::int32_t kDepthMode2D = 4;

// The touch point message (5) carries the touch panel's report record; the
// gesture messages (7) the gesture records the touch tracking reads:
//   touch (sub-kind 1)  id i16 @8, value @12, x @16, y @20
//   drag  (sub-kind 4)  id i16 @8, velocity x @12, y @16, x @20, y @24, start x @28, start y @32
// Positions are fractions 0..1 of the panel.
constexpr int kTouchPointMessage = 5;
constexpr int kGestureIdOffset = 8;
constexpr int kEndedXOffset = 16;
constexpr int kDragVelocityOffset = 12;
constexpr int kDragPositionOffset = 20;
constexpr int kDragStartOffset = 28;

template <typename T>
T readField(std::uintptr_t record, int offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(record) + offset, sizeof value);
    return value;
}

VxTouchPointTable g_points = {{}, 0, nullptr};

void freePoints()
{
    for (VxTouchPoint& point : g_points.points)
        point = {-1, kVxTouchPhaseNone, 0.0f, 0.0f};
}

VxTouchPoint* lookupPoint(std::int32_t id)
{
    VxTouchPoint* free = nullptr;
    for (VxTouchPoint& point : g_points.points) {
        if (point.id == id)
            return &point;
        if (free == nullptr && point.id == -1)
            free = &point;
    }
    return free;
}

bool validSlot(std::int32_t slot) { return slot >= 0 && slot < kVxTouchSlotCount; }

} // namespace

// ---- panel ---------------------------------------------------------------------------------

void VxTouchPanel::Init()
{
    if (g_points.useCount == 0 || g_points.hook == nullptr) {
        freePoints();
        g_points.hook = VxPad_AddMessageFunction(VxTouchPanelMessage, 0);
    }
    ++g_points.useCount;
    Clear();
    pressed = 0;
    pressPending = 0;
    pressSerial = -1;
    trackedSlot = -1;
    layoutSpace = 1;
}

void VxTouchPanel::Release()
{
    --g_points.useCount;
    if (g_points.useCount <= 0 && g_points.hook != nullptr) {
        VxPad_RemoveMessageFunction(g_points.hook);
        g_points.hook = nullptr;
    }
    if (g_points.useCount < 0)
        g_points.useCount = 0;
}

void VxTouchPanel::Clear()
{
    touchEnabled = 0;
    visible = 0;
    for (VxTouchSlot& slot : slots)
        slot.inUse = slot.touchable = slot.shown = 0;
}

void VxTouchPanel::CancelPress()
{
    pressSerial = -1;
    trackedSlot = -1;
    pressed = 0;
    pressPending = 0;
}

std::int32_t VxTouchPanel::AddSlot(float texelLeft, float texelTop, float width, float height, GptTexture* texture)
{
    for (std::int32_t i = 0; i < kVxTouchSlotCount; ++i) {
        VxTouchSlot& slot = slots[i];
        if (slot.inUse)
            continue;
        slot.inUse = 1;
        slot.touchable = 0;
        slot.shown = 0;
        slot.alpha = 1.0f;
        slot.texelLeft = texelLeft;
        slot.texelTop = texelTop;
        slot.width = width;
        slot.height = height;
        slot.texture = texture;
        return i;
    }
    // A full panel: the caller gets no slot rather than one past the last.
    diagPrint("VxTouchPanel::AddSlot : Slot Full !!\n");
    return -1;
}

void VxTouchPanel::RemoveSlot(std::int32_t slot)
{
    if (validSlot(slot))
        slots[slot].inUse = slots[slot].touchable = slots[slot].shown = 0;
}

void VxTouchPanel::SetSlotCentre(std::int32_t slot, float x, float y, float depth)
{
    if (!validSlot(slot))
        return;
    VxTouchSlot& s = slots[slot];
    s.left = x - s.width * 0.5f;
    s.top = y - s.height * 0.5f;
    s.depth = depth;
}

void VxTouchPanel::SetSlotAlpha(std::int32_t slot, float alpha)
{
    if (validSlot(slot))
        slots[slot].alpha = alpha;
}

float VxTouchPanel::GetSlotAlpha(std::int32_t slot) const { return validSlot(slot) ? slots[slot].alpha : 0.0f; }

void VxTouchPanel::SetSlotTouchable(std::int32_t slot, bool flag)
{
    if (validSlot(slot))
        slots[slot].touchable = flag ? 1 : 0;
}

void VxTouchPanel::SetSlotShown(std::int32_t slot, bool flag)
{
    if (validSlot(slot))
        slots[slot].shown = flag ? 1 : 0;
}

void VxTouchPanel::SetTouchEnabled(bool flag) { touchEnabled = flag ? 1 : 0; }
void VxTouchPanel::SetVisible(bool flag) { visible = flag ? 1 : 0; }
void VxTouchPanel::SetLayoutSpace(bool flag) { layoutSpace = flag ? 1 : 0; }

void VxTouchPanel::Press(std::int32_t slot)
{
    if (!validSlot(slot) || touchEnabled == 0 || slots[slot].inUse == 0)
        return;
    pressSerial = -1;
    pressed = 0;
    pressPending = 1;
    trackedSlot = slot;
}

std::int32_t VxTouchPanel::GetPressedSlot() const { return pressed ? trackedSlot : -1; }

bool VxTouchPanel::HitTest(std::int32_t slot, float x, float y) const
{
    if (!validSlot(slot) || touchEnabled == 0)
        return false;
    const VxTouchSlot& s = slots[slot];
    return s.inUse && s.touchable && s.shown && s.left <= x && x < s.left + s.width && s.top <= y &&
           y < s.top + s.height;
}

std::int32_t VxTouchPanel::Poll()
{
    if (pressPending) {
        pressPending = 0;
        return touchEnabled ? trackedSlot : -1;
    }
    const MouseState& pointer = mouseStateGet();
    // The pointer comes in screen units, a layout-space panel's slots in layout units.
    float x = pointer.x, y = pointer.y;
    if (layoutSpace) {
        x = screenToLayoutX(x);
        y = screenToLayoutY(y);
    }
    const bool pressedNow = pointer.pressed[0] != 0;
    if (pressSerial == -1) {
        pressed = 0;
        if (pressedNow)
            for (std::int32_t i = 0; i < kVxTouchSlotCount; ++i)
                if (HitTest(i, x, y)) {
                    trackedSlot = i;
                    pressed = 1;
                    pressSerial = pointer.pressOrder[0];
                    break;
                }
        return -1;
    }
    if (touchEnabled) {
        if (pointer.up[0]) {
            pressSerial = -1;
            if (pressed) {
                pressed = 0;
                return trackedSlot;
            }
            return -1;
        }
        if (!pressedNow)
            return -1;
        if (HitTest(trackedSlot, x, y))
            return -1;
    }
    pressed = 0;
    pressSerial = -1;
    return -1;
}

void VxTouchPanel::Draw() const
{
    if (!visible)
        return;
    WndGraphics& graphics = wndGraphics();
    graphics.setWorldMatrix(layoutSpace ? kLayoutSpaceMatrix : nullptr);
    graphics.setPrimShader(0);
    graphics.setCullMode(0);
    graphics.setDepthMode(kDepthMode2D, true);
    for (std::int32_t i = 0; i < kVxTouchSlotCount; ++i) {
        const VxTouchSlot& s = slots[i];
        if (!s.inUse || !s.shown || s.texture == nullptr || !graphics.textureReady(s.texture))
            continue;
        std::uint32_t textureWidth = 0, textureHeight = 0;
        graphics.textureSize(s.texture, &textureWidth, &textureHeight);
        if (textureWidth == 0 || textureHeight == 0)
            continue;
        const float tw = static_cast<float>(textureWidth), th = static_cast<float>(textureHeight);
        const float u0 = s.texelLeft / tw, u1 = (s.texelLeft + s.width) / tw;
        const float v0 = s.texelTop / th, v1 = (s.texelTop + s.height) / th;
        const float shade = (pressed && trackedSlot == i) ? 0.5f : 1.0f;
        const float x0 = s.left, y0 = s.top, x1 = s.left + s.width, y1 = s.top + s.height, z = s.depth;
        const WndVertex quad[4] = {{x0, y0, z, 1.0f, shade, shade, shade, s.alpha, u0, v0},
                                   {x1, y0, z, 1.0f, shade, shade, shade, s.alpha, u1, v0},
                                   {x1, y1, z, 1.0f, shade, shade, shade, s.alpha, u1, v1},
                                   {x0, y1, z, 1.0f, shade, shade, shade, s.alpha, u0, v1}};
        graphics.drawPrim(kWndPrimQuad, quad, 2, s.texture);
    }
    if (layoutSpace)
        graphics.setWorldMatrix(nullptr);
}

// ---- touch point table -----------------------------------------------------------------------

VxTouchPointTable& vxTouchPointTable() { return g_points; }

int VxTouchPanelMessage(int kind, std::uintptr_t, std::uintptr_t subKind, std::uintptr_t record)
{
    if (record == 0)
        return 0;
    if (kind == kTouchPointMessage) {
        const TouchReportRecord report = readField<TouchReportRecord>(record, 0);
        VxTouchPoint* point = lookupPoint(static_cast<std::int16_t>(report.id));
        if (point == nullptr)
            return 0;
        point->phase = point->phase == kVxTouchPhaseNone ? kVxTouchPhaseBegan : kVxTouchPhaseMoved;
        point->id = static_cast<std::int16_t>(report.id);
        point->x = report.x * kScreenWidth;
        point->y = report.y * kScreenHeight;
    } else if (kind == kSysTouchMessageFront && subKind == kSysTouchTouch) {
        const auto id = readField<std::int16_t>(record, kGestureIdOffset);
        VxTouchPoint* point = lookupPoint(id);
        if (point == nullptr)
            return 0;
        point->id = id;
        point->phase = kVxTouchPhaseEnded;
        point->x = readField<float>(record, kEndedXOffset) * kScreenWidth;
        point->y = readField<float>(record, kEndedXOffset + 4) * kScreenHeight;
    }
    return 0;
}

void VxTouchPointAge()
{
    for (VxTouchPoint& point : g_points.points) {
        if (point.phase == kVxTouchPhaseNone)
            continue;
        if (point.phase != kVxTouchPhaseSeen)
            point.phase = kVxTouchPhaseSeen;
        else
            point = {-1, kVxTouchPhaseNone, point.x, point.y};
    }
}

// ---- drag tables -----------------------------------------------------------------------------

void VxDragTable::Clear()
{
    for (VxDragEntry& entry : entries) {
        entry = VxDragEntry{};
        entry.id = -1;
        entry.phase = -1;
    }
    pointerPress = -1;
    pointerFrames = -1;
}

VxDragEntry* VxDragTable::Lookup(std::int32_t id)
{
    VxDragEntry* free = nullptr;
    for (VxDragEntry& entry : entries) {
        if (entry.id == id)
            return &entry;
        if (free == nullptr && entry.id == -1)
            free = &entry;
    }
    return free;
}

void VxDragTable::Record(std::int32_t id, float x, float y, float startX, float startY, float velocityX,
                         float velocityY)
{
    VxDragEntry* entry = Lookup(id);
    if (entry == nullptr)
        return; // eight drags at once: the new one is dropped
    const bool fresh = entry->id == -1;
    const float previousX = fresh ? x : entry->x, previousY = fresh ? y : entry->y;
    entry->id = static_cast<std::int16_t>(id);
    entry->phase = kVxTouchPhaseDragged;
    entry->x = x;
    entry->y = y;
    entry->startX = startX;
    entry->startY = startY;
    entry->dx = x - previousX;
    entry->dy = y - previousY;
    entry->velocityX = velocityX;
    entry->velocityY = velocityY;
}

void VxDragTable::Age()
{
    for (VxDragEntry& entry : entries) {
        if (entry.phase == -1)
            continue;
        if (entry.phase != 0) {
            entry.phase = 0;
        } else {
            entry.id = -1;
            entry.phase = -1;
        }
    }
}

void VxDragTable::FeedPointer(const MouseState& pointer)
{
    if (!pointer.held[0] || pointer.x < 0.0f || pointer.y < 0.0f)
        return;
    // One sample a frame: the press serial and the frames it has been held name it.
    if (pointer.pressOrder[0] == pointerPress && pointer.framesSincePress[0] == pointerFrames)
        return;
    const bool newPress = pointer.pressOrder[0] != pointerPress;
    pointerPress = pointer.pressOrder[0];
    pointerFrames = pointer.framesSincePress[0];
    VxDragEntry* entry = Lookup(0);
    if (entry == nullptr)
        return;
    // A new press starts afresh even while the last one's entry is still ageing.
    if (newPress)
        entry->id = -1;
    const float previousX = entry->id == -1 ? pointer.x : entry->x;
    const float previousY = entry->id == -1 ? pointer.y : entry->y;
    Record(0, pointer.x, pointer.y, pointer.pressX[0], pointer.pressY[0], pointer.x - previousX,
           pointer.y - previousY);
}

int VxDragTableMessage(int kind, std::uintptr_t context, std::uintptr_t subKind, std::uintptr_t record)
{
    auto* table = reinterpret_cast<VxDragTable*>(context);
    if (table == nullptr || record == 0 || kind != kSysTouchMessageFront || subKind != kSysTouchDrag)
        return 0;
    table->Record(readField<std::int16_t>(record, kGestureIdOffset),
                  readField<float>(record, kDragPositionOffset) * kScreenWidth,
                  readField<float>(record, kDragPositionOffset + 4) * kScreenHeight,
                  readField<float>(record, kDragStartOffset) * kScreenWidth,
                  readField<float>(record, kDragStartOffset + 4) * kScreenHeight,
                  readField<float>(record, kDragVelocityOffset), readField<float>(record, kDragVelocityOffset + 4));
    return 0;
}
