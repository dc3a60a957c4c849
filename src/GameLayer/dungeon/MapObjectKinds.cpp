// The map objects that the enemy phase updates besides enemies: breakables
// (kind 5), shrines (kind 7) with what touching one does to the player, and
// gate objects (kind 8). Each frame an object moves its state counter on;
// state 99 is an object going away, blinking until it leaves the map.
#include "GameLayer/dungeon/MapChrSlots.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/Sys3d.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

constexpr int kGoingAway = 99;
constexpr int kShrineTypes = 11;
// The frame of a touched shrine's state on which its effect comes.
constexpr int kShrineEffectFrame = 10;
constexpr int kEnemySlots = 50;

// The shrine's tint by its motion number (0..2), RGBA bytes.
constexpr std::uint8_t kShrineColours[3][4] = {{239, 138, 138, 255}, {31, 205, 255, 255}, {253, 207, 119, 255}};

void setDrawn(const CHR_BASE* obj, bool drawn)
{
    if (CModel* model = chrGetModel(obj))
        model->setVisible(drawn ? 1 : 0);
}

// Drawn on odd counts, hidden on even ones.
void blink(const CHR_BASE* obj)
{
    setDrawn(obj, obj->stateTimer % 2 == 1);
}

void placeModel(const CHR_BASE* obj, bool turned)
{
    CModel* model = chrGetModel(obj);
    if (model == nullptr || !model->hasObject())
        return;
    Sys3dModel* work = model->getModelWork();
    sys3dSetModelPosition(work, obj->position[0], obj->position[1], obj->position[2]);
    const float degrees = turned ? obj->facing * 180.0f / std::numbers::pi_v<float> : 0.0f;
    sys3dSetModelRotationDegrees(work, 0.0f, degrees, 0.0f);
    sys3dSetModelScale(work, 1.0f, 1.0f, 1.0f);
}

void tint(const CHR_BASE* obj)
{
    CModel* model = chrGetModel(obj);
    const int motion = obj->GetMotion();
    if (model == nullptr || !model->hasObject() || motion < 0 || motion > 2)
        return;
    const std::uint8_t* c = kShrineColours[motion];
    ism2ObjSetColor(model->object(), c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
    ism2ObjSetAlpha(model->object(), c[3] / 255.0f);
}

// The object leaves the map: out of use, its model hidden.
void leave(CHR_BASE* obj)
{
    obj->SetActive(0);
    setDrawn(obj, false);
}

void countFrame(CHR_BASE* obj)
{
    obj->stateTimer = static_cast<std::uint16_t>(obj->stateTimer + 1);
}

// ---- the shrine's effects ----

int truncated(double v)
{
    return static_cast<int>(v);
}

// The value of the statistic effects of types 2 and 9: 5 % of the player's
// base ATK, INT, DEF or RES, at least 1.
std::int16_t statisticValue(std::int32_t base)
{
    return static_cast<std::int16_t>(std::max(1, truncated(base / 100.0 * 5.0)));
}

void addStatisticEffects(PC_CHR& player, std::initializer_list<int> ids)
{
    const std::int32_t bases[4] = {player.atk, player.intel, player.def, player.res};
    int i = 0;
    for (int id : ids)
        player.AddEffect(id, statisticValue(bases[i++]), 1, 3);
}

// Sets the character's hit points to 1 and records what it lost.
void downToOne(CHR_BASE& chr)
{
    const std::uint64_t before = chr.GetHp();
    chr.SetHp(1, 1);
    chr.RecordDamage(static_cast<std::int64_t>(before) - 1, false);
}

bool kindIsKeyItem(int kind)
{
    return kind >= 11 && kind <= 16;
}

// Type 7: every bag item not worn and not a key item becomes another one
// picked at random among the ordinary items of few slots; its damaged and
// mark bytes stay.
void changeBagItems()
{
    ItemBox* bag = itemGetBag();
    const int count = itemGetDefinitionCount();
    std::vector<std::uint16_t> candidates;
    for (int i = 0; i < bag->GetLength(); ++i) {
        ItemRecord* item = bag->GetItem(i);
        if (item == nullptr || item->id == 0 || item->IsEquipped() ||
            kindIsKeyItem(itemGetDefinition(item->id).GetKind()))
            continue;
        candidates.clear();
        for (int id = 1; id < count; ++id) {
            const ItemDefinition& definition = itemGetDefinition(static_cast<std::uint32_t>(id));
            if (id != item->id && !kindIsKeyItem(definition.GetKind()) && definition.GetKind() != 5 &&
                definition.GetSlotByte() < 2)
                candidates.push_back(static_cast<std::uint16_t>(id));
        }
        if (candidates.empty())
            continue;
        const std::uint16_t id = candidates[static_cast<std::size_t>(mgsRandInt(0, static_cast<int>(candidates.size()) - 1))];
        const std::uint8_t damaged = item->damaged, mark = item->mark, mark2 = item->mark2;
        item->InitFromId(id);
        item->damaged = damaged;
        item->mark = mark;
        item->mark2 = mark2;
    }
}

// Type 10: the worn weapon and armour become damaged; true when one did.
bool damageWornGear()
{
    bool any = false;
    for (int itemClass : {1, 2}) {
        ItemRecord* item = itemGetBag()->FindEquipped(itemClass);
        if (item == nullptr || item->IsDamaged())
            continue;
        item->SetDamaged(true);
        any = any || item->IsDamaged();
    }
    return any;
}

void effectAndSound(PC_CHR& player, int effect, int sound)
{
    presentation().efcRequestOnChr(effect, &player);
    presentation().sndPlaySe(sound);
}

// The effect of a shrine of the type on the player; the message number (0 none).
int shrineEffect(int type, PC_CHR& player)
{
    const int roll = mgsRandInt(0, 1000);
    const int resistance = truncated((player.GetInt() / 7.0 + 1.0) * 10.0);
    const bool strikes = roll > resistance;
    switch (type) {
    case 1:
        effectAndSound(player, 78, 54);
        player.SetHp(player.GetMaxHp(), 1);
        player.CureEffects();
        return 149;
    case 2:
        effectAndSound(player, 79, 54);
        addStatisticEffects(player, {10, 12, 14, 16});
        return 150;
    case 3:
        effectAndSound(player, 80, 54);
        for (int i = 0; i < itemGetBag()->GetLength(); ++i)
            if (ItemRecord* item = itemGetBag()->GetItem(i); item != nullptr && item->IsDamaged())
                item->SetDamaged(false);
        return 151;
    case 4:
        effectAndSound(player, 81, 0);
        for (int i = 0; i < kEnemySlots; ++i) {
            CHR_BASE* chr = mapGetChrSlot(i);
            if (chr->IsActive() != 0 && chr->GetObjKind() == 3 && chr->GetHp() > 0)
                downToOne(*chr);
        }
        return 152;
    case 5:
        effectAndSound(player, 82, 54);
        player.ClearExtra();
        return 153;
    case 6:
        return 0;
    case 7:
        effectAndSound(player, 84, 56);
        if (strikes)
            changeBagItems();
        return 159;
    case 8:
        effectAndSound(player, 85, 56);
        if (!strikes)
            return 159;
        player.AddEffect(19, 0, 20, 2);
        return 155;
    case 9:
        effectAndSound(player, 86, 56);
        if (!strikes)
            return 159;
        addStatisticEffects(player, {11, 13, 15, 17});
        return 156;
    case 10:
        effectAndSound(player, 87, 56);
        return strikes && damageWornGear() ? 157 : 159;
    case 11:
        effectAndSound(player, 88, 0);
        if (!strikes || player.GetHp() == 0)
            return 159;
        downToOne(player);
        return 158;
    default:
        return 0;
    }
}

} // namespace

void mapObjKind5Update(CHR_BASE* obj)
{
    if (obj == nullptr)
        return;
    if (obj->GetState() == kGoingAway) {
        blink(obj);
        if (obj->stateTimer == 0)
            presentation().sndPlaySe(0);
        if (obj->stateTimer > 14) {
            battle_rules::say(obj->dropItemId != 0 ? 293 : 294);
            mapClearChrCells(obj->cellX, obj->cellZ, 5, obj);
            leave(obj);
        }
    }
    countFrame(obj);
    chrHitReactionStep(obj);
    if (obj->IsActive() == 0)
        return;
    mapMoveChrCells(obj->cellX, obj->cellZ, obj->cellX, obj->cellZ, 5, obj);
    placeModel(obj, false);
}

void mapObjKind7Update(CHR_BASE* obj)
{
    if (obj == nullptr)
        return;
    const int state = obj->GetState();
    if (state == kGoingAway) {
        blink(obj);
        if (obj->stateTimer >= 30)
            leave(obj);
    } else if (state >= 1 && state <= kShrineTypes) {
        if (obj->stateTimer == 0)
            presentation().sndPlaySe(0);
        mapShrineTouch(obj);
    }
    countFrame(obj);
    if (obj->IsActive() == 0)
        return;
    // The shrine is a panel on the floor: it does not hold its cell, so the
    // player can step onto it.
    placeModel(obj, true);
    tint(obj);
}

void mapObjKind8Update(CHR_BASE* obj)
{
    if (obj == nullptr)
        return;
    if (obj->GetState() == 0) {
        const DunCell* cell = dunGetCellKindRecord(obj->cellZ, obj->cellX);
        if (cell != nullptr && cell->kind == kCellKindGate)
            setDrawn(obj, cell->param1 != 0);
    } else if (obj->GetState() == kGoingAway) {
        blink(obj);
        if (obj->stateTimer >= 30)
            leave(obj);
    }
    countFrame(obj);
    chrHitReactionStep(obj);
    if (obj->IsActive() == 0)
        return;
    // Whether the gate's cell can be entered is the gate cell's own closed
    // flag: the object does not hold the cell.
    placeModel(obj, true);
}

void mapShrineTouch(CHR_BASE* obj)
{
    if (obj == nullptr || obj->stateTimer != kShrineEffectFrame)
        return;
    const int message = shrineEffect(obj->GetState(), *chrGetPlayer());
    if (message != 0)
        battle_rules::say(message);
    obj->SetState(kGoingAway);
    obj->stateTimer = 0;
}

void mapShrineStart(int column, int row)
{
    const DunCell* cell = dunGetCellKindRecord(row, column);
    if (cell == nullptr || cell->kind != 9)
        return;
    CHR_BASE* shrine = mapGetChrSlot(cell->param1);
    const int type = cell->param2;
    // Only a shrine at rest takes a touch: one already touched, going away
    // or gone is not started again.
    if (shrine == nullptr || shrine->IsActive() == 0 || shrine->GetObjKind() != 7 || shrine->GetState() != 0 ||
        type < 1 || type > kShrineTypes)
        return;
    shrine->SetState(type);
    shrine->stateTimer = 0;
}
