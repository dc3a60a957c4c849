// The event scripts' choice window: up to five options in slots 0-4, each a
// text with a value, shown as a list ("AdvWndSelect") whose rows are bars
// cut from the hub's parts texture ("AdvWndSelectContent"), optionally under
// a question ("AdvWndSelectMsg"). Options go into fixed slots or random
// free ones; the chosen option's value goes back into a script variable.
// The block lives in the hub work; the scene's input step feeds the window
// once a frame. All three windows are half-resolution windows: given and
// drawn in the window system's 960 x 540 space (the pointer is doubled for
// their tests).
#pragma once

#include <cstddef>
#include <cstdint>

#include "SystemLayer/window/Wnd.h"

inline constexpr int kAdvChoiceSlots = 5;
inline constexpr std::size_t kAdvChoiceTextSize = 256;
inline constexpr std::size_t kAdvQuestionSize = 2048;

struct AdvSelectOption {
    Wnd* content;  // "AdvWndSelectContent", while the row is shown
    WndItem item;  // the row in the list window
    char text[kAdvChoiceTextSize]; // empty: the slot is free
    std::int32_t value;
    std::int32_t show; // the list laid the row out this frame
    float rowX, rowY;  // the row's place as laid out (960 x 540 units)
};

struct AdvSelectWork {
    Wnd* list;     // "AdvWndSelect", null when closed
    Wnd* question; // "AdvWndSelectMsg", null when none
    char questionText[kAdvQuestionSize];
    AdvSelectOption options[kAdvChoiceSlots];
    std::int32_t chosenIndex; // -1 while the cursor is not active; the row chosen at the end
    std::int32_t chosenValue;
};

// Empty question, five free slots (values = their index), nothing chosen.
void advChoiceInit(AdvSelectWork& work);
// Destroys the windows and empties the option texts (the hub's end).
void advChoiceRelease(AdvSelectWork& work);

// Commands of opcode 3045 selector 20000: 0 clear, 10 add an option
// (slot, text, value), 20 the question, 100 show and wait (`step` is the
// thread's step word). 1 when done, 0 to be called again; for 100 `chosen`
// receives the value once the window has closed.
int advChoiceCommand(AdvSelectWork& work, std::int32_t command, std::int32_t slot, const char* text,
                     std::int32_t value, std::uint32_t& step, std::int32_t* chosen);

// The input step, once a frame: -1 the list window is not open, 0 waiting,
// 1 an option was chosen.
int advChoiceInput(AdvSelectWork& work);
// Alpha of the question and list windows (the scene's window visibility).
void advChoiceSetAlpha(AdvSelectWork& work, float alpha);
