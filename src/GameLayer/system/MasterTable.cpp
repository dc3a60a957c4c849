#include "GameLayer/system/MasterTable.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "GameLayer/AI/AiConditions.h"
#include "GameLayer/LibraryRoom/LibraryTables.h"
#include "GameLayer/battle/BodyShapeTable.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/chr/TownEvent.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/dungeon/FloorGenerator.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/result/ProgressMap.h"
#include "GameLayer/front/Addon.h"
#include "GameLayer/item/ItemGroupTables.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/model/ModelComposition.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/myRoom/SoundList.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/town/GachaTable.h"
#include "GameLayer/town/ShopLineup.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/Cl3.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

constexpr TableKind kCopy = TableKind::Copy;
constexpr TableKind kRaw = TableKind::Raw;
constexpr TableKind kKept = TableKind::KeptWhole;
constexpr TableKind kForward = TableKind::Forward;

// By sub-file index: kind, record size (block size of a raw row), capacity.
constexpr std::array<TableRow, kMasterTableRows> kRows = {{
    {kCopy, 244, 1500, false},   // 0 item definitions
    {kCopy, 164, 1000, false},   // 1 ability definitions
    {kCopy, 4, 199, false},      // 2 item-module values after a leading zero entry
    {kCopy, 276, 300, false},    // 3 status records after a 26-byte header
    {kForward, 200, 415, false}, // 4 floor definitions
    {kForward, 1024, 16, false}, // 5 floor blocks
    {kCopy, 800, 1, true},       // 6 one 800-byte block, exactly
    {kRaw, 15200, 0, false},     // 7 treasure rows
    {kRaw, 10616, 0, false},     // 8 item groups
    {kCopy, 28, 450, false},     // 9 enemy lists
    {kCopy, 6, 300, false},      // 10 shop lineup
    {kCopy, 256, 14, false},     // 11 motion timing
    {kCopy, 1616, 0, false},     // 12 random floor generator parameters
    {kCopy, 36, 100, false},     // 13 sound list
    {kCopy, 122, 10, false},     // 14 growth table
    {kCopy, 22, 100, false},     // 15 growth table
    {kCopy, 518, 200, false},    // 16 monster dictionary
    {kCopy, 648, 150, false},    // 17 help list
    {kCopy, 64, 20, false},      // 18 player-character records
    {kCopy, 34, 20, false},      // 19 character records
    {kKept, 616, 0, false},      // 20 skill definitions
    {kKept, 0, 0, false},        // 21 the eight row/column data tables
    {kKept, 0, 0, false},        // 22 joint table
    {kCopy, 1938, 0, false},     // 23 model composition table A
    {kCopy, 1938, 0, false},     // 24 model composition table B
    {kCopy, 8, 200, false},      // 25 gacha table
    {kCopy, 4, 200, false},      // 26 linked items
    {kCopy, 146, 300, false},    // 27 skill learning
    {kKept, 0, 0, false},        // 28 map-search ranges
    {kKept, 0, 0, false},        // 29 character slot table
    {kCopy, 34, 30, false},      // 30 character names
    {kCopy, 232, 30, false},     // 31 support-character records
    {kCopy, 8, 300, false},      // 32 shop table
    {kCopy, 44, 200, false},     // 33 item-module records
    {kCopy, 104, 200, false},    // 34 growth-module records
    {kForward, 1280, 0, false},  // 35 floor data
    {kCopy, 4, 200, false},      // 36 present list
    {kCopy, 188, 100, false},    // 37 event CG gallery
    {kKept, 0, 0, false},        // 38 great-boss data collection
    {kCopy, 4, 1000, false},     // 39 tuning parameters
    {kCopy, 146, 300, false},    // 40 skill learning 2
    {kCopy, 180, 12, false},     // 41 weapon offsets, first great boss
    {kCopy, 180, 12, false},     // 42 second great boss
    {kCopy, 180, 12, false},     // 43 third great boss
    {kCopy, 64, 100, false},     // 44 AI condition rows
    {kKept, 44, 0, false},       // 45 camera-mode post-effect table
    {kCopy, 2, 300, false},      // 46 scene BGM numbers
    {kCopy, 28, 50, false},      // 47 progress results
    {kKept, 34, 0, false},       // 48 non-resident effect names
    {kCopy, 16, 260, false},     // 49 voice use places
    {kCopy, 8, 63, false},       // 50 voice lists
    {kForward, 14, 32, false},   // 51 status parameters
    {kCopy, 8, 50, false},       // 52 add-on contents
}};

// The owners' tables read the records in place: the rows' shapes are theirs.
constexpr bool shapeIs(int row, std::size_t recordSize, int capacity)
{
    return kRows[static_cast<std::size_t>(row)].recordSize == recordSize &&
           kRows[static_cast<std::size_t>(row)].capacity == static_cast<std::uint32_t>(capacity);
}
static_assert(shapeIs(14, TrainingMenuRow::kSize, kTrainingMenuCapacity));
static_assert(shapeIs(15, GrowthRow::kSize, kGrowthRowCapacity));
static_assert(shapeIs(27, LearningRow::kSize, kLearningRowCapacity));
static_assert(shapeIs(34, TownEventRow::kSize, kTownEventCapacity));
static_assert(shapeIs(40, LearningRow::kSize, kLearningRowCapacity));
static_assert(shapeIs(44, kAiConditionRowSize, kAiConditionRowCapacity));
static_assert(shapeIs(13, kSoundListRecordSize, kSoundListCapacity));
static_assert(shapeIs(16, kEnemyDictRecordSize, kEnemyDictCapacity));
static_assert(shapeIs(17, kHelpRecordSize, kHelpCapacity));
static_assert(shapeIs(36, kPresentListRecordSize, kPresentListCapacity));
static_assert(shapeIs(37, kCgRecordSize, kCgCapacity));

// The owners' handlers that read (bytes, size).
template <bool (*Handler)(const std::uint8_t*, std::size_t)>
bool sized(const void* data, std::int32_t length)
{
    if (data == nullptr || length <= 0)
        return false;
    return Handler(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(length));
}

// Kept-whole rows whose owner reads the kept block in place.
RegDataSlot g_skillBlock;
RegDataSlot g_bossBlock;

bool keepSkillTable(const void* data, std::int32_t length)
{
    const std::uint8_t* block = g_skillBlock.keep(data, length);
    return block != nullptr && skillTable().Load(block, g_skillBlock.length());
}

bool keepBossData(const void* data, std::int32_t length)
{
    const std::uint8_t* block = g_bossBlock.keep(data, length);
    return block != nullptr && chrLoadVorlanthData(block, g_bossBlock.length());
}

std::array<TableHandler, kMasterTableRows> defaultHandlers()
{
    std::array<TableHandler, kMasterTableRows> handlers{};
    handlers[0] = itemLoadDefinitions;
    handlers[1] = itemLoadAbilities;
    handlers[2] = itemLoadAbilitySkills;
    handlers[3] = sized<chrLoadStatusRecords>;
    handlers[4] = dunLoadFloorTable;
    handlers[5] = dunLoadRecordTable;
    handlers[6] = dunLoadFloorProgress;
    handlers[7] = groupLoadTreasureTable;
    handlers[8] = groupLoadItemGroups;
    handlers[9] = groupLoadEnemyLists;
    handlers[10] = shopLoadItemLineupTable;
    handlers[11] = modelTablesLoadMotionTiming;
    handlers[12] = dunSetRoomTemplates;
    handlers[13] = soundListLoad;
    handlers[14] = growthLoadMenus;
    handlers[15] = growthLoadRows;
    handlers[16] = enemyDictTableLoad;
    handlers[17] = helpTableLoad;
    handlers[18] = sized<chrLoadPlayerRecords>;
    handlers[19] = sized<chrLoadNames>;
    handlers[20] = keepSkillTable;
    handlers[21] = dataTablesLoadRegData;
    handlers[22] = modelTablesLoadJointTable;
    handlers[23] = compLoadTableA;
    handlers[24] = compLoadTableB;
    handlers[25] = gachaLoadTable;
    handlers[26] = sized<chrLoadLinkedItems>;
    handlers[27] = growthLoadLearnA;
    handlers[28] = bodyShapeLoad;
    handlers[29] = modelTablesLoadSlotTable;
    handlers[30] = sized<chrLoadSupNames>;
    handlers[31] = sized<chrLoadSupRecords>;
    handlers[32] = shopLoadSupportLineupTable;
    handlers[33] = itemLoadPresents;
    handlers[34] = townEventLoad;
    handlers[35] = dunLoadDungeonSettings;
    handlers[36] = presentListLoad;
    handlers[37] = cgTableLoad;
    handlers[38] = keepBossData;
    handlers[39] = paramLoadTable;
    handlers[40] = growthLoadLearnB;
    handlers[41] = modelTablesLoadWeaponOffsets0;
    handlers[42] = modelTablesLoadWeaponOffsets1;
    handlers[43] = modelTablesLoadWeaponOffsets2;
    handlers[44] = sized<aiLoadConditionRows>;
    handlers[45] = postFxLoadTable;
    handlers[46] = sized<sndLoadSceneBgmTable>;
    handlers[47] = progMapSetBlockTable;
    handlers[48] = efcSetNonresidentNames;
    handlers[49] = sized<voiceUsePlaceLoad>;
    handlers[50] = sized<voiceSpeakerListLoad>;
    handlers[51] = sized<chrLoadSpeedRows>;
    handlers[52] = addonLoadContents;
    return handlers;
}

std::array<TableHandler, kMasterTableRows> g_handlers = defaultHandlers();

bool validRow(int row) { return row >= 0 && row < kMasterTableRows; }

} // namespace

const TableRow& masterTableRow(int row) { return kRows[validRow(row) ? static_cast<std::size_t>(row) : 0]; }

TableHandler masterTableGetHandler(int row)
{
    return validRow(row) ? g_handlers[static_cast<std::size_t>(row)] : nullptr;
}

bool masterTableSetHandler(int row, TableHandler handler)
{
    if (!validRow(row))
        return false;
    g_handlers[static_cast<std::size_t>(row)] =
        handler != nullptr ? handler : defaultHandlers()[static_cast<std::size_t>(row)];
    return true;
}

void masterTableRestoreHandlers() { g_handlers = defaultHandlers(); }

int masterTableDispatch(const std::uint8_t* container, std::size_t size)
{
    Cl3Files files;
    if (container == nullptr || !cl3GetFiles(container, size, &files)) {
        diagPrint("master table: no file collection\n");
        return 0;
    }
    if (files.count > kMasterTableRows)
        diagPrint("master table: %u sub-files; those past the %dth are ignored\n", files.count, kMasterTableRows);
    int handed = 0;
    for (std::uint32_t i = 0; i < files.count && i < kMasterTableRows; ++i) {
        TableHandler handler = g_handlers[i];
        if (handler == nullptr)
            continue;
        const std::uint8_t* data = cl3GetFileData(files, i);
        if (data == nullptr) {
            diagPrint("master table: sub-file %u lies outside the container\n", i);
            continue;
        }
        // The handlers' answers change nothing here: a refused sub-file
        // leaves its own table as it was and the others go on.
        handler(data, static_cast<std::int32_t>(cl3GetFileSize(files, i)));
        ++handed;
    }
    chrBuildIndices();
    return handed;
}

bool tableCl3Load()
{
    std::uint64_t size = fsoGetFileSize(kArchiveGame, kMasterTablePath);
    // Sub-file lengths are 32-bit: a larger file cannot be a master table.
    if (size == 0 || size > 0x7fffffffu)
        return false;
    void* block = GameMemory::allocResource(static_cast<std::size_t>(size), "table");
    if (block == nullptr)
        return false;
    FsoLoadParams params;
    params.param[0] = static_cast<std::int32_t>(size);
    params.userPtr[0] = block;
    params.endCallback = tableCl3OnLoaded;
    if (fsoCreateLoadRequest(kArchiveGame, kMasterTablePath, block, &params, 1) == nullptr) {
        GameMemory::freeResource(block);
        return false;
    }
    return true;
}

int tableCl3OnLoaded(void* block, FsoLoadRequest* request)
{
    // The block is the request's, loaded or not: it goes in every case.
    void* owned = fsoRequestGetUserPtr(request, 0);
    if (block != nullptr)
        masterTableDispatch(static_cast<const std::uint8_t*>(block), fsoRequestGetSize(request));
    else
        diagPrint("master table: the load ended without data\n");
    GameMemory::freeResource(owned != nullptr ? owned : block);
    return 1;
}
