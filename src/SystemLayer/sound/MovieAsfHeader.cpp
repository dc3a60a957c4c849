/*
 * Finds out how long an ASF header is and works out the play time from it. A caller passes the
 * first 30 bytes to asfHeaderSize, reads as many bytes as it answers, and gives them to
 * asfReadDuration, which repeats the check and walks the objects. Sizes from the file are compared
 * with the bytes at hand before they are used to move on.
 */
#include "SystemLayer/sound/MovieAsfHeader.h"

#include "SystemLayer/core/BinaryReader.h"

#include <cstring>

namespace {

constexpr std::uint8_t kHeaderObject[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                            0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr std::uint8_t kFilePropertiesObject[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                    0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr std::size_t kHeaderFixedSize = 30;
constexpr std::size_t kObjectHeaderSize = 24;
constexpr std::size_t kFilePropertiesSize = 80;
constexpr std::uint32_t kBroadcastFlag = 1;

std::uint64_t u64(BinaryReader& reader)
{
    // Read in a statement of its own, since the order of two reads within one expression is not
    // fixed.
    std::uint64_t low = reader.u32();
    return low | (std::uint64_t{reader.u32()} << 32);
}

} // namespace

std::uint64_t asfHeaderSize(const std::uint8_t* bytes, std::size_t size)
{
    BinaryReader reader(bytes, size, "movie header");
    const std::uint8_t* guid = reader.take(16);
    const std::uint64_t total = u64(reader);
    if (!reader.ok() || size < kHeaderFixedSize || std::memcmp(guid, kHeaderObject, 16) != 0 ||
        total < kHeaderFixedSize || total > kAsfHeaderLimit)
        return 0;
    return total;
}

bool asfReadDuration(const std::uint8_t* header, std::size_t size, std::int64_t* duration)
{
    const std::uint64_t total = asfHeaderSize(header, size);
    // The whole header must be in the buffer; bytes beyond it are ignored.
    if (total == 0 || total > size)
        return false;
    BinaryReader reader(header, static_cast<std::size_t>(total), "movie header");
    reader.seek(24);
    const std::uint32_t count = reader.u32();
    reader.skip(2);
    // The stored count is only an upper bound: the walk also ends when no further object header
    // fits.
    for (std::uint32_t i = 0; i < count && reader.ok() && reader.remaining() >= kObjectHeaderSize; ++i) {
        const std::size_t at = reader.position();
        const std::uint8_t* guid = reader.take(16);
        const std::uint64_t objectSize = u64(reader);
        // The minimum of 24 guarantees progress, and subtracting from the buffer size avoids an
        // overflowing sum.
        if (!reader.ok() || objectSize < kObjectHeaderSize || objectSize > reader.size() - at)
            return false;
        if (std::memcmp(guid, kFilePropertiesObject, 16) == 0) {
            if (objectSize < kObjectHeaderSize + kFilePropertiesSize)
                return false;
            reader.skip(40);
            const std::uint64_t play = u64(reader);
            reader.skip(8);
            const std::uint64_t preroll = u64(reader);
            const std::uint32_t flags = reader.u32();
            // A value above INT64_MAX would turn negative in the signed result.
            if (!reader.ok() || (flags & kBroadcastFlag) != 0 || play == 0 || play > INT64_MAX)
                return false;
            // Compares before multiplying, so the product cannot overflow. Play 50000000 (5 s)
            // with preroll 3000 ms gives 20000000; a preroll of 6000 ms exceeds the play time and
            // gives 0.
            const std::uint64_t prerollTicks = preroll > play / 10000 ? play : preroll * 10000;
            *duration = static_cast<std::int64_t>(play - prerollTicks);
            return true;
        }
        reader.seek(at + static_cast<std::size_t>(objectSize));
    }
    return false;
}
