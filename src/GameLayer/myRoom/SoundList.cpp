/*
 * Holds the track list in a fixed array that is filled from a table block, read by index and
 * emptied by the reset.
 */
#include "GameLayer/myRoom/SoundList.h"

#include <cstring>

#include "GameLayer/system/CopyTable.h"
#include "SystemLayer/core/ByteOrder.h"

namespace {

constexpr std::size_t kNameAt = 2;
static_assert(kNameAt + kSoundListNameSize == kSoundListRecordSize);

SoundListRecord g_list[kSoundListCapacity];
std::uint16_t g_count = 0;

} // namespace

bool soundListLoad(const void* data, std::int32_t size)
{
    return readTableRecords(g_list, &g_count, data, size, kSoundListRecordSize, "sound list",
                            [](const std::uint8_t* p, SoundListRecord& record) {
                                // The number is read byte by byte as little-endian. The name's
                                // target has 35 bytes for a 34-byte field, leaving room for a
                                // terminator.
                                record.bgm = static_cast<std::int16_t>(bytes::load_le16(p));
                                copyTextField(record.name, p + kNameAt, kSoundListNameSize);
                            });
}

void soundListReset()
{
    std::memset(static_cast<void*>(g_list), 0, sizeof g_list);
    g_count = 0;
}

int soundListCount() { return g_count; }

const SoundListRecord* soundListRecord(int i) { return i >= 0 && i < g_count ? &g_list[i] : nullptr; }
