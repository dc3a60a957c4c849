// The three cue-name hash files as any bytes: the first four bytes give the
// sizes of the index and the list (the rest is the name list); then cue
// sheets (pieces of the input) are looked up and their cues named.
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/sound/MsaAtomEx.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    std::size_t indexSize = bytes::load_le16(data);
    std::size_t listSize = bytes::load_le16(data + 2);
    data += 4;
    size -= 4;
    // A whole index is 128 KiB; a short input repeats into it.
    indexSize = std::min(indexSize * 2, size);
    listSize = std::min(listSize, size - indexSize);
    const std::uint8_t* index = data;
    const std::uint8_t* list = data + indexSize;
    const std::uint8_t* names = list + listSize;
    MD_msaAtomEx_SetHashTables(index, indexSize, list, listSize, names, size - indexSize - listSize);
    for (std::size_t piece = 0; piece < 4 && piece * 16 <= size; ++piece) {
        AcbHandle* handle =
            MD_msaAtomExAcb_LoadAcbData(data + piece * 16, std::min<std::size_t>(size - piece * 16, 64), nullptr, nullptr, nullptr, 1);
        // Point a sheet at a listed base, whatever its digest.
        if (handle != nullptr && listSize >= 18)
            handle->base = bytes::load_le16(list + 16);
        for (int cue : {-1, 0, 1, 7, 100000})
            MD_msaAtomExAcb_GetCueName(handle, cue);
        MD_msaAtomExAcb_Release(handle);
    }
    MD_msaAtomEx_Finalize();
    return 0;
}
