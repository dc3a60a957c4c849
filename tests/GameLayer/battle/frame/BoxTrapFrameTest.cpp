// A treasure box opening and the trap it springs, in the real frame loop: one
// task takes the parts of the player update (the running trap's step) and of
// the map objects' update (an active box's frame), once a frame, in that
// order, and notes on which of its frames each line was presented.
#include "BootedGame.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapObjects.h"
#include "GameLayer/dungeon/PlayerActions.h"
#include "GameLayer/dungeon/Traps.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/Directions.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "support/CellPlacement.h"
#include "support/ItemTableWriter.h"
#include "support/MapFileWriter.h"
#include "support/PresentationRecorder.h"

using namespace bootedgame;
using Lines = std::vector<std::pair<int, std::string>>;

namespace {

constexpr std::uint16_t kHerb = 21;
constexpr int kBoxSlot = 70;

struct ObjectStory {
    bool running = false;
    CHR_BASE* box = nullptr;
    testsupport::PresentationRecorder* shown = nullptr;
    int frame = 0;
    int boxGoneAt = -1;
    int trapEndedAt = -1;
    Lines lines; // (task frame, line)
};
ObjectStory g_story;

std::int32_t objectTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    if (!g_story.running)
        return kTaskResultEnd;
    if (trapGet().running) {
        // The avoid roll on the trap's frame 40 draws 500: not avoided.
        if (trapGet().frames == 40) {
            const int roll = 500;
            mgsRandTestQueue(&roll, 1);
        }
        if (trapRunStep() == 1)
            g_story.trapEndedAt = g_story.frame;
    }
    if (g_story.box->IsActive()) {
        boxUpdate(g_story.box);
        if (!g_story.box->IsActive())
            g_story.boxGoneAt = g_story.frame;
    }
    for (const std::string& line : g_story.shown->lines())
        g_story.lines.emplace_back(g_story.frame, line);
    g_story.shown->clear();
    ++g_story.frame;
    return kTaskResultContinue;
}

class BoxTrapFrame : public BootedGameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        frames(2);
        std::vector<testsupport::ItemDefinitionFields> items(kHerb + 1);
        items[kHerb].name = "herb";
        items[kHerb].kind = 5;
        items_ = testsupport::itemDefinitionFile(items);
        ASSERT_TRUE(itemLoadDefinitions(items_.data(), static_cast<std::int32_t>(items_.size())));
        shown_.name(chrGetPlayer(), "player");
        // The boot's message-window line time, and derived statistics that may
        // reach three times their stored values.
        ASSERT_TRUE(testsupport::loadTuningParams({{280, 30.0f}, {249, 300.0f}}));
    }
    void TearDown() override
    {
        g_story.running = false;
        frames(2);
        g_story = ObjectStory{};
        trapGet() = TrapState{};
        playerWorkReset();
        for (int i = 0; i < kMapChrSlots; ++i)
            *mapGetChrSlot(i) = CHR_BASE();
        *chrGetPlayer() = PC_CHR();
        *chrGetSupport(0) = SUP_CHR();
        dunMapReset();
        itemResetTables();
        mgsRandTestReset();
        testsupport::loadTuningParams({{280, 30.0f}});
    }

    // The floor of the rows ('#' wall, '.' room floor).
    static void floor(std::initializer_list<std::string_view> rows)
    {
        const std::vector<std::uint8_t> map = testsupport::mapFile(testsupport::asciiMap(rows));
        dunMapReset();
        ASSERT_TRUE(dunBuildGridFromMapFile(map.data(), map.size(), 1.0f));
    }
    static void place(CHR_BASE& chr, int x, int z) { testsupport::placeOnCell(chr, x, z); }
    // The player on (x, z) with 500 HP, no resistance, facing direction d.
    static PC_CHR& hero(int x, int z, int d)
    {
        PC_CHR& p = *chrGetPlayer();
        p.SetKind(kChrPlayer);
        p.SetObjKind(1);
        p.SetBaseMaxHp(500);
        p.SetHp(500, 0);
        p.SetActive(1);
        p.facing = dirGetAngle(d);
        place(p, x, z);
        return p;
    }
    // A box on (x, z) holding a herb, opened by the player, with the trap kind.
    CHR_BASE& openedBox(int x, int z, int trapKind)
    {
        CHR_BASE& b = *mapGetChrSlot(kBoxSlot);
        b.SetObjKind(6);
        b.SetActive(1);
        b.itemRecord.InitFromId(kHerb);
        b.dropItemId = kHerb;
        b.SetActionWork(trapKind);
        place(b, x, z);
        shown_.name(&b, "box");
        b.SetState(99);
        b.stateTimer = 0;
        return b;
    }

    // Runs the object task from the next frame until the box has gone and no
    // trap runs (at most 200 frames).
    void run(CHR_BASE& box)
    {
        shown_.clear();
        g_story = ObjectStory{};
        g_story.running = true;
        g_story.box = &box;
        g_story.shown = &shown_;
        ASSERT_NE(TaskRoots::manager->createTask(TaskRoots::work, 0, "MapObjects", 0, 100, objectTask, nullptr),
                  nullptr);
        for (int i = 0; i < 200 && (box.IsActive() || trapGet().running || g_story.frame == 0); ++i)
            frame();
    }

    // What an opened box presents, by task frame, with its closing message.
    static Lines openingLines(const std::string& message)
    {
        return {{0, "model box anim 1"}, {10, "se 46"},       {10, "effect start 89 box"}, {10, "model box anim 2 once"},
                {15, message},           {15, "window open"}, {15, "window close 90"},     {15, "model box released"}};
    }

    testsupport::PresentationRecorder shown_;
    std::vector<std::uint8_t> items_;
};

TEST_F(BoxTrapFrame, ABoxOpensOverSixteenFramesAndLaysItsItem)
{
    floor({"#####", "#...#", "#...#", "#...#", "#####"});
    hero(2, 3, 4); // facing -z, the box in front
    CHR_BASE& box = openedBox(2, 2, 0);
    run(box);

    EXPECT_EQ(g_story.boxGoneAt, 15);
    EXPECT_EQ(g_story.trapEndedAt, -1);
    EXPECT_EQ(g_story.lines, openingLines("log 274 herb"));
    const CHR_BASE& object = *mapGetChrSlot(90);
    EXPECT_EQ(object.GetObjKind(), 4);
    EXPECT_EQ(object.itemRecord.id, kHerb);
    EXPECT_EQ(dunCellObjectActive(2, 2), kHerb) << "the herb lies where the box stood";
    EXPECT_EQ(dunGetCellOccupantKind(2, 2), 0);
    EXPECT_EQ(playerGetAction(), 0);
}

TEST_F(BoxTrapFrame, ATrappedBoxPushesThePlayerBackFromFrameFortyOn)
{
    floor({"#####", "#...#", "#...#", "#...#", "#...#", "#####"});
    PC_CHR& player = hero(2, 2, 4); // facing the box at -z: pushed toward +z
    SUP_CHR& support = *chrGetSupport(0);
    support.SetKind(kChrSupport);
    support.SetObjKind(2);
    support.SetActive(1);
    place(support, 2, 3);
    CHR_BASE& box = openedBox(2, 1, 5);
    run(box);

    EXPECT_EQ(playerGetAction(), 18) << "the player waits for the trap";
    EXPECT_EQ(g_story.boxGoneAt, 15);
    // Sprung on the task's frame 0, the trap steps from frame 1: its frame 40
    // is the task's frame 41.
    EXPECT_EQ(g_story.trapEndedAt, 43);
    EXPECT_EQ(player.cellZ, 4) << "pushed two cells, through the support, up to the wall";
    EXPECT_EQ(support.cellZ, 2);
    EXPECT_EQ(dunGetCellChr(4, 2), &player);
    EXPECT_EQ(player.GetHp(), 475u);
    Lines expected = openingLines("log 332");
    expected.insert(expected.end(), {{41, "effect start 98 box"},
                                     {41, "se 0"},
                                     {43, "log 186 25"},
                                     {43, "window open"},
                                     {43, "window close 90"}});
    EXPECT_EQ(g_story.lines, expected);
}

} // namespace
