// Fuzzes item use: every 16 bytes of the input are one use on a small walled
// floor with the player, a support character, three enemies and a bag of
// items. Bytes 0..11 are the used item's effect block (code, p1, p2, p3,
// area, visual), 12 the action kind (3 or 4 by its low bit), 13 the target
// (none, the player, the support or an enemy), 14 the bag entry and its
// object item, 15 the hit points of the characters in hundredths of their
// maximum. Each use must end, and leave every character and bag entry in
// range.
#include <cstdint>
#include <cstring>
#include <vector>

#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/ItemUse.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/Directions.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "support/ItemTableWriter.h"
#include "support/MapFileWriter.h"

namespace {

// This definition row is rewritten from the input before each use; the other rows stay as first
// built.
constexpr int kUsedItem = 20;

std::vector<testsupport::ItemDefinitionFields> definitions()
{
    std::vector<testsupport::ItemDefinitionFields> rows(40);
    rows[1].kind = 1;
    rows[1].baseSlots = 4;
    rows[3].kind = 3;
    rows[3].baseSlots = 2;
    rows[11].kind = 11;
    // Spreads the remaining ids over kinds 0 to 6: id 21 gets kind 0, 22 gets 1, 23 gets 2. Row 20
    // is left out because each use fills it.
    for (int id = 21; id < 40; ++id)
        rows[static_cast<std::size_t>(id)].kind = static_cast<std::uint8_t>(id % 7);
    return rows;
}

void buildFloor()
{
    // A 10 by 10 room with a wall all round and one wall cell inside at (6, 3), clear of the cells
    // the characters are placed on.
    testsupport::MapFilePlan plan;
    plan.width = plan.height = 10;
    for (int z = 0; z < 10; ++z)
        for (int x = 0; x < 10; ++x)
            plan.cells.push_back(testsupport::asciiCell(x == 0 || z == 0 || x == 9 || z == 9 || (x == 6 && z == 3)
                                                            ? '#'
                                                            : '.'));
    const std::vector<std::uint8_t> bytes = testsupport::mapFile(plan);
    dunMapReset();
    dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f);
}

// Several properties come from the one percentage, so a single input byte varies them together.
// With 37 the character has 370 of 1000 HP, hit mode 1 and direction 5.
void stand(CHR_BASE& chr, int kind, int objKind, int x, int z, int percent)
{
    chr.SetKind(kind);
    chr.SetObjKind(objKind);
    chr.SetChrId(objKind + 1);
    chr.SetBaseMaxHp(1000);
    chr.SetHp(static_cast<std::uint64_t>(percent * 10), 0);
    chr.SetBaseMaxMp(50);
    chr.SetMp(10, 0);
    chr.SetStamina(60);
    chr.SetActive(1);
    chr.SetCapacity(8);
    chr.hitMode = static_cast<std::uint32_t>(percent % 3);
    // The grid needs the cell the character is leaving, so this must run before cellX and cellZ
    // are overwritten.
    mapMoveChrCells(x, z, chr.cellX, chr.cellZ, objKind, &chr);
    chr.cellX = static_cast<std::int16_t>(x);
    chr.cellZ = static_cast<std::int16_t>(z);
    chr.position[0] = dunCellToWorld(x);
    chr.position[2] = dunCellToWorld(z);
    chr.facing = dirGetAngle(percent % 8);
}

void resetWorld(int percent)
{
    *chrGetPlayer() = PC_CHR();
    *chrGetSupport(0) = SUP_CHR();
    chrSetCurrentSupport(0);
    for (int i = 0; i < kMapChrSlots; ++i)
        *mapGetChrSlot(i) = CHR_BASE();
    battleGet().ResetAll();
    // The floor has to be rebuilt before anyone is placed, since stand() enters each character on
    // the grid.
    buildFloor();
    stand(*chrGetPlayer(), kChrPlayer, 1, 4, 4, percent);
    // Scaling by 7 gives the support different HP from the player's: 50 becomes 350 % 101 = 47.
    // The enemies below are shifted by 30 each, giving 50, 80 and 9.
    stand(*chrGetSupport(0), kChrSupport, 2, 5, 4, (percent * 7) % 101);
    const int cells[3][2] = {{4, 5}, {3, 3}, {7, 7}};
    for (int i = 0; i < 3; ++i)
        stand(*mapGetChrSlot(i), kChrEnemy, 3, cells[i][0], cells[i][1], (percent + 30 * i) % 101);
    itemBoxResetAll();
    ItemBox* bag = itemGetBag();
    // The records are built from ids, so the definitions must be loaded before this runs. Odd ids
    // are marked damaged.
    for (std::uint16_t id : {1, 3, 11, kUsedItem, 21, 22, 23}) {
        ItemRecord record;
        record.InitFromId(id);
        record.damaged = static_cast<std::uint8_t>(id % 2);
        bag->Add(record, false, 2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::vector<testsupport::ItemDefinitionFields> rows = definitions();
    // The comma expression builds the ring table on the first call only.
    static bool once = (ringTableBuild(), true);
    (void)once;
    // Seeding for each input makes a saved input repeat the same rolls.
    mgsRandTestSeed(5);
    // Only whole groups of 16 bytes are played: 40 bytes give two uses and the last 8 are ignored.
    for (std::size_t at = 0; at + 16 <= size; at += 16) {
        const std::uint8_t* use = data + at;
        testsupport::ItemDefinitionFields& used = rows[kUsedItem];
        // The low bit is taken by the action kind, so the item kind is the remaining seven bits, 0
        // to 127, including kinds the table above doesn't have.
        used.kind = static_cast<std::uint8_t>(use[12] >> 1);
        used.effectCode = static_cast<std::uint16_t>(use[0] | use[1] << 8);
        // Five signed 16-bit values, low byte first, from bytes 2 to 11; the last pair is bytes 10
        // and 11.
        for (int i = 0; i < 5; ++i)
            used.effectValues[i] = static_cast<std::int16_t>(use[2 + 2 * i] | use[3 + 2 * i] << 8);
        const std::vector<std::uint8_t> table = testsupport::itemDefinitionFile(rows);
        itemLoadDefinitions(table.data(), static_cast<std::int32_t>(table.size()));
        resetWorld(use[15] % 101);

        CHR_BASE* targets[] = {nullptr, chrGetPlayer(), chrGetSupport(0), mapGetChrSlot(use[13] % 3)};
        // Bits 2 and 3 choose the sort of target, while the whole byte modulo 3 chooses the enemy:
        // 13 gives entry 3 and slot 1. Bit 6 separately passes no user.
        CHR_BASE* target = targets[(use[13] >> 2) % 4];
        ItemBox* bag = itemGetBag();
        const int index = bag->FindById(kUsedItem);
        // The top bit passes -1 as the bag index while the item pointer still refers to the bag
        // entry. Bit 6 of the same byte drops the object item.
        const int bagIndex = (use[14] & 0x80) ? -1 : index;
        ItemRecord* object = bag->GetItem(use[14] % bag->GetLength());
        actionSetContext((use[12] & 1) ? 3 : 4, (use[13] & 0x40) ? nullptr : chrGetPlayer(), bag->GetItem(index),
                         bagIndex, target, (use[14] & 0x40) ? nullptr : object, 0, 0);
        actionReleaseHeld();
        actionLogItemUse();
        actionExecute();

        // An action kind still set after the execute call means the use did not end. The trap
        // aborts the process, so the fuzzer keeps the input.
        if (actionGet().kind != kActionNone)
            __builtin_trap();
        // The casts give the list a single element type, as the player and support have their own
        // classes. HP is checked against the maximum only, stamina against both 0 and 100.
        for (CHR_BASE* chr : {static_cast<CHR_BASE*>(chrGetPlayer()), static_cast<CHR_BASE*>(chrGetSupport(0)),
                              mapGetChrSlot(0), mapGetChrSlot(1), mapGetChrSlot(2)})
            if (chr->GetHp() > chr->GetMaxHp() || chr->GetStamina() < 0 || chr->GetStamina() > 100)
                __builtin_trap();
        // Checked after each use, so the trap falls on the use that overfilled the bag.
        if (bag->GetLength() > bag->GetCapacity())
            __builtin_trap();
    }
    return 0;
}
