// The death scan and the ability target marks.
//
// After every action that can destroy units the battle enters the death
// scan (batSetNextProc (batProcAbilityScan) with a stored continuation):
// dying units play their death motion, each fires its destruction ability
// in scan order, then all leave the field together; abilities may kill
// further units, so the scan repeats until none dies, and then resumes the
// continuation. States take the battle record and answer 0.
//
// The target marks are the cells of the combined field (column x 3 + row,
// player 0's view) an ability placed from the hand or an item may target;
// the field drawing shows them and the item command checks them.
#pragma once

#include <cstdint>

std::int32_t batProcAbilityScan(void* user);
std::int32_t batDeathScanNext(void* user);
std::int32_t batDeathAbility(void* user);
std::int32_t batDeathAbilityRun(void* user);
std::int32_t batDeathFinish(void* user);
std::int32_t batDeathWait(void* user);
std::int32_t batDeathRemove(void* user);

// Clears the marks and the index; without a cell target (flag 0x400) false.
// Otherwise stores the target index and marks every cell whose candidate
// (player 0's unit with flag 0x1, else player 1's with flag 0x2) passes the
// test of the ability's type; true when any cell was marked.
bool batMarkAbilityTargets(const std::uint8_t* ability);
// 1 no cell target needed, 16 none could be marked, 0 for target indexes
// 20..22, else 3.
int batAbilityTargetCheck(const std::uint8_t* ability);
// The check of the ability an item names, 32 when it names none.
int batCheckItemUse(std::uint32_t itemId);
