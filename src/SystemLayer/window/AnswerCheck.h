// Two small dialogs made of windows:
// - a framed text box that keeps its own copy of its text and can draw a tab
//   above it and bars along its top and left side from skin texture 0;
// - a question with up to 10 answers: a half-resolution frame holding a
//   message window, a list of empty rows and one text box per visible answer
//   laid over its row. It fades in, takes the pad and the pointer, and
//   reports the value of the decided answer.
// The overwrite question of the save list is the packaged answer-check.
//
// Texts given here are copied as they stand, except that "%%" becomes '%'
// (so that texts written for the formatter keep their meaning). Answer
// labels are not copied: the caller keeps them alive while the dialog is open.
// Main thread only.
#pragma once

#include <cstdint>

#include "SystemLayer/window/Wnd.h"

// Text-box decorations.
enum SimpleTextBoxFlags : std::uint32_t {
    kTextBoxNoAnimation = 0x1,
    kTextBoxTab = 0x2,
    kTextBoxTopBar = 0x4,
    kTextBoxSideBar = 0x8,
};

struct UI_SimpleTextBoxWindowData {
    char text[1024];
    std::uint32_t decorationFlags;
};

constexpr int kAnswerCheckMaxAnswers = 10;

struct AnswerCheckSelection {
    Wnd* box;           // made while its row is drawn
    std::uint32_t flags; // 0x1 its row item is not added yet, 0x2 drawn this frame, 0x4 selected this frame
    const char* label;
    std::int32_t value;
    WndItem rowItem;    // an empty row of the select window; its value is this record
};

struct UI_AnswerCheckWindowData {
    char message[512];
    Wnd* messageWindow;
    Wnd* selectWindow;
    Wnd* measureBox;    // invisible: holds the longest answer
    std::uint32_t requests; // 0x1 a default row waits to be applied
    std::uint32_t state;    // 0x1 sub-windows made, 0x2 answer boxes made, 0x4 fading in
    float x, y;         // centre of the frame; -9999 gives 960, 540
    float w, h;         // message window size; -9999 or less: automatic
    float textX, textY;
    std::uint32_t answerCount;
    std::int32_t defaultRow;
    float fadeAlpha;
    float fadeStep;
    AnswerCheckSelection answers[kAnswerCheckMaxAnswers];
};

// -9999 for x or y centres the box on the screen; -9999 or less for w or h
// sizes it to its text. Null when memory or a window is short.
Wnd* simpleTextBoxWindowCreate(const char* text, std::int32_t frameKind, float x, float y, float w, float h,
                               float textX, float textY, std::uint32_t style, std::uint32_t decorationFlags);
// A new text (null keeps the old one), shown at the next frame.
void simpleTextBoxWindowSetText(Wnd* box, const char* text);
// Closes the window when given one; null.
Wnd* uiWindowClose(Wnd* window);

// The frame window of a new question, or null. x, y is its centre.
Wnd* answerCheckWindowCreate(const char* message, float x, float y, float w, float h, float textX, float textY);
// Appends an answer; ignored past 10 or without a dialog.
void answerCheckWindowAddSelect(Wnd* window, const char* label, std::int32_t value);
// The row selected when the answers appear.
void answerCheckWindowSetDefault(Wnd* window, std::int32_t row);
// One frame of the dialog's input: true when an answer was decided, with its
// value (-1 when none).
bool answerCheckWindowPoll(Wnd* window, std::int32_t* value);

// The save list's "overwrite?" question with "OK" and "CANCEL" (selected first).
void confirmOverwriteOpen();
// 0 no question open, 1 still open, 2 "OK" chosen, 3 "CANCEL" chosen.
std::int32_t confirmOverwritePoll();
