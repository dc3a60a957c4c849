// A floor for the enemy tests, drawn as rows of text, with the enemies
// placed by kind: each letter names an enemy kind the test defines (its AI
// program, movement AIs, search range and statistics), and every letter on
// the rows puts one enemy of that kind in the next free enemy slot, row by
// row. The world around it is the battle world; the enemy phase runs on the
// turn order's enemy phase with the dungeon loop in its player-turn state;
// every enemy counts for its turn when the floor is drawn and at each round.
//
// Floor rows: row i is z = i, column j is x = j. '#' wall, '.' room floor,
// ',' passage, 'B' a cell blocked for every mover but the player (the other
// cells of the map-file writer's legend likewise); 'P' the player, 'A'
// support slot 0, 'C' support slot 1, a letter a..z an enemy of that kind.
// Kind k uses status record id 10 + k.
//
// frame() runs one frame as the dungeon runs it (the file layer's pump, the
// sequence player's update, then the enemy phase); round() starts an enemy round and runs
// frames until every enemy has ended its turn and stands still.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/AI/BossRules.h"
#include "GameLayer/AI/EnemyMove.h"
#include "GameLayer/AI/EnemyProc.h"
#include "GameLayer/AI/EnemyThink.h"
#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/AI/WaypointGraph.h"
#include "GameLayer/battle/BattleFixture.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/dungeon/PlayerActions.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "SystemLayer/core/FileSystem.h"
#include "support/ChrTableWriters.h"

// One kind of enemy, as its status record says.
struct EnemyKindPlan {
    int program = 0;         // AI program
    int moveAi = 3;          // movement AI without a target (3 chase, 4 keep away, 5 wander, ...)
    int moveAiEngaged = 3;   // movement AI with a target
    int search = 8;          // search range: 255 reachable, 2147483647 everywhere, n the diamond
    int walkType = 0;        // movement type (3 may attack diagonally past corners)
    int speed = 10;          // below 10 moves at half speed
    int attackRow = 3;       // range table 1 row of its attack (3: the eight neighbours)
    std::uint64_t hp = 100;
    int atk = 30;
    int def = 1;
    int deathEffect = 0;
    int bossIndex = 0;       // a great boss's index (0: an ordinary enemy)
    int family = 0;          // the summons' family key (status +268)
    int threatRule = 0;      // direct damage: 0 none, 1 as dealt, 2 exactly 1 (status +251)
    bool sequenceOncePerFloor = false; // its attack sequence plays only at the first attack of a floor
    std::string name = {};   // defaults to the letter
};

class EnemyFloorWorld : public BattleWorld {
protected:
    EnemyFloorWorld()
    {
        aiClearRules();
        aiClearConditionRows();
        playerWorkReset();
        playerWork().moveFrames = 8; // the player's step, which enemy waits and moves follow
        enemyProcResetFloor();
        chrEveReset(chrEveGetPlayer());
        dunLoopSetState(28);
        turnPhase(3);
        // Enemy strikes on the player land 95 times in 100 (the hit chance's cap).
        for (int n : {88, 89, 90})
            setParam(n, 100);
        setParam(91, 1);
    }
    ~EnemyFloorWorld() override
    {
        chrEveBufferJoin(chrEveGetBuffer());
        chrEveReset(chrEveGetPlayer());
        playerWorkReset();
        aiClearRules();
        aiClearConditionRows();
        chrClearTables();
    }

    // Defines the enemy kind of a letter.
    void kind(char letter, const EnemyKindPlan& plan)
    {
        plans_[letter] = plan;
        loadRecords();
    }

    // Draws the floor, stands the player, supports and enemies on it and
    // builds the waypoints (the map's point list when given, else the grid's).
    void floor(const std::vector<std::string_view>& rows, const std::vector<std::pair<int, int>>& waypoints = {})
    {
        testsupport::MapFilePlan plan;
        for (const auto& [x, z] : waypoints)
            plan.points.push_back({static_cast<std::int8_t>(x), static_cast<std::int8_t>(z)});
        plan.height = static_cast<std::int16_t>(rows.size());
        plan.width = static_cast<std::int16_t>(rows.front().size());
        for (std::string_view row : rows)
            for (char c : row)
                plan.cells.push_back(testsupport::asciiCell(std::string_view("#,~SGXB*!").find(c) != std::string_view::npos ? c : '.'));
        const std::vector<std::uint8_t> bytes = testsupport::mapFile(plan);
        dunMapReset();
        ASSERT_TRUE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f));
        slots_.clear();
        int slot = 0;
        for (int z = 0; z < static_cast<int>(rows.size()); ++z) {
            const std::string_view row = rows[static_cast<std::size_t>(z)];
            for (int x = 0; x < static_cast<int>(row.size()); ++x) {
                const char c = row[static_cast<std::size_t>(x)];
                if (c == 'P')
                    settle(hero(x, z));
                else if (c == 'A' || c == 'C')
                    settle(ally(c == 'A' ? 0 : 1, x, z));
                else if (c >= 'a' && c <= 'z')
                    settle(spawn(c, slot++, x, z));
            }
        }
        wpBuildGraph();
        wpResetWander();
        mapEnemiesBegin();
    }

    // Ten enemies of mixed movement on a 14 x 10 room split by wall stubs,
    // in slots 0-9: chasers (c), wanderers that chase once engaged (w),
    // enemies keeping away at half speed (k) and jumpers (j).
    void mixedMovementFloor()
    {
        kind('c', {.moveAi = 3, .moveAiEngaged = 3, .search = 6});
        kind('w', {.moveAi = 5, .moveAiEngaged = 3, .search = 4});
        kind('k', {.moveAi = 4, .moveAiEngaged = 4, .search = 6, .speed = 5});
        kind('j', {.moveAi = 8, .moveAiEngaged = 8, .search = 255});
        floor({
            "##############",
            "#c....w......#",
            "#.w...#....k.#",
            "#..j..#......#",
            "#.....#..P...#",
            "#.c.......w..#",
            "#.....#....j.#",
            "#..k..#......#",
            "#.....#...c..#",
            "##############",
        });
    }

    // A follower summoned on the player's side in map slot `slot`: it lays
    // the threat of its pending attack (row `row` of range table 0 around
    // its cell) on the enemies' route marks.
    static CHR_BASE& playerSideFollower(int slot, int x, int z, int atk, int row)
    {
        CHR_BASE& f = *mapGetChrSlot(slot);
        f.SetKind(kChrSupport);
        f.SetObjKind(2);
        f.SetSpawnKind(2);
        f.SetAtk(atk);
        f.SetActive(1);
        place(f, x, z);
        f.SetRangeTable(0);
        f.SetSkillId(row);
        bossMarkArea(&f, 1);
        return f;
    }

    // The n-th enemy of a kind (in slot order).
    CHR_BASE& at(char letter, int n = 0)
    {
        const std::vector<int>& list = slots_[letter];
        EXPECT_LT(n, static_cast<int>(list.size())) << letter;
        return *mapGetChrSlot(list.at(static_cast<std::size_t>(n)));
    }

    // One frame as the dungeon runs it.
    static void frame()
    {
        fsoPump();
        chrEveUpdate(chrEveGetPlayer());
        enemyPhase();
    }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }

    // A new enemy round: every enemy may act again; frames until every
    // active enemy has ended its turn and stands idle (at most limit).
    static int round(int limit = 200)
    {
        startRound();
        for (int n = 1; n <= limit; ++n) {
            frame();
            if (roundOver())
                return n;
        }
        return limit;
    }
    // Every active enemy may act again: it waits for its turn in the
    // enemies' phase.
    static void startRound() { mapEnemiesBegin(); }
    static bool roundOver()
    {
        if (!TurnPhaseCtrl::IsPhase(3))
            return false;
        for (int slot = 0; slot < 50; ++slot) {
            const CHR_BASE* e = mapGetChrSlot(slot);
            if (e->IsActive() != 0 && e->GetState() != 99 && e->GetState() != 100 &&
                (e->IsTurnActive() == 0 || e->GetState() != 0))
                return false;
        }
        return true;
    }

    // Where a character stands.
    static std::pair<int, int> cell(const CHR_BASE& chr) { return {chr.cellX, chr.cellZ}; }

private:
    void loadRecords()
    {
        std::vector<testsupport::StatusRecordFields> records(10 + 26);
        for (const auto& [letter, plan] : plans_) {
            testsupport::StatusRecordFields& r = records[static_cast<std::size_t>(10 + letter - 'a')];
            r.name = plan.name.empty() ? std::string(1, letter) : plan.name;
            r.aiProgram = static_cast<std::int16_t>(plan.program);
            r.moveAiWord = static_cast<std::uint16_t>(plan.moveAi);
            r.moveAiEngaged = static_cast<std::uint16_t>(plan.moveAiEngaged);
            r.reach = plan.search;
            r.walkType = static_cast<std::uint16_t>(plan.walkType);
            r.turnValue = static_cast<std::uint8_t>(plan.speed);
            r.rangeTable = 1;
            r.recordSkillId = static_cast<std::int16_t>(plan.attackRow);
            r.deathEffect = static_cast<std::int16_t>(plan.deathEffect);
            r.firstEncounter = plan.sequenceOncePerFloor ? 1 : 0;
            r.bossIndex = static_cast<std::uint8_t>(plan.bossIndex);
            r.tallyKey = static_cast<std::uint8_t>(plan.family);
            r.byte251 = static_cast<std::uint8_t>(plan.threatRule);
        }
        records_ = testsupport::statusTable(records);
        ASSERT_TRUE(chrLoadStatusRecords(records_.data(), records_.size()));
        chrBuildVorlanthBlock();
    }

    CHR_BASE& spawn(char letter, int slot, int x, int z)
    {
        const EnemyKindPlan& plan = plans_.at(letter);
        CHR_BASE& e = foe(slot, x, z, plan.atk, plan.def, plan.hp, 10 + letter - 'a');
        const std::string label = std::string(1, letter) + std::to_string(slots_[letter].size());
        e.SetName(label.c_str());
        shown.name(&e, label);
        e.SetSpd(5);
        e.SetAiProgram(plan.program);
        e.SetMoveAi(plan.moveAi);
        e.SetRangeTable(1);
        e.SetSkillId(plan.attackRow);
        e.SetAreaMode(1);
        e.SetActKind(1);
        e.SetTriggerMode(0);
        e.SetAiSubMode(1);
        e.mode = 1;
        e.prevMode = 1;
        slots_[letter].push_back(slot);
        return e;
    }

    static void settle(CHR_BASE& chr)
    {
        for (int i = 0; i < 3; ++i)
            chr.moveFrom[i] = chr.moveTo[i] = chr.position[i];
        chr.turnState = 0;
    }

    std::map<char, EnemyKindPlan> plans_;
    std::map<char, std::vector<int>> slots_;
    std::vector<std::uint8_t> records_;
};
