// The event CG gallery ("eventCG.CL3"): the pictures of the CG table in pages
// of 15 thumbnails, a viewer that shows an unlocked CG full screen with its
// unlocked variants one after the other, scrolls the wide pictures
// sideways, and the replay of the event scene a CG belongs to.
//
//   state 0 thumbnails  slot and page moves, decide -> 1, the replay button -> 2
//         1 viewer      load, fade in, variants, next/previous CG, scroll
//         2 replay      the scene runs; then the scene music when none plays
//         3 close
//
// A picture that fails to load, or is not loaded within kWaitLimitFrames,
// fades the screen back in over the thumbnails with sound 6 (reported)
// rather than leaving it black.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"

struct GptTexture;
struct ScreenLink;
struct TiLayout;
struct TiPart;

inline constexpr int kCgPageSlots = 15;
inline constexpr int kCgReplayEvents = 61;

enum CgGalleryState : std::uint32_t { kCgThumbnails = 0, kCgViewer = 1, kCgReplay = 2, kCgClose = 3 };

struct CgSlot {
    std::uint8_t unlocked;
    std::int16_t index; // the record's place in the page
    std::int16_t variants;
    std::int16_t unlockedVariants;
};

struct CgGalleryWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    std::int16_t page;
    std::int32_t pageCount;
    CgSlot slots[kCgPageSlots];
    std::int16_t unlockedTotal;
    std::int16_t variantTotal;
    std::int32_t viewCount;
    std::int32_t viewIndex;
    std::int32_t slot;
    std::int32_t fadedIn;
    float scrollX;
    std::uint8_t scrollable;
    std::uint8_t guide;
    std::int16_t replay;
    std::int32_t loadFrames; // frames the viewed picture has been loading
    char viewedFile[40];     // the viewed picture's file name
    TiLayout* layout;        // while shown
};

// The refusal rule of the screens, then the layout's load. False when
// refused or when the layout cannot be loaded (the link then reads done).
bool imageStillDictionaryOpen(ScreenLink* link);
// The work of an open without the layout's load (the layout is made by the
// caller with imageStillDictionaryLayoutCallback and the work); null when
// refused.
CgGalleryWork* imageStillDictionaryCreateWork(ScreenLink* link);
std::int32_t imageStillDictionaryLayoutCallback(TiLayout* layout, std::int32_t event, void* argument,
                                                std::intptr_t user, TiPart* part);
CgGalleryWork* imageStillDictionaryGetWork();
// The viewed picture and the guide texture, null when none (tests).
GptTexture* imageStillDictionaryGetPicture();
GptTexture* imageStillDictionaryGetGuide();

// A variant is unlocked by its game flag or game-mode bit 27 (none past the
// record's variant count); a CG by any of its variants.
bool cgVariantUnlocked(std::int32_t record, std::int32_t variant);
bool cgIsUnlocked(std::int32_t record);
// Pages of 15, at least one.
std::int32_t cgPageCount();
// The slots of a page (filled from the table, the others zero); answers the
// number filled.
std::int32_t cgBuildPage(std::int32_t page, CgSlot slots[kCgPageSlots]);
// Unlocked variants and all variants of the table.
void cgCountTotals(std::int16_t* unlocked, std::int16_t* variants);
// Whole per cent of variants unlocked; 0 for a table without variants.
std::int32_t cgPercent(std::int32_t unlocked, std::int32_t variants);
// The scene a record replays, 0 for none; record 58's only once the first
// variant of record 29 is unlocked.
std::int32_t cgReplayEventOf(std::int32_t record);

// The thumbnails' slot moves on a page that holds `filled` CGs.
enum class CgMove { Up, Down, Left, Right };
std::int32_t cgMoveSlot(std::int32_t slot, std::int32_t filled, CgMove move);
// The viewer's next (+1) or previous (-1) unlocked CG from page and slot,
// over the pages in turn and round; false when none is unlocked.
bool cgFindUnlocked(std::int32_t* page, std::int32_t* slot, std::int32_t direction);
