// The pending item action, the areas an item reaches, and the run that
// applies an item's block to them and decides whether the item is used up.
#include "GameLayer/battle/ItemUse.h"

#include <cstring>

#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/front/AddonState.h"
#include "SystemLayer/core/math/MgsRandom.h"

using namespace battle_rules;

namespace {

// Carries one item use from set-up to clean-up through a single static action record. Callers fill
// the record, release it if it is held and may name a target; itemRunAction then turns the item's
// effect bytes into a block, lets AreaWalk find the characters its area reaches, and applies the
// block to them one by one. Whether any effect happened, together with the kind of action, decides
// the log text and whether the item leaves the bag. The run ends by clearing the record, so the
// log line of the use has to be written before it.
ActionContext context;

// Both tables are indexed by direction: 0 is (0, +1), 2 is (+1, 0), 4 is (0, -1) and 6 is (-1, 0),
// with the diagonals at the odd numbers. Adding 4 therefore gives the opposite direction and
// adding 2 a right angle, which the area code relies on.
constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepZ[8] = {1, 1, 0, -1, -1, -1, 0, 1};

std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool isWall(int x, int z)
{
    // The map accessors take z before x, while the helpers here take x first.
    return dunGetCellRecord(z, x)->terrain == 1;
}

bool onGrid(int x, int z)
{
    return x >= 0 && x < kMapSide && z >= 0 && z < kMapSide;
}

std::string displayName(const ItemRecord& item)
{
    char name[128];
    item.FormatName(name, sizeof name);
    return name;
}

// The areas of the table, in the order they reach characters. Each call of
// `reach` offers a cell (or a character); it answers false to stop.
class AreaWalk {
public:
    AreaWalk(CHR_BASE* user, int x, int z, int direction, ItemAreaVisit visit, void* visitContext)
        : user_(user), x_(x), z_(z), f_(direction), visit_(visit), context_(visitContext)
    {
    }

    // A null character is skipped and the walk goes on, so a target area without a target reaches
    // nobody.
    bool character(CHR_BASE* chr) { return !chr || visit_(chr, context_); }

    // A valid target on the cell is reached; true to go on.
    bool cell(int x, int z)
    {
        // An empty or excluded cell answers true, because false is reserved for the visitor asking
        // to stop.
        if (!itemIsValidTarget(user_, x, z))
            return true;
        return visit_(dunGetCellChr(z, x), context_);
    }

    // Cells along the facing from the front cell: at most `limit` cells
    // (0: to the floor's edge), optionally stopping at a wall or after the
    // first target.
    void line(int limit, bool wallStops, bool firstOnly)
    {
        // The step comes before the tests, so the user's own cell is not part of the line.
        int x = x_;
        int z = z_;
        for (int n = 0; limit == 0 || n < limit; ++n) {
            x += kStepX[f_];
            z += kStepZ[f_];
            // The grid test comes before the cell is looked up. It is also what ends the loop when
            // limit is 0.
            if (!onGrid(x, z))
                return;
            if (wallStops && isWall(x, z))
                return;
            if (itemIsValidTarget(user_, x, z)) {
                if (!visit_(dunGetCellChr(z, x), context_) || firstOnly)
                    return;
            }
        }
    }

    bool neighbour(int d, int distance)
    {
        // Masking d lets callers pass sums such as f_ + 7 unreduced. Only the end cell is tested
        // for a wall, so for distance 2 the caller has to look at the cell in between.
        int x = x_ + kStepX[d & 7] * distance;
        int z = z_ + kStepZ[d & 7] * distance;
        if (isWall(x, z))
            return true;
        return cell(x, z);
    }

    bool ring()
    {
        // The eight cells are taken in order of direction number, beginning with the one the user
        // faces.
        for (int k = 0; k < 8; ++k)
            if (!neighbour(f_ + k, 1))
                return false;
        return true;
    }

    void run(int area, CHR_BASE* target)
    {
        switch (area) {
        case 4: character(user_); break;
        case kAreaTarget: character(target); break;
        case 5: line(0, false, false); break;
        case 9: line(3, true, false); break;
        case 10: line(2, true, false); break;
        case 22: line(4, true, true); break;
        case 6:
            if (neighbour(f_, 1))
                neighbour(f_ + 4, 1);
            break;
        case 7:
            // The front cell and its two diagonals; f_ + 7 is one direction back from f_. Facing 0
            // gives (0, 1), (1, 1) and (-1, 1). Unlike area 8, this area does not test for walls.
            for (int c : {f_, f_ + 1, f_ + 7})
                if (!cell(x_ + kStepX[c & 7], z_ + kStepZ[c & 7]))
                    return;
            break;
        case 8:
            // Three columns, each three cells deep, start at the front cell and its two neighbours
            // and advance along the facing. Facing 0 with c = 1 and r = 2 gives the cell (x + 1, z
            // + 3). A wall ends only its own column, while a stop from the visitor ends the whole
            // area.
            for (int c : {f_, f_ + 1, f_ + 7}) {
                for (int r = 0; r < 3; ++r) {
                    int x = x_ + kStepX[c & 7] + r * kStepX[f_];
                    int z = z_ + kStepZ[c & 7] + r * kStepZ[f_];
                    if (isWall(x, z))
                        break;
                    if (!cell(x, z))
                        return;
                }
            }
            break;
        case 11:
            // Steps of two directions visit four cells at right angles, so a diagonal facing
            // yields the four diagonal cells.
            for (int k = 0; k < 8; k += 2)
                if (!neighbour(f_ + k, 1))
                    return;
            break;
        case 12: ring(); break;
        case 23:
            if (!ring())
                return;
            for (int k = 0; k < 8; k += 2) {
                int d = (f_ + k) & 7;
                // A wall next to the user shields the cell behind it, which neighbour with
                // distance 2 would not notice.
                if (isWall(x_ + kStepX[d], z_ + kStepZ[d]))
                    continue;
                if (!neighbour(d, 2))
                    return;
            }
            break;
        case 24:
            if (character(user_))
                ring();
            break;
        case 20: room(); break;
        case 21:
            for (int i = 0; i < kMapChrSlots; ++i) {
                // Goes through the character slots instead of the grid, so distance, walls and
                // facing play no part.
                CHR_BASE* chr = mapGetChrSlot(i);
                if (chr->IsActive() && chr->GetObjKind() == kChrEnemy && !character(chr))
                    return;
            }
            break;
        default: break;
        }
    }

private:
    // Every live enemy in the room of the user's cell.
    void room()
    {
        // Outside a room, or off the grid, the area reaches nobody.
        if (!onGrid(x_, z_) || (dunGetCellRecord(z_, x_)->flags & kCellRoom) == 0)
            return;
        // The array is static and keeps the marks of the previous call, so it must be zeroed
        // before each fill. It is indexed by x * kMapSide + z, as the lookup below does.
        static std::int32_t marks[kMapCells];
        std::memset(marks, 0, sizeof marks);
        dunFloodFill(marks, x_, z_);
        for (int i = 0; i < kMapChrSlots; ++i) {
            CHR_BASE* chr = mapGetChrSlot(i);
            if (!chr->IsActive() || chr->GetObjKind() != kChrEnemy || !onGrid(chr->cellX, chr->cellZ))
                continue;
            if (marks[chr->cellX * kMapSide + chr->cellZ] != 0 && !character(chr))
                return;
        }
    }

    CHR_BASE* user_;
    int x_;
    int z_;
    int f_;
    ItemAreaVisit visit_;
    void* context_;
};

// The adaptive item's block chosen from the user's situation.
ItemEffectBlock adaptiveBlock(ItemEffectBlock block, CHR_BASE* user, int x, int z, int f)
{
    // The cases are tried in a fixed order and the first match wins: two targets nearby, an
    // ailment, a damaged bag item, low hit points. Counting stops at two because more would not
    // change the choice.
    int found = 0;
    for (int k = 0; k < 8 && found < 2; ++k) {
        int d = (f + k) & 7;
        if (itemIsValidTarget(user, x + kStepX[d], z + kStepZ[d]))
            ++found;
    }
    if (found >= 2) {
        block.code = 5;
        block.p2 = 99;
        block.p3 = 4;
        block.area = 12;
        return block;
    }
    if (user->HasAilment()) {
        block.code = 13;
        block.area = 4;
        return block;
    }
    // Only the player's use looks into the bag; for any other user the choice moves on to the hit
    // points.
    if (user == chrGetPlayer()) {
        ItemBox* bag = itemGetBag();
        for (int i = 0; i < bag->GetLength(); ++i) {
            // An id of 0 marks an empty entry, which is passed over before its damage is asked
            // for.
            if (bag->GetItem(i)->id != 0 && bag->GetItem(i)->IsDamaged()) {
                block.code = 63;
                block.p1 = 3;
                block.area = 4;
                return block;
            }
        }
    }
    const std::uint64_t maximum = user->GetMaxHp();
    // The cast drops the fraction, so 309 of 1000 hit points count as 30 percent and still pass
    // the test below. A maximum of 0 avoids the division and counts as 0 percent.
    const int percent = maximum == 0 ? 0 : static_cast<int>(static_cast<double>(user->GetHp()) * 100.0 /
                                                           static_cast<double>(maximum));
    if (percent <= 30) {
        block.code = 39;
        block.p1 = 100;
        block.area = 4;
    }
    // When no case applies, the block comes back with the code, values and area it arrived with.
    return block;
}

// Shared by all characters of one run: first drops to false after the first one reached, even if
// the effect failed on it, and happened stays true once any effect succeeded.
struct RunState {
    ItemEffectBlock block;
    bool first = true;
    bool happened = false;
};

} // namespace

ItemEffectBlock ItemEffectBlock::FromBytes(const std::uint8_t* bytes)
{
    ItemEffectBlock block;
    // The code and area stay unsigned so that 65535 remains the target area, while the values are
    // reinterpreted as signed: the bytes FF FF give -1.
    block.code = le16(bytes);
    block.p1 = static_cast<std::int16_t>(le16(bytes + 2));
    block.p2 = static_cast<std::int16_t>(le16(bytes + 4));
    block.p3 = static_cast<std::int16_t>(le16(bytes + 6));
    block.area = le16(bytes + 8);
    block.visual = static_cast<std::int16_t>(le16(bytes + 10));
    return block;
}

ItemEffectBlock ItemEffectBlock::OfItem(const ItemRecord& item)
{
    return FromBytes(itemGetDefinition(item.id).effect);
}

// ---- the pending action ------------------------------------------------------------------------

ActionContext& actionGet()
{
    return context;
}

void actionSetContext(int kind, CHR_BASE* user, ItemRecord* item, int bagIndex, CHR_BASE* target,
                      ItemRecord* objectItem, int extra1, int extra2)
{
    // A held action is ignored by both the log line and the run until actionReleaseHeld turns it
    // back into kind 3.
    if (kind == kActionApply && user == chrGetPlayer())
        kind = kActionHeld;
    // The record keeps the pointers themselves, so the item and the characters must stay valid
    // until the action has run.
    context.kind = kind;
    context.user = user;
    context.item = item;
    context.bagIndex = bagIndex;
    context.target = target;
    context.objectItem = objectItem;
    context.extra1 = extra1;
    context.extra2 = extra2;
}

int actionReleaseHeld()
{
    const int old = context.kind;
    if (old == kActionHeld)
        context.kind = kActionApply;
    // The result is 0 exactly when a held action was released; a record already at kind 3 gives 2
    // and an empty one -1.
    return old - 1;
}

void actionSetTarget(CHR_BASE* chr)
{
    context.target = chr;
}

ItemRecord* actionGetItem()
{
    return context.item;
}

int actionGetBagIndex()
{
    return context.bagIndex;
}

void actionLogItemUse()
{
    // Accepts the same two kinds as itemRunAction, so a held action writes no line.
    if ((context.kind != kActionApply && context.kind != kActionUse) || !context.item || !context.user)
        return;
    const std::string user = nameOf(context.user);
    const std::string item = displayName(*context.item);
    if (context.kind == kActionApply) {
        presentation().textLogFormatLine("%s %s %s %s%s%s!", {user, SystemTextRef{4}, SystemTextRef{3},
                                                             SystemTextRef{368}, item, SystemTextRef{369}});
    } else {
        presentation().textLogFormatLine("%s %s %s%s%s%s", {user, SystemTextRef{5}, SystemTextRef{368}, item,
                                                           SystemTextRef{369}, SystemTextRef{3}});
    }
    presentation().msgWindowOpen();
    presentation().msgWindowCloseAfter(60);
}

int actionExecute()
{
    return itemRunAction() ? 1 : 0;
}

void actionClear()
{
    // A fresh record has bagIndex -1, but a cleared one is left with 0; extra2 is carried across
    // the reset.
    const std::int32_t extra2 = context.extra2;
    context = ActionContext{};
    context.bagIndex = 0;
    context.extra2 = extra2;
}

// ---- areas --------------------------------------------------------------------------------------

void dirStep(int d, int* dx, int* dz)
{
    const bool valid = d >= 0 && d < 8;
    *dx = valid ? kStepX[d] : 0;
    *dz = valid ? kStepZ[d] : 0;
}

bool itemIsValidTarget(const CHR_BASE* user, int x, int z)
{
    const int kind = dunGetCellOccupantKind(z, x);
    if (kind < kChrPlayer || kind > kChrEnemy)
        return false;
    return !(user == chrGetPlayer() && kind == kChrSupport);
}

void itemVisitArea(int area, CHR_BASE* user, CHR_BASE* target, int x, int z, int direction, ItemAreaVisit visit,
                   void* visitContext)
{
    // The mask brings the direction into 0..7, which line needs because it indexes the step tables
    // with f_ directly.
    AreaWalk(user, x, z, direction & 7, visit, visitContext).run(area, target);
}

// ---- the run ------------------------------------------------------------------------------------

bool itemRunAction()
{
    ActionContext& a = context;
    // An action of another kind is left in place, not cleared, so a held one survives an early
    // call.
    if (a.kind != kActionApply && a.kind != kActionUse)
        return false;
    if (!a.item) {
        actionClear();
        return false;
    }
    RunState run;
    run.block = ItemEffectBlock::OfItem(*a.item);
    // Codes 38 and 39 keep their own block. An adaptive item, code 63, is replaced here too and so
    // skips the choice made further down.
    if (a.kind == kActionUse && a.target && a.target->GetObjKind() == kChrSupport && a.target->GetHp() < 1 &&
        run.block.code != 38 && run.block.code != 39) {
        // Anything used on a fallen companion brings back one hit point.
        run.block.code = 38;
        run.block.p1 = 1;
        run.block.p2 = 0;
        run.block.p3 = 1;
        run.block.area = kAreaTarget;
    }
    if (!a.user) {
        if (!a.target) {
            actionClear();
            return false;
        }
        // Without a user, the character reached stands in for it, since the position and facing
        // below are read from the user. It is written to the record itself, not just to a local.
        a.user = a.target;
    }
    CHR_BASE* user = a.user;
    const int f = facingDir(user);
    const int ux = dunWorldToCell(user->position[0]);
    const int uz = dunWorldToCell(user->position[2]);
    // Damage only matters for kind 3; an action of kind 4 takes effect with a damaged item as
    // well.
    const bool effective = a.kind != kActionApply || !a.item->IsDamaged();
    if (a.kind == kActionUse && a.target) {
        if (a.target->GetObjKind() != kChrSupport) {
            presentation().efcPlayOnChr(56, a.target);
            presentation().sndPlaySe(0);
        }
        run.block.area = kAreaTarget;
    }
    // Runs after the area was narrowed to the target, so an area picked by adaptiveBlock replaces
    // the target area.
    if (effective && run.block.code == 63)
        run.block = adaptiveBlock(run.block, user, ux, uz, f);
    if (effective) {
        itemForEachReached(run.block.area, user, a.target, ux, uz, f, [&run](CHR_BASE* chr) {
            if (itemApplyEffect(run.block, chr, run.first))
                run.happened = true;
            run.first = false;
            // Answering true each time lets the walk cover the whole area, whatever the single
            // effects did.
            return true;
        });
    }

    // The record may have been changed by the effects (a bag entry repaired
    // or emptied): what the end needs is read now.
    const ItemRecord used = *a.item;
    const std::string name = displayName(used);
    bool saved = false;
    // The ability is read from the player even when someone else used the item. With a value of
    // 25, rolls from 1 to 25 keep it.
    if (const Ability save = ability(chrGetPlayer(), 72))
        saved = mgsRandInt(1, 100) <= save.record.value(1);
    ItemBox* bag = itemGetBag();
    if (!run.happened) {
        if (a.kind == kActionUse) {
            presentLogLine(6, {name});
            if (!saved && a.bagIndex != -1)
                bag->RemoveCount(a.bagIndex, true, 1);
        } else if (!effective) {
            // A damaged item that was applied has no effect and is not taken from the bag.
            presentLogLine(172);
        } else {
            presentLogLine(6, {name});
            const int kind = itemGetDefinition(used.id).GetKind();
            // Definitions of kind 1 to 3 are kept when nothing happened; the others are spent and
            // counted even without an effect.
            if ((kind < 1 || kind > 3) && !saved) {
                bag->RemoveCount(a.bagIndex, true, 1);
                statAddByKey(used.id, 1);
            }
        }
    } else if (!saved && a.bagIndex != -1) {
        bag->RemoveCount(a.bagIndex, true, 1);
        statAddByKey(used.id, 1);
    }
    presentation().msgWindowOpen();
    presentation().msgWindowCloseAfter(60);
    // Has to come last, because a refers to the same record and its bag index is used above.
    actionClear();
    return run.happened;
}
