// Fuzzes an NPC opponent's records through whole headless battles. The
// first 800 bytes of an input are the words 1..200 of an mEnemyAI record
// (its three life blocks of five stages and its deck of 40 card ids and
// attributes; word 0 stays the program's id); the next bytes fill the fields
// of an mEnemyRoot record the battle reads (stage area and variant,
// character, the rule words and bytes, the rule choice). That opponent
// plays a kind-6 battle against the fixture's South up to a frame cap; the
// battle must end or stop at the cap without a fault, with every list
// within 40 cards and every life and mana within range.
#include <cstdint>
#include <cstring>
#include <vector>

#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/system/database/DataBase.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "fuzz/FuzzDataBase.h"
#include "support/HeadlessBattle.h"
#include "support/HeadlessBattleTables.h"

namespace {

constexpr std::uint32_t kFrameCap = 6000;
constexpr std::uint32_t kFuzzedProgram = 50;

std::uint32_t wordAt(const std::uint8_t* data, std::size_t size, std::size_t i)
{
    std::uint32_t w = 0;
    for (std::size_t b = 0; b < 4; ++b)
        if (4 * i + b < size)
            w |= static_cast<std::uint32_t>(data[4 * i + b]) << (8 * b);
    return w;
}

// The tables are written whole (the fuzzed words are values in them): a
// refused one is the harness's fault.
void install(int id, const std::vector<std::uint8_t>& file)
{
    if (!fuzzsupport::installTable(id, file))
        __builtin_trap();
}

bool setUp()
{
    static const bool made = [] {
        GameMemory::init();
        return dbCreateCore() && testsupport::installHeadlessBattleTables();
    }();
    return made;
}

// Every frame: lists within 40 cards, lives 0..99, mana 0..99.
void checkBattleRanges()
{
    if (batGetMainData() == nullptr)
        return;
    for (int p = 0; p < 2; ++p) {
        BattlePlayerData* player = batGetPlayerData(p);
        for (const BattleCardList* list : {batGetDeck(player), batGetHand(player), batGetDiscard(player)})
            if (list->count > kBattleListCapacity)
                __builtin_trap();
        const BattleStatus* status = batGetStatus(player);
        if (status->life < 0 || status->life > 99 || status->mana < 0 || status->mana > 99)
            __builtin_trap();
    }
}

void playAgainst(std::uint32_t other, std::uint32_t seed)
{
    testsupport::HeadlessBattleHost host(seed);
    host.recordTranscript(false);
    BattleSetup setup{};
    setup.kind = kBattleKindNpcOnly;
    batSetupEnemyPlayer(&setup, 0, dbGetEnemyRootData(testsupport::kHeadlessNorth));
    batSetupEnemyPlayer(&setup, 1, dbGetEnemyRootData(other));
    if (!batSetUpBattle(&setup) || !host.start())
        __builtin_trap();
    for (std::uint32_t frame = 0; frame < kFrameCap && host.frame(); ++frame)
        checkBattleRanges();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!setUp())
        __builtin_trap();
    testsupport::Tables t = testsupport::headlessBattleTables();
    // The fuzzed program replaces program 50 (North's).
    testsupport::WordTable ai{804, {}};
    for (const testsupport::EnemyAIPlan& plan : t.enemyAIs) {
        std::vector<std::uint32_t> words = testsupport::enemyAIWords(plan);
        if (plan.id == kFuzzedProgram)
            for (std::size_t i = 1; i < words.size(); ++i)
                words[i] = wordAt(data, size, i - 1);
        ai.records.push_back(words);
    }
    t.enemyAIs.clear();
    t.wordTables[kDbEnemyAI] = ai;
    testsupport::EnemyPlan& north = t.enemies[testsupport::kHeadlessNorth];
    const std::size_t base = 200;
    north.area = wordAt(data, size, base);
    north.variant = wordAt(data, size, base + 1);
    north.chara = wordAt(data, size, base + 2) & 0xFF;
    north.ruleNumber = wordAt(data, size, base + 3);
    north.ruleFlags = wordAt(data, size, base + 4);
    north.ruleTime = static_cast<std::uint16_t>(wordAt(data, size, base + 5));
    north.ruleValue10 = static_cast<std::uint16_t>(wordAt(data, size, base + 5) >> 16);
    const std::uint32_t bytes = wordAt(data, size, base + 6);
    for (int i = 0; i < 4; ++i)
        north.ruleBytes[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(bytes >> (8 * i));
    north.choiceKind = wordAt(data, size, base + 7);
    north.choiceItem = wordAt(data, size, base + 8);
    for (std::size_t i = 0; i < 3; ++i) {
        north.choiceValues[i] = static_cast<std::int32_t>(wordAt(data, size, base + 9 + 2 * i));
        const std::uint32_t bits = wordAt(data, size, base + 10 + 2 * i);
        std::memcpy(&north.choiceBonuses[i], &bits, 4);
    }
    install(kDbEnemyAI, t.table(kDbEnemyAI));
    install(kDbEnemyRoot, t.table(kDbEnemyRoot));
    dbBuildIndexes();

    for (std::uint32_t other : {testsupport::kHeadlessSouth, testsupport::kHeadlessShort})
        playAgainst(other, wordAt(data, size, base + 15));
    return 0;
}
