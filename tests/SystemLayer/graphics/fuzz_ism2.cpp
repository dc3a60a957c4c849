// Fuzzes ISM2 preparation: a copy of the input is prepared (twice, the second
// time must change nothing) and, when it succeeds, walked through the
// accessors the runtime uses.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SystemLayer/graphics/Ism2File.h"

namespace {

// Reads through the structure the way the runtime does, touching the last
// byte of every data range so that the sanitizers see any range preparation
// let through. Only what preparation checks is followed.
volatile std::uint8_t sink;

// A null pointer or a zero length reads nothing, as length - 1 would otherwise wrap to the largest
// size_t. Folding both ends into the volatile sink obliges the compiler to keep the loads, so a
// range that runs too far really is read at its far end.
void touch(const std::uint8_t* p, std::size_t length)
{
    if (p && length)
        sink = static_cast<std::uint8_t>(sink + p[0] + p[length - 1]);
}

// Maps a type code to its width in bytes. A code not listed gives 0, which makes the range
// computed in typedArray empty, so nothing of an unknown type is touched.
std::uint32_t elementSize(std::uint32_t type)
{
    return type == 5 || type == 18 ? 2 : type == 2 || type == 3 ? 1 : (type == 6 || type == 7 || type == 12 || type == 23) ? 4 : 0;
}

void typedArray(const void* file, const std::uint8_t* array)
{
    // The first factor is widened before multiplying so that two 32-bit counts are not multiplied
    // in 32 bits. With 10 in word 2, 3 in word 5 and type 5, the range is 10 * 3 * 2 = 60 bytes,
    // and bytes 0 and 59 are read.
    std::size_t n = std::size_t(ism2Word(array, 2)) * ism2Word(array, 5) * elementSize(ism2Word(array, 4));
    touch(ism2TypedArrayData(file, array), n);
}

// Kinds 2 and 6 hold further parameters and are followed by recursion, which depth stops at 16
// levels. The children of other kinds are plain data of word 4 times four bytes, so a word 4 of 3
// means 12 bytes for each child.
void parameter(const void* file, const std::uint8_t* p, int depth)
{
    std::uint32_t kind = ism2Word(p, 3);
    for (std::uint32_t i = 0; i < ism2Word(p, 2) && i < 16; ++i) {
        const std::uint8_t* c = ism2Child(file, p, i);
        if ((kind == 2 || kind == 6) && depth < 16)
            parameter(file, c, depth + 1);
        else
            touch(c, std::size_t(ism2Word(p, 4)) * 4);
    }
    // This kind also refers to a 32-byte block through the offset in word 5, besides the children
    // read above.
    if (kind == 21)
        touch(ism2Resolve(file, ism2Word(p, 5)), 32);
}

// Each binding refers to a 28-byte block and owns a list of sets. A set is a 12-byte head followed
// by 16 bytes per entry, so one with 2 entries spans 12 + 32 = 44 bytes.
void bindings(const void* file, const std::uint8_t* attachment)
{
    for (std::uint32_t b = 0; b < ism2Word(attachment, 2) && b < 16; ++b) {
        const std::uint8_t* binding = ism2Child(file, attachment, b);
        touch(ism2Resolve(file, ism2Word(binding, 5)), 28);
        for (std::uint32_t s = 0; s < ism2Word(binding, 2) && s < 16; ++s) {
            const std::uint8_t* set = ism2Child(file, binding, s);
            touch(set, 12 + std::size_t(ism2Word(set, 2)) * 16);
        }
    }
}

// Expects a block that ism2PrepareFile has accepted, as offsets and counts are followed here
// without checks of their own. The counts come from the input, so each loop also has a fixed cap
// that keeps one run short.
void walk(const void* file)
{
    for (std::uint32_t i = 0; i < ism2GetNodeCount(file) && i < 64; ++i) {
        const std::uint8_t* node = ism2GetNode(file, i);
        touch(ism2Resolve(file, ism2Word(node, 7)), 64);
        // A node keeps one run of children: the optional node list, then the groups, then the
        // attachments. With a list and 2 groups, the list is child 0, the groups are 1 and 2, and
        // the attachments start at 3.
        std::uint32_t list = ism2Word(node, 8) ? 1 : 0, groups = ism2Word(node, 9), attachments = ism2Word(node, 10);
        if (list) {
            const std::uint8_t* l = ism2Child(file, node, 0);
            // Entries of this list start at kIsm2ChildNodeListStart, hence ism2ChildAt in place of
            // ism2Child.
            for (std::uint32_t k = 0; k < ism2Word(l, 2) && k < 16; ++k)
                touch(ism2ChildAt(file, l, kIsm2ChildNodeListStart, k), 64);
        }
        for (std::uint32_t g = 0; g < groups && g < 16; ++g) {
            const std::uint8_t* group = ism2Child(file, node, list + g);
            for (std::uint32_t r = 0; r < ism2Word(group, 2) && r < 16; ++r)
                touch(ism2Child(file, group, r), 4);
        }
        for (std::uint32_t a = 0; a < attachments && a < 16; ++a) {
            const std::uint8_t* attachment = ism2Child(file, node, list + groups + a);
            std::uint32_t type = ism2Word(attachment, 0);
            if (type == 76 || type == 77)
                bindings(file, attachment);
            // All three types refer to a 12-byte block through word 4, but only 76 and 77 have
            // bindings as children; those of 120 are read by their first byte alone.
            if (type == 76 || type == 77 || type == 120)
                touch(ism2Resolve(file, ism2Word(attachment, 4)), 12);
            if (type == 120)
                for (std::uint32_t k = 0; k < ism2Word(attachment, 2) && k < 16; ++k)
                    touch(ism2Child(file, attachment, k), 1);
        }
    }
    for (std::uint32_t i = 0; i < ism2GetSectionEntryCount(file, 11) && i < 16; ++i) {
        const std::uint8_t* g = ism2GetSectionEntry(file, 11, i);
        std::uint32_t blocks = ism2Word(g, 6);
        // Vertex blocks and index groups share one child list, blocks first, so k < blocks tells
        // which layout a child has.
        for (std::uint32_t k = 0; k < blocks + ism2Word(g, 7) && k < 32; ++k) {
            const std::uint8_t* c = ism2Child(file, g, k);
            if (k < blocks) {
                std::uint32_t vertices = ism2Word(c, 4);
                for (std::uint32_t a = 0; a < ism2Word(c, 2) && a < 16; ++a) {
                    const std::uint8_t* attribute = ism2Child(file, c, a);
                    std::uint32_t components = ism2Word(attribute, 1);
                    std::uint32_t type = ism2Word(attribute, 2);
                    // Unlike elementSize, a type not listed counts as four bytes here.
                    std::size_t size = type == 2 || type == 3 ? 1 : type == 5 || type == 18 ? 2 : 4;
                    // Only the last vertex is read, as it reaches furthest. With 4 vertices, a
                    // stride of 32, an offset of 12 and three 4-byte components, it starts at 12 +
                    // 3 * 32 = 108 and ends at byte 119. The test for zero vertices keeps vertices
                    // - 1 from wrapping.
                    if (vertices && components)
                        touch(ism2Resolve(file, ism2Word(attribute, 5)) + ism2Word(attribute, 4) +
                                  std::size_t(vertices - 1) * ism2Word(attribute, 3), components * size);
                }
            } else {
                // Child 0 describes the indices: type 5 takes two bytes each, type 7 four and
                // other types one.
                const std::uint8_t* indices = ism2Child(file, c, 0);
                std::uint32_t type = ism2Word(indices, 3);
                touch(ism2IndexData(file, indices), std::size_t(ism2Word(indices, 2)) * (type == 5 ? 2 : type == 7 ? 4 : 1));
                touch(ism2Resolve(file, ism2Word(c, 4)), 24);
            }
        }
    }
    for (std::uint32_t i = 0; i < ism2GetSectionEntryCount(file, 50) && i < 16; ++i) {
        const std::uint8_t* skin = ism2GetSectionEntry(file, 50, i);
        for (std::uint32_t p = 0; p < ism2Word(skin, 2) && p < 16; ++p) {
            const std::uint8_t* part = ism2Child(file, skin, p);
            touch(ism2Resolve(file, ism2Word(part, 4)), 32);
            for (std::uint32_t a = 0; a < ism2Word(part, 2) && a < 16; ++a)
                typedArray(file, ism2Child(file, part, a));
        }
    }
    for (std::uint32_t i = 0; i < ism2GetSectionEntryCount(file, 52) && i < 16; ++i) {
        const std::uint8_t* group = ism2GetSectionEntry(file, 52, i);
        // Keys are not at the envelope itself; ism2EnvelopeKeys leads to the typed array that
        // holds them.
        for (std::uint32_t e = 0; e < ism2Word(group, 2) && e < 16; ++e)
            typedArray(file, ism2EnvelopeKeys(ism2Child(file, group, e)));
    }
    for (std::uint32_t i = 0; i < ism2GetSectionEntryCount(file, 97) && i < 16; ++i) {
        const std::uint8_t* material = ism2GetSectionEntry(file, 97, i);
        touch(ism2Resolve(file, ism2Word(material, 6)), 44);
        // Parameters lie three levels down, from material to set to group, and each starts its own
        // recursion at depth 0.
        for (std::uint32_t s = 0; s < ism2Word(material, 2) && s < 8; ++s) {
            const std::uint8_t* set = ism2Child(file, material, s);
            for (std::uint32_t g = 0; g < ism2Word(set, 2) && g < 8; ++g) {
                const std::uint8_t* group = ism2Child(file, set, g);
                for (std::uint32_t p = 0; p < ism2Word(group, 2) && p < 16; ++p)
                    parameter(file, ism2Child(file, group, p), 0);
            }
        }
    }
    for (std::uint32_t i = 0; i < ism2GetSectionEntryCount(file, 98) && i < 16; ++i) {
        const std::uint8_t* effect = ism2GetSectionEntry(file, 98, i);
        for (std::uint32_t c = 0; c < ism2Word(effect, 2) && c < 16; ++c) {
            const std::uint8_t* pass = ism2Child(file, effect, c);
            // Children of an effect differ in type, and the layout followed below holds for type
            // 57 only.
            if (ism2Word(pass, 0) != 57)
                continue;
            for (std::uint32_t k = 0; k < ism2Word(pass, 2) && k < 16; ++k) {
                const std::uint8_t* entry = ism2Child(file, pass, k);
                for (std::uint32_t r = 0; r < ism2Word(entry, 2) && r < 16; ++r) {
                    const std::uint8_t* record = ism2Child(file, entry, r);
                    if (ism2Word(entry, 0) == 100) {
                        // Records under an entry of type 100 are an 8-byte head and word 1 times
                        // four bytes, so a word 1 of 4 gives 24 bytes.
                        touch(record, 8 + std::size_t(ism2Word(record, 1)) * 4);
                    } else if (r == 0 && ism2Word(record, 0) == 109) {
                        for (std::uint32_t h = 0; h < ism2Word(record, 2) && h < 16; ++h)
                            touch(ism2Child(file, record, h), 1);
                    } else {
                        touch(record, 16);
                        touch(ism2Resolve(file, ism2Word(record, 3)), 1);
                    }
                }
            }
        }
    }
    for (std::uint32_t i = 0; i < ism2GetLightCount(file) && i < 16; ++i) {
        const std::uint8_t* light = ism2GetLight(file, i);
        for (std::uint32_t k = 0; k < ism2Word(light, 2) && k < 16; ++k) {
            const std::uint8_t* p = ism2Child(file, light, k);
            // A 16-byte head comes before the values, which word 3 counts in units of four bytes.
            touch(p, 16 + std::size_t(ism2Word(p, 3)) * 4);
        }
    }
    // The names are not used; the calls are made so that the lookups run on every accepted input,
    // as does the string search below.
    for (std::uint32_t i = 0; i < ism2GetTextureCount(file) && i < 64; ++i)
        ism2GetTextureName(file, i);
    ism2FindStringIndex(file, "joint");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Preparation rewrites the block in place, while the fuzzer's own input has to stay unchanged.
    std::vector<std::uint8_t> block(data, data + size);
    // The extra bytes are zero and are not counted in the size passed on. They also give an empty
    // input a valid pointer.
    block.resize(size + 4);
    if (!ism2PrepareFile(block.data(), size))
        return 0;
    // The copy is taken after the first preparation, which may change bytes; only the second has
    // to leave them alone.
    std::vector<std::uint8_t> once = block;
    if (!ism2PrepareFile(block.data(), size) || once != block)
        std::abort(); // preparing twice must succeed and change nothing
    walk(block.data());
    return 0;
}
