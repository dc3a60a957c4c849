// Media paths built from records, store items and the event-character lookup.
#include "DataBaseFixture.h"

#include <string>

#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "GameLayer/system/database/StoreItems.h"

using namespace testsupport;
using dbtest::DataBaseTest;

// Each case wraps one path builder in a captureless lambda, so builders with different arguments
// share a single function pointer type and one checking loop.
TEST_F(DataBaseTest, PathsOfCardsWorldsMuseumAndVoices)
{
    Tables t;
    // Picture codes split into digits: 1234567 becomes 123, 456 and 7, and 20151 becomes 02, 015
    // and 1 after zero padding. Model 12034 splits into 12 and 034 in the same way.
    t.cards = {{},
               {.key = 1, .id = 100001, .voiceIndex = 1, .picture = 1234567, .model = 12034},
               {.key = 2, .id = 100002, .voiceIndex = 2, .picture = 20151},
               {.key = 3, .id = 100003}};
    // The card's voiceIndex selects a row here, and the row's second word is the voice number.
    // Card 1 reaches 7, which shows up in 907023 together with the arguments 2 and 3. Card 2
    // reaches 0, which means no voice.
    t.wordTables[kDbCardVoice] = {12, {{0}, {1, 7}, {2, 0}}};
    // Ids 18 and 19 sit on either side of the last world that has map pictures.
    t.worlds = {{.id = 0}, {.id = 18}, {.id = 19}};
    // The still and movie builders take a record index and print that record's number, so still 1
    // gives 000012. Movie index 1 equals the record count and is refused.
    t.museumCg = {{.number = 10}, {.number = 12}};
    t.museumMovie = {{.number = 5}};
    // Pack 3 is the second record, so the lookup in the pack case has to match the id rather than
    // the position.
    t.packs = {{}, {.id = 3, .seriesNumber = 42}};
    t.enemies = {{}, {.pictureId = 301}};
    install(t);

    struct Case {
        const char* what;
        bool (*build)(char*, std::size_t);
        bool result;
        const char* path;
    };
    // A false result leaves the buffer in one of three states: untouched when the builder gives up
    // before writing, empty for a missing picture, or cut off when the space runs out. Callers
    // must go by the result, not the text. The last case ignores the size it is handed and passes
    // 10, which leaves nine characters and a terminator.
    const Case cases[] = {
        {"card big", [](char* b, std::size_t n) { return dbPathGetCardBig(dbGetCardRootData(1), b, n); }, true,
         "/CardBig/m123_456_7.tid"},
        {"card small by id", [](char* b, std::size_t n) { return dbPathGetCardSmallById(100002, b, n); }, true,
         "/CardSmall/m02_015_1.tid"},
        {"picture code 0", [](char* b, std::size_t n) { return dbPathGetMonsterMa(dbGetCardRootData(3), b, n); },
         false, ""},
        {"unknown card id", [](char* b, std::size_t n) { return dbPathGetCardBigById(100009, b, n); }, false, ""},
        {"unit animation", [](char* b, std::size_t n) { return dbPathGetUnitAnime(3, dbGetCardRootData(1), b, n); },
         true, "/MODEL/CHARA/UNIT/12_034/ANIME/003.ism2"},
        {"unit model name", [](char* b, std::size_t n) { return dbPathGetUnitModelName(b, n); }, true, "model.ism2"},
        {"voice", [](char* b, std::size_t n) { return dbPathGetCardVoice(dbGetCardRootData(1), 2, 3, b, n); }, true,
         "/VOICE/907023.hca"},
        {"voice number 0", [](char* b, std::size_t n) { return dbPathGetCardVoice(dbGetCardRootData(2), 2, 3, b, n); },
         false, "untouched"},
        {"world 18", [](char* b, std::size_t n) { return dbPathGetWorldMapBig(dbGetWorldRootData(1), b, n); }, true,
         "/WorldMap/map018/map_big.tid"},
        {"world 19", [](char* b, std::size_t n) { return dbPathGetWorldMapIcon(dbGetWorldRootData(2), b, n); }, false,
         "untouched"},
        {"no world", [](char* b, std::size_t n) { return dbPathGetWorldMapTitle(nullptr, b, n); }, false, "untouched"},
        {"still", [](char* b, std::size_t n) { return dbPathGetStillMa(1, b, n); }, true, "/EVENT/STILL/MA/000012.CL3"},
        {"movie at the count", [](char* b, std::size_t n) { return dbPathGetMovieFile(1, b, n); }, false, "untouched"},
        {"movie", [](char* b, std::size_t n) { return dbPathGetMovieFile(0, b, n); }, true, "/000005.usm"},
        {"pack", [](char* b, std::size_t n) { return dbPathGetCardPackageOf(dbGetCardPacRootData(3), b, n); }, true,
         "/CardPackage/0042.tid"},
        {"battle picture", [](char* b, std::size_t n) { return dbGetEventBattlePicPath(dbGetEnemyRootData(1), b, n); },
         true, "/EVENT/CHARA/PICT/000301.tid"},
        {"character part", [](char* b, std::size_t n) { return dbPathGetCharaPicPart(3, 7, b, n); }, true,
         "/EVENT/CHARA/PICT/210307.tid"},
        {"cut short", [](char* b, std::size_t) { return dbPathGetDefaultBg(b, 10); }, false, "/BG_Defau"},
    };
    for (const Case& c : cases) {
        // The buffer is refilled for every case, so a builder that writes nothing is told apart
        // from one that writes an empty path.
        char buffer[64] = "untouched";
        EXPECT_EQ(c.build(buffer, sizeof(buffer)), c.result) << c.what;
        EXPECT_EQ(std::string(buffer), c.path) << c.what;
    }
    // Starting from -1 proves that the 0 checked below was really written by the call.
    std::int32_t archive = -1;
    char font[64];
    EXPECT_TRUE(dbPathGetAdvSysFont(&archive, font, sizeof(font)));
    EXPECT_EQ(archive, 0);
}

TEST_F(DataBaseTest, StoreItemsAndTheEventCharacterLookup)
{
    Tables t;
    // The names overlap on purpose: records 0, 1 and 2 all begin "pack_abc", and the empty name of
    // record 3 matches whatever is asked.
    t.storeItems = {{.id = 0, .name = "pack_a"},
                    {.id = 1, .name = "pack_ab", .value8 = 9, .listA = {{1, 2}}, .listB = {{3, 4}}},
                    {.id = 2, .name = "pack_"},
                    {.id = 3, .name = ""}};
    // The lookup compares the third word. The value 6 occurs in records 1 and 2, and the first of
    // them is the answer.
    t.wordTables[kDbEventChara] = {52, {{0, 0, 5}, {1, 0, 6}, {2, 0, 6}}};
    install(t);
    // The item's name must be a prefix of the text asked for, not the other way round. "pack_a"
    // therefore skips record 1, whose name is longer, and falls to "pack_" in record 2.
    EXPECT_EQ(getRecordId(storeItemFindByPrefix("pack_abc")), 1u);
    EXPECT_EQ(getRecordId(storeItemFindByPrefix("pack_a")), 2u) << "record 0 is never answered";
    EXPECT_EQ(getRecordId(storeItemFindByPrefix("zzz")), 3u) << "an empty name begins every text";
    const std::uint8_t* second = storeItemGet(1);
    // Each list holds pairs, and the suffix 1 or 2 picks the half: list A's first pair is {1, 2}
    // and list B's is {3, 4}. Indexes 20 for A and 15 for B are out of range and give -1, as does
    // a null record.
    EXPECT_EQ(storeItemListA1(second, 0), 1);
    EXPECT_EQ(storeItemListB2(second, 0), 4);
    EXPECT_EQ(storeItemListA1(second, 20), -1);
    EXPECT_EQ(storeItemListB1(second, 15), -1);
    EXPECT_EQ(storeItemListA2(nullptr, 0), -1);
    EXPECT_EQ(sharedGetNullable08(second), 9u);
    EXPECT_EQ(storeItemGet(4), nullptr);

    EXPECT_EQ(getRecordId(findMasterTable12Record(6)), 1u);
    // A miss cannot be told from a real match on record 0, so a caller who cares has to compare
    // the value itself.
    EXPECT_EQ(findMasterTable12Record(7), dbGetRecord(kDbEventChara, 0)) << "record 0 when none matches";
    // Installing again replaces the tables within the same core. With no record 0 to fall back on,
    // the lookup can only answer null.
    install(Tables{});
    EXPECT_EQ(findMasterTable12Record(7), nullptr) << "an empty table";
    EXPECT_EQ(storeItemFindByPrefix("pack"), nullptr);
}
