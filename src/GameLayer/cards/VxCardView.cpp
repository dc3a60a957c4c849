/*
 * Shows one card as a small and a big picture, or as its back, and runs the timed changes on it.
 * SetCard asks for the textures and the effect, and IsSettled tells the owner when waiting for
 * them is over; Draw puts the back in place of a picture that is not drawable. Each timed change
 * has its own flag, target and frame count, so a move, a scaling, a flip and a fade can overlap,
 * while a delay holds them all. The plain setters end the change of their value at once.
 */
#include "GameLayer/cards/VxCardView.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

constexpr std::int32_t kCardArchive = 2;
constexpr float kSmallWidth = 128.0f, kSmallHeight = 180.0f;
constexpr float kBigWidth = 256.0f, kBigHeight = 360.0f;
constexpr const char* kEffectFiles[3] = {"/Effect/0502.CL3", "/Effect/0503.CL3", "/Effect/0504.CL3"};
constexpr int kSoundCommonEffect = 35, kSoundRareEffect = 124;

// One frame of a timed change: the frames left count down first; the change
// ends (and its owner stores the target) when they reach 0.
bool countDown(std::uint8_t& running, std::int32_t& left)
{
    // With 3 frames the count goes 3, 2, 1, 0 and the third call ends the change. A count of 0 or
    // 1 ends it on the first call, so a change asked for with 0 frames still waits for the next
    // Update.
    if (left > 0)
        --left;
    if (left > 0)
        return false;
    running = 0;
    return true;
}

// The share of a running change drawn this frame.
float progress(std::int32_t left, std::int32_t total)
{
    // With 10 frames asked for and 7 left the share is 0.3. A total of 0 gives 1, which draws the
    // target at once and avoids a division by zero.
    return total > 0 ? static_cast<float>(total - left) / static_cast<float>(total) : 1.0f;
}

GptTexture* loadPicture(bool (*path)(const std::uint8_t*, char*, std::size_t), const std::uint8_t* card)
{
    char file[128];
    if (card == nullptr || !path(card, file, sizeof file))
        return nullptr;
    return wndGraphics().loadTexture(kCardArchive, file);
}

// A load that has ended: loaded, failed, or never made (the file is missing).
bool vxCardViewLoadEnded(const GptTexture* texture)
{
    if (texture == nullptr)
        return true;
    WndGraphics& graphics = wndGraphics();
    return graphics.textureReady(texture) || graphics.textureFailed(texture);
}

bool vxCardViewDrawable(const GptTexture* texture) { return texture != nullptr && wndGraphics().textureReady(texture); }

// The texture is borrowed from the common work, so the view never releases it; null while that
// work does not exist.
GptTexture* commonBack(int slot)
{
    const VxMainWork* work = VxMainGetWork();
    return work != nullptr ? work->textures[slot] : nullptr;
}

// The back of a card over (left, top)-(right, bottom): the common work's
// back texture cut to the card's texels; nothing while it is missing.
void drawBack(int slot, float texelWidth, float texelHeight, float left, float top, float right, float bottom, float z,
              float alpha)
{
    GptTexture* back = commonBack(slot);
    if (!vxCardViewDrawable(back))
        return;
    sysDrawTexels(back, left, top, right, bottom, 0.0f, 0.0f, texelWidth, texelHeight, z, 1.0f, 1.0f, 1.0f, alpha);
}

} // namespace

void VxCardView::Reset()
{
    // This clears the shown flag too, so a reset view stays hidden until SetShown. Fields that do
    // not start at zero have to be set after it.
    std::memset(this, 0, sizeof *this);
    images = kVxCardSmallImage;
    effectKind = -1;
    scale = 1.0f;
    alpha = 1.0f;
    uiSpriteInit(&smallSprite);
    uiSpriteInit(&bigSprite);
}

// Release resets the whole view, so position, scale, face and the shown flag are lost: the owner
// sets them after this call. Release also reads the texture pointers, so the view must have been
// Reset or zeroed before its first card.
void VxCardView::SetCard(const std::uint8_t* record, std::int32_t kind)
{
    Release();
    smallTexture = loadPicture(dbPathGetCardSmall, record);
    uiSpriteInit(&smallSprite);
    uiSpriteSetTexture(&smallSprite, smallTexture);
    uiSpriteSetCard(&smallSprite, record);
    bigTexture = loadPicture(dbPathGetCardBig, record);
    uiSpriteInit(&bigSprite);
    uiSpriteSetBigTexture(&bigSprite, bigTexture);
    uiSpriteSetCard(&bigSprite, record);
    if (kind >= 0) {
        // Kinds 0 to 2 index the three files; the upper bound keeps a larger kind from reading
        // past the table.
        if (kind <= 2)
            sysEffectLoad(&effect, kCardArchive, kEffectFiles[kind]);
        // Any other kind counts as an effect without a file to wait for.
        effectLoaded = 1;
    }
    card = record;
    effectKind = kind;
}

// The Reset at the end clears the pointers and the effect flag, so a second call releases nothing.
void VxCardView::Release()
{
    WndGraphics& graphics = wndGraphics();
    if (bigTexture != nullptr)
        graphics.releaseTexture(bigTexture);
    if (smallTexture != nullptr)
        graphics.releaseTexture(smallTexture);
    if (effectLoaded)
        sysEffectRelease(&effect);
    Reset();
}

// A null texture is not drawable, so a view with a missing picture never becomes ready; a wait
// that has to get past one uses IsSettled.
bool VxCardView::IsReady() const
{
    return vxCardViewDrawable(smallTexture) && vxCardViewDrawable(bigTexture) && (!effectLoaded || sysEffectIsLoaded(&effect));
}

bool VxCardView::IsSettled()
{
    if (!vxCardViewLoadEnded(smallTexture) || !vxCardViewLoadEnded(bigTexture) || (effectLoaded && !sysEffectIsLoaded(&effect)))
        return false;
    // A view without a card has nothing to report. The flag limits the message to one per card,
    // because setting the next card clears it.
    if (card != nullptr && !missingReported && (!vxCardViewDrawable(smallTexture) || !vxCardViewDrawable(bigTexture))) {
        missingReported = 1;
        diagPrint("VxCardView::IsSettled : Card Picture Missing !!\n");
    }
    return true;
}

void VxCardView::SetPos(float px, float py)
{
    x = px;
    y = py;
    // Drops a running move without storing its target, which Update would otherwise write over
    // this position later.
    moving = 0;
}

void VxCardView::SetScale(float value, std::int32_t imageBits)
{
    scale = value;
    images = imageBits;
    scaling = 0;
}

void VxCardView::SetFace(std::int32_t value)
{
    face = value != 0 ? 1 : 0;
    flipping = 0;
}

void VxCardView::SetAlpha(float value)
{
    alpha = value;
    fading = 0;
}

void VxCardView::MoveTo(float px, float py, std::int32_t frames)
{
    if (moving)
        return;
    targetX = px;
    targetY = py;
    moveLeft = moveTotal = frames;
    moving = 1;
}

void VxCardView::ScaleTo(float value, std::int32_t frames, std::int32_t imageBits)
{
    // The stored scale still holds the start of a run that is replaced here, and the new run
    // blends from that value.
    targetScale = value;
    scaleLeft = scaleTotal = frames;
    scaling = 1;
    images = imageBits;
}

void VxCardView::FlipTo(std::int32_t value, std::int32_t frames)
{
    if (flipping || (value != 0 ? 1 : 0) == face)
        return;
    // The test above leaves only the other side as a target. The stored face keeps the old side
    // until the flip ends.
    flipTarget = face == 0 ? 1.0f : 0.0f;
    flipLeft = flipTotal = frames;
    flipping = 1;
}

void VxCardView::FadeTo(float value, std::int32_t frames)
{
    if (fading)
        return;
    targetAlpha = value;
    fadeLeft = fadeTotal = frames;
    fading = 1;
}

void VxCardView::Delay(std::int32_t frames)
{
    if (frames <= 0)
        return;
    delaying = 1;
    delayLeft = delayTotal = frames;
}

void VxCardView::Update()
{
    // A frame that began delayed moves nothing else.
    if (delaying) {
        // The frame that uses up the delay returns as well: after Delay(3) the third Update clears
        // the flag and the fourth is the first to advance a move.
        countDown(delaying, delayLeft);
        return;
    }
    // The flag is tested first because countDown reports an end whenever no frames are left;
    // without it an idle view would take an old target on every Update.
    if (moving && countDown(moving, moveLeft)) {
        x = targetX;
        y = targetY;
    }
    if (scaling && countDown(scaling, scaleLeft))
        scale = targetScale;
    if (flipping && countDown(flipping, flipLeft))
        face = flipTarget != 0.0f ? 1 : 0;
    if (fading && countDown(fading, fadeLeft))
        alpha = targetAlpha;
}

void VxCardView::Draw(float z)
{
    if (!shown)
        return;
    float cx = x, cy = y, s = scale, a = alpha;
    if (moving) {
        const float t = progress(moveLeft, moveTotal);
        cx = x + (targetX - x) * t;
        cy = y + (targetY - y) * t;
    }
    if (scaling)
        s = scale + (targetScale - scale) * progress(scaleLeft, scaleTotal);
    if (fading)
        a = alpha + (targetAlpha - alpha) * progress(fadeLeft, fadeTotal);

    // The flip narrows the card to its centre line and widens it again with the other side.
    float squash = 1.0f;
    std::int32_t drawnFace = face;
    if (flipping) {
        // With 10 frames the width shrinks to 0 at 5 elapsed. With 4 left it is 1 - 4/5 = 0.2 and
        // the other side shows, so the side changes only once the card is edge-on.
        const float half = static_cast<float>(flipTotal) * 0.5f;
        const float elapsed = static_cast<float>(flipTotal - flipLeft);
        if (half >= elapsed) {
            squash = half > 0.0f ? 1.0f - elapsed / half : 0.0f;
        } else {
            squash = 1.0f - static_cast<float>(flipLeft) / half;
            drawnFace = flipTarget != 0.0f ? 1 : 0;
        }
    }

    vxLayoutDrawBegin();
    // The small image stops at scale 2 and the big one starts above 1, so a view that asks for
    // just one of them draws nothing outside that image's range.
    if ((images & kVxCardSmallImage) && s < 2.0f) {
        const float w = kSmallWidth * s * squash, h = kSmallHeight * s;
        const float left = cx - w * 0.5f, top = cy - h * 0.5f;
        // A picture that is missing shows the back.
        if (drawnFace == 0 && vxCardViewDrawable(smallTexture)) {
            uiSpriteSetAlpha(&smallSprite, a);
            uiSpriteSetPos(&smallSprite, left, top, z);
            uiSpriteSetSize(&smallSprite, w, h);
            uiSpriteDraw(&smallSprite);
        } else {
            drawBack(kVxSmallBackSlot, kSmallWidth, kSmallHeight, left, top, left + w, top + h, z, a);
        }
    }
    if ((images & kVxCardBigImage) && s > 1.0f) {
        // The big image lies over the small one and gains alpha with the scale: at scale 1.5 and
        // alpha 1 it is drawn at 0.5. Both are then 192 x 270, as 256 x 1.5 x 0.5 equals 128 x
        // 1.5, so they cover each other.
        const float bigAlpha = (images & kVxCardSmallImage) ? std::min((s - 1.0f) * a, 1.0f) : a;
        const float w = kBigWidth * s * 0.5f * squash, h = kBigHeight * s * 0.5f;
        const float left = cx - w * 0.5f, top = cy - h * 0.5f;
        if (drawnFace == 0 && vxCardViewDrawable(bigTexture)) {
            uiSpriteSetAlpha(&bigSprite, bigAlpha);
            uiSpriteSetPos(&bigSprite, left, top, z);
            uiSpriteSetSize(&bigSprite, w, h);
            uiSpriteDraw(&bigSprite);
        } else {
            drawBack(kVxBigBackSlot, kBigWidth, kBigHeight, left, top, left + w, top + h, z, bigAlpha);
        }
    }
    vxLayoutDrawEnd();
}

// Uses the stored centre, so during a move the effect starts where the move began. A centre that
// maps to (960, 540) on the screen gives (0, 0). Kinds above 2 start with no scale set and no
// sound.
void VxCardView::StartEffect()
{
    if (!effectLoaded)
        return;
    // The effect's space is the screen's, centred.
    sysEffectStart(&effect, layoutToScreenX(x) - 960.0f, layoutToScreenY(y) - 540.0f, 0.0f);
    if (effectKind == 0) {
        sysEffectSetScale(&effect, 0.75f, 0.75f, 1.0f);
        vxPlaySystemSound(kSoundCommonEffect);
    } else if (effectKind == 1 || effectKind == 2) {
        sysEffectSetScale(&effect, 1.0f, 1.0f, 1.0f);
        vxPlaySystemSound(kSoundRareEffect);
    }
}

// The return value of the query is the whole answer; the flags array is not read.
bool VxCardView::IsEffectPlaying()
{
    std::int32_t flags[4];
    return effectLoaded && sysEffectGetControlFlags(&effect, flags);
}
