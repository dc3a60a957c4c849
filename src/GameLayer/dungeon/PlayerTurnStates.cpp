// The player-turn states of the dungeon loop: command input (28), the turn
// flow (27, 28, 29) with the pending attack and the skill in use, the battle
// menu's result (30), the arrival on a cell (31) and the skill states (50,
// 52, 57). Each handler runs once a frame for its state and answers the next
// state; the frames spent in the state come from the loop.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/AI/BossOps.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/ChrEveActors.h"
#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/battle/ItemAbilities.h"
#include "GameLayer/battle/ItemUse.h"
#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DeathCutIn.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonView.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/PlayerTurn.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

// Latches that must survive from one frame to the next: the short-press counter, the arrival
// question, the log key and the first pass of an attacking skill. dunTurnWork() hands this object
// out by reference, so code outside this file may read and change it between two handlers.
DunTurnWork turnWork;
// The steps inside the skill states. sequenceStep is shared by states 52 and 57 with different
// meanings, and each of them sets it on its own frame 0; useStep belongs to state 50.
DunSkillUseWork skillUseWork;

constexpr std::uint32_t kMaskLog = 16;
constexpr std::uint32_t kMaskViewLeft = 256, kMaskViewRight = 512;
constexpr std::uint32_t kMaskTurnInPlace = 0x4000;
constexpr std::uint32_t kMaskMenu = 0x8000;
constexpr std::uint32_t kMaskDecide = 4096, kMaskCancel = 8192;

bool held(std::uint32_t mask)
{
    return VxPad_IsHeld(nullptr, mask) != 0;
}
bool triggered(std::uint32_t mask)
{
    return VxPad_IsTriggered(nullptr, mask) != 0;
}
// Decide and cancel also take the pointer's click and its second button.
bool decidePressed()
{
    const MouseState* pointer = VxPad_GetPointer();
    return triggered(kMaskDecide) || (pointer != nullptr && (pointer->clicked[0] != 0 || pointer->clickAsDecide != 0));
}
bool cancelPressed()
{
    const MouseState* pointer = VxPad_GetPointer();
    return triggered(kMaskCancel) || (pointer != nullptr && pointer->clicked[1] != 0);
}

// The line goes to the log before the window opens. The refusals in dunMenuResult pass 999 for
// closeAfter in place of the usual 90.
void logWithWindow(int text, std::initializer_list<LogArg> args, int closeAfter = 90)
{
    presentLogLine(text, args);
    presentation().msgWindowOpen();
    presentation().msgWindowCloseAfter(closeAfter);
}

// dunCommandInput asks this before dunCountSkipTurn, so a player held by one of these effects does
// not use up skipped turns meanwhile.
bool immobilised(const CHR_BASE& chr)
{
    return chr.HasEffect(5) || chr.HasEffect(6) || chr.HasEffect(25);
}

// Guards the cell lookups, which are called here only after this test. Mind the order: this takes
// (x, z), while dunGetCellChr, dunGetCellRecord and their relatives take (z, x).
bool onGrid(int x, int z)
{
    const DungeonMap* map = dunGetMap();
    return x >= 0 && z >= 0 && x < map->width && z < map->height;
}

// Drops the fraction toward zero: a reserved position of 7.5 becomes cell 7.
int truncate(float v)
{
    return static_cast<int>(v);
}


// Great bosses, characters without their event flag and special enemies are
// never moved by a skill.
bool movableBySkill(const CHR_BASE* chr)
{
    return !chrIsVorlanthEnemy(chr) && chrGetEnemyEventFlag(chr) != 0 && !chrIsSpecialEnemy(chr);
}

// In cell units, not world units: cell 3 gives 3.5. World positions come from dunCellToWorld
// instead.
float cellCentre(int cell)
{
    return static_cast<float>(cell) + 0.5f;
}

// One plain attack of the player on a character standing on a cell.
void resolveAttack(CBattle& battle)
{
    // The caller must already have set the participants and the attack kind. The battle is left
    // inactive, so the next frame does not resolve the same attack again. Attacking skills do not
    // come through here: they resolve first and apply their results later, in dunSkillKnockBack.
    battle.Resolve();
    battle.ApplyResults(1);
    battle.SetActive(0);
}

// The name at the start of the skill record (at most 63 characters).
std::string skillName(const SkillRecord& record)
{
    std::string name;
    // Stops at the first zero byte, so a name that fills all 63 places needs no terminator.
    for (std::size_t i = 0; i < 63 && record.u8(i) != 0; ++i)
        name.push_back(static_cast<char>(record.u8(i)));
    return name;
}

// ---- the pending attack ----

void resolvePendingAttack()
{
    // Three cases: the turn is already spent and a battle still waiting is resolved; no battle
    // waits and an area weapon strikes its listed cells; or a battle waits in an open turn and is
    // resolved unless it belongs to a skill.
    PC_CHR& player = *chrGetPlayer();
    CBattle& battle = battleGet();
    if (player.IsTurnActive()) {
        if (battle.IsActive())
            resolveAttack(battle);
        return;
    }
    if (!battle.IsActive()) {
        DunAttackTargets& targets = dunAttackTargets();
        if (!itemHasAttackAreaAbility(&player.GetWeapon()))
            return;
        // Each cell is cleared once used, so the characters already struck
        // are kept apart: one standing on two listed cells is hit once.
        const CHR_BASE* struck[kItemAttackCells] = {};
        // Grows at most once for each listed cell, and the loop stops at kItemAttackCells, so it
        // cannot run past the array.
        int struckCount = 0;
        for (int i = 0; i < targets.count && i < kItemAttackCells; ++i) {
            const int x = targets.cells[i].x, z = targets.cells[i].z;
            // A cell off the grid counts as an empty one: nobody is struck, but its entry is still
            // cleared below.
            CHR_BASE* chr = onGrid(x, z) ? dunGetCellChr(z, x) : nullptr;
            const bool hitBefore = std::find(struck, struck + struckCount, chr) != struck + struckCount;
            if (chr != nullptr && !hitBefore) {
                struck[struckCount++] = chr;
                battle.SetActive(1);
                battle.SetParticipants(&player, chr, player.cellX, player.cellZ, x, z);
                battle.SetAttackKind(kBattleAttack);
                // Each character struck gets a battle of its own, resolved and closed before the
                // next cell sets new participants.
                resolveAttack(battle);
            }
            targets.cells[i] = ItemAttackCell{};
        }
        // Empties the list, otherwise the same cells would be struck again on the next frame.
        targets.count = 0;
        return;
    }
    // A battle opened by a skill must stay active here: resolveSkillInUse and finishSkill apply
    // its results once the skill's sequence has played.
    if (!SkillTargetContext::IsActive() && player.GetCurrentSkill() == 0)
        resolveAttack(battle);
}

// ---- the skill in use ----

void clearContext()
{
    SkillTargetContext::SetActive(0);
    SkillTargetContext::Clear();
}

// Pulls an enemy of effect kind 44 to the cell the skill's sequence reserved
// for it; one without a reservation goes to the free cell next to the player
// on its line, or stays.
void pullEnemy(CHR_BASE& chr)
{
    const PC_CHR& player = *chrGetPlayer();
    int x = chr.cellX, z = chr.cellZ;
    const ChrEvePlayer& sequence = *chrEveGetPlayer();
    // A negative index means no reservation. The upper bound keeps the index inside the sequence's
    // arrays.
    if (chr.reservationIndex >= 0 && chr.reservationIndex < kChrEveReservations) {
        x = truncate(sequence.reservedX[chr.reservationIndex]);
        z = truncate(sequence.reservedZ[chr.reservationIndex]);
    } else {
        float dx = 0.0f, dz = 0.0f;
        const float px = cellCentre(player.cellX), pz = cellCentre(player.cellZ);
        // A negative answer leaves the enemy on its own cell, since x and z still hold it.
        if (stepTowardCell(px, pz, cellCentre(chr.cellX), cellCentre(chr.cellZ), &dx, &dz, 1) >= 0) {
            // The step points from the enemy toward the player: the cell next
            // to the player on that line.
            const int sx = (dx > 0.0f) - (dx < 0.0f), sz = (dz > 0.0f) - (dz < 0.0f);
            // With the player on (5, 5) and the enemy on (8, 5) the step is (-1, 0), so the cell
            // is 5 - (-1) = 6 in x: (6, 5), the player's neighbour on the enemy's side.
            const int cx = player.cellX - sx, cz = player.cellZ - sz;
            if ((sx != 0 || sz != 0) && onGrid(cx, cz) && mapCanEnterCell(cx, cz, 0)) {
                x = cx;
                z = cz;
            }
        }
    }
    // The reservation is given up even when the enemy stays where it is, so a later skill cannot
    // reuse a stale cell.
    chr.reservationIndex = -1;
    chr.SetState(22);
    if (x != chr.cellX || z != chr.cellZ) {
        if (!onGrid(x, z))
            return;
        // The grid is told first, because the old cell is still read from the character here;
        // placing the character comes after.
        mapMoveChrCells(x, z, chr.cellX, chr.cellZ, chr.GetObjKind(), &chr);
        chrPlaceOnCell(&chr, x, z);
    }
}

// The skill ends with the turn: its hits land with the knock-back.
void finishSkill()
{
    // The order matters: the knock-back reads the skill and its hit cells from the target context,
    // so the context may be cleared only after it. The turn is closed last.
    PC_CHR& player = *chrGetPlayer();
    CBattle& battle = battleGet();
    // The battle is active here when an attacking skill found someone to hit. Recovery and special
    // kinds have already closed theirs in resolveAttack, so they skip the knock-back.
    if (battle.IsActive())
        dunSkillKnockBack(skillGetRecord(SkillTargetContext::GetSkill()).effectKind());
    // Lets the next attacking skill start again with its first pass; left at 1, that skill would
    // end without resolving a single hit.
    turnWork.multiHit = 0;
    playerSetAction(kActArrivedEnd);
    player.SetCurrentSkill(0);
    // Ending the turn in a threat area costs its direct damage, as it does
    // for enemies and supports.
    if (chrInThreatArea(&player)) {
        const std::int32_t threat = chrGetThreatDamage(&player);
        if (threat > 0)
            chrApplyThreatDamage(&player, threat);
    }
    SkillTargetContext::SetActive(0);
    SkillTargetContext::Clear();
    // Marks the turn as spent: dunCommandInput takes no command while this is set.
    player.SetTurnActive(1);
}

// Returns the next state, or 0 to go on with the turn flow.
int resolveSkillInUse(int state)
{
    // With no skill confirmed, nothing happens here. Attacking kinds pass through twice, with
    // state 52 in between; the other kinds do their work in a single pass.
    if (!SkillTargetContext::IsActive())
        return 0;
    PC_CHR& player = *chrGetPlayer();
    const int skillId = SkillTargetContext::GetSkill();
    // The record is kept as a local copy, so it stays usable after the context has been cleared
    // further down.
    const SkillRecord record = skillGetRecord(skillId);
    const int kind = record.effectKind();
    CBattle& battle = battleGet();
    if (dunSkillKindAttacks(kind)) {
        // Second pass: the sequence has played and state 52 has answered 29. In any other state of
        // the turn flow the skill simply waits.
        if (turnWork.multiHit != 0) {
            if (state == 29)
                finishSkill();
            return 0;
        }
        // First pass: each character on a hit cell is resolved, but the results are not applied
        // yet. finishSkill does that after the sequence, so the damage lands when the skill has
        // been seen.
        for (int i = 0; i < SkillTargetContext::GetHitCount(); ++i) {
            const int x = SkillTargetContext::GetHitX(i), z = SkillTargetContext::GetHitZ(i);
            CHR_BASE* chr = onGrid(x, z) ? dunGetCellChr(z, x) : nullptr;
            if (chr == nullptr)
                continue;
            battle.SetActive(1);
            battle.SetParticipants(&player, chr, player.cellX, player.cellZ, x, z);
            battle.SetAttackKind(kBattleAttack);
            battle.Resolve();
        }
        // Set even when no hit cell held a character. The sequence is still played then, and
        // finishSkill finds no active battle and skips the knock-back.
        turnWork.multiHit = 1;
        return 52;
    }
    int next = 0;
    bool clears = true;
    switch (kind) {
    case 3:
    case 4:
        // A recovery has no target character; the player is the only participant and the target
        // cell is given as (0, 0).
        battle.SetActive(1);
        battle.SetParticipants(&player, nullptr, player.cellX, player.cellZ, 0, 0);
        battle.SetAttackKind(kBattleRecovery);
        resolveAttack(battle);
        break;
    case 14:
        dunMenuSetState(1);
        // Opens the menu through state 30. While this kind is in use, dunTurnFlow passes 0 to
        // playerUpdate.
        next = 30;
        break;
    case 16:
        dunSetEscapeMove(1);
        logWithWindow(59, {});
        break;
    case 22:
        break;
    case 42:
    case 43: {
        float x = 0.0f, z = 0.0f;
        SkillTargetContext::GetTargetPos(&x, &z);
        // The target position is a float and is cut down to its cell. The message appears only
        // when the placement answers 1; the context is let go either way.
        const int placed = kind == 42 ? battle.SummonFollower(truncate(x), truncate(z), skillId)
                                      : battle.PlaceMine(truncate(x), truncate(z), skillId);
        if (placed == 1)
            logWithWindow(kind == 42 ? 665 : 816, {std::string(player.GetName())});
        break;
    }
    case 44:
        for (int i = 0; i < SkillTargetContext::GetHitCount(); ++i) {
            const int x = SkillTargetContext::GetHitX(i), z = SkillTargetContext::GetHitZ(i);
            CHR_BASE* chr = onGrid(x, z) ? dunGetCellChr(z, x) : nullptr;
            if (chr != nullptr && chr->GetKind() == kChrEnemy && movableBySkill(chr))
                pullEnemy(*chr);
        }
        break;
    case 48:
        player.AddEffect(35, record.s16(320), record.s16(340), 2);
        logWithWindow(824, {std::string(player.GetName())});
        // The context is kept here and cleared by finishSkill in state 29.
        clears = false;
        break;
    default:
        if (dunSkillKindIsSpecial(kind)) {
            // Without a hit cell the skill falls on the player's own cell, so a special kind works
            // on its user.
            const int x = SkillTargetContext::GetHitCount() > 0 ? SkillTargetContext::GetHitX(0) : player.cellX;
            const int z = SkillTargetContext::GetHitCount() > 0 ? SkillTargetContext::GetHitZ(0) : player.cellZ;
            battle.SetActive(1);
            battle.SetParticipants(&player, onGrid(x, z) ? dunGetCellChr(z, x) : nullptr, player.cellX, player.cellZ,
                                   x, z);
            battle.SetAttackKind(kBattleSpecial);
            resolveAttack(battle);
        } else {
            clears = false;
        }
        break;
    }
    if (clears)
        clearContext();
    // The skill ends with the turn whether or not its kind has already let
    // the context go: a skill that did its work at once (a recovery, an
    // escape move) would otherwise leave the player in its last action, with
    // its turn never ending.
    if (state == 29)
        finishSkill();
    return next;
}

// The cost of the player's skill entry after the ability-46 reduction.
struct SkillCost {
    // The cost before the reduction; the points to pay are cost - reduction.
    int cost = 0;
    int reduction = 0;
};
// The reduction is a percentage in whole numbers, rounded down: a cost of 15 at 25 percent gives
// 25 * 15 / 100 = 3, so 12 points are paid. With game mode bit 10 set, both cost and reduction are
// 0. dunMenuResult checks with this function and executeSkill charges with it, so the two always
// agree.
SkillCost skillCost(int entryIndex)
{
    PC_CHR& player = *chrGetPlayer();
    SkillEntry entry;
    player.GetEntry(entryIndex, &entry);
    SkillCost c;
    c.cost = gameModeTestBit(10) ? 0 : static_cast<int>(entry.costWord);
    const int reducer = player.FindByAbility(46);
    if (reducer != 0)
        c.reduction = skillGetRecord(reducer).s16(320) * c.cost / 100;
    return c;
}

} // namespace

// The grid test must come first, because the cell record is read without a further check.
bool dunCellTakesSummon(int x, int z)
{
    if (!onGrid(x, z))
        return false;
    const int terrain = dunGetCellRecord(z, x)->terrain;
    return terrain == 2 || terrain == 3;
}

namespace {

// Whether the target chosen in state 50 can be used.
bool targetValid(const SkillRecord& record)
{
    // A mine goes on the target cell itself, while a summon (kind 42) looks through the hit cells
    // and is content with one that fits. With no hit cells a summon is refused. Other kinds pass
    // even without a hit, and executeSkill then only logs it.
    if (record.effectKind() == 43) {
        int x = 0, z = 0;
        SkillTargetContext::GetTargetCell(&x, &z);
        return onGrid(x, z) && dunCanPlaceObject(z, x);
    }
    if (record.effectKind() == 42) {
        for (int i = 0; i < SkillTargetContext::GetHitCount(); ++i)
            if (dunCellTakesSummon(SkillTargetContext::GetHitX(i), SkillTargetContext::GetHitZ(i)))
                return true;
        return false;
    }
    return true;
}

// Pays for the skill, starts its motion and picks the state that carries it on. dunSkillUse calls
// it once, in step 2; up to that point the skill can be cancelled at no cost.
int executeSkill()
{
    PC_CHR& player = *chrGetPlayer();
    const int skillId = SkillTargetContext::GetSkill();
    const SkillRecord record = skillGetRecord(skillId);
    // Work slot 5 is the counter that dunCountSkipTurn runs down, so a skill with this key makes
    // the player sit out the following turns.
    if (record.abilityKey() == 146)
        player.SetFloorWork5(record.s16(340));
    const SkillCost c = skillCost(SkillTargetContext::GetEntryIndex());
    // dunMenuResult lets a skill through when MP and omoi together cover it, so the value passed
    // on can be negative: MP 5 and a net cost of 12 give -7.
    player.SetMp(player.GetMp() - c.cost + c.reduction, 1);
    // The parameter is raised to at least 0 before the cast, because a negative number would turn
    // into a huge unsigned one.
    player.AddOmoi(static_cast<std::uint64_t>(std::max(0, truncate(paramGetFloat(30)))), false);
    getPlayerAvatar()->showAll(0);
    // Skill 53 shows an effect here and starts its motion in state 57 instead.
    if (skillId == 53)
        presentation().efcPlayOnChr(53, &player);
    else
        playerSetUseMotion(record.s16(346), 1);
    playerSetAction(kActSkillStart);
    const int kind = record.effectKind();
    // Tells that the skill reached nobody. Kind 43 works from the target cell and kind 48 on the
    // player, so an empty hit list says nothing about them.
    if (SkillTargetContext::GetHitCount() == 0 && kind != 42 && kind != 43 && kind != 48 &&
        record.abilityKey() != 143) {
        logWithWindow(653, {skillName(record)});
    }
    // A skill that attacks goes to 29 even after a scan: resolveSkillInUse must resolve its hits
    // before it sends the loop to 52 itself.
    if (SkillTargetContext::IsResolvedByScan() && !dunSkillKindAttacks(kind))
        return 52;
    if (skillId == 53)
        return 57;
    return 29;
}

// ---- command input ----

// The short press of button B: repeat ticks counted from the press; a
// release after 1..30 of them is a short press.
bool shortPressOfB()
{
    // The counter starts at 1 on the press, so a release without a repeat tick counts as short.
    // With 29 ticks it stands at 30 and is still short; with 30 ticks it is 31 and the press is a
    // long one.
    const std::uint32_t b = controlSchemeButtonB();
    if (triggered(b)) {
        turnWork.shortPress = 1;
        return false;
    }
    if (held(b)) {
        // A counter of 0 while the button is held means the press was not seen here, or was
        // dropped because the player was not idle. It is then not counted, and its release does
        // nothing.
        if (turnWork.shortPress > 0 && VxPad_IsRepeat(nullptr, b) != 0)
            ++turnWork.shortPress;
        return false;
    }
    const bool shortPress = turnWork.shortPress >= 1 && turnWork.shortPress <= 30;
    turnWork.shortPress = 0;
    return shortPress;
}

// Three ways to ask for the skill list: the second stick past half its way on either axis, a tap
// inside the 1920 by 1080 screen, or a drag of more than 25 sideways from the press while progress
// flag 0 is clear.
bool skillListGesture()
{
    if (std::fabs(VxPad_GetStick(nullptr, 1, 0)) > 0.5f || std::fabs(VxPad_GetStick(nullptr, 1, 1)) > 0.5f)
        return true;
    const MouseState* pointer = VxPad_GetPointer();
    if (pointer == nullptr)
        return false;
    if (pointer->tap[0] != 0 && pointer->x >= 0.0f && pointer->y >= 0.0f && pointer->x < 1920.0f &&
        pointer->y < 1080.0f)
        return true;
    return pointer->dragging != 0 && progTestFlag(0) == 0 &&
           std::fabs(pointer->x - pointer->button0PressX) > 25.0f;
}

// Turns the player toward a neighbour: occupant kinds 3, 5 and 6 in this
// order, the eight directions from the selection.
void turnInPlace()
{
    PC_CHR& player = *chrGetPlayer();
    if (triggered(kMaskTurnInPlace))
        presentation().sndPlaySe(2);
    // -1 means no direction is selected yet, so the search starts where the player already faces.
    if (dunGetSelection() == -1)
        dunSetSelection(dirFromAngle(player.facing));
    int firstFound = -1, taken = -1;
    for (const int occupant : {3, 5, 6}) {
        for (int k = 0; k < 8 && taken < 0; ++k) {
            // Wraps around the eight directions: from selection 6 the order is 6, 7, 0, 1 and so
            // on up to 5.
            const int d = (dunGetSelection() + k) % 8;
            const int x = player.cellX + dirGetDx(d), z = player.cellZ + dirGetDy(d);
            if (!onGrid(x, z) || dunGetCellOccupantKind(z, x) != occupant)
                continue;
            if (firstFound < 0)
                firstFound = d;
            // A switch marks a direction already turned to, so successive calls go from one
            // neighbour to the next. firstFound is remembered whatever its switch says.
            if (dunGetSwitch(d) == 0) {
                dunSetSwitch(d);
                taken = d;
            }
        }
    }
    // Neighbours exist but all have been visited: the round starts again. With neighbours in
    // directions 1 and 3, both of the same kind, and the search starting at 0, the calls give 1,
    // 3, then 1 again.
    if (taken < 0 && firstFound >= 0) {
        dunResetSwitches();
        dunSetSwitch(firstFound);
        taken = firstFound;
    }
    if (taken >= 0)
        player.facing = dirGetAngle(taken);
    // Comes last so that a direction held on the pad wins over the neighbour found above; 8 means
    // no direction.
    const int stick = padDirection(VxPad_IsHeld(nullptr, 0xF));
    if (stick != 8) {
        player.facing = dirGetAngle(stick);
        presentation().sndPlaySe(2);
    }
}

} // namespace

// Answers -1 for no voice, which dunSkillSequence tests before it plays anything. Kind 2 and kind
// 1 with sub-kind 2 share cue 2.
int dunSkillVoiceCue(const SkillRecord& record)
{
    switch (record.kind()) {
    case 1:
        return record.subKind() == 1 || record.subKind() == 2 ? record.subKind() : -1;
    case 2:
        return 2;
    case 3:
        return 4;
    default:
        return -1;
    }
}

// These kinds take the two-pass route of resolveSkillInUse: hits, sequence, then results. Of them,
// 45, 46 and 47 also move the characters they hit.
bool dunSkillKindAttacks(int kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 5:
    case 38:
    case 40:
    case 45:
    case 46:
    case 47:
        return true;
    default:
        return false;
    }
}

// Asked only after the kinds with a case of their own in resolveSkillInUse, so a number added both
// here and there would never be handled as special.
bool dunSkillKindIsSpecial(int kind)
{
    return (kind >= 6 && kind <= 13) || kind == 15 || kind == 32;
}

DunTurnWork& dunTurnWork()
{
    return turnWork;
}

DunSkillUseWork& dunSkillUseWork()
{
    return skillUseWork;
}

// Puts both work objects back to their default values. References obtained earlier stay valid,
// since the objects are assigned and not replaced.
void dunTurnWorkReset()
{
    turnWork = DunTurnWork{};
    skillUseWork = DunSkillUseWork{};
}

// Answers true when the player may act. Otherwise one skipped turn is used up: a counter of 3
// gives three waits, at 2, 1 and 0, and the voice is heard with the last of them.
bool dunCountSkipTurn()
{
    PC_CHR& player = *chrGetPlayer();
    if (player.GetFloorWork5() <= 0)
        return true;
    player.SetFloorWork5(player.GetFloorWork5() - 1);
    if (player.GetFloorWork5() == 0)
        presentation().voice(VoiceSource::Speaker, player.GetChrId(), 22, 1000);
    logWithWindow(638, {std::string(player.GetName())});
    playerSetAction(kActWait);
    runSetWaitCounter(runGetWaitCounter() + 1);
    return false;
}

// The checks run in a fixed order and the first that applies decides the frame, so a pending
// arrival wins over the menu and the menu over an attack. The answer 28 keeps waiting for a
// command; the other states leave the input.
int dunCommandInput()
{
    PC_CHR& player = *chrGetPlayer();
    const bool idle = playerGetActionState() == kActIdle;
    if (!idle)
        turnWork.shortPress = 0;
    // 1. Commands are taken only from an idle player in its own phase whose
    // turn is still open: an enemy's blow (the turn order paused), the
    // party's and the enemies' phases wait.
    if (!idle || !TurnPhaseCtrl::IsPhase(1) || player.IsTurnActive()) {
        // Forgets which neighbours turnInPlace has visited, so the next open turn starts a fresh
        // round.
        dunResetSwitches();
        return 28;
    }
    // 2.
    if (immobilised(player) || dunViewWork().quickActive != 0)
        return 28;
    // 3.
    if (!dunCountSkipTurn())
        return 29;
    // 4.
    if (dunPickUpItem() == 1)
        return 29;
    // 5. Arrival.
    const bool dashing = player.IsDashing() != 0;
    int arrival = player.GetFloorWork3(5);
    // The button is looked at only while the player is not dashing and no arrival is pending; in
    // those cases the press counter stands still.
    if (!dashing && arrival == 0 && idle && shortPressOfB()) {
        arrival = dunCellEventKind(player.cellX, player.cellZ, 1);
        // Makes state 31 treat this as a fresh arrival, so that the cell is touched or the
        // question asked again.
        turnWork.arrivalFirst = 0;
    }
    if (arrival != 0) {
        player.SetDashing(0);
        if (arrival == 8) {
            // State 68 does not go through dunArrival, which would otherwise empty this slot; left
            // filled, it would trigger the arrival again.
            player.SetFloorWork3(5, 0);
            return 68;
        }
        turnWork.arrivalKind = arrival;
        // Also fills the slot for an arrival asked for by button, because dunArrival reads it to
        // decide whether a refusal costs the turn.
        player.SetFloorWork3(5, arrival);
        return 31;
    }
    // A dashing player is kept out of the menu, log, view and attack commands below.
    if (dashing) {
        turnWork.logLatch = 0;
        return 28;
    }
    DunMenuRequest& hud = dunMenuRequest();
    // 6.
    if (held(kMaskMenu) && hud.hidden == 0) {
        presentation().msgWindowCloseAfter(0);
        presentation().sndPlaySe(4);
        dunMenuSetState(1);
        return 30;
    }
    // 7.
    if (((hud.hidden == 0 && skillListGesture()) || hud.skillListRequested != 0) && hud.state == 0) {
        hud.skillListRequested = 0;
        presentation().sndPlaySe(1);
        dunMenuSetState(3);
        return 30;
    }
    // 8.
    if (held(kMaskLog)) {
        // The latch opens the log once per hold. Without it, coming back from state 32 with the
        // key still down would open it again at once.
        if (turnWork.logLatch == 0) {
            turnWork.logLatch = 1;
            presentation().msgWindowOpen();
            presentation().msgWindowCloseAfter(0);
            return 32;
        }
    } else {
        turnWork.logLatch = 0;
    }
    // 9.
    const std::uint32_t buttons = VxPad_IsHeld(nullptr, 0xFFFFFFFFu);
    // The stick counts here only with no button down. The skill list above already answers from
    // 0.5, so this is reached by stick alone when the list cannot open, for instance with the HUD
    // hidden.
    if (buttons == 0 && (std::fabs(VxPad_GetStick(nullptr, 1, 0)) > 0.95f ||
                         std::fabs(VxPad_GetStick(nullptr, 1, 1)) > 0.95f))
        return 33;
    if (held(kMaskTurnInPlace) && (triggered(kMaskViewLeft) || triggered(kMaskViewRight)))
        return 35;
    // 10.
    if (padDecideAndCancelHeld())
        return 28;
    // 11.
    if (held(kMaskTurnInPlace)) {
        turnInPlace();
        return 28;
    }
    // 12.
    if (!dashing && triggered(controlSchemeButtonA()))
        dunAttackFront(28);
    return 28;
}

namespace {

// The item the menu chose is used while the player stands in its use (a
// sealed player uses none); the choice is taken either way.
void useDecidedItem()
{
    // dunMenuResult leaves itemUseDecided set on purpose and this function takes it. Clearing it
    // in each case keeps a thrown or refused item from being used on a later frame.
    DunMenuRequest& hud = dunMenuRequest();
    if (hud.itemUseDecided == 0)
        return;
    if (playerGetActionState() == kActUseItem && !chrGetPlayer()->HasEffect(9)) {
        actionLogItemUse();
        actionExecute();
    }
    hud.itemUseDecided = 0;
}

} // namespace

// One frame of the turn, in an order that matters: events, the player's update, the turn phase,
// pending attacks, a queued cut-in, the skill and last the chosen item. The state is judged after
// the update, since that can change the player's action.
int dunTurnFlow()
{
    PC_CHR& player = *chrGetPlayer();
    int state = dunLoopGetState();
    turnWork.turnHandled = 0;
    // A trip event or the monster room takes over before the turn goes on
    // (the check stops the player's dashing itself).
    const int eventState = dunTurnEndCheck(state);
    // Answers from 27 to 29 are states of this flow itself and do not interrupt it. Any other
    // state takes over, after one last update of the player.
    if (eventState != 0 && (eventState < 27 || eventState > 29)) {
        playerUpdate(1);
        turnWork.turnHandled = 1;
        return eventState;
    }
    const bool escapeSkill =
        SkillTargetContext::IsActive() && skillGetRecord(SkillTargetContext::GetSkill()).effectKind() == 14;
    playerUpdate(escapeSkill ? 0 : 1);
    if (playerGetActionState() == kActIdle)
        state = 28;
    else if (playerGetActionState() == kActWarp && player.moveState == 99)
        state = 74;
    TurnPhaseCtrl::Update();
    resolvePendingAttack();
    // The cut-in goes before the skill. The state worked out above is stored for the return, and
    // the skill, still in its context, is taken up again then.
    if (dunCutInQueued()) {
        dunCutInSetReturnState(state);
        return 78;
    }
    // The flag was cleared at the top of this frame. Code reached in between can set it through
    // dunTurnWork(), which keeps the skill and the item from being handled.
    if (turnWork.turnHandled == 0) {
        const int next = resolveSkillInUse(state);
        if (next != 0)
            return next;
        useDecidedItem();
    }
    // Only x and z are compared. During a step the camera target stays at height 0, so it does not
    // follow the player's vertical motion.
    const bool moving = player.moveFrom[0] != player.moveTo[0] || player.moveFrom[2] != player.moveTo[2];
    mapCamSetTarget(player.position[0], moving ? 0.0f : player.position[1], player.position[2]);
    return state;
}

// Applies the results that resolveSkillInUse has resolved, then moves the characters hit. It needs
// the hit list of the target context, so it must run before that is cleared.
void dunSkillKnockBack(int effectKind)
{
    PC_CHR& player = *chrGetPlayer();
    CBattle& battle = battleGet();
    battle.ApplyResults(0);
    battle.SetActive(0);
    // The farthest cell from the player that the push may reach: 4 for kind 45 and 5 for kind 46.
    // Kind 47 has its own rule below and does not use it.
    const int limit = effectKind == 45 ? 4 : effectKind == 46 ? 5 : 0;
    CHR_BASE* hit[SkillTargetRecord::kHits] = {};
    int hitCount = 0;
    for (int i = 0; i < SkillTargetContext::GetHitCount() && i < SkillTargetRecord::kHits; ++i) {
        const int hx = SkillTargetContext::GetHitX(i), hz = SkillTargetContext::GetHitZ(i);
        CHR_BASE* chr = onGrid(hx, hz) ? dunGetCellChr(hz, hx) : nullptr;
        if (chr == nullptr || chr == &player)
            continue;
        hit[hitCount++] = chr;
        if ((effectKind == 45 || effectKind == 46 || effectKind == 47) && movableBySkill(chr)) {
            float fx = 0.0f, fz = 0.0f;
            // The direction is taken from the cell the character is heading for, not from the one
            // it is registered on.
            const int answer = stepTowardCell(cellCentre(player.cellX), cellCentre(player.cellZ),
                                              cellCentre(dunWorldToCell(chr->moveTo[0])),
                                              cellCentre(dunWorldToCell(chr->moveTo[2])), &fx, &fz, 1);
            // The direction from the character toward the player; the step
            // may come back longer than one cell when the way is blocked.
            const int dx = (fx > 0.0f) - (fx < 0.0f), dz = (fz > 0.0f) - (fz < 0.0f);
            // k counts cells from the player on the character's side. With the player on (5, 5)
            // and the step (-1, 0), k = 1 is (6, 5), k = 3 is (8, 5) and k = -1 is (4, 5), behind
            // the player. The character's own cell counts as free, or it would block its own way.
            const auto free = [&](int k) {
                const int x = player.cellX - k * dx, z = player.cellZ - k * dz;
                return onGrid(x, z) && ((x == chr->cellX && z == chr->cellZ) || mapCanEnterCell(x, z, 0));
            };
            int chosen = 0; // 0: the character stays
            if (answer >= 0 && (dx != 0 || dz != 0)) {
                if (effectKind == 47) {
                    // Kind 47 throws the character over to the cell on the player's other side, or
                    // leaves it in place when that cell is taken.
                    chosen = free(-1) ? -1 : 0;
                } else {
                    // Walks outward from the player and stops at the first blocked cell. With k =
                    // 1 to 3 free and 4 blocked, the character ends on k = 3; with k = 1 blocked
                    // it stays.
                    for (int k = 1; k <= limit && free(k); ++k)
                        chosen = k;
                }
            }
            if (chosen != 0) {
                const int x = player.cellX - chosen * dx, z = player.cellZ - chosen * dz;
                // The grid and the registered cell change only for a real move, but the target
                // position below is set in both cases.
                if (x != chr->cellX || z != chr->cellZ) {
                    mapMoveSmallChr(x, z, chr->cellX, chr->cellZ, 3, chr);
                    chr->cellX = static_cast<std::int16_t>(x);
                    chr->cellZ = static_cast<std::int16_t>(z);
                }
                chr->moveTo[0] = dunCellToWorld(x);
                chr->moveTo[2] = dunCellToWorld(z);
                // States other than 0 and 99 are left as they are, so whatever the character is
                // doing is not broken off.
                if (chr->GetState() == 0)
                    chr->SetState(22);
                else if (chr->GetState() == 99)
                    chr->SetState(23);
            }
        }
    }
    // Done after the whole loop, when the moved characters have their final positions, and before
    // the battle is finished.
    for (int i = 0; i < hitCount; ++i)
        chrEveSnapUnlessCameraKept(hit[i]);
    battle.Finish();
}

int dunItemUse()
{
    playerUpdate(1);
    useDecidedItem();
    return 29;
}

int dunMenuResult()
{
    PC_CHR& player = *chrGetPlayer();
    // The keys belong to the menu and its screens while they are open: the
    // player animates but takes no step.
    playerUpdate(0);
    DunMenuRequest& hud = dunMenuRequest();
    // The menu reports 7 when it is done; until then the loop stays in state 30. Setting the state
    // back to 0 lets dunCommandInput open the skill list again. After that one choice is handled,
    // in the order item, skill, leave, give up, suspend.
    if (hud.state != 7)
        return 30;
    hud.state = 0;
    if (hud.itemUseDecided != 0) {
        switch (hud.itemUseKind) {
        case 2:
        case 4:
            // The use action is set even when a message refuses the item, so the choice still
            // leads into the turn flow. Under effect 9 useDecidedItem then drops it.
            playerSetAction(kActUseItem);
            if (player.HasEffect(9))
                logWithWindow(88, {}, 999);
            else if (floorBitTest(2))
                logWithWindow(170, {}, 999);
            break;
        case 5:
            playerSetAction(kActThrow);
            break;
        case 6:
            playerSetAction(kActItemGone);
            break;
        default:
            break;
        }
        // Without an item the player's record keeps its former content.
        if (const ItemRecord* item = actionGetItem())
            player.itemRecord = *item;
        return 29;
    }
    if (hud.skillDecided != 0) {
        if (player.HasEffect(9) || floorBitTest(1)) {
            hud.skillDecided = 0;
            logWithWindow(89, {}, 999);
            return 29;
        }
        SkillEntry entry;
        player.GetEntry(hud.skillIndex, &entry);
        // executeSkill works out the cost again from this index, so it must be the entry that is
        // checked here.
        SkillTargetContext::SetEntryIndex(hud.skillIndex);
        const SkillCost c = skillCost(hud.skillIndex);
        hud.skillDecided = 0;
        // Summed in 64 bits so that a large omoi value does not overflow an int. MP 5 and omoi 20
        // are enough for a net cost of 12.
        const std::int64_t points = static_cast<std::int64_t>(player.GetMp()) + static_cast<std::int64_t>(player.GetOmoi());
        if (points >= c.cost - c.reduction) {
            // The context must be complete before state 50 runs: the skill, a target cell to start
            // from and the user. The steps are reset so that nothing is left from an earlier
            // skill.
            SkillTargetContext::SetSkill(entry.id);
            player.SetCurrentSkill(entry.id);
            SkillTargetContext::SetTargetCell(player.cellX, player.cellZ);
            SkillTargetContext::Begin(&player);
            skillUseWork = DunSkillUseWork{};
            return 50;
        }
        presentation().sndPlaySe(3);
        return 29;
    }
    if (hud.leaveRequested != 0) {
        hud.leaveRequested = 0;
        const int kind = runGetDungeonKind();
        return kind == 1 || kind == 5 ? 62 : 43;
    }
    if (hud.giveUpRequested != 0) {
        hud.giveUpRequested = 0;
        return 45;
    }
    if (hud.suspendRequested != 0) {
        hud.suspendRequested = 0;
        return 44;
    }
    getPlayerAvatar()->showAll(0);
    return 29;
}

// The cell under the player decides what happens. Most kinds are done in one frame, while a
// question keeps the loop in state 31 until it is answered.
int dunArrival()
{
    PC_CHR& player = *chrGetPlayer();
    const int kind = dunGetCellKindRecord(player.cellZ, player.cellX)->kind;
    if (turnWork.arrivalFirst == 0) {
        // A panel cell: the shrine on it is touched.
        if (kind == 9)
            mapShrineStart(player.cellX, player.cellZ);
        // Work slot 4 remembers that the question has been asked, so it does not open again while
        // that slot is set.
        if (kind == 8 && player.GetFloorWork4() == 0) {
            player.SetFloorWork4(1);
            const char* text = dbGetStrSystem(210);
            // The text goes through "%s", so a percent sign in it is not taken as a format, and a
            // missing text becomes an empty one.
            VxMessageBoxOpen(kVxMessageBoxYesNo, "%s", text != nullptr ? text : "");
            VxMessageBoxSetDefault(3);
            turnWork.yesNoOpen = 1;
        }
        turnWork.arrivalFirst = 1;
    }
    if (turnWork.yesNoOpen != 0) {
        const int answer = VxMessageBoxResult();
        if (answer == kVxMessageBoxUndecided)
            return 31;
        turnWork.yesNoOpen = 0;
        turnWork.arrivalFirst = 0;
        if (answer == kVxMessageBoxYes) {
            // The next state is read from the cell first. 28 becomes 29, so that the turn flow
            // goes on instead of going straight back to command input.
            const int next = dunNextStateForCell(player.cellX, player.cellZ);
            player.SetFloorWork3(5, 0);
            return next == 28 ? 29 : next;
        }
        // Saying no still costs the turn when an arrival was pending.
        if (player.GetFloorWork3(5) != 0)
            player.SetTurnActive(1);
        player.SetFloorWork3(5, 0);
        return 29;
    }
    player.SetFloorWork3(5, 0);
    turnWork.arrivalFirst = 0;
    // Stairs and an end object ask nothing: the player takes them (no
    // command would ever take them later, and the floor would end there).
    if (kind == 2 || kind == 12)
        return dunNextStateForCell(player.cellX, player.cellZ);
    return 29;
}

// Four steps: 0 chooses a direction, 1 a target, 2 carries the skill out and 3 gives it up. Skills
// without a direction start at 1, and for them cancelling leads straight to 3.
int dunSkillUse()
{
    PC_CHR& player = *chrGetPlayer();
    const SkillRecord record = skillGetRecord(SkillTargetContext::GetSkill());
    const bool directionFirst = record.u8(170) == 1;
    if (dunLoopGetFrames() == 0) {
        battleGet().ClearTargets();
        skillUseWork.useStep = directionFirst ? 0 : 1;
    }
    int cameraX = player.cellX, cameraZ = player.cellZ;
    switch (skillUseWork.useStep) {
    case 0: {
        if (decidePressed()) {
            // A non-zero byte 171 marks a skill that moves the player when its sequence ends. It
            // is accepted here only if both offsets are below 100 and the cell they lead to is
            // free.
            bool accepted = record.u8(171) == 0;
            if (!accepted) {
                const int ox = record.s16(178), oz = record.s16(180);
                if (ox < 100 && oz < 100)
                    accepted = chrCellAheadFree(&player, static_cast<float>(ox), static_cast<float>(oz)) != 0;
            }
            if (accepted)
                skillUseWork.useStep = 1;
            else
                logWithWindow(662, {});
            break;
        }
        if (cancelPressed()) {
            presentation().sndPlaySe(3);
            skillUseWork.useStep = 3;
            break;
        }
        // While the player is still turning, the cursor is held on the player's cell and the
        // context inactive, so step 1 starts clean in the direction chosen.
        SkillTargetContext::SetTargetCell(player.cellX, player.cellZ);
        SkillTargetContext::ResetCursor();
        SkillTargetContext::SetActive(0);
        const int d = padDirection(VxPad_IsTriggered(nullptr, 0xF));
        if (d != 8) {
            player.facing = dirGetAngle(d);
            presentation().sndPlaySe(2);
        }
        break;
    }
    case 1: {
        if (cancelPressed()) {
            presentation().sndPlaySe(3);
            SkillTargetContext::SetActive(0);
            skillUseWork.useStep = directionFirst ? 0 : 3;
            break;
        }
        SkillTargetContext::Update();
        SkillTargetContext::Resolve();
        // The context becoming active means a target was confirmed. An unusable one is switched
        // off again and the choice goes on in this step.
        if (SkillTargetContext::IsActive()) {
            if (targetValid(record))
                skillUseWork.useStep = 2;
            else
                SkillTargetContext::SetActive(0);
        }
        SkillTargetContext::GetTargetCell(&cameraX, &cameraZ);
        break;
    }
    case 2:
        mapCamSetTarget(player.position[0], 0.0f, player.position[2]);
        return executeSkill();
    default:
        // Nothing has been paid yet, so giving up only has to clear the skill and the context and
        // return the player to idle.
        player.SetCurrentSkill(0);
        SkillTargetContext::Clear();
        playerSetAction(kActIdle);
        return 29;
    }
    mapCamSetTarget(dunCellToWorld(cameraX), 0.0f, dunCellToWorld(cameraZ));
    return 50;
}

// Loads the skill's sequence, plays it and then makes the player's own move. sequenceStep is 0
// while loading, 1 while playing and 2 when there is nothing to play.
int dunSkillSequence()
{
    PC_CHR& player = *chrGetPlayer();
    // Falls back on the player's current skill when the context no longer holds one.
    const int skillId = SkillTargetContext::GetSkill() != 0 ? SkillTargetContext::GetSkill() : player.GetCurrentSkill();
    const SkillRecord record = skillGetRecord(skillId);
    ChrEveLoadBuffer* buffer = chrEveGetBuffer();
    ChrEvePlayer* sequence = chrEveGetPlayer();
    playerUpdate(1);
    if (dunLoopGetFrames() == 0) {
        chrEveBufferReset(buffer);
        // Opening the window starts it afresh: the skill is given after.
        skillNameOpen();
        skillNameSetId(skillId);
        // A sequence whose file cannot be loaded ends at once, as one that
        // loads without data does below: the turn goes on without it.
        const bool loading = chrEveLoadSkill(buffer, record.s16(186), 1) != 0;
        const int voice = dunSkillVoiceCue(record);
        if (voice >= 0)
            presentation().voice(VoiceSource::Speaker, player.GetChrId(), voice, 1000);
        skillUseWork.sequenceStep = loading ? 0 : 2;
        return 52;
    }
    if (skillUseWork.sequenceStep == 0) {
        if (chrEveBufferGetLoaded(buffer) == 0)
            return 52;
        if (!chrEveBufferHasData(buffer)) {
            skillUseWork.sequenceStep = 2;
            return 52;
        }
        chrEveStart(sequence, chrEveBufferGetCommands(buffer), chrEveBufferGetCommandCount(buffer), &player, 1);
        // Held from the start of the sequence to its end. It is cleared below on each way out,
        // also when nothing was played.
        runSetBombFlag(1);
        skillUseWork.sequenceStep = 1;
        return 52;
    }
    // State 0 means the sequence is still running.
    if (skillUseWork.sequenceStep == 1 && chrEveGetState(sequence) == 0)
        return 52;
    runSetBombFlag(0);
    if (record.u8(171) != 0) {
        const int ox = record.s16(178), oz = record.s16(180);
        // Small offsets are a step relative to the facing. From 100 on they are no offsets, and
        // the player goes to the chosen target cell instead.
        if (ox < 100 && oz < 100) {
            chrStepByFacing(&player, static_cast<float>(ox), static_cast<float>(oz));
        } else {
            int x = player.cellX, z = player.cellZ;
            SkillTargetContext::GetTargetCell(&x, &z);
            if (onGrid(x, z) && (x != player.cellX || z != player.cellZ)) {
                // The grid is updated while the player still holds the old cell, which is passed
                // as the start of the move.
                mapMoveSmallChr(x, z, player.cellX, player.cellZ, 1, &player);
                chrPlaceOnCell(&player, x, z);
                // All three heights are set together, so no vertical movement is left over between
                // the start and the end of a step.
                player.position[1] = player.moveFrom[1] = player.moveTo[1] = 0.0f;
            }
        }
    }
    skillUseWork.sequenceStep = 0;
    return 29;
}

// Plays the motion of skill 53, then waits 15 more frames before the turn goes on.
int dunSkill53Motion()
{
    PC_CHR& player = *chrGetPlayer();
    const int frames = dunLoopGetFrames();
    const SkillRecord record = skillGetRecord(53);
    if (frames == 0) {
        playerSetUseMotion(record.s16(346), 1);
        getPlayerAvatar()->showAll(0);
        player.facing = dirGetAngle(0);
        playerSetAction(12);
        skillUseWork.sequenceStep = 0;
    }
    const int motionFrames = motionTimingGetFrames(0, record.s16(346));
    if (skillUseWork.sequenceStep == 0 && frames >= motionFrames) {
        playerSetAction(kActIdle);
        getPlayerAvatar()->showAll(0);
        // Stores the frame plus one, so that a motion ending on frame 0 is not mistaken for one
        // still running.
        skillUseWork.sequenceStep = frames + 1;
    }
    // For a motion of 40 frames the step is set to 41 on frame 40, and the wait ends on frame 41 -
    // 1 + 15 = 55.
    if (skillUseWork.sequenceStep != 0 && frames >= skillUseWork.sequenceStep - 1 + 15)
        return 29;
    return 57;
}
