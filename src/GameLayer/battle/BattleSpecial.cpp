// The battle's actions besides the attack: recovery (kind 1), a message only
// (kind 2) and special actions (kind 3), and the creation of summoned
// followers and mines. None of them records hit entries: each applies its
// effect at once and writes its texts to the text log and the message window.
//
// Skill record bytes read (the attacker's current skill): +167 the range row
// (signed), +318 the kind of effect, +320 the value, +322 a data id, +340
// the turns, +348 an effect number.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "GameLayer/AI/BossOps.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/BattleRules.h"
#include "GameLayer/battle/ItemAbilities.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/dungeon/FloorPopulation.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/system/BattleActSlots.h"
#include "GameLayer/system/Directions.h"
#include "SystemLayer/core/math/MgsRandom.h"

using namespace battle_rules;

namespace {

// Upper bounds for the slot searches: followers look through all map slots, while mines are kept
// to the lower range.
constexpr int kMapSlots = 110;
constexpr int kEnemySlots = 50;
// Marks a character as a summoned follower; SpecialSummon finds earlier followers by this value.
constexpr int kFollowerSpawn = 2;
constexpr int kAccessoryClass = 2;

// Keeps the id beside the record because the effect and name calls need the id. turns() reads +340
// here, whereas Ability::turns() reads +162.
struct SkillBytes {
    int id;
    SkillRecord record;
    int rangeRow() const { return record.s8(167); }
    int kind() const { return record.effectKind(); }
    int value() const { return record.value(0); }
    int dataId() const { return record.s16(322); }
    int turns() const { return record.s16(340); }
    int effect() const { return record.u16(348); }
};

SkillBytes currentSkill(const CHR_BASE* chr)
{
    const int id = chr->GetCurrentSkill();
    return {id, skillGetRecord(id)};
}

void clearLifeWork(CHR_BASE* chr)
{
    std::memset(chr->GetLifeWork(), 0, CHR_BASE::kLifeWorkSize);
}

// A summoned follower on slot's character at (x, z): no body on the grid,
// the route marks of its skill row laid for direction 0.
CHR_BASE* createFollower(int slot, int x, int z, int chrKind, const SkillBytes& skill, int turnLimit)
{
    // The character has to be created before mapGetChrSlot can hand it back for the settings
    // below.
    dunCreateEnemy(x, z, 0, slot, slot + 7, 1, 0, 0);
    CHR_BASE* follower = mapGetChrSlot(slot);
    // The follower takes the kind passed in, which puts it on its summoner's side; SpecialSummon
    // compares this kind when it clears old followers.
    follower->SetKind(chrKind);
    follower->SetRangeTable(1);
    // The value stored here is the skill's range row, not the id of the skill that summoned it.
    follower->SetSkillId(skill.rangeRow());
    follower->SetSpawnKind(kFollowerSpawn);
    follower->SetTurnCount(0);
    follower->SetTurnLimit(turnLimit);
    follower->SetAtk(skill.value());
    // Laid after the range table and row have been set on the follower, since the marks follow
    // that row.
    bossMarkRow(follower, 0, 1);
    clearLifeWork(follower);
    return follower;
}

// An enemy of the skill's data id that stands on (x, z) as a mine.
CHR_BASE* createMine(int slot, int x, int z, int enemyId)
{
    dunCreateEnemy(x, z, enemyId, slot, slot + 7, 0, 0, 0);
    return mapGetChrSlot(slot);
}

// Turns a freshly created enemy into a mine. The kind and attack are overwritten here, so the mine
// fights for the given side with the skill's value instead of the enemy's own figures.
void armMine(CHR_BASE* mine, int chrKind, int mineFlag, int atk)
{
    mine->SetMine(mineFlag);
    mine->SetActionWork(mineFlag);
    mine->SetTurnActive(1);
    clearLifeWork(mine);
    mine->SetState(18);
    mine->SetKind(chrKind);
    mine->SetAtk(atk);
}

// Heal amounts are worked in 64 bits: a percentage of millions of hit points
// must not wrap into a harmful amount.
std::int64_t withAbility71(const CHR_BASE* chr, std::int64_t amount)
{
    // Adds v() percent on top: 200 with v() = 50 becomes 300. The division drops fractions, so 15
    // with v() = 10 becomes 16.
    if (Ability a = ability(chr, 71))
        return amount + mulSat(a.v(), amount) / 100;
    return amount;
}

std::int64_t hpOf(CHR_BASE* chr)
{
    // Hit points are unsigned; limiting them first keeps the signed result from turning negative.
    return static_cast<std::int64_t>(std::min<std::uint64_t>(chr->GetHp(), INT64_MAX));
}

std::int64_t maxHpOf(CHR_BASE* chr)
{
    return static_cast<std::int64_t>(std::min<std::uint64_t>(chr->GetMaxHp(), INT64_MAX));
}

// The player's equipped accessory guards against the effect.
bool accessoryGuards(const CHR_BASE* target, int effect)
{
    if (!target || target->GetKind() != kChrPlayer)
        return false;
    return itemGuardsEffect(itemGetBag()->FindEquipped(kAccessoryClass), effect);
}

// Opens the window for lines already written with presentLogLine, with the same 90 frames that
// say() uses. It suits callers that log several lines or choose among texts.
void window()
{
    presentation().msgWindowOpen();
    presentation().msgWindowCloseAfter(90);
}

} // namespace

// ---- recovery -----------------------------------------------------------------------------------

void CBattle::ResolveRecovery()
{
    // Two users are served: an enemy of AI program 2 heals its target, and the player heals
    // itself. Other attackers leave without text or effect.
    CHR_BASE* a = attacker_;
    CHR_BASE* t = target_;
    if (!a)
        return;
    const SkillBytes skill = currentSkill(a);

    if (a->GetKind() == kChrEnemy && a->GetAiProgram() == 2) {
        if (!t)
            return;
        // The base is 15 percent of the target's maximum, raised by the healer's ability 71: a
        // maximum of 1000 gives 150 before the ability.
        const std::int64_t amount = withAbility71(a, mulSat(maxHpOf(t), 15) / 100);
        const std::int64_t healed = std::min(hpOf(t) + amount, maxHpOf(t));
        t->SetHp(static_cast<std::uint64_t>(healed), 1);
        // The visual effect plays just when healer and target share a cell, but the text below is
        // written either way.
        if (a->cellX == t->cellX && a->cellZ == t->cellZ)
            presentation().efcPlayOnChr(skill.effect(), t);
        // Reports the computed amount, not the points gained: at 950 of 1000 the target gains 50
        // while the text says 150.
        say(286, {nameOf(a), nameOf(t), amount});
        return;
    }
    if (a->GetKind() != kChrPlayer)
        return;

    std::int64_t amount = 0;
    switch (skill.kind()) {
    case 3: // fixed
        amount = withAbility71(a, skill.value());
        break;
    case 4: // percent of the maximum
        // Multiplies before dividing so that the percentage keeps its precision: 30 percent of 250
        // is 7500 / 100 = 75.
        amount = withAbility71(a, mulSat(maxHpOf(a), skill.value()) / 100);
        break;
    default:
        return;
    }
    // Must be read before SetHp changes the hit points, because the choice of text below depends
    // on the earlier gap.
    const std::int64_t missing = maxHpOf(a) - hpOf(a);
    a->SetHp(static_cast<std::uint64_t>(hpOf(a) + amount), 1);
    presentation().efcPlaySkillEffects(a, a, skill.id);
    const std::string name = skillName(skill.id);
    // The text tells how much of the heal fitted. For an amount of 80, a gap of 100 names the
    // amount, a gap of 50 uses text 144, and full hit points use 145.
    if (missing >= amount)
        presentLogLine(143, {name, amount});
    else if (missing > 0)
        presentLogLine(144, {name});
    else
        presentLogLine(145, {name});
    window();
}

// ---- special actions ----------------------------------------------------------------------------

namespace {

// User is the attacker itself; Target is the character the action was aimed at.
enum class RuleTarget { User, Target };
// Selects what follows the skill's name in the success text.
enum class TextArg { None, Turns, UserName, TargetName };

// One row per kind of effect. The row for kind 6, for example, puts effect 23 on the user with
// clear key 2 and logs text 140 with the skill's name and its turns. The strength and turns come
// from the skill record, not the table.
struct PlayerRule {
    int kind;
    int effect; // 0: instant defeat
    RuleTarget on;
    int clearKey;
    int text;
    TextArg arg;
};

// The player's special skills by kind of effect; kinds 14 and 16..31 have
// no rule and write nothing.
constexpr PlayerRule kPlayerRules[] = {
    {6, 23, RuleTarget::User, 2, 140, TextArg::Turns},
    {7, 24, RuleTarget::User, 2, 133, TextArg::Turns},
    {8, 27, RuleTarget::User, 3, 134, TextArg::None},
    {9, 10, RuleTarget::User, 3, 135, TextArg::UserName},
    {10, 14, RuleTarget::User, 3, 136, TextArg::UserName},
    {11, 12, RuleTarget::User, 3, 137, TextArg::UserName},
    {12, 16, RuleTarget::User, 3, 138, TextArg::UserName},
    {13, 18, RuleTarget::User, 3, 139, TextArg::UserName},
    {15, 0, RuleTarget::Target, 0, 142, TextArg::TargetName},
    {32, 6, RuleTarget::Target, 3, 141, TextArg::TargetName},
};

// Logged when a rule was found but its effect did not take hold.
constexpr int kRefusedText = 148;
// On floors with this bit, the kind 13 row, which gives effect 18, is refused.
constexpr int kFloorBitNoEffect18 = 7;

// Instant defeat spares great bosses and characters 121..125.
bool defeatable(const CHR_BASE* t)
{
    if (!t || t->GetObjKind() != 3 || chrIsVorlanth(t->GetChrId()))
        return false;
    // Ids 120 and 126 can be defeated; 121 and 125 and those between cannot.
    return t->GetChrId() < 121 || t->GetChrId() > 125;
}

} // namespace

// Looks up the rule for the skill's kind, tries to apply it and logs success or refusal. It does
// its own effects and window, so ResolveSpecial returns right after it.
void CBattle::SpecialByPlayer(CHR_BASE* a, CHR_BASE* t)
{
    const SkillBytes skill = currentSkill(a);
    const PlayerRule* rule = nullptr;
    // There is no early exit, so a later row would win over an earlier one with the same kind. The
    // kinds in the table are distinct, and new rows should keep them so.
    for (const PlayerRule& r : kPlayerRules)
        if (r.kind == skill.kind())
            rule = &r;

    bool wrote = false;
    if (rule) {
        const std::string name = skillName(skill.id);
        const auto w = static_cast<std::int16_t>(skill.value());
        const auto turns = static_cast<std::int16_t>(skill.turns());
        // done means the effect took hold; applies says whether a failure deserves the refusal
        // text.
        bool done = false;
        bool applies = true;
        if (rule->effect == 0) {
            done = defeatable(t);
            if (done) {
                // Defeat is set directly: hit points 0 and state 14, with the pending hit fields
                // cleared.
                t->SetHp(0, 1);
                t->SetState(14);
                t->attackHit = 0;
                t->hitState = 0;
                t->stateTimer = 0;
            }
        } else if (rule->on == RuleTarget::User) {
            // When the floor bit blocks kind 13, done stays false and the refusal text is logged.
            if (!(rule->kind == 13 && floorBitTest(kFloorBitNoEffect18)))
                done = a->AddEffectListed(rule->effect, w, turns, static_cast<std::int16_t>(rule->clearKey));
        } else if (t && t->GetObjKind() == 3) {
            done = t->AddEffectListed(rule->effect, w, turns, static_cast<std::int16_t>(rule->clearKey));
        } else {
            // A target that is there but no enemy: no rule and no text.
            applies = t == nullptr;
        }
        if (done) {
            switch (rule->arg) {
            case TextArg::None:
                presentLogLine(rule->text, {name});
                break;
            case TextArg::Turns:
                presentLogLine(rule->text, {name, std::int64_t{turns}});
                break;
            case TextArg::UserName:
                presentLogLine(rule->text, {name, nameOf(a)});
                break;
            case TextArg::TargetName:
                presentLogLine(rule->text, {name, nameOf(t)});
                break;
            }
            wrote = true;
        } else if (applies) {
            presentLogLine(kRefusedText, {name});
            wrote = true;
        }
    }
    // Plays even for a refused skill or a kind without a rule; the window opens only if a line was
    // logged.
    presentation().efcPlaySkillEffects(a, t, skill.id);
    if (wrote)
        window();
}

// Handles AI programs 6 and 9 and does nothing for others. The window is left to ResolveSpecial,
// which opens it after this returns.
void CBattle::SpecialByEnemyProgram(CHR_BASE* a, CHR_BASE* t)
{
    if (a->GetAiProgram() == 6) {
        presentLogLine(281, {nameOf(a)});
        // A guarding accessory skips the whole block, so no second line follows. Program 9 below
        // differs: it logs text 284 for a guarded target.
        if (t && !accessoryGuards(t, 3)) {
            // The result of AddEffect picks the text: 282 if the effect was taken, 283 if not.
            if (t->AddEffect(3, 1, 10, 2))
                presentLogLine(282, {nameOf(t)});
            else
                presentLogLine(283, {nameOf(t)});
        }
        presentation().efcPlaySkillEffects(a, t, 168);
    } else if (a->GetAiProgram() == 9) {
        presentation().efcPlayOnChr(91, a);
        if (t && accessoryGuards(t, 5)) {
            presentLogLine(284, {nameOf(t)});
        } else if (t) {
            if (t->AddEffect(5, 0, 5, 2))
                presentLogLine(285, {nameOf(t)});
            else
                presentLogLine(283, {nameOf(t)});
        }
        presentation().efcPlaySkillEffects(a, t, 174);
    }
}

void CBattle::SpecialSummon(CHR_BASE* a, CHR_BASE* t)
{
    // The summoner's side keeps one follower: the earlier ones go first.
    for (int i = 0; i < kMapSlots; ++i) {
        CHR_BASE* chr = mapGetChrSlot(i);
        // Matches on side as well, so followers summoned by the other side stay.
        if (chr->GetSpawnKind() != kFollowerSpawn || chr->GetKind() != a->GetKind())
            continue;
        // The marks are taken off while the follower is still active, before it is switched off.
        bossMarkArea(chr, 0);
        chr->SetActive(0);
        chr->SetTurnCount(0);
    }
    const int slot = mapFindFreeChrSlot(0, kMapSlots);
    // Checked after the removal, so the earlier followers are gone even when no new one can be
    // made.
    if (slot < 0 || !t) {
        presentation().textLogEmptyLine();
        return;
    }
    const SkillBytes skill = currentSkill(a);
    // The limit is twice the skill's turns, so 5 turns become 10; SummonFollower passes the turns
    // undoubled.
    createFollower(slot, t->cellX, t->cellZ, a->GetKind(), skill, 2 * skill.turns());
    presentLogLine(665, {nameOf(a)});
}

// Looks for a free cell near the target, on the side facing the caller, and puts an armed mine
// there.
void CBattle::SpecialCall(CHR_BASE* a, CHR_BASE* t)
{
    const int slot = mapFindFreeChrSlot(0, kEnemySlots);
    bool found = false;
    int x = 0;
    int z = 0;
    if (slot >= 0 && t) {
        const int dx = a->cellX - t->cellX;
        const int dz = a->cellZ - t->cellZ;
        const int d = dirFromDelta(dx, dz);
        // The number of cells to walk, truncated: differences of 3 and 4 give 5 steps. If both
        // stand on the same cell there are no steps and nothing is found.
        const int steps = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dz * dz)));
        // From T's cell toward A: up to five random neighbours of each step's cell.
        for (int k = 0; k < steps && !found; ++k) {
            // k starts at 0, so the first cells tried lie around the target itself.
            const int sx = t->cellX + k * dirGetDx(d);
            const int sz = t->cellZ + k * dirGetDy(d);
            for (int tries = 0; tries < 5 && !found; ++tries) {
                int ox = mgsRandInt(0, 1);
                int oz = mgsRandInt(0, 1);
                // Both offsets flip together, so they share a sign or are 0. (1, 1) and (-1, 0)
                // can occur but (1, -1) cannot, and (0, 0) tries the step's own cell.
                if (mgsRandInt(0, 1) == 1) {
                    ox = -ox;
                    oz = -oz;
                }
                if (dunCellIsPlaceable(sx + ox, sz + oz)) {
                    x = sx + ox;
                    z = sz + oz;
                    found = true;
                }
            }
        }
    }
    // Covers a full slot range, a missing target and a failed search alike. ResolveSpecial still
    // plays the effects and opens the window.
    if (!found) {
        presentation().textLogEmptyLine();
        return;
    }
    const SkillBytes skill = currentSkill(a);
    CHR_BASE* mine = createMine(slot, x, z, skill.dataId());
    armMine(mine, a->GetKind(), 1, skill.value());
    // Uses action slot 0 directly, unlike PlaceMine, which asks for a free one.
    battleActSlotSet(battleActSlotGet(0), 0, slot, 1);
    presentLogLine(816, {nameOf(a)});
}

// Moves the target next to the attacker. A cell qualifies if the target may move there and the
// line from its present cell is clear.
void CBattle::SpecialPull(CHR_BASE* a, CHR_BASE* t)
{
    // Dereferences t, so it may be called only inside the null check below.
    auto reachable = [&](int x, int z) {
        return mapCanMoveChr(x, z, t->cellX, t->cellZ, *t, 0, 0, 0) && wpLineClear(t->cellX, t->cellZ, x, z, 1, 1);
    };
    bool found = false;
    int x = 0;
    int z = 0;
    if (t) {
        const int d = dirFromDelta(t->cellX - a->cellX, t->cellZ - a->cellZ);
        // First choice is the cell beside the attacker in the target's direction, which keeps the
        // target on its own side.
        x = a->cellX + dirGetDx(d);
        z = a->cellZ + dirGetDy(d);
        found = reachable(x, z);
        // Otherwise the 3 x 3 block around the attacker is scanned from the lowest x and z, and
        // the first cell that qualifies wins.
        for (int cx = a->cellX - 1; cx <= a->cellX + 1 && !found; ++cx)
            for (int cz = a->cellZ - 1; cz <= a->cellZ + 1 && !found; ++cz)
                if (reachable(cx, cz)) {
                    x = cx;
                    z = cz;
                    found = true;
                }
    }
    if (!found) {
        presentation().textLogEmptyLine();
        return;
    }
    // t is not null here, because found can become true only inside the block that checked it.
    moveChrTo(t, x, z, t->GetObjKind());
    presentLogLine(817, {nameOf(t), nameOf(a)});
}

void CBattle::ResolveSpecial()
{
    CHR_BASE* a = attacker_;
    CHR_BASE* t = target_;
    if (!a)
        return;
    if (a->GetKind() == kChrPlayer) {
        SpecialByPlayer(a, t);
        return;
    }
    // Runs ahead of the switch and does not replace it: an enemy of program 6 or 9 also gets its
    // current skill's handling and effects below.
    if (a->GetKind() == kChrEnemy)
        SpecialByEnemyProgram(a, t);
    if (a->GetKind() != kChrEnemy && a->GetKind() != kChrSupport)
        return;
    const SkillBytes skill = currentSkill(a);
    // Other kinds are no error: they go on to the effects and the window.
    switch (skill.kind()) {
    case 42:
        SpecialSummon(a, t);
        break;
    case 43:
        SpecialCall(a, t);
        break;
    case 44:
        SpecialPull(a, t);
        break;
    default:
        break;
    }
    presentation().efcPlaySkillEffects(a, t, skill.id);
    window();
}

// ---- summoned followers and mines ---------------------------------------------------------------

int CBattle::SummonFollower(int x, int z, int skillId)
{
    // Released before the slot search, so the call has this effect even when 0 is returned.
    chrReleaseFollowers();
    const int slot = mapFindFreeChrSlot(0, kMapSlots);
    if (slot < 0)
        return 0;
    // Built from the id passed in, since there is no attacker here whose current skill could be
    // read.
    const SkillBytes skill{skillId, skillGetRecord(skillId)};
    createFollower(slot, x, z, kChrSupport, skill, skill.turns());
    return 1;
}

// Places a mine on the support side and returns 1, or 0 if no slot is free or the cell is
// unusable. The earlier mine is dealt with before those checks, so a return of 0 does not mean
// that nothing changed.
int CBattle::PlaceMine(int x, int z, int skillId)
{
    const SkillBytes skill{skillId, skillGetRecord(skillId)};
    const int enemyId = skill.dataId();
    // A new mine replaces the earlier one of its kind.
    chrKillSupportsById(enemyId);
    const int slot = mapFindFreeChrSlot(0, kEnemySlots);
    if (slot < 0)
        return 0;
    // A coordinate of -1 means no cell and is refused before the grid is asked.
    if (x == -1 || z == -1 || !dunCellIsPlaceable(x, z))
        return 0;
    CHR_BASE* mine = createMine(slot, x, z, enemyId);
    // The status byte is reduced to 0 or 1; SpecialCall passes a fixed 1 instead.
    armMine(mine, kChrSupport, chrGetStatusByte235(enemyId) != 0 ? 1 : 0, skill.value());
    mine->SetSkillId(3);
    const int actionSlot = battleActSlotFindFree();
    mine->SetSlotIndex(actionSlot);
    // If no action slot was free, the negative index stays stored on the mine while slot 0 is
    // written here.
    battleActSlotSet(battleActSlotGet(actionSlot < 0 ? 0 : actionSlot), 0, slot, 0);
    return 1;
}
