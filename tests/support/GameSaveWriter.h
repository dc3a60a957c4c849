// Game save records spelled out by their fields, for the save tests and the
// fuzz seeds: the current layout (version 258), the older one (no version,
// the carry-over block 16 bytes lower), game-clear saves and damaged blocks.
// Offsets are the file's, written here on their own so the tests do not
// lean on the code that reads them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace testsupport {

struct CarryBlockFields {
    std::uint64_t totals[6] = {10, 20, 30, 40, 50, 60};
    std::uint64_t money = 1234;
    // (index, item id, count) of stored items; every other slot empty.
    std::vector<std::pair<int, std::pair<std::uint16_t, std::uint16_t>>> stored;
    // (index, support id, count) of owned support characters.
    std::vector<std::pair<int, std::pair<std::uint16_t, std::uint16_t>>> owned;
    std::uint8_t ownedFlag = 1;
};

class GameSaveWriter {
public:
    static constexpr std::size_t kSize = 326552;
    static constexpr std::size_t kProgressAt = 7152;
    static constexpr std::size_t kCarryAt = 158672;
    static constexpr std::size_t kOldCarryAt = 158656;
    static constexpr std::size_t kVersionAt = 326548;

    GameSaveWriter() : bytes_(kSize, 0) {}

    GameSaveWriter& u8(std::size_t offset, std::uint8_t v)
    {
        bytes_.at(offset) = v;
        return *this;
    }
    GameSaveWriter& u16(std::size_t offset, std::uint16_t v) { return le(offset, v, 2); }
    GameSaveWriter& u32(std::size_t offset, std::uint32_t v) { return le(offset, v, 4); }
    GameSaveWriter& u64(std::size_t offset, std::uint64_t v) { return le(offset, v, 8); }

    GameSaveWriter& headerWord(std::uint32_t v) { return u32(0, v); }
    GameSaveWriter& version(std::uint32_t v) { return u32(kVersionAt, v); }
    // Fields of the progress record inside the save.
    GameSaveWriter& saveKind(std::uint8_t v) { return u8(kProgressAt + 4330, v); }
    GameSaveWriter& clearState(std::uint8_t v) { return u8(kProgressAt + 11610, v); }
    GameSaveWriter& gameOverMark(std::uint32_t v) { return u32(kProgressAt + 11612, v); }
    GameSaveWriter& ownedFlag(std::uint8_t v) { return u8(155789, v); }
    GameSaveWriter& ownedEntry(int i, std::uint16_t id, std::uint16_t count)
    {
        u16(155578 + 2 * static_cast<std::size_t>(i), id);
        return u16(155688 + 2 * static_cast<std::size_t>(i), count);
    }
    GameSaveWriter& bossIndex(std::int32_t v) { return u32(158284, static_cast<std::uint32_t>(v)); }
    GameSaveWriter& dungeonKind(std::int16_t v) { return u16(158308, static_cast<std::uint16_t>(v)); }
    GameSaveWriter& addonBytes(std::uint8_t v)
    {
        for (std::size_t i = 158650; i < 158666; ++i)
            bytes_[i] = v;
        return *this;
    }

    // A carry-over block at the current offset, or at the older one.
    GameSaveWriter& carryBlock(const CarryBlockFields& f, bool olderLayout = false)
    {
        std::size_t at = olderLayout ? kOldCarryAt : kCarryAt;
        for (int i = 0; i < 6; ++i)
            u64(at + 8 * static_cast<std::size_t>(i), f.totals[i]);
        u64(at + 48, f.money);
        for (const auto& [index, item] : f.stored) {
            u16(at + 56 + 164 * static_cast<std::size_t>(index), item.first);
            u16(at + 131256 + 2 * static_cast<std::size_t>(index), item.second);
        }
        for (const auto& [index, entry] : f.owned) {
            u16(at + 132856 + 2 * static_cast<std::size_t>(index), entry.first);
            u16(at + 132956 + 2 * static_cast<std::size_t>(index), entry.second);
        }
        return u8(at + 133056, f.ownedFlag);
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    GameSaveWriter& le(std::size_t offset, std::uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i)
            bytes_.at(offset + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    std::vector<std::uint8_t> bytes_;
};

// The four kinds the tests start from.
inline std::vector<std::uint8_t> currentSaveRecord() { return GameSaveWriter().headerWord(1).version(258).bytes(); }

inline std::vector<std::uint8_t> olderSaveRecord() { return GameSaveWriter().headerWord(1).bytes(); }

inline std::vector<std::uint8_t> olderGameClearRecord(const CarryBlockFields& block = {})
{
    return GameSaveWriter().headerWord(1).saveKind(2).clearState(1).carryBlock(block, true).bytes();
}

inline std::vector<std::uint8_t> brokenCarryRecord()
{
    CarryBlockFields block;
    block.money = 10'000'000;
    return GameSaveWriter().headerWord(1).saveKind(2).clearState(1).carryBlock(block, true).bytes();
}

} // namespace testsupport
