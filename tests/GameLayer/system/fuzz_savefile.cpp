// Fuzzes a loaded game save: the input is the file body (cut or padded with
// zeroes to the record's size) and goes through the version check, the
// conversion, the carry-over validation, the restore into the live state
// and, where the block fails, its rebuild.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GameLayer/system/GameSave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t* record = saveRecord();
    std::size_t used = size < kGameSaveRecordSize ? size : kGameSaveRecordSize;
    std::memcpy(record, data, used);
    std::memset(record + used, 0, kGameSaveRecordSize - used);
    saveValidateCarryBlock(record + kOldCarryBlockAt);
    saveApplyLoaded();
    return 0;
}
