// Fuzzes the event's talk data: the input is a ".gbin" file as its load
// hands it over; the table is set up in place and every record it holds is
// looked up by its key and read out, texts included.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GameLayer/adv/AdvBin.h"
#include "SystemLayer/core/ByteOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> file(data, data + size); // prepared in place
    AdvBinWork work{};
    if (!setupGbinEventTalk(&work, file.data(), static_cast<std::int64_t>(file.size())))
        return 0;
    std::size_t sum = 0;
    for (std::uint32_t i = 0; i < advBinRecordCount(&work); ++i) {
        const std::uint8_t* record = gbnGetRecord(work.table, i);
        if (record == nullptr)
            continue;
        AdvTalkRecord line{};
        if (!advBinFindRecord(&work, static_cast<std::int32_t>(bytes::load_le32(record)), &line))
            continue;
        sum += line.speakerName != nullptr ? std::strlen(line.speakerName) : 0;
        sum += line.text != nullptr ? std::strlen(line.text) : 0;
    }
    return sum == static_cast<std::size_t>(-1) ? 1 : 0;
}
