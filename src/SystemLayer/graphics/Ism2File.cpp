// ISM2 accessors over a prepared block. Preparation has checked every offset,
// count and size they follow, so they read the block directly.
#include "SystemLayer/graphics/Ism2File.h"

#include <cstring>

#include "SystemLayer/core/ByteOrder.h"

namespace {

// The section table follows these 32 bytes directly, eight bytes to an entry: the type word, then
// the chunk's offset. Header word 5 holds the number of entries.
constexpr std::size_t kHeaderSize = 32;

const std::uint8_t* bytesOf(const void* file)
{
    return static_cast<const std::uint8_t*>(file);
}

// The gate in front of every offset that gets followed. The magic is tested first, which also
// rejects null, so the state word at byte 24 is read only from an ISM2 block.
bool usable(const void* file)
{
    return ism2IsFile(file) && (bytes::load_le32(bytesOf(file) + 24) & kIsm2StatePrepared) != 0;
}

// The index counts 32-bit words, so index 3 reads bytes 12 to 15. Neither the pointer nor the
// index is checked here; callers do that first.
std::uint32_t word(const std::uint8_t* p, std::size_t index)
{
    return bytes::load_le32(p + 4 * index);
}

// A section the reader does not know has no entries it could vouch for.
std::uint32_t sectionCount(const void* file, std::uint32_t type)
{
    const std::uint8_t* s = ism2FindSection(file, type);
    return s && ism2ChildListStart(type) ? word(s, 2) : 0;
}

const std::uint8_t* sectionEntry(const void* file, std::uint32_t type, std::uint32_t i)
{
    const std::uint8_t* s = ism2FindSection(file, type);
    // The index is bounded in ism2ChildAt against word 2 of the section, the same word
    // sectionCount returns.
    return s && ism2ChildListStart(type) ? ism2ChildAt(file, s, ism2ChildListStart(type), i) : nullptr;
}

// Linear search on word 3 of each entry. The direction matters only when keys repeat: it decides
// whether the first or the last duplicate wins.
const std::uint8_t* findByKey(const void* file, std::uint32_t type, std::uint32_t key, bool fromLast)
{
    std::uint32_t count = sectionCount(file, type);
    for (std::uint32_t k = 0; k < count; ++k) {
        // With count 5 the reverse search visits 4, 3, 2, 1, 0. An empty section never enters the
        // loop, so count - 1 cannot wrap.
        const std::uint8_t* entry = sectionEntry(file, type, fromLast ? count - 1 - k : k);
        if (entry && word(entry, 3) == key)
            return entry;
    }
    return nullptr;
}

// Without an animation section the result is 0, which a caller cannot tell from a stored 0.
float animationFloat(const void* file, std::size_t index)
{
    const std::uint8_t* a = ism2GetAnimation(file);
    return a ? ism2Float(a, index) : 0.0f;
}

} // namespace

bool ism2IsFile(const void* file)
{
    return file && std::memcmp(file, "ISM2", 4) == 0;
}

bool ism2IsPrepared(const void* file)
{
    return usable(file);
}

const std::uint8_t* ism2FindSection(const void* file, std::uint32_t type)
{
    if (!usable(file))
        return nullptr;
    const std::uint8_t* base = bytesOf(file);
    std::uint32_t count = word(base, 5);
    for (std::uint32_t s = 0; s < count; ++s) {
        // Entry 2 lies at 32 + 16 = 48, with its type at byte 48 and its offset at byte 52.
        const std::uint8_t* entry = base + kHeaderSize + 8 * static_cast<std::size_t>(s);
        if (word(entry, 0) == type)
            return base + word(entry, 1);
    }
    return nullptr;
}

std::uint32_t ism2GetSectionEntryCount(const void* file, std::uint32_t type)
{
    return sectionCount(file, type);
}

const std::uint8_t* ism2GetSectionEntry(const void* file, std::uint32_t type, std::uint32_t i)
{
    return sectionEntry(file, type, i);
}

const char* ism2GetString(const void* file, std::uint32_t index)
{
    // String offsets lead straight to the characters, with no chunk header between, hence the
    // plain cast.
    const std::uint8_t* s = sectionEntry(file, kIsm2SectionStrings, index);
    return reinterpret_cast<const char*>(s);
}

std::uint32_t ism2FindStringIndex(const void* file, const char* text)
{
    if (!text)
        return 0;
    std::uint32_t count = sectionCount(file, kIsm2SectionStrings);
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* s = ism2GetString(file, i);
        if (s && std::strcmp(s, text) == 0)
            return i;
    }
    return 0;
}

std::uint32_t ism2GetTextureCount(const void* file)
{
    return sectionCount(file, kIsm2SectionTextures);
}

const std::uint8_t* ism2GetTextureEntry(const void* file, std::uint32_t i)
{
    return sectionEntry(file, kIsm2SectionTextures, i);
}

const char* ism2GetTextureName(const void* file, std::uint32_t i)
{
    const std::uint8_t* entry = ism2GetTextureEntry(file, i);
    return entry ? ism2GetString(file, word(entry, 4)) : nullptr;
}

const std::uint8_t* ism2FindTextureById(const void* file, std::uint32_t id)
{
    std::uint32_t count = ism2GetTextureCount(file);
    // The test runs before the decrement, so the body sees count - 1 down to 0 and a count of 0
    // ends at once. findByKey does not fit here because the identifier is word 1, not word 3.
    for (std::uint32_t k = count; k-- > 0;) {
        const std::uint8_t* entry = ism2GetTextureEntry(file, k);
        if (entry && word(entry, 1) == id)
            return entry;
    }
    return nullptr;
}

std::uint32_t ism2GetNodeCount(const void* file)
{
    return sectionCount(file, kIsm2SectionNodes);
}

const std::uint8_t* ism2GetNode(const void* file, std::uint32_t i)
{
    return sectionEntry(file, kIsm2SectionNodes, i);
}

// Compares string indices, not text, so the index must come from this same file's string table.
// The 0 that ism2FindStringIndex gives for an absent name is searched for like any other index.
const std::uint8_t* ism2FindNodeByName(const void* file, std::uint32_t nameIndex)
{
    return findByKey(file, kIsm2SectionNodes, nameIndex, false);
}

const std::uint8_t* ism2FindGeometry(const void* file, std::uint32_t key)
{
    return findByKey(file, kIsm2SectionGeometries, key, false);
}

const std::uint8_t* ism2FindSkin(const void* file, std::uint32_t key)
{
    return findByKey(file, kIsm2SectionSkins, key, false);
}

const std::uint8_t* ism2FindMaterial(const void* file, std::uint32_t key)
{
    return findByKey(file, kIsm2SectionMaterials, key, false);
}

const std::uint8_t* ism2FindEffect(const void* file, std::uint32_t key)
{
    return findByKey(file, kIsm2SectionEffects, key, true);
}

std::uint32_t ism2GetLightCount(const void* file)
{
    return sectionCount(file, kIsm2SectionLights);
}

const std::uint8_t* ism2GetLight(const void* file, std::uint32_t i)
{
    return sectionEntry(file, kIsm2SectionLights, i);
}

const std::uint32_t* ism2FindLightParam(const void* file, const std::uint8_t* light, std::uint32_t key,
                                        std::uint32_t* word2, std::uint32_t* valueCount)
{
    if (!usable(file) || !light)
        return nullptr;
    // Walks backwards so that the last of several parameters with one key wins. 24 is the list
    // start ism2ChildListStart gives for a light.
    for (std::uint32_t k = word(light, 2); k-- > 0;) {
        const std::uint8_t* parameter = ism2ChildAt(file, light, 24, k);
        if (parameter && word(parameter, 0) == key) {
            // The out-arguments are written only on a match; after a null return they keep what
            // the caller had in them.
            if (word2)
                *word2 = word(parameter, 2);
            if (valueCount)
                *valueCount = word(parameter, 3);
            // The values sit in the block as little-endian words; on this
            // machine's order they are read in place.
            return reinterpret_cast<const std::uint32_t*>(parameter + 16);
        }
    }
    return nullptr;
}

const std::uint8_t* ism2GetAnimation(const void* file)
{
    return ism2FindSection(file, kIsm2SectionAnimation);
}

float ism2GetAnimationStartFrame(const void* file) { return animationFloat(file, 4); }
float ism2GetAnimationEndFrame(const void* file) { return animationFloat(file, 5); }
float ism2GetAnimationFrameStep(const void* file) { return animationFloat(file, 6); }

// There is no file argument, so the prepared flag cannot be tested: pass only chunks obtained from
// the accessors, and an index inside the chunk.
std::uint32_t ism2Word(const std::uint8_t* chunk, std::size_t index)
{
    return chunk ? word(chunk, index) : 0;
}

float ism2Float(const std::uint8_t* chunk, std::size_t index)
{
    std::uint32_t bits = ism2Word(chunk, index);
    float value;
    // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0. A null
    // chunk gives zero bits, so 0.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The offset is not compared with the block's size, so only words that preparation has checked may
// be passed.
const std::uint8_t* ism2Resolve(const void* file, std::uint32_t offset)
{
    return usable(file) && offset != 0 ? bytesOf(file) + offset : nullptr;
}

const std::uint8_t* ism2ChildAt(const void* file, const std::uint8_t* chunk, std::size_t listStart, std::uint32_t i)
{
    if (!usable(file) || !chunk || i >= word(chunk, 2))
        return nullptr;
    // With a list start of 20, child 3 has its offset at byte 32. A stored offset of 0 comes back
    // as null even when i is in range, so callers test the result.
    return ism2Resolve(file, bytes::load_le32(chunk + listStart + 4 * static_cast<std::size_t>(i)));
}

const std::uint8_t* ism2Child(const void* file, const std::uint8_t* chunk, std::uint32_t i)
{
    std::size_t listStart = chunk ? ism2ChildListStart(word(chunk, 0)) : 0;
    return listStart ? ism2ChildAt(file, chunk, listStart, i) : nullptr;
}

namespace {
const std::uint8_t* aligned(const void* file, const std::uint8_t* afterHeader, std::uint32_t alignment)
{
    // Alignment is counted from the start of the file, not from the memory address, so the result
    // does not depend on where the block was loaded.
    std::size_t position = static_cast<std::size_t>(afterHeader - bytesOf(file));
    if (alignment > 1)
        position = (position + alignment - 1) / alignment * alignment;
    return bytesOf(file) + position;
}
} // namespace

const std::uint8_t* ism2TypedArrayData(const void* file, const std::uint8_t* array)
{
    // Word 6 of the array header is the data's alignment; an index buffer keeps its own in word 4.
    return usable(file) && array ? aligned(file, array + 32, word(array, 6)) : nullptr;
}

const std::uint8_t* ism2IndexData(const void* file, const std::uint8_t* indexBuffer)
{
    return usable(file) && indexBuffer ? aligned(file, indexBuffer + 20, word(indexBuffer, 4)) : nullptr;
}

const std::uint8_t* ism2EnvelopeKeys(const std::uint8_t* envelope)
{
    // This is the array's header, not the first key; ism2TypedArrayData leads from it to the data.
    return envelope ? envelope + 64 : nullptr;
}
