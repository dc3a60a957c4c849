// Fuzz target: the card layer's database over damaged data. The first byte
// picks what the rest is: a table file (id = byte mod 24), or the bytes of
// the system or game save area laid over a small set of good tables. Then
// every reader, builder, sort and the event list run over it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "GameLayer/system/database/StoreItems.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "fuzz/FuzzDataBase.h"
#include "support/CardDataBaseWriter.h"

namespace {

using namespace testsupport;

// The good tables that surround the damaged one. They refer to each other, so a damaged file is
// also reached through its neighbours: the pack draws both cards, event 4 sits on point 12, and
// card 1 has ability 7, which the ability table holds.
const Tables& fixture()
{
    // Built once for the whole process, so each input pays only for installing the tables and not
    // for planning them.
    static const Tables tables = [] {
        Tables t;
        t.cards = {CardPlan{}, {.key = 1, .id = 100001, .name = "a", .sortName = "a", .rarity = 1, .type = 1,
                                .param = {5, 0, 5, 5, 1, 1, 1, 3}, .abilities = {7}, .picture = 1234567, .model = 12034},
                   {.key = 2, .id = 200002, .name = "b", .sortName = "b", .rarity = 3, .voiceIndex = 1}};
        t.packs = {{}, {.id = 5, .draws = 2, .seriesNumber = 3, .pairs = {{100001, 5}, {200002, 5}}}};
        t.worlds = {{}, {.id = 1, .name = "one", .startPoint = 11}, {.id = 19, .name = "far"}};
        t.mapPoints = {{.id = 11, .world = 1}, {.id = 12, .world = 1, .neighbours = {11}}};
        t.events = {{}, {.id = 3, .kind = 1, .place = 5, .conditions = {Clause{3, 1, 1, 0, 0}}},
                    {.id = 4, .kind = 4, .place = 8, .world = 1, .point = 12, .actions = {Clause{6, 1, 0, 0, 0}}}};
        t.ruleItems = {{.name = "r", .kind = 1}, {.name = "t", .kind = 2}, {.name = "u", .kind = 10}};
        t.museumCg = {{}, {.key = 1, .number = 9}};
        t.museumMovie = {{}, {.key = 1, .number = 8}};
        t.items = {{}, {.id = 38, .kind = 4, .args = {0, 7}}};
        t.enemies = {{}, {.pictureId = 5, .battlePicture = "x"}};
        t.storeItems = {{}, {.id = 1, .name = "ab"}};
        t.wordTables[kDbAbilityRoot] = {100, {{0}, {7, 1, 2, 3, 4, 5}}};
        t.wordTables[kDbCardVoice] = {12, {{0}, {1, 9}}};
        t.wordTables[kDbEventChara] = {52, {{0, 0, 5}, {1, 0, 6}}};
        t.wordTables[kDbVersionData] = {4, {{123}}};
        t.strings[kDbStrBattle] = {{40, "Deck"}, {221, "none"}, {224, "s"}};
        return t;
    }();
    return tables;
}

void exerciseCards()
{
    std::uint32_t count = dbGetCardRootCount();
    char path[64];
    // The count comes from data that may be damaged, so it is capped at 64 to keep a run short.
    // Going to count + 1 also asks for one record past the end, and that result is passed
    // unchecked to every reader, which must cope with it.
    for (std::uint32_t i = 0; i < count + 1 && i < 64; ++i) {
        const std::uint8_t* card = dbGetCardRootData(i);
        dbCardValue(card);
        dbGetCardRootName(card);
        dbGetCardRootSortName(card);
        dbSumFiveValues(card);
        dbGetCardAbility(card, 0);
        dbGetCardRootById(dbGetCardRootId(card));
        dbPathGetCardBig(card, path, sizeof(path));
        dbPathGetUnitAnime(3, card, path, sizeof(path));
        dbPathGetCardVoice(card, 1, 2, path, sizeof(path));
        dbPathGetMonsterMa(card, path, sizeof(path));
        dbAddOwnedCount(dbGetCardRootId(card), 5);
    }
    // Every key is sorted twice on the same list, first in the direction of its lowest bit and
    // then in direction 1. An even key therefore reverses an already sorted list, and an odd one
    // sorts a list that is in order.
    for (int key = 0; key <= 10; ++key) {
        if (dbCardSortListBuildAll()) {
            dbCardSortListSortAll(key, key & 1);
            dbCardSortListSortAll(key, 1);
            // The walk does nothing with the nodes. It follows every link, so a sort that broke
            // the chain shows as a bad access or a loop without end.
            for (const DbNode* n = dbCardSortListFirstAll(); n != nullptr; n = dbCardSortListNextAll(n))
                ;
        }
        // Outside the condition on purpose: a build that failed part of the way is released too
        // before the next key builds again.
        dbCardSortListFreeAll();
    }
    DeckRecord* deck = dbGetDeckData(1);
    // The deck is filled from whatever ids the card table gives, including repeated or unknown
    // ones, and is then sorted and overwritten by the default deck.
    for (std::uint32_t i = 0; i < count && i < 50; ++i)
        dbDeckAddCard(deck, dbGetCardRootId(dbGetCardRootData(i)));
    dbSortDeckEntries(deck, 9, 1);
    dbAddDefaultDeck(1, 0);
    std::uint32_t packs = dbGetCardPacCount();
    for (std::uint32_t i = 0; i < packs + 1 && i < 16; ++i) {
        const std::uint8_t* pack = dbGetCardPacRootByIndex(i);
        dbGetCardPacRootCardID(pack, 0);
        dbGetPackCardKind(pack, dbGetCardRootData(1));
        dbPathGetCardPackageOf(pack, path, sizeof(path));
    }
    dbCountPackSeries();
}

void exerciseWorldsAndEvents()
{
    char path[64];
    // The limit of 70 lies above 64, the id that dbGetWorldSave refuses, so a table with enough
    // records also drives the world calls past the save entries.
    for (std::uint32_t i = 0; i < dbGetWorldRootCount() + 1 && i < 70; ++i) {
        dbPathGetWorldMapBig(dbGetWorldRootData(i), path, sizeof(path));
        dbOpenWorld(static_cast<std::int32_t>(i));
        dbSetWorldAndPoint(static_cast<std::int32_t>(i));
    }
    // The loop above opened worlds and moved the player. The saves are built again from the tables
    // and world 1 is chosen before the event list, because placement looks at the current world
    // and its points.
    dbInitWorldSaves();
    dbSetWorldId(1);
    dbCreateEventList();
    for (std::uint32_t i = 0; i < dbGetEventRootCount() + 1 && i < 64; ++i) {
        const std::uint8_t* event = dbGetEventRootData(i);
        dbGetEventEnemy(event);
        dbGetEventBattlePicPath(dbGetEventEnemy(event), path, sizeof(path));
        // Running the actions changes flags, parameters and worlds, so later events meet the state
        // earlier ones left behind.
        dbRunEventActions(event);
    }
    // Slot 8 is included although events with that place go to map points.
    for (int slot = 0; slot < 9; ++slot)
        dbGetEventAtPlace(slot);
    dbFindEventRoot(4);
    dbGetCurrentMapPoint();
}

void exerciseOthers()
{
    char text[256];
    BattleRule rule{};
    // The numbers 0 to 15 are given as both selector and value, and the rule they leave is what
    // the text builder reads next.
    for (int which = 0; which < 16; ++which)
        dbSetRuleValue(&rule, which, which);
    dbRuleText(text, 1, &rule, sizeof(text));
    for (std::uint32_t i = 0; i < dbGetRuleItemCount() + 1 && i < 32; ++i)
        dbRuleBonusText(dbGetRuleItemData(i), 1, 0.5f, text, sizeof(text));
    // Numbers 9 and 8 are in the good gallery tables, so these searches find a record unless the
    // input replaced the table with a damaged one.
    dbSetCgFlagOnById(9);
    dbSetMovieFlagOnById(8);
    // The good gallery tables have two records each, so the indexes 2 and 3 ask beyond them.
    for (std::uint32_t i = 0; i < 4; ++i) {
        dbPathGetStillMa(i, text, sizeof(text));
        dbPathGetMovieFile(i, text, sizeof(text));
        dbGetMuseumCgName(i);
    }
    ItemSet set;
    dbItemSetInit(&set);
    dbItemSetPut(&set, 0, 38);
    dbGetItemAbility(dbGetItemRootById(38));
    dbGetItemRootHelp(dbGetItemRootById(38));
    for (std::uint32_t i = 0; i < storeItemCount() + 1 && i < 32; ++i)
        storeItemListA1(storeItemGet(i), 3);
    storeItemFindByPrefix("abc");
    findMasterTable12Record(6);
    dbGetVersionNumber();
    dbEventHasBattlePic(dbGetEnemyRootData(1));
    // The result of each lookup goes straight into the next one. A lookup that finds nothing hands
    // its answer on, so the later functions have to accept it.
    dbGetEnemyAIStage(dbGetEnemyAIBody(dbGetEnemyAIData(0)), 2, 4);
    dbGetRabCardEntryWord(dbGetRabCardData(0), 3, 4, 5);
    dbUpdatePlayTime();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The heaps are set up once per process, on the first input, and before anything of the
    // database is created. The comma expression only gives the static a value to hold.
    static const bool heaps = (GameMemory::init(), true);
    (void)heaps;
    if (size < 1)
        return 0;
    // A fixed seed makes the same input take the same path each time, so that a crash can be
    // repeated.
    mgsRandTestSeed(7);
    const Tables& t = fixture();
    const std::uint8_t mode = data[0];
    const std::vector<std::uint8_t> rest(data + 1, data + size);
    // Below 0xF0 the first byte picks the table that the input replaces: 25 gives table 1 when
    // there are 24 tables. From 0xF0 on, -1 leaves every table good and the input goes to a save
    // area instead.
    if (!fuzzsupport::freshDataBase(t, mode < 0xF0 ? mode % kDbTableCount : -1, rest))
        return 0;
    fuzzsupport::installStrings(kDbStrBattle, stringTable(t.strings[kDbStrBattle]));
    if (mode < 0xF0) {
        // The full setup also writes the first contents of the save areas from the tables, so the
        // damaged table is already read here.
        dbCoreSetup();
    } else {
        // Only the indexes are built, as lookups by id depend on them; the contents of one area
        // come from the input.
        dbBuildIndexes();
        // The areas as a loaded save would leave them: any bytes at all.
        auto* area = mode & 1 ? reinterpret_cast<std::uint8_t*>(dbGetSaveDataGame())
                              : reinterpret_cast<std::uint8_t*>(dbGetSaveDataSystem());
        // The lowest bit chooses both the area and its size, odd for the game area and even for
        // the system area. The two choices must agree, or the copy would run past the smaller
        // area.
        std::size_t areaSize = mode & 1 ? sizeof(SaveDataGame) : sizeof(SaveDataSystem);
        if (!rest.empty()) // an empty vector's data() may be null
            std::memcpy(area, rest.data(), rest.size() < areaSize ? rest.size() : areaSize);
    }
    exerciseCards();
    exerciseWorldsAndEvents();
    exerciseOthers();
    // Everything is released and the random source is put back, so the next input starts from the
    // same state.
    dbCoreRelease();
    mgsRandTestReset();
    return 0;
}
