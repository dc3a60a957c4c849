// The backlog window of an event scene: a dimmed view of the last lines,
// newest at the bottom, each a panel with its speaker's name and, when the
// line had voices, a replay button. The cursor row stands out to the left;
// pad, wheel, dragging and taps move through the lines and replay their
// voices. Its state lives in the "AdvSystem" work beside the backlog. The
// windows are windows of the event scenes' 3840 x 2160 double space; the
// pointer's hit areas are given in 1920 x 1080 units.
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvBacklog.h"
#include "GameLayer/adv/AdvRamp.h"

struct Wnd;
struct VxPadMessageEntry;
struct AdvSystemWork;

struct AdvLogRow {
    Wnd* body; // "AdvLogWndBody"
    Wnd* name; // "AdvLogWndName"
    bool selected;
    AdvRamp x;
    AdvRamp y;
    bool pressed;
};

struct AdvLogView {
    AdvLogRow rows[kAdvBacklogCount];
    std::int32_t selected; // 0 the newest line
    float scroll;          // extra offset while dragging
    std::int32_t replay;   // the record whose voices are replayed next, -1 none
    bool touching;
    bool backPressed;
    std::int32_t pressedRow; // -1 none
    bool rowPressed;
    bool dragging;
    float dragStart;
    float dragLast;
    VxPadMessageEntry* padHandler;
};

inline constexpr float kAdvLogRowPitch = 608.0f;

// One frame of the open backlog (the first call opens it): false once it has
// closed in this frame.
bool advLogStep(AdvSystemWork& work);
// Closes it at once: the replay voices stop and are forgotten, the rows, the
// screen window and the pad handler go.
void advLogClose(AdvSystemWork& work);
bool advLogIsOpen(const AdvSystemWork& work);
// No window, every row cleared, replay -1.
void advLogReset(AdvSystemWork& work);
// The pointer messages the backlog takes while it is open (the pad message
// list's function; the context is the "AdvSystem" work).
int advLogPadMessage(int message, std::uintptr_t context, std::uintptr_t subKind, std::uintptr_t record);
// A drag of the pointer to y (1920 x 1080 units): the first starts the drag,
// later ones move through the lines.
void advLogDrag(AdvSystemWork& work, float y);
