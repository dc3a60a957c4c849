// The movie gallery ("movie.CL3"): three movies side by side, the opening
// movie always and two more once the game's progress has reached them;
// choosing an unlocked one plays it full screen through the movie utility,
// after which the gallery's music starts again.
//
//   state 0 choice   left and right over the entries, decide plays -> 1
//         1 playing  the movie utility until the movie ends or is skipped
//         2 close
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/window/MenuCursor.h"

struct ScreenLink;
struct TiLayout;
struct TiPart;

inline constexpr int kMovieGalleryEntries = 3;

enum MovieGalleryState : std::uint32_t { kMovieChoice = 0, kMoviePlaying = 1, kMovieClose = 2 };

struct MovieGalleryWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    MenuCursor cursor;
    std::int32_t previousEntry;
    std::uint8_t unlocked[2]; // entries 1 and 2
    std::int32_t chosen;      // the entry playing
    TiLayout* layout;         // while shown
};

// The refusal rule of the screens, then the layout's load. False when
// refused or when the layout cannot be loaded (the link then reads done).
bool moiveViewingOpen(ScreenLink* link);
MovieGalleryWork* moiveViewingGetWork();

// The movie file of an entry (archive 3), null outside 0..2.
const char* movieGalleryFile(std::int32_t entry);
// Entry 0 always; 1 with clear data, 2 with game flag 305; either with
// game-mode bit 27 or 43.
bool movieGalleryUnlocked(std::int32_t entry);
// The help text of an entry: 703 to 705, or 706 for a locked one.
std::int32_t movieGalleryHelpText(std::int32_t entry);
