/*
 * Wraps the database's record access for store items, turning fixed byte offsets into names, texts
 * and list words. Callers take a record pointer by index or by name and pass it back to the
 * readers, which keep no state. The event character lookup scans a different table the same way.
 */
#include "GameLayer/system/database/StoreItems.h"

#include <cstring>

#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"

namespace {
// Pairs are 8 bytes apart, so entry 2 of list A reads its first word at 24 + 16 = 40 and its
// second at 44. Both limits matter: 20 pairs from 24 end at 184, where list B starts, and 15 from
// there end at 304, the record's size.
std::int32_t pairWord(const std::uint8_t* record, std::uint32_t i, std::uint32_t limit, std::size_t offset)
{
    if (record == nullptr || i >= limit)
        return -1;
    return static_cast<std::int32_t>(dbRecordU32(record, offset + 8 * std::size_t{i}));
}
} // namespace

const std::uint8_t* storeItemGet(std::uint32_t index) { return dbGetRecord(kDbStoreItem, index); }
std::uint32_t storeItemCount() { return dbGetTableCount(kDbStoreItem); }
const char* storeItemName(const std::uint8_t* record) { return dbGetRecordText(kDbStoreItem, record, 4); }
const char* storeItemPackageName(const std::uint8_t* record) { return dbGetRecordText(kDbStoreItem, record, 8); }
const char* storeItemHelp(const std::uint8_t* record) { return dbGetRecordText(kDbStoreItem, record, 12); }
std::int32_t storeItemListA1(const std::uint8_t* record, std::uint32_t i) { return pairWord(record, i, 20, 24); }
std::int32_t storeItemListA2(const std::uint8_t* record, std::uint32_t i) { return pairWord(record, i, 20, 28); }
std::int32_t storeItemListB1(const std::uint8_t* record, std::uint32_t i) { return pairWord(record, i, 15, 184); }
std::int32_t storeItemListB2(const std::uint8_t* record, std::uint32_t i) { return pairWord(record, i, 15, 188); }
std::uint32_t sharedGetNullable08(const std::uint8_t* record) { return dbRecordU32(record, 8); }

const std::uint8_t* storeItemFindByPrefix(const char* text)
{
    std::uint32_t count = storeItemCount();
    if (text == nullptr || count < 2)
        return nullptr;
    for (std::uint32_t i = 1; i < count; ++i) {
        const std::uint8_t* record = storeItemGet(i);
        const char* name = storeItemName(record);
        // The length compared is the record name's, so a record named "AB" matches the text
        // "AB12", but a record named "AB12" does not match "AB".
        if (name != nullptr && std::strncmp(name, text, std::strlen(name)) == 0)
            return record;
    }
    return nullptr;
}

const std::uint8_t* findMasterTable12Record(std::uint32_t id)
{
    std::uint32_t count = dbGetTableCount(kDbEventChara);
    for (std::uint32_t i = 0; i < count; ++i)
        if (dbRecordU32(dbGetRecord(kDbEventChara, i), 8) == id)
            return dbGetRecord(kDbEventChara, i);
    return dbGetRecord(kDbEventChara, 0);
}
