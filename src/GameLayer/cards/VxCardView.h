// One card of the card layer on a 2D screen: its face (picture, frame and
// figures, drawn by the card sprite) or its back, at a centre, a scale and
// an alpha, with timed moves, scaling, fades and a flip about the vertical
// centre line, an optional delay before they run, and an effect that marks
// a rare card. The card pack opening shows five, the map event that shows
// a card one.
//
// A timed change keeps its start in the stored value while it runs: Draw
// computes the current value from the frames left, Update counts them down
// and stores the target on the last. A card at scale s is 128 s x 180 s
// units whichever image is drawn: the small picture (128 x 180 texels of its
// texture) below scale 2, the big one (256 x 360 texels at half size) above
// 1, cross-faded between when both are asked for.
//
// Positions are in the card layer's layout units; Draw maps them onto the
// screen, and the effect starts at the mapped centre. A view whose picture
// could not be loaded draws its back and never reads that texture's size.
// Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/system/SysEffect.h"

struct GptTexture;

inline constexpr std::int32_t kVxCardSmallImage = 0x1;
inline constexpr std::int32_t kVxCardBigImage = 0x2;

struct VxCardView {
    std::int32_t images;            // kVxCardSmallImage, kVxCardBigImage
    const std::uint8_t* card;       // the card's mCardRoot record, null for none
    SysEffect effect;
    UiSprite smallSprite;
    UiSprite bigSprite;
    GptTexture* smallTexture;       // null when none or when the picture could not be asked for
    GptTexture* bigTexture;
    std::int32_t effectKind;        // -1 none, 0-2 an effect file; any other kind counts without a file
    std::uint8_t shown;
    std::uint8_t effectLoaded;
    float x, y;                     // the centre
    float scale;
    std::uint8_t face;              // 0 front, 1 back
    float alpha;
    std::uint8_t delaying;
    std::int32_t delayLeft, delayTotal;
    std::uint8_t moving;
    float targetX, targetY;
    std::int32_t moveLeft, moveTotal;
    std::uint8_t scaling;
    float targetScale;
    std::int32_t scaleLeft, scaleTotal;
    std::uint8_t flipping;
    float flipTarget;               // 0 front, 1 back
    std::int32_t flipLeft, flipTotal;
    std::uint8_t fading;
    float targetAlpha;
    std::int32_t fadeLeft, fadeTotal;
    std::uint8_t missingReported;   // a picture that could not be loaded was reported

    // Every field to its start: no card, no textures, no effect, at (0, 0),
    // scale 1, the small image, the front, alpha 1, nothing running. Owns
    // nothing afterwards: call Release first on a view that holds a card.
    void Reset();
    // Releases what the view holds, then loads the card's small and big
    // pictures (archive 2) and, for effect kinds 0-2, its effect.
    void SetCard(const std::uint8_t* card, std::int32_t effectKind);
    void Release();
    // Both pictures loaded and the effect's file too.
    bool IsReady() const;
    // Every load has ended, loaded or failed (a failed picture is reported
    // once): the owner may go on, and the view draws its back in place of a
    // missing face.
    bool IsSettled();

    void SetShown(bool flag) { shown = flag ? 1 : 0; }
    void SetPos(float px, float py);
    float GetX() const { return x; }
    float GetY() const { return y; }
    void SetScale(float value, std::int32_t imageBits);
    void SetFace(std::int32_t value);
    std::int32_t GetFace() const { return face; }
    void SetAlpha(float value);
    // Ignored while moving.
    void MoveTo(float px, float py, std::int32_t frames);
    // Restarts a running scaling; the image bits change at once.
    void ScaleTo(float value, std::int32_t frames, std::int32_t imageBits);
    // Ignored while flipping or when the card already shows that face.
    void FlipTo(std::int32_t value, std::int32_t frames);
    // Ignored while fading.
    void FadeTo(float value, std::int32_t frames);
    // Nothing else advances until the frames have passed.
    void Delay(std::int32_t frames);
    void Update();
    void Draw(float z);
    // The effect at the card's place, with its scale and sound by kind.
    void StartEffect();
    bool IsEffectPlaying();

    std::int32_t GetEffectKind() const { return effectKind; }
    bool IsMoving() const { return moving != 0; }
    bool IsScaling() const { return scaling != 0; }
    bool IsFlipping() const { return flipping != 0; }
    bool IsFading() const { return fading != 0; }
    float GetWidth() const { return scale * 128.0f; }
    float GetHeight() const { return scale * 180.0f; }
};
