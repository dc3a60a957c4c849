/*
 * Turns the player's cell or command into the next state of the dungeon loop. Cell queries
 * classify the ground and, for stairs, store the destination in the run before the state is
 * returned. Picking up moves an item from the floor object into the bag, and attacking either
 * fills the shared target list or sets up the battle with one front cell. Both set the player's
 * action.
 */
#include "GameLayer/dungeon/PlayerTurn.h"

#include <string>

#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/ItemAbilities.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/ItemObjects.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemProgress.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

DunAttackTargets attackTargets;

bool onGrid(int x, int z)
{
    const DungeonMap* map = dunGetMap();
    return x >= 0 && z >= 0 && x < map->width && z < map->height;
}

void logWithWindow(int text, std::initializer_list<LogArg> args, int closeAfter = 90)
{
    presentLogLine(text, args);
    presentation().msgWindowOpen();
    presentation().msgWindowCloseAfter(closeAfter);
}

} // namespace

DunAttackTargets& dunAttackTargets()
{
    return attackTargets;
}

int dunCellEventKind(int x, int z, int withItems)
{
    if (!onGrid(x, z))
        return 0;
    // The map lookups take z before x, the reverse of this function's own parameters.
    switch (dunGetCellKindRecord(z, x)->kind) {
    case 2:
        return 1;
    case 8:
    case 12:
        return 2;
    case 9:
        return 3;
    case 11:
        return 8;
    default:
        break;
    }
    // Reached only when the cell kind gave no event, so stairs win over an item lying on them.
    if (withItems == 1) {
        const CHR_BASE* object = dunGetCellObject(z, x);
        if (object != nullptr && object->IsActive())
            return 4;
    }
    return 0;
}

int dunNextStateForCell(int x, int z)
{
    if (!onGrid(x, z))
        return 28;
    const DunCell* cell = dunGetCellKindRecord(z, x);
    switch (cell->kind) {
    case 2: {
        // Read as a signed 16-bit value, 0xFFFF becomes -1 and means the next floor: from floor 4
        // it stores 5.
        const int floorValue = static_cast<std::int16_t>(cell->param1);
        runSetStartFloorId(floorValue == -1 ? runGetFloorId() + 1 : floorValue);
        runSetEntryPoint(static_cast<std::int16_t>(cell->param2));
        return 37;
    }
    case 8:
        return 74;
    case 12:
        return 69;
    default:
        return 28;
    }
}

int dunPickUpItem()
{
    PC_CHR& player = *chrGetPlayer();
    PlayerWork& work = playerWork();
    if (work.actionState != kActIdle || !work.onItem)
        return 0;
    // Cleared before the object is checked, so one arrival gives one attempt even if nothing is
    // there or the bag refuses.
    work.onItem = 0;
    CHR_BASE* object = dunGetCellObject(player.cellZ, player.cellX);
    if (object == nullptr || itemObjGetValueA(object) == 0)
        return 0;

    ItemBox* bag = itemGetBag();
    const ItemRecord& item = object->itemRecord;
    char name[128] = {};
    item.FormatName(name, sizeof name);
    int taken = 0;
    if (bag->CanAdd(item, 1)) {
        bag->Add(item, true, 1);
        progCountItemPicked(&item);
        progRecordBestItem1(item);
        progRecordBestItem2(item);
        playerSetAction(kActPickUp);
        const int kind = itemGetDefinition(item.id).GetKind();
        if (item.id == ItemRecord::kMoneyItemId)
            logWithWindow(295, {static_cast<std::int64_t>(item.money)});
        else if (kind >= 12 && kind <= 16)
            logWithWindow(367, {std::string(name)});
        else
            logWithWindow(296, {std::string(name)});
        presentation().voice(VoiceSource::Speaker, player.GetChrId(), 30, 1000);
        taken = 1;
    } else {
        // A refused item leaves the action idle and the result 0.
        logWithWindow(2, {std::string(name)});
        player.SetTurnActive(1);
    }
    player.SetDashing(0);
    return taken;
}

int dunAttackFront(int state)
{
    PC_CHR& player = *chrGetPlayer();
    // The facing must change before the front cell is computed, so that the target and the battle
    // follow the random direction.
    if (player.HasEffect(8))
        player.facing = angleFromDelta(static_cast<float>(mgsRandInt(-1, 1)), static_cast<float>(mgsRandInt(-1, 1)));
    int fx = 0, fz = 0;
    chrGetFrontCell(&player, &fx, &fz);
    player.CChrAtk::SetTarget(fx, fz);
    // Stays null off the grid or on an empty cell; the attack still goes ahead.
    CHR_BASE* front = onGrid(fx, fz) ? dunGetCellChr(fz, fx) : nullptr;
    // With floor bit 0 set, only a sound plays and the caller's state comes back, though facing
    // and target have already changed.
    if (floorBitTest(0)) {
        presentation().sndPlaySe(3);
        return state;
    }
    CBattle& battle = battleGet();
    battle.ClearAll();
    if (itemHasAttackAreaAbility(&player.GetWeapon())) {
        // Emptied first so that no cells remain from an earlier attack. With at least one cell
        // found, the function returns before the battle gets participants; with none, the
        // single-target attack below is used.
        attackTargets = DunAttackTargets{};
        itemWeaponAttackCells(&player, attackTargets.cells, &player.GetWeapon(), &attackTargets.count);
        if (attackTargets.count >= 1) {
            playerSetAction(kActAttackMotion);
            return 29;
        }
    }
    battle.SetActive(1);
    battle.SetParticipants(&player, front, player.cellX, player.cellZ, fx, fz);
    battle.SetAttackKind(kBattleAttack);
    playerSetAction(kActAttackMotion);
    return 29;
}
