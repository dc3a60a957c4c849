#include "GameLayer/item/ItemSeams.h"

#include <bitset>
#include <cstring>

#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/ItemTables.h"

namespace progress_seam {

namespace {

constexpr int kStatCount = 20;
constexpr std::uint32_t kStatMax = 99999999;
constexpr int kObtainedBits = 608 * 16;

struct StandIn {
    std::bitset<kObtainedBits> obtained;
    int obtainedCount = 0;
    std::uint32_t stats[kStatCount] = {};
    ItemRecord best[2];
};

StandIn& standIn()
{
    static StandIn state;
    return state;
}

} // namespace

bool progTestFlag2(int n)
{
    return n >= 0 && n < kObtainedBits && standIn().obtained.test(static_cast<std::size_t>(n));
}

void progSetFlag2(int n, bool on)
{
    if (n < 0 || n >= kObtainedBits)
        return;
    StandIn& s = standIn();
    bool was = s.obtained.test(static_cast<std::size_t>(n));
    if (on && !was)
        ++s.obtainedCount;
    else if (!on && was && s.obtainedCount > 0)
        --s.obtainedCount;
    s.obtained.set(static_cast<std::size_t>(n), on);
}

std::uint32_t progGetStat(int i)
{
    return i >= 0 && i < kStatCount ? standIn().stats[i] : 0;
}

void progSetStat(int i, std::uint32_t value)
{
    if (i >= 0 && i < kStatCount)
        standIn().stats[i] = value > kStatMax ? kStatMax : value;
}

void progRecordBestItem1(ItemRecord item)
{
    standIn().best[0].KeepHighest(item);
}

void progRecordBestItem2(ItemRecord item)
{
    standIn().best[1].KeepLowest(item);
}

void progCountItemLost(const ItemRecord* item)
{
    if (!item)
        return;
    int counter = item->GetClass() == 1 || item->GetClass() == 2 ? 4 : 6;
    if (counter == 6 && itemGetDefinition(item->id).GetKind() == 11)
        return; // money
    if (progGetStat(counter) < kStatMax)
        standIn().stats[counter] += 1;
}

const ItemRecord& standInBestItem(int which)
{
    return standIn().best[which == 0 ? 0 : 1];
}

int standInObtainedCount()
{
    return standIn().obtainedCount;
}

void standInReset()
{
    standIn() = StandIn{};
}

} // namespace progress_seam

namespace window_seam {

void digitTextFormat(int n, char* out, std::size_t size, bool wide)
{
    if (!out || size == 0)
        return;
    char digits[16];
    int count = 0;
    unsigned value = n < 0 ? 0u : static_cast<unsigned>(n);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::size_t at = 0;
    for (int i = count - 1; i >= 0; --i) {
        // Wide digits are the double-byte 0x82 0x4F.. 0x82 0x58 of code page 932.
        char text[2] = {digits[i], 0};
        std::size_t length = 1;
        if (wide) {
            text[0] = static_cast<char>(0x82);
            text[1] = static_cast<char>(0x4F + (digits[i] - '0'));
            length = 2;
        }
        if (length > size - 1 - at)
            break;
        std::memcpy(out + at, text, length);
        at += length;
    }
    out[at] = 0;
}

} // namespace window_seam
