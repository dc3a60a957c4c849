// The CL3 upload: record names, the main record, links and their checks,
// texture binding of layouts, refused containers and the release of every
// object. Rows 4, 2 and 7 are stand-ins and the cue sheets a fake; textures
// come from the real pool.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/Cl3.h"
#include "SystemLayer/highend/loader/Upload.h"
#include "SystemLayer/highend/loader/UploadLayout.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "support/Cl3Writer.h"
#include "support/LoaderFixtures.h"
#include "support/Stcm2Assembler.h"
#include "support/TestSupport.h"

using namespace testsupport;

namespace {

std::vector<std::string>& uploadReports()
{
    // A function-local static, because the sink is a lambda without captures and can reach only
    // objects of static lifetime.
    static std::vector<std::string> texts;
    return texts;
}

std::vector<std::uint8_t> tid(const std::string& entryName) { return smallTid(entryName); }

// A script image with `resources` resource entries and an export "main".
std::vector<std::uint8_t> script(std::uint32_t resources = 0)
{
    Stcm2Assembler a;
    a.resources(resources).exportLabel("main").op(2);
    return a.build();
}

// Kinds stand for file contents. A row takes most of them whatever the entry is called, but sound
// banks are always given a sound bank extension here.
enum class Kind { Texture, Layout, KvData, Mgp2, Ma, ScriptGroup, SoundBank, Junk };

std::vector<std::uint8_t> dataOf(Kind kind)
{
    switch (kind) {
    case Kind::Texture: return tid("texture");
    case Kind::Layout: return layoutBlock({});
    case Kind::KvData: return taggedData("KVD");
    case Kind::Mgp2: return taggedData("MGP2");
    case Kind::Ma: return taggedData("MA");
    case Kind::ScriptGroup: return script();
    case Kind::SoundBank: return taggedData("bank");
    case Kind::Junk: return bytesOf("nothing any row takes");
    }
    // Reached only by a value outside the enumeration; it gives the function a result on every
    // path.
    return {};
}

// Memory, texture context and texture pool are set up once for the whole suite, while rows, sound
// banks and containers are new for each test. Since the pool is shared, a test must hand back all
// its textures, and TearDown checks this. Uploads made through upload() are released there
// automatically; a handle obtained directly from uploadCl3 has to be added to handles_ or released
// by the test.
class Upload : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(GameMemory::init(), 0);
        ASSERT_TRUE(openTextureContext());
        ASSERT_TRUE(gptTexturePoolInit(64));
    }
    static void TearDownTestSuite() { gptTexturePoolTerm(); }

    void SetUp() override
    {
        // Cleared before the sink is installed, so a test sees only its own reports.
        uploadReports().clear();
        previousSink_ = diagSetSink([](const char* text) { uploadReports().emplace_back(text); });
    }
    void TearDown() override
    {
        // Handles a test has already released through release() are no longer in the list, so none
        // is released twice.
        for (Cl3UploadHandle* handle : handles_)
            uploadCl3Release(handle);
        // Released textures go on counting as in use until the pool has been updated, so this has
        // to come before the count below.
        gptUpdateTextures();
        EXPECT_EQ(StandInRows::live(), 0);
        EXPECT_EQ(poolTexturesInUse(), 0u);
        EXPECT_EQ(sound_.live, 0);
        // Put back last, so that anything reported during the release above still lands in the
        // test's own list.
        diagSetSink(previousSink_);
    }

    Cl3UploadHandle* upload(const Cl3Writer& writer, std::intptr_t group = 0, void** firstScriptGroup = nullptr)
    {
        // The bytes are kept until the fixture is destroyed, which is after TearDown has released
        // the uploads made from them.
        containers_.push_back(writer.build());
        Cl3UploadHandle* handle =
            uploadCl3(containers_.back().data(), containers_.back().size(), group, firstScriptGroup);
        // A refused container gives null, which is returned for the test to check but not recorded
        // for release.
        if (handle)
            handles_.push_back(handle);
        return handle;
    }
    void release(Cl3UploadHandle* handle)
    {
        // Taken off the list first; otherwise TearDown would release the same handle again.
        std::erase(handles_, handle);
        uploadCl3Release(handle);
    }
    static bool reported(const std::string& part)
    {
        for (const std::string& text : uploadReports())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    StandInRows rows_;
    FakeSoundBanks sound_;
    // Adding to the end of a deque does not move its elements, so earlier containers stay where
    // they are when a test uploads several.
    std::deque<std::vector<std::uint8_t>> containers_;
    std::vector<Cl3UploadHandle*> handles_;
    DiagnosticSink previousSink_ = nullptr;
};

// One container and the name expected for each record, in the order of its files. An empty name
// means the record stays unnamed.
struct NamingCase {
    const char* label;
    std::vector<std::pair<std::string, Kind>> files;
    std::vector<std::string> names;
};

TEST_F(Upload, NamesRecordsByKindAndMakesThemUnique)
{
    const std::string long130(130, 'x');
    // A cut to 121 characters leaves room for a counter of up to three digits: 121 plus the six
    // characters of "_(999)" is 127.
    const std::string cut121(121, 'x');
    // Names are compared after folders and extensions have been dealt with, and a counter is
    // raised until the result is free. In the second case the third file also becomes "a"; that is
    // taken, and so is "a_(1)" by the literal name of the second file, so it ends as "a_(2)".
    const std::vector<NamingCase> cases = {
        {"extensions differing in case", {{"a.tid", Kind::Texture}, {"a.TID", Kind::Texture}}, {"a", "a_(1)"}},
        {"a literal suffix is taken too",
         {{"a.tid", Kind::Texture}, {"a_(1).tid", Kind::Texture}, {"a.tid", Kind::Texture}},
         {"a", "a_(1)", "a_(2)"}},
        {"textures keep folders, lose one extension",
         {{"ui/pic.big.tid", Kind::Texture}, {"ui.d/pic", Kind::Texture}},
         {"ui/pic.big", "ui.d/pic"}},
        {"layouts and KV data: file name, upper-cased extension",
         {{"ui/Title.til", Kind::Layout}, {"other\\Title.til", Kind::Layout}, {"kv/wave.kvd", Kind::KvData}},
         {"Title.TIL", "Title.TIL_(1)", "wave.KVD"}},
        {"MA files are all NoName", {{"a.ma", Kind::Ma}, {"b.ma", Kind::Ma}}, {"NoName", "NoName_(1)"}},
        {"MGP2 and script groups stay unnamed",
         {{"m.mgp", Kind::Mgp2}, {"m.mgp", Kind::Mgp2}, {"s.stc", Kind::ScriptGroup}},
         {"", "", ""}},
        {"sound banks keep the entry name", {{"se/Voice.acb", Kind::SoundBank}}, {"se/Voice.acb"}},
        {"long names are cut to 121", {{long130 + ".tid", Kind::Texture}, {long130 + ".tid", Kind::Texture}},
         {cut121, cut121 + "_(1)"}},
        {"files no row takes have no name", {{"junk.tid", Kind::Junk}, {"a.tid", Kind::Texture}}, {"", "a"}},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.label);
        Cl3Writer w;
        for (const auto& [name, kind] : c.files)
            w.addFile(name, dataOf(kind));
        Cl3UploadHandle* handle = upload(w);
        ASSERT_NE(handle, nullptr);
        // Files that no row takes still occupy a record, so record numbers and file numbers stay
        // the same.
        ASSERT_EQ(handle->count, c.names.size());
        for (std::uint32_t i = 0; i < handle->count; ++i)
            EXPECT_EQ(std::string(uploadGetRecord(handle, i)->name), c.names[i]) << "record " << i;
        release(handle);
    }
}

TEST_F(Upload, CountersOfFourDigitsShortenTheBaseSoTheNameStillFits)
{
    // With 125 characters the name is over the limit before any counter is added. All 1002 files
    // share it, so the first keeps the plain cut name and the others count from 1 to 1001.
    const std::string longName(125, 'n');
    Cl3Writer w;
    for (int i = 0; i < 1002; ++i)
        w.addFile("ui/" + longName + ".til", layoutBlock({}));
    Cl3UploadHandle* handle = upload(w);
    ASSERT_NE(handle, nullptr);
    std::set<std::string> names;
    for (std::uint32_t i = 0; i < handle->count; ++i) {
        std::string name = uploadGetRecord(handle, i)->name;
        EXPECT_LE(name.size(), kUploadNameSize - 1);
        names.insert(name);
    }
    // A set drops duplicates, so its size equals the number of files only if every name is
    // different.
    EXPECT_EQ(names.size(), 1002u);
    // Both names come to 127 characters: 121 plus six for "_(999)", and 120 plus seven for
    // "_(1000)". Without the shorter base the second would need 128.
    EXPECT_EQ(std::string(uploadGetRecord(handle, 999)->name), std::string(121, 'n') + "_(999)");
    EXPECT_EQ(std::string(uploadGetRecord(handle, 1000)->name), std::string(120, 'n') + "_(1000)");
}

struct MainCase {
    const char* label;
    std::vector<Kind> files;
    // Index of the expected main record, or -1 when there is none.
    std::int32_t main;
};

TEST_F(Upload, MainRecordIsTheHighestOrderAndTheFirstOfEquals)
{
    // The numbers in the labels are the orders of the rows. In the third case the texture comes
    // first but ranks lower, and MGP2, layout and MA share the highest order, so the earliest of
    // those, index 1, wins.
    const std::vector<MainCase> cases = {
        {"script group (9) over KV data (8)", {Kind::KvData, Kind::ScriptGroup, Kind::Texture}, 1},
        {"KV data (8) over a layout (5)", {Kind::Layout, Kind::KvData}, 1},
        {"equal orders: the first", {Kind::Texture, Kind::Mgp2, Kind::Layout, Kind::Ma}, 1},
        {"textures and sound banks alone", {Kind::Texture, Kind::SoundBank}, 0},
        {"no row accepts anything", {Kind::Junk, Kind::Junk}, -1},
    };
    for (const MainCase& c : cases) {
        SCOPED_TRACE(c.label);
        Cl3Writer w;
        // Only sound banks get a telling extension. The others are all called .bin, so their rows
        // have to recognise them by content.
        for (std::size_t i = 0; i < c.files.size(); ++i)
            w.addFile("file" + std::to_string(i) + (c.files[i] == Kind::SoundBank ? ".acb" : ".bin"),
                      dataOf(c.files[i]));
        Cl3UploadHandle* handle = upload(w);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->mainRecord, c.main);
        // An upload in which nothing was accepted is still a valid handle. Its records exist, but
        // with neither row nor object.
        if (c.main < 0) {
            EXPECT_EQ(uploadGetMainRecord(handle), nullptr);
            EXPECT_EQ(uploadGetRecord(handle, 0)->row, nullptr);
            EXPECT_EQ(uploadGetRecord(handle, 0)->object, nullptr);
        } else {
            EXPECT_EQ(uploadGetMainRecord(handle), uploadGetRecord(handle, static_cast<std::uint32_t>(c.main)));
        }
        release(handle);
    }
}

TEST_F(Upload, ScriptGroupsAreRegistryBlocksOfTheGroupAndTheFirstIsHandedOut)
{
    // The group is a work's address on this machine: its name prints it whole.
    const auto group = static_cast<std::intptr_t>(0x7ffd12345678);
    // The prefix has 17 characters and a 64-bit number at most 20 with its sign, so 64 bytes are
    // enough.
    char label[64];
    std::snprintf(label, sizeof label, "STCM2SCRIPT_GROUP%" PRIdPTR, group);

    Cl3Writer w;
    w.addFile("a.tid", tid("a"));
    w.addFile("first.stc", script());
    w.addFile("second.stc", script());
    void* first = nullptr;
    Cl3UploadHandle* handle = upload(w, group, &first);
    ASSERT_NE(handle, nullptr);
    // Record 0 is the texture, so the first script group is record 1.
    EXPECT_EQ(first, uploadGetRecord(handle, 1)->object);
    // The last argument counts among records of that type from zero: 1 is the second script group,
    // which is record 2, and 2 is past the last.
    EXPECT_EQ(uploadFindRecordOfType(handle, kUploadTypeScriptGroup, 1), uploadGetRecord(handle, 2));
    EXPECT_EQ(uploadFindRecordOfType(handle, kUploadTypeScriptGroup, 2), nullptr);
    EXPECT_EQ(uploadGetRecord(handle, 1)->group, group);
    // Both script groups are registered under the same label and group, and the lookup answers
    // with the first.
    EXPECT_EQ(GameMemory::resourceRegistry().findNamed(label, reinterpret_cast<const void*>(group)), first);
    // The registry block holds the image byte for byte. This script has no resource entries, so no
    // link was written into it.
    EXPECT_EQ(std::memcmp(first, script().data(), script().size()), 0);

    release(handle);
    // Null here means that both blocks are gone, since either of them would answer to the label.
    EXPECT_EQ(GameMemory::resourceRegistry().findByName(label), nullptr);
}

TEST_F(Upload, LinksBindIntoTheirSlotsAndBadOnesAreSkipped)
{
    Cl3Writer w;
    // Files are numbered in the order they are added: script 0, texture 1, layout 2 and KV data 3.
    // The script has three resource entries, so its valid slots are 0 to 2.
    std::uint32_t group = w.addFile("main.stc", script(3));
    std::uint32_t texture = w.addFile("a.tid", tid("a"));
    std::uint32_t layout = w.addFile("ui/menu.til", layoutBlock({"a", "b"}));
    std::uint32_t kv = w.addFile("kv/fx.kvd", taggedData("KVD"));
    // The five links of the script are numbered from 0 in the order they are added. The bad target
    // 99 is therefore link 3, the number that appears in the report.
    w.addLink(group, texture, 0).addLink(group, layout, 2).addLink(group, kv, -1);
    w.addLink(group, 99, 1);       // names no file
    w.addLink(group, texture, 3);  // past the resource entries
    // The layout has two texture entries, so slot 2 is one too far, and the KV data aimed at slot
    // 0 is not a texture.
    w.addLink(layout, texture, 1).addLink(layout, kv, 0).addLink(layout, texture, 2);
    // The container has four files, so target 7 names none and only the link to the layout reaches
    // the object.
    w.addLink(kv, layout, 4).addLink(kv, 7, 5);
    Cl3UploadHandle* handle = upload(w);
    ASSERT_NE(handle, nullptr);
    const UploadRecord* records = handle->records;

    auto* image = static_cast<std::uint8_t*>(records[group].object);
    std::uint32_t size = records[group].size;
    EXPECT_EQ(stcm2GetResourceObject(stcm2GetResourceSlot(image, size, 0)), records[texture].object);
    // The only link to slot 1 names file 99, so the slot is left empty.
    EXPECT_EQ(stcm2GetResourceObject(stcm2GetResourceSlot(image, size, 1)), nullptr);
    EXPECT_EQ(stcm2GetResourceObject(stcm2GetResourceSlot(image, size, 2)), records[layout].object);
    EXPECT_TRUE(reported("link 3 of a script group"));
    EXPECT_TRUE(reported("no resource entry 3"));

    // Kind word 0 and links: textures by link; a link to a non-texture and
    // one past the texture table are refused.
    EXPECT_EQ(uploadGetLayoutTexture(records[layout].object, 0), nullptr);
    EXPECT_EQ(uploadGetLayoutTexture(records[layout].object, 1), records[texture].object);
    EXPECT_TRUE(reported("linked to a file that is no texture"));
    EXPECT_TRUE(reported("has no texture entry 2"));

    auto* kvObject = static_cast<StandInObject*>(records[kv].object);
    ASSERT_EQ(kvObject->links.size(), 1u);
    EXPECT_EQ(kvObject->links[0], std::make_pair(4, records[layout].object));

    // The walk itself: slot, object and record of each link, null at the end.
    std::int32_t slot = 0;
    void* object = nullptr;
    UploadRecord* target = nullptr;
    // Index 1 is the script's second link, the one that puts the layout into slot 2.
    EXPECT_NE(uploadGetLink(handle, group, 1, &slot, &object, &target), nullptr);
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(object, records[layout].object);
    EXPECT_EQ(target, &handle->records[layout]);
    EXPECT_EQ(uploadGetLink(handle, group, 3, &slot, &object, &target), nullptr) << "target 99";
    EXPECT_EQ(uploadGetLink(handle, group, 5, &slot, &object, &target), nullptr) << "past the file's links";
    EXPECT_EQ(uploadGetLinkCount(handle, group), 5u);
    // Valid record numbers end at count - 1, so the count itself gives null.
    EXPECT_EQ(uploadGetRecord(handle, handle->count), nullptr);
}

TEST_F(Upload, ALinkCountPastTheLinkRecordsIsCutToThem)
{
    Cl3Writer w;
    std::uint32_t first = w.addFile("a.stc", script(2));
    std::uint32_t second = w.addFile("b.stc", script(2));
    // Three link records in all: the first file owns numbers 0 and 1, the second file owns number
    // 2.
    w.addLink(first, second, 0).addLink(first, second, 1).addLink(second, first, 0);
    std::vector<std::uint8_t> bytes = w.build();
    Cl3Files files;
    ASSERT_TRUE(cl3GetFiles(bytes.data(), bytes.size(), &files));
    // The entry is found through the parser, and only its offset is kept, so that the patch can be
    // written through the mutable vector.
    auto entryOffset = static_cast<std::size_t>(cl3GetFileEntry(files, first) - bytes.data());
    // 528 is where the entry keeps its link count. The qualifier still means the namespace
    // although a local variable has the same name, because names before :: are looked up among
    // namespaces and types only.
    bytes::store_le32(bytes.data() + entryOffset + 528, 0x7FFFFFFF);
    Cl3UploadHandle* handle = uploadCl3(bytes.data(), bytes.size(), 0);
    ASSERT_NE(handle, nullptr);
    // Uploaded without the fixture's helper because the bytes were patched after building, so the
    // handle has to be added by hand for TearDown to release it.
    handles_.push_back(handle);
    // The first file's links start at record 0 of 3, so the huge count is cut to 3 - 0 = 3. That
    // includes the record of the second file, whose own count is unaffected.
    EXPECT_EQ(uploadGetLinkCount(handle, first), 3u) << "every record from its first on";
    EXPECT_EQ(uploadGetLinkCount(handle, second), 1u);
}

TEST_F(Upload, LayoutsBindByNameToContainerTexturesThenToThePool)
{
    // Resident textures of the pool, made in place on data kept here.
    const std::vector<std::uint8_t> imageB = smallTid("b"), imageA = smallTid("a");
    GptTexture* residentB = gptCreateTextureDataTid(nullptr, imageB.data(), static_cast<std::uint32_t>(imageB.size()), true);
    GptTexture* residentA = gptCreateTextureDataTid(nullptr, imageA.data(), static_cast<std::uint32_t>(imageA.size()), true);
    ASSERT_TRUE(residentA && residentB);
    // The two resident textures are the only loaded ones, so a name that matches nothing in the
    // container can be answered only by them.
    ASSERT_EQ(gptGetLoadedTextureCount(), 2u);
    for (std::uint32_t kind : {4u, 0u}) {
        SCOPED_TRACE(kind == 4 ? "kind 4, links ignored" : "kind 0 without links");
        Cl3Writer w;
        w.kind(kind);
        // The five names cover a full path, a name with another extension that only the pool has,
        // one that exists nowhere, a path without extension, and a bare name found in both the
        // container and the pool.
        std::uint32_t layout =
            w.addFile("ui/menu.til", layoutBlock({"tex/a.tid", "b.png", "missing", "tex/a", "a.tid"}));
        std::uint32_t texture = w.addFile("tex/a.tid", tid("a"));
        std::uint32_t other = w.addFile("tex/other.tid", tid("other"));
        std::uint32_t plainA = w.addFile("a.tid", tid("a"));
        // Entry 2 is the one called "missing". If kind 4 followed links, it would hold this
        // texture instead of staying empty.
        if (kind == 4)
            w.addLink(layout, other, 2);
        Cl3UploadHandle* handle = upload(w);
        ASSERT_NE(handle, nullptr);
        const void* block = handle->records[layout].object;
        EXPECT_EQ(uploadGetLayoutTexture(block, 0), handle->records[texture].object) << "the container before the pool";
        // The texture's own name has no folder, while its record is called "tex/a". Matching the
        // path therefore has to go by the record's name.
        EXPECT_EQ(std::string(static_cast<GptTexture*>(handle->records[texture].object)->low.name), "a");
        // Nothing in the container is called "b", so the pool is asked next. The entry says
        // "b.png", so the extension plays no part in the match.
        EXPECT_EQ(uploadGetLayoutTexture(block, 1), residentB);
        EXPECT_EQ(uploadGetLayoutTexture(block, 2), nullptr);
        EXPECT_EQ(uploadGetLayoutTexture(block, 3), handle->records[texture].object);
        EXPECT_EQ(uploadGetLayoutTexture(block, 4), handle->records[plainA].object) << "not the resident a";
        UploadLayoutBlock copy;
        ASSERT_TRUE(uploadGetLayoutBlock(block, &copy));
        EXPECT_EQ(copy.size, layoutBlock({"tex/a.tid", "b.png", "missing", "tex/a", "a.tid"}).size());
        EXPECT_EQ(copy.textureCount, 5u);
        release(handle);
        // The pointer serves only as a lookup key here; the block it named is no longer known. A
        // null output is accepted when just the answer matters.
        EXPECT_FALSE(uploadGetLayoutBlock(block, nullptr));
    }
    // These belong to the test rather than to a container, so they must be given back by hand
    // before TearDown counts the textures in use.
    gptReleaseTexture(residentA);
    gptReleaseTexture(residentB);
}

TEST_F(Upload, DamagedLayoutTablesBindNothing)
{
    std::vector<std::uint8_t> outside = layoutBlock({"a"});
    outside[20] = 200; // 200 entries do not fit
    std::vector<std::uint8_t> unterminated = layoutBlock({"a"});
    // The name takes up the 140 bytes from 512 to 651 of the first entry, which begins 44 bytes
    // into the block. Filling all of them leaves no terminator anywhere in the field.
    std::fill(unterminated.begin() + 44 + 512, unterminated.begin() + 44 + 652, 'z');
    Cl3Writer w;
    w.kind(4);
    std::uint32_t first = w.addFile("one.til", outside);
    std::uint32_t second = w.addFile("two.tib", unterminated);
    std::uint32_t third = w.addFile("three.til", bytesOf("TIL12")); // too short for a header
    // The container does have a texture called "a", the name used in the first layout, so that
    // layout is not left unbound for lack of a match.
    w.addFile("a.tid", tid("a"));
    Cl3UploadHandle* handle = upload(w);
    ASSERT_NE(handle, nullptr);
    UploadLayoutBlock block;
    // A damaged layout is still uploaded and registered. Only its texture count is treated as
    // zero, so readers never walk the bad table.
    ASSERT_TRUE(uploadGetLayoutBlock(handle->records[first].object, &block));
    EXPECT_EQ(block.textureCount, 0u);
    ASSERT_TRUE(uploadGetLayoutBlock(handle->records[third].object, &block));
    EXPECT_EQ(block.textureCount, 0u);
    EXPECT_EQ(uploadGetLayoutTexture(handle->records[second].object, 0), nullptr);
    EXPECT_TRUE(reported("lies outside it"));
    EXPECT_TRUE(reported("unterminated name"));
}

TEST_F(Upload, RefusesContainersThatAreNotLittleEndianOrHoldNoFiles)
{
    Cl3Writer bigEndian;
    bigEndian.byteOrder('B').addFile("a.tid", tid("a"));
    Cl3Writer empty;
    EXPECT_EQ(upload(bigEndian), nullptr);
    EXPECT_EQ(upload(empty), nullptr);

    Cl3Writer good;
    good.addFile("a.tid", tid("a"));
    std::vector<std::uint8_t> bytes = good.build();
    // The cuts leave nothing at all, less than one 32-bit word, 24 bytes, and a container that
    // breaks off halfway.
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{24}, bytes.size() / 2}) {
        std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(uploadCl3(truncated.data(), truncated.size(), 0), nullptr) << cut << " bytes";
    }
    EXPECT_EQ(poolTexturesInUse(), 0u);
    // Releasing null does nothing, so callers may pass on the result of a failed upload.
    uploadCl3Release(nullptr);
}

TEST_F(Upload, ReleaseGivesBackEveryObjectThroughItsRow)
{
    const std::intptr_t group = 77;
    Cl3Writer w;
    w.addFile("a.tid", tid("a"));
    w.addFile("ui/l.til", layoutBlock({"a"}));
    w.addFile("s.stc", script());
    w.addFile("se/bank.acb", taggedData("bank"));
    w.addFile("kv.kvd", taggedData("KVD"));
    w.addFile("m.mgp", taggedData("MGP2"));
    w.addFile("x.ma", taggedData("MA"));
    Cl3UploadHandle* handle = upload(w, group);
    ASSERT_NE(handle, nullptr);
    for (std::uint32_t i = 0; i < handle->count; ++i)
        EXPECT_NE(handle->records[i].object, nullptr) << i;
    EXPECT_EQ(StandInRows::live(), 3);
    EXPECT_EQ(poolTexturesInUse(), 1u);
    EXPECT_EQ(sound_.live, 1);
    EXPECT_NE(GameMemory::resourceRegistry().findNamed("mmMemAcbPlayWork_se/bank.acb", reinterpret_cast<void*>(group)),
              nullptr);
    // Read now because the records go away with the handle, while the address is still needed for
    // the lookup at the end.
    const void* layout = handle->records[1].object;

    release(handle);
    gptUpdateTextures();
    EXPECT_EQ(StandInRows::live(), 0);
    EXPECT_EQ(poolTexturesInUse(), 0u);
    EXPECT_EQ(sound_.live, 0);
    // Searched by name alone, so a block left behind under any group would be found too.
    EXPECT_EQ(GameMemory::resourceRegistry().findByName("mmMemAcbPlayWork_se/bank.acb"), nullptr);
    EXPECT_EQ(GameMemory::resourceRegistry().findByName("STCM2SCRIPT_GROUP77"), nullptr);
    EXPECT_FALSE(uploadGetLayoutBlock(layout, nullptr));
}

TEST_F(Upload, ASoundBankThatDoesNotLoadKeepsNothing)
{
    sound_.refuse = true;
    Cl3Writer w;
    w.addFile("bank.ACB", taggedData("bank"));
    w.addFile("bank.acx", taggedData("bank"));
    Cl3UploadHandle* handle = upload(w, 5);
    // One file that fails to load does not fail the container: the handle is valid and only the
    // record's object stays null.
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->records[0].object, nullptr);
    EXPECT_EQ(handle->records[1].object, nullptr);
    EXPECT_EQ(sound_.live, 0);
    // No registry block stays behind under the bank's name, so a refused bank leaves neither a
    // bank nor memory.
    EXPECT_EQ(GameMemory::resourceRegistry().findByName("mmMemAcbPlayWork_bank.ACB"), nullptr);
    EXPECT_TRUE(reported("could not be loaded"));
}

} // namespace
