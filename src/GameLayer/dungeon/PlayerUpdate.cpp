/*
 * Drives the player character through one frame of dungeon play. playerUpdate decides whether the
 * pad may be read, lets movementStep choose a walk, dash or wait, runs the current action through
 * runAction, interpolates the position, and then places the avatar and its attached effects. The
 * action state in the shared work record links these parts: playerSetAction changes it, and most
 * handlers go back to idle and mark the turn active when they finish. A step changes the player's
 * cell at once, while the world position catches up over the following frames. The rest sets up
 * the player, the supports and the guest, and gives other code access to the same record.
 */
#include "GameLayer/dungeon/PlayerUpdate.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "GameLayer/battle/ItemUse.h"
#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/ItemObjects.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/MapObjects.h"
#include "GameLayer/dungeon/PlayerActions.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/PlayerTurn.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/Traps.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/Sys3d.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

// One record serves the whole file. actionCounter is mostly counted down by the handlers, while
// actionFrames is zeroed by playerSetAction and grows once per full update, so a handler can take
// a 0 there as its first frame.
PlayerWork work;

// Each direction is a single bit, so a diagonal is the sum of two: up and left give 5.
constexpr unsigned kPadUp = 1, kPadDown = 2, kPadLeft = 4, kPadRight = 8;
constexpr unsigned kPadDirections = 0xF;
constexpr unsigned kPadTurnInPlace = 0x4000;
constexpr unsigned kPadWaitPair = 0x1000 | 0x2000;

// Status effects that keep a character from acting.
bool immobilised(const CHR_BASE& chr)
{
    return chr.HasEffect(5) || chr.HasEffect(6) || chr.HasEffect(25);
}

void logWithWindow(int text, std::initializer_list<LogArg> args, int closeAfter = 90)
{
    presentLogLine(text, args);
    presentation().msgWindowOpen();
    presentation().msgWindowCloseAfter(closeAfter);
}

std::string itemName(const ItemRecord& item)
{
    // The buffer starts zeroed, so the conversion to a string finds an end even if nothing is
    // written into it.
    char name[128] = {};
    item.FormatName(name, sizeof name);
    return name;
}

// playerUpdate compares this flag with its value at the start of the frame and does the turn-start
// work when it goes from zero to nonzero. Calling this twice in one frame is therefore harmless.
void endTurn(PC_CHR& player)
{
    player.SetTurnActive(1);
}

bool padHeld(unsigned mask)
{
    return VxPad_IsHeld(nullptr, mask) != 0;
}

// An enemy holding ability 92 in the 3 x 3 cells around the player holds it
// in place; the first such enemy in row order.
CHR_BASE* holdingEnemy(const PC_CHR& player)
{
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = player.cellX + dx, z = player.cellZ + dz;
            // Neighbours of a player at the edge can lie off the 50 x 50 grid and must be skipped
            // before the lookup.
            if (x < 0 || z < 0 || x >= 50 || z >= 50)
                continue;
            // The cell lookups take the row z first, while mapCanStep and mapPlaceItem take x
            // first.
            CHR_BASE* chr = dunGetCellChr(z, x);
            if (chr != nullptr && chr != &player && chr->GetKind() == kChrEnemy && chr->IsActive() &&
                chr->FindByAbility(92) != 0)
                return chr;
        }
    return nullptr;
}

// The effect field of skill 402's record.
int skill402Effect()
{
    return skillGetRecord(402).s16(348);
}

void setPosition(PC_CHR& player, const float* p)
{
    for (int i = 0; i < 3; ++i)
        player.position[i] = p[i];
}

// The movement step: reads the pad, moves the player one cell or makes it
// wait, and returns the next action.
int movementStep(PC_CHR& player)
{
    // playerUpdate also calls this in the arrived state. That state is returned unchanged, and
    // runAction then turns it into idle.
    if (work.actionState != kActIdle)
        return work.actionState;
    // While this button is held, neither a step nor a wait begins; a dash already under way
    // ignores it.
    if (!player.IsDashing() && padHeld(kPadTurnInPlace))
        return kActIdle;

    int result = kActIdle;
    // 8 stands for no direction; 0 to 7 are the headings padDirection returns.
    int direction = 8;
    if (work.inputOpen && !player.IsDashing()) {
        if ((VxPad_IsHeld(nullptr, kPadWaitPair) & kPadWaitPair) == kPadWaitPair) {
            result = kActWait;
            work.actionCounter = 1;
            work.moveFrames = 2;
        } else {
            const VxPadState* pad = VxPad_Get(0);
            // After a dash was cut short, only newly pressed directions count, so a key still held
            // from the dash does not carry the player on. The next successful step clears the
            // flag.
            const unsigned bits = work.dashBlocked ? pad->triggered : pad->held;
            direction = padDirection(bits & kPadDirections);
            // A 2 left over from a dash or a wait is raised to 10 here, which makes
            // playerIsDashStep answer false again. A walk sets its own length later in runAction.
            if (work.moveFrames == 2)
                work.moveFrames = 10;
            if (direction != 8 && padSchemeButtonHeld()) {
                work.dashDirection = direction;
                player.SetDashing(1);
            }
        }
    }
    // A dash keeps the heading it began with, since the pad is not read while it lasts.
    if (player.IsDashing())
        direction = work.dashDirection;

    // The start is kept twice: moveFrom feeds the interpolation in playerUpdate, and from puts the
    // player back when the step is refused.
    float from[3];
    for (int i = 0; i < 3; ++i)
        player.moveFrom[i] = from[i] = player.position[i];

    if (direction != 8) {
        int dx = dirGetDx(direction), dz = dirGetDy(direction);
        // Effect 8 shifts each axis at random and clamps the result to one cell. With dx at -1, a
        // roll of -1 gives -2, clamped to -1, and a roll of 1 gives 0. If both axes end at 0, the
        // step is refused below.
        if (player.HasEffect(8)) {
            dx = std::clamp(dx + mgsRandInt(-1, 1), -1, 1);
            dz = std::clamp(dz + mgsRandInt(-1, 1), -1, 1);
        }
        const int x0 = player.cellX, z0 = player.cellZ;
        const int x = x0 + dx, z = z0 + dz;
        bool allowed = (dx != 0 || dz != 0) && mapCanStep(x, z, x0, z0, 1, 0, 0, 0);
        if (allowed) {
            // A holder matters only for a step that would otherwise succeed, so walking into a
            // wall shows no hold message.
            if (CHR_BASE* holder = holdingEnemy(player)) {
                allowed = false;
                // The message and effect appear once while a direction stays pressed, not on each
                // frame; holdShown is cleared by a frame without a direction.
                if (!work.holdShown) {
                    work.holdShown = 1;
                    presentation().efcStartOnChr(skill402Effect(), &player);
                    logWithWindow(837, {std::string(player.GetName()), std::string(holder->GetName())});
                }
            }
        }
        // The dash check looks from the cell the player stands on and uses the chosen heading,
        // before any shift by effect 8.
        const int dashStop = player.IsDashing() ? dashWatchCheck(x0, z0, direction) : 0;
        // This test comes before the one for a permitted step: a result of 1 ends the dash even
        // when the next cell is free, and the turn is not spent.
        if (player.IsDashing() && dashStop == 1) {
            allowed = false;
            work.dashBlocked = 1;
            setPosition(player, from);
            player.SetDashing(0);
        } else if (allowed) {
            // A support on the target cell steps off on its own turn.
            mapMoveSmallChr(x, z, x0, z0, 1, &player);
            for (int i = 0; i < 3; ++i)
                work.prevPosition[i] = from[i];
            // The cell changes now, but the position reaches moveTo only when the interpolation
            // ends, so code reading the cell during the step already sees the target.
            player.cellX = static_cast<std::int16_t>(x);
            player.cellZ = static_cast<std::int16_t>(z);
            // The exit's question was asked of the cell the player stood on:
            // on another cell an exit asks again (a "no" did not shut the
            // floor's way out for the rest of the trip).
            player.SetFloorWork4(0);
            player.moveTo[0] = dunCellToWorld(x);
            player.moveTo[1] = 0.0f;
            player.moveTo[2] = dunCellToWorld(z);
            presentation().sndPlaySe(playerFootstepSound(player.GetChrId()));
            presentation().msgWindowCloseAfter(5);
            work.dashBlocked = 0;
        } else {
            // Only a dash that runs into something sets the block; a refused walk can be tried
            // again with the key still held.
            if (player.IsDashing())
                work.dashBlocked = 1;
            setPosition(player, from);
            player.SetDashing(0);
        }
        // The player turns even when the step is refused, so pushing against a wall still changes
        // the facing.
        player.facing = angleFromDelta(static_cast<float>(dx), static_cast<float>(dz));
        // Counts the steps of one unbroken dash. Both refusals above clear the dash first, so the
        // count falls back to 0 with them.
        player.SetDashCount(player.IsDashing() ? player.GetDashCount() + 1 : 0);
        // The turn is ended when the step begins, not on arrival, unless the new cell has an
        // active object, an event or an armed monster room.
        if (allowed) {
            result = player.IsDashing() ? kActDash : kActWalk;
            ++work.stepCounter;
            // A period below 1 is treated as 1. With a period of 3, stepWrap runs 1, 2, 0 over
            // three steps.
            const int period = std::max(1, player.stepA);
            if (++work.stepWrap >= period)
                work.stepWrap = 0;
            // Counter 0 adds up steps. Counter 1 is raised by waits, attacks and skills, and a
            // step sets it back to 0.
            player.SetStayCounter(0, player.GetStayCounter(0) + 1);
            player.SetStayCounter(1, 0);
            const DunCell* cell = dunGetCellKindRecord(z, x);
            work.cellKind = cell != nullptr ? cell->kind : 0;
            // An item on the cell is the pick-up's (its own flag); other
            // cell events wait as the arrival value.
            const int event = dunCellEventKind(x, z, 1);
            // Event 4 goes into onItem instead of the floor work slot, so the two kinds of arrival
            // are kept apart.
            if (event == 4)
                work.onItem = 1;
            else if (event != 0)
                player.SetFloorWork3(5, event);
            // The armed monster room keeps the turn open: its event ends it.
            if (!(dunCellObjectActive(z, x) != 0 || event != 0 || roomEveMonsterHouse().ContainsArmed(x, z)))
                endTurn(player);
        }
    } else {
        work.holdShown = 0;
    }

    if (result == kActWait) {
        runSetWaitCounter(runGetWaitCounter() + 1);
        work.stepCounter = 0;
        player.SetStayCounter(1, player.GetStayCounter(1) + 1);
        const int period = std::max(1, player.stepB);
        if (++work.waitWrap >= period)
            work.waitWrap = 0;
        endTurn(player);
    }
    // Cleared on the way out of each pass that gets this far, so a wait chosen here reaches
    // runAction with 0, drops below zero there and is over within the same frame.
    work.actionCounter = 0;
    return result;
}

// ---- item use, throw and warp --------------------------------------------------------------------

// Part sets 5 and 6 of the avatar carry an effect model in part 9 or 10: it
// stands at the player, unscaled, and plays its motion 0 at the pace of use
// motion 10 or 12.
void placeUseEffectModel(const PC_CHR& player, int partSet)
{
    CModel* model = getPlayerAvatar()->getModel(partSet == 5 ? 9 : 10);
    if (model == nullptr)
        return;
    sys3dSetModelPosition(model->getModelWork(), player.position[0], player.position[1], player.position[2]);
    sys3dSetModelScale(model->getModelWork(), 1.0f, 1.0f, 1.0f);
    if (model->hasObject()) {
        ism2ObjPlayAnimation(model->object(), 0, kIsm2LoopOnce, 0, kIsm2PlayReplace, 0);
        ism2ObjSetAnimationSpeed(model->object(), motionTimingGetSpeed(0, partSet == 5 ? 10 : 12));
    }
}

// Runs an item use as a small state machine, one call per frame. State 0 plays the use motion, 1
// applies the item, 2 waits for the motion to end, and 3 and 4 run and close a summon.
void useItemStep(PC_CHR& player)
{
    CAvatar* avatar = getPlayerAvatar();
    if (work.actionFrames == 0) {
        // This refusal and the one for a damaged item both cost the turn, though the item is not
        // applied.
        if (player.HasEffect(9) || (floorState().floorBits & 0x4) != 0) {
            playerSetAction(kActIdle);
            endTurn(player);
            return;
        }
        if (player.itemRecord.damaged != 0) {
            logWithWindow(172, {itemName(player.itemRecord)}, 60);
            playerSetAction(kActIdle);
            endTurn(player);
            return;
        }
        const ItemDefinition& definition = itemGetDefinition(player.itemRecord.id);
        int motion = 9, partSet = 0;
        if (definition.GetKind() == 6) {
            player.facing = dirGetAngle(0);
            presentation().sndPlaySe(0);
            motion = 12;
            partSet = 6;
        }
        // The motion is only stored here; chooseMotion starts it later in the frame.
        playerSetUseMotion(motion, 1);
        avatar->showAll(partSet);
        if (partSet == 5 || partSet == 6)
            placeUseEffectModel(player, partSet);
        presentation().efcPlayOnChr(ItemEffectBlock::OfItem(player.itemRecord).visual, &player);
        work.useState = 0;
        work.useTick = 0;
    }
    switch (work.useState) {
    case 0:
        if (work.useTick >= motionTimingGetFrames(0, work.useMotion)) {
            work.useState = 1;
            work.useTick = 0;
        }
        break;
    // The item's own result decides what follows. An escape or a nonzero moveState hands over to
    // the warp, a summon goes on to state 3, and the rest waits in state 2. The escape is tested
    // first and so wins over a summon.
    case 1:
        actionReleaseHeld();
        actionLogItemUse();
        actionExecute();
        if (dunGetEscapeMove() != 0 || player.moveState != 0) {
            // warpStep has to begin with its rising phase, so any other nonzero value is replaced
            // by 1.
            player.moveState = 1;
            avatar->showAll(0);
            work.actionCounter = 0;
            playerSetAction(kActWarp);
            work.useState = 2;
        } else if (dunGetItemSummon() != 0) {
            avatar->showAll(0);
            playerSetUseMotion(0, 2);
            work.useState = 3;
        } else {
            work.useState = 2;
            // With no HP left the parts and the use motion stay as they are, so state 2 then waits
            // for the length of that motion instead of motion 0.
            if (player.GetHp() > 0) {
                avatar->showAll(0);
                playerSetUseMotion(0, 2);
            }
        }
        break;
    case 2:
        // useTick was not reset when state 1 ended, so the frame spent there counts towards this
        // wait.
        if (work.useTick >= playerUseMotionFrames()) {
            avatar->showAll(0);
            endTurn(player);
            work.actionCounter = 0;
            // With no HP left the action is not sent back to idle from here; it stays until
            // something else replaces it, such as the death test in playerUpdate.
            if (player.GetHp() > 0 && work.actionState == kActUseItem)
                playerSetAction(kActIdle);
        }
        break;
    case 3:
        // Polled once per frame until the summon reports that it has finished.
        if (dunSummonStep())
            work.useState = 4;
        break;
    case 4:
        endTurn(player);
        work.actionCounter = 0;
        playerSetAction(kActIdle);
        dunSetItemSummon(0);
        break;
    default:
        break;
    }
    ++work.useTick;
}

// Lays the item of the item action as an object flying from the player's
// cell; true when the throw is under way.
bool throwStep(PC_CHR& player)
{
    int direction = dirFromAngle(player.facing);
    // Effect 8 picks a random heading and turns the player to it, so the avatar faces the way the
    // item flies.
    if (player.HasEffect(8)) {
        direction = mgsRandInt(0, 7);
        player.facing = dirGetAngle(direction);
    }
    const int slot = itemThrowFrom(player, player.itemRecord, direction, itemGetBag()->FindRecord(player.itemRecord));
    // A negative slot means no flying object was made. The item is still lost: one is taken from
    // the bag if the record is found there, and the false result lets the throw action finish at
    // once.
    if (slot < 0) {
        logWithWindow(334, {itemName(player.itemRecord)});
        const int index = itemGetBag()->FindRecord(player.itemRecord);
        if (index >= 0)
            itemGetBag()->RemoveCount(index, true, 1);
        return false;
    }
    return true;
}

// Moves the player through the warp by moveState: 1 rises, 2 comes down, 3 rises together with the
// current support, and 99 marks the end, where nothing more happens here. The first ten calls,
// with the timer at 0 to 9, only wait.
void warpStep(PC_CHR& player)
{
    if (player.stateTimer < 10)
        return;
    switch (player.moveState) {
    case 1:
        // An escape does not lift the player in this state: it waits for the timer to reach 60,
        // closes the message window and goes to 99 without ending the turn.
        if (dunGetEscapeMove() != 0) {
            if (player.stateTimer >= 60) {
                presentation().msgWindowCloseAfter(0);
                player.moveState = 99;
            }
            break;
        }
        player.position[1] += 1.0f;
        // At 1.0 per frame a rise from the ground takes ten frames. The change of cell happens at
        // the top, and state 2 brings the player down again.
        if (player.position[1] >= 10.0f) {
            chrWarpToFreeCell(&player, 1);
            player.moveState = 2;
        }
        break;
    case 2:
        player.position[1] -= 1.0f;
        if (player.position[1] <= 0.0f) {
            player.position[1] = 0.0f;
            player.moveState = 0;
            playerSetAction(kActIdle);
            endTurn(player);
            work.actionCounter = 0;
        }
        break;
    case 3: {
        player.position[1] += 1.0f;
        // The support must rise by the same amount in the same frame, or the two would drift
        // apart.
        chrGetCurrentSupport()->position[1] += 1.0f;
        if (player.position[1] >= 10.0f)
            player.moveState = 99;
        break;
    }
    default:
        break;
    }
}

// Counts down before the switch acts: with the 10 set by playerSetAction, that is on the tenth
// call. On a cell of kind 9, param0 names the character slot and param1 the state to give it;
// other kinds simply end the turn.
void switchStep(PC_CHR& player)
{
    if (--work.actionCounter > 0)
        return;
    const DunCell* cell = dunGetCellKindRecord(player.cellZ, player.cellX);
    if (cell != nullptr && cell->kind == 9) {
        CHR_BASE* target = mapGetChrSlot(cell->param0);
        // A switch whose character is absent or inactive is turned into a plain cell of kind 0, so
        // it does not act again.
        if (target == nullptr || !target->IsActive()) {
            dunGetCellRecord(player.cellZ, player.cellX)->kind = 0;
        } else if (target->GetState() != 0) {
            // The counter goes from 0 back to 1, so the next frame reaches 0 and tries again. The
            // turn stays open meanwhile.
            ++work.actionCounter; // the switch waits for its character
            return;
        } else {
            target->SetState(cell->param1);
            target->stateTimer = 0;
        }
    }
    playerSetAction(kActIdle);
    endTurn(player);
}

// Runs the handler of the current action; true when a move was started or
// continued this frame.
bool runAction(PC_CHR& player)
{
    switch (work.actionState) {
    case kActWalk:
        work.actionCounter = 2;
        // Option 8 is read on each frame of the walk, so a change of the setting also affects a
        // step in progress.
        work.moveFrames = playerWalkFrames(progGetOption(8));
        return true;
    case kActDash:
        work.actionCounter = 1;
        work.moveFrames = 2;
        return true;
    case kActWait:
        if (--work.actionCounter <= 0)
            playerSetAction(kActIdle);
        work.moveFrames = 2;
        endTurn(player);
        return false;
    // Unlike the wait above, this one does not end the turn.
    case kActShortWait:
        if (--work.actionCounter <= 0)
            playerSetAction(kActIdle);
        return false;
    case kActAttackMotion: {
        CModel* body = getPlayerAvatar()->getModel(0);
        // A missing body model counts as a finished motion, so the turn cannot hang on it.
        if (body == nullptr || body->isAnimationStopped()) {
            playerSetAction(kActArrivedEnd);
            endTurn(player);
            work.stepCounter = 0;
            player.SetStayCounter(1, player.GetStayCounter(1) + 1);
            work.actionCounter = 0;
        }
        return false;
    }
    case kActPickUp:
        if (--work.actionCounter <= 0) {
            // The object that lay on the cell is taken before the cell is cleared.
            CHR_BASE* object = dunGetCellObject(player.cellZ, player.cellX);
            mapPlaceItem(player.cellX, player.cellZ, 0, nullptr);
            presentation().sndPlaySe(0);
            if (object != nullptr)
                object->SetState(99);
            playerSetAction(kActIdle);
            // keepTurn spares the turn for a single pick-up, which uses it up.
            if (work.keepTurn)
                work.keepTurn = 0;
            else
                endTurn(player);
        }
        return false;
    case kActUseItem:
        useItemStep(player);
        return false;
    case kActThrow:
        if (work.actionFrames == 0) {
            // An equipped item cannot be thrown; the refusal is silent and costs no turn.
            if (player.itemRecord.equipped != 0) {
                playerSetAction(kActIdle);
                return false;
            }
            playerSetUseMotion(6, 1);
            player.throwDone = 0;
            // A throw that failed to start has no flight to wait for, so it is marked done here.
            if (!throwStep(player))
                player.throwDone = 1;
        }
        if (player.throwDone != 0) {
            // Even after the throw is done, the turn stays open while both of the support's work
            // values are nonzero.
            const SUP_CHR* support = chrGetCurrentSupport();
            if (!(support->supWork2 != 0 && support->supWork3 != 0)) {
                playerSetAction(kActIdle);
                endTurn(player);
            }
        }
        return false;
    case kActItemGone: {
        // The old value is tested, so the item is removed exactly once, on the frame the counter
        // goes from 1 to 0.
        const int before = work.actionCounter--;
        if (before == 1) {
            const std::string name = itemName(player.itemRecord);
            logWithWindow(333, {name, name});
            const int index = itemGetBag()->FindRecord(player.itemRecord);
            if (index >= 0)
                itemGetBag()->RemoveCount(index, true, 1);
            playerSetAction(kActIdle);
            endTurn(player);
        }
        return false;
    }
    case kActSkillStart: {
        const int state = dunLoopGetState();
        if (state < 50 || state > 52) {
            // playerStartSkill sets an action of its own, but the wait action set below replaces
            // it, so the next frame passes through kActSkillWait in either case.
            const int kind = skillGetRecord(player.GetCurrentSkill()).effectKind();
            if ((kind >= 42 && kind <= 44) || kind == 48)
                playerStartSkill();
        }
        playerSetAction(kActSkillWait);
        return false;
    }
    case kActSkillWait:
        playerStartSkill();
        return false;
    case kActSkillEnd:
        getPlayerAvatar()->showAll(0);
        // Skill 53 keeps both its number and its target context after it ends; for the others they
        // are cleared.
        if (player.GetCurrentSkill() != 53) {
            player.SetCurrentSkill(0);
            SkillTargetContext::Clear();
        }
        // A pending escape goes on to the warp and leaves the turn open instead of ending it here.
        if (dunGetEscapeMove() != 0) {
            work.actionCounter = 0;
            playerSetAction(kActWarp);
        } else {
            playerSetAction(kActIdle);
            work.stepCounter = 0;
            player.SetStayCounter(1, player.GetStayCounter(1) + 1);
            endTurn(player);
        }
        return false;
    case kActTrap:
        if (trapRunStep() != 0) {
            playerSetAction(kActIdle);
            endTurn(player);
        }
        return false;
    case kActSwitch:
        switchStep(player);
        return false;
    case kActSkippedTurn:
        if (--work.actionCounter <= 0) {
            playerSetAction(kActIdle);
            endTurn(player);
        }
        return false;
    case kActWarp:
        // The warp's frames count in the action timer from its start.
        warpStep(player);
        // The count stops at 65535, so a very long warp does not run the timer beyond that value.
        if (player.stateTimer < 0xFFFF)
            ++player.stateTimer;
        return false;
    case kActArrived:
    case kActArrivedEnd:
        playerSetAction(kActIdle);
        return false;
    case kActDead:
        // The growing timer also limits the death sound in playerUpdate, which plays only while it
        // is 0.
        ++player.stateTimer;
        return false;
    default:
        return false;
    }
}

// ---- motion, turn start, markers ----------------------------------------------------------------

void chooseMotion(PC_CHR& player, int startAction, int reaction)
{
    // Maps the action to a motion, a play mode and a speed factor; actions not listed get motion
    // 0. Status and hit reactions may then override the choice.
    int motion = 0, play = 2;
    float factor = 1.0f;
    switch (startAction) {
    case 1:
        motion = 1;
        break;
    case 2:
    case 3:
        motion = 1;
        factor = 2.0f;
        break;
    case 5:
        motion = 2;
        play = 1;
        factor = 1.25f;
        break;
    case 6:
    case 10:
    case 14:
    case 16:
    case 17:
    case 18:
        // These actions use whatever playerSetUseMotion stored last, so that call has to come
        // before this point in the frame.
        motion = work.useMotion;
        play = work.useLoop;
        break;
    case 7:
        motion = 7;
        break;
    case 8:
    case 11:
    case 19:
        motion = 3;
        play = 1;
        break;
    case 12:
        motion = 13;
        play = 1;
        break;
    case 99:
        motion = 5;
        play = 1;
        break;
    default:
        break;
    }
    // Effect 5 outranks a hit reaction. Reaction 1 forces motion 4, and reaction 2 returns to
    // motion 0 only if motion 4 is still the current one.
    if (player.HasEffect(5)) {
        motion = 7;
        play = 1;
    } else if (reaction == 1) {
        motion = 4;
        play = 1;
    } else if (reaction == 2 && player.GetMotion() == 4) {
        motion = 0;
        play = 2;
    }
    // An unchanged motion is left running instead of being restarted each frame. Code that needs a
    // restart sets the recorded motion to -1 first, as playerSetAction does for an attack.
    if (motion == player.GetMotion())
        return;
    CAvatar* avatar = getPlayerAvatar();
    avatar->playMotion(motion, play, motionTimingGetSpeed(0, motion) * factor);
    player.SetMotion(motion);
    avatar->setExpression(1, static_cast<int>(motionTimingGetWord(0, motion) & 0xFFFF));
}

void turnStart(PC_CHR& player)
{
    // The tick must come before the masks below are read, so that effects ending now are reported
    // in this turn.
    player.TickEffects(2);
    const std::uint32_t ended = player.GetRemovedMarkedEffects();
    // Bit n stands for effect n and bit 0 is not used. A mask of 10 has bits 1 and 3 set and logs
    // texts 90 and 91.
    for (int n = 1; n <= 30; ++n)
        if (ended >> n & 1)
            logWithWindow(playerEffectEndText(n), {std::string(player.GetName())});
    const std::uint64_t iconsEnded = player.GetRemovedIconEffects();
    for (int id = 1; id < kStatusEffectCount; ++id) {
        if (!(iconsEnded >> id & 1))
            continue;
        const int icon = statusEffectGetIcon(id);
        // The icon is checked against the array's range before it is used as an index.
        if (icon >= 0 && icon < CChrRegEfc::kHandles && player.handles[icon] >= 0) {
            presentation().efcStop(player.handles[icon]);
            // A handle of -1 means free; without this, chrRegEfcPlace would go on placing the
            // stopped effect.
            player.handles[icon] = -1;
        }
    }
}

} // namespace

PlayerWork& playerWork()
{
    return work;
}

// Puts all fields back to their initial values together, including the armed and marker settings
// and not just the action.
void playerWorkReset()
{
    work = PlayerWork{};
}

// ---- tables -------------------------------------------------------------------------------------

int cameraSector(float yaw)
{
    // Turns the yaw into degrees from 0 up to 360 and then into one of eight sectors. Those
    // centred on 0, 90, 180 and 270 are 20 degrees wide, and the ones between are 70. A yaw of -90
    // degrees becomes 270 and gives sector 6, while 355 and 5 both give 0.
    float degrees = yaw * 180.0f / kDirPi;
    degrees = std::fmod(degrees, 360.0f);
    if (degrees < 0.0f)
        degrees += 360.0f;
    if (degrees < 10.0f)
        return 0;
    if (degrees < 80.0f)
        return 1;
    if (degrees < 100.0f)
        return 2;
    if (degrees < 170.0f)
        return 3;
    if (degrees < 190.0f)
        return 4;
    if (degrees < 260.0f)
        return 5;
    if (degrees < 280.0f)
        return 6;
    if (degrees < 350.0f)
        return 7;
    return 0;
}

int playerWalkFrames(int option)
{
    static constexpr int kFrames[5] = {22, 18, 14, 10, 6};
    // An option outside 0 to 4 gets the slowest pace, 22.
    return option >= 0 && option < 5 ? kFrames[option] : kFrames[0];
}

int playerFootstepSound(int chrId)
{
    switch (chrId) {
    case 1:
    case 11:
        return 50;
    case 2:
    case 4:
    case 6:
    case 9:
        return 52;
    case 10:
        return 53;
    default:
        // Of the ids 1 to 11, those without a case of their own (3, 5, 7 and 8) get 51; ids
        // outside that range get 69.
        return chrId >= 1 && chrId <= 11 ? 51 : 69;
    }
}

int playerEffectEndText(int n)
{
    static constexpr int kTexts[30] = {90,  90,  91,  91,  92,  93,  94,  95,  96,  98,  98,  99,  99,  100, 100,
                                       101, 101, 102, 102, 103, 104, 97,  106, 107, 108, 109, 110, 111, 112, 112};
    // The table starts at effect 1, hence n - 1; a number outside 1 to 30 gives 0.
    return n >= 1 && n <= 30 ? kTexts[n - 1] : 0;
}

float playerMarkerOffset(int j, int count)
{
    // Gives the place of marker j among count markers. Two sit closer together than the even
    // spread would put them, and a count of 5 puts marker 1 at -0.25. A count of 0 gives 0 and
    // avoids the division.
    switch (count) {
    case 1:
        return 0.0f;
    case 2:
        return j == 0 ? -0.3f : 0.3f;
    default:
        // Three markers sit at -0.5, 0 and 0.5; more spread evenly over the
        // same span.
        return count > 2 ? -0.5f + static_cast<float>(j) / static_cast<float>(count - 1) : 0.0f;
    }
}

// ---- the pad -------------------------------------------------------------------------------------

int padDirection(unsigned bits)
{
    // Diagonals first: a pair of bits outranks either bit alone.
    int d = 8;
    if ((bits & (kPadLeft | kPadUp)) == (kPadLeft | kPadUp))
        d = 5;
    else if ((bits & (kPadRight | kPadUp)) == (kPadRight | kPadUp))
        d = 3;
    else if ((bits & (kPadLeft | kPadDown)) == (kPadLeft | kPadDown))
        d = 7;
    else if ((bits & (kPadRight | kPadDown)) == (kPadRight | kPadDown))
        d = 1;
    else if (bits & kPadDown)
        d = 0;
    else if (bits & kPadUp)
        d = 4;
    else if (bits & kPadRight)
        d = 2;
    else if (bits & kPadLeft)
        d = 6;
    // No direction must be returned before the camera sector is added, or the sum would turn it
    // into a real heading.
    if (d == 8)
        return 8;
    // Turns the pad's heading by the camera in eighths of a circle: up is 4, and with the camera
    // in sector 6 the result is 10 % 8 = 2.
    return (d + cameraSector(mapCamGetYaw())) % 8;
}

// Gives the same camera-relative heading as a cell step, or 0, 0 when no direction is pressed.
// Both pointers must be valid, as they are written without a test.
void padDirectionStep(unsigned bits, int* dx, int* dz)
{
    const int d = padDirection(bits);
    *dx = d == 8 ? 0 : dirGetDx(d);
    *dz = d == 8 ? 0 : dirGetDy(d);
}

// ---- the update ----------------------------------------------------------------------------------

void playerSetAction(int state)
{
    // Setting the current action again changes nothing: its counter and frame count run on. To
    // restart an action, another one has to be set in between.
    if (work.actionState == state)
        return;
    work.actionState = state;
    switch (state) {
    case kActAttackMotion:
        work.actionCounter = 10;
        // No motion has the number -1, so chooseMotion sees a change and starts the motion again,
        // even for two attacks in a row.
        chrGetPlayer()->SetMotion(-1);
        break;
    case kActPickUp:
    case kActItemGone:
    case kActSwitch:
        work.actionCounter = 10;
        break;
    case kActUseItem:
    case kActThrow:
        work.actionCounter = 20;
        break;
    case kActWarp:
        // warpStep and the escape both measure their delays from this zero.
        chrGetPlayer()->stateTimer = 0;
        break;
    default:
        break;
    }
    work.actionFrames = 0;
}

int playerGetActionState()
{
    return work.actionState;
}

int playerGetAction()
{
    return work.actionState;
}

// Starts the stored motion directly without recording it through SetMotion, so chooseMotion still
// compares against the motion recorded before.
void playerPlayUseMotion()
{
    getPlayerAvatar()->playMotion(work.useMotion, work.useLoop, motionTimingGetSpeed(0, work.useMotion));
}

bool playerTakeTurn()
{
    PC_CHR& player = *chrGetPlayer();
    const int result = TurnPhaseCtrl::ConsumeWait(&player, 0);
    // Only a result of 1 lets the player act. A result of 2 closes the step and ends the turn,
    // except in dash state 1, which playerExtraAction sets when it grants another action.
    if (player.GetDashState() != 1 && result == 2) {
        TurnPhaseCtrl::ClearStep();
        endTurn(player);
    }
    return result == 1;
}

void playerUpdate(int inputAllowed)
{
    PC_CHR& player = *chrGetPlayer();
    // Under event control just the attached effects follow the character; the action, the counters
    // and the avatar are left alone.
    if (player.IsEventControlled()) {
        chrRegEfcPlace(player);
        return;
    }

    // 1-2: the turn and whether the pad may be read; an immobilised player
    // spends its turn standing.
    const bool wasActive = player.IsTurnActive() != 0;
    work.inputOpen = inputAllowed == 1 && !player.IsDashing() &&
                     (work.actionState == kActIdle || work.actionState == kActArrived);
    if (immobilised(player)) {
        // Starts the skipped turn once, in phase 1, and leaves the frame early. On the next two
        // updates runAction counts the 2 down to 0 and then ends the turn.
        if (TurnPhaseCtrl::IsPhase(1) && !wasActive && work.actionState != kActSkippedTurn) {
            playerSetAction(kActSkippedTurn);
            player.SetCurrentSkill(0);
            SkillTargetContext::Clear();
            work.actionCounter = 2;
            return;
        }
        work.inputOpen = 0;
    }

    // 3-5: the movement step when the player may act, death, the action.
    const int startAction = work.actionState;
    // The result is stored directly, without playerSetAction, so actionFrames is not reset when a
    // step or a wait begins.
    if ((work.actionState == kActIdle || work.actionState == kActArrived) && playerTakeTurn())
        work.actionState = movementStep(player);
    // Death is tested after the movement step and before the action runs, so it replaces a step
    // chosen in this same frame.
    if (player.GetState() == 99) {
        if (!(runGetDungeonKind() == 1 || player.stateTimer != 0))
            presentation().sndPlaySe(47);
        playerSetAction(kActDead);
    }
    // A step that has just begun shows its motion at once; other actions use the state from the
    // start of the frame. Since the last frame of a step still counts as walking, steps that
    // follow one another do not fall back to the standing motion.
    const int actionAtStart = work.actionState == kActWalk || work.actionState == kActDash ? work.actionState
                                                                                           : startAction;
    const bool moving = runAction(player);

    // 6: the step's interpolation.
    bool arrived = false;
    if (moving) {
        ++work.moveTick;
        // A step takes moveFrames + 1 updates. A dash with 2 passes through 1/3 and 2/3 and
        // arrives on the third update; a walk with 22 arrives on the 23rd.
        const float t = static_cast<float>(work.moveTick) / static_cast<float>(work.moveFrames + 1);
        player.position[0] = player.moveFrom[0] + (player.moveTo[0] - player.moveFrom[0]) * t;
        player.position[2] = player.moveFrom[2] + (player.moveTo[2] - player.moveFrom[2]) * t;
        if (work.moveTick >= work.moveFrames + 1) {
            // Copying the target exactly removes any rounding error and also sets the height,
            // which the interpolation leaves alone.
            for (int i = 0; i < 3; ++i)
                player.position[i] = player.moveTo[i];
            playerSetAction(kActArrived);
            work.moveTick = 0;
            arrived = true;
            // The step has ended: a threat area strikes, a great boss's
            // guard pushes.
            dunThreatCheck(&player);
        }
    }

    // 7-8: the turn that became active.
    const bool becameActive = !wasActive && player.IsTurnActive() != 0;
    if (becameActive) {
        // Clearing arrived keeps the end of this function from turning the death action back into
        // idle.
        if (player.GetState() == 99) {
            playerSetAction(kActDead);
            arrived = false;
        }
        if (player.HasEffect(3)) {
            const std::uint64_t hp = player.GetHp();
            const std::uint64_t after = player.ApplyEffect3Loss(hp, 0);
            // The comparison also keeps the unsigned subtraction for the popup from wrapping
            // around.
            if (after < hp) {
                player.SetHp(after, 1);
                presentation().dmgPopupAtChr(&player, static_cast<std::int64_t>(hp - after), 0);
            }
        }
    }

    // 9-11: the avatar, its motion, the turn start, the markers.
    ++work.actionFrames;
    // The reaction is worked out first because chooseMotion needs it for this frame.
    const int reaction = chrHitReactionStep(&player);
    CAvatar* avatar = getPlayerAvatar();
    avatar->setPosition(player.position[0], player.position[1], player.position[2]);
    // facing is held in radians and the avatar takes degrees.
    avatar->setRotation(0.0f, player.facing * 180.0f / kDirPi, 0.0f);
    chooseMotion(player, actionAtStart, reaction);
    // Runs before the effects are placed, so those that ended this turn are already stopped and
    // their handles freed.
    if (becameActive)
        turnStart(player);
    chrRegEfcPlace(player);

    // 12.
    if (arrived)
        work.actionState = kActIdle;
}

// ---- set-up ---------------------------------------------------------------------------------------

void playerSetup(int chrId)
{
    PC_CHR& player = *chrGetPlayer();
    player.Setup(chrId);
    player.SetActive(1);
    player.SetObjKind(1);
    player.hitMode = 1; // enemies can strike the player
    player.SetHitGroup(1);
    player.SetRangeTable(0);
    player.SetRangeRow(100);
    player.SetShadowSize(1.0f);
    work.actionState = kActIdle;
    work.actionFrames = 0;
    player.SetState(0);
    player.SetTurnActive(0);
    player.SetKind(kChrPlayer);
    player.turnKind = 1;
    int speed = chrGetSpeedValue(player);
    // Mode bit 37 halves the turn value with integer division, so 5 becomes 2.
    if (gameModeTestBit(37))
        speed /= 2;
    player.SetTurnValue(speed);
    player.holdCount = 0;
    work.moveWork = 0;
    player.thrower = nullptr;
    player.thrownItemId = 0;
    player.SetActKind(3);
    player.SetFaction(1);
    work.moveFrames = playerWalkFrames(progGetOption(8));
}

// Clears the action, the dash state and the extra actions for a fresh turn. HP, the cell and the
// step and wait counters are not touched.
void playerTurnStartReset()
{
    PC_CHR& player = *chrGetPlayer();
    work.actionState = kActIdle;
    work.actionFrames = 0;
    player.SetState(0);
    player.SetTurnActive(0);
    player.turnKind = 1;
    player.SetDashState(0);
    player.SetExtraActions(0);
    int value = player.CChrTurn::value;
    if (gameModeTestBit(37))
        value /= 2;
    player.SetTurnValue(value);
    player.holdCount = 0;
}

void playerFullHeal()
{
    PC_CHR& player = *chrGetPlayer();
    player.SetHp(player.GetMaxHp(), 1);
    player.SetMp(player.GetMaxMp(), 1);
    player.SetActive(1);
}

float playerGetModelScale()
{
    const PC_CHR& player = *chrGetPlayer();
    return player.GetModelScale();
}

// While the value is 0, playerAvatarUpdate does nothing at all.
void playerArm(int value)
{
    work.armed = value;
}

void playerAvatarUpdate()
{
    if (!work.armed)
        return;
    PC_CHR& player = *chrGetPlayer();
    CAvatar* avatar = getPlayerAvatar();
    // The avatar is assembled on the first armed call, and avatarShown keeps later calls from
    // building it again.
    if (!work.avatarShown) {
        avatar->assemble(motionTimingGetSpeed(0, 0));
        avatar->showAll(0);
        work.avatarShown = 1;
    }
    float sx = 1.0f, sy = 1.0f, sz = 1.0f;
    avatar->getScale(&sx, &sy, &sz);
    const float scale = playerGetModelScale();
    // Parts 1 to 4 get the avatar's own scale multiplied by the player's model scale: 2.0 and 0.5
    // give 1.0.
    for (int part = 1; part <= 4; ++part)
        avatar->setSlotScale(part, sx * scale, sy * scale, sz * scale);
    // The shadow is put at height 0, so it stays on the ground while a warp lifts the player.
    if (avatar->isLoaded() && player.HasShadow())
        mapAddBlobShadow(player.position[0], 0.0f, player.position[2], player.GetShadowSize(), 1.0f, 3);
}

// Clears the turn flag so the player can act again, at the cost of one stored extra action. Dash
// state 1 then tells playerTakeTurn not to end the turn on a result of 2. With none left, both
// values go to 0.
void playerExtraAction()
{
    PC_CHR& player = *chrGetPlayer();
    if (player.GetExtraActions() > 0) {
        presentation().efcStartOnChr(104, &player);
        player.SetTurnActive(0);
        player.hold = 1;
        player.SetExtraActions(player.GetExtraActions() - 1);
        player.SetDashState(1);
    } else {
        player.SetDashState(0);
        player.SetExtraActions(0);
    }
}

// Leaves the skill for action 24, or for the warp if an escape is pending. It counts as a turn
// without a step but does not end the turn itself.
void playerStartSkill()
{
    PC_CHR& player = *chrGetPlayer();
    getPlayerAvatar()->showAll(0);
    if (dunGetEscapeMove() != 0) {
        playerSetAction(kActWarp);
        work.actionCounter = 0;
    } else {
        playerSetAction(24);
    }
    work.stepCounter = 0;
    player.SetStayCounter(1, player.GetStayCounter(1) + 1);
}

void partySetup()
{
    int slot = 0;
    const OptChrStock* party = optChrGetPartyStock();
    for (int i = 0; i < party->GetLength() && slot < kSupportSlots; ++i) {
        const int stockId = party->GetId(i);
        // An empty entry is skipped without using up a slot, so ids 7, 0 and 9 fill slots 0 and 1
        // with no gap.
        if (stockId <= 0)
            continue;
        SUP_CHR& support = *chrGetSupport(slot);
        support.Setup(stockId);
        support.SetActive(1);
        support.SetModelValue(slot);
        // HP is only ever raised here; a value already at or above the maximum is kept.
        if (support.GetHp() < support.GetMaxHp())
            support.SetHp(support.GetMaxHp(), 0);
        support.SetObjKind(2);
        support.hitMode = 1;
        support.SetKind(kChrSupport);
        support.SetShadowSize(1.0f);
        support.SetState(0);
        support.turnKind = 2;
        support.SetTurnValue(chrGetSpeedValue(support));
        support.holdCount = 0;
        presentation().sndLoadCharacterCueSheet(support.GetChrId());
        ++slot;
    }
    if (progGetTripResult() == 3)
        guestSetup(1);
}

void guestSetup(int mode)
{
    SUP_CHR& ghost = *chrGetGhost();
    ghost.SetupAsGhost(mode);
    ghost.SetActive(1);
    ghost.SetModelValue(5);
    ghost.SetObjKind(2);
    ghost.hitMode = 1;
    ghost.SetShadowSize(1.0f);
    ghost.SetState(0);
    ghost.turnKind = 2;
    ghost.SetTurnValue(chrGetSpeedValue(ghost));
    ghost.holdCount = 0;
    presentation().sndLoadCharacterCueSheet(ghost.GetChrId());
    // The copy comes last, after the fields above have been filled in.
    chrCopyGhostToSlot5();
}

// ---- registered effects and markers --------------------------------------------------------------

void chrRegEfcClear(CHR_BASE& chr)
{
    // The qualified name selects the Clear of the registered-effects base, not one from another
    // part of the character.
    chr.CChrRegEfc::Clear();
}

bool chrRegEfcIsSet(const CHR_BASE& chr, int i)
{
    return chr.IsSet(i);
}

void chrRegEfcPlace(CHR_BASE& chr)
{
    // The live handles are counted in a first pass because each marker's offset depends on how
    // many there are.
    int live = 0;
    for (int i = 0; i < CChrRegEfc::kHandles; ++i)
        if (chr.handles[i] >= 0)
            ++live;
    const float* camera = mapCamGetMatrix();
    int j = 0;
    for (int i = 0; i < CChrRegEfc::kHandles; ++i) {
        if (chr.handles[i] < 0)
            continue;
        // Unless the marker switch is 1, this offset puts the markers far below the character.
        float offset[3] = {0.0f, -100.0f, 0.0f};
        if (work.markerSwitch == 1) {
            const float along = playerMarkerOffset(j, live);
            // The markers are spread along the first three values of the camera matrix, so the row
            // follows the camera and not the character's facing.
            for (int k = 0; k < 3; ++k)
                offset[k] = camera[k] * along;
        }
        effectMgr().SetGroupTransform(chr.handles[i], chr.position[0] + offset[0], chr.position[1] + offset[1],
                                      chr.position[2] + offset[2], chr.facing, 1.0f, 1.0f);
        // Counts live handles only: with handles 0 and 4 in use, the markers take places 0 and 1
        // and leave no gap.
        ++j;
    }
}

// ---- accessors -----------------------------------------------------------------------------------

void playerSetMarkerSwitch(int value)
{
    work.markerSwitch = value;
}

void playerSetMoveWork(int value)
{
    work.moveWork = value;
}

// Replaces the count that playerSetAction loads for some actions, so for those it has to be called
// after the action is set.
void playerSetActionCounter(int value)
{
    work.actionCounter = value;
}

int playerGetMoveFrames()
{
    return work.moveFrames;
}

// Tests the step length, not the dash itself: a wait also leaves 2 here, so the answer is true
// after one as well.
bool playerIsDashStep()
{
    return work.moveFrames == 2;
}

void playerSetUseMotion(int motion, int playValue)
{
    work.useMotion = motion;
    work.useLoop = playValue;
}

void playerSetPrevPosition(float x, float y, float z)
{
    work.prevPosition[0] = x;
    work.prevPosition[1] = y;
    work.prevPosition[2] = z;
}

// out must have room for three floats. The values are the position at the start of the last step,
// unless playerSetPrevPosition has replaced them.
void playerGetPrevPosition(float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = work.prevPosition[i];
}

int playerUseMotionFrames()
{
    return motionTimingGetFrames(0, work.useMotion);
}

void playerClearHitWork()
{
    PC_CHR& player = *chrGetPlayer();
    player.damageWork[0] = 0;
    player.damageWork[1] = 0;
}
