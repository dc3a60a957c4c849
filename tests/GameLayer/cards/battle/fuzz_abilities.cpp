// Fuzzes the ability system with mAbilityRoot records. The first 100 bytes
// of an input are the record's 25 words (its two texts left out): kind,
// cost, type, parameters, target flags and index, the four effect slots.
// Byte 100 picks the trigger (low two bits) and the owner (bit 7), byte 101
// the owner's mana and bit 6 / 7 the rule flags 6 and 7 of both players;
// bytes 102..122 fill the 21 cells of the combined field (0 empty, else a
// card row, the side in bit 3 and damage in the high bits); every later
// pair of bytes is one frame's answer to a card choice (the pad's buttons
// and the cursor position).
//
// Each record gets its target marks and its item check, then runs through
// the 18 steps on that field until it finishes, which it must within the
// choice and wait limits; afterwards every list holds at most 40 cards, no
// player holds more cards than before, and every unit's values are in range.
#include <cstdint>
#include <cstring>
#include <vector>

#include "GameLayer/cards/battle/BattleAbility.h"
#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleClock.h"
#include "GameLayer/cards/battle/BattleDeathScan.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/SysSelectBox.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBase.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "fuzz/FuzzDataBase.h"
#include "support/CardDataBaseWriter.h"

namespace {

constexpr int kCardRows = 8;
constexpr int kFrameLimit = 4000; // the steps end well before: 600-frame choice and wait limits

// Frames of 1/60 s: slides and the choice's clock advance as in the game.
std::uint64_t fuzzClockTime() { return 0; }
float fuzzClockFactor() { return 1.0f; }
const BattleClockSource kFuzzClock{fuzzClockTime, fuzzClockFactor};

// The fixture's tables are good: a refused one is the harness's fault.
void install(int id, const std::vector<std::uint8_t>& file)
{
    if (!fuzzsupport::installTable(id, file))
        __builtin_trap();
}

// Eight cards of every card type, race and aura the filters test, some with
// skills (4 the immunity), abilities and fusion-relevant values.
// The player's answer in this frame: decide, cancel, left and right from
// the low bits of buttons, the hand's selection and the discard viewer's
// cursor at position.
void answer(std::uint8_t buttons, std::uint8_t position)
{
    VxPadState* pad = VxPad_Get(0);
    BattleScreenData* screen = batGetScreenData();
    if (pad == nullptr || screen == nullptr)
        return;
    pad->triggered = ((buttons & 1) != 0 ? vxPadDecideMask : 0) | ((buttons & 2) != 0 ? vxPadCancelMask : 0) |
                     ((buttons & 4) != 0 ? 0x4u : 0) | ((buttons & 8) != 0 ? 0x8u : 0);
    screen->handList.selected = static_cast<std::int16_t>(position % 48);
    sysSelectBoxSelect(&screen->discardViewer.grid, position % 48);
}

void setUpDatabase()
{
    GameMemory::init();
    if (VxPad_Init(2) < 0)
        __builtin_trap();
    batSetClockSource(&kFuzzClock);
    if (!dbCreateCore())
        __builtin_trap();
    testsupport::Tables t;
    for (std::uint32_t row = 0; row < kCardRows; ++row) {
        testsupport::CardPlan c;
        c.key = row + 1;
        c.id = (row % 4 + 1) * 100000 + row + 1;
        c.race = static_cast<std::uint8_t>(row % 4 + 1);
        c.aura = static_cast<std::uint8_t>(row % 5);
        c.type = static_cast<std::uint8_t>(row % 4 + 1);
        c.level = 1;
        c.param = {static_cast<std::uint8_t>(5 + row), 0, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(3 + row),
                   static_cast<std::uint8_t>(1 + row % 3), 1, static_cast<std::uint8_t>(1 + row % 2),
                   static_cast<std::uint8_t>(row)};
        c.skills = {static_cast<std::uint16_t>(row % 3 == 0 ? 4 : row), 0, 0, 0};
        c.abilities = {row % 2 == 0 ? 1u : 0u, 0, 0};
        t.cards.push_back(c);
    }
    testsupport::ItemPlan item;
    item.id = 1;
    item.kind = 4;
    item.args = {0, 1, 0, 0};
    t.items.push_back(item);
    for (int id = 0; id < kDbTableCount; ++id)
        install(id, t.table(id));
    dbCoreSetup();
}

std::uint32_t wordAt(const std::uint8_t* data, std::size_t size, std::size_t i)
{
    std::uint32_t w = 0;
    for (std::size_t b = 0; b < 4; ++b)
        if (4 * i + b < size)
            w |= static_cast<std::uint32_t>(data[4 * i + b]) << (8 * b);
    return w;
}

std::uint8_t byteAt(const std::uint8_t* data, std::size_t size, std::size_t i) { return i < size ? data[i] : 0; }

const std::uint8_t* installAbility(const std::uint8_t* data, std::size_t size)
{
    testsupport::AbilityPlan a;
    a.key = 1; // word 0 is the id the cards and the item name
    a.kind = wordAt(data, size, 2);
    a.cost = wordAt(data, size, 3);
    a.type = wordAt(data, size, 4);
    a.args = {wordAt(data, size, 5), wordAt(data, size, 6), wordAt(data, size, 7)};
    a.targetFlags = wordAt(data, size, 8);
    a.targetIndex = wordAt(data, size, 9);
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            a.effects[i][k] = wordAt(data, size, 11 + 3 * i + k);
    install(kDbAbilityRoot, testsupport::abilityTable({a}));
    return dbFindAbilityRoot(1);
}

BattleCardEntry entryOf(std::uint32_t row)
{
    return BattleCardEntry{dbGetCardRootId(dbGetCardRootData(row)), row, 0};
}

int cardsHeld(int p)
{
    int held = batGetCardCount(batGetDeck(batGetPlayerData(p))) + batGetCardCount(batGetHandOf(p)) +
               batGetCardCount(batGetDiscardOf(p));
    for (const BattleUnit& unit : batGetFieldOf(p)->units)
        held += (unit.flags & kUnitInUse) != 0 ? 1 : 0;
    return held;
}

void setUpBattle(const std::uint8_t* data, std::size_t size)
{
    if (!batCreateMainData())
        __builtin_trap();
    batSetBattleKind(kBattleKindTry, nullptr);
    const std::uint8_t rules = byteAt(data, size, 101);
    for (int p = 0; p < 2; ++p) {
        BattlePlayerData* player = batGetPlayerData(p);
        batSetController(player, p == 0 ? kBattleHuman : kBattleNpc);
        batSetPlayerCharacter(player, 0);
        BattleRule rule = batPlayerDefaultRule();
        rule.flags |= (rules & 0x40) != 0 ? 1u << 6 : 0u;
        rule.flags |= (rules & 0x80) != 0 ? 1u << 7 : 0u;
        batStoreRule(player, &rule);
        batInitStatus(batGetStatusOf(p), p);
        batSetMana(batGetStatusOf(p), rules & 0x1F);
        // Ten cards each in deck, hand and discard pile: with up to 21 units, never above 40.
        for (std::uint32_t i = 0; i < 10; ++i) {
            const BattleCardEntry e = entryOf((i + static_cast<std::uint32_t>(p)) % kCardRows);
            batAddCard(batGetDeck(player), &e);
            batAddCard(batGetHandOf(p), &e);
            batAddCard(batGetDiscardOf(p), &e);
        }
    }
    batInitPopupPool();
    batSetCurrentPlayer(0);
    batGetHandList()->dragged = -1;
    for (int cell = 0; cell < kBattleCells; ++cell) {
        const std::uint8_t b = byteAt(data, size, 102 + static_cast<std::size_t>(cell));
        if (b == 0)
            continue;
        const int p = (b & 0x8) != 0 ? 1 : 0;
        const int c = cell / kBattleRows, r = cell % kBattleRows;
        BattleField* field = batGetFieldOf(p);
        BattleUnit* unit = batGetFreeUnit(field);
        const BattleCardEntry e = entryOf(b % kCardRows);
        if (unit == nullptr || !batSetUnitFromCard(unit, &e))
            continue;
        const int own = p == 1 ? kBattleColumns - 1 - c : c;
        batSetUnitCell(unit, own, r, false);
        batSetUnitSide(unit, p);
        batSetFieldCell(field, own, r, unit);
        batAddUnitDamage(unit, b >> 4);
        if ((b & 0x30) == 0x30)
            batIncUnitFusionCount(unit);
    }
}

bool inRange(const BattleUnit& u)
{
    return u.base.atk >= 1 && u.base.atk <= 99 && u.base.intel <= 99 && u.base.hp <= 99 && u.base.range >= 1 &&
           u.base.range <= 7 && u.base.byte5 >= 1 && u.base.byte5 <= 7 && u.base.byte6 >= 1 && u.base.byte6 <= 7 &&
           u.damage >= 0 && u.column >= 0 && u.column < kBattleColumns && u.row >= 0 && u.row < kBattleRows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool once = (setUpDatabase(), true);
    (void)once;
    mgsRandTestSeed(13);
    const std::uint8_t* ability = installAbility(data, size);
    setUpBattle(data, size);
    const int before[2] = {cardsHeld(0), cardsHeld(1)};

    batMarkAbilityTargets(ability);
    batAbilityTargetCheck(ability);
    batCheckItemUse(1);

    const std::uint8_t how = byteAt(data, size, 100);
    AbilityWork* work = batGetAbilityWork();
    batAbilityClear(work);
    work->side = (how & 0x80) != 0 ? 1 : 0;
    work->trigger = (how & 0x3) + 1;
    work->ability = ability;
    work->column = static_cast<std::int16_t>((how >> 2) % kBattleColumns);
    work->row = static_cast<std::int16_t>((how >> 5) % kBattleRows);
    if (work->trigger != kAbilityItem)
        for (BattleUnit& unit : batGetFieldOf(work->side)->units)
            if ((unit.flags & kUnitInUse) != 0) {
                work->source = &unit;
                work->column = unit.column;
                work->row = unit.row;
                break;
            }
    SysState state{};
    std::size_t at = 123;
    bool finished = false;
    for (int frame = 0; frame < kFrameLimit && !finished; ++frame) {
        if (at + 1 < size) {
            answer(data[at], data[at + 1]);
            at += 2;
        } else if (VxPadState* pad = VxPad_Get(0)) {
            pad->triggered = 0;
        }
        batUpdateCamera(); // as the battle task does
        finished = batAbilityRun(&state);
    }
    batAbilityRelease();
    if (!finished)
        __builtin_trap();
    for (int p = 0; p < 2; ++p) {
        if (cardsHeld(p) > before[p] || batGetCardCount(batGetHandOf(p)) > kBattleListCapacity ||
            batGetCardCount(batGetDiscardOf(p)) > kBattleListCapacity ||
            batGetCardCount(batGetDeck(batGetPlayerData(p))) > kBattleListCapacity)
            __builtin_trap();
        for (const BattleUnit& unit : batGetFieldOf(p)->units)
            if ((unit.flags & kUnitInUse) != 0 && !inRange(unit))
                __builtin_trap();
    }
    batDeleteMainData();
    return 0;
}
