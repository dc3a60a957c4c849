/*
 * Describes a small card database in plan structs and turns it into table images.
 * headlessBattleTables gathers the cards, the NPC programs and the opponents, which name their
 * program by id; installHeadlessBattleTables writes each table out and hands it to the database
 * core. Battles pick opponents by row, not by key, so the order in which they are pushed must
 * match the row numbers in the header.
 */
#include "support/HeadlessBattleTables.h"

#include <cstring>

#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace testsupport {

namespace {

struct CardRow {
    std::uint32_t id;
    std::uint8_t type;
    std::array<std::uint8_t, 8> param; // Atk, -, Int, Hp, range, reach, move, mana
    std::uint16_t skill;
};

constexpr CardRow kCards[kHeadlessCardCount] = {
    {100001, 1, {3, 0, 0, 4, 1, 1, 1, 1}, 0},
    {100002, 2, {2, 0, 0, 8, 1, 1, 1, 2}, 0},
    {200001, 1, {4, 0, 0, 3, 2, 1, 1, 2}, 1}, // strikes back
    {200002, 3, {1, 0, 3, 4, 1, 2, 1, 2}, 0}, // heals two cells ahead
    {300001, 4, {2, 0, 2, 5, 1, 1, 1, 3}, 0}, // raises one cell ahead
    {300002, 1, {6, 0, 0, 6, 1, 1, 2, 4}, 0}, // marches two cells
    {400001, 1, {8, 0, 0, 2, 1, 1, 1, 5}, 5}, // poisoned
    {400002, 2, {1, 0, 0, 2, 1, 1, 1, 0}, 0},
};

AiStagePlan stage(std::int32_t action, std::int32_t value, std::int32_t filter = 0, std::int32_t filterValue = 0,
                  std::int32_t condition = 0, std::int32_t conditionValue = 0)
{
    AiStagePlan s;
    s.action = action;
    s.actionValue = value;
    s.filter = filter;
    s.filterValue = filterValue;
    s.condition1 = condition;
    s.condition1Value = conditionValue;
    return s;
}

// Uses the same stages for all three blocks; a caller giving fewer than five leaves the rest
// default-built. The deck cycles through the card list, so a size of 40 holds each of the eight
// cards five times, while a size of 6 takes the first six and leaves the other slots at their
// defaults.
EnemyAIPlan program(std::uint32_t id, int deckSize, const std::array<AiStagePlan, 5>& block)
{
    EnemyAIPlan plan;
    plan.id = id;
    plan.blocks = {block, block, block};
    for (int i = 0; i < deckSize && i < 40; ++i)
        plan.deck[static_cast<std::size_t>(i)] = {kCards[i % kHeadlessCardCount].id, 0};
    return plan;
}

EnemyPlan enemy(std::uint32_t key, const char* name, std::uint32_t ai, std::int8_t life, std::uint32_t flags)
{
    EnemyPlan e;
    e.key = key;
    e.name = name;
    e.area = 1;
    e.variant = 2;
    // The keys in use are even, so this numbers the opponents from 1: key 2 gives 1 and key 10
    // gives 5.
    e.number = key / 2;
    e.chara = 0; // no cut-ins
    e.aiId = ai;
    e.ruleNumber = 1;
    e.ruleFlags = flags;
    e.ruleBytes = {life, 3, 25, 3};
    return e;
}

} // namespace

Tables headlessBattleTables()
{
    Tables t;
    for (std::uint32_t row = 0; row < kHeadlessCardCount; ++row) {
        const CardRow& c = kCards[row];
        CardPlan plan;
        plan.key = row + 1;
        plan.id = c.id;
        // The leading digit of the id: 300002 / 100000 gives 3. The aura repeats it.
        plan.race = static_cast<std::uint8_t>(c.id / 100000);
        plan.aura = plan.race;
        plan.type = c.type;
        plan.level = 1;
        plan.param = c.param;
        plan.skills = {c.skill, 0, 0, 0};
        t.cards.push_back(plan);
    }
    // Program 50 plays its strongest card, then a supporter, else any card.
    t.enemyAIs.push_back(program(50, 40, {stage(8, 1), stage(5, 0), stage(13, 0)}));
    // Program 51 attacks the weakest lane, defends, follows its aura, fuses, else any card.
    t.enemyAIs.push_back(program(51, 40, {stage(4, 0), stage(1, 0), stage(3, 0), stage(2, 0), stage(13, 0)}));
    // Program 52 and 53: six cards, placed cheapest first.
    t.enemyAIs.push_back(program(52, 6, {stage(7, 5), stage(13, 0)}));
    t.enemyAIs.push_back(program(53, 6, {stage(7, 5), stage(13, 0)}));
    t.enemies.push_back(enemy(2, "North", 50, 3, 0));
    t.enemies.push_back(enemy(4, "South", 51, 3, 0));
    t.enemies.push_back(enemy(6, "Short", 52, 9, 0));
    // Shares program and life with the row before, so the rule flag is what sets the two battles
    // apart.
    t.enemies.push_back(enemy(8, "Short by life", 52, 9, 1u << 3));
    t.enemies.push_back(enemy(10, "Refill", 53, 3, 1u << 4));
    return t;
}

bool installHeadlessBattleTables()
{
    const Tables t = headlessBattleTables();
    for (int id = 0; id < kDbTableCount; ++id) {
        const std::vector<std::uint8_t> file = t.table(id);
        // The vector lives for one pass of the loop, so its bytes are copied into resource memory
        // that outlasts it.
        auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(file.size(), "battle table"));
        if (image == nullptr)
            return false;
        std::memcpy(image, file.data(), file.size());
        if (!dbInstallTableImage(id, image, file.size()))
            return false;
    }
    // Reached only with every table installed; a failed allocation or a refused table returns
    // before the indexes are built.
    dbBuildIndexes();
    dbCoreSetup();
    return true;
}

} // namespace testsupport
