// ISM2 preparation: byte order, structure checks and linking.
//
// Header (32 bytes), then the section table:
//   0  "ISM2"   4..6 version a, b, c (accepted: a = 1, or 0, 1, 0)
//   8  storage flags (bit 0: stored big-endian)
//   16 total size   20 section count n   24 state flags (relocated, prepared)
//   32 n entries of {u32 section type, u32 offset of the section chunk}
// Every chunk starts with its type word; most continue with a word, a child
// count (word 2) and, at a place fixed by the type, that many child offsets
// counted from the start of the file. The layouts are listed beside each
// walk function below.
//
// The walker runs in two modes over one description of the layouts:
// converting (a big-endian file: every word it visits is read big-endian and
// written back little-endian, each exactly once) and checking (the
// little-endian block: every offset, count, size, child type and index the
// runtime relies on). A big-endian file is converted first and then checked
// like any other, so whatever the conversion did (a chunk reached twice turns
// back) is caught before anything trusts the block. Both modes check every
// read against the block, and a visit budget bounds the work of files whose
// offsets lead to the same chunks again and again.
//
// Offsets are never turned into addresses: the block is used with its
// offsets, which keeps it valid on machines whose addresses do not fit the
// 32-bit fields.
#include <algorithm>
#include <cstring>
#include <vector>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/graphics/Ism2File.h"

namespace {

constexpr std::size_t kIsm2PrepareHeaderSize = 32;
constexpr int kMaxParameterDepth = 16;

class Walker {
public:
    Walker(std::uint8_t* base, std::size_t size, bool convert) : base_(base), size_(size), convert_(convert) {}

    bool run()
    {
        std::uint32_t sectionCount;
        if (!word(16, nullptr) || !word(20, &sectionCount) || !word(24, nullptr))
            return false;
        if (sectionCount > (size_ - kIsm2PrepareHeaderSize) / 8)
            return fail("section table larger than the file");
        minimum_ = kIsm2PrepareHeaderSize + static_cast<std::size_t>(sectionCount) * 8;
        budget_ = size_ / 2 + 16;
        for (std::uint32_t s = 0; s < sectionCount; ++s) {
            std::uint32_t type, offset;
            std::size_t entry = kIsm2PrepareHeaderSize + static_cast<std::size_t>(s) * 8;
            if (!word(entry, &type) || !word(entry + 4, &offset))
                return false;
            if (!section(type, offset))
                return false;
        }
        return true;
    }

private:
    // ---- primitive reads ----------------------------------------------------
    bool fail(const char* what)
    {
        diagPrint("ism2: %s\n", what);
        return false;
    }
    bool fits(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= size_ && length <= size_ - offset;
    }
    // Reads the word at offset (big-endian while converting, writing it back
    // little-endian).
    bool word(std::uint64_t offset, std::uint32_t* out)
    {
        if (!fits(offset, 4))
            return fail("word outside the file");
        std::uint8_t* p = base_ + offset;
        std::uint32_t value;
        if (convert_) {
            value = bytes::load_be32(p);
            bytes::store_le32(p, value);
        } else {
            value = bytes::load_le32(p);
        }
        if (out)
            *out = value;
        return true;
    }
    // count words from offset; skipMask bit i leaves word i as stored.
    bool words(std::uint64_t offset, std::size_t count, std::uint32_t* out, std::uint32_t skipMask = 0)
    {
        if (!fits(offset, static_cast<std::uint64_t>(count) * 4))
            return fail("chunk header outside the file");
        for (std::size_t i = 0; i < count; ++i) {
            if (skipMask & (1u << i)) {
                if (out)
                    out[i] = 0;
                continue;
            }
            word(offset + 4 * i, out ? &out[i] : nullptr);
        }
        return true;
    }
    // count elements of elementSize bytes (1, 2 or 4; 0 for unknown) at offset.
    bool elements(std::uint64_t offset, std::uint64_t count, std::uint32_t elementSize, bool swap = true)
    {
        if (elementSize == 0)
            return fits(offset, 0) ? true : fail("data outside the file");
        if (count > size_ / elementSize || !fits(offset, count * elementSize))
            return fail("data outside the file");
        if (convert_ && swap && elementSize > 1) {
            std::uint8_t* p = base_ + offset;
            for (std::uint64_t i = 0; i < count; ++i, p += elementSize) {
                if (elementSize == 2)
                    bytes::store_le16(p, bytes::load_be16(p));
                else
                    bytes::store_le32(p, bytes::load_be32(p));
            }
        }
        return true;
    }
    // A chunk at offset: past the header and section table, with room for
    // headerBytes, within the visit budget.
    bool chunkAt(std::uint64_t offset, std::uint64_t headerBytes)
    {
        if (offset < minimum_ || !fits(offset, headerBytes))
            return fail("chunk offset out of range");
        if (budget_ == 0)
            return fail("too many chunk visits");
        --budget_;
        return true;
    }
    // Reads child offset i of the list at listOffset and the child's type.
    bool child(std::uint64_t listOffset, std::uint32_t i, std::uint32_t* childOffset, std::uint32_t* type)
    {
        if (!word(listOffset + 4ull * i, childOffset))
            return false;
        if (!chunkAt(*childOffset, 4))
            return false;
        return word(*childOffset, type);
    }
    bool listFits(std::uint64_t listOffset, std::uint32_t count)
    {
        return fits(listOffset, static_cast<std::uint64_t>(count) * 4) ? true : fail("child list outside the file");
    }
    // In checking mode: the nodes of the section being walked, which are the
    // only chunks a parent or a child-node list may name.
    bool collectNodes(std::uint32_t offset)
    {
        nodes_.clear();
        if (convert_)
            return true;
        if (!fits(offset, 20))
            return fail("node section outside the file");
        std::uint32_t count = bytes::load_le32(base_ + offset + 8);
        if (!listFits(offset + 20ull, count))
            return false;
        nodes_.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            nodes_.push_back(bytes::load_le32(base_ + offset + 20 + 4 * static_cast<std::size_t>(i)));
        std::sort(nodes_.begin(), nodes_.end());
        return true;
    }
    bool isNode(std::uint32_t offset)
    {
        if (convert_)
            return true;
        return std::binary_search(nodes_.begin(), nodes_.end(), offset) ? true
                                                                         : fail("reference to a node not in the node list");
    }

    // In checking mode: a referenced chunk (not visited) has one of two types.
    bool referenceIs(std::uint32_t offset, std::uint32_t typeA, std::uint32_t typeB, std::uint64_t headerBytes)
    {
        if (convert_)
            return true;
        if (offset < minimum_ || !fits(offset, headerBytes))
            return fail("reference out of range");
        std::uint32_t type = bytes::load_le32(base_ + offset);
        return type == typeA || type == typeB ? true : fail("reference of the wrong type");
    }
    // Data position after a header: the first multiple of alignment (from the
    // file start) at or after it; directly after it for alignment 0.
    bool alignedData(std::uint64_t afterHeader, std::uint32_t alignment, std::uint64_t* at)
    {
        std::uint64_t position = afterHeader;
        if (alignment > 1)
            position = (afterHeader + alignment - 1) / alignment * alignment;
        if (!fits(position, 0))
            return fail("aligned data outside the file");
        *at = position;
        return true;
    }

    static std::uint32_t typedElementSize(std::uint32_t elementType)
    {
        switch (elementType) {
        case 5:
        case 18:
            return 2;
        case 2:
        case 3:
            return 1;
        case 6:
        case 7:
        case 12:
        case 23:
            return 4;
        default:
            return 0;
        }
    }

    // ---- sections -----------------------------------------------------------
    bool section(std::uint32_t type, std::uint32_t offset)
    {
        switch (type) {
        case kIsm2SectionNodes:
        case kIsm2SectionGeometries:
        case kIsm2SectionStrings:
        case kIsm2SectionTextures:
        case kIsm2SectionSkins:
        case kIsm2SectionAnimation:
        case kIsm2SectionMaterials:
        case kIsm2SectionEffects:
        case kIsm2SectionLights:
            if (!chunkAt(offset, 12) || !word(offset, nullptr))
                return false;
            break;
        default:
            // Unknown sections are carried as they are; the accessors still
            // hand out their address.
            return fits(offset, 0) ? true : fail("section outside the file");
        }
        switch (type) {
        case kIsm2SectionNodes:
            if (!collectNodes(offset))
                return false;
            return list(offset, type, [&](std::uint32_t o, std::uint32_t t, std::uint32_t count) {
                return t == 4 || t == 5 ? node(o, count) : fail("node of the wrong type");
            });
        case kIsm2SectionGeometries:
            return list(offset, type, [&](std::uint32_t o, std::uint32_t t, std::uint32_t) {
                return t == 10 ? geometry(o) : fail("geometry of the wrong type");
            });
        case kIsm2SectionStrings:
            return strings(offset);
        case kIsm2SectionTextures:
            return list(offset, type, [&](std::uint32_t o, std::uint32_t t, std::uint32_t) {
                return t == 45 ? plain(o, 8) : fail("texture entry of the wrong type");
            });
        case kIsm2SectionSkins:
            return list(offset, type, [&](std::uint32_t o, std::uint32_t t, std::uint32_t) {
                return t == 49 ? skin(o) : fail("skin of the wrong type");
            });
        case kIsm2SectionAnimation:
            // type, word 1, count, word 3, start, end, step (f32), word 7 as stored
            return list(
                offset, type,
                [&](std::uint32_t o, std::uint32_t t, std::uint32_t) {
                    return t == 80 ? animationGroup(o) : fail("animation group of the wrong type");
                },
                1u << 7);
        case kIsm2SectionMaterials:
            return list(offset, type, [&](std::uint32_t o, std::uint32_t t, std::uint32_t) {
                return t == 13 ? material(o) : fail("material of the wrong type");
            });
        case kIsm2SectionEffects:
            return list(offset, type, [&](std::uint32_t o, std::uint32_t t, std::uint32_t) {
                return t == 99 ? effect(o) : fail("effect of the wrong type");
            });
        case kIsm2SectionLights:
            return list(offset, type, [&](std::uint32_t o, std::uint32_t t, std::uint32_t) {
                return t == 22 ? light(o) : fail("light of the wrong type");
            });
        default:
            return true; // unknown sections are carried as they are
        }
    }

    // A chunk of the given type (or section type): its header words up to
    // the child list, word 2 counting the child offsets; visit(offset, type,
    // count) walks each child. Word 0 (the type) has been read by the caller;
    // skipMask bit i leaves header word i as stored.
    template <typename Visit>
    bool list(std::uint32_t offset, std::uint32_t type, Visit visit, std::uint32_t skipMask = 0)
    {
        const std::size_t listStart = ism2ChildListStart(type), headerWords = listStart / 4;
        std::uint32_t header[24];
        if (!fits(offset, listStart) || !words(offset + 4, headerWords - 1, header + 1, skipMask >> 1))
            return fail("chunk header outside the file");
        std::uint32_t count = header[2];
        if (!listFits(offset + listStart, count))
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t childOffset, type;
            if (!child(offset + listStart, i, &childOffset, &type) || !visit(childOffset, type, count))
                return false;
        }
        return true;
    }

    // A fixed record of n words (already counted as a visit by child()).
    bool plain(std::uint32_t offset, std::size_t n)
    {
        return words(offset + 4, n - 1, nullptr);
    }

    // Section 33: the children are NUL-terminated strings.
    bool strings(std::uint32_t offset)
    {
        std::uint32_t header[3];
        if (!words(offset + 4, 2, header + 1) || !listFits(offset + 12ull, header[2]))
            return false;
        for (std::uint32_t i = 0; i < header[2]; ++i) {
            std::uint32_t at;
            if (!word(offset + 12ull + 4ull * i, &at))
                return false;
            if (at < minimum_ || at >= size_ || !std::memchr(base_ + at, 0, size_ - at))
                return fail("string outside the file");
        }
        return true;
    }

    // Node (type 4 or 5), 64-byte header, children at +64: the child-node
    // list (word 8 = 1), word 9 transform groups (91), word 10 attachments
    // (76 skinned mesh, 77 rigid mesh, 120 light; others carried). Word 7 is
    // the parent (0 or a node), word 11 the matrix index (-1 or below 130),
    // word 13 the node index (below the node count); words 14, 15 as stored.
    bool node(std::uint32_t offset, std::uint32_t nodeCount)
    {
        std::uint32_t w[16];
        if (!words(offset + 4, 15, w + 1, (1u << 13) | (1u << 14)) || !fits(offset, 64))
            return false;
        if (w[7] != 0 && (!referenceIs(w[7], 4, 5, 64) || !isNode(w[7])))
            return false;
        if (!convert_) {
            if (w[11] != 0xFFFFFFFFu && w[11] >= kIsm2MatrixCount)
                return fail("node matrix index out of range");
            if (w[13] >= nodeCount)
                return fail("node index out of range");
        }
        std::uint64_t hasList = w[8] != 0 ? 1 : 0;
        std::uint64_t needed = hasList + w[9] + w[10];
        if (needed > w[2])
            return fail("node children missing");
        const std::uint64_t children = offset + ism2ChildListStart(4);
        if (!listFits(children, w[2]))
            return false;
        std::uint32_t index = 0;
        for (; index < w[2]; ++index) {
            std::uint32_t at, type;
            if (!child(children, index, &at, &type))
                return false;
            bool ok = true;
            if (index < hasList) {
                ok = childNodeList(at);
            } else if (index < hasList + w[9]) {
                ok = type == 91 ? transformGroup(at) : fail("transform group of the wrong type");
            } else if (index < needed) {
                if (type == 76 || type == 77)
                    ok = list(at, type, [&](std::uint32_t o, std::uint32_t t, std::uint32_t) {
                        return t == 75 ? binding(o) : fail("binding of the wrong type");
                    });
                else if (type == 120)
                    ok = offsetsOnly(at, type);
            }
            if (!ok)
                return false;
        }
        return true;
    }

    // The child-node list: {type, word 1, count, offsets at +12} of nodes that
    // the section lists itself (they are checked here, not walked again).
    bool childNodeList(std::uint32_t offset)
    {
        std::uint32_t header[3];
        const std::uint64_t children = offset + kIsm2ChildNodeListStart;
        if (!chunkAt(offset, 12) || !words(offset + 4, 2, header + 1) || !listFits(children, header[2]))
            return false;
        for (std::uint32_t i = 0; i < header[2]; ++i) {
            std::uint32_t at;
            if (!word(children + 4ull * i, &at) || !referenceIs(at, 4, 5, 64) || !isNode(at))
                return false;
        }
        return true;
    }

    // A chunk whose child offsets are converted but not followed: each must
    // still lie inside the file, since the accessors hand them out.
    bool offsetsOnly(std::uint32_t offset, std::uint32_t type)
    {
        const std::size_t listStart = ism2ChildListStart(type);
        std::uint32_t header[8];
        if (!fits(offset, listStart) || !words(offset + 4, listStart / 4 - 1, header + 1))
            return false;
        if (!listFits(offset + listStart, header[2]))
            return false;
        for (std::uint32_t i = 0; i < header[2]; ++i) {
            std::uint32_t at;
            if (!word(offset + listStart + 4ull * i, &at))
                return false;
            if (!convert_ && (at < minimum_ || at >= size_))
                return fail("child offset out of range");
        }
        return true;
    }

    // Transform group (91): records whose word 0 is the kind: 20, 21: kind,
    // word 1, x, y, z; 19, 93-95, 102-105: kind, word 1, a, b, c, angle;
    // 112-119, 122: kind, word 1, word 2, count, count words.
    bool transformGroup(std::uint32_t offset)
    {
        return list(offset, 91, [&](std::uint32_t o, std::uint32_t kind, std::uint32_t) {
            if (kind == 20 || kind == 21)
                return words(o + 4, 4, nullptr);
            if (kind == 19 || (kind >= 93 && kind <= 95) || (kind >= 102 && kind <= 105))
                return words(o + 4, 5, nullptr);
            if ((kind >= 112 && kind <= 119) || kind == 122) {
                std::uint32_t w[4];
                if (!words(o + 4, 3, w + 1))
                    return false;
                return elements(o + 16ull, w[3], 4);
            }
            return true;
        });
    }

    // Shape binding (75): {75, word 1, count, shape key, material key,
    // material reference, offsets at +24}; children are input sets {type,
    // word 1, count, count records of four words}.
    bool binding(std::uint32_t offset)
    {
        return list(offset, 75, [&](std::uint32_t o, std::uint32_t, std::uint32_t) {
            std::uint32_t w[3];
            if (!words(o + 4, 2, w + 1))
                return false;
            return elements(o + 12ull, static_cast<std::uint64_t>(w[2]) * 4, 4);
        });
    }

    // Geometry (10), offsets at +32: word 6 vertex blocks (89), word 7
    // shapes (70), then 48-byte records (110).
    bool geometry(std::uint32_t offset)
    {
        std::uint32_t w[8];
        if (!chunkAt(offset, 32) || !words(offset + 4, 7, w + 1))
            return false;
        std::uint64_t blocks = w[6], shapes = w[7];
        if (blocks + shapes > w[2])
            return fail("geometry children missing");
        const std::uint64_t children = offset + ism2ChildListStart(10);
        if (!listFits(children, w[2]))
            return false;
        for (std::uint32_t i = 0; i < w[2]; ++i) {
            std::uint32_t at, type;
            if (!child(children, i, &at, &type))
                return false;
            bool ok;
            if (i < blocks)
                ok = type == 89 ? vertexBlock(at) : fail("vertex block of the wrong type");
            else if (i < blocks + shapes)
                ok = type == 70 ? shape(at) : fail("shape of the wrong type");
            else
                ok = type == 110 ? plain(at, 12) : true;
            if (!ok)
                return false;
        }
        return true;
    }

    static std::uint32_t attributeElementSize(std::uint32_t dataType)
    {
        return dataType == 2 || dataType == 3 ? 1 : dataType == 5 || dataType == 18 ? 2 : 4;
    }

    // Vertex block (89): {89, word 1, attribute count, kind, vertex count,
    // vertex size, u16 input set, u16, attribute offsets at +28}; attribute:
    // {usage, components, data type, stride, offset in vertex, data offset}.
    // The runtime sizes its copies from the counts: a static or skinned block
    // (kinds 1, 3) is vertex count x vertex size bytes from the first
    // attribute's data on, and an input-set block (kind 2) gives component
    // count x vertex count half floats of its usage-8 attribute. Those bytes
    // must lie in the file, so that a few bytes of file cannot ask for
    // gigabytes of copies.
    bool vertexBlock(std::uint32_t offset)
    {
        std::uint32_t w[6];
        if (!chunkAt(offset, 28) || !words(offset + 4, 5, w + 1) || !elements(offset + 24ull, 2, 2))
            return false;
        std::uint32_t kind = w[3], vertexCount = w[4], vertexSize = w[5];
        const std::uint64_t attributes = offset + ism2ChildListStart(89);
        if (!listFits(attributes, w[2]))
            return false;
        const std::uint64_t vertexBytes = static_cast<std::uint64_t>(vertexCount) * vertexSize;
        if ((kind == 1 || kind == 3) && vertexBytes > size_)
            return fail("vertex block larger than the file");
        bool texCoordsSeen = false;
        for (std::uint32_t i = 0; i < w[2]; ++i) {
            std::uint32_t at;
            if (!word(attributes + 4ull * i, &at) || !chunkAt(at, 24))
                return false;
            std::uint32_t a[6];
            if (!words(at, 6, a))
                return false;
            std::uint32_t components = a[1], stride = a[3], inVertex = a[4], data = a[5];
            if (i == 0 && (kind == 1 || kind == 3) && vertexBytes != 0 && !fits(data, vertexBytes))
                return fail("vertex block data outside the file");
            if (kind == 2 && a[0] == 8 && !texCoordsSeen) {
                texCoordsSeen = true;
                const std::uint64_t row = static_cast<std::uint64_t>(components) * 2;
                if (row != 0 && vertexCount != 0 && (vertexCount > size_ / row || !fits(data, row * vertexCount)))
                    return fail("texture coordinates outside the file");
            }
            std::uint32_t size = attributeElementSize(a[2]);
            if (vertexCount == 0 || components == 0)
                continue;
            if (data < minimum_)
                return fail("vertex data offset out of range");
            std::uint64_t rowBytes = static_cast<std::uint64_t>(components) * size;
            std::uint64_t last = static_cast<std::uint64_t>(vertexCount - 1) * stride;
            if (!fits(data, 0) || !fits(static_cast<std::uint64_t>(data) + inVertex, 0) ||
                last > size_ || !fits(static_cast<std::uint64_t>(data) + inVertex + last, rowBytes))
                return fail("vertex data outside the file");
            // With stride 0 every vertex shares one element: it is turned
            // once (turning it per vertex would also take as long as the
            // vertex count, which nothing above bounds).
            std::uint32_t distinct = stride == 0 ? 1 : vertexCount;
            if (convert_ && size > 1)
                for (std::uint32_t v = 0; v < distinct; ++v)
                    elements(static_cast<std::uint64_t>(data) + static_cast<std::uint64_t>(v) * stride + inVertex,
                             components, size);
        }
        return true;
    }

    // Shape (70): {70, word 1, count, shape key, binding reference, word 5,
    // word 6, offsets at +28}; child 0 the index buffer (69), then 110 records.
    // Index buffer: {69, word 1, index count, index type, alignment, data}.
    bool shape(std::uint32_t offset)
    {
        std::uint32_t w[7];
        if (!chunkAt(offset, 28) || !words(offset + 4, 6, w + 1))
            return false;
        if (w[2] == 0)
            return fail("shape without index buffer");
        const std::uint64_t children = offset + ism2ChildListStart(70);
        if (!listFits(children, w[2]))
            return false;
        for (std::uint32_t i = 0; i < w[2]; ++i) {
            std::uint32_t at, type;
            if (!child(children, i, &at, &type))
                return false;
            if (i == 0) {
                if (type != 69)
                    return fail("index buffer of the wrong type");
                std::uint32_t b[5];
                if (!words(at + 4ull, 4, b + 1))
                    return false;
                std::uint32_t size = b[3] == 5 ? 2 : b[3] == 7 ? 4 : 1;
                std::uint64_t data;
                if (!alignedData(at + 20ull, b[4], &data) || !elements(data, b[2], size))
                    return false;
            } else if (type == 110 && !plain(at, 12)) {
                return false;
            }
        }
        return true;
    }

    // Typed data array: {type, word 1, element count, word 3, element type,
    // components, alignment, word 7 as stored, data at the alignment}.
    bool typedArray(std::uint32_t offset)
    {
        std::uint32_t w[8];
        if (!fits(offset, 32) || !words(offset + 4, 7, w + 1, 1u << 6))
            return false;
        std::uint64_t data;
        if (!alignedData(offset + 32ull, w[6], &data))
            return false;
        std::uint64_t count = static_cast<std::uint64_t>(w[2]) * w[5];
        return elements(data, count, typedElementSize(w[4]));
    }

    // Skin (49), offsets at +20: parts (48) {48, word 1, count, geometry key,
    // geometry reference, sixteen words, offsets at +84} of typed arrays.
    bool skin(std::uint32_t offset)
    {
        return list(offset, 49, [&](std::uint32_t o, std::uint32_t t, std::uint32_t) {
            if (t != 48)
                return fail("skin part of the wrong type");
            return list(o, t, [&](std::uint32_t a, std::uint32_t, std::uint32_t) { return typedArray(a); });
        });
    }

    // Material (13), offsets at +28: {13, word 1, count, key, word 4, effect
    // key, effect reference}; children parameter sets (108, +12) of groups
    // (106, {106, word 1, count, word 3, offset}, +20) of parameters (107).
    bool material(std::uint32_t offset)
    {
        return list(offset, 13, [&](std::uint32_t o, std::uint32_t t, std::uint32_t) {
            if (t != 108)
                return fail("parameter set of the wrong type");
            return list(o, t, [&](std::uint32_t g, std::uint32_t gt, std::uint32_t) {
                if (gt != 106)
                    return fail("parameter group of the wrong type");
                return list(g, gt, [&](std::uint32_t p, std::uint32_t pt, std::uint32_t) {
                    return pt == 107 ? parameter(p, 0) : fail("parameter of the wrong type");
                });
            });
        });
    }

    // Parameter (107): {107, word 1, value-list count, kind, value count,
    // extra word, offsets at +24}: kinds 2 and 6 lead to parameters, the
    // others to arrays of value count words (converted for kinds 7-52, 55, 56).
    bool parameter(std::uint32_t offset, int depth)
    {
        if (depth > kMaxParameterDepth)
            return fail("parameters nested too deep");
        std::uint32_t w[6];
        if (!chunkAt(offset, 24) || !words(offset + 4, 5, w + 1))
            return false;
        std::uint32_t kind = w[3];
        if (kind == 14 && !convert_ && w[5] > size_)
            return fail("parameter offset outside the file");
        const std::uint64_t values = offset + ism2ChildListStart(107);
        if (!listFits(values, w[2]))
            return false;
        bool swap = (kind >= 7 && kind <= 52) || kind == 55 || kind == 56;
        for (std::uint32_t i = 0; i < w[2]; ++i) {
            std::uint32_t at;
            if (!word(values + 4ull * i, &at))
                return false;
            if (kind == 2 || kind == 6) {
                std::uint32_t type;
                if (!chunkAt(at, 4) || !word(at, &type))
                    return false;
                if (type != 107)
                    return fail("nested parameter of the wrong type");
                if (!parameter(at, depth + 1))
                    return false;
            } else {
                if (at < minimum_)
                    return fail("parameter values out of range");
                if (!elements(at, w[4], 4, swap))
                    return false;
            }
        }
        return true;
    }

    // Effect (99), 44-byte header, offsets at +44; children: passes (57,
    // offsets at +16) of parameter blocks (17) or pointer lists (100);
    // six-word records (59); lists (101, offsets at +16) of {word 0, kind,
    // count, word 3, count words}.
    bool effect(std::uint32_t offset)
    {
        return list(offset, 99, [&](std::uint32_t o, std::uint32_t t, std::uint32_t) {
            if (t == 57)
                return list(o, t, [&](std::uint32_t b, std::uint32_t bt, std::uint32_t) {
                    if (bt == 17)
                        return parameterBlock(b);
                    if (bt == 100)
                        return list(b, bt, [&](std::uint32_t l, std::uint32_t, std::uint32_t) {
                            std::uint32_t count;
                            return word(l + 4ull, &count) && elements(l + 8ull, count, 4);
                        });
                    return fail("pass entry of the wrong type");
                });
            if (t == 59)
                return plain(o, 6);
            if (t == 101)
                return list(o, t, [&](std::uint32_t l, std::uint32_t, std::uint32_t) {
                    std::uint32_t w[4];
                    return words(l + 4ull, 3, w + 1) && elements(l + 16ull, w[2], 4);
                });
            return true;
        });
    }

    // Parameter block (17), 32-byte header, offsets at +32: an optional first
    // child (109: {109, word 1, count, words 3-6, offsets at +28}), then
    // records {name, word 1, value offset, name reference}.
    bool parameterBlock(std::uint32_t offset)
    {
        std::uint32_t w[8];
        if (!chunkAt(offset, 32) || !words(offset + 4, 7, w + 1))
            return false;
        const std::uint64_t children = offset + ism2ChildListStart(17);
        if (!listFits(children, w[2]))
            return false;
        for (std::uint32_t i = 0; i < w[2]; ++i) {
            std::uint32_t at, first;
            if (!child(children, i, &at, &first))
                return false;
            if (i == 0 && first == 109) {
                if (!offsetsOnly(at, first))
                    return false;
                continue;
            }
            std::uint32_t r[4];
            if (!words(at + 4ull, 3, r + 1))
                return false;
            if (r[2] == 0)
                continue;
            if (r[2] < minimum_ || !fits(r[2], 4))
                return fail("parameter value outside the file");
            // A record's value is a parameter (type 107) like a material's;
            // anything else is carried as it is.
            std::uint32_t type = convert_ ? bytes::load_be32(base_ + r[2]) : bytes::load_le32(base_ + r[2]);
            if (type == 107) {
                if (!chunkAt(r[2], 4) || !word(r[2], nullptr) || !parameter(r[2], 0))
                    return false;
            }
        }
        return true;
    }

    // Light (22), offsets at +24: {22, word 1, count, word 3, word 4, kind};
    // children {key, word 1, word 2, value count, value count words}.
    bool light(std::uint32_t offset)
    {
        return list(offset, 22, [&](std::uint32_t o, std::uint32_t, std::uint32_t) {
            std::uint32_t w[4];
            return words(o + 4ull, 3, w + 1) && elements(o + 16ull, w[3], 4);
        });
    }

    // Animation group (80), offsets at +32: {80, word 1, count, target name,
    // target reference, words 5-7 as stored}; children envelopes (15): 64-byte
    // header (words 7 and 13-15 as stored), key array inline at +64.
    bool animationGroup(std::uint32_t offset)
    {
        return list(offset, 80, [&](std::uint32_t o, std::uint32_t t, std::uint32_t) {
            if (t != 15)
                return fail("envelope of the wrong type");
            std::uint32_t w[16];
            if (!fits(o, 64) || !words(o + 4ull, 15, w + 1, (1u << 6) | (1u << 12) | (1u << 13) | (1u << 14)))
                return false;
            std::uint32_t channels = w[11];
            if (!convert_ && (channels < 1 || channels > 3))
                return fail("envelope channel count out of range");
            if (!fits(o + 64ull, 32))
                return fail("envelope keys outside the file");
            std::uint32_t arrayType;
            return word(o + 64ull, &arrayType) && typedArray(o + 64);
        }, (1u << 5) | (1u << 6) | (1u << 7));
    }

    std::uint8_t* base_;
    std::size_t size_;
    bool convert_;
    std::size_t minimum_ = kIsm2PrepareHeaderSize;
    std::size_t budget_ = 0;
    std::vector<std::uint32_t> nodes_;
};

// ---- linking (on a checked little-endian block) ------------------------------

// Linking works out the reference words it fills without writing any: it
// reads only words the checking walk has checked, never a reference word.
// Each fill names the field it fills (the chunk and the word), so that one
// field filled twice can be told from two overlapping chunks whose fields
// share a word.
struct Fill {
    std::uint32_t word;  // offset of the filled word
    std::uint32_t chunk; // offset of the chunk whose field it is
    std::uint32_t value;
};

struct Block {
    const std::uint8_t* base;
    std::vector<Fill>* fills;
    std::uint32_t at(std::uint32_t offset, std::size_t index) const
    {
        return bytes::load_le32(base + offset + 4 * index);
    }
    void set(std::uint32_t chunk, std::size_t index, std::uint32_t value) const
    {
        fills->push_back({chunk + 4 * static_cast<std::uint32_t>(index), chunk, value});
    }
    // Child i of a chunk of that type (or of a section of that type).
    std::uint32_t child(std::uint32_t chunk, std::uint32_t type, std::uint32_t i) const
    {
        return bytes::load_le32(base + chunk + ism2ChildListStart(type) + 4 * static_cast<std::size_t>(i));
    }
    std::uint32_t section(std::uint32_t type) const
    {
        std::uint32_t count = bytes::load_le32(base + 20);
        for (std::uint32_t s = 0; s < count; ++s)
            if (bytes::load_le32(base + kIsm2PrepareHeaderSize + 8 * s) == type)
                return bytes::load_le32(base + kIsm2PrepareHeaderSize + 8 * s + 4);
        return 0;
    }
    // Entry of a section whose word 3 is key: first match, or last when fromLast.
    std::uint32_t find(std::uint32_t type, std::uint32_t key, bool fromLast) const
    {
        std::uint32_t s = section(type);
        if (!s)
            return 0;
        std::uint32_t count = at(s, 2);
        for (std::uint32_t k = 0; k < count; ++k) {
            std::uint32_t entry = child(s, type, fromLast ? count - 1 - k : k);
            if (at(entry, 3) == key)
                return entry;
        }
        return 0;
    }
};

// Each shape of a geometry gets the binding of the attachment with its key
// (searching the bindings from the last).
void bindShapes(const Block& b, std::uint32_t geometry, std::uint32_t attachment)
{
    std::uint32_t blocks = b.at(geometry, 6), shapes = b.at(geometry, 7);
    std::uint32_t bindings = b.at(attachment, 2), kind = b.at(attachment, 0);
    for (std::uint32_t s = 0; s < shapes; ++s) {
        std::uint32_t shape = b.child(geometry, 10, blocks + s);
        std::uint32_t found = 0;
        for (std::uint32_t k = bindings; k-- > 0;) {
            std::uint32_t binding = b.child(attachment, kind, k);
            if (b.at(binding, 3) == b.at(shape, 3)) {
                found = binding;
                break;
            }
        }
        b.set(shape, 4, found);
    }
}

void bindMaterials(const Block& b, std::uint32_t attachment)
{
    std::uint32_t bindings = b.at(attachment, 2), kind = b.at(attachment, 0);
    for (std::uint32_t k = 0; k < bindings; ++k) {
        std::uint32_t binding = b.child(attachment, kind, k);
        b.set(binding, 5, b.find(kIsm2SectionMaterials, b.at(binding, 4), false));
    }
}

// Kind-21 parameters point at the texture entry whose identifier is their
// first value; parameter records get the string of their name.
void linkParameter(const Block& b, std::uint32_t parameter, std::uint32_t textures, int depth)
{
    std::uint32_t kind = b.at(parameter, 3), lists = b.at(parameter, 2);
    if ((kind == 2 || kind == 6) && depth < kMaxParameterDepth) {
        for (std::uint32_t i = 0; i < lists; ++i)
            linkParameter(b, b.child(parameter, 107, i), textures, depth + 1);
        return;
    }
    if (kind != 21)
        return;
    std::uint32_t found = 0;
    if (lists > 0 && b.at(parameter, 4) > 0 && textures) {
        std::uint32_t id = b.at(b.child(parameter, 107, 0), 0);
        std::uint32_t count = b.at(textures, 2);
        for (std::uint32_t i = 0; i < count && !found; ++i) {
            std::uint32_t entry = b.child(textures, kIsm2SectionTextures, i);
            if (b.at(entry, 1) == id)
                found = entry;
        }
    }
    b.set(parameter, 5, found);
}

// The reference words that linking fills only where it finds a match start
// at 0, so that none keeps a stored value nothing has checked.
void clearReferences(const Block& b)
{
    if (std::uint32_t nodes = b.section(kIsm2SectionNodes)) {
        for (std::uint32_t n = 0; n < b.at(nodes, 2); ++n) {
            std::uint32_t node = b.child(nodes, kIsm2SectionNodes, n);
            std::uint32_t first = (b.at(node, 8) != 0 ? 1 : 0) + b.at(node, 9);
            for (std::uint32_t a = 0; a < b.at(node, 10); ++a) {
                std::uint32_t attachment = b.child(node, 4, first + a);
                std::uint32_t kind = b.at(attachment, 0);
                if (kind != 76 && kind != 77 && kind != 120)
                    continue;
                b.set(attachment, 4, 0);
                if (kind == 120)
                    continue;
                for (std::uint32_t k = 0; k < b.at(attachment, 2); ++k)
                    b.set(b.child(attachment, kind, k), 5, 0);
            }
        }
    }
    if (std::uint32_t geometries = b.section(kIsm2SectionGeometries)) {
        for (std::uint32_t g = 0; g < b.at(geometries, 2); ++g) {
            std::uint32_t geometry = b.child(geometries, kIsm2SectionGeometries, g);
            std::uint32_t blocks = b.at(geometry, 6);
            for (std::uint32_t s = 0; s < b.at(geometry, 7); ++s)
                b.set(b.child(geometry, 10, blocks + s), 4, 0);
        }
    }
    // An animation group's target is set when the animation is bound to a model.
    if (std::uint32_t animation = b.section(kIsm2SectionAnimation)) {
        for (std::uint32_t g = 0; g < b.at(animation, 2); ++g)
            b.set(b.child(animation, kIsm2SectionAnimation, g), 4, 0);
    }
}

bool link(const Block& b);

// The words linking leaves, as (offset, value). Each field keeps the last
// value linking gives it (a shape of a geometry that two attachments use
// keeps the later binding). A word that fields of two overlapping chunks
// share must get the same value from both: a word cannot hold two different
// targets, and such a file is refused whatever its byte order.
bool linkWrites(const std::uint8_t* base, std::vector<std::pair<std::uint32_t, std::uint32_t>>* writes)
{
    std::vector<Fill> fills;
    if (!link(Block{base, &fills}))
        return false;
    // By word, then by field; within a field the fills stay in linking order.
    std::stable_sort(fills.begin(), fills.end(), [](const Fill& x, const Fill& y) {
        return x.word != y.word ? x.word < y.word : x.chunk < y.chunk;
    });
    writes->clear();
    for (std::size_t i = 0; i < fills.size();) {
        std::size_t next = i;
        std::uint32_t value = 0;
        bool first = true;
        while (next < fills.size() && fills[next].word == fills[i].word) {
            std::size_t last = next;
            while (last + 1 < fills.size() && fills[last + 1].word == fills[i].word &&
                   fills[last + 1].chunk == fills[next].chunk)
                ++last;
            if (!first && fills[last].value != value) {
                diagPrint("ism2: overlapping chunks give one reference word two targets\n");
                return false;
            }
            value = fills[last].value;
            first = false;
            next = last + 1;
        }
        writes->push_back({fills[i].word, value});
        i = next;
    }
    return true;
}

// True when the block holds exactly the reference words that linking it as
// it stands would write (a file whose chunks overlap so that one reference
// lands in another chunk's key or count fails: linking it again differs).
bool linksHold(const std::uint8_t* base)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
    if (!linkWrites(base, &writes))
        return false;
    for (const auto& write : writes) {
        if (bytes::load_le32(base + write.first) != write.second) {
            diagPrint("ism2: chunks overlap the references linking writes\n");
            return false;
        }
    }
    return true;
}

bool link(const Block& b)
{
    const std::uint8_t* base = b.base;
    clearReferences(b);
    std::uint32_t count = bytes::load_le32(base + 20);
    for (std::uint32_t s = 0; s < count; ++s) {
        std::uint32_t type = bytes::load_le32(base + kIsm2PrepareHeaderSize + 8 * s);
        std::uint32_t chunk = bytes::load_le32(base + kIsm2PrepareHeaderSize + 8 * s + 4);
        if (type == kIsm2SectionMaterials) {
            std::uint32_t textures = b.section(kIsm2SectionTextures);
            for (std::uint32_t m = 0; m < b.at(chunk, 2); ++m) {
                std::uint32_t material = b.child(chunk, type, m);
                for (std::uint32_t p = 0; p < b.at(material, 2); ++p) {
                    std::uint32_t set = b.child(material, 13, p);
                    for (std::uint32_t g = 0; g < b.at(set, 2); ++g) {
                        std::uint32_t group = b.child(set, 108, g);
                        for (std::uint32_t q = 0; q < b.at(group, 2); ++q)
                            linkParameter(b, b.child(group, 106, q), textures, 0);
                    }
                }
            }
        } else if (type == kIsm2SectionEffects) {
            std::uint32_t strings = b.section(kIsm2SectionStrings);
            for (std::uint32_t e = 0; e < b.at(chunk, 2); ++e) {
                std::uint32_t effect = b.child(chunk, type, e);
                for (std::uint32_t c = 0; c < b.at(effect, 2); ++c) {
                    std::uint32_t pass = b.child(effect, 99, c);
                    if (b.at(pass, 0) != 57)
                        continue;
                    for (std::uint32_t k = 0; k < b.at(pass, 2); ++k) {
                        std::uint32_t block = b.child(pass, 57, k);
                        if (b.at(block, 0) != 17)
                            continue;
                        for (std::uint32_t r = 0; r < b.at(block, 2); ++r) {
                            std::uint32_t record = b.child(block, 17, r);
                            if (r == 0 && b.at(record, 0) == 109)
                                continue;
                            std::uint32_t name = b.at(record, 0), address = 0;
                            if (strings && name < b.at(strings, 2))
                                address = b.child(strings, kIsm2SectionStrings, name);
                            b.set(record, 3, address);
                            std::uint32_t value = b.at(record, 2);
                            if (value != 0 && b.at(value, 0) == 107)
                                linkParameter(b, value, b.section(kIsm2SectionTextures), 0);
                        }
                    }
                }
            }
        }
    }

    // Materials take their effects; a material list needs an effect list.
    if (std::uint32_t materials = b.section(kIsm2SectionMaterials)) {
        if (!b.section(kIsm2SectionEffects)) {
            diagPrint("ism2: material list without effect list\n");
            return false;
        }
        for (std::uint32_t m = 0; m < b.at(materials, 2); ++m) {
            std::uint32_t material = b.child(materials, kIsm2SectionMaterials, m);
            b.set(material, 6, b.find(kIsm2SectionEffects, b.at(material, 5), true));
        }
    }
    // Skin parts take their geometries.
    if (std::uint32_t skins = b.section(kIsm2SectionSkins)) {
        for (std::uint32_t k = 0; k < b.at(skins, 2); ++k) {
            std::uint32_t skin = b.child(skins, kIsm2SectionSkins, k);
            for (std::uint32_t p = 0; p < b.at(skin, 2); ++p) {
                std::uint32_t part = b.child(skin, 49, p);
                b.set(part, 4, b.find(kIsm2SectionGeometries, b.at(part, 3), false));
            }
        }
    }
    // Node attachments take their skins, geometries, materials and lights.
    if (std::uint32_t nodes = b.section(kIsm2SectionNodes)) {
        std::uint32_t lights = b.section(kIsm2SectionLights);
        for (std::uint32_t n = 0; n < b.at(nodes, 2); ++n) {
            std::uint32_t node = b.child(nodes, kIsm2SectionNodes, n);
            std::uint32_t first = (b.at(node, 8) != 0 ? 1 : 0) + b.at(node, 9);
            for (std::uint32_t a = 0; a < b.at(node, 10); ++a) {
                std::uint32_t attachment = b.child(node, 4, first + a);
                std::uint32_t kind = b.at(attachment, 0);
                if (kind == 76) {
                    std::uint32_t skin = b.find(kIsm2SectionSkins, b.at(attachment, 3), false);
                    b.set(attachment, 4, skin);
                    bindMaterials(b, attachment);
                    if (!skin)
                        continue;
                    for (std::uint32_t p = 0; p < b.at(skin, 2); ++p) {
                        std::uint32_t part = b.child(skin, 49, p);
                        std::uint32_t geometry = b.find(kIsm2SectionGeometries, b.at(part, 3), false);
                        if (geometry)
                            bindShapes(b, geometry, attachment);
                    }
                } else if (kind == 77) {
                    std::uint32_t geometry = b.find(kIsm2SectionGeometries, b.at(attachment, 3), false);
                    if (!geometry)
                        continue;
                    b.set(attachment, 4, geometry);
                    bindMaterials(b, attachment);
                    bindShapes(b, geometry, attachment);
                } else if (kind == 120) {
                    std::uint32_t index = b.at(attachment, 3), light = 0;
                    if (lights && index < b.at(lights, 2))
                        light = b.child(lights, kIsm2SectionLights, index);
                    b.set(attachment, 4, light);
                }
            }
        }
    }
    // Every geometry has all of its shapes (checked when the block was walked).
    return true;
}

bool versionAccepted(const std::uint8_t* p)
{
    return p[4] == 1 || (p[4] == 0 && p[5] == 1 && p[6] == 0);
}

} // namespace

bool ism2PrepareFile(void* file, std::size_t size)
{
    auto* base = static_cast<std::uint8_t*>(file);
    if (!base || size < kIsm2PrepareHeaderSize || std::memcmp(base, "ISM2", 4) != 0)
        return false;
    if (!versionAccepted(base)) {
        diagPrint("ism2: version %u.%u.%u refused\n", base[4], base[5], base[6]);
        return false;
    }
    std::uint32_t state = bytes::load_le32(base + 24);
    // A big-endian file is converted once; the relocated flag marks it done
    // (so a file whose linking failed is never turned around a second time).
    if ((base[8] & 1u) != 0 && (state & kIsm2StateRelocated) == 0) {
        if (!Walker(base, size, true).run())
            return false;
        state = bytes::load_le32(base + 24) | kIsm2StateRelocated;
        bytes::store_le32(base + 24, state);
    }
    if (!Walker(base, size, false).run())
        return false;
    if (state & kIsm2StatePrepared)
        return linksHold(base); // prepared before: checked again, changed in nothing
    if ((state & kIsm2StateRelocated) == 0) {
        state |= kIsm2StateRelocated;
        bytes::store_le32(base + 24, state);
    }
    // Linking writes into the block: the block is checked again, and its links
    // compared with a second linking, before it is marked prepared (which also
    // makes a second preparation succeed without a change).
    // The writes are worked out on the checked block first and made after,
    // so that linking never reads a word it has already written.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
    if (!linkWrites(base, &writes))
        return false;
    for (const auto& write : writes)
        bytes::store_le32(base + write.first, write.second);
    if (!Walker(base, size, false).run() || !linksHold(base))
        return false;
    bytes::store_le32(base + 24, state | kIsm2StatePrepared);
    return true;
}
