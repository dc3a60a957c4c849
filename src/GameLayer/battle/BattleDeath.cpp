// Deaths and item drops: a character ends (hit points 0, state 99, voices,
// party-stock loss, achievement checks, the killer's kill count), and a
// fallen enemy or object may leave an item on the grid.
#include <algorithm>

#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapObjects.h"
#include "GameLayer/item/ItemGroupTables.h"
#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/math/MgsRandom.h"

using namespace battle_rules;

namespace {

// This item id carries an amount, so ChooseDropItem must also set the money after InitFromId.
constexpr int kMoneyItem = 276;

// Status record fields of the drops (16 bits each).
constexpr std::size_t kRareItemAt = 188;
// Compared with a roll that has to be strictly below it, so a rate of 0 gives no rare item even on
// a roll of 0.
constexpr std::size_t kDropRateAt = 190;
// Start of six consecutive 16-bit values, read by KillCharacter.
constexpr std::size_t kStatGainsAt = 192;
// A zero byte here stops the special item too, since DecideEnemyDrop returns before looking at it.
constexpr std::size_t kDropAllowedAt = 232;
constexpr std::size_t kSpecialItemAt = 246;

void endCharacter(CHR_BASE* chr)
{
    chr->SetHp(0, 1);
    chr->SetState(99);
    chr->attackHit = 0;
    chr->hitState = 0;
    chr->stateTimer = 0;
}

} // namespace

// The killer may be null, for a death without one; a null victim is ignored. The victim is put in
// its end state first, so the voices, achievement check and drop that follow see it already ended.
void CBattle::KillCharacter(CHR_BASE* killer, CHR_BASE* victim, int dropNow)
{
    if (!victim)
        return;
    endCharacter(victim);
    PC_CHR* player = chrGetPlayer();
    if (victim->GetObjKind() == 2 && !victim->IsMine()) {
        player->SetAbility50Count(player->GetAbility50Count() + 1);
        // The party stock loses its entry except in dungeon kind 2 or for character ids from
        // parameter 329 upwards. A negative index means the character is not in the stock.
        if (runGetDungeonKind() != 2 && victim->GetChrId() < truncParam(329)) {
            OptChrStock* stock = optChrGetPartyStock();
            int index = stock->Find(victim->GetChrId());
            if (index >= 0)
                stock->Remove(index, true, 1);
        }
        characterVoice(chrGetCurrentSupport(), 7);
        if (killer != player)
            characterVoice(player, 23);
    } else if (victim->GetObjKind() == 3) {
        dataVoice(victim, 7);
        if (killer) {
            const bool byPlayer = killer->GetKind() == kChrPlayer;
            const bool bySupport = killer->GetKind() == kChrSupport;
            // In dungeon kind 1 the boss's fall has its own voices, the player's depending on
            // heart. In other dungeon kinds the boss's fall gives the killer no voice.
            if (chrIsVorlanthEnemy(victim) && runGetDungeonKind() == 1) {
                if (byPlayer)
                    characterVoice(killer, killer->GetHeart() >= truncParam(232) ? 10 : 9);
                else if (bySupport)
                    characterVoice(killer, 9);
            } else if (!chrIsVorlanthEnemy(victim) && (byPlayer || bySupport)) {
                characterVoice(killer, 11);
            }
        }
        const int kind = runGetDungeonKind();
        if (kind != 1 && kind != 2) {
            ChrStatusRecord record = chrGetStatusRecord(victim->GetChrId());
            // Four values are packed into a, the first in the lowest 16 bits, and the last two
            // into b in the same way. First values 1 and 2 with the rest 0 make a = 0x20001.
            std::uint64_t a = 0;
            for (std::size_t g = 0; g < 4; ++g)
                a |= static_cast<std::uint64_t>(record.u16(kStatGainsAt + 2 * g)) << (16 * g);
            std::uint32_t b = static_cast<std::uint32_t>(record.u16(kStatGainsAt + 8)) |
                              static_cast<std::uint32_t>(record.u16(kStatGainsAt + 10)) << 16;
            runAddStatGains(a, b);
            runAddActionCount(1);
        }
    }
    achOnCharacterDefeated(victim);
    if (killer && victim->GetObjKind() != 6)
        killer->SetComboCounter(killer->GetComboCounter() + 1);
    if (dropNow == 1)
        DropItem(victim);
}

// Ends a character without a killer's credit: no combo count, stat gains, stock loss or drop, and
// unlike KillCharacter no voice from others.
void CBattle::KillSelf(CHR_BASE* chr, CHR_BASE*)
{
    if (!chr)
        return;
    endCharacter(chr);
    achOnCharacterDefeated(chr);
    if (chr->GetObjKind() == 3)
        dataVoice(chr, 7);
}

// The kinds are 0 for nothing, 1 for an item from the floor's group, 2 for the rare item, 3 for a
// treasure row and 4 for the special item. On return dropItemId holds what was dropped wherever an
// item was chosen.
void CBattle::DropItem(CHR_BASE* chr)
{
    if (!chr)
        return;
    const int r = mgsRandInt(0, 100);
    int kind = 0;
    switch (chr->GetObjKind()) {
    case 3: kind = DecideEnemyDrop(chr, r); break;
    case 5: kind = gameModeTestBit(12) || r < 30 ? 1 : 0; break;
    case 6: kind = 3; break;
    default: return;
    }
    int x = chr->cellX;
    int z = chr->cellZ;
    // dunCanDropItem takes z before x, while dunFindDropCell takes x first. The own cell is tried
    // first; enemies then search with 2, and a special item gets a last search with 50.
    bool found = dunCanDropItem(z, x);
    if (!found && chr->GetObjKind() == 3)
        found = dunFindDropCell(chr->cellX, chr->cellZ, 2, &x, &z);
    if (found && kind == 0)
        return;
    if (!found) {
        if (kind != 4 || !dunFindDropCell(chr->cellX, chr->cellZ, 50, &x, &z))
            return;
    }
    ItemRecord item;
    ChooseDropItem(&item, chr, kind);
    if (item.id == 0)
        return;
    // Object kind 6 only notes the item id; nothing is placed on the grid here.
    if (kind == 3) {
        chr->dropItemId = item.id;
        return;
    }
    item.SetDamaged(dunDropDamagedFlag(&item) != 0);
    // A dropped item may be picked up (value A 1) and is sought by the
    // enemies' item search (value B 0).
    chr->dropItemId = dunDropItemObject(z, x, item, -1, 1, 0) > 0 ? item.id : 0;
}

// Besides returning the kind, this stores a rare or special item on the character, which is where
// ChooseDropItem finds it.
int CBattle::DecideEnemyDrop(CHR_BASE* chr, int roll)
{
    ChrStatusRecord record = chrGetStatusRecord(chr->GetChrId());
    if (record.u8(kDropAllowedAt) == 0)
        return 0;
    const int rate = record.u16(kDropRateAt);
    const Ability luck = ability(chrGetPlayer(), 78);
    // Lower rolls are better. Ability 109 makes the roll 0 and the player's ability 78 lowers it:
    // roll 12 with luck 5 becomes 7 and beats a rate of 10. With a rate of 0 luck is left out, so
    // the roll cannot fall below 0 and win.
    auto adjust = [&](int r) {
        if (ability(chr, 109))
            r = 0;
        if (rate != 0 && luck)
            r -= luck.v();
        return r;
    };
    int result;
    if (adjust(roll) < rate) {
        const int rare = record.u16(kRareItemAt);
        chr->dropItemId = static_cast<std::uint32_t>(rare);
        chr->itemRecord.InitFromId(static_cast<std::uint16_t>(rare));
        result = 2;
    } else {
        result = adjust(mgsRandInt(0, 100)) < 10 ? 1 : 0;
    }
    const int kind = runGetDungeonKind();
    const int special = record.u16(kSpecialItemAt);
    // The special item replaces a rare one already stored. Clearing the flag makes it drop once,
    // and returning here keeps mode bit 12 from turning the 4 into 1.
    if (kind != 1 && kind != 2 && kind != 5 && chr->GetSpecialDrop() && special > 0) {
        chr->dropItemId = static_cast<std::uint32_t>(special);
        chr->itemRecord.InitFromId(static_cast<std::uint16_t>(special));
        chr->SetSpecialDrop(0);
        progSetValue1058(459);
        return 4;
    }
    // This guarantees a drop, but a rare item stored above stays on the character and is still the
    // one chosen.
    if (gameModeTestBit(12))
        result = 1;
    return result;
}

// Leaves out with id 0 when nothing is chosen, which DropItem takes as no drop. An item already
// stored on the character goes before any table.
void CBattle::ChooseDropItem(ItemRecord* out, CHR_BASE* chr, int kind)
{
    out->Clear();
    if (chr->dropItemId != 0) {
        *out = chr->itemRecord;
        if (out->id == 0)
            out->InitFromId(static_cast<std::uint16_t>(chr->dropItemId));
        return;
    }
    const int floor = runGetFloorId();
    FloorTable& floors = floorTable();
    if (kind == 3) {
        const int rows = floors.GetDropRowCount(floor);
        const int row = floors.GetDropRow(floor, rows > 0 ? mgsRandInt(0, rows - 1) : 0);
        for (int slot = 0; slot < kTreasureSlots; ++slot) {
            const int chance = truncToInt32(groupGetTreasureChance(row, slot));
            // Slots are tried in order with a fresh roll each, and the first success ends the
            // search. Chance 0 is skipped; chance 100 cannot lose to a roll from 1 to 100.
            if (chance == 0 || chance < mgsRandInt(1, 100))
                continue;
            // Success on slot 8, or on a slot without an item, goes on to the group choice below
            // instead of ending empty.
            if (slot == 8)
                break;
            const int id = groupGetTreasureItem(row, slot);
            if (id > 0) {
                out->InitFromId(static_cast<std::uint16_t>(id));
                if (id == kMoneyItem)
                    out->SetMoneyAmount(mgsRandInt(groupGetMoneyMin(floors.GetItemTableIndex(floor)),
                                                   groupGetMoneyMax(floors.GetItemTableIndex(floor))));
                return;
            }
            break;
        }
    }
    std::int32_t money = 0;
    const int group = floors.GetItemTableIndex(floor);
    const int id = groupChooseItem(group, &money);
    if (id <= 0)
        return;
    out->InitFromId(static_cast<std::uint16_t>(id));
    if (id == kMoneyItem)
        out->SetMoneyAmount(money);
}
