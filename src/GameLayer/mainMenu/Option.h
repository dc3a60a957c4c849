// The dungeon game's options screen ("option2.CL3"): the voice language, the
// voice, music and sound-effect volumes, four game switches, the window's
// resolution and mode, the input device and the key list of the twenty pad
// actions, in three tabs ("Video", "Device", "sound/Game"). Volumes are heard
// while their gauges move; everything else applies when the player leaves
// and confirms saving, and refusing restores the former values. Keys are
// captured and stored through the key assignment service. The town, the
// prepare menu and the title open it with argument 0, the battle menu with 1.
//
// The step machine (OptionState) runs once a frame from the layout's
// after-draw event while the PopupAnim is idle; its input is pad 0 and the
// pointer record, its outputs the option bytes of the game progress record,
// the sound layer's volumes, the input device and bindings, the window mode
// and size and the settings file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/window/MenuCursor.h"

struct ScreenLink;
struct TiLayout;
struct TiListControl;
struct TiPart;

inline constexpr int kOptionRows = 11;
inline constexpr int kOptionKeyRows = 20;
inline constexpr std::size_t kOptionKeyNameSize = 128;

// Rows as the screen numbers them.
enum OptionRow : std::int32_t {
    kOptionRowVoiceLanguage = 0,
    kOptionRowVoice = 1,
    kOptionRowMusic = 2,
    kOptionRowSoundEffects = 3,
    kOptionRowResolution = 8,
    kOptionRowWindowMode = 9,
    kOptionRowDevice = 10,
};

enum OptionTab : std::int32_t { kOptionTabVideo = 0, kOptionTabDevice = 1, kOptionTabSoundGame = 2 };

enum OptionState : std::uint32_t {
    kOptionList = 0,
    kOptionKeyAssign = 1,
    kOptionDefaults = 2,
    kOptionLeaving = 3,
    kOptionSaveQuestion = 4,
    kOptionDiscardQuestion = 5,
    kOptionClosing = 6,
};

// Sub-states of the key assignment.
enum OptionKeyState : std::int32_t {
    kOptionKeyStart = 0,
    kOptionKeyChoose = 1,
    kOptionKeyPrompt = 2,
    kOptionKeyConflict = 3,
    kOptionKeyAssignNow = 4,
    kOptionKeyEnd = 5,
};

struct OptionWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    MenuCursor cursor;      // top: the tab's first row; row: the offset in the tab
    MenuCursor valueCursor; // the current row's value
    std::uint8_t initial[kOptionRows];
    std::uint8_t edited[kOptionRows];
    std::uint8_t argument; // 1: opened from the battle menu
    std::int32_t tab;
    std::uint8_t tabChanged;
    TiListControl* leftList;
    TiListControl* rightList;
    MenuCursor keyCursor;    // the action row, 6 of 20 shown
    MenuCursor columnCursor; // binding 0 or 1
    std::uint8_t column[kOptionKeyRows];
    char keyNames[2][kOptionKeyRows][kOptionKeyNameSize];
    std::int32_t resolutionIndex; // screen numbering: 0 is 1920 x 1080
    std::int32_t fullScreenMode;
    std::uint8_t bindingsChanged;
    std::int32_t savedRow;
    // The current row of the previous frame (-1 on the first), and the
    // device row's value of the previous frame.
    std::int32_t previousRow;
    std::int32_t previousDevice;
    TiLayout* layout;
};

// The entry: false when the link is refused, a screen is open already or
// the layout cannot be loaded (the link then reads done).
bool optionOpen(ScreenLink* link, int argument);
// The entry's first half: the refusal rule and the work, without the
// layout's load (null when refused, a screen is open or memory runs out).
OptionWork* optionCreateWork(ScreenLink* link, int argument);
// The screen's layout callback (events 2 ready, 4 every frame, 5 destroyed)
// with the work as its user value.
std::int32_t optionLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                  TiPart* part);
// The open screen's work, null when none (tests).
OptionWork* optionGetWork();
// The key assignment's sub-state (tests).
std::int32_t optionKeyState();

// The music, voice and sound-effect volumes of the option bytes to the sound layer.
void progApplySoundVolumes();

// Pointer zones in 1920 x 1080 layout units (tests and the fixture layout).
inline constexpr std::int32_t kOptionGaugeY[4] = {0, 372, 454, 536}; // rows 1-3
inline constexpr std::int32_t kOptionChoiceY[8] = {288, 0, 0, 0, 636, 729, 822, 915}; // rows 0, 4-7
inline constexpr std::int32_t kOptionGaugeLeftX = 896, kOptionGaugeRightX = 1496, kOptionGaugeSegmentX = 996,
                              kOptionGaugeStep = 100, kOptionGaugeWidth = 100, kOptionGaugeHeight = 55;
inline constexpr std::int32_t kOptionChoiceX = 933, kOptionChoiceStep = 378, kOptionChoiceWidth = 267,
                              kOptionChoiceHeight = 58;
inline constexpr std::int32_t kOptionResolutionY = 319, kOptionWindowModeY = 427, kOptionDeviceY = 316;
inline constexpr std::int32_t kOptionTabX = 720, kOptionTabY = 160, kOptionTabWidth = 247, kOptionTabHeight = 78;
inline constexpr std::int32_t kOptionTabLeftArrowX = 645, kOptionTabRightArrowX = 1521, kOptionTabArrowY = 184,
                              kOptionTabArrowWidth = 75, kOptionTabArrowHeight = 41;
inline constexpr std::int32_t kOptionKeyColumnX = 913, kOptionKeyColumnY = 478, kOptionKeyColumnStep = 83,
                              kOptionKeyColumnWidth = 426, kOptionKeyColumnHeight = 62;
