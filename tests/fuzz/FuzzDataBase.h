// The card layer's database as the fuzz targets set it up for each input:
// a new core holding the tables of a good fixture, one of them replaced by
// the input's bytes when the target damages it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "GameLayer/system/database/DataBase.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/CardDataBaseWriter.h"

namespace fuzzsupport {

// A copy of bytes in the game's resource heap, where the database frees the
// images it holds (one byte for an empty file, whose data() may be null);
// null when the heap is full.
inline std::uint8_t* heapCopy(const std::vector<std::uint8_t>& bytes)
{
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(bytes.empty() ? 1 : bytes.size(), "fuzz"));
    if (image != nullptr && !bytes.empty())
        std::memcpy(image, bytes.data(), bytes.size());
    return image;
}

// The database takes bytes as its record table id; false when the heap or
// the database refused them (a damaged file may well be refused).
inline bool installTable(int id, const std::vector<std::uint8_t>& bytes)
{
    return dbInstallTableImage(id, heapCopy(bytes), bytes.size());
}

// The same for the string table id.
inline bool installStrings(int id, const std::vector<std::uint8_t>& bytes)
{
    return dbInstallStringImage(id, heapCopy(bytes), bytes.size());
}

// The core released and made anew with every record table of tables, except
// the table replaced (when it names one), which takes bytes. No index is
// built and the save areas are as the new core has them: the caller goes on
// with dbCoreSetup, or lays its own bytes over them first. False when the
// core cannot be made.
inline bool freshDataBase(const testsupport::Tables& tables, int replaced = -1,
                          const std::vector<std::uint8_t>& bytes = {})
{
    dbCoreRelease();
    if (!dbCreateCore())
        return false;
    for (int id = 0; id < kDbTableCount; ++id)
        installTable(id, id == replaced ? bytes : tables.table(id));
    return true;
}

} // namespace fuzzsupport
