/*
 * Owns the single database core: it loads the game's tables and string tables from the archives
 * into slots and answers lookups from them. dbCreateCore allocates the core and starts the load
 * requests, whose callbacks file a finished image in its slot or empty the slot. Once the loads
 * are done, dbCoreSetup builds the card and map point indexes and initialises the save data;
 * dbCoreRelease aborts open loads and frees what the core holds. State hangs off g_core, so the
 * getters answer null, 0 or -1 without it. dbGetTable withholds a table until its load has been
 * accepted.
 */
#include "GameLayer/system/database/DataBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "GameLayer/system/ImageFields.h"
#include "Platform/CodePage.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/Gst.h"

// The position of a name is its table id, which also picks the entry of kDbRecordSizes and the
// slot in the core, so the three must keep the same order. The name doubles as the file name:
// mCardRoot is read from /DATABASE/mCardRoot.gbin.
const char* const kDbTableNames[kDbTableCount] = {
    "mCardRoot",     "mCardText",    "mCardVoice",  "mAbilityRoot", "mRabCard",      "mCardPacRoot",
    "mCardPacSeries", "mDefaultDeck", "mItemRoot",   "mWorldRoot",   "mMapPointRoot", "mEventRoot",
    "mEventChara",   "mCutinChara",  "mEnemyRoot",  "mEnemyAI",     "mRuleItem",     "mSoundTest",
    "mTutorialData", "mVersionData", "mstMuseumCG", "mMuseumMovie", "mStoreItem",    "mNetworkChat",
};

// Indexed by string table id in the same way; the names become /StringData/<name>.gstr.
const char* const kDbStringNames[kDbStringCount] = {
    "strSystem", "strKeyAssign", "strEvent", "strBattle", "strWorld", "strVx", "strMenu",
};

// Item records are read up to their help text (52), map points up to their
// fourth neighbour (36), the version table's first word only.
const std::uint32_t kDbRecordSizes[kDbTableCount] = {
    112, 12, 12, 100, 564, 852, 8, 8, 56, 16, 40, 192, 52, 20, 284, 804, 36, 12, 16, 4, 12, 12, 304, 1,
};

namespace {

// Null means that no core exists. The load callbacks and the getters test it, so it is set before
// the first request goes out and cleared last on release.
DataBaseCore* g_core = nullptr;

constexpr std::int32_t kLoadPriority = 1;
constexpr int kKindTable = 0;
constexpr int kKindString = 1;

bool validTable(int id) { return id >= 0 && id < kDbTableCount; }

// Resets the slot as well as freeing the image: with request back at null, pendingSlot no longer
// matches a late callback to it, and dbGetTableCount answers 0.
void freeTableSlot(DbTableSlot& slot)
{
    GameMemory::freeResource(slot.image);
    slot = DbTableSlot{};
}

void freeStringSlot(DbStringSlot& slot)
{
    // The handle was opened on this image, so it is closed while the image still exists.
    gstClose(slot.handle);
    GameMemory::freeResource(slot.image);
    slot = DbStringSlot{};
}

// Checks a loaded GBN image and files it; false (slot emptied, image freed)
// when it is not a table or its records are shorter than the readers need.
bool acceptTable(int id, std::uint8_t* image, std::size_t size)
{
    // Reached from two sides. After a load, slot.image already is this image; after an install,
    // the slot is empty and the image belongs to nobody until it is stored here.
    DbTableSlot& slot = g_core->tables[id];
    GbnTable table;
    if (gbnPrepare(image, size) != 0 || !gbnGetTable(image, size, &table)) {
        diagPrint("database: /DATABASE/%s.gbin is no readable table\n", kDbTableNames[id]);
    } else if (table.recordCount > 0 && table.recordSize < kDbRecordSizes[id]) {
        diagPrint("database: /DATABASE/%s.gbin has records of %u bytes, %u needed\n", kDbTableNames[id],
                  table.recordSize, kDbRecordSizes[id]);
    } else {
        // The slot owns the image from here on. Clearing request is what makes the table visible
        // through dbGetTable. A table without records gets here whatever its record size, while an
        // mCardRoot with records of 100 bytes is refused because 112 are needed.
        slot.image = image;
        slot.size = size;
        slot.table = table;
        slot.count = table.recordCount;
        slot.request = nullptr;
        return true;
    }
    // Frees the image exactly once: a loaded image is the slot's own and goes with freeTableSlot
    // below, an installed one is not in the slot yet and has to be freed here.
    if (slot.image != image)
        GameMemory::freeResource(image);
    freeTableSlot(slot);
    return false;
}

// The string counterpart of acceptTable, with the same ownership: the image ends up either in the
// slot or freed. What makes it valid is that gstOpen yields a handle; the handle then lives as
// long as the slot.
bool acceptString(int id, std::uint8_t* image, std::size_t size)
{
    DbStringSlot& slot = g_core->strings[id];
    int error = 0;
    GstHandle* handle = gstOpen(image, size, &error);
    if (handle == nullptr) {
        diagPrint("database: /StringData/%s.gstr is no readable string table\n", kDbStringNames[id]);
        if (slot.image != image)
            GameMemory::freeResource(image);
        freeStringSlot(slot);
        return false;
    }
    slot.image = image;
    slot.size = size;
    slot.handle = handle;
    slot.request = nullptr;
    // The group is missing when gstGroupCreate failed or was not reached; an installed table then
    // still works through its own handle.
    if (g_core->stringGroup != nullptr)
        gstGroupAdd(g_core->stringGroup, handle, false);
    return true;
}

// Requests one file into a buffer of its size; the archive that has it first wins.
FsoLoadRequest* requestFile(const char* path, const std::int32_t (&archives)[2], const char* label, int kind,
                            int id, std::uint8_t** imageOut, std::size_t* sizeOut)
{
    std::int32_t archive = -1;
    std::uint64_t size = 0;
    for (std::int32_t candidate : archives) {
        // A size of 0 counts as not present, so an empty file in the first archive falls through
        // to the second.
        size = fsoGetFileSize(candidate, path);
        if (size != 0) {
            archive = candidate;
            break;
        }
    }
    // The callbacks only get the request, so the size limit and the archive are settled here,
    // before memory is taken.
    if (archive < 0 || size > UINT32_MAX)
        return nullptr;
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(static_cast<std::size_t>(size), label));
    if (image == nullptr)
        return nullptr;
    FsoLoadParams params;
    // Parameter 2 carries the slot id that pendingSlot reads back when the load ends; kind selects
    // the matching callback, since tables and strings have separate slot arrays.
    params.param[0] = static_cast<std::int32_t>(size);
    params.param[1] = kind;
    params.param[2] = id;
    params.endCallback = kind == kKindTable ? dbOnRootDataLoaded : dbOnStringDataLoaded;
    FsoLoadRequest* request = fsoCreateLoadRequest(archive, path, image, &params, kLoadPriority);
    // The output pointers are still untouched here, so the caller's slot does not keep the address
    // of the freed buffer.
    if (request == nullptr) {
        GameMemory::freeResource(image);
        return nullptr;
    }
    *imageOut = image;
    *sizeOut = static_cast<std::size_t>(size);
    return request;
}

// The slot a finished request belongs to, when the core still waits for it.
template <typename Slot>
Slot* pendingSlot(Slot* slots, int count, FsoLoadRequest* request)
{
    // The id alone is not enough: the slot may have been emptied or refilled since the request was
    // made. Comparing the stored request pointer rejects such a late result, which also means that
    // the caller of requestFile must have stored the request before its callback runs.
    int id = fsoRequestGetParam(request, 2);
    if (g_core == nullptr || id < 0 || id >= count || slots[id].request != request)
        return nullptr;
    return &slots[id];
}

} // namespace

// ---- life ------------------------------------------------------------------------------------------

bool dbCreateCore()
{
    if (g_core != nullptr)
        return false;
    void* block = GameMemory::allocResource(sizeof(DataBaseCore), "memDataBaseCore");
    if (block == nullptr) {
        diagPrint("database: the core could not be allocated\n");
        return false;
    }
    // Zeroed memory is the empty state of the core: null images, requests, nodes and buckets, and
    // counts of 0. The loaders and dbBuildIndexes rely on it, as no constructor runs on the block.
    std::memset(block, 0, sizeof(DataBaseCore));
    g_core = static_cast<DataBaseCore*>(block);
    // The results of both loaders are not looked at: true means that the core exists, not that its
    // tables are there.
    dbCoreLoadRootData(g_core);
    dbCoreLoadStringData(g_core);
    return true;
}

// Starts one request per table and returns without waiting. A file that is missing or cannot be
// requested leaves its slot with a null image and request, and the loop goes on, so true does not
// promise complete data.
bool dbCoreLoadRootData(DataBaseCore* core)
{
    if (core == nullptr)
        return false;
    // GAME first: PATCH only supplies tables that GAME lacks.
    static constexpr std::int32_t kArchives[2] = {kArchiveGame, kArchivePatch};
    for (int id = 0; id < kDbTableCount; ++id) {
        char path[64];
        std::snprintf(path, sizeof(path), "/DATABASE/%s.gbin", kDbTableNames[id]);
        DbTableSlot& slot = core->tables[id];
        slot.request = requestFile(path, kArchives, kDbTableNames[id], kKindTable, id, &slot.image, &slot.size);
    }
    return true;
}

bool dbCoreLoadStringData(DataBaseCore* core)
{
    if (core == nullptr)
        return false;
    // Created ahead of the requests because acceptString adds each opened handle to it. Without a
    // group no string table is requested at all.
    core->stringGroup = gstGroupCreate();
    if (core->stringGroup == nullptr)
        return false;
    // PATCH first: a patched text replaces the one in GAME.
    static constexpr std::int32_t kArchives[2] = {kArchivePatch, kArchiveGame};
    for (int id = 0; id < kDbStringCount; ++id) {
        char path[64];
        std::snprintf(path, sizeof(path), "/StringData/%s.gstr", kDbStringNames[id]);
        DbStringSlot& slot = core->strings[id];
        slot.request = requestFile(path, kArchives, kDbStringNames[id], kKindString, id, &slot.image, &slot.size);
    }
    return true;
}

// Ends a table load. A null image means the read failed, and the slot's buffer is freed with the
// slot; otherwise acceptTable checks the bytes. The return value is 1 on each path, which ends the
// request.
int dbOnRootDataLoaded(void* image, FsoLoadRequest* request)
{
    if (g_core == nullptr)
        return 1;
    DbTableSlot* slot = pendingSlot(g_core->tables, kDbTableCount, request);
    if (slot == nullptr) {
        // Nobody waits for it (the core went away): the buffer has no owner left.
        return 1;
    }
    int id = static_cast<int>(slot - g_core->tables);
    if (image == nullptr) {
        diagPrint("database: /DATABASE/%s.gbin could not be read\n", kDbTableNames[id]);
        freeTableSlot(*slot);
        return 1;
    }
    // A table that cannot be prepared now never will be: end the request
    // either way rather than be called again on every frame.
    acceptTable(id, static_cast<std::uint8_t*>(image), static_cast<std::size_t>(fsoRequestGetSize(request)));
    return 1;
}

// Works like dbOnRootDataLoaded, but on the string slots: the slot is found through the request,
// then acceptString opens the image or empties the slot.
int dbOnStringDataLoaded(void* image, FsoLoadRequest* request)
{
    if (g_core == nullptr)
        return 1;
    DbStringSlot* slot = pendingSlot(g_core->strings, kDbStringCount, request);
    if (slot == nullptr)
        return 1;
    int id = static_cast<int>(slot - g_core->strings);
    if (image == nullptr) {
        diagPrint("database: /StringData/%s.gstr could not be read\n", kDbStringNames[id]);
        freeStringSlot(*slot);
        return 1;
    }
    acceptString(id, static_cast<std::uint8_t*>(image), static_cast<std::size_t>(fsoRequestGetSize(request)));
    return 1;
}

// Files an image that is already in memory in place of a slot's table. Takes ownership of the
// image even when it fails, so it must come from GameMemory's resource allocation and the caller
// must not free it. The old table is gone even if the new one is refused. Indexes built from the
// old table stay as they were until dbBuildIndexes runs again.
bool dbInstallTableImage(int id, std::uint8_t* image, std::size_t size)
{
    if (g_core == nullptr || !validTable(id) || image == nullptr) {
        GameMemory::freeResource(image);
        return false;
    }
    freeTableSlot(g_core->tables[id]);
    return acceptTable(id, image, size);
}

// Same ownership rule as dbInstallTableImage: the image is kept or freed here, and the previous
// string table is dropped before the new one is checked.
bool dbInstallStringImage(int id, std::uint8_t* image, std::size_t size)
{
    if (g_core == nullptr || id < 0 || id >= kDbStringCount || image == nullptr) {
        GameMemory::freeResource(image);
        return false;
    }
    freeStringSlot(g_core->strings[id]);
    return acceptString(id, image, size);
}

void dbInitSaveDataSystem();
void dbInitSaveDataGame();

// To be called after the loads have finished: a table still loading counts 0 records, so its index
// would come out empty. The indexes are built before the save data is initialised.
void dbCoreSetup()
{
    if (g_core == nullptr)
        return;
    dbBuildIndexes();
    dbInitSaveDataSystem();
    dbInitSaveDataGame();
}

bool dbCoreRelease()
{
    if (g_core == nullptr)
        return false;
    // A load still running would write into an image freed below.
    for (DbTableSlot& slot : g_core->tables)
        if (slot.request != nullptr)
            fsoLoadAbort(slot.request, true);
    for (DbStringSlot& slot : g_core->strings)
        if (slot.request != nullptr)
            fsoLoadAbort(slot.request, true);
    // String slots go before the group their handles were added to, and the core block goes last
    // because the slots, buckets and lists live inside it.
    for (DbStringSlot& slot : g_core->strings)
        freeStringSlot(slot);
    gstGroupFree(g_core->stringGroup);
    GameMemory::freeResource(g_core->cardNodes);
    GameMemory::freeResource(g_core->worldNodes);
    for (DbSortList& list : g_core->sortLists)
        GameMemory::freeResource(list.nodes);
    for (DbTableSlot& slot : g_core->tables)
        freeTableSlot(slot);
    GameMemory::freeResource(g_core);
    g_core = nullptr;
    return true;
}

DataBaseCore* dbGetCore() { return g_core; }
bool dbCoreExists() { return g_core != nullptr; }

// ---- areas and tables ------------------------------------------------------------------------------

SaveDataSystem* dbGetSaveDataSystem() { return g_core != nullptr ? &g_core->system : nullptr; }
SaveDataSystem* dbGetSaveDataSystemPtr() { return dbGetSaveDataSystem(); }
SaveDataGame* dbGetSaveDataGame() { return g_core != nullptr ? &g_core->game : nullptr; }
PartStack* dbGetPartState() { return g_core != nullptr ? &g_core->game.partStack : nullptr; }

const std::uint8_t* dbGetTableData(int id)
{
    if (g_core == nullptr || id < 0 || id >= kDbTableSlotCount)
        return nullptr;
    return g_core->tables[id].image;
}

// The count is filled in by acceptTable, so it stays 0 while a load is running or after it failed.
std::uint32_t dbGetTableCount(int id)
{
    if (g_core == nullptr || id < 0 || id >= kDbTableSlotCount)
        return 0;
    return g_core->tables[id].count;
}

// The image pointer is stored when the load is requested, before its bytes have arrived, so a
// non-null image is not enough: the request must be finished too. The record lookups below go
// through here and inherit this check.
const GbnTable* dbGetTable(int id)
{
    if (g_core == nullptr || !validTable(id) || g_core->tables[id].image == nullptr ||
        g_core->tables[id].request != nullptr)
        return nullptr;
    return &g_core->tables[id].table;
}

const std::uint8_t* dbGetRecord(int id, std::uint32_t i)
{
    const GbnTable* table = dbGetTable(id);
    return table != nullptr ? gbnGetRecord(*table, i) : nullptr;
}

// Turns a record pointer back into its index and answers -1 for one that does not sit on a record
// boundary of this table. With records of 112 bytes, offset 224 gives index 2, while offset 230
// leaves a remainder of 6 and gives -1.
std::int32_t dbGetRecordIndex(int id, const std::uint8_t* record)
{
    const GbnTable* table = dbGetTable(id);
    if (table == nullptr || record == nullptr || table->recordSize == 0 || record < table->records)
        return -1;
    std::size_t offset = static_cast<std::size_t>(record - table->records);
    std::size_t index = offset / table->recordSize;
    if (offset % table->recordSize != 0 || index >= table->recordCount)
        return -1;
    return static_cast<std::int32_t>(index);
}

// Scans the table from the start and compares the word at offset 0; with duplicate keys the first
// record wins. Card ids stand at offset 4, so cards are looked up with dbFindCardIndex instead.
const std::uint8_t* dbFindRecordByKey(int id, std::uint32_t key)
{
    const GbnTable* table = dbGetTable(id);
    if (table == nullptr)
        return nullptr;
    for (std::uint32_t i = 0; i < table->recordCount; ++i) {
        const std::uint8_t* record = gbnGetRecord(*table, i);
        if (image::get<std::uint32_t>(record, 0) == key)
            return record;
    }
    return nullptr;
}

const char* dbGetRecordText(int id, const std::uint8_t* record, std::uint32_t offset)
{
    const GbnTable* table = dbGetTable(id);
    if (table == nullptr || record == nullptr)
        return nullptr;
    return gbnGetString(*table, record, offset);
}

// ---- string tables ---------------------------------------------------------------------------------

namespace {
// Does not check id, so callers pass one of the string table constants. Null until the table has
// been opened.
const char* stringOf(int id, std::int32_t n)
{
    if (g_core == nullptr || g_core->strings[id].handle == nullptr)
        return nullptr;
    return gstGetRecord(g_core->strings[id].handle, n);
}
} // namespace

const char* dbGetStrSystem(std::int32_t n) { return stringOf(kDbStrSystem, n); }
const char* dbGetStrKeyAssign(std::int32_t n) { return stringOf(kDbStrKeyAssign, n); }
const char* dbGetStrBattle(std::int32_t n) { return stringOf(kDbStrBattle, n); }
const char* dbGetStrWorld(std::int32_t n) { return stringOf(kDbStrWorld, n); }
const char* dbGetStrVx(std::int32_t n) { return stringOf(kDbStrVx, n); }
const char* dbGetStrMenu(std::int32_t n) { return stringOf(kDbStrMenu, n); }

// ---- text conversion -------------------------------------------------------------------------------

namespace {
// Leaves an empty string in the destination, so a caller that ignores the result does not read old
// or unterminated text.
bool failText(char* dest, std::size_t size)
{
    if (dest != nullptr && size > 0)
        dest[0] = 0;
    return false;
}

// Copies the whole text or nothing; cutting it could split a character of several bytes. A buffer
// of 20 takes at most 19 bytes plus the terminator, and a text of 20 bytes fails and leaves "".
bool putText(char* dest, std::size_t size, const std::string& text)
{
    if (dest == nullptr || text.size() >= size)
        return failText(dest, size);
    std::memcpy(dest, text.data(), text.size());
    dest[text.size()] = 0;
    return true;
}
} // namespace

// destBytes counts bytes, not characters: a text of four UTF-16 units needs (4 + 1) * 2 = 10. On
// failure the destination becomes empty, provided it has room for one unit.
bool dbConvCp932ToUtf16(char16_t* dest, std::size_t destBytes, const char* text)
{
    std::u16string wide;
    if (dest == nullptr || text == nullptr || !platform::cp932ToUtf16(text, wide) ||
        (wide.size() + 1) * 2 > destBytes) {
        if (dest != nullptr && destBytes >= 2)
            dest[0] = 0;
        return false;
    }
    std::memcpy(dest, wide.data(), wide.size() * 2);
    dest[wide.size()] = 0;
    return true;
}

bool dbConvCp932ToUtf8(char* dest, std::size_t destSize, const char* text)
{
    std::string out;
    if (text == nullptr || !platform::cp932ToUtf8(text, out))
        return failText(dest, destSize);
    return putText(dest, destSize, out);
}

bool dbConvUtf8ToCp932(char* dest, std::size_t destSize, const char* text)
{
    std::string out;
    if (text == nullptr || !platform::utf8ToCp932(text, out))
        return failText(dest, destSize);
    return putText(dest, destSize, out);
}

// The length comes from sourceBytes, not from a terminator in the text: 10 bytes are read as five
// units, and an odd last byte is dropped.
bool dbConvUtf16ToCp932(char* dest, std::size_t destSize, const char16_t* wide, std::size_t sourceBytes)
{
    std::string out;
    if (wide == nullptr || !platform::utf16ToCp932(std::u16string_view(wide, sourceBytes / 2), out))
        return failText(dest, destSize);
    // The terminator goes after the last character, never over it.
    return putText(dest, destSize, out);
}

// ---- work indexes ----------------------------------------------------------------------------------

int dbCardIdBucketOf(std::uint32_t id)
{
    // The hundred-thousands of the id choose the bucket: 345678 goes to 3. Bucket 0 collects the
    // rest, so 99999 and 900000 both land there. Filing and searching must use this same function,
    // or a card would be sought in the wrong bucket.
    std::uint32_t bucket = id / 100000;
    return bucket >= 1 && bucket <= 8 ? static_cast<int>(bucket) : 0;
}

namespace {

// Files count nodes into buckets: every bucket's nodes lie together in the
// block, in the order given, chained by next. bucketOf answers -1 for a
// record that goes nowhere.
template <int Buckets, typename BucketOf>
DbNode* fileNodes(std::uint32_t count, const char* label, DbNode* (&buckets)[Buckets],
                  std::uint16_t (&counts)[Buckets], BucketOf bucketOf, int idOffset, int table)
{
    std::fill(std::begin(buckets), std::end(buckets), nullptr);
    std::fill(std::begin(counts), std::end(counts), std::uint16_t{0});
    if (count == 0)
        return nullptr;
    auto* nodes = static_cast<DbNode*>(GameMemory::allocResource(sizeof(DbNode) * count, label));
    if (nodes == nullptr)
        return nullptr;
    // First pass: count the nodes per bucket to know where each one starts. The limit matches the
    // 16-bit counts; records beyond it are left out of the index.
    std::uint32_t perBucket[Buckets] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        int b = bucketOf(dbGetRecord(table, i));
        if (b >= 0 && perBucket[b] < UINT16_MAX)
            ++perBucket[b];
    }
    // Running sums turn sizes into starting positions: sizes 2, 0, 3 give starts 0, 2, 2.
    std::uint32_t start[Buckets] = {};
    std::uint32_t filled = 0;
    for (int b = 0; b < Buckets; ++b) {
        start[b] = filled;
        filled += perBucket[b];
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = dbGetRecord(table, i);
        int b = bucketOf(record);
        // The second pass uses counts as the write position and stops at the first pass's size, so
        // a bucket cannot run into its neighbour.
        if (b < 0 || counts[b] >= perBucket[b])
            continue;
        DbNode& node = nodes[start[b] + counts[b]++];
        // The key is the record index and the value the id searched for. The links stay null here:
        // sorting moves nodes about, so chain sets them once the order is final.
        node = DbNode{i, image::get<std::uint32_t>(record, static_cast<std::size_t>(idOffset)), 0, nullptr, nullptr};
    }
    for (int b = 0; b < Buckets; ++b) {
        // An empty bucket keeps its null pointer; its start would otherwise point at the nodes of
        // the next bucket.
        if (counts[b] == 0)
            continue;
        buckets[b] = &nodes[start[b]];
    }
    return nodes;
}

// Links neighbours in memory. The last node gets a null next, which ends a walk at the bucket's
// edge although another bucket's nodes may follow directly in the block.
void chain(DbNode* first, std::uint16_t count)
{
    for (std::uint16_t i = 0; i < count; ++i) {
        first[i].previous = i > 0 ? &first[i - 1] : nullptr;
        first[i].next = i + 1 < count ? &first[i + 1] : nullptr;
    }
}

constexpr std::size_t kCardIdOffset = 4;
constexpr std::size_t kPointWorldOffset = 4;

} // namespace

// Can be run again after a table changes, but node pointers handed out earlier become invalid, as
// both blocks are freed first. fileNodes clears the buckets even when it returns null, so none
// keeps pointing into a freed block.
void dbBuildIndexes()
{
    if (g_core == nullptr)
        return;
    GameMemory::freeResource(g_core->cardNodes);
    GameMemory::freeResource(g_core->worldNodes);
    g_core->cardNodes = fileNodes(
        dbGetTableCount(kDbCardRoot), "mem_search_card_id", g_core->cardBuckets, g_core->cardBucketCounts,
        [](const std::uint8_t* r) { return dbCardIdBucketOf(image::get<std::uint32_t>(r, kCardIdOffset)); },
        kCardIdOffset, kDbCardRoot);
    // Sorted by id within a bucket (equal ids keep record order) for a binary search.
    for (int b = 0; b < kDbCardBucketCount; ++b) {
        if (g_core->cardBuckets[b] == nullptr)
            continue;
        std::stable_sort(g_core->cardBuckets[b], g_core->cardBuckets[b] + g_core->cardBucketCounts[b],
                         [](const DbNode& x, const DbNode& y) { return x.value < y.value; });
        chain(g_core->cardBuckets[b], g_core->cardBucketCounts[b]);
    }
    g_core->worldNodes = fileNodes(
        dbGetTableCount(kDbMapPointRoot), "mem_search_base_world", g_core->worldBuckets, g_core->worldBucketCounts,
        [](const std::uint8_t* r) {
            std::uint32_t world = image::get<std::uint32_t>(r, kPointWorldOffset);
            // A map point whose world number has no bucket is left out of the index.
            return world < kDbWorldBucketCount ? static_cast<int>(world) : -1;
        },
        0, kDbMapPointRoot);
    for (int b = 0; b < kDbWorldBucketCount; ++b)
        if (g_core->worldBuckets[b] != nullptr)
            chain(g_core->worldBuckets[b], g_core->worldBucketCounts[b]);
}

const DbNode* dbGetCardIdBucket(int bucket)
{
    if (g_core == nullptr || bucket < 0 || bucket >= kDbCardBucketCount)
        return nullptr;
    return g_core->cardBuckets[bucket];
}

// Binary search, which relies on the sorting in dbBuildIndexes. With ids 300001 and 300005 in the
// bucket, a search for 300003 stops at 300005 and fails on the comparison. Of several cards with
// one id the lowest record index is found. On failure index is left unchanged; it may be null when
// only existence matters.
bool dbFindCardIndex(std::uint32_t id, std::uint32_t* index)
{
    if (g_core == nullptr || id == 0)
        return false;
    int b = dbCardIdBucketOf(id);
    const DbNode* first = g_core->cardBuckets[b];
    if (first == nullptr)
        return false;
    const DbNode* last = first + g_core->cardBucketCounts[b];
    const DbNode* at = std::lower_bound(first, last, id, [](const DbNode& n, std::uint32_t v) { return n.value < v; });
    if (at == last || at->value != id)
        return false;
    if (index != nullptr)
        *index = at->key;
    return true;
}

// Answers 0 for an unknown id as well as for the card in record 0; callers that must tell them
// apart use dbFindCardIndex.
std::uint32_t dbCardIdToIndex(std::uint32_t id)
{
    std::uint32_t index = 0;
    return dbFindCardIndex(id, &index) ? index : 0;
}

const DbNode* dbGetBaseWorldBucket(int world)
{
    if (g_core == nullptr || world < 0 || world >= kDbWorldBucketCount)
        return nullptr;
    return g_core->worldBuckets[world];
}

std::uint16_t dbGetBaseWorldBucketCount(int world)
{
    if (g_core == nullptr || world < 0 || world >= kDbWorldBucketCount)
        return 0;
    return g_core->worldBucketCounts[world];
}

// Walks the chain because world buckets stay in record order and are not sorted by id. The result
// is a record index, and 0 also stands for a point that was not found.
std::uint32_t dbFindBaseWorldIndex(int world, std::uint32_t pointId)
{
    for (const DbNode* node = dbGetBaseWorldBucket(world); node != nullptr; node = node->next)
        if (node->value == pointId)
            return node->key;
    return 0;
}

std::uint32_t dbGetBaseWorldNth(int world, std::uint32_t n)
{
    const DbNode* first = dbGetBaseWorldBucket(world);
    if (first == nullptr || n >= dbGetBaseWorldBucketCount(world))
        return 0;
    // Plain indexing works because a bucket's nodes lie side by side; n counts the world's points
    // in record order.
    return first[n].key;
}
