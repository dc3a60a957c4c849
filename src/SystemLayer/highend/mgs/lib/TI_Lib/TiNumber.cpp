// Number parts (kind 30): a 64-bit value laid out from digit images with a
// sign, thousands separators, marks at digit positions and end images.
//
// Parameter block (160 bytes):
//   0 u32 flags: 0x4 separators, 0x8 zero-pad to n digits, 0x20 fixed pitch,
//     0x40 shrink to the part width, 0x80 draw from the right edge inwards,
//     0x100 scale the images to the part height
//   4 s32 alignment without 0x80: 1 centre, 2 left, other right
//   8 s32 digit count n (0 to 18)   12 s32 spacing
//  20 15 x s32 image slots (0: none): 0 plus sign, 1 minus sign, 2 separator,
//     3 right end, 4-13 marks, 14 left end
// 152 s64 value
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"

namespace {

enum : std::uint32_t {
    kSeparators = 0x4,
    kZeroPad = 0x8,
    kFixedPitch = 0x20,
    kShrink = 0x40,
    kFromRight = 0x80,
    kScaleToHeight = 0x100,
};

constexpr std::size_t kSlotsOffset = 20;
constexpr std::size_t kValueOffset = 152;
constexpr int kSlotPlus = 0;
constexpr int kSlotMinus = 1;
constexpr int kSlotSeparator = 2;
constexpr int kSlotRightEnd = 3;
constexpr int kSlotLeftEnd = 14;
constexpr int kMaxDigits = 18;
constexpr float kTiNumberDrawnAlpha = 0.05f;

std::int32_t slot(const std::uint8_t* params, int n) { return ti::s32(params, kSlotsOffset + 4 * std::size_t(n)); }

// The mark slot of digit position p (from the units, 0), -1 for none.
int markSlot(int p)
{
    switch (p) {
    case 1: return 4;
    case 2: return 5;
    case 3: return 6;
    case 4: return 7;
    case 6: return 8;
    case 8: return 9;
    case 9: return 10;
    case 12: return 11;
    case 15: return 12;
    case 16: return 13;
    default: return -1;
    }
}

struct Piece {
    std::int32_t image; // image number of the part
    float advance;
};

} // namespace

// Numbers that share another's parameters inherit each slot field whose
// value is 1 from the shared block.
std::int32_t tiKindNumber(TiLayout*, std::int32_t, TiPart* part, std::int32_t message, void*, std::uint8_t* own,
                          std::uint8_t* shared, std::int32_t, const TiDrawContext*)
{
    if (message == kTiMsgInit) {
        const std::uint8_t* def = tiPartDefinition(part);
        if ((tiDefFlags(def) & kTiDefShares) && own && shared && own != shared)
            for (std::size_t i = 0; i < 32; ++i) {
                const std::size_t at = kSlotsOffset + 4 * i;
                if (ti::u32(own, at) == 1)
                    bytes::store_le32(own + at, ti::u32(shared, at));
            }
        return 0;
    }
    if (message != kTiMsgUpdate || tiPartHidden(part) || part->evaluated.alpha <= kTiNumberDrawnAlpha || !own)
        return 0;

    const std::uint32_t flags = ti::u32(own, 0);
    const std::int32_t alignment = ti::s32(own, 4);
    const int digits = std::clamp(ti::s32(own, 8), 0, kMaxDigits);
    const float spacing = static_cast<float>(ti::s32(own, 12));
    const auto value = static_cast<std::int64_t>(bytes::load_le64(own + kValueOffset));
    const float w = part->evaluated.size[0];
    const float h = part->evaluated.size[1];

    auto imageOf = [part](std::int32_t k) { return tiPartImage(part, k); };
    auto widthOf = [&](std::int32_t k) {
        const std::uint8_t* image = imageOf(k);
        return image ? tiImageTexelWidth(image) : 0.0f;
    };
    auto heightOf = [&](std::int32_t k) {
        const std::uint8_t* image = imageOf(k);
        return image ? tiImageTexelHeight(image) : 0.0f;
    };

    float scale = 1.0f;
    if (flags & kScaleToHeight) {
        float tallest = 0.0f;
        for (std::int32_t k = 0; k < 10; ++k)
            tallest = std::max(tallest, heightOf(k));
        if (tallest > 0.0f)
            scale = h / tallest;
    }

    // The magnitude as unsigned: the lowest value has no positive twin.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::int32_t sign = 0;
    if (value < 0)
        sign = slot(own, kSlotMinus);
    else
        sign = slot(own, kSlotPlus);
    std::uint64_t largest = 9;
    if (digits > 0) {
        largest = 1;
        for (int i = 0; i < digits; ++i)
            largest *= 10;
        largest -= 1;
    }
    magnitude = std::min(magnitude, largest);
    char text[32];
    if (flags & kZeroPad)
        std::snprintf(text, sizeof text, "%0*" PRIu64, digits, magnitude);
    else
        std::snprintf(text, sizeof text, "%" PRIu64, magnitude);
    const int length = static_cast<int>(std::strlen(text));

    // The run from the right end leftwards.
    std::vector<Piece> run;
    run.reserve(64);
    auto other = [&](std::int32_t image) {
        if (image != 0)
            run.push_back({image, widthOf(image) * scale});
    };
    other(slot(own, kSlotRightEnd));
    for (int p = 0; p < length; ++p) {
        if (const int mark = markSlot(p); mark >= 0)
            other(slot(own, mark));
        if ((flags & kSeparators) && p > 0 && p % 3 == 0)
            other(slot(own, kSlotSeparator));
        const std::int32_t digit = text[length - 1 - p] - '0';
        run.push_back({digit, (flags & kFixedPitch) ? spacing : (widthOf(digit) + spacing) * scale});
    }
    other(sign);
    other(slot(own, kSlotLeftEnd));

    auto draw = [&](const Piece& piece, float left, float shrink) {
        const std::uint8_t* image = imageOf(piece.image);
        if (!image)
            return;
        const float top = h - tiImageTexelHeight(image) * scale;
        tiDrawQuadFinal(image, part, left, top, left + tiImageTexelWidth(image) * scale * shrink, h);
    };

    if (flags & kFromRight) {
        float x = w;
        for (const Piece& piece : run) {
            draw(piece, x - widthOf(piece.image) * scale, 1.0f);
            x -= piece.advance;
        }
        return 0;
    }
    float total = 0.0f;
    for (const Piece& piece : run)
        total += piece.advance;
    float shrink = 1.0f;
    if ((flags & kShrink) && total >= w && total > 0.0f) {
        shrink = w / total;
        total = w;
    }
    float x = alignment == 1 ? w / 2 - total / 2 : alignment == 2 ? 0.0f : w - total;
    for (auto piece = run.rbegin(); piece != run.rend(); ++piece) {
        draw(*piece, x, shrink);
        x += piece->advance * shrink;
    }
    return 0;
}

std::int32_t tiSetPartNumber(TiPart* part, std::uint32_t low, std::uint32_t high)
{
    if (!tiPartValid(part) || tiDefKind(tiPartDefinition(part)) != kTiKindNumber)
        return 0;
    std::uint8_t* own = tiPartOwnParams(part);
    if (!own)
        return 0;
    bytes::store_le32(own + kValueOffset, low);
    bytes::store_le32(own + kValueOffset + 4, high);
    return 1;
}

std::int32_t tiSetPartNumberZeroPad(TiPart* part, bool on)
{
    if (!tiPartValid(part) || tiDefKind(tiPartDefinition(part)) != kTiKindNumber)
        return 0;
    std::uint8_t* own = tiPartOwnParams(part);
    if (!own)
        return 0;
    const std::uint32_t flags = ti::u32(own, 0);
    bytes::store_le32(own, on ? (flags | kZeroPad) : (flags & ~std::uint32_t{kZeroPad}));
    return 1;
}
