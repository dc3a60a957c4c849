// The two list dialogs that choose an opponent for a practice battle, each
// on a record its opener owns: first an area of the card world, with a small
// map picture of the cursor area ("/TI_GUI/AreaSelect.cl3"), then one of the
// beaten enemies of that area with its battle record and the cost and
// make-up of its deck ("/TI_GUI/EnemySelect.cl3"). Results (VxLinkResult):
// 1 chosen (its index in the record), 2 cancelled, also when the layout
// cannot be loaded.
//
// An enemy counts as beaten once its beaten mark is set, and shows the battle
// record, both kept by its enemy number (dbIsEnemyBeaten, dbGetCardStat); the
// lists' keys and the chosen values are mEnemyRoot and mWorldRoot indices.
#pragma once

#include <cstdint>

#include "GameLayer/cards/VxLayoutScreen.h"

struct TiLayout;
struct TiListControl;
struct TiPart;
struct TI_LOAD_HANDLE;
struct VxLoadControl;

enum VxAreaSelectResult : std::int32_t {
    kAreaSelectChosen = 1,
    kAreaSelectCancelled = 2,
};
// Mode 0 lists the areas whose game flag is set; any other mode the areas
// with a beaten enemy.
inline constexpr std::int32_t kAreaSelectByGameFlag = 0;

struct VxAreaSelectRecord {
    VxScreenHeader header;
    std::int32_t mode;
    std::int32_t initialKey; // -1 for none
    std::int32_t chosen;     // the area's mWorldRoot index
    TiListControl* list;
    VxLoadControl* pictures;
    TI_LOAD_HANDLE* handle;
    TiLayout* layout;
};

struct VxEnemySelectRecord {
    VxScreenHeader header;
    std::int32_t mode; // not used
    std::uint32_t area;
    std::int32_t initialKey; // 0 for none
    std::int32_t chosen;     // the enemy's mEnemyRoot index
    TiListControl* list;
    TI_LOAD_HANDLE* handle;
    TiLayout* layout;
};

// A row: the area's or enemy's record, its index (the key), choosable (1).
struct VxAreaListItem {
    const std::uint8_t* record;
    std::int32_t index;
    std::int32_t choosable;
};

void VxAreaSelectOpen(VxAreaSelectRecord* record, std::int32_t mode, std::int32_t initialKey);
void VxEnemySelectOpen(VxEnemySelectRecord* record, std::int32_t mode, std::uint32_t area, std::int32_t initialKey);

// The best-rank letters: 0 "C", 1 "B", 2 "A", 3 "S", 4 and above "SS".
const char* VxRankLetter(std::int32_t rank);

std::int32_t AreaSelect_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                     TiPart* part);
std::int32_t EnemySelect_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                      TiPart* part);
