// TI layout blocks made by the upload. A layout's object is a copy of its
// file; the textures bound to its texture entries are kept beside the copy,
// because an entry's 32-bit reference field (offset 652) cannot hold an
// address on this machine. The layout library reads them here.
#pragma once

#include <cstddef>
#include <cstdint>

struct GptTexture;

struct UploadLayoutBlock {
    const std::uint8_t* data;     // the copy (the layout object)
    std::uint32_t size;           // its size in bytes
    std::uint32_t textureCount;   // texture entries whose table lies inside the copy, else 0
    GptTexture* const* textures;  // one per texture entry, null when unbound
};

// The block whose copy begins at `layout`; false when the upload made none there.
bool uploadGetLayoutBlock(const void* layout, UploadLayoutBlock* out);
// The texture bound to texture entry `entry`, or null.
GptTexture* uploadGetLayoutTexture(const void* layout, std::uint32_t entry);

// Layout header and texture entry fields the binding reads.
constexpr std::size_t kLayoutHeaderSize = 44;
constexpr std::size_t kLayoutTextureEntrySize = 780;
constexpr std::size_t kLayoutTextureNameOffset = 512;
constexpr std::size_t kLayoutTextureNameSize = 140;
