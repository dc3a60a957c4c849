/*
 * Keeps a text label at the tail of a heap block and reads it back later. Allocation and resizing
 * add the tag's size to the caller's request and leave the base heap to write the tag under its
 * lock. Reading a label, comparing it and computing the usable size go through findTag, which
 * measures back from the block's end. Work on an existing block first finds the owning heap of the
 * chain, because a tag counts only against that heap's own signature.
 */
#include "SystemLayer/core/memory/LibAmasNamed.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// The tag words follow text of arbitrary length and can sit at any byte offset, so they are copied
// instead of read through a cast pointer.
std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

} // namespace

std::size_t CLibAmasNamed::init(int movable, void* region, std::size_t regionSize, std::size_t unitSize, const char* name)
{
    return initCore(movable, region, regionSize, unitSize, name);
}

std::uint32_t CLibAmasNamed::signature() const
{
    // The tag names the heap that wrote it by its header's address, folded to
    // the tag's 32-bit word.
    const auto address = reinterpret_cast<std::uint64_t>(core());
    // The low bit is forced on so the word is never zero and a zero-filled block end cannot pass
    // for a tag. Address 0x140002000 folds to 0x40002000 ^ 1 = 0x40002001.
    return static_cast<std::uint32_t>(address ^ (address >> 32)) | 1u;
}

CLibAmasNamed* CLibAmasNamed::ownerOf(const void* block)
{
    // The downcast below relies on the chain holding labelled heaps only, which is why setNextHeap
    // is redeclared here to take a CLibAmasNamed.
    for (CLibAmas* heap = this; heap; heap = heap->nextHeap()) {
        if (heap->owns(block))
            return static_cast<CLibAmasNamed*>(heap);
    }
    return nullptr;
}

const CLibAmasNamed* CLibAmasNamed::ownerOf(const void* block) const
{
    return const_cast<CLibAmasNamed*>(this)->ownerOf(block);
}

void* CLibAmasNamed::allocate(std::uint32_t flags, std::size_t size, const char* label)
{
    return allocateAligned(flags, 2, size, label);
}

void* CLibAmasNamed::allocateAligned(std::uint32_t flags, std::size_t alignment, std::size_t size, const char* label)
{
    auto* next = static_cast<CLibAmasNamed*>(nextHeap());
    if (!label) {
        void* block = CLibAmas::allocate(flags, alignment, size);
        if (!block && next)
            block = next->allocateAligned(flags, alignment, size, nullptr);
        return block;
    }
    const std::size_t labelLength = std::strlen(label);
    const std::size_t tagLength = tagBytes(labelLength);
    // A zero size is refused here because the added tag would otherwise turn it into a valid
    // request. The second test keeps size + tagLength from wrapping.
    if (size == 0 || size > SIZE_MAX - tagLength)
        return nullptr;
    // The tag: the label with its terminator, the heap word, the length word.
    void* block = allocateWithTail(flags, alignment, size + tagLength, label, labelLength + 1, signature(),
                                   static_cast<std::uint32_t>(labelLength + 1));
    // The next heap runs the whole request itself, so the tag carries that heap's signature.
    if (!block && next)
        block = next->allocateAligned(flags, alignment, size, label);
    return block;
}

void* CLibAmasNamed::resize(void* block, std::uint32_t flags, std::size_t size, const char* label)
{
    const std::size_t labelLength = label ? std::strlen(label) : 0;
    const std::size_t tagLength = label ? tagBytes(labelLength) : 0;
    if (size > SIZE_MAX - tagLength)
        return nullptr;
    // Resizing stays within the owning heap and does not fall back to the next one; a null block
    // is allocated in this heap.
    CLibAmasNamed* heap = block ? ownerOf(block) : this;
    if (!heap)
        return nullptr;
    std::unique_ptr<std::uint8_t[]> tag;
    if (label) {
        tag.reset(new (std::nothrow) std::uint8_t[tagLength]);
        if (!tag)
            return nullptr;
        // The owner builds the tag, since findTag will later compare it with the owner's
        // signature.
        heap->buildTag(tag.get(), label, labelLength);
    }
    // Size 0 keeps the units; the tag is then rewritten at the same end.
    return heap->resizeWithTail(block, flags, size == 0 ? 0 : size + tagLength, tag.get(), tagLength);
}

void CLibAmasNamed::buildTag(std::uint8_t* tag, const char* label, std::size_t labelLength) const
{
    std::memcpy(tag, label, labelLength + 1);
    // For "abc" the text and terminator fill bytes 0 to 3, the signature bytes 4 to 7 and the
    // length word, holding 4, bytes 8 to 11.
    store32(tag + labelLength + 1, signature());
    store32(tag + labelLength + 5, static_cast<std::uint32_t>(labelLength + 1));
}

bool CLibAmasNamed::findTag(const void* block, void** handle, const char** label, std::uint32_t* lengthWithTerminator) const
{
    auto* self = const_cast<CLibAmasNamed*>(this);
    void* h = handleOf(block);
    if (!h)
        return false;
    // Locking pins a movable block so the label pointer stays valid after the return. Only success
    // leaves the pin in place; the failure path below removes it.
    auto* address = static_cast<std::uint8_t*>(hasHandleTable() ? self->CLibAmas::lock(h) : h);
    if (!address)
        return false;
    const std::size_t size = blockSize(h);
    bool found = false;
    // Nine bytes is the smallest tag: the terminator of an empty label plus two words.
    if (size >= 9) {
        const std::uint8_t* end = address + size;
        // In a 32-byte block labelled "abc" the length word at offset 28 reads 4, the signature is
        // at 24 and the label starts at 32 - 8 - 4 = 20.
        const std::uint32_t length = load32(end - 4);
        // The length word is checked against the block before the label is
        // touched: an untagged block ends in whatever its owner wrote there.
        if (load32(end - 8) == signature() && length >= 1 && length <= size - 8 && end[-8 - 1] == 0) {
            *label = reinterpret_cast<const char*>(end - 8 - length);
            *lengthWithTerminator = length;
            found = true;
        }
    }
    if (!found) {
        if (hasHandleTable())
            self->CLibAmas::unlock(h);
        return false;
    }
    *handle = h;
    return true;
}

bool CLibAmasNamed::readLabel(const void* block, char* out, std::size_t outSize) const
{
    const CLibAmasNamed* heap = ownerOf(block);
    void* handle;
    const char* label;
    std::uint32_t length;
    if (!heap)
        return false;
    // Held until the text is copied, so no other thread can free or resize the block in between;
    // findTag's own heap calls re-enter the same lock.
    CLibAmas::Guard hold(*heap);
    if (!heap->findTag(block, &handle, &label, &length))
        return false;
    if (out && outSize > 0) {
        // The stored length counts the terminator. "abc" (length 4) read into 3 bytes copies 2
        // characters and ends as "ab".
        const std::size_t copy = length - 1 < outSize - 1 ? length - 1 : outSize - 1;
        std::memcpy(out, label, copy);
        out[copy] = '\0';
    }
    if (heap->hasHandleTable())
        const_cast<CLibAmasNamed*>(heap)->CLibAmas::unlock(handle);
    return true;
}

bool CLibAmasNamed::labelEquals(const void* block, const char* text) const
{
    if (!text)
        return false;
    const CLibAmasNamed* heap = ownerOf(block);
    void* handle;
    const char* label;
    std::uint32_t length;
    if (!heap)
        return false;
    CLibAmas::Guard hold(*heap);
    if (!heap->findTag(block, &handle, &label, &length))
        return false;
    // Cheap tests first: length, first and last character, then the whole text.
    const std::size_t textLength = std::strlen(text);
    bool equal = textLength + 1 == length;
    // An empty text is settled by the length alone, which avoids indexing at textLength - 1.
    if (equal && textLength > 0)
        equal = label[0] == text[0] && label[textLength - 1] == text[textLength - 1] &&
                std::memcmp(label, text, textLength) == 0;
    if (heap->hasHandleTable())
        const_cast<CLibAmasNamed*>(heap)->CLibAmas::unlock(handle);
    return equal;
}

std::size_t CLibAmasNamed::usableSize(const void* block) const
{
    const CLibAmasNamed* heap = ownerOf(block);
    if (!heap)
        return 0;
    CLibAmas::Guard hold(*heap);
    const std::size_t size = heap->blockSize(block);
    void* handle;
    const char* label;
    std::uint32_t length;
    if (!heap->findTag(block, &handle, &label, &length))
        return size;
    if (heap->hasHandleTable())
        const_cast<CLibAmasNamed*>(heap)->CLibAmas::unlock(handle);
    // Unit rounding goes to the caller: 10 bytes labelled "abc" need 22, take 32 with 16-byte
    // units, and give 32 - 4 - 8 = 20.
    return size - length - 8;
}

void* CLibAmasNamed::free(void* block)
{
    // CLibAmas::free is the heap's own: it answers the block back when the
    // heap does not hold it. The analyzer takes it for the C library's free.
    for (CLibAmas* heap = this; heap; heap = heap->nextHeap()) {
        if (!heap->CLibAmas::free(block)) // NOLINT(clang-analyzer-unix.Malloc)
            return nullptr;
    }
    return block; // NOLINT(clang-analyzer-unix.Malloc)
}

void* CLibAmasNamed::lock(void* block)
{
    CLibAmasNamed* heap = ownerOf(block);
    return heap ? heap->CLibAmas::lock(block) : nullptr;
}

std::uint32_t CLibAmasNamed::unlock(void* block)
{
    CLibAmasNamed* heap = ownerOf(block);
    return heap ? heap->CLibAmas::unlock(block) : 256;
}
