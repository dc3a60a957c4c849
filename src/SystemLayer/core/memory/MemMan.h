// Scratch block manager: first fit in 4096-byte steps over a caller's region,
// with a caller's table of block records. The one global instance has neither
// region nor records, so it hands out nothing and its callers fall back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

// A re-entrant lock the managers derive from.
class CSysLock {
public:
    void enter() { lock_.lock(); }
    void leave() { lock_.unlock(); }

private:
    std::recursive_mutex lock_;
};

// One block record of a manager's table.
struct MemManBlock {
    MemManBlock* previous;
    MemManBlock* next;
    std::uint8_t* address;
    std::uint32_t state; // 128 in use, 0 free
    std::size_t size;
    std::uintptr_t callerWord;
};

class CMemManBase : public CSysLock {
public:
    CMemManBase() = default;
    // Manages [region, region + size) with recordCount records of `records`.
    CMemManBase(void* region, std::size_t size, MemManBlock* records, std::uint32_t recordCount);
    virtual ~CMemManBase() = default;
    CMemManBase(const CMemManBase&) = delete;
    CMemManBase& operator=(const CMemManBase&) = delete;

    // A block of size rounded up to 4096 bytes in the first gap after a live
    // block that holds it; null when none does or no record is free.
    void* allocate(std::size_t size);
    // False when no live block starts at the address.
    bool free(void* block);
    // The sum of the live blocks' sizes.
    std::size_t getUsedSize();
    std::size_t getTotalSize() const { return totalSize_; }
    std::uint32_t liveCount() const { return liveCount_; }
    // The most blocks ever live at once; -1 before the first allocation.
    std::int32_t highWaterMark() const { return highWater_; }

    static constexpr std::size_t kSizeUnit = 4096;

protected:
    // Told the table's record count when every record is in use.
    virtual void onRecordsExhausted(std::uint32_t recordCount) {}

private:
    std::size_t totalSize_ = 0;
    MemManBlock* records_ = nullptr;
    std::uint32_t recordCount_ = 0;
    // The live list in address order, from a start node at the region's start
    // to an end node at its end (both of size 0).
    MemManBlock start_{};
    MemManBlock end_{};
    std::uint32_t liveCount_ = 0;
    std::int32_t highWater_ = -1;
};

class CMemMan : public CMemManBase {
public:
    using CMemManBase::CMemManBase;
};

// The global scratch manager (no region: every allocation returns null).
CMemMan& memManInstance();
