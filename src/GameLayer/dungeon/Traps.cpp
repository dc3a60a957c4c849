// Traps as a per-frame step machine, the open sequence of treasure boxes,
// and the speed-row notice.
#include "GameLayer/dungeon/Traps.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>

#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapObjects.h"
#include "GameLayer/dungeon/PlayerActions.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/core/math/MgsRandom.h"

using namespace battle_rules;

namespace {

TrapState trap;

struct TrapKindRow {
    int effect; // started on the actor by its letter code
    int sound;
};
// Index 0 is the empty kind.
constexpr TrapKindRow kTrapKinds[8] = {{0, 0},   {'Z', 56}, {'[', 0}, {'^', 0},
                                       {'_', 56}, {'b', 0},  {'c', 0}, {'e', 0}};

constexpr int kTrapDelayFrames = 40;
// A bag of emptied entries finds no item however often it is drawn from:
// the draws that find none are bounded too.
constexpr int kBagDrawLimit = 100;
constexpr int kBagLossDraws = 8;

struct SpeedNotice {
    int row = 0;
    bool enabled = false;
} speedNotice;

void endTrap(int text, std::initializer_list<LogArg> args = {})
{
    say(text, args);
    trap.running = 0;
}

// Starts the trap's effect and sound on its actor and rolls the avoid check;
// true when the player avoided it.
bool springAndRollAvoid()
{
    const TrapKindRow& row = kTrapKinds[trap.kind];
    presentation().efcStartOnChr(row.effect, trap.actor);
    presentation().sndPlaySe(row.sound);
    return trap.avoid >= static_cast<std::uint32_t>(mgsRandInt(0, 1000));
}

bool playerImmune()
{
    return chrGetPlayer()->FindByAbility(62) != 0;
}

std::string supportName()
{
    return nameOf(chrGetCurrentSupport());
}

// The loss of a share of the player's hit points, never down to 0; the loss
// recorded (0 when the player keeps every point).
std::int64_t loseShare(int divisor)
{
    PC_CHR* player = chrGetPlayer();
    const std::int64_t hp = static_cast<std::int64_t>(player->GetHp());
    const std::int64_t loss = std::max<std::int64_t>(hp / divisor, 1);
    const std::int64_t left = std::max<std::int64_t>(hp - loss, 1);
    const std::int64_t recorded = left == hp ? 0 : hp - left;
    player->SetHp(static_cast<std::uint64_t>(left), 1);
    player->RecordDamage(recorded, false);
    return recorded;
}

// Up to 8 draws that find an item, at most 100 in all: the first drawn item
// that is not equipped is lost. Its name, or empty when none was lost.
std::string loseBagItem()
{
    ItemBox* bag = itemGetBag();
    const int n = bag->GetLength();
    if (n <= 0)
        return {};
    int found = 0;
    for (int draw = 0; draw < kBagDrawLimit && found < kBagLossDraws; ++draw) {
        const int i = mgsRandInt(0, n - 1);
        const ItemRecord* item = bag->GetItem(i);
        if (!item || item->id == 0)
            continue;
        ++found;
        if (item->IsEquipped())
            continue;
        char name[128];
        item->FormatName(name, sizeof name);
        bag->RemoveCount(i, true, 1);
        return name;
    }
    return {};
}

// The active map character standing on the cell, none when no map slot holds one.
CHR_BASE* mapCharacterOn(int x, int z)
{
    for (int i = 0; i < kMapChrSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        if (chr->IsActive() && chr->cellX == x && chr->cellZ == z)
            return chr;
    }
    return nullptr;
}

// The explosion on the 3 x 3 cells around the cell in front of the player:
// an enemy there loses 5 hit points; on a cell without a map character, the
// player and the support standing there lose a tenth of theirs.
void explode()
{
    PC_CHR* player = chrGetPlayer();
    SUP_CHR* support = chrGetCurrentSupport();
    const int d = facingDir(player);
    const int cx = player->cellX + dirGetDx(d);
    const int cz = player->cellZ + dirGetDy(d);
    const auto hurt = [](CHR_BASE* chr, std::int64_t loss) {
        chr->SetHp(static_cast<std::uint64_t>(static_cast<std::int64_t>(chr->GetHp()) - loss), 1);
        chr->RecordDamage(loss, false);
    };
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = cx + dx;
            const int z = cz + dz;
            if (CHR_BASE* chr = mapCharacterOn(x, z)) {
                if (chr->GetObjKind() == kChrEnemy)
                    hurt(chr, 5);
                continue;
            }
            if (player->IsActive() && player->cellX == x && player->cellZ == z)
                hurt(player, static_cast<std::int64_t>(player->GetHp()) / 10);
            if (support->IsActive() && support->cellX == x && support->cellZ == z)
                hurt(support, static_cast<std::int64_t>(support->GetHp()) / 10);
        }
    }
}

void setCellCentre(CHR_BASE* chr, int x, int z)
{
    chr->cellX = static_cast<std::int16_t>(x);
    chr->cellZ = static_cast<std::int16_t>(z);
    const float wx = dunCellToWorld(x);
    const float wz = dunCellToWorld(z);
    for (float* p : {chr->position, chr->moveFrom, chr->moveTo}) {
        p[0] = wx;
        p[2] = wz;
    }
}

// Kind 5: pushed back one cell a frame until blocked; the support standing
// in the way changes places with the player.
void pushStep()
{
    if (trap.frames < kTrapDelayFrames)
        return;
    if (trap.frames == kTrapDelayFrames && springAndRollAvoid()) {
        endTrap(191, {supportName()});
        return;
    }
    if (playerImmune()) {
        trap.running = 0;
        return;
    }
    PC_CHR* player = chrGetPlayer();
    const int d = (facingDir(player) + 4) % 8;
    const int fromX = player->cellX;
    const int fromZ = player->cellZ;
    const int x = fromX + dirGetDx(d);
    const int z = fromZ + dirGetDy(d);
    if (mapCanStep(x, z, fromX, fromZ, 1, 0, 0, 0)) {
        CHR_BASE* swapped = dunGetCellOccupantKind(z, x) == kChrSupport ? dunGetCellChr(z, x) : nullptr;
        mapMoveChrCells(x, z, fromX, fromZ, kChrPlayer, player);
        setCellCentre(player, x, z);
        if (swapped) {
            mapMoveChrCells(fromX, fromZ, x, z, kChrSupport, swapped);
            setCellCentre(swapped, fromX, fromZ);
        }
        return;
    }
    const std::int64_t hp = static_cast<std::int64_t>(player->GetHp());
    const std::int64_t loss = hp / 20;
    player->SetHp(static_cast<std::uint64_t>(hp - loss), 1);
    player->RecordDamage(loss, false);
    endTrap(186, {withCommas(loss)});
}

void commonStep()
{
    if (trap.frames < kTrapDelayFrames)
        return;
    const bool avoided = springAndRollAvoid();
    const bool immune = playerImmune();
    PC_CHR* player = chrGetPlayer();
    switch (trap.kind) {
    case 1:
        if (avoided || immune) {
            endTrap(191);
            return;
        }
        {
            const std::int64_t loss = loseShare(10);
            player->AddEffect(3, 1, static_cast<std::int16_t>(mgsRandInt(1, 10)), 2);
            endTrap(178, {withCommas(loss)});
        }
        return;
    case 2:
        if (avoided || immune) {
            endTrap(191);
            return;
        }
        player->AddEffect(5, 1, static_cast<std::int16_t>(mgsRandInt(3, 5)), 2);
        endTrap(179);
        return;
    case 3:
        if (avoided || immune) {
            endTrap(191);
            return;
        }
        endTrap(182, {withCommas(loseShare(2))});
        return;
    case 4: {
        ItemRecord& weapon = player->GetWeapon();
        if (avoided || immune || weapon.id == 0) {
            endTrap(191, {supportName()});
            return;
        }
        weapon.SetLevel(itemClampLevel(weapon.GetLevel(), -1), true);
        endTrap(183);
        return;
    }
    case 6: {
        const std::string lost = avoided || immune ? std::string() : loseBagItem();
        if (lost.empty())
            endTrap(188);
        else
            endTrap(187, {lost});
        return;
    }
    case 7: {
        if (avoided) {
            endTrap(191);
            return;
        }
        const std::string lost = immune ? std::string() : loseBagItem();
        itemGetBag()->Compact();
        explode();
        if (lost.empty())
            endTrap(190);
        else
            endTrap(189, {lost});
        return;
    }
    default: trap.running = 0; return;
    }
}

} // namespace

TrapState& trapGet()
{
    return trap;
}

void trapStart(int kind, CHR_BASE* actor)
{
    trap.kind = kind;
    trap.running = 1;
    trap.frames = 0;
    trap.actor = actor;
    trap.avoid = static_cast<std::uint32_t>(chrGetPlayer()->GetRes() / 3.0 * 10.0);
}

int trapRunStep()
{
    if (trap.kind == 5)
        pushStep();
    else if (trap.kind >= 1 && trap.kind <= 7)
        commonStep();
    if (trap.frames >= 0 && trap.frames < INT_MAX)
        ++trap.frames;
    return trap.running == 0 ? 1 : 0;
}

int trapPickKind()
{
    int roll = mgsRandInt(0, 1000);
    if (gameModeTestBit(13))
        roll = 0;
    return truncParam(211) >= roll ? mgsRandInt(1, 7) : 0;
}

void boxUpdate(CHR_BASE* box)
{
    if (!box)
        return;
    if (box->GetState() == 99) {
        const int frame = box->stateTimer;
        if (frame == 0) {
            if (gameModeTestBit(14) && gameModeGet().values[0] != 0)
                box->SetActionWork(gameModeGet().values[0]);
            if (box->GetActionWork() != 0) {
                playerPlayUseMotion();
                trapStart(box->GetActionWork(), box);
                playerSetAction(18);
                box->dropItemId = 0;
            }
        }
        if (frame == 10) {
            if (box->GetActionWork() == 0 &&
                dunDropItemObject(box->cellZ, box->cellX, box->itemRecord, -1, 1, 0) < 0)
                box->dropItemId = 0;
            presentation().sndPlaySe(46);
            presentation().efcStartOnChr('Y', box);
        }
        if (frame > 14) {
            if (box->dropItemId != 0) {
                char name[128];
                box->itemRecord.FormatName(name, sizeof name);
                say(274, {std::string(name)});
            } else {
                say(box->GetActionWork() != 0 ? 332 : 331);
            }
            mapClearCell(box->cellX, box->cellZ);
            box->SetActive(0);
            presentation().mapObjectModelRelease(box);
        }
    }
    box->stateTimer = static_cast<std::uint16_t>(box->stateTimer + 1);
    if (box->IsActive()) {
        mapMoveChrCells(box->cellX, box->cellZ, box->cellX, box->cellZ, 6, box);
        int animation = box->GetMotion() == 1 || box->GetMotion() == 2 ? box->GetMotion() : 0;
        if (box->GetState() == 99)
            animation = box->stateTimer <= 10 ? 1 : 2;
        // The animation playing is kept in the box's AI action word, which
        // boxes have no other use for; it restarts only when it changes.
        const bool restart = box->GetAiAction() != animation + 1;
        box->SetAiAction(animation + 1);
        presentation().mapObjectModelFrame(box, animation, animation != 2, restart);
    }
}

void dunSpeedNoticeInit()
{
    speedNotice.row = chrGetSpeedRow(*chrGetPlayer());
    speedNotice.enabled = false;
}

void dunSpeedNoticeEnable(bool on)
{
    speedNotice.enabled = on;
}

void dunSpeedNoticeStep()
{
    if (!chrGetVorlanth() || !speedNotice.enabled)
        return;
    const int row = chrGetSpeedRow(*chrGetPlayer());
    if (row == speedNotice.row)
        return;
    const bool rose = row > speedNotice.row;
    speedNotice.row = row;
    say(rose ? 867 : 868);
}
