// The effect files' formats and the non-resident set's names and command
// walk. Loading them through the threads is in the frame program.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "GameLayer/battle/ChrEveData.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "SystemLayer/core/Diagnostics.h"
#include "support/EffectFixtures.h"

using namespace testsupport;

namespace {

// Feeds hand-made bytes and command lists to the effect file parsers, the name set and the command
// walk, and compares counts, names and indices. Two helpers wrap the walk: one makes a command,
// the other runs the collector into a zeroed list and returns the part it filled. The fixture
// installs six names before a test and shuts the effect files down after it, so the names are
// shared state that a test may drop. The last test runs the load thread and gathers its reports
// through a swapped diagnostic sink.
ChrEveCommand command(std::uint32_t opcode, std::initializer_list<float> p = {})
{
    ChrEveCommand c;
    c.opcode = opcode;
    int i = 0;
    // Values fill p from place 0, so {0, 0, 1} puts 1 in p[2]. The length is not checked here and
    // must fit.
    for (float v : p)
        c.p[i++] = v;
    return c;
}

std::vector<std::int32_t> collect(const std::vector<ChrEveCommand>& commands, int capacity = kEffectIndices - 1)
{
    // One place more than the default capacity, so a 0 stays behind the last index even when the
    // collector fills up.
    std::vector<std::int32_t> out(kEffectIndices, 0);
    const int n = efcCollectNonresident(commands.data(), static_cast<int>(commands.size()), out.data(), capacity);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

class EffectFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Entries 0..5, entry 3 marked resident.
        std::vector<NonresidentNamePlan> names(6);
        // The digit in n0.CL3 to n5.CL3 stands at place 1, so one character tells which entry a
        // name came from.
        for (int i = 0; i < 6; ++i)
            names[static_cast<std::size_t>(i)] = {"n" + std::to_string(i) + ".CL3", static_cast<std::uint16_t>(i == 3)};
        const std::vector<std::uint8_t> bytes = nonresidentNamesFile(names);
        ASSERT_TRUE(efcSetNonresidentNames(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    }
    void TearDown() override { efcShutdown(); }
};

TEST_F(EffectFilesTest, TheDataTableReadsWholeRowsUpToFourHundred)
{
    // Nine rows of 116 bytes take 1044. Cut to 1000, the ninth is incomplete and must not count;
    // row 7, the last whole one, carries the checked values.
    std::vector<EffectRowPlan> plans(9);
    plans[7].steps[0] = {10, 1, 3, 99};
    plans[7].steps[4] = {40, 0, 0, 0};
    std::vector<std::uint8_t> bytes = effectDataFile(plans);
    bytes.resize(1000); // 8 whole rows (928 bytes) and 72 more
    std::vector<EffectDataRow> rows(kEffectDataCapacity);
    EXPECT_EQ(efcParseDataTable(bytes.data(), bytes.size(), rows.data(), kEffectDataCapacity), 8);
    EXPECT_EQ(rows[7].steps[0].frame, 10);
    EXPECT_EQ(rows[7].steps[0].kind, 1);
    EXPECT_EQ(rows[7].steps[0].value, 3);
    EXPECT_EQ(rows[7].steps[0].extra, 99);
    EXPECT_EQ(rows[7].steps[4].frame, 40);

    // 450 rows exceed the capacity, so the parser must stop at 400. The 115 bytes tried next are
    // one short of a row.
    const std::vector<std::uint8_t> many = effectDataFile(std::vector<EffectRowPlan>(450));
    EXPECT_EQ(efcParseDataTable(many.data(), many.size(), rows.data(), kEffectDataCapacity), 400);
    EXPECT_EQ(efcParseDataTable(bytes.data(), 115, rows.data(), kEffectDataCapacity), 0);
    EXPECT_EQ(efcParseDataTable(nullptr, 1000, rows.data(), kEffectDataCapacity), 0);
}

TEST_F(EffectFilesTest, TheFileListEndsNamesAtTheirFieldAndTakesFourHundred)
{
    std::vector<std::string> names(625, "e.CL3"); // 20000 bytes
    // With no terminator inside the field, the parser has to end the text itself; a length of 32
    // shows that it neither runs on into the next name nor loses a character.
    names[0] = std::string(32, 'x');             // fills its field
    const std::vector<std::uint8_t> bytes = effectFileList(names);
    ASSERT_EQ(bytes.size(), 20000u);
    std::vector<EffectFileName> list(kEffectIndices);
    EXPECT_EQ(efcParseFileList(bytes.data(), bytes.size(), list.data(), kEffectIndices), 400);
    EXPECT_EQ(std::strlen(list[0].text), 32u);
    EXPECT_STREQ(list[1].text, "e.CL3");
    // 63 bytes are one field of 32 and 31 bytes of a second, so one name is read.
    EXPECT_EQ(efcParseFileList(bytes.data(), 63, list.data(), kEffectIndices), 1);
}

TEST_F(EffectFilesTest, TheHeaderCountNeedsBothFields)
{
    // The header is two fields of 4 bytes. With 7 bytes the second is incomplete and with 4 it is
    // absent; both give 0.
    const std::vector<std::uint8_t> header = effectHeaderFile(17);
    struct Case {
        std::size_t size;
        std::uint32_t count;
    };
    for (const Case& c : {Case{8, 17}, Case{7, 0}, Case{0, 0}, Case{4, 0}})
        EXPECT_EQ(efcParseHeaderCount(header.data(), c.size), c.count) << c.size;
    const std::vector<std::uint8_t> none = effectHeaderFile(0);
    EXPECT_EQ(efcParseHeaderCount(none.data(), none.size()), 0u);
}

TEST_F(EffectFilesTest, SubFile48IsTakenOnlyInWholeEntries)
{
    EXPECT_EQ(efcGetEffectName(4)[1], '4');
    const std::vector<std::uint8_t> odd(35, 'z');
    // 35 bytes do not divide into entries and 0 bytes hold none. Both are refused without touching
    // the names already set.
    EXPECT_FALSE(efcSetNonresidentNames(odd.data(), 35));
    EXPECT_FALSE(efcSetNonresidentNames(odd.data(), 0));
    EXPECT_EQ(efcGetEffectName(4)[1], '4') << "the previous names stay";
    struct Case {
        int index;
        char digit;
    };
    // An index outside the entries (equal to the count, or negative) reads entry 0.
    for (const Case& c : {Case{5, '5'}, Case{6, '0'}, Case{7, '0'}, Case{-1, '0'}, Case{400, '0'}})
        EXPECT_EQ(efcGetEffectName(c.index)[1], c.digit) << c.index;
    // TearDown shuts down once more after this, so a repeated shutdown has to be harmless.
    efcShutdown();
    EXPECT_EQ(efcGetEffectName(0), nullptr) << "none without names";
}

TEST_F(EffectFilesTest, TheWalkFollowsSkipsAndKeepsNonResidentIndices)
{
    struct Case {
        const char* what;
        std::vector<ChrEveCommand> commands;
        std::vector<std::int32_t> found;
    };
    // In the first case the walk takes 1, jumps from the 105 at place 1 to place 3 and takes 4,
    // steps from the 106 to place 5 and takes 5, then ends at opcode 0, so the last 2 is not
    // reached. Index 9 is past the six names: entry 0 decides that it is not resident, but 9
    // itself is listed. Counting skips of 0 and -5 as 1 keeps the walk moving forward.
    const Case cases[] = {
        {"skips follow opcodes 105 and 106",
         {command(44, {0, 0, 1}), command(105, {2}), command(44, {0, 0, 2}), command(44, {0, 0, 4}),
          command(106, {1}), command(44, {0, 0, 5}), command(0), command(44, {0, 0, 2})},
         {1, 4, 5}},
        {"a resident-marked entry is not collected", {command(44, {0, 0, 3}), command(44, {0, 0, 2})}, {2}},
        {"the same index twice is listed twice", {command(44, {0, 0, 2}), command(44, {0, 0, 2})}, {2, 2}},
        {"an index past the names reads entry 0 (not resident)", {command(44, {0, 0, 9})}, {9}},
        {"a skip below 1 moves on by 1", {command(105, {0}), command(44, {0, 0, 1}), command(106, {-5}),
                                          command(44, {0, 0, 2})},
         {1, 2}},
        {"a skip past the end ends the walk", {command(105, {50}), command(44, {0, 0, 1})}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(collect(c.commands), c.found) << c.what;
    const std::vector<ChrEveCommand> lots(500, command(44, {0, 0, 1}));
    EXPECT_EQ(collect(lots).size(), 399u) << "at most 399, so the list always ends with 0";
    EXPECT_EQ(efcCollectNonresident(nullptr, 5, nullptr, 10), 0);
}

TEST_F(EffectFilesTest, BeforeTheLoadTheTablesReadEmpty)
{
    // The checks below hold for empty tables, so a load that has already run must stop the test
    // here.
    ASSERT_FALSE(efcIsLoaded());
    EXPECT_EQ(efcGetDataRow(5).steps[0].kind, 0);
    EXPECT_EQ(efcGetResident(0), nullptr);
    EXPECT_EQ(efcGetResidentCount(), 0);
    // Ids outside the table get a readable empty row, not a null.
    for (int id : {-1, 333, 1000})
        EXPECT_EQ(efcGetDataRow(id).steps[0].frame, 0) << id;
    EXPECT_EQ(efcNonresidentIsLoaded(), 1);
    EXPECT_EQ(efcGetNonresident(-1), nullptr);
    EXPECT_EQ(efcGetNonresident(400), nullptr);
}

// The sink can be called on the load thread, so appending takes the lock. It captures nothing and
// therefore writes to globals.
std::mutex g_reportLock;
std::vector<std::string> g_reports;

// This program has no file layer: every effect file is missing. The load
// ends all the same, its tables empty, and says what was missing.
TEST_F(EffectFilesTest, WithoutItsFilesTheLoadEndsWithEmptyTablesAndSaysSo)
{
    // Installed before the thread starts, so that no early report is lost.
    const DiagnosticSink previous = diagSetSink([](const char* text) {
        std::lock_guard<std::mutex> hold(g_reportLock);
        g_reports.emplace_back(text);
    });
    EXPECT_EQ(efcStartLoadThread(), 1);
    // The polls are bounded: a load that does not end fails the assertion below instead of hanging
    // the program.
    for (int i = 0; i < 5000 && !efcIsLoaded(); ++i)
        threadSleep(1000);
    ASSERT_TRUE(efcIsLoaded());
    diagSetSink(previous);
    EXPECT_EQ(efcGetResidentCount(), 0);
    EXPECT_EQ(efcGetResident(0), nullptr);
    EXPECT_EQ(efcGetDataRow(5).steps[0].kind, 0);
    std::vector<std::string> missing;
    for (const std::string& report : g_reports)
        if (report.find("is missing") != std::string::npos)
            missing.push_back(report);
    EXPECT_EQ(missing, (std::vector<std::string>{"Load Effect : /halvane/effect/EffectData.dat is missing\n",
                                                 "Load Effect : /halvane/effect/EffectFList.dat is missing\n",
                                                 "Load Effect : /halvane/effect/effect.dat is missing\n"}));
    EXPECT_EQ(efcStartLoadThread(), 1) << "loaded: it starts nothing";
    EXPECT_TRUE(efcIsLoaded());
}

} // namespace
