// The card layer's game database: one block ("memDataBaseCore") holding the
// card layer's two save areas, the 24 data tables read from
// "/DATABASE/%s.gbin", the 7 string tables read from "/StringData/%s.gstr",
// and the work indexes over them. Created at boot, filled by asynchronous
// loads, set up once they are done, released at shut-down.
//
// Every db function tolerates a missing block, table or record: it returns
// null, 0 or false and writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/system/database/DataBaseAreas.h"
#include "SystemLayer/highend/loader/Gbn.h"

struct FsoLoadRequest;
struct GstHandle;
struct GstGroupNode;

enum DbTableId : int {
    kDbCardRoot = 0,
    kDbCardText = 1,
    kDbCardVoice = 2,
    kDbAbilityRoot = 3,
    kDbRabCard = 4,
    kDbCardPacRoot = 5,
    kDbCardPacSeries = 6,
    kDbDefaultDeck = 7,
    kDbItemRoot = 8,
    kDbWorldRoot = 9,
    kDbMapPointRoot = 10,
    kDbEventRoot = 11,
    kDbEventChara = 12,
    kDbCutinChara = 13,
    kDbEnemyRoot = 14,
    kDbEnemyAI = 15,
    kDbRuleItem = 16,
    kDbSoundTest = 17,
    kDbTutorialData = 18,
    kDbVersionData = 19,
    kDbMuseumCg = 20,
    kDbMuseumMovie = 21,
    kDbStoreItem = 22,
    kDbNetworkChat = 23,
};
inline constexpr int kDbTableCount = 24;
inline constexpr int kDbTableSlotCount = 25; // slot 24 stays empty

enum DbStringId : int {
    kDbStrSystem = 0,
    kDbStrKeyAssign = 1,
    kDbStrEvent = 2,
    kDbStrBattle = 3,
    kDbStrWorld = 4,
    kDbStrVx = 5,
    kDbStrMenu = 6,
};
inline constexpr int kDbStringCount = 7;

// File names of the tables, in id order ("/DATABASE/%s.gbin", "/StringData/%s.gstr").
extern const char* const kDbTableNames[kDbTableCount];
extern const char* const kDbStringNames[kDbStringCount];
// The smallest record each table's readers need; a table whose records are
// shorter is refused when it loads.
extern const std::uint32_t kDbRecordSizes[kDbTableCount];

// A node of the work indexes and the sort lists: a record index (0 marks an
// empty sort node), the id it was filed under, a third word, and links.
struct DbNode {
    std::uint32_t key;
    std::uint32_t value;
    std::uint32_t third;
    DbNode* previous;
    DbNode* next;
};

struct DbSortList {
    DbNode head;           // head.next: the first node
    DbNode tail;           // key 0: ends the chain
    DbNode* nodes;         // null while the list is not built
    std::uint16_t count;
    std::uint16_t capacity;
};

struct DbTableSlot {
    std::uint32_t count;      // records, once prepared
    std::uint8_t* image;      // the whole GBN file
    std::size_t size;
    GbnTable table;           // where the records lie, once prepared
    FsoLoadRequest* request;  // while its load runs
};

struct DbStringSlot {
    std::uint8_t* image;
    std::size_t size;
    GstHandle* handle;
    FsoLoadRequest* request;
};

inline constexpr int kDbCardBucketCount = 9;
inline constexpr int kDbWorldBucketCount = 19;
inline constexpr int kDbSortListCount = 4;
inline constexpr int kDbEventPlaceCount = 8;

struct DataBaseCore {
    SaveDataSystem system;
    SaveDataGame game;
    DbTableSlot tables[kDbTableSlotCount];
    DbNode* cardBuckets[kDbCardBucketCount]; // each bucket's nodes are sorted by card id
    std::uint16_t cardBucketCounts[kDbCardBucketCount];
    DbNode* cardNodes;
    DbNode* worldBuckets[kDbWorldBucketCount]; // each in record order
    DbNode* worldNodes;                        // "mem_search_base_world"
    std::uint16_t worldBucketCounts[kDbWorldBucketCount];
    DbSortList sortLists[kDbSortListCount];
    const std::uint8_t* eventPlaces[kDbEventPlaceCount]; // event records at places 1..7
    GstGroupNode* stringGroup;
    DbStringSlot strings[kDbStringCount];
};

// ---- life ------------------------------------------------------------------------------------
// False when the core exists or cannot be allocated; otherwise a zeroed core
// whose table and string loads have been requested.
bool dbCreateCore();
bool dbCoreLoadRootData(DataBaseCore* core);
bool dbCoreLoadStringData(DataBaseCore* core);
// Once the loads are done: the work indexes, then both save areas initialised.
void dbCoreSetup();
// Builds the card-id and map-point indexes from the loaded tables (part of
// dbCoreSetup; tests call it after placing tables directly).
void dbBuildIndexes();
// False without a core. Aborts loads still running, frees every image, the
// string group and handles, the index and sort nodes and the core.
bool dbCoreRelease();
DataBaseCore* dbGetCore();
bool dbCoreExists();

// The end callbacks of the loads (the file layer calls them).
int dbOnRootDataLoaded(void* image, FsoLoadRequest* request);
int dbOnStringDataLoaded(void* image, FsoLoadRequest* request);

// For tests: hands an image (taken from the resource heap, owned by the core
// from then on) to a table or string slot as if its load had ended. False
// (and the image freed) when it is refused.
bool dbInstallTableImage(int id, std::uint8_t* image, std::size_t size);
bool dbInstallStringImage(int id, std::uint8_t* image, std::size_t size);

// ---- areas and tables ----------------------------------------------------------------------
SaveDataSystem* dbGetSaveDataSystem();
SaveDataSystem* dbGetSaveDataSystemPtr();
SaveDataGame* dbGetSaveDataGame();
PartStack* dbGetPartState();

// The table image and its record count; null and 0 for an id outside 0..24.
const std::uint8_t* dbGetTableData(int id);
std::uint32_t dbGetTableCount(int id);
// The prepared table of an id (null when it did not load).
const GbnTable* dbGetTable(int id);
// Record i of table id; null when out of range or not loaded.
const std::uint8_t* dbGetRecord(int id, std::uint32_t i);
// The index of a record of table id, or -1 when it is not one of its records.
std::int32_t dbGetRecordIndex(int id, const std::uint8_t* record);
// The first record whose first word equals key, or null.
const std::uint8_t* dbFindRecordByKey(int id, std::uint32_t key);
// The text of the string field at offset of a record of table id; null for none.
const char* dbGetRecordText(int id, const std::uint8_t* record, std::uint32_t offset);

// ---- string tables -------------------------------------------------------------------------------
const char* dbGetStrSystem(std::int32_t n);
const char* dbGetStrKeyAssign(std::int32_t n);
const char* dbGetStrBattle(std::int32_t n);
const char* dbGetStrWorld(std::int32_t n);
const char* dbGetStrVx(std::int32_t n);
const char* dbGetStrMenu(std::int32_t n);

// ---- text conversion ------------------------------------------------------------------------------
// Each writes a terminated text, or returns false (dest then holds an empty
// text when it has room for one) when the result does not fit or the text
// does not convert.
bool dbConvCp932ToUtf16(char16_t* dest, std::size_t destBytes, const char* text);
bool dbConvCp932ToUtf8(char* dest, std::size_t destSize, const char* text);
bool dbConvUtf8ToCp932(char* dest, std::size_t destSize, const char* text);
// Converts sourceBytes / 2 characters of wide, then terminates.
bool dbConvUtf16ToCp932(char* dest, std::size_t destSize, const char16_t* wide, std::size_t sourceBytes);

// ---- work indexes -----------------------------------------------------------------------------------
// id / 100000 when that is 1..8, else 0.
int dbCardIdBucketOf(std::uint32_t id);
// The first node of a bucket (its nodes are chained by next), null for none.
const DbNode* dbGetCardIdBucket(int bucket);
// The mCardRoot index of a card id; false when no record has it.
bool dbFindCardIndex(std::uint32_t id, std::uint32_t* index);
// The same, 0 when none.
std::uint32_t dbCardIdToIndex(std::uint32_t id);

const DbNode* dbGetBaseWorldBucket(int world);
std::uint16_t dbGetBaseWorldBucketCount(int world);
// Record index of the point of a world with that id; 0 when none.
std::uint32_t dbFindBaseWorldIndex(int world, std::uint32_t pointId);
// Record index of the n-th point of a world (record order); 0 past the end.
std::uint32_t dbGetBaseWorldNth(int world, std::uint32_t n);
