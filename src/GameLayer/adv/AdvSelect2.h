// The event scripts' list choice window ("AdvWndSelect2"): any number of
// named options in a list of which five rows show, each row a bar
// ("AdvWndSelect2-Item"), with a detail panel ("AdvWndSelect2-Detail") under
// it showing the longer text of the option under the cursor. Opcode 3045
// with selector 21000 builds it option by option and waits for the choice.
// Its windows are half-resolution windows (the 960 x 544 pieces drawn at
// twice their units). Taps come as touch messages through the pad message
// list: a tap on a row makes it current, a second tap on it decides.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/adv/AdvRamp.h"
#include "SystemLayer/window/Wnd.h"

struct VxPadMessageEntry;

inline constexpr std::size_t kAdvSelect2NameSize = 256;
inline constexpr std::size_t kAdvSelect2DetailSize = 2048;
// A touch that moves further than this from its start is no tap (1920 x 1080 units).
inline constexpr float kAdvTapSlop = 16.0f;

struct AdvTouchTap {
    float startX, startY;
    float x, y;
    std::uint8_t pressedThisFrame;
    std::uint8_t stillTap;
    std::uint8_t touching;
    std::uint8_t tapReported;
};

struct AdvSelect2Item {
    AdvSelect2Item* previous;
    AdvSelect2Item* next;
    WndItem listItem;
    Wnd* itemWindow;
    char name[kAdvSelect2NameSize];
    char detail[kAdvSelect2DetailSize];
    AdvRamp slide;      // horizontal offset of the row: 0, or -24 while current
    float contentWidth; // of the row's bar
    std::int32_t dirty; // laid out by the list this frame
    std::int32_t value;
    float rowX, rowY;   // the row's place as laid out
};

struct AdvSelect2Work {
    AdvSelect2Item* first;
    AdvSelect2Item* last;
    std::int32_t count;
    Wnd* list;
    Wnd* detail;
    char detailText[kAdvSelect2DetailSize];
    AdvTouchTap touch;
    VxPadMessageEntry* touchHandler;
    std::int32_t current; // 1-based; below 1 none
};

// The touch recogniser's messages: a press at (x, y) in 1920 x 1080 units,
// and the end of a frame.
void advTouchPress(AdvTouchTap& touch, float x, float y);
void advTouchEndFrame(AdvTouchTap& touch);

// Commands of opcode 3045 selector 21000 on the hub's window: 10 adds an
// option (making the window first), 100 waits for the decision. 1 when done,
// 0 to be called again; for 100 `chosen` receives the decided value and
// `decided` is set.
int advSelect2Command(std::int32_t command, const char* name, const char* detail, std::int32_t value,
                      std::int32_t* chosen, bool* decided);
// The input step, once a frame: true while the window exists.
bool advSelect2Input();
// The window's work, or null.
AdvSelect2Work* advSelect2Work();
// Alpha of the main window (the scene's window visibility).
void advSelect2SetAlpha(float alpha);
