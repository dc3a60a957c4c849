// The master table's bytes through the dispatch and every row's handler.
#include <cstddef>
#include <cstdint>

#include "GameLayer/system/MasterTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    masterTableDispatch(data, size);
    return 0;
}
