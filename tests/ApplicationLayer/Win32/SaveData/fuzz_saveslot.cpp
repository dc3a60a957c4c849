// Fuzzes the header check: the first two bytes split the input into a header
// file and a data file.
#include <cstddef>
#include <cstdint>

#include "ApplicationLayer/Win32/SaveData/SaveSlotFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::size_t headerSize = (static_cast<std::size_t>(data[0]) | (static_cast<std::size_t>(data[1]) << 8));
    data += 2;
    size -= 2;
    if (headerSize > size)
        headerSize = size;
    SaveSlotBlock block;
    saveSlotVerify(data, headerSize, data + headerSize, size - headerSize, &block);
    return 0;
}
