/*
 * Assembles ISM2 test files from chunks kept in memory, which refer to each other by id until the
 * file is laid out. The builder calls only record headers, children, data items and sections;
 * build() then writes them in id order, notes where each chunk landed, and fills in the offsets
 * that were left as zero. Ids are indices into chunks_, so creation order is also file order. The
 * fixtures below run on the same path: they describe chunks, register sections and end in
 * finish(), which builds and can hand out the builder with its offsets.
 */
#include "support/Ism2Writer.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "support/ByteWriter.h"

namespace testsupport {

// Copies the bit pattern into a plain Value word, so build() puts a float in file byte order just
// as it does an integer.
Ism2Builder::Word Ism2Builder::Word::f32(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return Word(bits);
}

// The id comes from blob() and the contents from define(), so a chunk made here and one made with
// reserve() end up alike. The children must already have ids, though a reserved one may still be
// undefined.
Ism2Builder::Id Ism2Builder::chunk(std::vector<Word> header, std::vector<Id> children, std::size_t listStart)
{
    Id id = blob();
    define(id, std::move(header), std::move(children), listStart);
    return id;
}

// Replaces the header and child list but leaves the items alone, so data appended to a reserved
// chunk earlier is kept. The id must come from this builder.
void Ism2Builder::define(Id id, std::vector<Word> header, std::vector<Id> children, std::size_t listStart)
{
    Chunk& c = chunks_[static_cast<std::size_t>(id)];
    // A listStart must be a multiple of 4 and no smaller than the header. Five words with
    // listStart 84 become 21 words, 16 of them zero, and the first child offset then lands at byte
    // 84 of the chunk.
    c.listStart = listStart ? listStart : header.size() * 4;
    assert(c.listStart >= header.size() * 4);
    header.resize(c.listStart / 4);
    c.header = std::move(header);
    c.children = std::move(children);
}

Ism2Builder::Id Ism2Builder::blob()
{
    // Growing chunks_ can move its elements, so a Chunk reference must not be held across this
    // call; ids stay valid.
    chunks_.push_back(Chunk{});
    return static_cast<Id>(chunks_.size() - 1);
}

void Ism2Builder::words(Id id, const std::vector<std::uint32_t>& values)
{
    for (std::uint32_t v : values)
        chunks_[static_cast<std::size_t>(id)].items.push_back({Item::Word32, v});
}

void Ism2Builder::floats(Id id, const std::vector<float>& values)
{
    for (float f : values)
        words(id, {Word::f32(f).value});
}

// Each value is an item of its own, because byte order is applied per 16-bit unit; packing two
// into a word would swap their places in one of the orders.
void Ism2Builder::halves(Id id, const std::vector<std::uint16_t>& values)
{
    for (std::uint16_t v : values)
        chunks_[static_cast<std::size_t>(id)].items.push_back({Item::Half, v});
}

void Ism2Builder::bytes(Id id, const std::vector<std::uint8_t>& values)
{
    for (std::uint8_t v : values)
        chunks_[static_cast<std::size_t>(id)].items.push_back({Item::Byte, v});
}

void Ism2Builder::text(Id id, const std::string& text)
{
    for (char c : text)
        bytes(id, {static_cast<std::uint8_t>(c)});
    bytes(id, {0});
}

// Only recorded here, since the padding depends on the file offset, which is not known until
// build() reaches this item.
void Ism2Builder::align(Id id, std::uint32_t alignment)
{
    chunks_[static_cast<std::size_t>(id)].items.push_back({Item::Align, alignment});
}

// The alias gets an id of its own, higher than the id it points into. build() relies on that order
// when it resolves aliases, so an alias of an alias works too.
Ism2Builder::Id Ism2Builder::inside(Id id, std::uint32_t byteOffset)
{
    Id alias = blob();
    chunks_.back().insideOf = id;
    chunks_.back().aliasOffset = byteOffset;
    return alias;
}

// Header-less blobs and aliases get no entry of their own, but their offsets still appear among
// the children of the chunk that lists them. Offsets named by reference words in a header are not
// listed. Called before build(), the at() lookup throws once it meets a chunk with a header.
std::vector<Ism2Builder::Listing> Ism2Builder::listings() const
{
    std::vector<Listing> out;
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        const Chunk& c = chunks_[i];
        if (c.header.empty() || c.insideOf >= 0)
            continue;
        Listing listing{offsets_.at(i), c.header[0].value, {}};
        for (Id child : c.children)
            listing.children.push_back(offsetOf(child));
        out.push_back(std::move(listing));
    }
    return out;
}

std::vector<std::uint8_t> Ism2Builder::build(std::uint8_t versionA, std::uint8_t versionB, std::uint8_t versionC)
{
    ByteWriter out(bigEndian_);
    out.raw("ISM2", 4).u8(versionA).u8(versionB).u8(versionC).u8(0);
    out.u8(bigEndian_ ? 1 : 0).u8(0).u8(0).u8(0);
    out.zeros(4);
    // The file size and the section offsets are known only after the chunks are written, so their
    // positions are remembered and filled in at the end.
    std::size_t totalField = out.placeholder32();
    out.u32(static_cast<std::uint32_t>(sections_.size())).u32(0).zeros(4);
    std::vector<std::size_t> sectionFields;
    for (const auto& s : sections_) {
        out.u32(s.first);
        sectionFields.push_back(out.placeholder32());
    }

    struct Patch {
        std::size_t at;
        Id target;
    };
    // A chunk may refer to one with a higher id, or two may refer to each other, so every offset
    // is first written as zero and patched once all chunks have a place.
    std::vector<Patch> patches;
    // Starting from zeros at the current chunk count lets build() run again after more chunks were
    // added.
    offsets_.assign(chunks_.size(), 0);
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        const Chunk& c = chunks_[i];
        if (c.insideOf >= 0)
            continue;
        out.alignTo(4);
        offsets_[i] = static_cast<std::uint32_t>(out.size());
        for (const Word& w : c.header) {
            if (w.kind == Word::Reference) {
                patches.push_back({out.size(), static_cast<Id>(w.value)});
                out.u32(0);
            } else if (w.kind == Word::HalfPair) {
                // The halves go out one by one so that the first field stays first. For pair(7, 0)
                // in big endian this gives 00 07 00 00, where a single 32-bit write would give 00
                // 00 00 07 and the first field would read as 0.
                out.u16(w.value & 0xFFFF).u16(w.value >> 16);
            } else if (w.kind == Word::Raw) {
                // Lowest byte first whatever the file's byte order: 0x11223344 becomes 44 33 22 11
                // in both.
                for (int k = 0; k < 4; ++k)
                    out.u8(w.value >> (8 * k));
            } else {
                out.u32(w.value);
            }
        }
        for (Id child : c.children) {
            patches.push_back({out.size(), child});
            out.u32(0);
        }
        for (const Item& item : c.items) {
            switch (item.kind) {
            case Item::Word32:
                out.u32(item.value);
                break;
            case Item::Half:
                out.u16(item.value);
                break;
            case Item::Byte:
                out.u8(item.value);
                break;
            case Item::Align:
                out.alignTo(item.value);
                break;
            }
        }
    }
    // Aliases take no room in the file. They are resolved in id order after all real chunks are
    // placed and before patching, which may need their offsets.
    for (std::size_t i = 0; i < chunks_.size(); ++i)
        if (chunks_[i].insideOf >= 0)
            offsets_[i] = offsets_[static_cast<std::size_t>(chunks_[i].insideOf)] + chunks_[i].aliasOffset;
    for (const Patch& p : patches)
        out.patch32(p.at, offsets_[static_cast<std::size_t>(p.target)]);
    for (std::size_t s = 0; s < sections_.size(); ++s)
        out.patch32(sectionFields[s], offsets_[static_cast<std::size_t>(sections_[s].second)]);
    // The closing padding comes before the size is taken, so the stored size counts it.
    out.alignTo(4);
    out.patch32(totalField, static_cast<std::uint32_t>(out.size()));
    return out.bytes();
}

// Rebuilds the half from sign, exponent and fraction. For 3.0, frexp gives 0.75 and exponent 2, so
// the biased exponent is 16, the fraction is 0.5 * 1024 = 512 and the result is 0x4200. The
// exponent is not clamped, so a nonzero magnitude must lie between 2^-14 and 65504.
std::uint16_t halfOf(float value)
{
    // Zero has no leading 1 bit to strip, so the formula below cannot express it. Negative zero
    // also returns 0, without its sign.
    if (value == 0.0f)
        return 0;
    std::uint16_t sign = value < 0 ? 0x8000 : 0;
    float magnitude = std::fabs(value);
    int exponent;
    float mantissa = std::frexp(magnitude, &exponent); // magnitude = mantissa * 2^exponent, mantissa in [0.5, 1)
    int biased = exponent - 1 + 15;
    std::uint16_t fraction = static_cast<std::uint16_t>(std::lround((mantissa * 2.0f - 1.0f) * 1024.0f));
    return static_cast<std::uint16_t>(sign | (biased << 10) | fraction);
}

// Each text is a zero-terminated blob of its own, and its position in texts is the index by which
// other chunks name it.
Ism2Builder::Id stringTable(Ism2Builder& b, const std::vector<std::string>& texts)
{
    std::vector<Ism2Builder::Id> blobs;
    for (const std::string& t : texts) {
        Ism2Builder::Id s = b.blob();
        b.text(s, t);
        blobs.push_back(s);
    }
    return b.chunk({33, 0, static_cast<std::uint32_t>(texts.size())}, blobs);
}

namespace {

using Id = Ism2Builder::Id;
using Word = Ism2Builder::Word;

std::vector<std::uint8_t> finish(Ism2Builder& b, Ism2Builder* used)
{
    // The build must come before the copy: it fills offsets_, without which offsetOf() and
    // listings() on the copy would throw.
    std::vector<std::uint8_t> bytes = b.build();
    if (used)
        *used = b;
    return bytes;
}

// The fixtures name these by literal index, for instance 1, 2, 3 and 6 in the node headers and 4
// in the texture entry, so changing the order means changing those words.
const std::vector<std::string> kStrings = {"", "root", "joint", "mesh", "body.tid", "uColor", "lamp"};

// Geometry 100: vertex blocks (static, optionally skinned) and shape 1.
Id geometry(Ism2Builder& b, bool skinned)
{
    // 3 vertices of {x, y, z (f32), u16 a, u16 b}, stride 16.
    Id data = b.blob();
    // Each vertex takes 12 bytes of floats and 4 of halves, which makes the stride of 16. Vertex 2
    // holds 2, 4, 6 and then the halves 1.0 and 1.0.
    for (int v = 0; v < 3; ++v) {
        b.floats(data, {float(v), float(v) * 2, float(v) * 3});
        b.halves(data, {halfOf(0.5f * v), halfOf(1.0f)});
    }
    // Both attributes refer to the same blob and differ in their start within the vertex, 0 here
    // and 12 for the next, so the interleaved data is written once.
    Id position = b.chunk({1, 3, 12, 16, 0, Word::ref(data)});
    Id uv = b.chunk({9, 2, 18, 16, 12, Word::ref(data)});
    std::vector<Id> children;
    // {89, word 1, attribute count, kind, vertex count, vertex size, u16 id, u16}
    Id block = b.chunk({89, 0, 2, 1, 3, 16, Word::pair(7, 0)}, {position, uv});
    children.push_back(block);
    if (skinned) {
        Id skinData = b.blob();
        b.floats(skinData, {0, 0, 0, 1, 1, 1, 2, 2, 2});
        Id skinPosition = b.chunk({1, 3, 12, 12, 0, Word::ref(skinData)});
        children.push_back(b.chunk({89, 0, 1, 3, 3, 12, Word::pair(0, 0)}, {skinPosition}));
    }
    // Index buffer: {69, word 1, count, type 5, alignment 16}, data after.
    Id indices = b.chunk({69, 0, 3, 5, 16});
    // The five header words end 20 bytes after the chunk's start, which is aligned only to 4. A
    // chunk at offset 100 would end its header at 120 and get 8 zero bytes before the indices at
    // 128.
    b.align(indices, 16);
    b.halves(indices, {0, 1, 2});
    Id shape = b.chunk({70, 0, 1, 1, 0, 0, 0}, {indices});
    children.push_back(shape);
    children.push_back(b.chunk({110, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The child count is 3 for the rigid model and 4 for the skinned one, while word 6 counts only
    // the vertex blocks, 1 or 2. Eight header words fill exactly 32 bytes, so the list start adds
    // no padding. Meshes and skin parts find this geometry by its key 100.
    return b.chunk({10, 0, static_cast<std::uint32_t>(children.size()), 100, 0, 0, skinned ? 2u : 1u, 1},
                   children, 32);
}

// Ties shape key 1 to material key 200. Each call adds new chunks to the builder.
Id binding(Ism2Builder& b)
{
    Id inputs = b.chunk({74, 0, 1});
    b.words(inputs, {8, 2, 7, 0});
    return b.chunk({75, 0, 1, 1, 200, 0}, {inputs});
}

void materialsAndEffects(Ism2Builder& b)
{
    Id textures = b.chunk({46, 0, 1}, {b.chunk({45, 7, 0, 0, 4, 0, 0, 0})});
    b.section(46, textures);

    Id textureValue = b.blob();
    // This is the id of the texture entry above, not its place in the list or its string index.
    b.words(textureValue, {7});
    Id textureParam = b.chunk({107, 0, 1, 21, 1, 0}, {textureValue});
    Id colourValue = b.blob();
    b.floats(colourValue, {0.5f, 0.25f, 1.0f, 1.0f});
    Id colourParam = b.chunk({107, 0, 1, 8, 4, 0}, {colourValue});
    Id innerValue = b.blob();
    b.words(innerValue, {42});
    Id inner = b.chunk({107, 0, 1, 9, 1, 0}, {innerValue});
    // The child is a whole parameter chunk where the other parameters have a plain value blob.
    Id nested = b.chunk({107, 0, 1, 2, 0, 0}, {inner});
    Id group = b.chunk({106, 0, 3, 0, 0}, {textureParam, colourParam, nested});
    Id set = b.chunk({108, 0, 1}, {group});
    // Material and effect are linked by the key 300 and not by an offset, so the two must change
    // together.
    Id material = b.chunk({13, 0, 1, 200, 0, 300, 0}, {set});
    b.section(97, b.chunk({97, 0, 1}, {material}));

    Id valueData = b.blob();
    b.floats(valueData, {1, 0, 0, 1});
    Id value = b.chunk({107, 0, 1, 10, 4, 0}, {valueData});
    Id carried = b.blob();
    b.words(carried, {0});
    Id header109 = b.chunk({109, 0, 1, 0, 0, 0, 0}, {carried});
    // The first word is the string index of "uColor" and not a chunk type, yet listings() reports
    // it as type 5, the number that joint nodes also use.
    Id record = b.chunk({5, 0, Word::ref(value), 0});
    Id block = b.chunk({17, 0, 2, 2, 0, 0, 0, 0}, {header109, record});
    Id pointers = b.blob();
    b.words(pointers, {0, 1, 42});
    Id pointerList = b.chunk({100, 0, 1}, {pointers});
    Id pass = b.chunk({57, 0, 2, 0}, {block, pointerList});
    Id record59 = b.chunk({59, 0, 5, 0, 0, 0});
    Id entry101 = b.blob();
    b.words(entry101, {0, 1, 1, 0, 7});
    Id list101 = b.chunk({101, 0, 1, 0}, {entry101});
    Id effect = b.chunk({99, 0, 3, 300, 2, 0, 0, 0, 0, 0, 0}, {pass, record59, list101});
    b.section(98, b.chunk({98, 0, 1}, {effect}));
}

} // namespace

std::vector<std::uint8_t> buildRigidIsm2(bool bigEndian, Ism2Builder* used)
{
    Ism2Builder b(bigEndian);
    b.section(33, stringTable(b, kStrings));
    materialsAndEffects(b);

    Id translate = b.chunk({20, 0, Word::f32(1), Word::f32(2), Word::f32(3)});
    Id rotate = b.chunk({94, 0, Word::f32(0), Word::f32(1), Word::f32(0), Word::f32(90)});
    Id scale = b.chunk({21, 0, Word::f32(2), Word::f32(2), Word::f32(2)});
    Id transforms = b.chunk({91, 0, 3}, {translate, rotate, scale});
    Id mesh = b.chunk({77, 0, 1, 100, 0}, {binding(b)});
    // Node words: type, 1, count, name, 4-6, parent, list flag, groups,
    // attachments, matrix, animation refs, index, 14-15 as stored.
    Id root = b.chunk({4, 0, 2, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, Word::raw(0x11223344), Word::raw(0)},
                      {transforms, mesh});
    Id lightChild = b.blob();
    b.words(lightChild, {0});
    Id lightAttachment = b.chunk({120, 0, 1, 0, 0}, {lightChild});
    // The parent link is a reference to root's chunk, while root itself has no child list naming
    // the lamp.
    Id lamp = b.chunk({4, 0, 1, 6, 0, 0, 0, Word::ref(root), 0, 0, 1, 129, 0, 1, Word::raw(0), Word::raw(0)},
                      {lightAttachment});
    b.section(3, b.chunk({3, 0, 2, 0, 0}, {root, lamp}));
    b.section(11, b.chunk({11, 0, 1}, {geometry(b, false)}));

    // Both parameters carry key 1 on purpose of the data set: a reader meets a repeated key with
    // different values.
    Id first = b.chunk({1, 0, 0, 3});
    b.floats(first, {1, 2, 3});
    Id second = b.chunk({1, 0, 0, 3});
    b.floats(second, {4, 5, 6});
    Id light = b.chunk({22, 0, 2, 0, 0, 1}, {first, second});
    b.section(121, b.chunk({121, 0, 1}, {light}));
    // The empty blob is the last chunk, so this section's offset equals the file size and nothing
    // can be read there.
    b.section(999, b.blob()); // a section the reader does not know
    return finish(b, used);
}

std::vector<std::uint8_t> buildSkinnedIsm2(bool bigEndian, Ism2Builder* used)
{
    Ism2Builder b(bigEndian);
    b.section(33, stringTable(b, kStrings));
    materialsAndEffects(b);

    // The root lists the joint as a child node; the joint names the root as parent.
    Id root = b.reserve();
    // Both ids are needed up front because root's child list names the joint and the joint's
    // header names root. The chunks are still written in id order, root first.
    Id joint = b.reserve();
    Id childList = b.chunk({2, 0, 1}, {joint});
    b.define(root, {4, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0xFFFFFFFFu, 0, 0, 0, 0}, {childList});
    Id offset = b.chunk({91, 0, 1}, {b.chunk({20, 0, Word::f32(0), Word::f32(1), Word::f32(0)})});
    b.define(joint, {5, 0, 1, 2, 0, 0, 0, Word::ref(root), 0, 1, 0, 1, 0, 1, 0, 0}, {offset});
    // The skinned mesh names skin 500, and the skin's part in turn names geometry 100, where the
    // rigid mesh names the geometry directly.
    Id skinned = b.chunk({76, 0, 1, 500, 0, 0}, {binding(b)});
    Id mesh = b.chunk({4, 0, 1, 3, 0, 0, 0, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 2, 0, 0}, {skinned});
    b.section(3, b.chunk({3, 0, 3, 0, 0}, {root, joint, mesh}));
    b.section(11, b.chunk({11, 0, 1}, {geometry(b, true)}));

    // Inverse bind matrices: 2 matrices of 16 floats, aligned to 16.
    Id matrices = b.chunk({0, 0, 2, 0, 12, 16, 16, Word::raw(0)});
    b.align(matrices, 16);
    b.floats(matrices, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // The translation sits in the last four floats. This is matrix 1, the index the joint node
    // carries.
    b.floats(matrices, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1});
    std::vector<Word> part = {48, 0, 1, 100, 0};
    // Fills the header to 21 words, matching the list start of 84 bytes passed below.
    part.resize(21, Word(0));
    Id skinPart = b.chunk(part, {matrices}, 84);
    Id skin = b.chunk({49, 0, 1, 500, 0}, {skinPart});
    b.section(50, b.chunk({50, 0, 1, 0, 0}, {skin}));
    return finish(b, used);
}

std::vector<std::uint8_t> buildAnimationIsm2(bool bigEndian, Ism2Builder* used)
{
    Ism2Builder b(bigEndian);
    // This file has its own short table, so "joint" is string 1 here and not 2 as in the models.
    b.section(33, stringTable(b, {"", "joint"}));
    // Envelope: words 0-15, then a typed array of halves (type 18, 13
    // components a key, 2 keys, no alignment).
    std::vector<Word> envelope = {15, 0, 1, 0, 0, 0, 1, Word::raw(0), 0, 0, 0, 3, 2,
                                  Word::raw(0), Word::raw(0), Word::raw(0xABCD0000u)};
    Id env = b.chunk(envelope);
    // The envelope has no children, so these words follow its 16 header words directly. The 2 and
    // 13 must match the keys built below: 2 * 13 = 26 halves.
    b.words(env, {0, 0, 2, 0, 18, 13, 0});
    b.words(env, {0}); // word 7 of the array, stored as zero in both orders
    std::vector<std::uint16_t> keys;
    for (int k = 0; k < 2; ++k) {
        // Key 0 is time 0 with values 0 to 11, and key 1 is time 30 with values 12 to 23, so each
        // component is distinct and a misplaced read shows up. The times match the frame range 0
        // to 30 in section 52.
        keys.push_back(halfOf(k * 30.0f));
        for (int c = 0; c < 12; ++c)
            keys.push_back(halfOf(static_cast<float>(k * 12 + c)));
    }
    b.halves(env, keys);
    Id group = b.chunk({80, 0, 1, 1, 0, Word::raw(0), Word::raw(0), Word::raw(0)}, {env});
    b.section(52, b.chunk({52, 0, 1, 0, Word::f32(0), Word::f32(30), Word::f32(1), Word::raw(0)}, {group}));
    return finish(b, used);
}

} // namespace testsupport
