// What the library room's screens share: their pictures (one texture a
// screen, replaced when the choice changes and drawn at its own size at a
// part's world position), the text of an entry not yet seen, and the list of
// ten rows the two dictionaries page through.
#pragma once

#include <cstdint>

struct GptTexture;
struct MenuCursor;
struct TiListControl;
struct TiPart;

// System text 707: the name and text of what is not yet met or obtained.
inline constexpr std::int32_t kLibraryUnknownText = 707;
const char* libraryUnknownText();

// Releases the slot's texture and, with a path, starts loading that picture
// from the GAME archive into it.
void libraryLoadPicture(GptTexture** slot, const char* path);
// The picture at its own size from the world position of the part's child
// (the part itself when the child is missing); nothing until it has loaded.
void libraryDrawPicture(TiPart* part, const char* child, GptTexture* texture);
// A dictionary's picture of the entry under the cursor: when `selected` is
// not the entry `*shown`, records it and loads folder + number (`digits`
// digits) + ".tid" into the slot, or empties the slot when the entry has no
// picture.
void libraryShowEntryPicture(GptTexture** slot, std::int32_t* shown, std::int32_t selected, bool hasPicture,
                             const char* folder, std::int32_t digits, std::int32_t number);

// The dictionaries' list of ten rows: one frame of input (the pad pages by
// ten, the pointer's rows, the scroll-bar drag). `size` is the scroll bar's
// page fraction.
inline constexpr std::int32_t kLibraryDictionaryRows = 10;
struct LibraryListArea {
    std::int32_t x, y, width, height, step;    // the rows
    std::int32_t barX, barY, barWidth, barHeight; // the scroll bar
};
void libraryDictionaryInput(MenuCursor* cursor, std::int32_t count, float size, const LibraryListArea& area);
// Refills a list control with the visible rows 0 .. rows - 1, each item's
// data its row index (the item callbacks read the row from it).
void libraryFillRowList(TiListControl* list, std::int32_t rows);
// The scroll bar of such a list: size rows / (count - 1) at (top + row) /
// (count - 1); a list of one record or none shows the full thumb at 0.
// Answers the page fraction.
float libraryDictionaryScrollBar(TiPart* bar, std::int32_t count, std::int32_t selected);
