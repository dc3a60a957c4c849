/*
 * Records each allocation with its owner in a table that itself lives in the heap as a labelled
 * block. Labels are not stored in the table; a search asks the heap to compare the tag of each
 * candidate block. The table may move while unlocked, so methods lock it before touching entries
 * and unlock it before it is resized or freed.
 */
#include "SystemLayer/core/memory/LibSngmAm.h"

namespace {
constexpr const char* kTableLabel = "libSngm";
}

std::uint32_t CLibSngmAm::init(CLibAmasNamed* heap, int, std::uint32_t capacity)
{
    if (!heap || table_)
        return 0;
    CLibAmas::Guard hold(*heap);
    const std::size_t bytes = (capacity ? std::size_t(capacity) : 1) * sizeof(Entry);
    void* table = heap->allocate(HeapFlags::Movable, bytes, kTableLabel);
    if (!table)
        return 0;
    heap_ = heap;
    table_ = table;
    count_ = 0;
    // The heap rounds up to whole units, so the real capacity is read back. Four 16-byte entries
    // plus the 16-byte tag take 80 bytes; with 64-byte units that becomes 128, leaving 112 bytes
    // for 7 entries.
    capacity_ = static_cast<std::uint32_t>(heap->usableSize(table) / sizeof(Entry));
    return capacity_;
}

CLibSngmAm::Entry* CLibSngmAm::lockTable() const
{
    return static_cast<Entry*>(heap_->lock(table_));
}

void CLibSngmAm::unlockTable() const
{
    heap_->unlock(table_);
}

CLibSngmAm::Entry* CLibSngmAm::reserveEntry()
{
    if (count_ >= capacity_) {
        // Grow by one entry; the heap may move the table.
        void* grown = heap_->resize(table_, 0, (std::size_t(capacity_) + 1) * sizeof(Entry), kTableLabel);
        // The old table is still valid and unlocked here, so the caller returns without unlocking.
        if (!grown)
            return nullptr;
        table_ = grown;
        capacity_ = static_cast<std::uint32_t>(heap_->usableSize(table_) / sizeof(Entry));
    }
    return lockTable();
}

void* CLibSngmAm::allocNamed(const char* label, const void* owner, std::uint32_t flags, std::size_t size)
{
    if (!heap_)
        return nullptr;
    CLibAmas::Guard hold(*heap_);
    if (duplicateMode_ == RefuseLabel && find(label, nullptr, true))
        return nullptr;
    if (duplicateMode_ == RefuseLabelOfOwner && find(label, owner, false))
        return nullptr;
    // Room is secured before the block is allocated, so a failed growth cannot leave a block
    // without an entry. The table stays locked during the allocation, which keeps the entries
    // pointer valid.
    Entry* entries = reserveEntry();
    if (!entries)
        return nullptr;
    void* block = heap_->allocate(flags, size, label);
    if (block) {
        entries[count_].block = block;
        entries[count_].owner = owner;
        ++count_;
    }
    unlockTable();
    return block;
}

void* CLibSngmAm::find(const char* label, const void* owner, bool anyOwner) const
{
    if (!heap_ || !label)
        return nullptr;
    CLibAmas::Guard hold(*heap_);
    Entry* entries = lockTable();
    void* found = nullptr;
    for (std::uint32_t i = 0; i < count_ && !found; ++i) {
        if ((anyOwner || entries[i].owner == owner) && heap_->labelEquals(entries[i].block, label))
            found = entries[i].block;
    }
    unlockTable();
    return found;
}

void* CLibSngmAm::findNamed(const char* label, const void* owner) const { return find(label, owner, false); }

void* CLibSngmAm::findByName(const char* label) const { return find(label, nullptr, true); }

void CLibSngmAm::removeAt(Entry* entries, std::uint32_t index)
{
    heap_->free(entries[index].block);
    // The last entry fills the hole, so table order, and with it which duplicate find returns
    // first, can change.
    entries[index] = entries[count_ - 1];
    --count_;
}

void CLibSngmAm::freeBlock(void* block)
{
    if (!heap_ || !block)
        return;
    CLibAmas::Guard hold(*heap_);
    Entry* entries = lockTable();
    for (std::uint32_t i = 0; i < count_; ++i) {
        // The value must be the one allocNamed returned; the locked address of a movable block
        // does not match its handle.
        if (entries[i].block == block) {
            removeAt(entries, i);
            break;
        }
    }
    unlockTable();
}

void CLibSngmAm::freeOwner(const void* owner)
{
    if (!heap_)
        return;
    CLibAmas::Guard hold(*heap_);
    Entry* entries = lockTable();
    for (std::uint32_t i = 0; i < count_;) {
        if (entries[i].owner == owner)
            removeAt(entries, i); // the entry moved in is examined next
        else
            ++i;
    }
    unlockTable();
}

void CLibSngmAm::release()
{
    if (!heap_)
        return;
    CLibAmas::Guard hold(*heap_);
    Entry* entries = lockTable();
    for (std::uint32_t i = 0; i < count_; ++i)
        heap_->free(entries[i].block);
    unlockTable();
    heap_->free(table_);
    // A null table lets init run again.
    table_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}
