// The event scene's characters without the booted game: the hub's character
// manager on the task tree alone, opcodes 3100 and 3105 called as the script
// machine calls them, and the MA work player loading animations from an MA
// archive of the test's own. Nothing draws here (no graphics device, so no
// picture or layer texture loads): pictures count as loaded at once and
// animations as soon as their MA file has been built.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "AdvGameArchive.h"
#include "AdvOpcodeCall.h"
#include "GameLayer/adv/AdvBin.h"
#include "RecordingManagers.h"
#include "GameLayer/adv/AdvChara.h"
#include "GameLayer/adv/AdvIcon.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvSe.h"
#include "GameLayer/adv/MaWorkPlayer.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"
#include "support/MaWriter.h"
#include "support/PackFixtures.h"
#include "support/RecordTableWriter.h"
#include "support/RequestEventArchive.h"
#include "support/TestSupport.h"

namespace {

using advtest::AdvOpcodeCall;

// An MA file of one quad per texture entry, the entries named as given.
std::vector<std::uint8_t> charaMa(const std::vector<std::string>& names)
{
    // Group i draws texture i through one layer, so a name's position in the list is also the
    // layer number that a player's numberMap holds for it.
    testsupport::MaPlan plan;
    for (std::size_t i = 0; i < names.size(); ++i) {
        plan.textures.push_back({64, 64});
        plan.textureNames.push_back(names[i]);
        testsupport::MaGroupPlan group;
        group.texture = static_cast<std::uint32_t>(i);
        group.layers.push_back(testsupport::maGridLayer(1, 1));
        plan.groups.push_back(group);
    }
    return testsupport::buildMa(plan);
}

// Characters 1, 2 and 3 (body 1), character 1's body 2, and a broken one (3, body 2).
const char* const kCharaMaFiles[] = {"/MA/S/010001/main.MA", "/MA/S/020001/main.MA", "/MA/S/030001/main.MA",
                                     "/MA/S/030002/main.MA", "/MA/S/010002/main.MA"};
// The last two digits are the face and the digits before them the body: 1000205 is character 1,
// body 2, face 5, and its file lies under /MA/S/010002. The three constants are face 1 of body 1.
constexpr std::int32_t kPoseOne = 1000101, kPoseTwo = 2000101, kPoseThree = 3000101;

// Holds a scene still and drives it by hand: a test calls an opcode as the script would, then
// frame() lets files and tasks move on by one step. Each test gets a new hub, so characters do not
// carry over.
class AdvChara : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GameMemory::init();
        TaskRoots::init();
        // Both statics matter because AdvTalkPlayer inherits this set-up and runs it again for its
        // own suite: the archive is written and mounted once, and its folder outlives both suites.
        static testsupport::TempDir folder;
        static const bool mounted = [] {
            if (!advtest::mountAdvGameArchive())
                return false;
            const std::vector<std::uint8_t> ma = charaMa({"body.png", "000001.png", "000002.png"});
            // The first 100 bytes of a good file: it can be found and read but not built, unlike a
            // pose whose folder is missing altogether.
            std::vector<std::uint8_t> broken(ma.begin(), ma.begin() + 100);
            testsupport::writeArchive(folder.path(), "MA",
                                      {{kCharaMaFiles[0], ma}, {kCharaMaFiles[1], ma}, {kCharaMaFiles[2], ma},
                                       {kCharaMaFiles[3], broken}, {kCharaMaFiles[4], ma}, {"/MA/plain/main.MA", ma}});
            return fsoEntryArchive(kArchiveMa, (folder.path() / "MA.cpk").string().c_str(), nullptr, 0, 0);
        }();
        ASSERT_TRUE(mounted);
    }
    void SetUp() override
    {
        advInit();
        // Clears what an earlier test may have left, so the part and hub below start from nothing.
        endScene();
        // A scene held in its running state, and the hub ready (no font or texture reach it here).
        ADV_PART* part = advPartCreate();
        ASSERT_NE(part, nullptr);
        // With its task deactivated the part does not step through its own states, so the running
        // state is written by hand and stays.
        TaskRoots::manager->deactivateTask(part->task);
        part->state = kAdvPartRunning;
        AdvResource(nullptr);
        for (int i = 0; i < 3 && !advResourceReady(); ++i)
            frame();
        ASSERT_TRUE(advResourceReady());
    }
    void TearDown() override { endScene(); }

    static void frame()
    {
        // Files come first, so a load that finishes in this frame is already visible to the tasks
        // run after it.
        testsupport::pumpFiles();
        TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
    }
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    static void endScene()
    {
        // There may be no part yet, as when SetUp calls this. The closing pass runs the task tree
        // after the kills but does not pump files.
        if (ADV_PART* part = advGetPart())
            TaskRoots::manager->killTask(part->task);
        advCloseResource();
        TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
    }
    static void skipping(bool on)
    {
        if (on)
            advGetPart()->sceneFlags |= kAdvSceneSkip;
        else
            advGetPart()->sceneFlags &= ~kAdvSceneSkip;
    }
    // Opcode 3100 run to its end, one call a frame; the frames it took.
    int charaUntilDone(std::vector<advtest::AdvArg> args, int limit = 600)
    {
        // The instruction is set once and called again while the opcode yields. A result of 1
        // means the first call finished, 2 that one frame passed in between, and -1 that the limit
        // ran out.
        call_.instruction(args);
        for (int n = 1; n <= limit; ++n) {
            if (call_.call(3100) == kStcm2Advance)
                return n;
            frame();
        }
        return -1;
    }
    // Finds characters that are not leaving; advCharaFind(id, true) finds the leaving ones.
    static ADV_CHARA* onStage(std::int32_t id) { return advCharaFind(id); }

    AdvOpcodeCall call_;
};

TEST_F(AdvChara, ShowSlidesFromTheEntranceToTheSlotInAQuarterSecondOrAtOnceWhileSkipping)
{
    // The entrance's last digit gives the side, 1 for x 0 and 2 for x 1920, and its hundreds digit
    // the height: 201 starts at y 1080, 102 at y -1080. Entrance 3 starts in the slot itself and
    // just fades. With entrance 0 or while skipping, the start values are not compared, since the
    // character stands at endX at once.
    struct Case {
        std::int32_t slot, entrance;
        bool skip;
        float startX, startY, endX;
    } cases[] = {
        {1, 201, false, 0.0f, 1080.0f, 600.0f},
        {2, 102, false, 1920.0f, -1080.0f, 1320.0f},
        {0, 0, false, 960.0f, 0.0f, 960.0f},
        {5, 201, true, 240.0f, 0.0f, 240.0f},
        {25, 3, false, 960.0f, 0.0f, 960.0f},
    };
    std::int32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " entrance " << c.entrance);
        skipping(c.skip);
        // Command 0 inserts a character: the third value is the kind, 0 for a picture and 1 for an
        // animation, and the fourth its number or pose code.
        ASSERT_EQ(call_.run(3100, {id, 0, 0, 7}), kStcm2Advance);
        ADV_CHARA* chara = onStage(id);
        ASSERT_NE(chara, nullptr);
        EXPECT_EQ(chara->phase, kAdvCharaCreated);
        EXPECT_EQ((chara->flags & kAdvCharaShown), 0) << "drawn only once shown";
        const int calls = charaUntilDone({id, 1, c.slot, c.entrance});
        EXPECT_GE(calls, 2) << "again until it has loaded";
        EXPECT_LE(calls, 6);
        EXPECT_NE((chara->flags & kAdvCharaShown), 0);
        if (c.skip || c.entrance == 0) {
            EXPECT_EQ(chara->x.current, c.endX);
            EXPECT_EQ(chara->y.current, 0.0f);
            EXPECT_EQ(chara->opacity.current, 1.0f);
        } else {
            EXPECT_EQ(chara->x.current, c.startX);
            EXPECT_EQ(chara->y.current, c.startY);
            EXPECT_TRUE(advCharaBusy()) << "busy while it slides";
            // A quarter second is 15 frames at 60 a second: after 14 the fade is still short of 1,
            // and the next frame lands on the slot.
            frames(14);
            EXPECT_LT(chara->opacity.current, 1.0f);
            frame();
            EXPECT_FLOAT_EQ(chara->x.current, c.endX);
            EXPECT_FLOAT_EQ(chara->y.current, 0.0f);
            EXPECT_FLOAT_EQ(chara->opacity.current, 1.0f);
        }
        frame();
        EXPECT_FALSE(advCharaBusy());
        // Characters of earlier cases stay on stage, so each case needs a new id; a used one would
        // not be inserted again.
        ++id;
    }
    skipping(false);
}

TEST_F(AdvChara, InsertedCharactersLoadStrictlyOneAfterAnotherAndAnIdOnStageIsNotInsertedTwice)
{
    ASSERT_EQ(call_.run(3100, {1, 0, 1, kPoseOne}), kStcm2Advance);
    ASSERT_EQ(call_.run(3100, {2, 0, 1, kPoseTwo}), kStcm2Advance);
    ASSERT_EQ(call_.run(3100, {3, 0, 1, kPoseThree}), kStcm2Advance);
    // An insert under a used id still completes, so a script goes on, but the count stays 3.
    ASSERT_EQ(call_.run(3100, {1, 0, 0, 5}), kStcm2Advance);
    ASSERT_EQ(advCharaCount(), 3);
    EXPECT_EQ(onStage(1)->kind, kAdvCharaAnimation) << "the picture with the same id was not inserted";

    std::vector<std::int32_t> order;
    for (int f = 0; f < 60 && order.size() < 3; ++f) {
        frame();
        int loading = 0;
        for (int i = 0; i < advCharaCount(); ++i) {
            const ADV_CHARA* c = advCharaAt(i);
            // Relies on the order of the phase constants: the range runs from the start of a load
            // to the end of the fade-in, and at most one character may be inside it.
            loading += c->phase >= kAdvCharaStartLoading && c->phase <= kAdvCharaFadingIn ? 1 : 0;
            if (c->phase == kAdvCharaOnStage && std::find(order.begin(), order.end(), c->id) == order.end())
                order.push_back(c->id);
        }
        EXPECT_LE(loading, 1) << "frame " << f;
    }
    EXPECT_EQ(order, (std::vector<std::int32_t>{1, 2, 3}));
    for (std::int32_t id : {1, 2, 3}) {
        const ADV_CHARA* chara = onStage(id);
        EXPECT_EQ(chara->animState, kAdvAnimRunning);
        EXPECT_EQ(chara->faceKey, 1) << "the pose's face";
        // charaMa was given 000001.png and 000002.png at positions 1 and 2, so here number n maps
        // to layer n.
        EXPECT_EQ(chara->player.numberMap[1], 1);
        EXPECT_EQ(chara->player.numberMap[2], 2);
    }
}

TEST_F(AdvChara, AnAnimationWithoutAFileOrWithABrokenOneCountsAsLoadedAndIsNeverDrawn)
{
    ASSERT_EQ(call_.run(3100, {1, 0, 1, 9000101}), kStcm2Advance); // no such folder
    ASSERT_EQ(call_.run(3100, {2, 0, 1, 3000201}), kStcm2Advance); // a file that fails its checks
    ASSERT_EQ(call_.run(3100, {3, 0, 1, kPoseOne}), kStcm2Advance);
    // A failed animation has to give up its loading turn; if it kept it, the third would never
    // load and the result would be -1.
    EXPECT_GT(charaUntilDone({3, 1, 0, 0}), 0) << "the third still gets its turn";
    EXPECT_EQ(onStage(1)->animState, kAdvAnimFailed);
    EXPECT_EQ(onStage(2)->animState, kAdvAnimFailed);
    EXPECT_EQ(onStage(2)->player.instance, nullptr);
    EXPECT_EQ(onStage(3)->animState, kAdvAnimRunning);
    frame();
    EXPECT_FALSE(advCharaBusy());
}

TEST_F(AdvChara, FlagsCommandsSetClearOrReplaceTheBitsOfOneOrEveryCharacter)
{
    for (std::int32_t id : {1, 2})
        ASSERT_EQ(call_.run(3100, {id, 0, 0, 1}), kStcm2Advance);
    // The cases build on each other. Mode 1 sets bits, -1 clears them and 0 replaces the whole
    // value: character 1 goes to 0x9, to 0xD with 0x4 added, to 0x5 with 0x8 cleared, and to 0x2
    // when replaced. Id -1 means every character, and the unknown id 7 changes none.
    struct Case {
        std::int32_t id, bits, mode;
        std::uint8_t one, two;
    } cases[] = {
        {1, 0x1 | 0x8, 1, 0x9, 0x0},
        {-1, 0x4, 1, 0xD, 0x4},
        {1, 0x8, -1, 0x5, 0x4},
        {1, 0x2, 0, 0x2, 0x4},
        {-1, 0x0, 0, 0x0, 0x0},
        {7, 0x1, 1, 0x0, 0x0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " bits " << c.bits << " mode " << c.mode);
        EXPECT_EQ(call_.run(3100, {c.id, 10, c.bits, c.mode}), kStcm2Advance);
        EXPECT_EQ(onStage(1)->flags, c.one);
        EXPECT_EQ(onStage(2)->flags, c.two);
    }
}

TEST_F(AdvChara, EveryCharacterCommandCompletesWithTheLastCharacterInChildOrder)
{
    // Without the manager: done at once.
    EXPECT_EQ(call_.run(3105, {1, 0, 0}), kStcm2Advance) << "no characters";
    ASSERT_EQ(call_.run(3100, {1, 0, 1, kPoseOne}), kStcm2Advance);
    ASSERT_EQ(call_.run(3100, {2, 0, 0, 4}), kStcm2Advance);
    // Loads run one at a time, so at the moment the first is loading, the second must still be
    // waiting in its created phase.
    for (int i = 0; i < 5 && onStage(1)->phase != kAdvCharaLoading; ++i)
        frame();
    ASSERT_EQ(onStage(1)->phase, kAdvCharaLoading);
    ASSERT_EQ(onStage(2)->phase, kAdvCharaCreated);
    // Opcode 3105 has no id, so the command comes first: this shows every character at slot 0 with
    // entrance 0.
    call_.instruction({1, 0, 0});
    EXPECT_EQ(call_.call(3105), kStcm2Yield) << "the last one has not loaded";
    frames(2);
    ASSERT_EQ(onStage(2)->phase, kAdvCharaCreated) << "still waiting its turn";
    int calls = 1;
    while (call_.call(3105) != kStcm2Advance && calls < 60) {
        frame();
        ++calls;
    }
    EXPECT_NE((onStage(2)->flags & kAdvCharaShown), 0);

    // Colour, scale, opacity and position ramps of every character.
    EXPECT_EQ(call_.run(3105, {131, 255, 128, -5, 0, 0.0f}), kStcm2Advance);
    EXPECT_EQ(call_.run(3105, {120, 0, 0, 0, 0, 3.0f, 0.0f}), kStcm2Advance);
    EXPECT_EQ(call_.run(3105, {100, 2, 0, 0, 0, 0.0f, 0.5f}), kStcm2Advance);
    for (std::int32_t id : {1, 2}) {
        const ADV_CHARA* chara = onStage(id);
        EXPECT_EQ(chara->red.current, 1.0f);
        EXPECT_NEAR(chara->green.current, 128.0f / 255.0f, 1e-6);
        EXPECT_EQ(chara->blue.current, 0.0f);
        EXPECT_EQ(chara->scale.current, 1.5f);
        EXPECT_EQ(chara->x.target, 1320.0f);
        EXPECT_EQ(chara->lean, 0.35f);
        EXPECT_FLOAT_EQ(chara->leanRamp.current, -0.35f) << "the lean ramps from old minus new";
    }
    EXPECT_TRUE(advCharaBusy());
    // Half a second is 30 frames; the extra one leaves room for the ramps to be seen as ended.
    frames(31);
    EXPECT_FALSE(advCharaBusy());
}

TEST_F(AdvChara, HideWaitsAFrameThenLeavesOverAQuarterSecondOrEveryCharacterLeavesAtOnce)
{
    for (std::int32_t id : {1, 2, 3}) {
        ASSERT_EQ(call_.run(3100, {id, 0, 0, 1}), kStcm2Advance);
        ASSERT_GT(charaUntilDone({id, 1, 1, 0}), 0);
    }
    // One leaves to the right and down.
    EXPECT_EQ(charaUntilDone({1, -1, 202}), 2) << "the first frame removes its effects";
    EXPECT_EQ(onStage(1), nullptr) << "a leaving character is found only among the leaving";
    ADV_CHARA* leaving = advCharaFind(1, true);
    ASSERT_NE(leaving, nullptr);
    EXPECT_EQ(leaving->phase, kAdvCharaLeaving);
    EXPECT_EQ(leaving->x.target, 1920.0f);
    EXPECT_EQ(leaving->y.target, 1080.0f);
    EXPECT_TRUE(advCharaBusy());
    frames(16);
    EXPECT_EQ(advCharaFind(1, true), nullptr) << "ended once its ramps arrived";
    EXPECT_EQ(advCharaCount(), 2);

    // Exit 0 ends at once; a negative id makes the rest leave together.
    EXPECT_EQ(charaUntilDone({2, -1, 0}), 2);
    // Exit 0 has no ramp to wait for, so the count has dropped by the time the opcode completes.
    EXPECT_EQ(advCharaCount(), 1);
    EXPECT_EQ(charaUntilDone({-1, -1, 5}), 2);
    // A leaving character still counts until its ramps end. Its target is 600, the place of slot
    // 1, so it does not slide away.
    EXPECT_EQ(advCharaCount(), 1);
    EXPECT_EQ(advCharaAt(0)->phase, kAdvCharaLeaving);
    EXPECT_EQ(advCharaAt(0)->x.target, 600.0f) << "every character leaves with exit 0";
    frames(16);
    EXPECT_EQ(advCharaCount(), 0);
    EXPECT_EQ(charaUntilDone({9, -1, 1}), 2) << "a missing character: done";
}

TEST_F(AdvChara, APoseChangeOfAnotherBodyLoadsTheNewPoseWhereTheOldOneStoodAndEndsTheOld)
{
    ASSERT_EQ(call_.run(3100, {1, 0, 1, kPoseThree}), kStcm2Advance);
    // Slot 2 puts the character at x 1320, which the new pose has to take over further down.
    ASSERT_GT(charaUntilDone({1, 1, 2, 0}), 0);
    ASSERT_EQ(call_.run(3100, {1, 120, 0, 0, 0, 0, 2.0f, 0.0f}), kStcm2Advance);
    frame();

    // The same code, 0 or a negative one change nothing; the same body changes the face alone.
    for (std::int32_t code : {kPoseThree, 0, -1})
        EXPECT_EQ(call_.run(3100, {1, 500, code}), kStcm2Advance);
    // 3000102 is body 1 again with face 2, so nothing is loaded: the face changes and the stored
    // pose code stays as it was.
    EXPECT_EQ(call_.run(3100, {1, 500, 3000102}), kStcm2Advance);
    EXPECT_EQ(advCharaCount(), 1);
    EXPECT_EQ(onStage(1)->faceKey, 2);
    EXPECT_EQ(onStage(1)->poseCode, kPoseThree);

    // Another body: a new character, the old one frozen until the new one has loaded.
    const ADV_CHARA* old = onStage(1);
    // From this call on two characters share id 1: the plain lookup gives the new one, the lookup
    // for leaving ones the old.
    call_.instruction({1, 500, 1000205});
    EXPECT_EQ(call_.call(3100), kStcm2Yield);
    ASSERT_EQ(advCharaCount(), 2);
    EXPECT_NE((old->flags & kAdvCharaFrozen), 0);
    EXPECT_EQ(advCharaFind(1, true), old) << "the old one is first in child order";
    const ADV_CHARA* next = onStage(1);
    ASSERT_NE(next, old);
    EXPECT_EQ(next->poseCode, 1000205);
    int calls = 1;
    while (call_.call(3100) != kStcm2Advance && calls < 60) {
        frame();
        ++calls;
    }
    EXPECT_GE(calls, 3);
    // The old character ends in this frame, so the pointer old must not be read any more, and the
    // new one is looked up again.
    frame();
    ASSERT_EQ(advCharaCount(), 1) << "the old pose has ended";
    next = onStage(1);
    EXPECT_EQ(next->animState, kAdvAnimRunning);
    EXPECT_EQ(next->x.current, 1320.0f);
    EXPECT_EQ(next->scale.current, 1.0f);
    EXPECT_EQ(next->opacity.current, 1.0f);
    EXPECT_NE((next->flags & kAdvCharaShown), 0);
    EXPECT_EQ(next->faceKey, 5);
    EXPECT_EQ((next->flags & kAdvCharaFrozen), 0);
}

// Without the multimedia layer no cue sheet installs: the sheet loaded from
// file counts as failed, so neither its load nor a player waits for it.
TEST_F(AdvChara, ASheetThatFailsToInstallEndsTheLoadsWaitAndItsPlayers)
{
    using advtest::NoArg;
    call_.instruction({10100, 0, advtest::kAdvTestSheet, NoArg{}, 1});
    // The first call makes the entry and yields. Later calls wait for its load, and a failed load
    // has to end that wait too, or the loop below would reach 100.
    ASSERT_EQ(call_.call(3030), kStcm2Yield);
    AdvSeEntry* entry = advSeFindEntry(advtest::kAdvTestSheet);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(TaskRoots::manager->getTaskName(entry->task), "AdvSe_255_3_1");
    int calls = 1;
    while (call_.call(3030) != kStcm2Advance && calls < 100) {
        frame();
        ++calls;
    }
    EXPECT_LT(calls, 100) << "the load ended";
    EXPECT_TRUE(entry->failed);
    // Command 20000 starts a player even on a failed sheet; 30000 waits for that player, so it
    // yields until the player's task has run and ended.
    EXPECT_EQ(call_.run(3030, {20000, 0, advtest::kAdvTestSheet, 9}), kStcm2Advance);
    EXPECT_EQ(call_.run(3030, {30000, 0, advtest::kAdvTestSheet}), kStcm2Yield) << "the player has no sound yet";
    frames(2); // a task made between two frames runs from the second
    EXPECT_EQ(call_.run(3030, {30000, 0, advtest::kAdvTestSheet}), kStcm2Advance) << "the player ended";
    // Players are children of the sheet's task, so none may be left once the wait is over.
    EXPECT_EQ(TaskRoots::manager->getChildCount(entry->task), 0);
    // A script number is never taken for a sound handle.
    EXPECT_EQ(call_.run(3030, {30000, 12345, 0}), kStcm2Advance);
    EXPECT_EQ(call_.run(3030, {40000, 12345, 0}), kStcm2Advance);
    EXPECT_EQ(call_.run(3030, {50000, 0, advtest::kAdvTestSheet}), kStcm2Advance);
    EXPECT_EQ(advSeFindEntry(advtest::kAdvTestSheet), nullptr);
    advCloseResource();
    EXPECT_EQ(call_.run(3030, {10100, 0, advtest::kAdvTestSheet}), kStcm2Advance) << "no manager: done";
}

TEST_F(AdvChara, CommandsOnAMissingCharacterOrWithoutTheManagerAreDone)
{
    // A yield here would keep a script waiting for a character that is not there, so each command
    // has to complete on its first call.
    for (std::int32_t command : {1, 2, 3, 100, 101, 140, 300, 400, 500, 600, 999})
        EXPECT_EQ(call_.run(3100, {42, command, 1, 1}), kStcm2Advance) << command;
    advCloseResource();
    EXPECT_EQ(call_.run(3100, {1, 0, 0, 1}), kStcm2Advance);
    EXPECT_EQ(call_.run(3105, {1, 0, 0}), kStcm2Advance);
    EXPECT_EQ(advCharaCount(), 0);
}

TEST_F(AdvChara, TheModeIndicatorShowsNothingBeforeTheHubHandsItThePartsTexture)
{
    AdvIconWork* icon = advIconWork();
    ASSERT_NE(icon, nullptr);
    AdvManagers& managers = advManagers();
    managers.setIndicator(kAdvIconSkip);
    EXPECT_EQ(icon->mode, kAdvIconSkip);
    EXPECT_EQ(icon->sprite.texture, nullptr) << "no parts texture yet";

    GptTexture parts;
    parts.low.width = 2560;
    parts.low.height = 1136;
    managers.hubReady(&parts);
    // The mode is set once more because the earlier call had no texture to give the sprite.
    managers.setIndicator(kAdvIconSkip);
    EXPECT_EQ(icon->sprite.texture, &parts);
    EXPECT_EQ(icon->sprite.width, 623.0f);
    managers.setIndicator(kAdvIconAuto);
    EXPECT_EQ(icon->kind, kAdvIconAuto) << "auto replaces skip";
    managers.setIndicator(kAdvIconNone);
    EXPECT_EQ(icon->sprite.texture, nullptr) << "the mode reset removes it";
    EXPECT_EQ(icon->mode, kAdvIconNone);
    // parts is a local variable, so the managers must let go of it before the test returns.
    managers.hubReady(nullptr);
}

// ---- the talk player ------------------------------------------------------------------------------

struct PlayedLine {
    // Some values have a meaning of their own: frontFlag -1 skips bringing the speaker forward,
    // poseCode 0 asks for no new pose, faceNo -1 keeps the face shown while 0 removes it, and an
    // empty name removes the plate.
    std::int32_t key, charaKey, poseCode, frontFlag, expressionCode;
    const char* name;
    std::int32_t faceNo, voiceNo;
    const char* text;
};

std::vector<std::uint8_t> playerTable(const std::vector<PlayedLine>& lines)
{
    testsupport::RecordTableWriter w(false, kAdvTalkRecordSize);
    // The columns have to match the offsets written below: 32-bit numbers here, then the two
    // strings, name at 20 and text at 32.
    for (std::uint16_t offset : {0, 4, 8, 12, 16, 24, 28})
        w.field(testsupport::RecordTableWriter::kType32, offset);
    w.field(testsupport::RecordTableWriter::kTypeString, 20).field(testsupport::RecordTableWriter::kTypeString, 32);
    for (const PlayedLine& line : lines) {
        auto record = w.record();
        record.s32(0, line.key).s32(4, line.charaKey).s32(8, line.poseCode).s32(12, line.frontFlag);
        record.s32(16, line.expressionCode).s32(24, line.faceNo).s32(28, line.voiceNo);
        record.string(20, line.name).string(32, line.text);
    }
    return w.buildGbn();
}

// Adds talk data to the held scene and records what the talk player sends to the text window, so
// that tests can compare the calls and their order.
class AdvTalkPlayer : public AdvChara {
protected:
    void SetUp() override
    {
        AdvChara::SetUp();
        // An assertion that fails in the base set-up returns from that function alone, so the
        // failure is checked before the part is used.
        if (HasFatalFailure())
            return;
        // Records 20 and 40 differ in frontFlag, apart from key and text, which lets a test time
        // the front steps by themselves. Record 30 repeats the pose of record 10 with another
        // expression.
        table_ = playerTable({
            {10, 1, 1000205, 0, 3, "Rin", 5, 0, "First."},
            {20, 2, 0, -1, 0, "", -1, 0, "Second."},
            {30, 1, 1000205, -1, 4, "Rin", 0, 0, "Same pose, new face."},
            {40, 2, 0, 0, 0, "", -1, 0, "Fourth."},
        });
        // The talk data beside the scene's task, which the test keeps from running.
        ADV_PART* part = advGetPart();
        part->talkDataTask = AdvBin(nullptr, kArchiveScript, "");
        work_ = advBinGetWork(part->talkDataTask);
        ASSERT_NE(work_, nullptr);
        // The table is set up straight from table_, a member, so its bytes last as long as the
        // test.
        ASSERT_TRUE(setupGbinEventTalk(work_, table_.data(), static_cast<std::int64_t>(table_.size())));
    }
    void TearDown() override
    {
        // The data task was made without a parent, so it is killed here before the base ends the
        // scene. work_ is null when set-up stopped early.
        if (work_ != nullptr)
            TaskRoots::manager->killTask(work_->task);
        AdvChara::TearDown();
    }
    // Plays the record with 3020 200, the player closing the line once its
    // text window opens; the frames until the text showed and until done.
    std::pair<int, int> play(std::int32_t key)
    {
        // In the result, a first value of -1 means that no window opened, and a second of -1 that
        // the record did not finish within 120 calls.
        call_.instruction({200, 1, key, 0});
        int shown = -1;
        for (int n = 1; n <= 120; ++n) {
            if (call_.call(3020) == kStcm2Advance)
                return {shown, n};
            // Just the first opening is noted. Closing the window at once lets the talk player go
            // on, so the time measured holds no reading pause.
            if (managers_.talkPort.open && shown < 0) {
                shown = n;
                managers_.talkPort.open = false; // the player's advance
            }
            frame();
        }
        return {shown, -1};
    }

    advtest::RecordingManagers managers_;
    std::vector<std::uint8_t> table_;
    AdvBinWork* work_ = nullptr;
};

TEST_F(AdvTalkPlayer, ARecordChangesThePoseAndFaceBringsTheSpeakerForwardAndShowsItsLine)
{
    ASSERT_EQ(call_.run(3100, {1, 0, 1, kPoseOne}), kStcm2Advance);
    ASSERT_EQ(call_.run(3100, {2, 0, 0, 3}), kStcm2Advance);
    ASSERT_GT(charaUntilDone({1, 1, 1, 0}), 0);
    ASSERT_GT(charaUntilDone({2, 1, 2, 0}), 0);

    // Pose 1000205 is another body, so a second character with id 1 exists while it loads; the old
    // one must be gone when the opcode completes.
    ASSERT_GT(play(10).second, 0);
    ASSERT_EQ(advCharaCount(), 2) << "the old pose has ended";
    const ADV_CHARA* rin = advCharaFind(1);
    EXPECT_EQ(rin->poseCode, 1000205);
    EXPECT_EQ(rin->faceKey, 3) << "the expression after the pose's own face";
    EXPECT_EQ(rin->x.current, 600.0f);
    const std::vector<std::string> expected = {"face 5", "name Rin", "text First.", "clear voices"};
    EXPECT_EQ(managers_.talkPort.calls, expected);
    const AdvBacklogRecord* pushed = advBacklogRecord(0);
    ASSERT_NE(pushed, nullptr);
    EXPECT_STREQ(pushed->text, "First.");
    EXPECT_STREQ(pushed->name, "Rin");
    EXPECT_EQ(TaskRoots::manager->getChildCount(work_->task), 0) << "the player has ended";

    // frontFlag -1 skips the front steps: the line shows two frames earlier.
    managers_.talkPort.calls.clear();
    const int shownSecond = play(20).first;
    const int shownFourth = play(40).first;
    // Both records take the same path apart from the front steps, which therefore account for the
    // two calls between them.
    EXPECT_EQ(shownSecond + 2, shownFourth);
    EXPECT_GT(play(30).second, 0);
    EXPECT_EQ(managers_.talkPort.calls,
              (std::vector<std::string>{"name ", "text Second.", "clear voices", "name ", "text Fourth.",
                                        "clear voices", "remove face", "name Rin", "text Same pose, new face.",
                                        "clear voices"}))
        << "face -1 keeps the face; an empty name removes the plate";
    EXPECT_EQ(advCharaFind(1)->faceKey, 4);
    EXPECT_EQ(advCharaCount(), 2) << "the same pose changes nothing";

    // A key not in the table ends in its first run (a task made between two
    // frames runs from the second on).
    managers_.talkPort.calls.clear();
    // With no record there is nothing to show, so the text window must stay untouched.
    EXPECT_EQ(play(99).second, 3);
    EXPECT_TRUE(managers_.talkPort.calls.empty());
}

// ---- the MA work player -----------------------------------------------------------------------------

TEST(MaWorkPlayerNames, ALayersTextureFileIsItsNameWithATidExtension)
{
    // The last dot starts the extension, and a name without one has no file. The output holds 128
    // characters with its terminator: 123 + 4 + 1 = 128 fits, 124 + 4 + 1 = 129 does not. When the
    // function returns false, the output is an empty string.
    struct Case {
        std::string name;
        std::string file; // empty: none
    } cases[] = {
        {"000003.png", "000003.tid"},
        {"face.01.bmp", "face.01.tid"},
        {"noextension", ""},
        {"", ""},
        {std::string(123, 'a') + ".png", std::string(123, 'a') + ".tid"},
        {std::string(124, 'a') + ".png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[128];
        EXPECT_EQ(maWorkTextureFileName(c.name.data(), c.name.size(), out), !c.file.empty());
        EXPECT_EQ(std::string(out), c.file);
    }
}

TEST_F(AdvChara, ThePlayerMapsNumberedTexturesReportsReadyAndReleasesEverything)
{
    // Layer 5 reads 000003: map[3] = 5; numbers 0 and 20 leave the map alone.
    const std::vector<std::uint8_t> ma =
        charaMa({"body.png", "000000.png", "000020.png", "arm.png", "none", "000003.png"});
    MaWorkPlayer player;
    maWorkReset(&player);
    // The result is -1 for nothing requested, 0 while loading and 1 when ready; a file that cannot
    // be found leaves it at -1.
    EXPECT_EQ(maWorkReady(&player), -1) << "nothing requested";
    EXPECT_FALSE(maWorkLoadFile(&player, kArchiveMa, "/MA/missing/main.MA", 1));
    EXPECT_EQ(maWorkReady(&player), -1);

    ASSERT_TRUE(maWorkLoadFile(&player, kArchiveMa, "/MA/plain/main.MA", 1));
    EXPECT_EQ(maWorkReady(&player), 0) << "the file still loads";
    // The pump alone completes the load and builds the instance; no task has to run for it.
    testsupport::pumpFiles();
    ASSERT_NE(player.instance, nullptr);
    EXPECT_EQ(player.layerCount, 3);
    maWorkRelease(&player);

    // The same bytes as the player's own data, its textures from a folder.
    player.load.handle = nullptr;
    player.data = maFileOpen(ma.data(), ma.size(), "test");
    player.layerCount = 6;
    player.instance = maCreateInstance(player.data);
    maWorkLoadTextures(&player, kArchiveMa, "/MA/S/000001", 1);
    EXPECT_STREQ(player.folder, "/MA/S/000001");
    // Elements not listed are 0, so the loop also checks that no other number was mapped.
    const std::int32_t expected[kMaWorkLayers] = {0, 0, 0, 5};
    for (int n = 0; n < kMaWorkLayers; ++n)
        EXPECT_EQ(player.numberMap[n], expected[n]) << n;
    EXPECT_EQ(maWorkReady(&player), 1) << "no texture is pending";
    maWorkSetBodyAnimation(&player, 3);
    EXPECT_EQ(player.bodyAnimation, 3);
    EXPECT_EQ(maGetAnimation(player.instance), 3);
    maWorkSelectFaceKey(&player, 3);
    EXPECT_EQ(player.faceKey, 3);
    // Data and instance were made by the test but belong to the player now: release lets go of
    // both, and the test does not close them itself.
    maWorkRelease(&player);
    EXPECT_EQ(player.instance, nullptr);
    EXPECT_EQ(player.data, nullptr);
    EXPECT_EQ(player.numberMap[3], 0);
    EXPECT_EQ(maWorkReady(&player), -1);
}

TEST_F(AdvChara, APlayerReleasedWhileItsFileLoadsIsLeftAloneByTheLoadsEnd)
{
    MaWorkPlayer player;
    maWorkReset(&player);
    ASSERT_TRUE(maWorkLoadFile(&player, kArchiveMa, "/MA/plain/main.MA", 1));
    // The load is still under way here and completes in the pump below. Its end must not write to
    // the player, so the instance stays null and loadEnded stays 0.
    maWorkRelease(&player);
    testsupport::pumpFiles();
    EXPECT_EQ(player.instance, nullptr);
    EXPECT_EQ(player.loadEnded, 0);
    EXPECT_EQ(maWorkReady(&player), -1);
}

} // namespace
