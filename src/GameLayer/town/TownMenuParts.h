// What the town shares with the prepare menu, which shows the town's layout
// "main_menu.CL3" with a smaller menu: the pieces of its node callbacks
// (list rows, the background, the time left, the library's lists, the
// lamps and the conditions) and the save of its system list.
#pragma once

#include <cstdint>

struct GptTexture;
struct Task;
struct TiPart;
struct TownListCursor;

// The selected entry of a list.
std::int32_t townListSelected(const TownListCursor& list);

// Rows "icon01".. of a list: row i shows entry first + i (with pattern
// patterns[entry] when a pattern table is given); the selected row at colour
// 1.0 with its "cursor" child shown unless its bit is set in `dimmed`, the
// others at 0.7; rows from `count` on hidden.
void townMenuShowRows(TiPart* list, std::int32_t rows, std::int32_t count, std::int32_t first, std::int32_t selection,
                      const std::int32_t* patterns, std::uint32_t dimmed);
// A list from its first entry, without patterns.
void townMenuShowList(TiPart* list, std::int32_t rows, std::int32_t count, const TownListCursor& cursor);

// The background picture over 1920 x 1080 from the part (the top-left
// 1920 x 1080 of its 2048 x 2048 sheet); nothing for a texture not drawable.
void townMenuDrawBackground(TiPart* part, GptTexture* texture);

// "limit_time": the cycles and days left with their plural endings; "moji"
// pattern 1 when both are 0, else the fever or revenge notice's pattern
// when `notices` is set and one shows, else 0.
void townMenuLimitTime(TiPart* part, bool notices);

// "satan_room_list": the library's own five rows (the sound test's row 5 at
// 0.7 without clear data), or its dictionaries ("zukan") or galleries
// ("album") with the cursor group of the same name.
enum class TownLibraryView { Hidden, Own, Dictionaries, Galleries };
void townMenuLibraryList(TiPart* part, TownLibraryView view, const TownListCursor& own,
                         const TownListCursor& dictionaries, const TownListCursor& galleries);

// "feverlamp": the fever and revenge lamps up to their counts (none when hidden).
void townMenuFeverLamps(TiPart* part, bool hidden);
// "status": the player's conditions with their days, rows "1".."7".
void townMenuConditions(TiPart* part, bool hidden);

// The player back to full HP and MP (the town's and the prepare menu's
// opening).
void townHealPlayer();

// The save of the system list, one step a frame: the dimmed picture, the
// save kind for the request, the save list, the overwrite question and its
// notices (system texts `ask`, `saved` and `notSaved`); the kind goes back
// to 0 at the end. True once it has ended.
struct TownSaveTexts {
    std::int32_t ask;
    std::int32_t saved;
    std::int32_t notSaved;
};
bool townSaveStep(std::int32_t& step, Task*& fadeTask, std::int32_t saveKind, const TownSaveTexts& texts);
