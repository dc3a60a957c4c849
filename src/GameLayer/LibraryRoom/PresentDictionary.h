// The present dictionary ("item_dictionary.CL3"): every present of the
// present list, ten rows at a time, with the picture, name and description
// of those obtained, and for each of the nine characters who take presents
// the character and a heart for the reaction seen, in character order. The
// share obtained goes to achievement trigger 17; game-mode bit 27 shows and
// records everything (no achievement then).
#pragma once

#include <cstdint>

#include "GameLayer/LibraryRoom/LibraryScreens.h"
#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/window/MenuCursor.h"

struct GptTexture;
struct ScreenLink;
struct TiLayout;
struct TiListControl;
struct TiPart;

inline constexpr int kPresentCharacters = 9;
inline constexpr int kPresentTextSize = 128;

enum PresentDictionaryState : std::uint32_t { kPresentDictionaryList = 0, kPresentDictionaryLeave = 1 };

struct PresentDictionaryRow {
    std::int16_t id; // the item id when obtained, else -1 (also for an empty row)
    char name[kPresentTextSize];
    char text[kPresentTextSize];
    std::int16_t characters[kPresentCharacters]; // character j + 1 for each reaction seen, then -1
    std::int16_t hearts[kPresentCharacters];     // its reaction kind, then -1
    std::uint8_t picture;                        // 1 when obtained
};

struct PresentDictionaryWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    MenuCursor cursor;
    std::int32_t previousRow;
    TiListControl* list;
    PresentDictionaryRow rows[kLibraryDictionaryRows];
    std::int32_t rowCount;
    std::int32_t complete;
    float scrollSize;
    TiLayout* layout; // while shown
};

// The refusal rule of the screens, then the layout's load. False when
// refused or when the layout cannot be loaded (the link then reads done).
bool presentDictionaryOpen(ScreenLink* link);
// The work of an open without the layout's load (the layout is made by the
// caller with presentDictionaryLayoutCallback and the work); null when refused.
PresentDictionaryWork* presentDictionaryCreateWork(ScreenLink* link);
std::int32_t presentDictionaryLayoutCallback(TiLayout* layout, std::int32_t event, void* argument,
                                             std::intptr_t user, TiPart* part);
PresentDictionaryWork* presentDictionaryGetWork();
// The chosen present's picture, null when none is loading or shown (tests).
GptTexture* presentDictionaryGetPicture();

// Obtained: its obtained bit in the game progress, or game-mode bit 27.
bool presentDictIsObtained(std::uint16_t item);
// The share of non-empty entries obtained, whole per cent: 0 for a list
// without entries, 100 with bit 27.
std::int32_t presentDictComplete();
// The share, passed to achievement trigger 17 (not with bit 27).
void presentDictCheckCompletion();
// The rows of entries top to top + 9 that lie in the list; answers their
// number (0 for an empty list). With bit 27 an unseen reaction of an
// obtained present is recorded as seen first. A present missing from the
// present reaction table shows and records no reactions.
std::int32_t presentDictBuildRows(std::int32_t top, PresentDictionaryRow rows[kLibraryDictionaryRows]);
// The heart pattern of a reaction kind: 1 for 1, 2 for 2 and 3, 3 for 4,
// -1 (none) for -1, else 0.
std::int32_t presentDictHeartPattern(std::int32_t kind);
