// The store-item table of the card layer's database (304-byte records: id,
// name, a value at 8, 20 pairs of list A from 24, 15 pairs of list B from
// 184) and the lookup of an event character by its id.
#pragma once

#include <cstdint>

const std::uint8_t* storeItemGet(std::uint32_t index);
std::uint32_t storeItemCount();
const char* storeItemName(const std::uint8_t* record);
// The package name and help texts of a record (texts at 8 and 12).
const char* storeItemPackageName(const std::uint8_t* record);
const char* storeItemHelp(const std::uint8_t* record);
// -1 for a null record or i past the list (20 pairs in A, 15 in B).
std::int32_t storeItemListA1(const std::uint8_t* record, std::uint32_t i);
std::int32_t storeItemListA2(const std::uint8_t* record, std::uint32_t i);
std::int32_t storeItemListB1(const std::uint8_t* record, std::uint32_t i);
std::int32_t storeItemListB2(const std::uint8_t* record, std::uint32_t i);
std::uint32_t sharedGetNullable08(const std::uint8_t* record);
// The first record from index 1 whose name begins the text; null when none
// or when the table holds fewer than two records.
const std::uint8_t* storeItemFindByPrefix(const char* text);
// The first mEventChara record whose word at 8 is the id; record 0 when
// none does, null for an empty table.
const std::uint8_t* findMasterTable12Record(std::uint32_t id);
