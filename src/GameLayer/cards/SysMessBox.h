// The card layer's message box: a "sys_mess_box" window drawn as a panel
// that slides in from the left over 8 frames, then shows one or two buttons
// at its bottom corners and reports the kind of the button chosen. The same
// box is the card layer's text-entry dialog: it opens the platform's text
// entry, shows the text being composed and hands the text back when its
// accept button is clicked.
//
//   clear -> buttons -> open (slide in; buttons made on frame 8) -> poll each
//   frame until non-zero -> close (slides out, buttons gone at once)
//   text entry: set length, title, initial text -> textInput -> poll until 0
//   -> textInputEnd
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/cards/SysBtnWin.h"

// (x, y, z, w, h, user, extra): drawn over the panel.
using SysMessDrawFn = void (*)(float x, float y, float z, float w, float h, void* user, void* extra);

inline constexpr std::uint32_t kSysMessButtonsMade = 0x1;
inline constexpr std::uint32_t kSysMessTextEntry = 0x2;
inline constexpr std::uint32_t kSysMessSlotUsed = 0x1;
inline constexpr std::uint32_t kSysMessSlotMade = 0x2;
// Button kinds of the text entry.
inline constexpr std::int32_t kSysMessAccept = 4;
inline constexpr std::int32_t kSysMessCancel = 5;

inline constexpr std::size_t kSysMessTextSize = 256;
inline constexpr std::size_t kSysMessWideSize = 512;

struct SysMessBox {
    std::uint32_t flags;
    Wnd* window;
    std::int32_t panelStyle;
    SysBtnWin buttons[2]; // 0 bottom right, 1 bottom left
    std::int32_t buttonKinds[2];
    std::uint32_t slotFlags[2];
    SysMessDrawFn drawFn;
    void* user;
    void* extra;
    std::int32_t selected;
    // What the text entry starts with.
    std::int32_t entryValue;
    char16_t entryTitle[kSysMessWideSize];
    char16_t entryInitial[kSysMessWideSize];
    char16_t* keyboardBuffer; // maximum length + 1 characters, "memKeyboardBuffer"
    std::int32_t maxLength;
    char title[kSysMessTextSize];
    char initialText[kSysMessTextSize];
    // What the entry window shows: the window keeps a pointer to it.
    char entryText[1024];
};

// Zeroes the record; false for null.
bool sysMessBoxClear(SysMessBox* box);
// The slot (0 or 1) is used with the kind (1-6) and becomes the selected one.
void sysMessBoxSetButton(SysMessBox* box, std::int32_t slot, std::int32_t kind);
void sysMessBoxSetDrawFn(SysMessBox* box, SysMessDrawFn fn, void* user, void* extra);
// Opens the sliding box with its buttons; nothing while it has a window.
void sysMessBoxOpen(SysMessBox* box, const char* text, float fontHeight, std::uint32_t extraStyle);
// Replaces whatever the box shows by a plain message window.
void sysMessBoxShow(SysMessBox* box, const char* text, float fontHeight);
void sysMessBoxClose(SysMessBox* box);
// The kind of the chosen button, 0 while none.
std::int32_t sysMessBoxPoll(SysMessBox* box);
// The window's main text at (0, 0); the window keeps the pointer.
void sysMessBoxSetText(SysMessBox* box, const char* text);

void sysMessBoxSetMaxLength(SysMessBox* box, std::int32_t characters);
void sysMessBoxSetTitle(SysMessBox* box, const char* text);
void sysMessBoxSetInitialText(SysMessBox* box, const char* text);
// Opens the entry; false when the buffer cannot be had, the box has a window
// or the text entry does not open (nothing is left open then).
bool sysMessBoxTextInput(SysMessBox* box, std::int32_t value);
// 1 while editing, 0 once a button ended the entry.
std::int32_t sysMessBoxTextInputPoll(SysMessBox* box);
// The entered text into out; true when it is empty. Frees the buffer and
// closes the box.
bool sysMessBoxTextInputEnd(SysMessBox* box, char* out, std::size_t size);

// The window's procedure and animation (exposed for tests).
std::int32_t sysMessBoxProc(Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t b);
bool sysMessBoxAnim(Wnd* window, std::int32_t phase);
