// The monster dictionary ("monster_dictionary.CL3"): the monster kinds of the
// dictionary table, ten rows at a time, with the picture, name and
// description of the chosen kind once it has been met, and the share of
// kinds met. Game-mode bit 27 shows every kind and records each as met.
#pragma once

#include <cstdint>

#include "GameLayer/LibraryRoom/LibraryScreens.h"
#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/window/MenuCursor.h"

struct GptTexture;
struct ScreenLink;
struct TiLayout;
struct TiListControl;

enum EnemyDictionaryState : std::uint32_t { kEnemyDictionaryList = 0, kEnemyDictionaryLeave = 1 };

struct EnemyDictionaryRow {
    std::int32_t kind;     // the kind id when met, else -1
    std::int32_t record;   // the table record the row shows
    std::uint8_t picture;  // 1 when met
};

struct EnemyDictionaryWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    MenuCursor cursor;
    std::int32_t previousRow;
    TiListControl* list;
    EnemyDictionaryRow rows[kLibraryDictionaryRows];
    std::int32_t rowCount;
    std::int32_t complete;
    float scrollSize;
    TiLayout* layout; // while shown
};

// The refusal rule of the screens, then the layout's load. False when
// refused or when the layout cannot be loaded (the link then reads done).
bool enemyDictionaryOpen(ScreenLink* link);
EnemyDictionaryWork* enemyDictionaryGetWork();
// The picture of the chosen kind, null when none is loading or shown (tests).
GptTexture* enemyDictionaryGetPicture();

// A kind counts as met once its count is not 0, or with game-mode bit 27.
bool enemyDictIsMet(std::int32_t kind);
// The share of records met, whole per cent (0 for an empty table; 100 with bit 27).
std::int32_t enemyDictComplete();
// The ten rows from record top (past the table: the last record; none for an
// empty table). With bit 27 every unmet kind of the table is first recorded
// as met. Answers the number of rows.
std::int32_t enemyDictBuildRows(std::int32_t top, EnemyDictionaryRow rows[kLibraryDictionaryRows]);
