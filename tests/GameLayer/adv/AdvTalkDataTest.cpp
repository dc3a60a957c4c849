// The event's talk data: tables checked before their records are read, the
// "AdvBin" task loading one from the SCRIPT archive, and opcode 3020 taking
// one from the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdvGameArchive.h"
#include "AdvOpcodeCall.h"
#include "GameLayer/adv/AdvBin.h"
#include "GameLayer/adv/AdvPart.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/PackFixtures.h"
#include "support/RecordTableWriter.h"
#include "support/ReportCapture.h"
#include "support/RequestEventArchive.h"
#include "support/TestSupport.h"

namespace {

using testsupport::RecordTableWriter;

// The fields the tests vary from record to record; talkTable fills in the rest with fixed values.
struct TalkLine {
    std::int32_t key;
    std::int32_t charaKey;
    const char* name; // null: no string
    const char* text;
};

// A talk table of the lines, each with pose 1000101, front 0, expression 3,
// face 5 and voice 100000 + key.
std::vector<std::uint8_t> talkTable(const std::vector<TalkLine>& lines, bool bigEndian = false,
                                    std::uint32_t recordSize = kAdvTalkRecordSize)
{
    // The offsets declared here stay the same whatever recordSize is, so a 40-byte table differs
    // from a good one by four unused bytes at the end of each record. That makes it a test of the
    // size check alone.
    RecordTableWriter w(bigEndian, recordSize);
    for (std::uint16_t offset : {0, 4, 8, 12, 16, 24, 28})
        w.field(RecordTableWriter::kType32, offset);
    w.field(RecordTableWriter::kTypeString, 20).field(RecordTableWriter::kTypeString, 32);
    for (const TalkLine& line : lines) {
        auto record = w.record();
        record.s32(0, line.key).s32(4, line.charaKey).s32(8, 1000101).s32(12, 0).s32(16, 3).s32(24, 5);
        // The voice follows from the key, so a lookup shows which key it read: key 10 gives voice
        // 100010.
        record.s32(28, 100000 + line.key);
        // An absent name is written as a field without a string, which the reader must hand back
        // as a null pointer and not as an empty text.
        if (line.name != nullptr)
            record.string(20, line.name);
        else
            record.noString(20);
        record.string(32, line.text);
    }
    return w.buildGbn();
}

const std::vector<TalkLine>& threeLines()
{
    // Key 10 appears twice and the keys are not in ascending order, so a lookup of 10 shows which
    // of two equal keys wins. The second line is the one without a name.
    static const std::vector<TalkLine> lines = {
        {10, 1, "Rin", "First line."}, {20, 2, nullptr, "Second line."}, {10, 3, "Kai", "Same key, later."}};
    return lines;
}

const char kTalkPath[] = "/EVENT/SCRIPT/DATA/0007.gbin";
// Stored in big-endian order: the file exists and loads, but its table is refused.
const char kBrokenTalkPath[] = "/EVENT/SCRIPT/DATA/0008.gbin";

// Shares one mounted SCRIPT archive between the tests and kills the tasks each test made, so that
// no holder or scene part is carried into the next.
class AdvTalkData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GameMemory::init();
        TaskRoots::init();
        // Both statics live until the program ends: the directory's object must outlast this
        // function because the mounted archive stays in use, and the mount runs once even if the
        // suite is set up again.
        static testsupport::TempDir scripts;
        static const bool mounted = [] {
            if (!advtest::mountAdvGameArchive())
                return false;
            testsupport::writeArchive(scripts.path(), "SCRIPT",
                                      {{kTalkPath, talkTable(threeLines())},
                                       {kBrokenTalkPath, talkTable(threeLines(), true)}});
            return fsoEntryArchive(kArchiveScript, (scripts.path() / "SCRIPT.cpk").string().c_str(), nullptr, 0, 0);
        }();
        ASSERT_TRUE(mounted);
    }
    void TearDown() override
    {
        for (Task* task : tasks_)
            TaskRoots::manager->killTask(task);
        // Only the script test makes a part. Its talk data holder is also in tasks_, so that
        // holder has already been killed above.
        if (ADV_PART* part = advGetPart())
            TaskRoots::manager->killTask(part->task);
        frame();
    }
    static void frame() { TaskRoots::manager->execute(nullptr, kTaskPhaseExecute); }
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    AdvBinWork* holder(std::int32_t archive, const char* path)
    {
        // The task is remembered before its work is looked up, so TearDown kills it even when a
        // test stops at a failed assertion.
        Task* task = AdvBin(nullptr, archive, path);
        tasks_.push_back(task);
        return advBinGetWork(task);
    }
    std::vector<Task*> tasks_;
};

TEST_F(AdvTalkData, OnlyLittleEndianTablesOfThirtySixByteRecordsFromTheStartAreTaken)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        bool taken;
        std::uint32_t records;
        // Text looked for in the report, null for no check. The "no footer" case ends in a line
        // break because the bare prefix would also match the Endian and Layout messages.
        const char* logged;
    } cases[] = {
        {"little-endian", talkTable(threeLines()), true, 3, nullptr},
        {"big-endian", talkTable(threeLines(), true), false, 0, "Err setupGbinEventTalk Endian"},
        {"no footer", std::vector<std::uint8_t>(100, 0), false, 0, "Err setupGbinEventTalk\n"},
        {"40-byte records", talkTable(threeLines(), false, 40), false, 0, "Err setupGbinEventTalk Layout"},
        {"empty table", talkTable({}), true, 0, nullptr},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ReportCapture capture;
        // A new holder for each case, so a count of 0 after a refusal cannot be confused with
        // records left by the case before.
        AdvBinWork* work = holder(kArchiveScript, "");
        ASSERT_NE(work, nullptr);
        EXPECT_EQ(setupGbinEventTalk(work, c.data.data(), static_cast<std::int64_t>(c.data.size())), c.taken);
        if (c.logged != nullptr) {
            EXPECT_NE(capture.text().find(c.logged), std::string::npos) << capture.text();
        }
        EXPECT_EQ(advBinRecordCount(work), c.records);
    }
    AdvBinWork* work = holder(kArchiveScript, "");
    // Kept in a local that outlives the lookups below, since the texts of a record can point into
    // the table itself.
    std::vector<std::uint8_t> table = talkTable(threeLines());
    // One bad argument per call: no data, no size, no holder. The same holder then takes a good
    // table, so a refused call leaves it usable.
    EXPECT_FALSE(setupGbinEventTalk(work, nullptr, 10));
    EXPECT_FALSE(setupGbinEventTalk(work, table.data(), 0));
    EXPECT_FALSE(setupGbinEventTalk(nullptr, table.data(), static_cast<std::int64_t>(table.size())));

    // The first record of a key, its texts resolved through the table.
    ASSERT_TRUE(setupGbinEventTalk(work, table.data(), static_cast<std::int64_t>(table.size())));
    AdvTalkRecord record{};
    ASSERT_TRUE(advBinFindRecord(work, 10, &record));
    // Records 0 and 2 both have key 10; character 1, not 3, tells that record 0 was returned.
    EXPECT_EQ(record.charaKey, 1);
    EXPECT_EQ(record.poseCode, 1000101);
    EXPECT_EQ(record.expressionCode, 3);
    EXPECT_EQ(record.faceNo, 5);
    EXPECT_EQ(record.voiceNo, 100010);
    EXPECT_STREQ(record.speakerName, "Rin");
    EXPECT_STREQ(record.text, "First line.");
    ASSERT_TRUE(advBinFindRecord(work, 20, &record));
    // The record still held "Rin" from the lookup before, so null here also shows that a lookup
    // overwrites the old name.
    EXPECT_EQ(record.speakerName, nullptr) << "no name";
    EXPECT_STREQ(record.text, "Second line.");
    EXPECT_FALSE(advBinFindRecord(work, 30, &record));
    EXPECT_FALSE(advBinFindRecord(nullptr, 10, &record));
}

TEST_F(AdvTalkData, TheHolderLoadsItsTableReportsReadyAndRunsWithoutOneWhenTheFileIsMissingOrRefused)
{
    AdvBinWork* loaded = holder(kArchiveScript, kTalkPath);
    AdvBinWork* broken = holder(kArchiveScript, kBrokenTalkPath);
    AdvBinWork* missing = holder(kArchiveScript, "/EVENT/SCRIPT/DATA/0099.gbin");
    AdvBinWork* none = holder(kArchiveScript, "");
    ASSERT_NE(loaded, nullptr);
    // These states are set when the holder is made, before any file is pumped. The big-endian file
    // counts as loading because its contents are judged only after the load, while a path not in
    // the archive has nothing to wait for.
    EXPECT_EQ(loaded->status, kAdvBinLoading);
    EXPECT_EQ(broken->status, kAdvBinLoading);
    EXPECT_EQ(missing->status, kAdvBinNone);
    EXPECT_EQ(none->status, kAdvBinNone);

    // The files are pumped before the frames run, so the holders find their loads finished when
    // their tasks execute.
    testsupport::pumpFiles();
    frames(2); // a task made between two frames runs from the second on
    EXPECT_EQ(loaded->status, kAdvBinReady);
    EXPECT_EQ(advBinRecordCount(loaded), 3u);
    AdvTalkRecord record{};
    ASSERT_TRUE(advBinFindRecord(loaded, 20, &record));
    EXPECT_STREQ(record.text, "Second line.");
    EXPECT_EQ(broken->status, kAdvBinReady) << "a refused table still ends the wait";
    // Ready means only that the wait is over. Whether there are records has to be asked through
    // the count or a lookup.
    EXPECT_EQ(advBinRecordCount(broken), 0u);
    EXPECT_FALSE(advBinFindRecord(broken, 10, &record));
}

TEST_F(AdvTalkData, ATableFromTheScriptIsTakenOnlyWithAOneAndReplacesAPresentOneOnlyWhenAsked)
{
    // Owns the script image that the last table taken is read from, so it has to outlive the
    // lookups.
    advtest::AdvOpcodeCall call;
    // Without a scene: done, nothing taken.
    EXPECT_EQ(call.run(3020, {100, 1, talkTable(threeLines()), 0}), kStcm2Advance);

    // A scene held in its first state, its talk data loaded beside it.
    advInit();
    ADV_PART* part = advPartCreate();
    ASSERT_NE(part, nullptr);
    // Without this the frames run below would also execute the part's own task and move the scene
    // on.
    TaskRoots::manager->deactivateTask(part->task);
    AdvBinWork* work = holder(kArchiveScript, kTalkPath);
    // Ties the holder to the scene by hand; advBinSceneWork then finds it through the current
    // part.
    part->talkDataTask = work != nullptr ? work->task : nullptr;
    ASSERT_EQ(advBinSceneWork(), work);
    testsupport::pumpFiles();
    frames(2);
    ASSERT_EQ(advBinRecordCount(work), 3u);

    const std::vector<TalkLine> scriptLines = {{40, 7, "Mio", "From the script."}};
    // a = 0, an empty block, or a present table with replace 0: nothing changes.
    EXPECT_EQ(call.run(3020, {100, 0, talkTable(scriptLines), 1}), kStcm2Advance);
    // Replacement is asked for here, but there is no table to put in place of the loaded one.
    EXPECT_EQ(call.run(3020, {100, 1, advtest::DataBlock{}, 1}), kStcm2Advance);
    EXPECT_EQ(call.run(3020, {100, 1, talkTable(scriptLines), 0}), kStcm2Advance);
    AdvTalkRecord record{};
    EXPECT_EQ(advBinRecordCount(work), 3u);
    EXPECT_TRUE(advBinFindRecord(work, 10, &record));

    // Replace 1: the loaded table and its block go, the script's is read in place.
    EXPECT_EQ(call.run(3020, {100, 1, talkTable(scriptLines), 1}), kStcm2Advance);
    EXPECT_EQ(work->load.block, nullptr);
    ASSERT_EQ(advBinRecordCount(work), 1u);
    ASSERT_TRUE(advBinFindRecord(work, 40, &record));
    EXPECT_STREQ(record.speakerName, "Mio");
    // The text's address lies inside the script image, from its start up to but not including its
    // end, which proves that the table was not copied.
    EXPECT_GE(reinterpret_cast<const std::uint8_t*>(record.text), call.image());
    EXPECT_LT(reinterpret_cast<const std::uint8_t*>(record.text), call.image() + advtest::AdvOpcodeCall::kImageSize);
    // Sub-command 200 plays the record (without a hub its line has no
    // window and ends); others are done at once.
    call.instruction({200, 1, 40, 0});
    // The instruction is set up once and called twice: the first call starts the line and yields,
    // and the second, three frames later, finds it over and advances.
    EXPECT_EQ(call.call(3020), kStcm2Yield);
    frames(3);
    EXPECT_EQ(call.call(3020), kStcm2Advance);
    EXPECT_EQ(call.run(3020, {300, 1, 40, 0}), kStcm2Advance);
}

} // namespace
