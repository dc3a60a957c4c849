// The character select of a new game (part 77): the layout
// "/vorlanth/TI_GUI/character_select.CL3" shows the partners of the roster
// as three whole-body portraits (previous, current, next) that turn as the
// cursor moves, the current one's name and profile, the arrows and a
// comment. The player steps through the list with the pad, the arrows or the
// wheel, decides an available partner and confirms it; the choice becomes
// the player character (charSelectApply) and the road goes on to part 78.
//
// The screen's step machine (CharSelectState) runs once a frame from the
// layout's after-draw event, once every portrait has settled and while its
// popup animation is idle; its input is pad 0 and the pointer record, its
// outputs the cursor, the displayed indexes, the portrait rotation, sounds
// and voices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/front/PartTask.h"
#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/window/MenuCursor.h"

struct GptTexture;
struct ScreenLink;
struct TiLayout;
struct TiPart;

inline constexpr const char* kCharSelectLayoutPath = "/vorlanth/TI_GUI/character_select.CL3";
inline constexpr const char* kPortraitBase = "/vorlanth/Texture/whole_body/chr_select_";
inline constexpr int kCharSelectListCapacity = 10;
// The arrows' rectangles (x, y, width, height in 1920 x 1080 units).
inline constexpr std::int32_t kCharSelectLeftArrow[4] = {834, 483, 97, 109};
inline constexpr std::int32_t kCharSelectRightArrow[4] = {1610, 483, 97, 109};

enum CharSelectState : std::int32_t {
    kCharSelectChoose = 0,
    kCharSelectConfirm = 1,
    kCharSelectEnd = 2,
};

// Portrait rotations: 0 as built, 1 after a step forward, 2 after a step back.
enum CharSelectRotation : std::int32_t {
    kCharSelectRotationNone = 0,
    kCharSelectRotationForward = 1,
    kCharSelectRotationBack = 2,
};

struct CharSelectWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t ready;        // every portrait has settled
    std::uint8_t closeRequested;
    std::uint8_t hasClearData;
    std::uint8_t built;
    PartStepState step;
    MenuCursor cursor;
    std::int32_t previous, next, current; // displayed list indexes
    std::int32_t chosen;                  // list index, -1 none
    std::int32_t list[kCharSelectListCapacity];
    std::int32_t count;
    std::int32_t rosterCount;
    std::int32_t commentText[kCharSelectListCapacity];
    std::uint8_t commentFlag[kCharSelectListCapacity];
    std::int32_t rotation;
    GptTexture* portraits[kCharSelectListCapacity];
    TiLayout* layout;
};

// The entry: false when a given link is not ready or already open, or
// nothing could be started. Null link: entered by the part shift.
bool characterSelect(ScreenLink* link);

// The portrait file of a character ("...chr_select_%02d.tid"; character 11
// shares number 1's).
void charSelectPortraitPath(int character, char* out, std::size_t size);

// The open screen's work, or null.
CharSelectWork* charSelectGetWork();

// The profile text of a character 0..11.
std::int32_t charSelectProfileText(int character);

std::int32_t charSelectLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                      TiPart* part);

// Registers part 77 with the part shift.
void charSelectRegisterParts();
