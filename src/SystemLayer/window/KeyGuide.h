// The key guide: the one record through which screens say which button
// prompts apply this frame. A screen requests prompt entries by number every
// frame, may set a prefix text, and shows or hides the guide. The guide never
// gets a window of its own, so it draws nothing: its operations only keep the
// record current, and request bits stay set until the next reset (show, hide
// or a layout change).
//
// Absent until keyGuideInit, present until keyGuideTerm; every call on an
// absent guide does nothing. Main thread only.
#pragma once

#include <cstdint>

struct Task;
struct Wnd;

constexpr int kKeyGuideEntries = 512;       // request bits; entries 0-51 are the prompts screens use
constexpr int kKeyGuidePrefixSize = 512;    // at most 511 characters and the terminator
constexpr int kKeyGuideLineSize = 1024;

enum KeyGuideFlags : std::uint32_t {
    kKeyGuideHidden = 0x1,
    kKeyGuidePrefixSet = 0x2,
    kKeyGuideRebuild = 0x4,
};

struct KeyGuide {
    Task* task;                 // "keyAssignProcTask"
    Wnd* window;                // never set: the guide has no window
    float x, y, w, h;           // placement of the guide line
    std::uint32_t flags;
    std::uint32_t requests[kKeyGuideEntries / 32];         // entries requested since the last reset
    std::uint32_t previousRequests[kKeyGuideEntries / 32];
    char line[kKeyGuideLineSize];                          // stays empty without a window
    char prefix[kKeyGuidePrefixSize];
};

// Allocates the record ("memKeyAssign", resource heap) once, clears it, sets
// the narrow placement and starts "keyAssignProcTask" (priority -100000, work
// root). A refused allocation leaves the guide absent.
void keyGuideInit();
// Ends the task and frees the record.
void keyGuideTerm();
// The guide, or null while it is absent.
const KeyGuide* keyGuideGet();

// The entry's bit within its 32-bit word; below 512 the entry's request bit
// is set and the hidden flag cleared, larger entries change nothing.
std::uint32_t keyGuideRequest(std::int32_t entry);
// Clear or set the hidden flag, then reset.
void keyGuideShow();
void keyGuideHide();
// The wide (non-zero) or the narrow placement, then reset.
void keyGuideSetLayout(std::int32_t wide);
// A non-empty text becomes the prefix (cut to fit) and sets the prefix and
// rebuild flags; null or empty is keyGuideClearPrefix.
void keyGuideSetPrefix(const char* text);
// Empties the prefix, clears its flag, asks for a rebuild.
void keyGuideClearPrefix();
