// A world for the battle and floor tests: the character world (tables,
// static characters, a recorder of what is presented) with a walled 12 x 12
// room as the floor, the battle object and the boss's part-model groups
// fresh, the cap of the damage chain lifted, and helpers that put a player,
// supports, a ghost, enemies and a great boss on cells.
//
// The recorder names the player "player" and support slot i "support<i>".
// Range table 1 row 3 is the ring of the eight neighbours (every direction
// line alike); tests add rows with rangeRow.
#pragma once

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "GameLayer/AI/BossOps.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/chr/CharacterFixture.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/MapObjects.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/BattleActSlots.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/GameMode.h"
#include "support/CellPlacement.h"
#include "support/DataTableWriter.h"
#include "support/MapFileWriter.h"

using Cells = std::vector<std::pair<int, int>>;

class BattleWorld : public CharacterWorld {
protected:
    BattleWorld()
    {
        resetBattle();
        setParam(165, 1000); // a cap of 10^9
        // Critical chances near zero unless a test raises them.
        for (int n : {55, 56, 57, 70, 71, 72, 85, 86, 87, 96, 106, 116})
            setParam(n, 1000);
        ringTableBuild();
        buildRoom();
        rangeRow(1, 3, {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}});
        mgsRandTestSeed(7);
    }
    ~BattleWorld() override
    {
        resetBattle();
        dunMapReset();
        dataTablesInit();
    }

    static void resetBattle()
    {
        battleGet().ResetAll();
        TurnPhaseCtrl::Init(TurnCallbacks{});
        TurnPhaseCtrl::Reset(false);
        dunRoomEventsReset();
        dunLoopReset();
        mapObjGroupsClear();
        SkillTargetContext::ResetAll();
        aiClearRules();
        battleActSlotsClear();
        gameModeReset();
    }

    // The turn order brought to phase n (1 player, 2 party, 3 enemies): the
    // player's and the party's phases before it end at once, phase n never
    // does; the enemies count for their turn when theirs begins.
    static void turnPhase(int n)
    {
        TurnCallbacks callbacks;
        if (n >= 2)
            callbacks.playerDone = [] { return true; };
        if (n >= 3)
            callbacks.partyDone = [] { return true; };
        callbacks.enemiesBegin = mapEnemiesBegin;
        TurnPhaseCtrl::Init(callbacks);
        TurnPhaseCtrl::Reset(false);
        TurnPhaseCtrl::Update();
    }

    // A 12 x 12 floor: walls round a 10 x 10 room (cells 1..10).
    static void buildRoom()
    {
        std::vector<std::string> rows(12, std::string(12, '.'));
        for (int i = 0; i < 12; ++i) {
            rows[0][static_cast<std::size_t>(i)] = rows[11][static_cast<std::size_t>(i)] = '#';
            rows[static_cast<std::size_t>(i)][0] = rows[static_cast<std::size_t>(i)][11] = '#';
        }
        testsupport::MapFilePlan plan;
        plan.width = plan.height = 12;
        for (const std::string& row : rows)
            for (char c : row)
                plan.cells.push_back(testsupport::asciiCell(c));
        std::vector<std::uint8_t> bytes = testsupport::mapFile(plan);
        dunMapReset();
        ASSERT_TRUE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f));
    }

    // Row `row` of range table `table`: the same cells in every direction line.
    void rangeRow(int table, int row, const Cells& cells)
    {
        std::array<Cells, 8> lines;
        lines.fill(cells);
        rangeRowLines(table, row, lines);
    }

    // Row `row` of range table `table` with its own cells in each direction line.
    void rangeRowLines(int table, int row, const std::array<Cells, 8>& lines)
    {
        tables_[table][row] = lines;
        std::vector<std::vector<std::uint8_t>> files;
        for (int t = 0; t < 3; ++t) {
            std::vector<testsupport::DataTableGroup> groups;
            int rows = tables_[t].empty() ? 0 : tables_[t].rbegin()->first + 1;
            for (int r = 0; r < rows; ++r) {
                const std::array<Cells, 8>& rowLines = tables_[t][r];
                std::size_t widest = 1;
                for (const Cells& list : rowLines)
                    widest = std::max(widest, list.size());
                std::uint32_t stride = static_cast<std::uint32_t>(widest);
                testsupport::DataTableGroup group{stride, stride, {}};
                for (const Cells& list : rowLines)
                    for (std::uint32_t i = 0; i < stride; ++i)
                        group.cells.push_back(i < list.size() ? std::pair<std::int16_t, std::int16_t>(
                                                                    static_cast<std::int16_t>(list[i].first),
                                                                    static_cast<std::int16_t>(list[i].second))
                                                              : std::pair<std::int16_t, std::int16_t>(9999, 9999));
                groups.push_back(group);
            }
            files.push_back(testsupport::dataTableFile(groups));
        }
        regData_ = testsupport::regDataCollection(files);
        ASSERT_TRUE(dataTablesLoadRegData(regData_.data(), static_cast<std::int32_t>(regData_.size())));
    }

    // Status records by character id (id 0 first).
    void statusRecords(const std::vector<testsupport::StatusRecordFields>& records)
    {
        status_ = testsupport::statusTable(records);
        ASSERT_TRUE(chrLoadStatusRecords(status_.data(), status_.size()));
        chrBuildVorlanthBlock();
    }

    // Stands a character on a cell: cell, world position, occupancy.
    static void place(CHR_BASE& chr, int x, int z) { testsupport::placeOnCell(chr, x, z); }
    static void face(CHR_BASE& chr, int direction) { chr.facing = dirGetAngle(direction); }

    // The player on (x, z) with the given statistics, facing +z.
    PC_CHR& hero(int x, int z, int atk = 20, int def = 20, std::uint64_t hp = 500)
    {
        PC_CHR& p = *chrGetPlayer();
        p.SetKind(kChrPlayer);
        p.SetObjKind(1);
        p.SetChrId(1);
        p.SetName("hero");
        p.SetCapacity(300);
        p.SetBaseMaxHp(hp);
        p.SetHp(hp, 0);
        p.SetAtk(atk);
        p.SetDef(def);
        p.hitMode = 1;
        p.SetFaction(1);
        p.SetActive(1);
        place(p, x, z);
        return p;
    }

    // An enemy in map slot `slot` on (x, z).
    CHR_BASE& foe(int slot, int x, int z, int atk = 30, int def = 1, std::uint64_t hp = 1000, int chrId = 2)
    {
        CHR_BASE& e = enemy(slot, chrId, hp, hp);
        e.SetName(("foe" + std::to_string(slot)).c_str());
        e.SetAtk(atk);
        e.SetDef(def);
        e.hitMode = 1;
        e.SetFaction(1);
        e.SetActive(1);
        e.SetCapacity(12);
        e.turnKind = 3; // map characters take their turns in the enemies' phase
        place(e, x, z);
        shown.name(&e, "foe" + std::to_string(slot));
        return e;
    }

    // Support slot i on (x, z) as a map character.
    SUP_CHR& ally(int i, int x, int z, std::uint64_t hp = 300)
    {
        SUP_CHR& s = *chrGetSupport(i);
        s.SetKind(kChrSupport);
        s.SetObjKind(2);
        s.SetChrId(3 + i);
        s.SetName(("ally" + std::to_string(i)).c_str());
        s.SetCapacity(300);
        s.SetBaseMaxHp(hp);
        s.SetHp(hp, 0);
        s.hitMode = 1;
        s.SetFaction(1);
        s.SetActive(1);
        place(s, x, z);
        return s;
    }

    // Gives a character the skill carrying ability key k (values v, w).
    void grant(CHR_BASE& chr, int k, int v = 0, int w = 0)
    {
        abilitySkill(k).abilityKey = static_cast<std::uint16_t>(k);
        abilitySkill(k).values[0] = static_cast<std::int16_t>(v);
        abilitySkill(k).values[1] = static_cast<std::int16_t>(w);
        loadSkillTable();
        chr.AddSkill(static_cast<std::uint16_t>(kAbilitySkillBase + k));
    }

    static void setModeBit(int n) { gameModeGet().modeBits[n >> 3] |= static_cast<std::uint8_t>(1 << (n & 7)); }

    // Queues exact random draws (the raw values before the range).
    static void queue(std::initializer_list<int> values)
    {
        std::vector<int> v(values);
        mgsRandTestQueue(v.data(), v.size());
    }

    // One plain step of attacker on target through the whole protocol.
    static void strike(CHR_BASE& attacker, CHR_BASE* target)
    {
        CBattle& b = battleGet();
        b.SetParticipants(&attacker, target, attacker.cellX, attacker.cellZ, target ? target->cellX : 0,
                          target ? target->cellZ : 0);
        b.SetAttackKind(kBattleAttack);
        b.Resolve();
        b.ApplyResults(1);
        b.SetActive(0);
    }

private:
    std::map<int, std::map<int, std::array<Cells, 8>>> tables_;
    std::vector<std::uint8_t> regData_;
    std::vector<std::uint8_t> status_;
};
