/*
 * Checks, converts and draws MGP2 meshes straight from the file's bytes, reading fields at fixed
 * offsets. mgp2Open runs mgp2Check, negates z in place and builds a handle whose pointers lead
 * into those bytes, so they must stay alive and unmoved until mgp2Close. mgp2Draw does no range
 * checks on indices or polygon ranges and relies on that earlier check. A draw object adds tint,
 * alpha, UV offset, time and a matrix to a shared handle; mgp2InitDraw has to run before its
 * setters.
 */
#include "SystemLayer/highend/mgs/Mgp2.h"

#include <cstring>
#include <new>
#include <utility>

#include "SystemLayer/core/BinaryReader.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"

namespace {

// Part fields.
constexpr std::size_t kPartFirstPolygon = 524;
constexpr std::size_t kPartPolygonCount = 528;
constexpr std::size_t kPartTextured = 536;
constexpr std::size_t kPartCull = 1070;
constexpr std::size_t kPartBlend = 1080;
constexpr std::size_t kPartDepth = 1088;
constexpr std::size_t kPartScroll = 1090;
constexpr std::size_t kPartPeriodU = 1092;
constexpr std::size_t kPartPeriodV = 1096;
// Polygon fields.
constexpr std::size_t kPolygonCorners = 0;
constexpr std::size_t kPolygonIndices = 2;
constexpr std::size_t kPolygonUVs = 12;
constexpr std::size_t kPolygonColours = 44;
constexpr std::size_t kPolygonNormals = 92;
constexpr std::size_t kPolygonFaceNormal = 140;

struct Blend {
    std::int32_t depthWrite;
    std::int32_t shader;
};
// Indexed by a part's blend value, which mgp2Draw first brings below 8. Values 1 and 2 select
// shaders 2 and 3 and, like 6 and 7, pass 0 for depth writing.
constexpr Blend kBlends[8] = {{1, 0}, {0, 2}, {0, 3}, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {0, 0}};

struct Table {
    std::uint32_t count;
    std::uint32_t offset;
};

// Reads descriptor n without a length check, so the caller must know the data covers the header.
// Descriptor 14, for example, starts at 568 + 32 * 14 = 1016.
Table tableOf(const std::uint8_t* data, int n)
{
    const std::uint8_t* d = data + kMgp2DescriptorsAt + kMgp2DescriptorSize * static_cast<std::size_t>(n);
    return {bytes::load_le32(d), bytes::load_le32(d + 4)};
}

float loadF(const std::uint8_t* p) { return bytes::loadFloat(p, false); }
// Goes through an integer copy of the bits, so p needs no float alignment.
void storeF(std::uint8_t* p, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bytes::store_le32(p, bits);
}
// A second call on the same float restores the old sign, so callers must reach it once.
void negateAt(std::uint8_t* p) { storeF(p, -loadF(p)); }

void swap16(std::uint8_t* p) { std::swap(p[0], p[1]); }
void swap32(std::uint8_t* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}
// count is in 32-bit words, not bytes.
void swapWords(std::uint8_t* p, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        swap32(p + 4 * i);
}

// The tables' ranges alone (no contents): each inside the file, none over
// the header or another table. Fixing the coordinates negates words of the
// vertex and polygon tables, which must not reach the descriptors or a
// part's polygon range after they were checked.
bool tablesInside(const std::uint8_t* data, std::size_t length)
{
    BinaryReader reader(data, length);
    const std::pair<int, std::size_t> tables[] = {{0, kMgp2PartSize}, {1, kMgp2PolygonSize}, {2, kMgp2VertexSize},
                                                 {14, kMgp2VertexRecordSize}, {15, 4}};
    // The header's own range takes slot 0, so a table that starts below kMgp2HeaderSize fails the
    // same overlap test as two colliding tables. The other five slots match the five tables above.
    std::pair<std::size_t, std::size_t> ranges[6] = {{0, kMgp2HeaderSize}};
    std::size_t used = 1;
    for (const auto& [n, size] : tables) {
        Table t = tableOf(data, n);
        // An empty table's offset is not looked at and may hold anything; users of a table have to
        // test its count first.
        if (t.count == 0)
            continue;
        if (!reader.containsArray(t.offset, t.count, size))
            return false;
        ranges[used++] = {t.offset, t.offset + std::size_t{t.count} * size};
    }
    // The ranges are half-open: a table ending at 2000 and another starting at 2000 do not
    // collide.
    for (std::size_t i = 0; i < used; ++i)
        for (std::size_t j = i + 1; j < used; ++j)
            if (ranges[i].first < ranges[j].second && ranges[j].first < ranges[i].second)
                return false;
    return true;
}

} // namespace

bool mgp2Check(const std::uint8_t* data, std::size_t length)
{
    // The length test comes before the descriptors are read, and tablesInside comes before the
    // loops below follow any table offset.
    if (!data || length < kMgp2HeaderSize || std::memcmp(data, "MGP2", 4) != 0 || !tablesInside(data, length))
        return false;
    const Table parts = tableOf(data, 0), polygons = tableOf(data, 1), vertices = tableOf(data, 2),
                records = tableOf(data, 14);
    for (std::uint32_t p = 0; p < parts.count; ++p) {
        const std::uint8_t* part = data + parts.offset + std::size_t{p} * kMgp2PartSize;
        const std::uint32_t first = bytes::load_le32(part + kPartFirstPolygon);
        const std::uint32_t count = bytes::load_le32(part + kPartPolygonCount);
        // Subtracting keeps the test from wrapping. With 10 polygons, first 5 and count
        // 0xFFFFFFFF, a 32-bit sum would be 4 and pass, while count > 10 - 5 refuses it.
        if (count != 0 && (first > polygons.count || count > polygons.count - first))
            return false;
    }
    // Polygons that no part refers to are checked as well. A corner count below 3 is accepted, but
    // three indices are still tested because mgp2Draw reads three.
    for (std::uint32_t q = 0; q < polygons.count; ++q) {
        const std::uint8_t* polygon = data + polygons.offset + std::size_t{q} * kMgp2PolygonSize;
        const std::uint16_t corners = bytes::load_le16(polygon + kPolygonCorners);
        if (corners > 4)
            return false; // the corner arrays hold four
        // Corners 0-2 are always drawn; a fourth only counts when present.
        const int checked = corners > 3 ? corners : 3;
        for (int c = 0; c < checked; ++c) {
            const std::uint16_t v = bytes::load_le16(polygon + kPolygonIndices + 2u * c);
            // One index selects both the position and the alpha record. The record table may be
            // shorter than the vertex table as long as no checked index reaches past its end.
            if (v >= vertices.count || (records.count != 0 && v >= records.count))
                return false;
        }
    }
    return true;
}

// Works from the outside in: the header and descriptors must be native before a table can be
// found, and the tables' ranges must hold before their contents are swapped. Nothing is rolled
// back when a later test fails.
bool mgp2Swap(std::uint8_t* data, std::size_t length)
{
    // Three cases leave here: bad data gives false, and a file already marked 'B' gives true
    // without its tables being checked again.
    if (!data || length < kMgp2HeaderSize || std::memcmp(data, "MGP2", 4) != 0 || data[4] == 'B')
        return data && length >= kMgp2HeaderSize && std::memcmp(data, "MGP2", 4) == 0;
    data[4] = 'B';
    swapWords(data + 512, 10);
    // The first three words of a descriptor are swapped; the room for an address behind them is
    // left alone.
    for (int n = 0; n < 32; ++n)
        swapWords(data + kMgp2DescriptorsAt + kMgp2DescriptorSize * static_cast<std::size_t>(n), 3);
    // mgp2Check cannot run yet, since part and polygon fields are still in the other byte order.
    // The ranges alone are enough to keep the swaps below inside the file.
    if (!tablesInside(data, length))
        return false;
    const Table parts = tableOf(data, 0), polygons = tableOf(data, 1), vertices = tableOf(data, 2),
                records = tableOf(data, 14), options = tableOf(data, 15);
    for (std::uint32_t p = 0; p < parts.count; ++p) {
        std::uint8_t* part = data + parts.offset + std::size_t{p} * kMgp2PartSize;
        swapWords(part + 512, 6); // 512 vector, 524 first, 528 count, 532 texture
        swapWords(part + 1048, 5);
        // The fields are listed by width because a 16-bit pair swapped as one word would also
        // trade places. The textured flag at 536 is read as a single byte and needs no swap.
        for (std::size_t at : {1068u, 1070u, 1072u, 1074u, 1080u, 1082u, 1084u, 1086u, 1088u, 1090u, 1104u, 1112u})
            swap16(part + at);
        for (std::size_t at : {1076u, 1092u, 1096u, 1100u, 1108u})
            swap32(part + at);
    }
    for (std::uint32_t q = 0; q < polygons.count; ++q) {
        std::uint8_t* polygon = data + polygons.offset + std::size_t{q} * kMgp2PolygonSize;
        // Five halfwords are the corner count and four indices. The remaining (152 - 12) / 4 = 35
        // words are 8 UV, 12 colour, 12 corner normal and 3 face normal floats.
        for (int i = 0; i < 5; ++i)
            swap16(polygon + 2 * i);
        swapWords(polygon + kPolygonUVs, (kMgp2PolygonSize - kPolygonUVs) / 4);
    }
    swapWords(data + vertices.offset, std::size_t{vertices.count} * 3);
    // Just the leading alpha of a 64-byte record is converted.
    for (std::uint32_t r = 0; r < records.count; ++r)
        swap32(data + records.offset + std::size_t{r} * kMgp2VertexRecordSize);
    if (options.count == 1)
        swap32(data + options.offset);
    return mgp2Check(data, length);
}

// The file carries no sign that z was negated, so a second run turns it back. mgp2Open already
// calls this for the data it opens.
bool mgp2FixCoordinates(std::uint8_t* data, std::size_t length, bool swap)
{
    if (swap && !mgp2Swap(data, length))
        return false;
    // Needed after a swap too, because mgp2Swap accepts an already marked file without looking at
    // its tables.
    if (!mgp2Check(data, length))
        return false;
    const Table parts = tableOf(data, 0), polygons = tableOf(data, 1), vertices = tableOf(data, 2);
    for (std::uint32_t v = 0; v < vertices.count; ++v)
        negateAt(data + vertices.offset + std::size_t{v} * kMgp2VertexSize + 8);
    for (std::uint32_t p = 0; p < parts.count; ++p) {
        const std::uint8_t* part = data + parts.offset + std::size_t{p} * kMgp2PartSize;
        const std::uint32_t first = bytes::load_le32(part + kPartFirstPolygon);
        const std::uint32_t count = bytes::load_le32(part + kPartPolygonCount);
        for (std::uint32_t q = 0; q < count; ++q) {
            std::uint8_t* polygon = data + polygons.offset + std::size_t{first + q} * kMgp2PolygonSize;
            negateAt(polygon + kPolygonFaceNormal + 8);
            const std::uint16_t corners = bytes::load_le16(polygon + kPolygonCorners);
            // The check limits corners to 4, so the last z touched is at 92 + 36 + 8 = 136, just
            // before the face normal at 140.
            for (std::uint16_t c = 0; c < corners; ++c)
                negateAt(polygon + kPolygonNormals + 12u * c + 8);
        }
    }
    return true;
}

// Without option bit 0 the handle borrows the caller's buffer and changes it; with the bit set,
// the buffer is only read. The handle and its texture pointers share one block, so a single
// hookFree releases both.
Mgp2Handle* mgp2Open(std::uint32_t options, std::uint8_t* data, std::size_t length)
{
    if (!mgp2Check(data, length)) {
        diagPrint("mgp2: refused a file that is no little-endian MGP2 or whose tables do not fit it\n");
        return nullptr;
    }
    std::uint8_t* copy = nullptr;
    if (options & 1) {
        copy = static_cast<std::uint8_t*>(hookAlloc(length, "Mgp2File"));
        if (!copy)
            return nullptr;
        std::memcpy(copy, data, length);
        data = copy;
    }
    const std::uint32_t partCount = tableOf(data, 0).count;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers: one pointer's size per entry
    const std::size_t total = sizeof(Mgp2Handle) + sizeof(GptTexture*) * partCount;
    auto* block = static_cast<std::uint8_t*>(hookAlloc(total, "Mgp2Handle"));
    if (!block) {
        if (copy)
            hookFree(copy);
        return nullptr;
    }
    // Clears the texture pointers behind the handle as well, so a part has a null texture until
    // mgp2SetPartTexture binds one.
    std::memset(block, 0, total);
    // Runs after both allocations succeeded, so a failed open leaves a borrowed buffer unchanged.
    // The result can be ignored because the same bytes passed mgp2Check above.
    mgp2FixCoordinates(data, length, false);
    auto* handle = new (block) Mgp2Handle{};
    // Turns an empty table into null, which mgp2Draw tests for the parts, the alpha records and
    // the options.
    auto table = [data](int n) -> std::uint8_t* {
        Table t = tableOf(data, n);
        return t.count ? data + t.offset : nullptr;
    };
    handle->data = data;
    handle->copy = copy;
    handle->file = data;
    handle->parts = table(0);
    handle->polygons = table(1);
    handle->vertices = table(2);
    handle->vertexRecords = table(14);
    handle->options = table(15);
    handle->one = 1;
    handle->partCount = partCount;
    handle->polygonCount = tableOf(data, 1).count;
    handle->vertexCount = tableOf(data, 2).count;
    handle->vertexRecordCount = tableOf(data, 14).count;
    // The pointers start right behind the handle; its size is a multiple of pointer alignment
    // because it holds pointers itself.
    handle->textures = reinterpret_cast<GptTexture**>(block + sizeof(Mgp2Handle));
    return handle;
}

// Frees the private copy before the block that holds its address. A borrowed buffer and the bound
// textures stay with their owners.
void mgp2Close(Mgp2Handle* handle)
{
    if (!handle)
        return;
    if (handle->copy)
        hookFree(handle->copy);
    hookFree(handle);
}

bool mgp2SetPartTexture(Mgp2Handle* handle, std::uint32_t part, GptTexture* texture)
{
    if (!handle || part >= handle->partCount)
        return false;
    handle->textures[part] = texture;
    return true;
}

void mgp2InitDraw(Mgp2Draw* object, Mgp2Handle* handle)
{
    *object = Mgp2Draw{};
    object->handle = handle;
    object->tint[0] = object->tint[1] = object->tint[2] = 1.0f;
    object->alpha = 1.0f;
}

void mgp2SetTint(Mgp2Draw* object, float r, float g, float b)
{
    object->tint[0] = r;
    object->tint[1] = g;
    object->tint[2] = b;
}

void mgp2SetUVOffset(Mgp2Draw* object, float u, float v)
{
    object->uvOffset[0] = u;
    object->uvOffset[1] = v;
}

void mgp2SetAlpha(Mgp2Draw* object, float a) { object->alpha = a; }

// With on false, just the given bits are cleared; other flags keep their state.
void mgp2SetFlags(Mgp2Draw* object, std::uint32_t bits, bool on)
{
    object->flags = on ? object->flags | bits : object->flags & ~bits;
}

// Keeps the pointer, not the values, so the matrix must outlive the draws that use it.
void mgp2SetMatrix(Mgp2Draw* object, const float* matrix) { object->matrix = matrix; }

void mgp2AddTime(Mgp2Draw* object, float frames)
{
    // Past 16777216 a float no longer changes when 1 is added, so the clock restarts well before
    // that. The test precedes the addition, so time may pass the limit by one step.
    if (object->time > 8999999.0f || object->time < -8999999.0f)
        object->time = 0.0f;
    object->time += frames;
}

void mgp2Draw(const Mgp2Draw* object)
{
    const Mgp2Handle* h = object ? object->handle : nullptr;
    if (!h || !h->parts || object->alpha < 0.01f)
        return;
    float identity[16];
    mgsMatrixIdentity(identity);
    const float* m = object->matrix ? object->matrix : identity;
    // Positions are multiplied by m below, so the layer's own world matrix must not be applied on
    // top.
    gptResetWorldMatrix();
    const bool screen = (object->flags & kMgp2DrawScreen) != 0;
    const bool depthScaling = screen && h->options && (bytes::load_le32(h->options) & 1);
    for (std::uint32_t p = 0; p < h->partCount; ++p) {
        const std::uint8_t* part = h->parts + std::size_t{p} * kMgp2PartSize;
        const std::uint32_t count = bytes::load_le32(part + kPartPolygonCount);
        if (count == 0)
            continue;
        GptTexture* texture = part[kPartTextured] ? h->textures[p] : nullptr;
        if (part[kPartTextured] && !gptTextureIsDrawable(texture))
            continue; // a texture not bound or not ready skips the part
        std::uint16_t blend = bytes::load_le16(part + kPartBlend);
        if (blend >= 8)
            blend = 0;
        gptSetDepthMode(bytes::load_le16(part + kPartDepth) == 1 ? 0 : 2, kBlends[blend].depthWrite);
        gptSetCullMode(bytes::load_le16(part + kPartCull) == 1 ? 3 : 0);
        gptSetPrimShader(kBlends[blend].shader);
        float uv[2] = {object->uvOffset[0], object->uvOffset[1]};
        // The offset grows by 1 per period at 60 frames a second: with a period of 2, time 120
        // gives 120 / (60 * 2) = 1. A zero period leaves that axis still instead of dividing by
        // zero.
        if (bytes::load_le16(part + kPartScroll) == 1) {
            const float periods[2] = {loadF(part + kPartPeriodU), loadF(part + kPartPeriodV)};
            for (int k = 0; k < 2; ++k)
                if (periods[k] != 0.0f)
                    uv[k] += object->time / (60.0f * periods[k]);
        }
        const std::uint32_t first = bytes::load_le32(part + kPartFirstPolygon);
        for (std::uint32_t q = 0; q < count; ++q) {
            const std::uint8_t* polygon = h->polygons + std::size_t{first + q} * kMgp2PolygonSize;
            GptVertex v[3];
            for (int c = 0; c < 3; ++c) {
                const std::uint16_t index = bytes::load_le16(polygon + kPolygonIndices + 2u * c);
                const std::uint8_t* position = h->vertices + std::size_t{index} * kMgp2VertexSize;
                Vec4 p4;
                mgsMatrixTransformXYZW(&p4, m, loadF(position), loadF(position + 4), loadF(position + 8), 1.0f);
                float x = p4.x, y = p4.y, z = p4.z;
                if (screen) {
                    // Scales about the point (960, 540). With z = 200, s is 1.1, and x = 1160
                    // becomes 200 * 1.1 + 960 = 1180. This has to precede the line that rewrites
                    // z.
                    if (depthScaling) {
                        const float s = z * 0.0005f + 1.0f;
                        x = (x - 960.0f) * s + 960.0f;
                        y = (y - 540.0f) * s + 540.0f;
                    }
                    z = -z * 0.000025f;
                }
                // Without a record table the vertices count as opaque, and the object's alpha
                // alone decides.
                const float alpha =
                    (h->vertexRecords ? loadF(h->vertexRecords + std::size_t{index} * kMgp2VertexRecordSize) : 1.0f) *
                    object->alpha;
                const std::uint8_t* colour = polygon + kPolygonColours + 12u * c;
                const std::uint8_t* corner = polygon + kPolygonUVs + 8u * c;
                v[c] = {x, y, z, 1.0f, loadF(colour) * object->tint[0], loadF(colour + 4) * object->tint[1],
                        loadF(colour + 8) * object->tint[2], alpha, loadF(corner) + uv[0], loadF(corner + 4) + uv[1]};
            }
            gptDrawPrim(kGptTriangles, v, 1, texture);
        }
    }
}
