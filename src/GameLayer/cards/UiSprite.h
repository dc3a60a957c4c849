// Card faces: one drawing routine for every card the card layer shows. A
// sprite names a rectangle, a colour, the card's picture and the card (a
// card record, or the battle unit that holds one); uiSpriteDraw composes the
// face from the picture, a frame in the card's aura colour, the name strip
// (the lower part of the picture texture), level marks, numbers, skill icons
// and badges, all but the picture and name strip cut from the card parts
// sheet of the card layer's common work.
//
// Three sizes: big (flag 0x20, the big back and layout), medium (the picture
// drawn at 0.6 of its texture size or more) and small. Stick 0 of pad 0
// switches the details between the standard view and four close-ups.
// Main thread only.
#pragma once

#include <cstdint>

struct BattleUnit;
struct GptTexture;

enum UiSpriteFlags : std::uint32_t {
    kUiSpriteNoDetails = 0x1,
    kUiSpriteNoFrame = 0x2,        // no frame, name strip or level marks
    kUiSpriteNoSkills = 0x4,
    kUiSpriteNoShine = 0x8,
    kUiSpriteStandardView = 0x10,  // the stick does not change the view
    kUiSpriteBig = 0x20,
    kUiSpriteAbility = 0x40,       // the ability figures of the card outside battle
    kUiSpriteBonusMark = 0x100,    // a mark when the card's five bonus values do not sum to 0
    kUiSpriteBanner = 0x200,       // a banner while the card's status shows it
};

enum UiSpriteContent : std::uint32_t {
    kUiSpriteNothing = 0,
    kUiSpriteCard = 1,
    kUiSpriteUnit = 2,
};

struct UiSprite {
    std::uint32_t flags;
    float x, y, z;                 // top-left corner and depth
    float w, h;
    float r, g, b, a;
    GptTexture* texture;           // the card's picture
    std::uint32_t contentKind;
    const void* content;           // a card record or a battle unit
};

// Flags, position and size 0; white, alpha 1; no texture; no content.
void uiSpriteInit(UiSprite* sprite);
void uiSpriteSetPos(UiSprite* sprite, float x, float y, float z);
void uiSpriteSetSize(UiSprite* sprite, float w, float h);
void uiSpriteSetColor(UiSprite* sprite, float r, float g, float b);
void uiSpriteSetAlpha(UiSprite* sprite, float a);
void uiSpriteOrFlags(UiSprite* sprite, std::uint32_t bits);
// The picture with flag 0x20 set, or cleared.
void uiSpriteSetBigTexture(UiSprite* sprite, GptTexture* texture);
void uiSpriteSetTexture(UiSprite* sprite, GptTexture* texture);
void uiSpriteSetCard(UiSprite* sprite, const std::uint8_t* card);
// The card record of the id (null when there is none; the sprite then
// draws its back or nothing).
const std::uint8_t* uiSpriteSetCardId(UiSprite* sprite, std::uint32_t cardId);
void uiSpriteSetUnit(UiSprite* sprite, const BattleUnit* unit);

// The card back (big with flag 0x20) over the rectangle moved by offset on
// both axes, in the sprite's colour.
void uiSpriteDrawSimple(const UiSprite* sprite, float offset);
// The whole face; the back while the picture is missing or loading.
void uiSpriteDraw(const UiSprite* sprite);

// The size class a draw would use: 2 big, 1 medium, 0 small (-1 without a
// loaded picture).
std::int32_t uiSpriteSizeClass(const UiSprite* sprite);
// The detail view pad 0's stick 0 chooses: 0 standard, 1 Atk, 2 HP, 3 Int, 4 panel.
enum UiSpriteView : std::int32_t {
    kUiViewStandard = 0,
    kUiViewAtk = 1,
    kUiViewHp = 2,
    kUiViewInt = 3,
    kUiViewPanel = 4,
};
std::int32_t uiSpriteStickView(float stickX, float stickY);

// Where the face queues the shine of a foil card (pair, low, high
// intensity): VxQueueCardShine unless a test stands in. Returns the previous one.
using UiSpriteShineFn = void (*)(std::int32_t pair, float low, float high);
UiSpriteShineFn uiSpriteSetShineFn(UiSpriteShineFn fn);
