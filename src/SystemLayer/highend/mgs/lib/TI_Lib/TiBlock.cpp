/*
 * Decides whether a loaded layout block can be read in place, by testing its offsets, counts and
 * indices against the block's size and tables. The header and table extents are checked first,
 * because the pass over the definitions reads through them. Each definition is then checked for
 * its name, links to other parts, images, parameters and animation, with one animation budget
 * shared by all. The first failure prints a reason and refuses the whole layout.
 */
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiBlock.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiAnim.h"

namespace {

bool tiBlockFits(std::uint32_t size, std::uint64_t offset, std::uint64_t count, std::uint64_t recordSize)
{
    return offset <= size && count <= (size - offset) / recordSize;
}

// The smallest parameter block each kind reads; 0 for kinds that read none
// or (text) may stop anywhere.
std::uint32_t paramsNeeded(std::int32_t kind)
{
    switch (kind) {
    case kTiKindGauge: return kTiGaugeParamsSize;
    case kTiKindStriped: return kTiStripedParamsSize;
    case kTiKindList: return kTiListParamsSize;
    case kTiKindNumber: return kTiNumberParamsSize;
    case kTiKindPageSelector: return kTiPageSelectorParamsSize;
    default: return 0;
    }
}

struct Checker {
    const TiBlock& block;
    const char* name;
    std::uint32_t parts = 0;
    std::uint32_t textures = 0;

    bool refuse(std::uint32_t part, const char* why) const
    {
        diagPrint("ti: layout %s refused: definition %u: %s\n", name, part, why);
        return false;
    }

    bool checkImages(std::uint32_t index, const std::uint8_t* def) const
    {
        const std::int32_t count = tiDefImageCount(def);
        if (count <= 0)
            return true; // no images
        // The range must fit counted from the start of the image table: first 5 with count 3 needs
        // 8 records. Adding in 64 bits keeps two large values from overflowing.
        const std::int32_t first = tiDefFirstImage(def);
        if (first < 0 || !tiBlockFits(block.size, ti::u32(block.data, 24), std::uint64_t(first) + std::uint64_t(count),
                               kTiImageSize))
            return refuse(index, "images outside the block");
        for (std::int32_t k = 0; k < count; ++k) {
            const std::int32_t texture = tiImageTexture(tiBlockImage(block.data, first + k));
            if (texture >= 0 && static_cast<std::uint32_t>(texture) >= textures)
                return refuse(index, "an image names a texture entry past the table");
        }
        return true;
    }

    // The parameter block itself: inside the block, and as large as the kind reads.
    bool checkParams(std::uint32_t index, const std::uint8_t* def) const
    {
        const std::uint32_t size = tiDefParamsSize(def);
        if (size > 0 && !tiBlockFits(block.size, tiDefParamsOffset(def), size, 1))
            return refuse(index, "parameter block outside the block");
        const std::int32_t kind = tiDefKind(def);
        if (size < paramsNeeded(kind))
            return refuse(index, "parameter block too small for its kind");
        if (kind == kTiKindText && size > 0) {
            // The terminator must come before the text setup data, or before the end of a
            // parameter block that stops earlier.
            const std::uint32_t text = std::min(size, kTiTextSetupOffset);
            if (!std::memchr(block.data + tiDefParamsOffset(def), 0, text))
                return refuse(index, "initial text not terminated");
        }
        return true;
    }

    bool checkDefinition(std::uint32_t index, TiAnimCheckBudget& budget, std::vector<std::uint32_t>& animations) const
    {
        const std::uint8_t* def = tiBlockDefinition(block.data, index);
        if (!std::memchr(def, 0, kTiNameSize))
            return refuse(index, "name not terminated");
        const std::int32_t parent = tiDefParent(def);
        if (parent < -1 || parent >= static_cast<std::int64_t>(parts))
            return refuse(index, "parent index out of range");
        const std::int32_t children = tiDefChildCount(def);
        // The first child matters only when there are children. With 10 parts, first child 7
        // allows 3 children, since 7 + 3 = 10, but not 4.
        if (children > 0 && (tiDefFirstChild(def) < 0 ||
                             std::int64_t(tiDefFirstChild(def)) + children > static_cast<std::int64_t>(parts)))
            return refuse(index, "children out of range");
        if (!checkImages(index, def) || !checkParams(index, def))
            return false;
        if ((tiDefFlags(def) & kTiDefShares) && tiDefSharing(def) >= 0) {
            if (static_cast<std::uint32_t>(tiDefSharing(def)) >= parts)
                return refuse(index, "sharing index out of range");
            // A number inherits fields from the shared block.
            const std::uint8_t* shared = tiBlockDefinition(block.data, static_cast<std::uint32_t>(tiDefSharing(def)));
            // Only the shared block's size is tested here; that it lies inside the layout is
            // settled when its own definition has its turn, before or after this one.
            if (tiDefKind(def) == kTiKindNumber && tiDefParamsSize(shared) < kTiNumberParamsSize)
                return refuse(index, "shared parameter block too small for a number");
        }
        const std::uint32_t animation = tiDefAnimOffset(def);
        // Offset 0 means no animation. Offsets that passed are kept sorted for the binary search,
        // and skipping them also avoids charging the budget twice: in a 6400-byte layout the
        // budget is 100 keys, so a 60-key animation used by two parts would otherwise cost 120 and
        // be refused.
        if (animation != 0 && !std::binary_search(animations.begin(), animations.end(), animation)) {
            // The offset test comes first so the remaining size cannot wrap. The animation's own
            // offsets count from its start, so it is given only the bytes from there to the
            // layout's end.
            if (animation >= block.size || !tiAnimCheckBlockWithin(block.data + animation, block.size - animation, budget))
                return refuse(index, "animation block outside the block or damaged");
            animations.insert(std::upper_bound(animations.begin(), animations.end(), animation), animation);
        }
        return true;
    }
};

} // namespace

bool tiCheckBlock(const TiBlock& block, const char* name)
{
    name = name ? name : "";
    // The size is tested before the tag is compared and before the counts are read from the
    // header.
    if (!block.data || block.size < kTiHeaderSize ||
        (std::memcmp(block.data, "TIB", 3) != 0 && std::memcmp(block.data, "TIL", 3) != 0)) {
        diagPrint("ti: layout %s refused: no layout header\n", name);
        return false;
    }
    Checker check{block, name};
    check.textures = tiBlockTextureCount(block.data);
    check.parts = tiBlockPartCount(block.data);
    // The image table has no count tested here, so only its offset is checked; checkImages tests
    // the extent for each definition. The definition table must pass in full before the loop below
    // reads from it.
    if (!tiBlockFits(block.size, ti::u32(block.data, 16), check.textures, kTiTextureEntrySize) ||
        !tiBlockFits(block.size, ti::u32(block.data, 32), check.parts, kTiDefinitionSize) ||
        ti::u32(block.data, 24) > block.size) {
        diagPrint("ti: layout %s refused: a table lies outside the block\n", name);
        return false;
    }
    // Animation blocks shared by several parts are checked once; all of
    // them together must fit the block's size.
    TiAnimCheckBudget budget{block.size / 64, block.size / 64};
    std::vector<std::uint32_t> animations;
    for (std::uint32_t i = 0; i < check.parts; ++i)
        if (!check.checkDefinition(i, budget, animations))
            return false;
    return true;
}
