// Small functions the screens share on top of TI layouts: animation control
// over a whole layout or a subtree (rate, longest length, whether anything
// still plays, jump to the end), ready-made part callbacks for the player's
// status (stamina, heart, money, omoi), the rules that turn an item into an
// icon number, and sprites cut from the four resident textures.
//
// A layout's parts form a tree: each top-level part, then its children and
// their siblings depth-first. Every function accepts a null layout or part.
#pragma once

#include <cstdint>

struct TiLayout;
struct TiPart;
struct ItemDefinition;

// ---- layout animation --------------------------------------------------------------------------

// The animation state of a part: 0 none, 1 playing, 2 holding (a loop), 3
// other (ran out). A part playing backwards plays while its time is above 0.
std::int32_t tiPartAnimState(const TiPart* part);

// Every animated part gets the playback rate (negative plays backwards).
void tiSetAnimRateAll(TiLayout* layout, float rate);
void tiSetPartAnimRate(TiPart* part, float rate); // the part and its subtree
// Raises length to the largest key time of the current animation of every
// animated part; an animation that loops is not measured.
void tiGetAnimLengthAll(TiLayout* layout, float* length);
void tiGetPartAnimLength(TiPart* part, float* length);
// True when a top-level animated part plays: state 1 while its rate is at
// least 0 or its time above 0, or state 2 unless holdCountsAsStopped.
bool tiIsAnimPlaying(TiLayout* layout, bool holdCountsAsStopped);
// Starts the animation on every part, then sets each top-level part to the
// largest key time found so far (over that part, its subtree and the parts
// before it), and resets the scissor.
void tiPlayAnimToEnd(TiLayout* layout, std::int32_t animation);

// Shows or hides the part.
void tiShowPartIf(TiPart* part, bool shown);

// ---- part setters the screens share -------------------------------------------------------------
// A number part shows the 64-bit value.
void layoutSetNumber(TiPart* part, std::int64_t value);
// Pattern n of the part, or of its first pattern part below when the part
// itself is no pattern part.
void layoutSelectPattern(TiPart* part, std::int32_t pattern);
// No pattern shown, on the same part.
void layoutClearPattern(TiPart* part);
// The part below `parent` named by the format with n ("icon%02d", 3).
TiPart* layoutFindNumbered(TiPart* parent, const char* format, std::int32_t n);

// ---- status part callbacks (act on the draw update, return 0) -----------------------------------
std::int32_t layoutStaminaCallback(TiPart* part, std::int32_t message, void* argument, std::uint8_t* params,
                                   void* item, std::intptr_t user, std::int32_t row);
std::int32_t layoutHeartCallback(TiPart* part, std::int32_t message, void* argument, std::uint8_t* params,
                                 void* item, std::intptr_t user, std::int32_t row);
std::int32_t layoutMoneyCallback(TiPart* part, std::int32_t message, void* argument, std::uint8_t* params,
                                 void* item, std::intptr_t user, std::int32_t row);
std::int32_t layoutOmoiCallback(TiPart* part, std::int32_t message, void* argument, std::uint8_t* params,
                                void* item, std::intptr_t user, std::int32_t row);

// The stamina gauge's colour (0..255 components) and the face pattern.
struct StaminaLook {
    float fill;
    std::uint8_t red, green, blue;
    std::int32_t face;
};
StaminaLook staminaLook(std::int32_t stamina);
std::int32_t heartPattern(std::int32_t heart);

// ---- item icons ----------------------------------------------------------------------------------
std::int32_t itemIconNumber(std::int32_t itemType, std::int32_t value);
std::int32_t itemSetIconNumber(std::int32_t itemType, std::int32_t value);
std::int32_t itemDefIconNumber(const ItemDefinition* definition);
// The face pattern of a support character: id - 1, and ids 19 to 22 the
// first face of their group of four.
std::int32_t devilIconPattern(std::int32_t id);

// ---- resident sprites ----------------------------------------------------------------------------
// Cut from resident texture 0..3 and drawn in white; nothing for another
// index or a texture not loaded.
void drawResidentSprite(std::int32_t texture, float sourceX, float sourceY, float sourceWidth, float sourceHeight,
                        float x, float y, float width, float height);
void drawResidentSpriteEx(std::int32_t texture, float sourceX0, float sourceY0, float sourceX1, float sourceY1,
                          float x0, float y0, float x1, float y1, float red, float green, float blue, float alpha);
