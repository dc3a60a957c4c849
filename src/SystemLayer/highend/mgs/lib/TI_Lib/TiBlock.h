// Layout blocks: the data of one screen as the layout tool wrote it, read in
// place. Layouts never copy their block; two fields of each part definition
// (base position and base size) and the parameter blocks are written at run
// time, so every layout made from one block sees those changes.
//
// Block layout (little-endian; offsets from the block's start):
//
//   header (44)  0 "TIB" or "TIL"   16 u32 texture table   20 u32 texture count
//                24 u32 image table  32 u32 definition table  36 u32 definition count
//                40 f32 open/close speed
//   texture (780)      512 name[140]   652 reference (32 bits: the textures bound at
//                      upload are kept beside the block instead)
//   image (148)          8 s32 texel corners u0,v0 .. u3,v3 (top left, top right,
//                          bottom right, bottom left)
//                       72 f32 corner 0 x, y   80 s32 texture index (< 0: not drawn)
//                       88 f32 corners 1..3 x, y   112 s32 blend mode (1, 2 alternatives)
//   definition (208)     0 name[64]   64 s32 page   68 s32 kind   72 s32 first image
//                       76 s32 image count   80 f32 base x, y   88 s32 first child
//                       92 s32 child count   96 s32 parent   100 f32 base width, height
//                      108 u32 parameter block offset   112 u32 its size (0: none)
//                      116 s32 draw priority   120 u32 animation block offset (0: none)
//                      128 u32 flags   132 s32 pad button   136 u32 open/close effects
//                      140 s32 sharing definition
//
// A block is checked once, when a layout is made on it (tiCheckBlock); the
// layout code reads it without further checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "SystemLayer/core/ByteOrder.h"

struct GptTexture;

constexpr std::size_t kTiHeaderSize = 44;
constexpr std::size_t kTiTextureEntrySize = 780;
constexpr std::size_t kTiImageSize = 148;
constexpr std::size_t kTiDefinitionSize = 208;
constexpr std::size_t kTiNameSize = 64;
constexpr int kTiKindCount = 40;

// Definition flags.
constexpr std::uint32_t kTiDefAlwaysHandled = 0x1; // the kind handler runs off the selected page too
constexpr std::uint32_t kTiDefHidden = 0x2;
constexpr std::uint32_t kTiDefTouch = 0x4;
constexpr std::uint32_t kTiDefClip = 0x8;
constexpr std::uint32_t kTiDefShares = 0x10000000;
constexpr std::uint32_t kTiDefEndsTopLevel = 0x20000000;

// Part kinds that draw or select; every other kind is a group.
enum : std::int32_t {
    kTiKindImages = 0,
    kTiKindText = 1,
    kTiKindBarH = 10,
    kTiKindBarV = 11,
    kTiKindNineSlice = 12,
    kTiKindGauge = 20,
    kTiKindStriped = 22,
    kTiKindRect = 23,
    kTiKindList = 24,
    kTiKindRect2 = 25,
    kTiKindNumber = 30,
    kTiKindPattern = 31,
    kTiKindPageSelector = 34,
};

// Parameter block sizes a kind needs (a text part may stop short of its setup).
constexpr std::uint32_t kTiTextSetupOffset = 2048;
constexpr std::uint32_t kTiGaugeParamsSize = 16;
constexpr std::uint32_t kTiStripedParamsSize = 16;
constexpr std::uint32_t kTiListParamsSize = 48;
constexpr std::uint32_t kTiNumberParamsSize = 160;
constexpr std::uint32_t kTiPageSelectorParamsSize = 588;

// A block with the textures bound to its texture entries.
struct TiBlock {
    std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t textureCount;      // entries that have a slot in `textures`
    GptTexture* const* textures;     // null entries are not drawn
};

// Field reads on checked records.
namespace ti {
inline std::uint32_t u32(const std::uint8_t* p, std::size_t offset) { return bytes::load_le32(p + offset); }
inline std::int32_t s32(const std::uint8_t* p, std::size_t offset) { return static_cast<std::int32_t>(u32(p, offset)); }
inline float f32(const std::uint8_t* p, std::size_t offset) { return bytes::loadFloat(p + offset, false); }
inline void storeF32(std::uint8_t* p, std::size_t offset, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bytes::store_le32(p + offset, bits);
}
} // namespace ti

// Header fields.
inline std::uint32_t tiBlockTextureCount(const std::uint8_t* block) { return ti::u32(block, 20); }
inline std::uint32_t tiBlockPartCount(const std::uint8_t* block) { return ti::u32(block, 36); }
inline float tiBlockOpenSpeed(const std::uint8_t* block) { return ti::f32(block, 40); }
inline std::uint8_t* tiBlockDefinition(std::uint8_t* block, std::uint32_t index)
{
    return block + ti::u32(block, 32) + std::size_t{index} * kTiDefinitionSize;
}
inline const std::uint8_t* tiBlockImage(const std::uint8_t* block, std::int32_t index)
{
    return block + ti::u32(block, 24) + static_cast<std::size_t>(index) * kTiImageSize;
}

// Definition fields.
inline const char* tiDefName(const std::uint8_t* def) { return reinterpret_cast<const char*>(def); }
inline std::int32_t tiDefPage(const std::uint8_t* def) { return ti::s32(def, 64); }
inline std::int32_t tiDefKind(const std::uint8_t* def) { return ti::s32(def, 68); }
inline std::int32_t tiDefFirstImage(const std::uint8_t* def) { return ti::s32(def, 72); }
inline std::int32_t tiDefImageCount(const std::uint8_t* def) { return ti::s32(def, 76); }
inline float tiDefBaseX(const std::uint8_t* def) { return ti::f32(def, 80); }
inline float tiDefBaseY(const std::uint8_t* def) { return ti::f32(def, 84); }
inline std::int32_t tiDefFirstChild(const std::uint8_t* def) { return ti::s32(def, 88); }
inline std::int32_t tiDefChildCount(const std::uint8_t* def) { return ti::s32(def, 92); }
inline std::int32_t tiDefParent(const std::uint8_t* def) { return ti::s32(def, 96); }
inline float tiDefBaseWidth(const std::uint8_t* def) { return ti::f32(def, 100); }
inline float tiDefBaseHeight(const std::uint8_t* def) { return ti::f32(def, 104); }
inline std::uint32_t tiDefParamsOffset(const std::uint8_t* def) { return ti::u32(def, 108); }
inline std::uint32_t tiDefParamsSize(const std::uint8_t* def) { return ti::u32(def, 112); }
inline std::int32_t tiDefPriority(const std::uint8_t* def) { return ti::s32(def, 116); }
inline std::uint32_t tiDefAnimOffset(const std::uint8_t* def) { return ti::u32(def, 120); }
inline std::uint32_t tiDefFlags(const std::uint8_t* def) { return ti::u32(def, 128); }
inline std::int32_t tiDefPadButton(const std::uint8_t* def) { return ti::s32(def, 132); }
inline std::uint32_t tiDefEffects(const std::uint8_t* def) { return ti::u32(def, 136); }
inline std::int32_t tiDefSharing(const std::uint8_t* def) { return ti::s32(def, 140); }

// Image fields.
inline std::int32_t tiImageTexel(const std::uint8_t* image, int corner, int axis)
{
    return ti::s32(image, 8 + static_cast<std::size_t>(corner) * 8 + static_cast<std::size_t>(axis) * 4);
}
inline float tiImageTexelWidth(const std::uint8_t* image)
{
    return static_cast<float>(tiImageTexel(image, 2, 0)) - static_cast<float>(tiImageTexel(image, 0, 0));
}
inline float tiImageTexelHeight(const std::uint8_t* image)
{
    return static_cast<float>(tiImageTexel(image, 2, 1)) - static_cast<float>(tiImageTexel(image, 0, 1));
}
// Corner 0 at 72, corners 1 to 3 from 88.
inline float tiImageCorner(const std::uint8_t* image, int corner, int axis)
{
    const std::size_t at = corner == 0 ? 72 : 88 + static_cast<std::size_t>(corner - 1) * 8;
    return ti::f32(image, at + static_cast<std::size_t>(axis) * 4);
}
inline std::int32_t tiImageTexture(const std::uint8_t* image) { return ti::s32(image, 80); }
inline std::int32_t tiImageBlend(const std::uint8_t* image) { return ti::s32(image, 112); }

// True when the whole block can be read safely: the header, the texture,
// definition and image tables, every definition's name (terminated in its
// field), image range, children, parent, sharing index, parameter block
// (within the block and as large as its kind reads, see above; a text's
// initial text terminated inside it) and animation block, and every image's
// texture index. The first fault found is reported with `name`.
bool tiCheckBlock(const TiBlock& block, const char* name);
