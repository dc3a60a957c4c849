// Builds ISM2 files for tests from chunks described by their words, in either
// byte order, and three ready fixtures: a minimal rigid model, a minimal
// skinned model and a short animation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class Ism2Builder {
public:
    using Id = int;

    // A header word: a value, the offset of another chunk, or a word the
    // reader never converts (written the same in both byte orders).
    struct Word {
        enum Kind { Value, Reference, Raw, HalfPair } kind = Value;
        std::uint32_t value = 0;
        Word(std::uint32_t v = 0) : value(v) {}
        static Word ref(Id id)
        {
            Word w;
            w.kind = Reference;
            w.value = static_cast<std::uint32_t>(id);
            return w;
        }
        static Word raw(std::uint32_t v)
        {
            Word w;
            w.kind = Raw;
            w.value = v;
            return w;
        }
        static Word f32(float f);
        // Two 16-bit fields (first, second) in one word's place.
        static Word pair(std::uint16_t first, std::uint16_t second)
        {
            Word w;
            w.kind = HalfPair;
            w.value = first | (static_cast<std::uint32_t>(second) << 16);
            return w;
        }
    };

    explicit Ism2Builder(bool bigEndian) : bigEndian_(bigEndian) {}

    // A chunk: header words, then the child offsets (at listStart bytes, 0 for
    // right after the header; the header is padded with zero words up to it).
    Id chunk(std::vector<Word> header, std::vector<Id> children = {}, std::size_t listStart = 0);
    // A chunk to be described later (so that chunks can refer to each other).
    Id reserve() { return blob(); }
    void define(Id id, std::vector<Word> header, std::vector<Id> children = {}, std::size_t listStart = 0);
    // Data after a chunk's header and child list (or a free-standing block when
    // made with blob()).
    Id blob();
    void words(Id id, const std::vector<std::uint32_t>& values);
    void floats(Id id, const std::vector<float>& values);
    void halves(Id id, const std::vector<std::uint16_t>& values);
    void bytes(Id id, const std::vector<std::uint8_t>& values);
    void text(Id id, const std::string& text);
    // Pads with zeros to the next multiple of alignment counted from the file start.
    void align(Id id, std::uint32_t alignment);
    // The place byteOffset bytes into another chunk, to be named as a child or
    // reference: for files whose chunks overlap. It writes nothing itself.
    Id inside(Id id, std::uint32_t byteOffset);
    // Offset of id's start, known after build().
    std::uint32_t offsetOf(Id id) const { return offsets_.at(static_cast<std::size_t>(id)); }

    // After build(): every chunk written with a header, by its type (header
    // word 0) and the offsets of the children written after its header.
    struct Listing {
        std::uint32_t offset;
        std::uint32_t type;
        std::vector<std::uint32_t> children;
    };
    std::vector<Listing> listings() const;

    void section(std::uint32_t type, Id id) { sections_.push_back({type, id}); }
    std::vector<std::uint8_t> build(std::uint8_t versionA = 1, std::uint8_t versionB = 0, std::uint8_t versionC = 0);

private:
    struct Item {
        enum Kind { Word32, Half, Byte, Align } kind;
        std::uint32_t value;
    };
    struct Chunk {
        std::vector<Word> header;
        std::vector<Id> children;
        std::size_t listStart = 0;
        std::vector<Item> items;
        Id insideOf = -1; // an alias: insideOf's offset plus aliasOffset
        std::uint32_t aliasOffset = 0;
    };
    bool bigEndian_;
    std::vector<Chunk> chunks_;
    std::vector<std::pair<std::uint32_t, Id>> sections_;
    std::vector<std::uint32_t> offsets_;
};

// A string table chunk (section 33) holding texts in order; index 0 is
// conventionally "".
Ism2Builder::Id stringTable(Ism2Builder& b, const std::vector<std::string>& texts);

// The fixtures. Their contents, for the tests:
//   strings: 0 "", 1 "root", 2 "joint", 3 "mesh", 4 "body.tid", 5 "uColor", 6 "lamp"
//   rigid model: node "root" (type 4, matrix 0, index 0) with a transform
//     group (translate 1, 2, 3; rotate Y 90; scale 2, 2, 2) and a rigid mesh
//     (geometry key 100) whose binding ties shape key 1 to material key 200;
//     node "lamp" (type 4, parent root, matrix 129, index 1) with a light
//     attachment (light 0); geometry 100: a static vertex block of 3 vertices
//     (position f32 x3 and a 16-bit attribute, stride 16) and shape 1 with 3
//     16-bit indices 0, 1, 2 aligned to 16; texture entry id 7 named
//     "body.tid"; material 200 (effect key 300) with a texture parameter
//     (kind 21, value 7), a colour (kind 8: 0.5, 0.25, 1, 1) and a nested
//     parameter (kind 2) holding kind 9 value 42; effect 300 (kind 2) with a
//     pass holding a block (word 3 = 2) of a first 109 child (one offset)
//     and a record named "uColor" whose value is a parameter (kind 10: 1, 0,
//     0, 1), then a pointer list (100) of one list {0, 1, 42}; after the pass
//     a 59 record and a 101 list of one entry {0, 1, 1, 0, 7}; the geometry
//     ends with a 110 record and the light attachment has one child offset;
//     light 0 (kind 1) with parameters key 1 (1, 2, 3) and key 1 again (4, 5, 6).
//   skinned model: node "root" (type 4, matrix -1, index 0) with a child-node
//     list holding "joint"; node "joint" (type 5, parent root, matrix 1,
//     index 1) with a transform group (translate 0, 1, 0); node "mesh" (type 4, index 2) with a skinned mesh (skin 500)
//     binding shape 1 to material 200; skin 500 with one part (geometry 100)
//     holding the inverse bind matrices (element type 12, 16 components, 2
//     matrices: identity and a translation by -1, -2, -3); geometry 100 with
//     a static block, a skinned block and shape 1; material 200 and effect 300
//     as in the rigid model.
//   animation: strings 0 "", 1 "joint"; frames 0 to 30 step 1; one group for
//     "joint" with one envelope (interpolation 1, 3 channels, target kind 2)
//     of 2 keys of 13 halves (time, then 4 halves per channel).
// Each hands out its builder when asked (for the chunk listings).
std::vector<std::uint8_t> buildRigidIsm2(bool bigEndian, Ism2Builder* used = nullptr);
std::vector<std::uint8_t> buildSkinnedIsm2(bool bigEndian, Ism2Builder* used = nullptr);
std::vector<std::uint8_t> buildAnimationIsm2(bool bigEndian, Ism2Builder* used = nullptr);

// Half-float bits of a value exact in half precision.
std::uint16_t halfOf(float value);

} // namespace testsupport
