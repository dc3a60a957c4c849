/*
 * Runs the numbered AI programs of enemies and support characters. A program is a row of function
 * pointers: think picks a target and perhaps a skill and answers 1 to act, check confirms or
 * refuses, execute carries the act out through the shared battle object, frame adds effects and
 * end reports that the motion is over. The steps hand their choice on through the character itself
 * (target pointer, current skill, sub mode, facing), and the skill-choosing programs also through
 * chrTargetList. Apart from these, aiTryRecordAction starts actions from status-record templates
 * for programs 18, 19 and 21.
 */
#include "GameLayer/AI/AiPrograms.h"

#include <cstdlib>

#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/AI/BossAi.h"
#include "GameLayer/AI/EnemyProc.h"
#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/core/math/MgsRandom.h"

using battle_rules::say;

namespace {

// The range table the skill-choosing programs and programs 13 and 14 read.
constexpr int kSkillRangeTable = 1;
// Every second one of the eight directions, so each is a quarter turn from the next.
constexpr int kStraightDirs[4] = {0, 2, 4, 6};

// Skill record bytes the programs read.
int skillEffectKind(const SkillRecord& r) { return r.u8(163); }
// The programs that go through the skill slots consider a skill only when this is 2.
int skillAiUse(const SkillRecord& r) { return r.u8(165); }
// 0 allows both sides, 1 opponents, 2 the own side, 3 the own side without the user, 4 the user
// alone; passesSide applies it.
int skillSide(const SkillRecord& r) { return r.u8(166); }
// The row of cells that are hit. Program 5 reads it too: there 5 means that the charge ignores
// walls.
int skillAreaRow(const SkillRecord& r) { return r.u8(167); }
// 0 means that no cell is aimed at: the area is then laid from the user's own cell.
int skillReachRow(const SkillRecord& r) { return r.u8(168); }
bool skillSteps(const SkillRecord& r) { return r.u8(171) != 0; }
// 42 and 43 put the skill under the limits in markBlocks; 44 keeps it off Vorlanth enemies.
int skillMark(const SkillRecord& r) { return r.s16(318); }

int slotSkill(const CHR_BASE* chr, int i)
{
    SkillEntry entry;
    chr->GetEntry(i, &entry);
    return entry.id;
}

CHR_BASE* targetOf(const CHR_BASE* chr)
{
    return static_cast<CHR_BASE*>(chr->GetTargetPtr());
}

// A draw of its own, apart from the shared roll that the condition rows read.
int rollPercent()
{
    return mgsRand() % 100;
}

// Hit points as a whole percent of the maximum, 0 without a maximum.
std::int64_t hpPercent(CHR_BASE* chr)
{
    const std::uint64_t maxHp = chr->GetMaxHp();
    return maxHp == 0 ? 0 : static_cast<std::int64_t>(chr->GetHp() * 100 / maxHp);
}

bool hidden(const CHR_BASE* chr)
{
    // The target choices of these programs pass over a player or support character with this
    // effect.
    return chr->HasEffect(22);
}

// The cell under the character's move destination.
void destinationCell(const CHR_BASE* chr, int* x, int* z)
{
    *x = dunWorldToCell(chr->moveTo[0]);
    *z = dunWorldToCell(chr->moveTo[2]);
}

// Measures from the user's present cell, unlike faceTarget, which uses move destinations.
void faceCell(CHR_BASE* chr, int x, int z)
{
    chr->facing = angleFromDelta(static_cast<float>(x - chr->cellX), static_cast<float>(z - chr->cellZ));
}

void faceTarget(CHR_BASE* user, const CHR_BASE* target)
{
    int ux = 0, uz = 0, tx = 0, tz = 0;
    // Both ends are move destinations, so the facing suits the cells the two will stand on when
    // their moves finish.
    destinationCell(user, &ux, &uz);
    destinationCell(target, &tx, &tz);
    user->facing = angleFromDelta(static_cast<float>(tx - ux), static_cast<float>(tz - uz));
}

// One battle action of the user on the target: set up, resolve, apply.
void battleAct(CHR_BASE* user, CHR_BASE* target, int kind, int ux, int uz, int tx, int tz)
{
    // The battle object is shared by all acts. Each act sets it up, resolves it and applies the
    // results before the next one starts, so acts on several targets must run in sequence.
    CBattle& battle = battleGet();
    battle.SetParticipants(user, target, ux, uz, tx, tz);
    battle.SetAttackKind(kind);
    battle.Resolve();
    battle.ApplyResults(0);
    battle.SetActive(0);
}

void standardAttack(CHR_BASE* user, int kind)
{
    CHR_BASE* target = targetOf(user);
    if (!target)
        return;
    faceTarget(user, target);
    battleAct(user, target, kind, -1, -1, -1, -1);
}

bool targetAlive(CHR_BASE* chr)
{
    CHR_BASE* target = targetOf(chr);
    // A missing target counts as alive; the answer is false just for a target in state 99.
    return !(target && target->GetState() == 99);
}

bool motionEnded(const CHR_BASE* chr)
{
    return chr->stateTimer >= chrGetMotionFrames(chr, chr->GetMotion());
}

// ---- program bodies ------------------------------------------------------------------------------

int thinkTargetOnly(CHR_BASE* chr)
{
    // Keeps the target pointer up to date, while the answer 0 means that no act follows.
    chr->SetTargetPtr(aiPickTarget(chr));
    return 0;
}

int checkNever(CHR_BASE* chr)
{
    chr->SetTargetPtr(aiPickTarget(chr));
    return 0;
}

int checkAlive(CHR_BASE* chr)
{
    return targetAlive(chr) ? 1 : 0;
}

int checkAlways(CHR_BASE*)
{
    return 1;
}

int endMotion(CHR_BASE* chr)
{
    return motionEnded(chr) ? 1 : 0;
}

int endMotionClearSkill(CHR_BASE* chr)
{
    if (!motionEnded(chr))
        return 0;
    // Cleared only at the end of the motion, because the earlier steps still read the skill.
    chr->SetCurrentSkill(0);
    return 1;
}

// Acts with slot 1 when the chance allows: target pointer, skill.
int actWithSlot1(CHR_BASE* chr, CHR_BASE* target)
{
    // The slot is tested before anything is written, so target and skill are set together or not
    // at all.
    const int skill = slotSkill(chr, 1);
    if (skill == 0)
        return 0;
    chr->SetTargetPtr(target);
    chr->SetCurrentSkill(skill);
    return 1;
}

int think1(CHR_BASE* chr)
{
    CHR_BASE* target = aiPickTarget(chr);
    chr->SetTargetPtr(target);
    // Drawn even when there is no target; moving it below the test would shift the random sequence
    // for later draws.
    const int roll = rollPercent();
    if (!target)
        return 0;
    const std::int64_t p = hpPercent(target);
    // A target at 11 to 89 percent only arms the sub mode. At 90 or more an armed character acts
    // on rolls below 50, at 10 or less on rolls below 90. Seen at 60 percent and then at 8 percent
    // with a roll of 70, the target is attacked, and the character must be armed again before the
    // next act.
    if (p >= 11 && p <= 89) {
        chr->SetAiSubMode(1);
        return 0;
    }
    const bool chance = p >= 90 ? roll < 50 : roll < 90;
    // actWithSlot1 stands last because it writes to the character; the tests before it must have
    // passed.
    if (!chance || chr->GetAiSubMode() == 0 || !actWithSlot1(chr, target))
        return 0;
    chr->SetAiSubMode(0);
    return 1;
}

void execute1(CHR_BASE* chr)
{
    CHR_BASE* target = targetOf(chr);
    if (!target)
        return;
    faceTarget(chr, target);
    int ux = 0, uz = 0, tx = 0, tz = 0;
    destinationCell(chr, &ux, &uz);
    destinationCell(target, &tx, &tz);
    battleAct(chr, target, kBattleAttack, ux, uz, tx, tz);
}

int think2(CHR_BASE* chr)
{
    chr->SetTargetPtr(aiPickTarget(chr));
    const int roll = rollPercent();
    const std::int64_t own = hpPercent(chr);
    bool injured = false;
    for (int d = 0; d < 8 && !injured; ++d) {
        const int x = chr->cellX + dirGetDx(d);
        const int z = chr->cellZ + dirGetDy(d);
        if (dunGetCellOccupantKind(z, x) != 3)
            continue;
        CHR_BASE* ally = dunGetCellChr(z, x);
        // An ally next to the user at 65 percent counts as injured, one at 66 does not.
        injured = ally && (ally->GetMaxHp() == 0 || hpPercent(ally) < 66);
    }
    // Needs an own value of 35 percent or less or an injured neighbour, and in both cases a roll
    // of 39 or less.
    if (!((own <= 35 || injured) && roll <= 39))
        return 0;
    const int skill = slotSkill(chr, 1);
    if (skill == 0)
        return 0;
    chr->SetCurrentSkill(skill);
    return 1;
}

void execute2(CHR_BASE* chr)
{
    // The block of nine cells includes the centre, so the user recovers as well when its own cell
    // reads as kind 3.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz) {
            const int x = chr->cellX + dx;
            const int z = chr->cellZ + dz;
            if (dunGetCellOccupantKind(z, x) != 3)
                continue;
            CHR_BASE* ally = dunGetCellChr(z, x);
            if (ally)
                battleAct(chr, ally, kBattleRecovery, chr->cellX, chr->cellZ, x, z);
        }
}

// Chance of program 5's charge by the distance along the shared row or column.
constexpr int kChargeChance[14] = {0, 0, 50, 85, 70, 60, 50, 40, 30, 25, 20, 15, 10, 5};

int think5(CHR_BASE* chr)
{
    CHR_BASE* player = chrGetPlayer();
    chr->SetTargetPtr(player);
    const int roll = rollPercent();
    if (!player || hidden(player))
        return 0;
    // The charge runs along a shared row or column; any other position ends the attempt.
    int d = 0;
    if (player->cellX == chr->cellX)
        d = std::abs(player->cellZ - chr->cellZ);
    else if (player->cellZ == chr->cellZ)
        d = std::abs(player->cellX - chr->cellX);
    else
        return 0;
    // The distance test must come first, since the table ends at index 13. At distance 3 the
    // chance is 85, so rolls below 85 pass; at distance 1 it is 0 and no charge starts.
    if (d >= 14 || roll >= kChargeChance[d])
        return 0;
    const int skill = slotSkill(chr, 1);
    if (skill == 0)
        return 0;
    // Area row 5 needs no clear line, matching execute5, which lets such a skill run through
    // walls.
    if (skillAreaRow(skillGetRecord(skill)) != 5 &&
        !wpLineClear(chr->cellX, chr->cellZ, player->cellX, player->cellZ, 2, 0))
        return 0;
    chr->SetTargetPtr(player);
    chr->SetCurrentSkill(skill);
    return 1;
}

int sign(int v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

void execute5(CHR_BASE* chr)
{
    CHR_BASE* target = targetOf(chr);
    if (!target)
        return;
    faceTarget(chr, target);
    const bool passesWalls = skillAreaRow(skillGetRecord(chr->GetCurrentSkill())) == 5;
    const int stepX = sign(target->cellX - chr->cellX);
    const int stepZ = sign(target->cellZ - chr->cellZ);
    // With user and target on one cell there is no direction, and the loop below would strike the
    // same cell again and again.
    if (stepX == 0 && stepZ == 0)
        return;
    const DungeonMap* map = dunGetMap();
    const int limit = map ? map->width : 0;
    int px = chr->cellX;
    int pz = chr->cellZ;
    // Runs on behind the target, for at most the map's width in cells, until the map's edge or a
    // wall stops it. Without a map the limit is 0 and nothing happens.
    for (int i = 0; i < limit; ++i) {
        const int x = px + stepX;
        const int z = pz + stepZ;
        if (x < 0 || z < 0 || x >= kMapSide || z >= kMapSide)
            break;
        if (!passesWalls && dunGetCellRecord(z, x)->terrain == 1)
            break;
        CHR_BASE* victim = dunGetCellChr(z, x);
        // Whoever stands on the line is struck, whichever side it is on. The cell before the
        // victim is passed as the attacker's position, not the cell where the charge began.
        if (victim && dunGetCellOccupantKind(z, x) != 0)
            battleAct(chr, victim, kBattleAttack, px, pz, x, z);
        px = x;
        pz = z;
    }
}

void frame5(CHR_BASE* chr)
{
    // The timer is 0 at the start of the state, which keeps the effect from being started again on
    // later frames.
    if (chr->stateTimer == 0)
        presentation().efcPlayOnChr(108, chr);
}

int think6(CHR_BASE* chr)
{
    CHR_BASE* target = aiPickTarget(chr);
    chr->SetTargetPtr(target);
    const int roll = rollPercent();
    // A target that already has effect 3 is left alone; otherwise rolls below 40 act.
    if (!target || target->HasEffect(3) || roll >= 40)
        return 0;
    return actWithSlot1(chr, target);
}

void execute6(CHR_BASE* chr)
{
    standardAttack(chr, kBattleSpecial);
}

void executeStandard(CHR_BASE* chr)
{
    standardAttack(chr, kBattleAttack);
}

int think7(CHR_BASE* chr)
{
    CHR_BASE* target = aiPickTarget(chr);
    chr->SetTargetPtr(target);
    const int roll = rollPercent();
    // The sub mode keeps two acts from following directly on each other. With mode 0 and a roll of
    // 10 the call only sets mode 1; the next call with a roll of 10 acts and sets mode 0 again.
    if (target && roll < 30 && chr->GetAiSubMode() != 0 && actWithSlot1(chr, target)) {
        chr->SetAiSubMode(0);
        return 1;
    }
    if (target)
        chr->SetAiSubMode(1);
    return 0;
}

int think8(CHR_BASE* chr)
{
    CHR_BASE* target = aiPickTarget(chr);
    chr->SetTargetPtr(target);
    const int roll = rollPercent();
    if (!target || roll >= 50)
        return 0;
    return actWithSlot1(chr, target);
}

int think10(CHR_BASE* chr)
{
    chr->SetTargetPtr(aiPickTarget(chr));
    int direction = 0;
    CHR_BASE* target = nullptr;
    // Replaces the target picked above by the one found along a ray within range 3, which also
    // supplies the direction to face.
    if (!enemyRayTarget(chr, &target, &direction, 3) || !target)
        return 0;
    const int roll = rollPercent();
    // Rolls below 16 give 181, 16 to 31 give 182, 32 to 47 give 183, and from 48 on nothing is
    // done. These are fixed skill ids, not slots of the character.
    const int skill = roll < 16 ? 181 : roll < 32 ? 182 : roll < 48 ? 183 : 0;
    if (skill == 0)
        return 0;
    chr->facing = dirGetAngle(direction);
    chr->SetTargetPtr(target);
    chr->SetCurrentSkill(skill);
    return 1;
}

void execute10(CHR_BASE* chr)
{
    const int skill = chr->GetCurrentSkill();
    CHR_BASE* target = targetOf(chr);
    if ((skill < 181 || skill > 183) || !target)
        return;
    battleAct(chr, target, kBattleAttack, chr->cellX, chr->cellZ, -1, -1);
}

int think11(CHR_BASE* chr)
{
    chr->SetTargetPtr(aiPickTarget(chr));
    CHR_BASE* player = chrGetPlayer();
    if (dirFindOpenDir(chr->cellX, chr->cellZ, 1, 0, 1) < 0 || !player || hidden(player) || chr->GetAiSubMode() == 0)
        return 0;
    if (!actWithSlot1(chr, player))
        return 0;
    // The act uses up the sub mode, and nothing in this program sets it again.
    chr->SetAiSubMode(0);
    return 1;
}

void execute11(CHR_BASE* chr)
{
    CHR_BASE* target = targetOf(chr);
    if (target)
        faceTarget(chr, target);
    // The resolution is left to the caller's battle step.
    CBattle& battle = battleGet();
    battle.SetParticipants(chr, target, chr->cellX, chr->cellZ, target ? target->cellX : -1, target ? target->cellZ : -1);
    battle.SetAttackKind(kBattleSpecial);
}

int think12(CHR_BASE* chr)
{
    // Wipes any earlier choice and never asks to act; the waiting is done in check12.
    chr->SetCurrentSkill(0);
    chr->SetTargetPtr(nullptr);
    return 0;
}

int check12(CHR_BASE* chr)
{
    if (!targetAlive(chr))
        return 0;
    // Needs two calls. The first finds 0, sets the goal to 1, raises the count to 1, shows the
    // message and refuses; the second finds 1, reaches the goal, resets both numbers and lets the
    // act go ahead.
    int t = chr->GetActionTurnCount();
    if (t == 0) {
        chr->SetActionTurnWork(1);
        chr->lead[0] = chr->lead[1] = 5;
        chr->CChrTurn::value = 5;
    }
    if (t >= chr->GetActionTurnWork()) {
        chr->SetActionTurnCount(0);
        chr->SetActionTurnWork(0);
        chr->lead[0] = chr->lead[1] = 0;
        chr->CChrTurn::value = 5;
        return 1;
    }
    chr->SetActionTurnCount(t + 1);
    say(664);
    return 0;
}

// The characters on the cells of a range-table-1 row laid from the user's
// cell in a direction.
template <typename F>
void forRowOccupants(const CHR_BASE* user, int row, int direction, F&& visit)
{
    // The cells are read when they are visited, so each call sees the map as it is at that moment.
    const BodyPattern cells = bodyPattern(kSkillRangeTable, row, direction);
    for (int i = 0; i < cells.count; ++i) {
        const int x = user->cellX + cells.dx[i];
        const int z = user->cellZ + cells.dz[i];
        visit(x, z, dunGetCellOccupantKind(z, x), dunGetCellChr(z, x));
    }
}

int think13(CHR_BASE* chr)
{
    chr->SetTargetPtr(aiPickTarget(chr));
    int b = 0;
    for (int i = 0; i < chr->GetCapacity(); ++i) {
        const int skill = slotSkill(chr, i);
        const SkillRecord record = skillGetRecord(skill);
        if (skillAiUse(record) != 2)
            continue;
        for (int direction : kStraightDirs)
            forRowOccupants(chr, skillReachRow(record), direction, [&](int, int, int, CHR_BASE* occupant) {
                if (occupant)
                    chr->ClearEntry(occupant);
            });
        // Counts the slots with a usable skill; with none of them there is no act and no random
        // draw.
        ++b;
    }
    if (b == 0)
        return 0;
    // The slot number is drawn before the coin toss, and an even toss drops the act. Swapping the
    // two draws would change the outcome for the same random sequence.
    const int c = mgsRand();
    if (mgsRand() % 2 == 0)
        return 0;
    // The slot taken is (c mod b) of the whole list, as the game has it.
    chr->SetCurrentSkill(slotSkill(chr, c % b));
    return 1;
}

void execute13(CHR_BASE* chr)
{
    const int row = skillReachRow(skillGetRecord(chr->GetCurrentSkill()));
    int best = -1;
    int bestCount = 0;
    for (int direction : kStraightDirs) {
        int count = 0;
        forRowOccupants(chr, row, direction, [&](int, int, int kind, CHR_BASE*) {
            if (kind == 1 || kind == 2)
                ++count;
        });
        // The strict comparison gives a tie to the earlier direction: counts of 1, 2, 2, 0 choose
        // direction 2. If nobody stands on any row, best stays -1 and nothing is struck.
        if (count > bestCount) {
            bestCount = count;
            best = direction;
        }
    }
    if (best < 0)
        return;
    forRowOccupants(chr, row, best, [&](int x, int z, int kind, CHR_BASE* occupant) {
        if ((kind == 1 || kind == 2) && occupant)
            battleAct(chr, occupant, kBattleAttack, chr->cellX, chr->cellZ, x, z);
    });
}

// ---- the skill choice of programs 15-21 and supports 1-4 --------------------------------------------

bool isEnemyUser(const CHR_BASE* user)
{
    return user->GetKind() == kChrEnemy;
}

bool passesSide(const CHR_BASE* user, int occupantKind, const CHR_BASE* occupant, const SkillRecord& skill)
{
    if (occupantKind == 0 || !occupant)
        return false;
    // These two marks may not be aimed at the user itself, whatever the side byte allows.
    const int mark = skillMark(skill);
    if ((mark == 42 || mark == 43) && occupant == user)
        return false;
    if (mark == 44 && chrIsVorlanthEnemy(occupant))
        return false;
    const bool party = occupantKind == 1 || occupantKind == 2;
    // Sides are relative to the user: for an enemy the opponents are kinds 1 and 2, for others
    // kind 3. With an enemy as user and an occupant of kind 3, side 2 passes and side 1 does not.
    const bool opponent = isEnemyUser(user) ? party : occupantKind == 3;
    const int side = skillSide(skill);
    if (opponent)
        return side == 0 || side == 1;
    return side == 0 || side == 2 || (side == 3 && occupant != user) || (side == 4 && occupant == user);
}

bool holdsMarkedSkill(const CHR_BASE* user, int mark)
{
    // The user is not left out, so its own current skill counts too.
    auto holds = [&](const CHR_BASE* c) { return c && skillMark(skillGetRecord(c->GetCurrentSkill())) == mark; };
    if (isEnemyUser(user)) {
        for (int i = 0; i < kMapChrSlots; ++i) {
            const CHR_BASE* c = mapGetChrSlot(i);
            if (c && c->IsActive() && holds(c))
                return true;
        }
        return false;
    }
    for (int i = 0; i < kSupportSlots; ++i)
        if (holds(chrGetSupport(i)))
            return true;
    return false;
}

bool markBlocks(const CHR_BASE* user, const SkillRecord& skill)
{
    const int mark = skillMark(skill);
    if (mark != 42 && mark != 43)
        return false;
    // Looks at active characters of the user's own kind. Mark 42 is blocked while one of them has
    // spawn kind 2, mark 43 while one has the character id at byte 322 of the skill.
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* c = mapGetChrSlot(i);
        if (!c || !c->IsActive() || c->GetKind() != user->GetKind())
            continue;
        if (mark == 42 && c->GetSpawnKind() == 2)
            return true;
        if (mark == 43 && c->GetChrId() == skill.s16(322))
            return true;
    }
    // A skill of the same mark already chosen by another character blocks as well, before its
    // result shows on the map.
    return holdsMarkedSkill(user, mark);
}

// The condition-row number of skill slot i from the character's record.
int conditionRowOf(const CHR_BASE* user, int i)
{
    // Slots are 4 bytes apart with the row number in the second half: slot 3 reads byte 128 + 12 +
    // 2 = 142 here and byte 40 + 12 + 2 = 54 for a support character.
    if (isEnemyUser(user))
        return chrGetStatusRecord(user->GetChrId()).u16(128 + 4 * static_cast<std::size_t>(i) + 2);
    return chrGetSupRecord(user->GetChrId()).u16(40 + 4 * static_cast<std::size_t>(i) + 2);
}

// The step cell of a skill for a user facing a direction.
void stepCell(const CHR_BASE* user, const SkillRecord& skill, float angle, int* x, int* z)
{
    int dx = 0, dz = 0;
    // The record's offset is turned to the given angle, so one pair of numbers serves every
    // facing.
    facingOffset(angle, skill.s16(178), skill.s16(180), &dx, &dz);
    *x = user->cellX + dx;
    *z = user->cellZ + dz;
}

void collectArea(const CHR_BASE* user, const SkillRecord& skill, int cx, int cz, int direction, ChrTargetList* list)
{
    const BodyPattern cells = bodyPattern(kSkillRangeTable, skillAreaRow(skill), direction);
    for (int i = 0; i < cells.count; ++i) {
        const int x = cx + cells.dx[i];
        const int z = cz + cells.dz[i];
        CHR_BASE* occupant = dunGetCellChr(z, x);
        // Targets enter in the order of the pattern's cells, and those beyond the list's 30 places
        // are dropped.
        if (passesSide(user, dunGetCellOccupantKind(z, x), occupant, skill))
            list->Add(occupant);
    }
}

bool chooseWithList(CHR_BASE* user, int slot, int row, const ChrTargetList& list, int faceX, int faceZ)
{
    // The empty list is refused first, because a row without conditions holds even when there is
    // nobody to act on.
    if (list.count == 0 || !aiEvalConditionRow(user, &list, row))
        return false;
    faceCell(user, faceX, faceZ);
    // Copied, because the caller's list is a local that ends with the think step while
    // executeSkills needs the targets later.
    chrTargetList(user) = list;
    user->SetCurrentSkill(slotSkill(user, slot));
    return true;
}

int thinkSkills(CHR_BASE* chr)
{
    chr->SetTargetPtr(aiPickTarget(chr));
    chrTargetList(chr).Clear();
    // The first slot that finds targets and meets its row wins, so the order of the slots is their
    // priority.
    for (int i = 0; i < chr->GetCapacity(); ++i) {
        // One roll for each slot, shared by all directions and aim cells tried for it. Rolling
        // further inside would give a chance condition several tries.
        aiRollPercent();
        const SkillRecord skill = skillGetRecord(slotSkill(chr, i));
        if (skillAiUse(skill) != 2 || markBlocks(chr, skill))
            continue;
        const int row = conditionRowOf(chr, i);
        for (int direction : kStraightDirs) {
            // A skill that moves its user is tried only in directions where the step cell can be
            // entered and the line to it is clear.
            if (skillSteps(skill)) {
                int sx = 0, sz = 0;
                stepCell(chr, skill, dirGetAngle(direction), &sx, &sz);
                if (!mapCanMoveChr(sx, sz, chr->cellX, chr->cellZ, *chr, 0, 0, 0) ||
                    !wpLineClear(chr->cellX, chr->cellZ, sx, sz, 1, 1))
                    continue;
            }
            const int reach = skillReachRow(skill);
            // Without a reach the area starts at the user and turns with the direction. With a
            // reach, each fitting occupant of the reach cells is tried as the centre, and the area
            // is laid around it in direction 0.
            if (reach == 0) {
                ChrTargetList list;
                collectArea(chr, skill, chr->cellX, chr->cellZ, direction, &list);
                // The count is tested before the call, because its arguments already read the
                // first target.
                if (list.count > 0 && chooseWithList(chr, i, row, list, list.chr[0]->cellX, list.chr[0]->cellZ))
                    return 1;
                continue;
            }
            const BodyPattern reachCells = bodyPattern(kSkillRangeTable, reach, direction);
            for (int k = 0; k < reachCells.count; ++k) {
                const int x = chr->cellX + reachCells.dx[k];
                const int z = chr->cellZ + reachCells.dz[k];
                CHR_BASE* occupant = dunGetCellChr(z, x);
                if (!passesSide(chr, dunGetCellOccupantKind(z, x), occupant, skill))
                    continue;
                ChrTargetList list;
                collectArea(chr, skill, x, z, 0, &list);
                if (chooseWithList(chr, i, row, list, occupant->cellX, occupant->cellZ))
                    return 1;
            }
        }
    }
    return 0;
}

int checkStep(CHR_BASE* chr)
{
    const SkillRecord skill = skillGetRecord(chr->GetCurrentSkill());
    if (!skillSteps(skill))
        return 1;
    int sx = 0, sz = 0;
    stepCell(chr, skill, chr->facing, &sx, &sz);
    // Tested again, since the cell may have been taken after the think step; giving up also clears
    // the skill so that no stale choice remains.
    if (!mapCanMoveChr(sx, sz, chr->cellX, chr->cellZ, *chr, 0, 0, 0)) {
        chr->SetCurrentSkill(0);
        return 0;
    }
    return 1;
}

void executeSkills(CHR_BASE* chr)
{
    const int effect = skillEffectKind(skillGetRecord(chr->GetCurrentSkill()));
    // Effect kind 1 attacks, 2 recovers, 3 and 4 are special; with any other value no battle takes
    // place.
    int kind = -1;
    if (effect == 1)
        kind = kBattleAttack;
    else if (effect == 2)
        kind = kBattleRecovery;
    else if (effect == 3 || effect == 4)
        kind = kBattleSpecial;
    if (kind < 0)
        return;
    // Works on a copy, so changes to the kept list during the battles do not disturb the loop.
    const ChrTargetList list = chrTargetList(chr);
    for (int i = 0; i < list.count; ++i)
        if (CHR_BASE* target = list.chr[i])
            battleAct(chr, target, kind, chr->cellX, chr->cellZ, target->cellX, target->cellZ);
}

// One program. An entry may be null: call then does nothing, or answers 0 where a result is
// expected.
struct AiProgram {
    int (*think)(CHR_BASE*);
    int (*check)(CHR_BASE*);
    void (*execute)(CHR_BASE*);
    void (*frame)(CHR_BASE*);
    int (*end)(CHR_BASE*);
};

constexpr AiProgram kProgramTargetOnly = {thinkTargetOnly, checkNever, nullptr, nullptr, endMotion};
constexpr AiProgram kProgramSkills = {thinkSkills, checkStep, executeSkills, nullptr, endMotionClearSkill};

// Indexed directly by the program number, so the order of the rows must not change.
constexpr AiProgram kEnemyPrograms[kAiEnemyPrograms] = {
    kProgramTargetOnly,                                              // 0
    {think1, checkAlive, execute1, nullptr, endMotion},              // 1
    {think2, checkAlive, execute2, nullptr, endMotion},              // 2
    kProgramTargetOnly,                                              // 3
    kProgramTargetOnly,                                              // 4
    {think5, checkAlive, execute5, frame5, endMotion},               // 5
    {think6, checkAlive, execute6, nullptr, endMotion},              // 6
    {think7, checkAlive, executeStandard, nullptr, endMotion},       // 7
    {think8, checkAlive, executeStandard, nullptr, endMotion},       // 8
    {thinkTargetOnly, checkAlive, nullptr, nullptr, endMotion},      // 9
    {think10, checkAlive, execute10, nullptr, endMotion},            // 10
    {think11, checkAlive, execute11, nullptr, endMotion},            // 11
    {think12, check12, executeStandard, nullptr, endMotion},         // 12
    {think13, checkAlways, execute13, nullptr, endMotion},           // 13
    {think13, checkAlways, execute13, nullptr, endMotion},           // 14
    kProgramSkills, kProgramSkills, kProgramSkills, kProgramSkills,  // 15-18
    kProgramSkills, kProgramSkills, kProgramSkills,                  // 19-21
};

// Number 0 has nothing but an end step, so it never chooses or carries out a skill.
constexpr AiProgram kSupportPrograms[kAiSupportPrograms] = {
    {nullptr, nullptr, nullptr, nullptr, endMotionClearSkill},
    kProgramSkills, kProgramSkills, kProgramSkills, kProgramSkills,
};

const AiProgram& enemyProgram(const CHR_BASE* chr)
{
    // aiProgramOf turns a null character, another kind or a number outside the table into 0, so
    // the index always hits a row.
    return kEnemyPrograms[aiProgramOf(chr)];
}

const AiProgram& supportProgram(const CHR_BASE* chr)
{
    return kSupportPrograms[aiSupportProgramOf(chr)];
}

int call(int (*f)(CHR_BASE*), CHR_BASE* chr)
{
    // For a missing check or end step the answer 0 reads as refused or not yet ended.
    return f && chr ? f(chr) : 0;
}

void call(void (*f)(CHR_BASE*), CHR_BASE* chr)
{
    if (f && chr)
        f(chr);
}

} // namespace

int aiProgramOf(const CHR_BASE* chr)
{
    if (!chr || chr->GetKind() != kChrEnemy)
        return 0;
    const int n = chr->GetAiProgram();
    return n >= 0 && n < kAiEnemyPrograms ? n : 0;
}

int aiSupportProgramOf(const CHR_BASE* chr)
{
    if (!chr || chr->GetKind() != kChrSupport)
        return 0;
    const int n = chr->GetAiProgram();
    return n >= 0 && n < kAiSupportPrograms ? n : 0;
}

int aiEnemyThink(CHR_BASE* chr) { return call(enemyProgram(chr).think, chr); }
int aiEnemyCheck(CHR_BASE* chr) { return call(enemyProgram(chr).check, chr); }
void aiEnemyExecute(CHR_BASE* chr) { call(enemyProgram(chr).execute, chr); }
void aiEnemyFrame(CHR_BASE* chr) { call(enemyProgram(chr).frame, chr); }
int aiEnemyEnd(CHR_BASE* chr) { return call(enemyProgram(chr).end, chr); }

int aiSupportThink(CHR_BASE* chr) { return call(supportProgram(chr).think, chr); }
int aiSupportCheck(CHR_BASE* chr) { return call(supportProgram(chr).check, chr); }
void aiSupportExecute(CHR_BASE* chr) { call(supportProgram(chr).execute, chr); }
void aiSupportFrame(CHR_BASE* chr) { call(supportProgram(chr).frame, chr); }
int aiSupportEnd(CHR_BASE* chr) { return call(supportProgram(chr).end, chr); }

CHR_BASE* aiPickTarget(CHR_BASE* chr)
{
    if (!chr)
        return nullptr;
    PC_CHR* player = chrGetPlayer();
    // The player comes first. The support character is considered only when the player is absent,
    // hidden or not found by this search.
    if (dirFindOpenDir(chr->cellX, chr->cellZ, 1, 0, 1) >= 0 && player && !hidden(player))
        return player;
    if (dirFindOpenDir(chr->cellX, chr->cellZ, 2, 0, 1) < 0)
        return nullptr;
    SUP_CHR* support = chrGetCurrentSupport();
    // State 99 rules out the support character here, the same state that targetAlive refuses.
    if (!support || support->GetState() == 99 || hidden(support))
        return nullptr;
    return support;
}

// ---- record actions of programs 18, 19 and 21 -------------------------------------------------------

namespace {

// Loads the action template of a status record into the enemy's action record.
void loadTemplate(CHR_BASE* chr, int recordId, bool withFaction)
{
    // The fields are overwritten before the chance is drawn, so a refused variant leaves its
    // values in place until the next load.
    const ChrStatusRecord r = chrGetStatusRecord(recordId);
    chr->SetTriggerCount(r.s16(208));
    chr->SetSkillId(r.s16(210));
    chr->SetAiRangeBase(r.s16(212));
    chr->SetMoveKind(r.s16(218));
    chr->SetMoveRow(r.s16(228));
    chr->SetAttackSeq(r.u8(230));
    chr->SetRecordParam(r.s16(96));
    if (withFaction)
        chr->SetFaction(r.u8(177));
    chr->SetActionFrame(0);
}

bool tryVariant(CHR_BASE* chr, int program, int variant)
{
    const int id = chr->GetChrId();
    // Program 21 counts down and the others count up: for id 300, variant 1 reads record 299 or
    // 301, and variant 0 reads 300 in both cases.
    const int recordId = program == 21 ? id - variant : id + variant;
    loadTemplate(chr, recordId, program != 21);
    const int chance = chrGetStatusRecord(variant == 0 ? id : recordId).s16(216);
    // A chance of 30 lets a draw of 30 through and refuses 31; a chance of 100 refuses none.
    if (chance < mgsRand() % 100 + 1)
        return false;

    const float facing = chr->facing;
    const int triggerCount = chr->GetTriggerCount();
    // The search runs from direction 0, so the result does not depend on where the enemy looks.
    // Facing and trigger count are put back afterwards, also when nothing is found.
    chr->facing = dirGetAngle(0);
    int raises = 0;
    int found = bossDirectionSearch(chr);
    // A result of 8 means that no direction was found. The trigger count then rises by one for
    // each new search, up to 8 above its start.
    while (found == 8 && raises < 8) {
        ++raises;
        chr->SetTriggerCount(triggerCount + raises);
        found = bossDirectionSearch(chr);
    }
    chr->facing = facing;
    chr->SetTriggerCount(triggerCount);
    if (found == 8)
        return false;

    // A range value of 0 or less leads to state 5, a larger one to state 6; both mark an action as
    // running for aiTryRecordAction.
    chr->SetState(chrGetAiRangeValue(chr) <= 0 ? 5 : 6);
    chr->SetFaceDir(4);
    chr->SetFixedDir(4);
    chr->SetActionFrame(0);
    chr->SetActionPhase(variant == 1 ? 2 : 0);
    // The number of raises gives both the facing and the skill. With a trigger count of 40 and 3
    // raises, the enemy faces direction 3 and uses skill id 43.
    chr->facing = dirGetAngle(raises);
    chr->SetSkillId(triggerCount + raises);
    if (!chrIsVorlanthEnemy(chr) && chrGetAiRangeValue(chr) > 0) {
        const std::int64_t ratio = chrGetTurnRatio(chr, chrGetPlayer());
        if (program == 21)
            say(821, {battle_rules::nameOf(chr), ratio});
        else
            say(819, {ratio});
    }
    chrSetAiTurnWait(chr, 0, 1);
    return true;
}

} // namespace

int aiTryRecordAction(CHR_BASE* chr)
{
    if (!chr)
        return 0;
    const int program = aiProgramOf(chr);
    if (program != 18 && program != 19 && program != 21)
        return 0;
    // An action already running answers 1 at once, so its template and phase are not loaded anew.
    if (chr->GetState() == 5 || chr->GetState() == 6)
        return 1;
    // The variant of the enemy's own record is tried first; the neighbouring record follows only
    // when that one is refused.
    for (int variant = 0; variant < 2; ++variant)
        if (tryVariant(chr, program, variant))
            return 1;
    return 0;
}
