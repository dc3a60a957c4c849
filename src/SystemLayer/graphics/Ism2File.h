// ISM2 model and animation files, used in place after a one-time preparation.
//
// A file is loaded whole into one block and prepared: a big-endian file is
// turned into the machine's byte order, every structure the runtime reads is
// checked against the block (offsets, counts, sizes, child types, matrix and
// node indices), and the cross-references between sections are linked. The
// block is then marked prepared and read through the accessors below.
//
// Stored offsets stay offsets (counted from the start of the file): the
// 32-bit fields cannot hold an address on a 64-bit machine. The fields that
// preparation fills with a reference (a node attachment's skin or geometry, a
// binding's material, a shape's binding, a material's effect, a parameter's
// texture entry, a parameter record's name) hold the referenced chunk's
// offset, 0 for none; ism2Resolve turns such a word into an address.
//
// Every accessor returns null, 0 or false for a null block, a block without
// the "ISM2" magic or one not prepared, an absent section or an index out of
// range.
#pragma once

#include <cstddef>
#include <cstdint>

// Section types.
constexpr std::uint32_t kIsm2SectionNodes = 3;
constexpr std::uint32_t kIsm2SectionGeometries = 11;
constexpr std::uint32_t kIsm2SectionStrings = 33;
constexpr std::uint32_t kIsm2SectionTextures = 46;
constexpr std::uint32_t kIsm2SectionSkins = 50;
constexpr std::uint32_t kIsm2SectionAnimation = 52;
constexpr std::uint32_t kIsm2SectionMaterials = 97;
constexpr std::uint32_t kIsm2SectionEffects = 98;
constexpr std::uint32_t kIsm2SectionLights = 121;

// Node matrix indices address arrays of this many matrices (or are -1).
constexpr std::uint32_t kIsm2MatrixCount = 130;

// Header state flags (word at offset 24).
constexpr std::uint32_t kIsm2StateRelocated = 0x1;
constexpr std::uint32_t kIsm2StatePrepared = 0x2;

// True when the first four bytes are "ISM2".
bool ism2IsFile(const void* file);
// Prepares the block of size bytes once: byte order, checks, links. True on
// success. Call it for every loaded block: on a prepared block it only checks
// again and changes nothing. A failure leaves the prepared flag clear.
bool ism2PrepareFile(void* file, std::size_t size);
// True when the block carries the prepared flag.
bool ism2IsPrepared(const void* file);

// The first section chunk of that type in table order.
const std::uint8_t* ism2FindSection(const void* file, std::uint32_t type);
// Entry count and entry i of a section (its child list, where the section's
// type keeps it: a section chunk's own type word is not relied on); 0 and
// null for a section type the reader does not know.
std::uint32_t ism2GetSectionEntryCount(const void* file, std::uint32_t type);
const std::uint8_t* ism2GetSectionEntry(const void* file, std::uint32_t type, std::uint32_t i);
// String number index of the string table.
const char* ism2GetString(const void* file, std::uint32_t index);
// Index of the string equal to text; 0 when absent (index 0 itself cannot be found).
std::uint32_t ism2FindStringIndex(const void* file, const char* text);

std::uint32_t ism2GetTextureCount(const void* file);
const std::uint8_t* ism2GetTextureEntry(const void* file, std::uint32_t i);
const char* ism2GetTextureName(const void* file, std::uint32_t i);
// The texture entry with that identifier, searching from the last.
const std::uint8_t* ism2FindTextureById(const void* file, std::uint32_t id);

std::uint32_t ism2GetNodeCount(const void* file);
const std::uint8_t* ism2GetNode(const void* file, std::uint32_t i);
// The first node whose name (word 3) is that string index.
const std::uint8_t* ism2FindNodeByName(const void* file, std::uint32_t nameIndex);

// First entry of sections 11, 50, 97 whose key (word 3) matches.
const std::uint8_t* ism2FindGeometry(const void* file, std::uint32_t key);
const std::uint8_t* ism2FindSkin(const void* file, std::uint32_t key);
const std::uint8_t* ism2FindMaterial(const void* file, std::uint32_t key);
// The entry of section 98 whose key matches, searching from the last.
const std::uint8_t* ism2FindEffect(const void* file, std::uint32_t key);

std::uint32_t ism2GetLightCount(const void* file);
const std::uint8_t* ism2GetLight(const void* file, std::uint32_t i);
// The light's last parameter with that key: its values (valueCount words),
// and its words 2 and 3 through the optional out-arguments.
const std::uint32_t* ism2FindLightParam(const void* file, const std::uint8_t* light, std::uint32_t key,
                                        std::uint32_t* word2, std::uint32_t* valueCount);

// Section 52 and its start frame, end frame and frame step (0 without it).
const std::uint8_t* ism2GetAnimation(const void* file);
float ism2GetAnimationStartFrame(const void* file);
float ism2GetAnimationEndFrame(const void* file);
float ism2GetAnimationFrameStep(const void* file);

// ---- reading prepared chunks -------------------------------------------------
// Word index of a chunk (in the machine's order after preparation).
std::uint32_t ism2Word(const std::uint8_t* chunk, std::size_t index);
float ism2Float(const std::uint8_t* chunk, std::size_t index);
// Address of a stored offset or reference word; null for 0.
const std::uint8_t* ism2Resolve(const void* file, std::uint32_t offset);
// Child i of a chunk whose child offsets begin at byte listStart; null past word 2.
const std::uint8_t* ism2ChildAt(const void* file, const std::uint8_t* chunk, std::size_t listStart,
                                std::uint32_t i);
// Child i of a chunk, with the offset list where the chunk's type keeps it
// (for chunks below the sections; sections use ism2GetSectionEntry); null for
// a type without a child list.
const std::uint8_t* ism2Child(const void* file, const std::uint8_t* chunk, std::uint32_t i);

// Byte position of the child offset list in a chunk of that type (word 2
// counts the offsets), or 0 for a type without one. Section chunks are listed
// under their section types. Types without a list: 15 envelopes (their keys
// are inline), 45 texture entries, 59 records, 69 index buffers, 110 records,
// transform records, input sets and typed data arrays (their word 2 counts
// records or elements, not offsets), and every type not named here. The
// child-node list of a node has no fixed type: its offsets are at
// kIsm2ChildNodeListStart.
constexpr std::size_t ism2ChildListStart(std::uint32_t type)
{
    switch (type) {
    case kIsm2SectionGeometries:
    case kIsm2SectionStrings:
    case kIsm2SectionTextures:
    case kIsm2SectionMaterials:
    case kIsm2SectionEffects:
    case kIsm2SectionLights:
    case 91:  // transform group
    case 100: // pointer list
    case 108: // parameter set
        return 12;
    case 57:  // pass
    case 101: // effect list
        return 16;
    case kIsm2SectionNodes:
    case kIsm2SectionSkins:
    case 49:  // skin
    case 77:  // rigid mesh
    case 106: // parameter group
    case 120: // light attachment
        return 20;
    case 22:  // light
    case 75:  // shape binding
    case 76:  // skinned mesh
    case 107: // parameter
        return 24;
    case 13:  // material
    case 70:  // shape
    case 89:  // vertex block (after the two 16-bit fields at +24)
    case 109: // parameter block header
        return 28;
    case kIsm2SectionAnimation:
    case 10: // geometry
    case 17: // parameter block
    case 80: // animation group
        return 32;
    case 99: // effect
        return 44;
    case 4: // node
    case 5: // skinning joint
        return 64;
    case 48: // skin part
        return 84;
    default:
        return 0;
    }
}
constexpr std::size_t kIsm2ChildNodeListStart = 12;
// Where the data of a typed data array (type-independent 32-byte header) and
// of an index buffer (20-byte header) begins.
const std::uint8_t* ism2TypedArrayData(const void* file, const std::uint8_t* array);
const std::uint8_t* ism2IndexData(const void* file, const std::uint8_t* indexBuffer);
// The inline key array of an animation envelope (a typed data array at +64).
const std::uint8_t* ism2EnvelopeKeys(const std::uint8_t* envelope);
