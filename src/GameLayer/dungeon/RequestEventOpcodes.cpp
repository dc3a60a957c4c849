// The request-event opcodes: 20 conditions, the block markers, the script's
// own control and the effects on flags, calendar, items, money, skills and
// the player's statistics. Every comparison is signed; n x 10000 is worked
// out in 64 bits; the random conditions draw anew each time they run.
#include "GameLayer/dungeon/RequestEventOpcodes.h"

#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

constexpr int kDaysPerCycle = 7;
constexpr int kLastCycle = 9;
// The 64-bit type widens the product in opcodes 19 and 20; as an int, any operand above 214748
// would overflow.
constexpr std::int64_t kOmoiTotalUnit = 10000;

// The record the handlers run on (set by reqEveRunOpcode).
const ReqEveRecord* g_record = nullptr;

// Operand i sits at byte 4 * i of the payload. Nothing here checks i against the record's length:
// the runner has already done so through reqEveHasOperands.
std::int32_t op(std::uint32_t i) { return static_cast<std::int32_t>(bytes::load_le32(g_record->payload + 4 * i)); }

PC_CHR& player() { return *chrGetPlayer(); }

// A condition that holds goes on into its block; one that fails skips it.
int condition(bool holds)
{
    if (!holds)
        reqEveSkipBlock();
    // Both outcomes answer 1. After a skip the cursor rests on the block's "hv_else" or
    // "hv_end_if", and the runner steps to the record behind it, so a failed condition enters its
    // else-part. If the skip closed the script, the runner stops at the null cursor before it
    // looks at this value.
    return 1;
}

// ---- conditions ------------------------------------------------------------------------------------

int hvIfOr()
{
    // One set flag is enough, and the search stops there. A record without operands never enters
    // the loop and so counts as failed.
    for (std::uint32_t i = 0; i < g_record->operandCount(); ++i)
        if (progTestFlag(op(i)) != 0)
            return condition(true);
    return condition(false);
}
int hvIfPlayer() { return condition(op(0) == player().GetChrId()); }
// Operand 1 is the expected answer, so the same opcode can test a character's flag for either
// state.
int hvIfChrState() { return condition(op(1) == progIsCharaFlagSet(op(0))); }
int hvIfPeriod() { return condition(op(0) == progGetCycle()); }
int hvIfDays() { return condition(op(0) == progGetDay()); }
// Operands 0 and 1 are the bounds handed to the generator; operand 2 is what the draw is compared
// with.
int hvIfRand() { return condition(mgsRandInt(op(0), op(1)) == op(2)); }
int hvIfRandLow() { return condition(mgsRandInt(op(0), op(1)) < op(2)); }
// "Few" tests for above, not below. Both this and the "Low" form are strict, so a draw equal to
// operand 2 satisfies neither.
int hvIfRandFew() { return condition(mgsRandInt(op(0), op(1)) > op(2)); }
int hvIfContinent() { return condition(op(0) == runGetStage()); }
int hvIfBossForm() { return condition(op(0) == runGetBossIndex()); }
// The value is read as a signed 16-bit number: 0xFFFF compares as -1 and is therefore below an
// operand of 0.
int hvIfIntimacyLow() { return condition(static_cast<std::int16_t>(player().GetHeart()) < op(0)); }
int hvIfIntimacyFew() { return condition(static_cast<std::int16_t>(player().GetHeart()) > op(0)); }
// The present that last got the best reaction: the 16-bit item id the item
// screens keep in the run state.
int hvIfPresent() { return condition(op(0) == static_cast<std::uint16_t>(runGetItemScreenValue())); }
// The range is checked before the id is narrowed; otherwise 65537 would be taken for skill 1.
int hvIfSkill() { return condition(op(0) >= 0 && op(0) <= 0xFFFF && player().HasSkill(static_cast<std::uint16_t>(op(0)))); }
int hvIfTotalPracticeNum() { return condition(op(0) == static_cast<std::int32_t>(progGetShopLevel())); }
// The player character's own practice total, cleared when a character is chosen.
int hvIfPcChrTotalPracticeNum() { return condition(op(0) == progGetTownGauge()); }
// Made signed so that a negative operand keeps its meaning; in an unsigned comparison -1 would be
// the largest value.
std::int64_t omoi() { return static_cast<std::int64_t>(player().GetOmoi()); }
int hvIfThoughtLow() { return condition(omoi() < op(0)); }
int hvIfThoughtFew() { return condition(omoi() > op(0)); }
std::int64_t omoiTotal() { return static_cast<std::int64_t>(runGetOmoiGained()); }
// Unlike the strict pair above, both total tests include the limit: with operand 3, a total of
// exactly 30000 satisfies opcode 19 and opcode 20 alike.
int hvIfTotalThoughtAndLow() { return condition(omoiTotal() <= op(0) * kOmoiTotalUnit); }
int hvIfTotalThoughtAndFew() { return condition(omoiTotal() >= op(0) * kOmoiTotalUnit); }

// ---- markers and control ------------------------------------------------------------------------------

int hvStart()
{
    // Closing a script leaves the mark as it is, so it can still be read afterwards, until the
    // next script's "hv_start" clears it.
    reqEveSetFlag(0);
    return 1;
}
// Reached by running through a then-part: on past the matching "hv_end_if".
int hvElse()
{
    // The skip begins with the record after the cursor, so it does not stop at this "hv_else"
    // itself.
    reqEveSkipBlock();
    return 1;
}
// Only reqEveSkipBlock gives this marker a meaning; when reached in normal running it is simply
// passed.
int hvEndIf() { return 1; }
// Closing frees the block the operands lie in, so nothing may read them after this call.
int hvCloseEvent() { return reqEveClose(); }
int hvCall()
{
    // When no scene starts, the script goes on with the next record in the same frame.
    if (!advStartEvent(op(0)))
        return 1;
    // The 0 below ends the frame with the cursor still on this record. The flag makes reqEveRun
    // wait for the scene and then step past the record; without it the next frame would run the
    // call again.
    reqEveMutableState().waitingForScene = 1;
    return 0;
}

// ---- effects ----------------------------------------------------------------------------------------

int hvFlagOn()
{
    progSetFlag(op(0));
    return 1;
}
int hvFlagOff()
{
    progClearFlag(op(0));
    return 1;
}

void addItem(ItemBox* box)
{
    const auto id = static_cast<std::uint16_t>(op(0));
    // The whole count is asked for first: if the box refuses it, nothing is added and the script
    // carries on without being told.
    if (box != nullptr && box->CanAddById(id, op(1)))
        box->AddById(id, true, op(1));
}
void removeItem(ItemBox* box)
{
    if (box == nullptr)
        return;
    // A record built from the id serves as the search key. A negative index means no match, and
    // then nothing is removed.
    ItemRecord record;
    record.InitFromId(static_cast<std::uint16_t>(op(0)));
    const int index = box->FindRecord(record);
    if (index >= 0)
        box->RemoveCount(index, true, op(1));
}
int hvAddItemBag()
{
    addItem(itemGetBag());
    return 1;
}
int hvDelItemBag()
{
    removeItem(itemGetBag());
    return 1;
}
int hvAddItemWare()
{
    addItem(itemGetStorage());
    return 1;
}
int hvDelItemWare()
{
    removeItem(itemGetStorage());
    return 1;
}
int hvAddOptChr()
{
    if (OptChrStock* stock = optChrGetOwnedStock())
        stock->Add(op(0), 1);
    return 1;
}
int hvAddMoney()
{
    getMoneyCounter()->Add(op(0));
    return 1;
}
int hvDelMoney()
{
    getMoneyCounter()->Subtract(op(0));
    return 1;
}
int hvAddSkill()
{
    const auto id = static_cast<std::uint16_t>(op(0));
    player().AddSkill(id);
    // The entry is recorded before the achievement check so that the check can count it, and the
    // sort comes after the add so that the new skill takes part.
    runAddUniqueEntry(id);
    achCheckRunTotals();
    player().Sort();
    return 1;
}

// Taking the member function as a template argument gives each statistic its own plain function,
// which the table's handler type requires. Despite the name, the member may also set or reduce.
template <void (CHR_BASE::*add)(int)>
int addToPlayer()
{
    (player().*add)(op(0));
    return 1;
}

int hvAddThought()
{
    player().AddOmoi(static_cast<std::uint64_t>(static_cast<std::int64_t>(op(0))), false);
    return 1;
}
int hvAddWeaponLv()
{
    ItemRecord& weapon = player().GetWeapon();
    // Id 0 means no weapon is held. The reference lets the new level go straight into the player's
    // own weapon record.
    if (weapon.id != 0)
        weapon.SetLevel(itemClampLevel(weapon.GetLevel(), op(0)), false);
    return 1;
}
int hvRevival()
{
    PC_CHR& chr = player();
    chr.SetHp(chr.GetMaxHp(), 1);
    chr.SetMp(chr.GetMaxMp(), 1);
    // This replaces the current amount instead of adding to it, so changes made since the stored
    // value was taken are dropped.
    chr.SetOmoi(runGetOmoiAtStart(), 1);
    return 1;
}

// Days run from 1 to 7 within a cycle; one wrap at most per operation; the
// cycle stops at 9 going forward and at 0 going back, the day still wraps.
int hvAddDays()
{
    const int day = progGetDay();
    const int cycle = progGetCycle();
    unsigned next = static_cast<unsigned>(day) + static_cast<unsigned>(op(0));
    int nextCycle = cycle;
    // Day 7 itself does not wrap: 5 + 2 stays in the cycle, while 6 + 3 gives 9, which becomes day
    // 2 of the next cycle. In cycle 9 the day still becomes 2 but the cycle stays.
    if (next > kDaysPerCycle) {
        next -= kDaysPerCycle;
        if (cycle < kLastCycle)
            nextCycle = cycle + 1;
    }
    progSetDay(static_cast<int>(next));
    progSetCycle(nextCycle);
    return 1;
}
int hvDelDays()
{
    const int day = progGetDay();
    const int cycle = progGetCycle();
    const std::int32_t n = op(0);
    // Taken in 64 bits: n is any value the script holds.
    std::int64_t next = static_cast<std::int64_t>(day) - n;
    int nextCycle = cycle;
    // Equality wraps too, as there is no day 0: day 3 less 3 becomes day 7 of the previous cycle,
    // and day 2 less 5 becomes day 4.
    if (day <= n) {
        next += kDaysPerCycle;
        if (cycle != 0)
            nextCycle = cycle - 1;
    }
    progSetDay(static_cast<int>(next));
    progSetCycle(nextCycle);
    return 1;
}
int hvAddTrainingCondition()
{
    player().SetCondition(op(0), op(1));
    return 1;
}
int hvDelTrainingCondition()
{
    player().ClearCondition(op(0));
    return 1;
}

struct OpcodeEntry {
    // Answers 1 to let the runner take the next record in the same frame; any other value ends the
    // frame.
    int (*handler)();
    std::uint8_t operands; // the fixed count; "hv_if_or" takes any
};

// Indexed by opcode, so a row's position is part of the file format. Rows 1 to 20 must remain the
// conditions, because reqEveSkipBlock counts exactly those opcodes as opening a block.
constexpr OpcodeEntry kOpcodes[kReqEveOpcodeCount] = {
    {hvStart, 0},                  // 0  hv_start
    {hvIfOr, 0},                   // 1  hv_if_or
    {hvIfPlayer, 1},               // 2
    {hvIfChrState, 2},             // 3
    {hvIfPeriod, 1},               // 4
    {hvIfDays, 1},                 // 5
    {hvIfRand, 3},                 // 6
    {hvIfRandLow, 3},              // 7
    {hvIfRandFew, 3},              // 8
    {hvIfContinent, 1},            // 9
    {hvIfBossForm, 1},             // 10
    {hvIfIntimacyLow, 1},          // 11
    {hvIfIntimacyFew, 1},          // 12
    {hvIfPresent, 1},              // 13
    {hvIfSkill, 1},                // 14
    {hvIfTotalPracticeNum, 1},     // 15
    {hvIfPcChrTotalPracticeNum, 1}, // 16
    {hvIfThoughtLow, 1},           // 17
    {hvIfThoughtFew, 1},           // 18
    {hvIfTotalThoughtAndLow, 1},   // 19
    {hvIfTotalThoughtAndFew, 1},   // 20
    {hvElse, 0},                   // 21
    {hvEndIf, 0},                  // 22
    {hvFlagOn, 1},                 // 23
    {hvFlagOff, 1},                // 24
    {hvCloseEvent, 0},             // 25
    {hvCall, 1},                   // 26
    {hvAddItemBag, 2},             // 27
    {hvDelItemBag, 2},             // 28
    {hvAddItemWare, 2},            // 29
    {hvDelItemWare, 2},            // 30
    {hvAddOptChr, 1},              // 31
    {hvAddMoney, 1},               // 32
    {hvDelMoney, 1},               // 33
    {hvAddSkill, 1},               // 34
    {addToPlayer<&CHR_BASE::AddStrength>, 1},  // 35 hv_add_fighting
    {addToPlayer<&CHR_BASE::AddMind>, 1},      // 36 hv_add_magic
    {addToPlayer<&CHR_BASE::AddTechnique>, 1}, // 37 hv_add_art
    {addToPlayer<&CHR_BASE::AddSense>, 1},     // 38 hv_add_reaction
    {addToPlayer<&CHR_BASE::AddAgility>, 1},   // 39 hv_add_charm
    {addToPlayer<&CHR_BASE::AddCharm>, 1},     // 40 hv_add_sense
    {hvAddThought, 1},             // 41
    {addToPlayer<&CHR_BASE::AddHeart>, 1},     // 42 hv_add_intimacy
    {addToPlayer<&CHR_BASE::ReduceHeart>, 1},  // 43 hv_del_intimacy
    {hvAddWeaponLv, 1},            // 44
    {addToPlayer<&CHR_BASE::SetStamina>, 1},   // 45 hv_set_fatigue
    {addToPlayer<&CHR_BASE::AddStamina>, 1},   // 46 hv_add_fatigue
    {addToPlayer<&CHR_BASE::ReduceStamina>, 1}, // 47 hv_del_fatigue
    {hvRevival, 0},                // 48
    {hvAddDays, 1},                // 49
    {hvDelDays, 1},                // 50
    {hvAddTrainingCondition, 2},   // 51
    {hvDelTrainingCondition, 1},   // 52
    {hvCloseEvent, 0},             // 53 the end record
};

} // namespace

bool reqEveHasOperands(const ReqEveRecord& record)
{
    // The opcode is tested first because it indexes the table. Surplus operands are accepted.
    return record.opcode < kReqEveOpcodeCount && record.operandCount() >= kOpcodes[record.opcode].operands;
}

int reqEveRunOpcode(const ReqEveRecord& record)
{
    // The pointer is valid only while the handler runs. A handler must not call this function
    // itself, since the inner call would leave the outer one with a null record.
    g_record = &record;
    const int result = kOpcodes[record.opcode].handler();
    g_record = nullptr;
    return result;
}
