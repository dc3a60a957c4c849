// The game script runner and its opcodes, with assembled scripts run frame
// by frame on the script system: grants that wait, grants that act once,
// replays, and numbers outside their ranges.
#include "DataBaseFixture.h"

#include <string>

#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "GameLayer/system/database/GameScript.h"
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "support/Stcm2Assembler.h"
#include "support/StoreRecorder.h"

using namespace testsupport;

namespace {

// What the script runner asked of the scene and key guide hooks. started stays -1 until a scene
// begins, and active stays true until a test clears it to play the scene's end.
struct Scene {
    std::int32_t started = -1;
    bool active = false;
    int guideHidden = 0, guideShown = 0;
};
Scene g_scene;

class GameScriptTest : public dbtest::DataBaseTest {
protected:
    // Each layer needs the one before it: the base fixture, the job system, the script system,
    // then the game opcodes registered on it. TearDown goes through them in reverse.
    void SetUp() override
    {
        dbtest::DataBaseTest::SetUp();
        ASSERT_TRUE(jsSystemInit({16, 64}));
        ASSERT_TRUE(stcm2SystemInit({16, 100}));
        vm = stcm2GetSystem();
        gameScriptRegister(vm);
        ASSERT_NE(gameScriptData(), nullptr);
        // The record outlives a single test, so it is cleared before the hooks can write to it.
        g_scene = Scene{};
        GameScriptHooks hooks{};
        hooks.advStartEvent = [](std::int32_t scene) {
            g_scene.started = scene;
            g_scene.active = true;
            return true;
        };
        hooks.advIsActive = [] { return g_scene.active; };
        hooks.keyGuideHide = [] { ++g_scene.guideHidden; };
        hooks.keyGuideShow = [] { ++g_scene.guideShown; };
        gameScriptSetHooks(&hooks);
        Tables t;
        t.cards = {{}, {.key = 1, .id = 100001}};
        // Event 50 is of kind 2 and carries scene 7 as its first argument; event 51 is of kind 1
        // and exists to be refused.
        t.events = {{}, {.id = 50, .kind = 2, .args = {7}}, {.id = 51, .kind = 1}};
        setUpWith(t);
        progReset();
    }
    void TearDown() override
    {
        gameScriptSetHooks(nullptr);
        gameScriptRelease();
        stcm2SystemTerm();
        jsSystemTerm();
        dbtest::DataBaseTest::TearDown();
    }
    // Binds event 50 and starts its scene, as the card layer's event part does.
    void playEvent50()
    {
        // Binding comes first, then the ready check, then the start. A failed ASSERT leaves only
        // this helper and not the calling test, which would go on without a running script.
        ASSERT_TRUE(scrSetEventScript(dbFindEventRoot(50)));
        ASSERT_TRUE(scrCheckScriptReady());
        ASSERT_TRUE(scrStartMain());
    }
    // A new script replaces the image: the threads of the old one end first.
    int start(const Stcm2Assembler& a)
    {
        stcm2EndAllThreads(vm);
        image = a.build();
        return stcm2StartThread(vm, image.data(), image.size(), "main", 7, 0);
    }
    // One call is one frame: a thread runs until it yields, waits or ends.
    void frame() { stcm2RunAll(vm); }

    Stcm2Vm* vm = nullptr;
    std::vector<std::uint8_t> image;
};

// The grant, a marker (global parameter 1 = 1), money 250, a yield, the end.
Stcm2Assembler grantThenMoney(std::uint32_t opcode, std::uint32_t id, std::uint32_t count)
{
    Stcm2Assembler a;
    a.exportLabel("main");
    a.op(opcode, {Imm(id), Imm(count)});
    // The marker is written right after the grant, so it stays 0 for as long as the grant holds
    // the thread.
    a.op(1519, {Imm(1), Imm(1)});
    a.op(1528, {Imm(250)});
    a.op(2);
    a.op(0);
    return a;
}

} // namespace

TEST_F(GameScriptTest, AGrantWithoutRoomHoldsTwoFramesAndMoneyIsAddedOnce)
{
    playEvent50();
    EXPECT_EQ(g_scene.started, 7) << "the event's first argument";
    EXPECT_EQ(g_scene.guideHidden, 1);
    // Id 3 is not in the card table, so the five copies have nowhere to go.
    ASSERT_GE(start(grantThenMoney(1522, 3, 5)), 0);
    std::vector<std::int32_t> marker, money;
    // Three more frames run after the script moves on in the third, so a second payment would show
    // as 500.
    for (int f = 0; f < 6; ++f) {
        frame();
        marker.push_back(dbGetGlobalParam(1));
        money.push_back(dbGetMoney());
    }
    EXPECT_EQ(marker, (std::vector<std::int32_t>{0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(money, (std::vector<std::int32_t>{0, 0, 250, 250, 250, 250}));

    std::uint32_t id = 0;
    EXPECT_TRUE(scrGetEventId(&id));
    EXPECT_EQ(id, 50u);
    g_scene.active = false;
    // The end of the scene is noticed by this call: it sees the inactive hook, shows the key guide
    // again and lets go of the event. Reading the event id before it would still give 50.
    EXPECT_FALSE(scrIsRunning());
    EXPECT_EQ(g_scene.guideShown, 1);
    EXPECT_FALSE(scrGetEventId(&id));
    EXPECT_EQ(id, 0u);
}

TEST_F(GameScriptTest, GrantsWithRoomOrNothingToGiveGoOnAtOnce)
{
    playEvent50();
    // With room for the cards, the grant, the marker and the money all run in a single frame.
    ASSERT_GE(start(grantThenMoney(1526, 100001, 5)), 0);
    frame();
    EXPECT_EQ(dbGetGlobalParam(1), 1);
    EXPECT_EQ(dbGetOwnedEntry(100001)->count, 5);

    // The first script left the marker at 1, so it is cleared to make the second one prove itself.
    // The id is the one that waits with a count of 5; a count of 0 leaves nothing to wait for.
    dbSetGlobalParam(1, 0);
    ASSERT_GE(start(grantThenMoney(1522, 3, 0)), 0);
    frame();
    EXPECT_EQ(dbGetGlobalParam(1), 1) << "a count of 0";
}

TEST_F(GameScriptTest, AReplayOrNoGameScriptGrantsNothing)
{
    // Outside any game script.
    ASSERT_GE(start(grantThenMoney(1526, 100001, 5)), 0);
    frame();
    EXPECT_EQ(dbGetMoney(), 0);
    EXPECT_EQ(dbGetOwnedEntry(100001)->count, 0);
    EXPECT_EQ(dbGetGlobalParam(1), 1) << "a replay does not wait";

    // The event was played before.
    dbSetSystemBit(50);
    playEvent50();
    EXPECT_TRUE(scrIsReplay());
    ASSERT_GE(start(grantThenMoney(1522, 3, 5)), 0);
    frame();
    frame();
    EXPECT_EQ(dbGetMoney(), 0);
    EXPECT_FALSE(scrSetEventScript(dbFindEventRoot(51))) << "only kind 2 binds";
}

TEST_F(GameScriptTest, OpcodesReadAndWriteTheirFamiliesAndIgnoreNumbersOutOfRange)
{
    ScopedStoreRecorder store;
    dbSetSystemFlagOn(9);
    dbAddStone(2, 4);
    Stcm2Assembler a;
    a.variable("out", Stcm2Assembler::kInt, 1, {0, 0, 0, 0, 0, 0});
    a.textBlock("title", std::string(300, 'T'), 320);
    a.exportLabel("main");
    a.op(1501, {Imm(9), Var("out", IndexImm(0))});
    a.op(1512, {Imm(4), Imm(1)});
    a.op(1531, {Imm(2), Var("out", IndexImm(1))});
    a.op(1532, {Imm(2), Imm(3)}); // no game script: nothing added
    a.op(1601, {Imm(5000)});
    a.op(1600, {Imm(5000), Var("out", IndexImm(2))});
    a.op(1561, {Imm(40)});
    // This opcode and the next have no expectation of their own. The thread has to get past their
    // numbers for the title and the last output to come out right.
    a.op(1558, {Imm(70)});
    a.op(1559, {Imm(-1)});
    a.op(1551, {Label("title")});
    a.op(1608, {Imm(4), Imm(4), Var("out", IndexImm(3))});
    a.op(0);
    ASSERT_GE(start(a), 0);
    frame();
    auto out = [&](int i) {
        std::int32_t v;
        // The variable's values start 16 bytes after its label, four bytes each, so out(2) is read
        // at offset 24. The copy avoids reading an int at an address that may not be aligned.
        std::memcpy(&v, image.data() + a.offsetOf("out") + 16 + 4 * i, 4);
        return v;
    };
    EXPECT_EQ(out(0), 1);
    EXPECT_TRUE(dbGetGameFlag(4));
    EXPECT_EQ(out(1), 4);
    // Still 4 and not 7: the add of 3 is ignored without a game script, while the read by opcode
    // 1531 works.
    EXPECT_EQ(dbGetStone(2), 4);
    EXPECT_EQ(out(2), 0);
    EXPECT_EQ(progTestFlag(5000), 0);
    EXPECT_TRUE(store.queued.empty()) << "achievement 40 does not exist";
    // The title of 300 letters is cut to 255.
    EXPECT_EQ(std::string(dbGetSaveDataGame()->chapterTitle), std::string(255, 'T'));
    EXPECT_EQ(out(3), 4);
}
