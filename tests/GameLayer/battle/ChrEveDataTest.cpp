// The action-sequence loader: the command record, the file names, PATCH
// before GAME, the size limit, cut and missing files, a failing read, a read
// that never completes, and the zero fill that makes a file end at its own
// data.
#include "ChrEveTestSupport.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"

using namespace chrevetest;
using testsupport::ArchiveFile;
using testsupport::SeqCommand;
using testsupport::sequenceFile;

namespace {

// 2999 commands: a sound at the start, nothing, then the end.
std::vector<std::uint8_t> fullFile()
{
    // 2999 records of 40 bytes make 119960 bytes, the largest size that still plays. The filler
    // does nothing at frame 0, so the player has to walk the whole file to reach the end command
    // in the last record.
    std::vector<SeqCommand> commands(2999, SeqCommand{0, 2, {}});
    commands.front() = {0, 94, {5}};
    commands.back() = {0, 0, {}};
    return sequenceFile(commands);
}

// The sound number marks the file: whatever lands in port.effects tells which copy was played.
std::vector<std::uint8_t> soundThenEnd(float sound) { return sequenceFile({{0, 94, {sound}}, {1, 0, {}}}); }

// The leading number of an entry is its archive: 5 is the one read as PATCH, 2 the one read as
// GAME. both.dat lies in both with different sounds, so the sound heard shows which archive won.
const std::vector<ArchiveFile>& files()
{
    static const std::vector<ArchiveFile> list = [] {
        std::vector<ArchiveFile> f;
        f.push_back({2, inFolder("Dun/full.dat"), fullFile()});
        // Each of the 3000 records plays sound 6, so even a partly played file would show up in
        // port.effects.
        f.push_back({2, inFolder("Dun/toolarge.dat"), sequenceFile(std::vector<SeqCommand>(3000, {0, 94, {6}}))});
        f.push_back({2, inFolder("Dun/both.dat"), soundThenEnd(1)});
        f.push_back({5, inFolder("Dun/both.dat"), soundThenEnd(2)});
        f.push_back({5, inFolder("Dun/patchonly.dat"), soundThenEnd(3)});
        // One whole command and the first 12 bytes of a second.
        std::vector<std::uint8_t> cut = sequenceFile({{0, 94, {7}}, {1, 94, {8, 9, 9, 9}}});
        // Twelve bytes reach through the frame, the opcode and the first parameter. Sound 8
        // survives the cut, while the three 9s behind it are lost.
        cut.resize(40 + 12);
        f.push_back({2, inFolder("Dun/cut.dat"), cut});
        // This file is four records longer than 02011.dat, so anything left of it in the buffer
        // would be heard as 11, 12 or 13 after sound 99.
        f.push_back({2, inFolder("skill_pc02/02010.dat"),
                     sequenceFile({{0, 94, {10}}, {1, 94, {11}}, {2, 94, {12}}, {3, 94, {13}}, {4, 0, {}}})});
        // No end command: the zero fill behind the data ends it.
        f.push_back({2, inFolder("skill_pc02/02011.dat"), sequenceFile({{0, 94, {99}}})});
        return f;
    }();
    return list;
}

// Mounts the test archives for each test and keeps one request that play() fills, so a test can
// still read its state after the sequence has run.
class ChrEveLoad : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        ASSERT_TRUE(mountSequenceArchives(files()).mounted);
        // A generous limit for ordinary loads; the tests about failing or stuck reads set a lower
        // one themselves.
        chrEveSetLoadTimeout(10'000'000);
    }
    void TearDown() override
    {
        // The loader has to be joined before the base fixture is taken down, or a load a test left
        // behind could still be running during the teardown.
        chrEveBufferJoin(chrEveGetBuffer());
        SequenceTest::TearDown();
    }

    // Requests the file and runs frames until the request is done.
    bool play(const char* name)
    {
        request = ChrEveRequest{};
        // A result of 0 means that no load was started. The request must then be done already, so
        // no frames are run for it.
        if (chrEveSeqRequest(&request, name, nullptr, 1) == 0)
            return request.done == 1;
        return framesUntil([&] { return request.done == 1; }, 20000, &request);
    }

    ChrEveRequest request;
};

} // namespace

// One record is 40 bytes: a signed frame, an opcode and eight float parameters. Parameters used as
// integers go through chrEveInt.
TEST(ChrEveCommandRecord, FieldsAreReadLittleEndianAndIntegersTruncateTowardZero)
{
    const std::vector<std::uint8_t> bytes =
        sequenceFile({{-3, 105, {2.9f, -2.9f, 0.5f, -0.5f, 299.99f, 1.0f, 2.0f, 3.0f}}});
    ASSERT_EQ(bytes.size(), 40u);
    const ChrEveCommand c = chrEveReadCommand(bytes.data());
    EXPECT_EQ(c.frame, -3);
    EXPECT_EQ(c.opcode, 105u);
    EXPECT_FLOAT_EQ(c.p[7], 3.0f);
    struct Case {
        float value;
        int expected;
    };
    // Truncation toward zero gives -2 for -2.9, where rounding down would give -3. NaN and values
    // beyond the int range, such as 3e9, must answer 0, because a plain cast of them is undefined
    // in C++.
    for (Case t : {Case{c.p[0], 2}, Case{c.p[1], -2}, Case{c.p[2], 0}, Case{c.p[3], 0}, Case{c.p[4], 299},
                   Case{std::numeric_limits<float>::quiet_NaN(), 0}, Case{3e9f, 0}, Case{-3e9f, 0}})
        EXPECT_EQ(chrEveInt(t.value), t.expected) << t.value;
}

TEST(ChrEveNames, FloorAndBossFiles)
{
    runReset();
    // Floor names join a four-digit floor and a two-digit boss: floor 12 with boss 2 gives 001202.
    // Kind 5 overrides the boss index set here, so floor 3 gives 000306.
    runSetBossIndex(2);
    runSetDungeonKind(1);
    EXPECT_STREQ(chrEveFloorFile(12), "/vorlanth/ChrEventData/Dun/001202.dat");
    runSetDungeonKind(5);
    EXPECT_STREQ(chrEveFloorFile(3), "/vorlanth/ChrEventData/Dun/000306.dat") << "kind 5 names boss 6";
    EXPECT_STREQ(chrEveFloorDefaultFile(), "/vorlanth/ChrEventData/Dun/001000.dat");
    EXPECT_STREQ(chrEveFile049001(), "/vorlanth/ChrEventData/Dun/049001.dat");
    EXPECT_STREQ(chrEveFile049002(), "/vorlanth/ChrEventData/Dun/049002.dat");
    // Boss names start with the two-digit boss number: 3 followed by 999 gives 03999. The attack
    // file is named by the enemy's five-digit attack-sequence number instead.
    EXPECT_STREQ(chrEveBossIntroFile(3), "/vorlanth/ChrEventData/Boss/03999.dat");
    EXPECT_STREQ(chrEveBossFile990(4), "/vorlanth/ChrEventData/Boss/04990.dat");

    ENEMY_CHR enemy;
    EXPECT_EQ(chrEveBossAttackFile(&enemy), nullptr) << "attack-sequence number 0 names nothing";
    enemy.SetAttackSeq(7);
    EXPECT_STREQ(chrEveBossAttackFile(&enemy), "/vorlanth/ChrEventData/Boss/00007.dat");
    // The run state is global, so the boss index and dungeon kind set above are cleared for later
    // tests.
    runReset();
}

// Selector 1 takes the player's character id, 0 takes the guest's, and another value stands for
// itself; the result is then kept within 1 to 11. Character 3 with skill 45 gives
// skill_pc03/03045. Skip option 1 switches to the skillskip folder, except for skills 90 to 94,
// and option 2 gives no name at all.
TEST(ChrEveNames, SkillFilesBySelectorAndSkipOption)
{
    struct Case {
        int number, selector, playerId, guestId, skip;
        const char* expected; // null: no name
    };
    const Case cases[] = {
        {45, 1, 3, 0, 0, "/vorlanth/ChrEventData/skill_pc03/03045.dat"},
        {45, 0, 3, 0, 0, "/vorlanth/ChrEventData/skill_pc01/01045.dat"},  // guest 0 becomes 1
        {45, 0, 3, 15, 0, "/vorlanth/ChrEventData/skill_pc11/11045.dat"}, // above 11 becomes 11
        {45, 7, 3, 0, 0, "/vorlanth/ChrEventData/skill_pc07/07045.dat"},  // the selector itself
        {45, 40, 3, 0, 0, "/vorlanth/ChrEventData/skill_pc11/11045.dat"},
        {45, -4, 3, 0, 0, "/vorlanth/ChrEventData/skill_pc01/01045.dat"},
        {45, 1, 0, 0, 0, "/vorlanth/ChrEventData/skill_pc01/01045.dat"},
        {45, 1, 3, 0, 1, "/vorlanth/ChrEventData/skillskip/s01045.dat"},
        {92, 1, 3, 0, 1, "/vorlanth/ChrEventData/skill_pc03/03092.dat"}, // 90..94 keep their folder
        {94, 1, 3, 0, 1, "/vorlanth/ChrEventData/skill_pc03/03094.dat"},
        {95, 1, 3, 0, 1, "/vorlanth/ChrEventData/skillskip/s01095.dat"},
        {45, 1, 3, 0, 2, nullptr},
    };
    progReset();
    for (const Case& t : cases) {
        chrGetPlayer()->SetChrId(t.playerId);
        // Avatar slot 5 supplies the guest id that selector 0 reads.
        getOptAvatar(5)->chrId = t.guestId;
        progSetOption(6, t.skip);
        // The buffer starts non-empty, so the empty string expected for a refused name proves that
        // the builder cleared it.
        char name[128] = "x";
        const bool built = chrEveSkillFileName(name, sizeof name, t.number, t.selector);
        SCOPED_TRACE(testing::Message() << "number " << t.number << " selector " << t.selector << " skip " << t.skip);
        EXPECT_EQ(built, t.expected != nullptr);
        EXPECT_STREQ(name, t.expected != nullptr ? t.expected : "");
    }
    char small[20];
    EXPECT_FALSE(chrEveSkillFileName(small, sizeof small, 45, 1)) << "a name that does not fit";
    progReset();
}

TEST_F(ChrEveLoad, TheLargestFilePlaysAndOneRecordMoreIsRefused)
{
    // Taken before the load, because the count must be back at this value once the request is
    // done.
    const int liveBefore = threadLiveCount();
    ASSERT_TRUE(play("/vorlanth/ChrEventData/Dun/full.dat"));
    EXPECT_EQ(threadLiveCount(), liveBefore) << "the poll that found the file in joined its loader";
    EXPECT_EQ(chrEveGetBuffer()->size.load(), 119960u);
    EXPECT_EQ(port.effects, std::vector<int>{5});
    EXPECT_EQ(chrEveGetState(chrEveGetPlayer()), 1);

    port.effects.clear();
    // A refused file still completes its request, so play() succeeds; the refusal shows only in
    // the size of 0 and in the silence.
    ASSERT_TRUE(play("/vorlanth/ChrEventData/Dun/toolarge.dat"));
    EXPECT_EQ(chrEveGetBuffer()->size.load(), 0u);
    EXPECT_TRUE(port.effects.empty()) << "a file of 120000 bytes never plays";
    EXPECT_EQ(request.state, 0);
}

TEST_F(ChrEveLoad, PatchIsReadBeforeGameAndMissingNamesEndAtOnce)
{
    ASSERT_TRUE(play("/vorlanth/ChrEventData/Dun/both.dat"));
    ASSERT_TRUE(play("/vorlanth/ChrEventData/Dun/patchonly.dat"));
    EXPECT_EQ(port.effects, (std::vector<int>{2, 3}));

    // With no such file in either archive, the call returns 0 and marks the request done itself,
    // so the caller needs no frame to learn of it. A null name takes the same way out.
    request = ChrEveRequest{};
    EXPECT_EQ(chrEveSeqRequest(&request, "/vorlanth/ChrEventData/Dun/none.dat", nullptr, 0), 0);
    EXPECT_EQ(request.done, 1);
    EXPECT_EQ(request.state, 0);
    EXPECT_FALSE(chrEveFileExists(kArchiveGame, "/vorlanth/ChrEventData/Dun/none.dat"));
    EXPECT_TRUE(chrEveFileExists(kArchivePatch, "/vorlanth/ChrEventData/Dun/patchonly.dat"));
    EXPECT_FALSE(chrEveFileExists(kArchiveGame, "/vorlanth/ChrEventData/Dun/patchonly.dat"));
    EXPECT_FALSE(chrEveFileExists(kArchiveGame, nullptr));
    EXPECT_EQ(chrEveSeqRequest(&request, nullptr, nullptr, 0), 0);
    EXPECT_EQ(request.done, 1);
}

TEST_F(ChrEveLoad, ACutLastRecordIsReadAsFarAsItGoes)
{
    ASSERT_TRUE(play("/vorlanth/ChrEventData/Dun/cut.dat"));
    // The count rounds up: 52 bytes hold one whole record and a part of a second, which counts as
    // a command too.
    EXPECT_EQ(chrEveBufferGetCommandCount(chrEveGetBuffer()), 2);
    EXPECT_EQ(port.effects, (std::vector<int>{7, 8}));
    const ChrEveCommand& cut = chrEveBufferGetCommands(chrEveGetBuffer())[1];
    EXPECT_FLOAT_EQ(cut.p[1], 0.0f) << "the bytes past the file are zero";
}

TEST_F(ChrEveLoad, ASkillFileAfterALongerOneEndsAtItsOwnData)
{
    ChrEveLoadBuffer* buffer = chrEveGetBuffer();
    // Both skills go through the same buffer, the longer file first. The reset at the top is
    // required, since a complete load would otherwise be kept and skill 11 would not be read.
    for (int number : {10, 11}) {
        chrEveBufferReset(buffer);
        ASSERT_EQ(chrEveLoadSkill(buffer, number, 2), 1);
        ASSERT_TRUE(framesUntil([&] { return chrEveBufferGetLoaded(buffer) == 1; }));
        ASSERT_TRUE(chrEveBufferHasData(buffer));
        EXPECT_EQ(chrEveLoadSkill(buffer, number, 2), 1) << "a complete load stays until the buffer is reset";
        chrEveStart(chrEveGetPlayer(), chrEveBufferGetCommands(buffer), chrEveBufferGetCommandCount(buffer),
                    nullptr, 0);
        // The first sequence has to end before the next reset, because the player reads its
        // commands out of this buffer.
        ASSERT_TRUE(framesUntil([] { return chrEveGetState(chrEveGetPlayer()) == 1; }, 200));
    }
    EXPECT_EQ(port.effects, (std::vector<int>{10, 11, 12, 13, 99}))
        << "nothing of the longer file runs after the shorter one's command";
    chrEveBufferReset(buffer);
    EXPECT_EQ(chrEveLoadSkill(buffer, 12, 2), 0) << "no such file";
}

TEST_F(ChrEveLoad, AFailingReadEndsTheRequestWithoutPlaying)
{
    chrEveSetLoadTimeout(1'000'000);
    request = ChrEveRequest{};
    ASSERT_EQ(chrEveSeqRequest(&request, "/vorlanth/ChrEventData/Dun/patchonly.dat", nullptr, 1), 1);
    // The volume is cut while the load runs: its read (or its second size
    // query) fails, and the request still ends.
    const std::filesystem::path volume = mountSequenceArchives(files()).dir.path() / "PATCH00000.pac";
    // patchonly.dat lies in the PATCH volume alone, so no other archive can answer in place of the
    // cut one.
    std::filesystem::resize_file(volume, 16);
    ASSERT_TRUE(framesUntil([&] { return request.done == 1; }, 20000, &request));
    EXPECT_EQ(chrEveGetBuffer()->size.load(), 0u);
    EXPECT_TRUE(port.effects.empty());
    // loaded says that the load is over, not that it succeeded; a failure is told by the size of 0
    // beside it.
    EXPECT_EQ(chrEveGetBuffer()->loaded.load(), 1);
}

TEST_F(ChrEveLoad, AReadThatNeverCompletesTimesOutAndTheNextLoadWorks)
{
    // A short limit, so the loader gives up by itself while the test waits without running a
    // frame.
    chrEveSetLoadTimeout(50'000);
    request = ChrEveRequest{};
    ASSERT_EQ(chrEveSeqRequest(&request, "/vorlanth/ChrEventData/Dun/both.dat", nullptr, 1), 1);
    // No pump: the file layer never hands the completion over.
    ASSERT_TRUE(testsupport::waitFor([] { return chrEveBufferGetLoaded(chrEveGetBuffer()) == 1; }, 10));
    EXPECT_EQ(chrEveGetBuffer()->size.load(), 0u);
    // The timeout ends only the load. The request is marked done by the frames that follow, which
    // find the buffer finished but empty.
    ASSERT_TRUE(framesUntil([&] { return request.done == 1; }, 100, &request));
    EXPECT_TRUE(port.effects.empty());

    // The long limit must be back before the next load, which would otherwise be held to the short
    // one.
    chrEveSetLoadTimeout(10'000'000);
    ASSERT_TRUE(play("/vorlanth/ChrEventData/Dun/cut.dat"));
    EXPECT_EQ(port.effects, (std::vector<int>{7, 8})) << "the late answer of the first load changed nothing";
}
