/*
 * Hands out pieces of one region by first fit, keeping its bookkeeping in a separate array of
 * records. Live records form a list in address order between two zero-size sentinels, and free
 * space is not stored but computed as the gap between neighbours. Operations on the list run
 * between enter and leave.
 */
#include "SystemLayer/core/memory/MemMan.h"

CMemManBase::CMemManBase(void* region, std::size_t size, MemManBlock* records, std::uint32_t recordCount)
    : totalSize_(region ? size : 0), records_(records), recordCount_(records ? recordCount : 0)
{
    auto* bytes = static_cast<std::uint8_t*>(region);
    start_ = MemManBlock{nullptr, &end_, bytes, 128, 0, 0};
    end_ = MemManBlock{&start_, nullptr, bytes ? bytes + totalSize_ : nullptr, 128, 0, 0};
    // State 0 marks a record as available to allocate.
    for (std::uint32_t i = 0; i < recordCount_; ++i)
        records_[i] = MemManBlock{};
}

void* CMemManBase::allocate(std::size_t size)
{
    enter();
    MemManBlock* record = nullptr;
    for (std::uint32_t i = 0; i < recordCount_ && !record; ++i) {
        if (records_[i].state == 0)
            record = &records_[i];
    }
    if (!record) {
        onRecordsExhausted(recordCount_);
        leave();
        return nullptr;
    }
    void* result = nullptr;
    if (totalSize_ != 0 && size != 0 && size <= totalSize_) {
        const std::size_t rounded = (size + kSizeUnit - 1) / kSizeUnit * kSizeUnit;
        for (MemManBlock* live = &start_; live != &end_; live = live->next) {
            std::uint8_t* gapStart = live->address + live->size;
            // With a 64-byte block at offset 0 and the next at 160, the gap is 96 bytes. The
            // sentinels make the same sum work for an empty region and at both ends.
            const std::size_t gap = static_cast<std::size_t>(live->next->address - gapStart);
            if (gap < rounded)
                continue;
            *record = MemManBlock{live, live->next, gapStart, 128, rounded, 0};
            // The old successor must be relinked first, as the next line overwrites the pointer to
            // it.
            live->next->previous = record;
            live->next = record;
            ++liveCount_;
            if (static_cast<std::int32_t>(liveCount_) > highWater_)
                highWater_ = static_cast<std::int32_t>(liveCount_);
            result = gapStart;
            break;
        }
    }
    leave();
    return result;
}

bool CMemManBase::free(void* block)
{
    enter();
    bool found = false;
    if (block && totalSize_ != 0) {
        for (MemManBlock* live = start_.next; live != &end_; live = live->next) {
            if (live->address != block)
                continue;
            // The sentinels guarantee both neighbours exist. Unlinking also merges adjacent holes,
            // since the next gap is measured between the remaining blocks.
            live->previous->next = live->next;
            live->next->previous = live->previous;
            *live = MemManBlock{};
            --liveCount_;
            found = true;
            break;
        }
    }
    leave();
    return found;
}

std::size_t CMemManBase::getUsedSize()
{
    enter();
    std::size_t used = 0;
    // Sums the rounded sizes, so the result can exceed what callers requested.
    for (MemManBlock* live = start_.next; live && live != &end_; live = live->next)
        used += live->size;
    leave();
    return used;
}

CMemMan& memManInstance()
{
    static CMemMan instance;
    return instance;
}
