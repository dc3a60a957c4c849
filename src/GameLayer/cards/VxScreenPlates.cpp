/*
 * Draws textured plates and pictures whose movement is driven by frame counters, and maps a range
 * of item numbers onto the save data's stone counters. The slide plate and the pack picture are
 * advanced by their own Step and Update and only read their state when drawn, while the fade plate
 * advances inside its Draw. Pictures are drawn only once their texture has loaded, or, for the
 * slide plate, once it has been requested.
 */
#include "GameLayer/cards/VxScreenPlates.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/cards/facility/ShopFrame.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

constexpr std::int32_t kVxScreenPlatesArchive = 2;
constexpr float kPlateWidth = 1024.0f, kPlateHeight = 640.0f;
constexpr std::int32_t kFadeFrames = 15;
constexpr std::int32_t kFirstStoneItem = 38, kLastStoneItem = 42;
constexpr std::int32_t kStoneLimit = 99;

// Takes the pointer by reference and nulls it, so a second release does nothing.
void vxScreenPlatesReleaseTexture(GptTexture*& texture)
{
    if (texture != nullptr)
        wndGraphics().releaseTexture(texture);
    texture = nullptr;
}

// One frame of a timed change; true on the frame it ends.
bool stepChange(VxPackPicture::Change& change)
{
    // A change started with 0 frames still ends here, on the first step after its start.
    if (!change.active)
        return false;
    if (change.remaining > 0)
        --change.remaining;
    if (change.remaining > 0)
        return false;
    change.active = 0;
    return true;
}

// The drawn value of a running change from its start.
float changing(const VxPackPicture::Change& change, float start, int n)
{
    if (!change.active || change.total <= 0)
        return start;
    return start + static_cast<float>(change.total - change.remaining) * (change.target[n] - start) /
                       static_cast<float>(change.total);
}

void startChange(VxPackPicture::Change& change, float a, float b, std::int32_t frames)
{
    change.active = 1;
    change.target[0] = a;
    change.target[1] = b;
    change.remaining = change.total = frames;
}

} // namespace

// ---- VxSlidePlate ---------------------------------------------------------------------------

void VxSlidePlate::Load(const char* path)
{
    vxScreenPlatesReleaseTexture(texture);
    texture = wndGraphics().loadTexture(kVxScreenPlatesArchive, path);
}

bool VxSlidePlate::IsReady() const { return sysTextureReady(texture, false); }

// Needs a positive frame count: with a total of 0 Draw shows nothing, even in mode 3.
void VxSlidePlate::SlideIn(std::int32_t frames)
{
    counter = total = frames;
    mode = 1;
}

void VxSlidePlate::FadeOut(std::int32_t frames)
{
    counter = total = frames;
    mode = 2;
}

void VxSlidePlate::Reset()
{
    mode = counter = total = 0;
}

void VxSlidePlate::Step()
{
    if (mode != 1 && mode != 2)
        return;
    if (counter > 0)
        --counter;
    // A finished slide stays shown, a finished fade hides the plate.
    if (counter <= 0)
        mode = mode == 1 ? 3 : 0;
}

void VxSlidePlate::Draw(float z) const
{
    if (mode == 0 || texture == nullptr || total <= 0)
        return;
    float alpha = 1.0f, offset = 0.0f;
    const float n = static_cast<float>(total), c = static_cast<float>(counter);
    if (mode == 1) {
        // What is left of the frames' sum n + (n - 1) + ... + 1 over its whole: fast at first, slow as it arrives.
        alpha = (n - c) / n;
        // With n = 4 the counter runs 4, 3, 2, 1, 0 and the offset 960, 864, 672, 384, 0, while
        // alpha rises evenly from 0 to 1.
        offset = (n * c - c * (c - 1.0f) / 2.0f) * 960.0f / (n * (n + 1.0f) / 2.0f);
    } else if (mode == 2) {
        alpha = c / n;
    }
    sysDrawTexels(texture, 448 + offset, 472, 1472 + offset, 1112, 0, 0, kPlateWidth, kPlateHeight, z, 1, 1, 1, alpha);
}

void VxSlidePlate::Release()
{
    vxScreenPlatesReleaseTexture(texture);
    Reset();
}

// ---- VxPackPicture --------------------------------------------------------------------------

void VxPackPicture::Init()
{
    std::memset(this, 0, sizeof *this);
    scale = 1.0f;
    alpha = 1.0f;
}

void VxPackPicture::Release()
{
    vxScreenPlatesReleaseTexture(texture);
    Init();
}

void VxPackPicture::LoadFromRecord(const std::uint8_t* record)
{
    // Release clears every field, so pack is set after it, and the picture is left hidden until
    // SetVisible is called again.
    Release();
    char path[64];
    if (record != nullptr && dbPathGetCardPackageOf(record, path, sizeof path))
        texture = wndGraphics().loadTexture(kVxScreenPlatesArchive, path);
    pack = record;
}

void VxPackPicture::SetPosition(float px, float py)
{
    x = px;
    y = py;
    // Setting a value directly cancels the change running on it; otherwise Update would overwrite
    // the value at the end.
    position.active = 0;
}

void VxPackPicture::SetScale(float value)
{
    scale = value;
    zoom.active = 0;
}

void VxPackPicture::SetAlpha(float value)
{
    alpha = value;
    fade.active = 0;
}

void VxPackPicture::FadeTo(float value, std::int32_t frames)
{
    if (!fade.active)
        startChange(fade, value, 0.0f, frames);
}

void VxPackPicture::ZoomTo(float value, std::int32_t frames)
{
    if (!zoom.active)
        startChange(zoom, value, 0.0f, frames);
}

bool VxPackPicture::IsReady() const { return sysTextureReady(texture, false); }

void VxPackPicture::Update()
{
    if (stepChange(position)) {
        x = position.target[0];
        y = position.target[1];
    }
    if (stepChange(zoom))
        scale = zoom.target[0];
    if (stepChange(fade))
        alpha = fade.target[0];
}

void VxPackPicture::Draw(float z) const
{
    if (!visible || !sysTextureReady(texture, false))
        return;
    // All four values are worked out afresh for the draw, leaving the stored ones as the start of
    // the running changes.
    const float cx = changing(position, x, 0), cy = changing(position, y, 1);
    const float s = changing(zoom, scale, 0), a = changing(fade, alpha, 0);
    const float w = 176.0f * s, h = 224.0f * s;
    vxLayoutDrawBegin();
    sysDrawTexels(texture, cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f, 0, 0, 176, 224, z, 1, 1, 1, a);
    vxLayoutDrawEnd();
}

// ---- VxFadePlate ----------------------------------------------------------------------------

void VxFadePlate::Draw(float z, float alpha)
{
    float plate = 1.0f;
    switch (mode) {
    case 1:
        --counter;
        if (counter < 1) {
            mode = 0;
            return;
        }
        // From a counter of 15 the first draw gives 14 / 15 and the last visible one 1 / 15; the
        // call that reaches 0 hides the plate and draws nothing.
        plate = static_cast<float>(counter) / kFadeFrames;
        break;
    case 2: {
        const std::int32_t previous = counter--;
        if (counter > 0) {
            // previous is the counter before the step: from 15 the shares run (16 - 15) / 15 = 1 /
            // 15 up to 14 / 15, and the fifteenth call draws the plate whole and switches to mode
            // 3.
            plate = static_cast<float>(16 - previous) / kFadeFrames;
        } else {
            mode = 3;
        }
        break;
    }
    case 3:
        break;
    default:
        return;
    }
    if (!sysTextureReady(texture, false))
        return;
    vxLayoutDrawBegin();
    sysDrawTexels(texture, x - kPlateWidth * 0.5f, y, x + kPlateWidth * 0.5f, y + kPlateHeight, 0, 0, kPlateWidth,
                  kPlateHeight, z, 1, 1, 1, plate * alpha);
    vxLayoutDrawEnd();
}

// ---- header bar and stones ------------------------------------------------------------------

void VxShopDrawHeader(const ShopFrame* frame, bool selected, float x, float y, float z, float alpha)
{
    GptTexture* header = frame != nullptr ? frame->sheet : nullptr;
    if (!sysTextureReady(header, false))
        return;
    // The two faces lie one above the other in the sheet, each 48 texels high.
    const float top = selected ? 48.0f : 0.0f;
    vxLayoutDrawBegin();
    sysDrawTexels(header, x, y, x + 287, y + 48, 161, top, 448, top + 48, z, 1, 1, 1, alpha);
    vxLayoutDrawEnd();
}

bool VxIsStoneItem(std::int32_t item) { return item >= kFirstStoneItem && item <= kLastStoneItem; }

// Items map to counters by their distance from 38, so 38 is counter 0 and 42 is counter 4. Other
// items are ignored.
void VxStoneAdd(std::int32_t item, std::int32_t n)
{
    if (VxIsStoneItem(item))
        dbAddStone(item - kFirstStoneItem, n);
}

std::int32_t VxStoneRoom(std::int32_t item)
{
    // The save's counters may hold more than the shop sells up to: no room, never less.
    return VxIsStoneItem(item) ? std::max(0, kStoneLimit - VxStoneCount(item)) : 0;
}

std::int32_t VxStoneCount(std::int32_t item) { return VxIsStoneItem(item) ? dbGetStone(item - kFirstStoneItem) : 0; }
