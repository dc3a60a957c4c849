// Opening MA files: the checks every later read relies on, and the checked
// private copy with its texture table.
#include <cstring>
#include <new>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/MaInternal.h"

using namespace ma;

namespace {

// A table of `count` records of `recordSize` bytes at `offset` lies inside
// the file. Each operand is checked on its own so that no sum can wrap.
bool tableFits(std::uint32_t size, std::uint32_t offset, std::uint32_t count, std::uint32_t recordSize)
{
    // An empty table passes whatever its offset holds, because the walks over it run zero times
    // and read nothing there.
    if (count == 0)
        return true;
    // The subtraction is reached only once offset <= size holds. Dividing the room left avoids a
    // product that could wrap: with size 100, offset 40 and 16-byte records, 60 / 16 gives 3, so a
    // count of 4 is refused.
    if (offset > size || count > (size - offset) / recordSize)
        return false;
    return true;
}

// What one walk of the file adds up; each total is bounded by what the file
// could hold, so tables that several records share cannot multiply the work.
struct Totals {
    // Sums of 32-bit counts are kept in 64 bits, so a total cannot wrap back under its limit
    // before it is compared.
    std::uint64_t layers = 0, vertices = 0, quads = 0, edges = 0, patternTables = 0, tracks = 0, frames = 0;
    std::uint32_t maxPatternTracks = 0;
    // Bones, layers and the whole-picture block all pass this same budget on, because one Totals
    // goes through the entire walk.
    TiAnimCheckBudget animation{};
};

// Offset 0 means the record has no animation and passes. Otherwise at least one byte must remain
// after the offset, and the block is judged against the bytes from its own start to the end of the
// file.
bool checkAnimation(const std::uint8_t* data, std::uint32_t size, std::uint32_t offset, Totals& totals)
{
    if (offset == 0)
        return true;
    if (offset >= size)
        return false;
    return tiAnimCheckBlockWithin(data + offset, size - offset, totals.animation);
}

// Accepts the bones only if each parent chain ends at -1. updateBones climbs these chains with no
// step limit of its own, so a loop let through here would hang it.
bool checkBones(const std::uint8_t* data, std::uint32_t size, Totals& totals)
{
    const std::uint32_t table = u32(data + kBoneTable), count = u32(data + kBoneCount);
    if (!tableFits(size, table, count, kBoneSize))
        return false;
    for (std::uint32_t b = 0; b < count; ++b) {
        const std::uint8_t* bone = data + table + b * kBoneSize;
        if (!checkAnimation(data, size, u32(bone + kBoneAnimation), totals))
            return false;
        // A parent chain longer than the bones loops.
        std::int32_t parent = s32(bone + kBoneParent);
        // With 3 bones, the chain 0, 1, 2 ends after two steps. If 0 and 1 name each other, steps
        // reaches 3 and the file is refused.
        for (std::uint32_t steps = 0; parent != -1; ++steps) {
            // The range test has to come before the next read, since parent is used to index the
            // bone table.
            if (parent < 0 || static_cast<std::uint32_t>(parent) >= count || steps >= count)
                return false;
            parent = s32(data + table + static_cast<std::uint32_t>(parent) * kBoneSize + kBoneParent);
        }
    }
    return true;
}

// Walks three nested levels, pattern tables, their tracks and the tracks' frames, and tests each
// table's bounds before reading a record from it.
bool checkPatterns(const std::uint8_t* data, std::uint32_t size, const std::uint8_t* layer, Totals& totals)
{
    const std::uint32_t tables = u32(layer + kLayerPatternTable), tableCount = u32(layer + kLayerPatternCount);
    if (!tableFits(size, tables, tableCount, kPatternTableSize))
        return false;
    totals.patternTables += tableCount;
    // Several layers may point at one table, and each passes tableFits alone. The running total is
    // tested before the loop starts, so such sharing cannot make the walk longer than the file
    // allows.
    if (totals.patternTables > size / kPatternTableSize)
        return false;
    for (std::uint32_t p = 0; p < tableCount; ++p) {
        const std::uint8_t* table = data + tables + p * kPatternTableSize;
        const std::uint32_t trackTable = u32(table), trackCount = u32(table + 4);
        if (!tableFits(size, trackTable, trackCount, kPatternTrackSize))
            return false;
        totals.tracks += trackCount;
        if (totals.tracks > size / kPatternTrackSize)
            return false;
        if (trackCount > totals.maxPatternTracks)
            totals.maxPatternTracks = trackCount;
        for (std::uint32_t t = 0; t < trackCount; ++t) {
            const std::uint8_t* track = data + trackTable + t * kPatternTrackSize;
            const std::uint32_t frames = u32(track + 4), frameCount = u32(track + 8);
            if (!tableFits(size, frames, frameCount, kPatternFrameSize))
                return false;
            totals.frames += frameCount;
            if (totals.frames > size / kPatternFrameSize)
                return false;
            for (std::uint32_t f = 0; f < frameCount; ++f) {
                const std::int32_t next = s32(data + frames + f * kPatternFrameSize + 8);
                // -1 means no explicit successor, which followingFrame resolves itself. Any other
                // value must be a frame of this same track, because it is later used as an index
                // without another test.
                if (next < -1 || (next >= 0 && static_cast<std::uint32_t>(next) >= frameCount))
                    return false;
            }
        }
    }
    return true;
}

// Checks one layer's tables and then the contents that are used as indices: quad corners, edge
// ends and bone numbers. Quad and edge entries count from the layer's own first vertex, so they
// are compared with this layer's vertexCount.
bool checkLayer(const std::uint8_t* data, std::uint32_t size, const std::uint8_t* layer, std::uint32_t boneCount,
                Totals& totals)
{
    const std::int32_t kind = s32(layer + kLayerKind);
    if (kind < 0 || kind > 5)
        return false;
    const std::uint32_t vertices = u32(layer + kLayerVertexTable), vertexCount = u32(layer + kLayerVertexCount);
    const std::uint32_t quads = u32(layer + kLayerQuadTable), quadCount = u32(layer + kLayerQuadCount);
    const std::uint32_t edges = u32(layer + kLayerEdgeTable), edgeCount = u32(layer + kLayerEdgeCount);
    if (!tableFits(size, vertices, vertexCount, kVertexSize) || !tableFits(size, quads, quadCount, kQuadSize) ||
        !tableFits(size, edges, edgeCount, kEdgeSize))
        return false;
    // These totals run over all layers of the file, because an instance puts the vertices of all
    // layers into one buffer.
    totals.vertices += vertexCount;
    totals.quads += quadCount;
    totals.edges += edgeCount;
    // Every vertex is drawn through 16-bit indices.
    if (totals.vertices > kMaMaxVertices || totals.quads > size / kQuadSize || totals.edges > size / kEdgeSize)
        return false;
    // Each quad is read as four consecutive 32-bit vertex numbers. The product cannot wrap, since
    // quadCount has already been bounded by the file size.
    for (std::uint32_t q = 0; q < quadCount * 4; ++q)
        if (u32(data + quads + q * 4) >= vertexCount)
            return false;
    for (std::uint32_t e = 0; e < edgeCount * 2; ++e)
        if (u32(data + edges + e * 4) >= vertexCount)
            return false;
    // A vertex's bone list ends at the first kNoBone or after kBoneSlots entries, and
    // animatePositions stops the same way, so later slots are neither tested nor used. In a file
    // without bones the first slot must be kNoBone.
    for (std::uint32_t v = 0; v < vertexCount; ++v) {
        const std::uint8_t* bones = data + vertices + v * kVertexSize + kVertexBones;
        for (int i = 0; i < kBoneSlots && bones[i] != kNoBone; ++i)
            if (bones[i] >= boneCount)
                return false;
    }
    return checkPatterns(data, size, layer, totals) && checkAnimation(data, size, u32(layer + kLayerAnimation), totals);
}

} // namespace

bool maFileCheck(const std::uint8_t* data, std::size_t length)
{
    // The order matters: null and length are tested before the first two bytes are read. Offsets
    // in the file are 32-bit, so longer input is refused before the narrowing cast.
    if (data == nullptr || length < kHeaderSize || length > UINT32_MAX || data[0] != 'M' || data[1] != 'A')
        return false;
    const auto size = static_cast<std::uint32_t>(length);
    Totals totals;
    // The animation limits grow with the file: 6400 bytes give 100 for each.
    totals.animation = {size / 64, size / 64};
    const std::uint32_t textureCount = u32(data + kTextureCount);
    const std::uint32_t groups = u32(data + kGroupTable), groupCount = u32(data + kGroupCount);
    if (!tableFits(size, u32(data + kTextureTable), textureCount, kTextureSize) ||
        !tableFits(size, groups, groupCount, kGroupSize) || !checkBones(data, size, totals))
        return false;
    // With the flag set, offset 0 must be refused here, because checkAnimation would accept it as
    // absent while wholeBlock adds it to the data without a test.
    if (u32(data + kWholeAnimationPresent) != 0 &&
        (u32(data + kWholeAnimation) == 0 || !checkAnimation(data, size, u32(data + kWholeAnimation), totals)))
        return false;
    const std::uint32_t boneCount = u32(data + kBoneCount);
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        const std::uint8_t* group = data + groups + g * kGroupSize;
        const std::uint32_t layers = u32(group + kGroupLayerTable), layerCount = u32(group + kGroupLayerCount);
        // A group's texture must be an entry of the table, so a file with groups but no textures
        // is refused.
        if (u32(group + kGroupTexture) >= textureCount || !tableFits(size, layers, layerCount, kLayerSize))
            return false;
        totals.layers += layerCount;
        if (totals.layers > size / kLayerSize)
            return false;
        for (std::uint32_t l = 0; l < layerCount; ++l)
            if (!checkLayer(data, size, data + layers + l * kLayerSize, boneCount, totals))
                return false;
    }
    return true;
}

// Makes one allocation holding the MaFile, its texture pointers and a copy of the data. Returns
// null if the check or the allocation fails; the caller keeps its own buffer and may release it
// afterwards.
MaFile* maFileOpen(const std::uint8_t* data, std::size_t length, const char* label)
{
    if (!maFileCheck(data, length)) {
        diagPrint("MA: %s refused\n", label != nullptr ? label : "file");
        return nullptr;
    }
    const std::uint32_t textureCount = u32(data + kTextureCount);
    // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers: one pointer's size per entry
    const std::size_t textureBytes = sizeof(GptTexture*) * textureCount;
    // Rounds up to a multiple of 16, so the copy starts at a 16-byte step from the block: 41
    // becomes 48, and 48 stays 48.
    const std::size_t dataAt = (sizeof(MaFile) + textureBytes + 15) / 16 * 16;
    auto* block = static_cast<std::uint8_t*>(hookAlloc(dataAt + length, label != nullptr ? label : "NoName"));
    if (block == nullptr)
        return nullptr;
    // Value initialisation matters because the loops below add to the counts and compare with
    // maxPatternTracks.
    auto* file = new (block) MaFile{};
    file->textures = reinterpret_cast<GptTexture**>(block + sizeof(MaFile));
    for (std::uint32_t t = 0; t < textureCount; ++t)
        file->textures[t] = nullptr;
    std::memcpy(block + dataAt, data, length);
    file->data = block + dataAt;
    file->size = static_cast<std::uint32_t>(length);
    file->textureCount = textureCount;
    file->groupCount = u32(data + kGroupCount);
    file->boneCount = u32(data + kBoneCount);
    // The totals the check has bounded.
    for (std::uint32_t g = 0; g < file->groupCount; ++g) {
        // Offsets from the caller's data also hold in the copy, since both have the same bytes.
        const std::uint8_t* group = file->data + u32(data + kGroupTable) + g * kGroupSize;
        const std::uint32_t layers = u32(group + kGroupLayerTable), layerCount = u32(group + kGroupLayerCount);
        file->layerCount += layerCount;
        for (std::uint32_t l = 0; l < layerCount; ++l) {
            const std::uint8_t* layer = file->data + layers + l * kLayerSize;
            file->vertexCount += u32(layer + kLayerVertexCount);
            file->quadCount += u32(layer + kLayerQuadCount);
            const std::uint32_t patterns = u32(layer + kLayerPatternTable);
            for (std::uint32_t p = 0; p < u32(layer + kLayerPatternCount); ++p) {
                const std::uint32_t tracks = u32(file->data + patterns + p * kPatternTableSize + 4);
                if (tracks > file->maxPatternTracks)
                    file->maxPatternTracks = tracks;
            }
        }
    }
    return file;
}

// Header, texture table and data copy share one block, so one free releases them. The textures
// themselves are left to whoever set them, and instances built on the file must be gone first, as
// they read its data.
void maFileClose(MaFile* file)
{
    if (file != nullptr)
        hookFree(file);
}

bool maFileSetTexture(MaFile* file, std::uint32_t entry, GptTexture* texture)
{
    if (file == nullptr || entry >= file->textureCount)
        return false;
    // The pointer is stored as given, and a null empties the entry again.
    file->textures[entry] = texture;
    return true;
}

GptTexture* maFileGetTexture(const MaFile* file, std::uint32_t entry)
{
    // Null can mean no file, an entry out of range or an entry not set yet.
    return file != nullptr && entry < file->textureCount ? file->textures[entry] : nullptr;
}

std::uint32_t maFileTextureCount(const MaFile* file) { return file != nullptr ? file->textureCount : 0; }

// The view points into the file's own copy and ends with maFileClose.
std::string_view maFileTextureName(const MaFile* file, std::uint32_t entry)
{
    if (file == nullptr || entry >= file->textureCount)
        return {};
    const auto* name = reinterpret_cast<const char*>(file->data + u32(file->data + kTextureTable) +
                                                     entry * kTextureSize + kTextureName);
    const std::size_t length = strnlen(name, kTextureNameSize);
    // A name that fills its whole field has no terminator and gives an empty view, the same result
    // as a bad entry.
    return length < kTextureNameSize ? std::string_view(name, length) : std::string_view{};
}

// Layers are numbered through all groups in file order, the numbering instances use too. A running
// instance picks the new offset up at its next update, because basePosition reads it from the file
// each time.
bool maFileSetLayerOffset(MaFile* file, std::uint32_t layer, float x, float y, float z)
{
    if (file == nullptr || layer >= file->layerCount)
        return false;
    std::uint32_t index = 0;
    for (std::uint32_t g = 0; g < file->groupCount; ++g) {
        const std::uint8_t* group = file->data + u32(file->data + kGroupTable) + g * kGroupSize;
        const std::uint32_t count = u32(group + kGroupLayerCount);
        // With groups of 3 and 4 layers, layer 5 fails 5 < 3, index becomes 3, and 5 < 7 then
        // selects record 2 of the second group.
        if (layer < index + count) {
            // The file's copy is the object's own: its layer fields may change.
            auto* record = const_cast<std::uint8_t*>(file->data) + u32(group + kGroupLayerTable) +
                           (layer - index) * kLayerSize;
            const float values[3] = {x, y, z};
            // One copy writes x, y and z, which lie next to each other from kLayerOffsetX on.
            std::memcpy(record + kLayerOffsetX, values, sizeof values);
            return true;
        }
        index += count;
    }
    return false;
}
