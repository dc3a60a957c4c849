/*
 * Reads and steers the animations of layout part trees, feeds the player's status into named
 * parts, and maps items to icon numbers. The animation helpers go through two walkers, one for a
 * subtree and one for a whole layout, and take key times straight from the packed animation block
 * each part points to. The status callbacks hold nothing between calls: on each update message
 * they fetch the live value and push it into the parts they find by name. The icon rules share one
 * table for common item types and differ only in what they do with the rest. No state is kept
 * here; everything lives in the parts, the player and the wallet.
 */
#include "GameLayer/system/LayoutUtil.h"

#include <algorithm>
#include <cstdio>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/BootSteps.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/TexturedRect.h"

namespace {

// Loop-end value of an animation that does not loop; only such an animation has a length to
// measure.
constexpr std::uint32_t kNoLoop = 0xFFFFFFFFu;

// The part's current animation record in its checked block, or null.
//   header:    +0 animation table, +4 animation count
//   animation: 128 bytes, +0 track table, +4 track count, +8 loop end
//   track:     64 bytes, +0 key table, +4 key count
//   key:       64 bytes, +0 frame
const std::uint8_t* currentAnimation(const TiPart* part)
{
    // The negative test must come before the cast below, which would turn -1 into a huge unsigned
    // number.
    if (part == nullptr || part->animBlock == nullptr || part->anim.animation < 0)
        return nullptr;
    const std::uint8_t* block = part->animBlock;
    const auto number = static_cast<std::uint32_t>(part->anim.animation);
    if (number >= bytes::load_le32(block + 4))
        return nullptr;
    // Table positions are byte offsets from the start of the block, not pointers. With a table at
    // 64, animation 2 starts at 64 + 2 * 128 = 320.
    return block + bytes::load_le32(block) + 128u * number;
}

// The largest key frame of the current animation; nothing for one that loops.
void raiseToLength(const TiPart* part, float* length)
{
    const std::uint8_t* animation = currentAnimation(part);
    if (animation == nullptr || bytes::load_le32(animation + 8) != kNoLoop)
        return;
    // Track and key offsets also count from the block start, not from the animation or track that
    // holds them.
    const std::uint8_t* block = part->animBlock;
    const std::uint32_t tracks = bytes::load_le32(animation + 4);
    for (std::uint32_t t = 0; t < tracks; ++t) {
        const std::uint8_t* track = block + bytes::load_le32(animation) + 64u * t;
        const std::uint32_t keys = bytes::load_le32(track + 4);
        for (std::uint32_t k = 0; k < keys; ++k) {
            // Every key is compared, so the result does not depend on keys being stored in time
            // order. The length is only ever raised, which lets callers gather one maximum over
            // many parts.
            const auto frame = static_cast<std::int32_t>(bytes::load_le32(block + bytes::load_le32(track) + 64u * k));
            *length = std::max(*length, static_cast<float>(frame));
        }
    }
}

// Visits the part before its children, and never the part's own siblings. The next link is read
// after the visit, so a visitor must not unlink or free the part it is given.
template <typename Visit>
void forSubtree(TiPart* part, Visit&& visit)
{
    if (part == nullptr)
        return;
    visit(part);
    for (TiPart* child = part->firstChild; child != nullptr; child = child->next)
        forSubtree(child, visit);
}

// Supplies the sibling walk that forSubtree leaves out at the top level, so together they reach
// every part once.
template <typename Visit>
void forLayout(TiLayout* layout, Visit&& visit)
{
    if (layout == nullptr)
        return;
    for (TiPart* part = layout->first; part != nullptr; part = part->next)
        forSubtree(part, visit);
}

PC_CHR* player() { return chrGetPlayer(); }

} // namespace

// A part without a valid current animation reports none before the status call, so that call only
// sees a checked block and number.
std::int32_t tiPartAnimState(const TiPart* part)
{
    if (currentAnimation(part) == nullptr)
        return kTiAnimNone;
    const std::int32_t status = tiAnimStatus(part->animBlock, &part->anim);
    // The status looks forward only; a part running backwards still plays
    // until its time has come down to the start.
    if (status == kTiAnimFinished && part->anim.speed < 0.0f && part->anim.frame > 0.0f)
        return kTiAnimPlaying;
    return status;
}

// Only the rate changes; the current frame stays, so a negative rate runs back from wherever the
// part is now.
void tiSetPartAnimRate(TiPart* part, float rate)
{
    forSubtree(part, [rate](TiPart* p) {
        if (p->animBlock != nullptr)
            p->anim.speed = rate;
    });
}

void tiSetAnimRateAll(TiLayout* layout, float rate)
{
    forLayout(layout, [rate](TiPart* p) {
        if (p->animBlock != nullptr)
            p->anim.speed = rate;
    });
}

// The caller must set length first, usually to 0, because it is raised and never reset. It stays
// unchanged when nothing measurable is found.
void tiGetPartAnimLength(TiPart* part, float* length)
{
    if (length != nullptr)
        forSubtree(part, [length](TiPart* p) { raiseToLength(p, length); });
}

void tiGetAnimLengthAll(TiLayout* layout, float* length)
{
    if (length != nullptr)
        forLayout(layout, [length](TiPart* p) { raiseToLength(p, length); });
}

// Children are not looked at: a layout whose only running animation sits on a nested part counts
// as stopped.
bool tiIsAnimPlaying(TiLayout* layout, bool holdCountsAsStopped)
{
    if (layout == nullptr)
        return false;
    for (TiPart* part = layout->first; part != nullptr; part = part->next) {
        if (part->animBlock == nullptr)
            continue;
        const std::int32_t state = tiPartAnimState(part);
        // A part rewound to frame 0 still has all its frames ahead of it, so the forward-looking
        // status can call it playing. The rate and time test counts it as stopped.
        if (state == kTiAnimPlaying && (part->anim.speed >= 0.0f || part->anim.frame > 0.0f))
            return true;
        if (state == kTiAnimLooping && !holdCountsAsStopped)
            return true;
    }
    return false;
}

void tiShowPartIf(TiPart* part, bool shown)
{
    if (shown)
        tiShowPart(part);
    else
        tiHidePart(part);
}

// Splits the value into low and high 32-bit halves. 4294967301 is passed as low 5 and high 1; a
// negative value passes its two's complement bits.
void layoutSetNumber(TiPart* part, std::int64_t value)
{
    const auto bits = static_cast<std::uint64_t>(value);
    tiSetPartNumber(part, static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32));
}

// A return of 0 from the first call means the part itself did not take the pattern, and only then
// is the search below it made.
void layoutSelectPattern(TiPart* part, std::int32_t pattern)
{
    if (tiSelectPattern(part, pattern) == 0)
        tiSelectPattern(tiFindPartByKind(part, kTiKindPattern), pattern);
}

void layoutClearPattern(TiPart* part)
{
    if (tiClearPattern(part) == 0)
        tiClearPattern(tiFindPartByKind(part, kTiKindPattern));
}

// The format must consume exactly one int. Names are cut to 31 characters, so a longer one would
// be looked up in shortened form.
TiPart* layoutFindNumbered(TiPart* parent, const char* format, std::int32_t n)
{
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return tiFindPart(parent, name);
}

void tiPlayAnimToEnd(TiLayout* layout, std::int32_t animation)
{
    if (layout == nullptr)
        return;
    // Has to come first: the lengths below are measured on whichever animation is current.
    tiSendLayoutMessage(layout, kTiMsgAnimation, &animation);
    // Declared outside the loop so that it carries over. Top-level parts with lengths 30, 10 and
    // 50 are set to frames 30, 30 and 50.
    float length = 0.0f;
    for (TiPart* part = layout->first; part != nullptr; part = part->next) {
        tiGetPartAnimLength(part, &length);
        // The message receives the address of a copy, so handling it cannot disturb the running
        // maximum.
        float frame = length;
        tiSendMessage(nullptr, part, kTiMsgFrame, &frame, 0, nullptr, 0, 0);
    }
    gptResetScissor();
}

// ---- status callbacks -----------------------------------------------------------------------------

StaminaLook staminaLook(std::int32_t stamina)
{
    StaminaLook look{};
    // Not clamped: 150 gives a fill of 1.5. The colour limits match the face bands, as 32 gives
    // 0.32 and is green, while 33 gives 0.33 and is already yellow.
    look.fill = static_cast<float>(stamina) / 100.0f;
    if (look.fill < 0.33f) {
        look.red = 96, look.green = 255, look.blue = 40;
    } else if (look.fill < 0.66f) {
        look.red = 255, look.green = 222, look.blue = 0;
    } else {
        look.red = 255, look.green = 44, look.blue = 44;
    }
    // Face 2 is never chosen; the top band goes straight to 3.
    if (stamina >= 0 && stamina <= 32)
        // NOLINTNEXTLINE(bugprone-branch-clone): the stamina bands in order; outside 0..100 shows face 0 as the lowest band does
        look.face = 0;
    else if (stamina >= 33 && stamina <= 65)
        look.face = 1;
    else if (stamina >= 66 && stamina <= 100)
        look.face = 3;
    else
        look.face = 0;
    return look;
}

// Steps of 25, with pattern 4 kept for 100 and above. 99 still gives 3, and negative values give
// 0.
std::int32_t heartPattern(std::int32_t heart)
{
    if (heart < 25)
        return 0;
    if (heart < 50)
        return 1;
    if (heart < 75)
        return 2;
    if (heart < 100)
        return 3;
    return 4;
}

std::int32_t layoutStaminaCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                   std::int32_t)
{
    // The player can be absent while a layout is updating, so this test guards the calls below.
    if (message != kTiMsgUpdate || player() == nullptr)
        return 0;
    const StaminaLook look = staminaLook(player()->GetStamina());
    if (TiPart* bar = tiFindPart(part, "sutamina_bar")) {
        tiSetPartGauge(bar, look.fill, 0.0f);
        // The look holds components of 0 to 255, while the part colour is set on a scale of 0 to
        // 1.
        tiSetPartColor(bar, look.red / 255.0f, look.green / 255.0f, look.blue / 255.0f);
    }
    tiSelectPattern(tiFindPart(part, "staminaface"), look.face);
    return 0;
}

std::int32_t layoutHeartCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                 std::int32_t)
{
    if (message != kTiMsgUpdate || player() == nullptr)
        return 0;
    const std::int32_t heart = player()->GetHeart();
    tiSelectPattern(tiFindPart(part, "heart_symbols"), heartPattern(heart));
    // The part's name is literally the percent sign; it is not a format.
    layoutSetNumber(tiFindPart(part, "%"), heart);
    return 0;
}

// Needs no player, since the amount comes from the money counter.
std::int32_t layoutMoneyCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                 std::int32_t)
{
    if (message != kTiMsgUpdate)
        return 0;
    TiPart* number = tiFindPart(part, "number");
    const std::int64_t amount = getMoneyCounter()->GetAmount();
    layoutSetNumber(number, amount);
    // Red marks a full wallet. White is set again in the other case, or the number would stay red
    // after money is spent.
    if (amount >= Wallet::kMax)
        tiSetPartColor(number, 1.0f, 0.0f, 0.0f);
    else
        tiSetPartColor(number, 1.0f, 1.0f, 1.0f);
    return 0;
}

std::int32_t layoutOmoiCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    if (message != kTiMsgUpdate || player() == nullptr)
        return 0;
    TiPart* number = tiFindPart(part, "omoi_number");
    const std::uint64_t omoi = player()->GetOmoi();
    layoutSetNumber(number, static_cast<std::int64_t>(omoi));
    // Hidden while there are none, and shown again once there are: a screen
    // that stays open while they rise (the shop's purchases) shows them.
    tiShowPartIf(number, omoi != 0);
    return 0;
}

// ---- item icons -------------------------------------------------------------------------------------

namespace {

// Items of kind 22 take their icon from the group of the ability they carry.
std::int32_t abilityIcon(std::int32_t ability)
{
    const std::uint16_t group = itemGetAbility(static_cast<std::uint32_t>(ability)).iconGroup;
    // Groups 1 to 4 become icons 5 to 8, and any other group falls back to 0.
    return group >= 1 && group <= 4 ? group + 4 : 0;
}

} // namespace

namespace {

// The icons both rules share; -1 for a type they treat apart.
std::int32_t sharedIcon(std::int32_t itemType, std::int32_t value)
{
    // The value matters for type 22 only. Real icons are 0 or more, which is why callers can test
    // for -1 by sign.
    switch (itemType) {
    case 4: return 0;
    case 21: return 1;
    case 22: return abilityIcon(value);
    case 23: return 2;
    case 24: return 3;
    case 25:
    case 26:
    case 27: return 4;
    default: return -1;
    }
}

} // namespace

std::int32_t itemIconNumber(std::int32_t itemType, std::int32_t value)
{
    if (const std::int32_t icon = sharedIcon(itemType, value); icon >= 0)
        return icon;
    if (itemType == 28)
        return 25;
    const auto threshold = static_cast<std::int32_t>(paramGetFloat(329));
    // Tested before the switch, so the special cases apply only to values at or above the tuning
    // parameter. Below it, 3 gives 11.
    if (value < threshold)
        return value + 8;
    switch (value) {
    case 17:
    // Counted from the threshold: were it 17, values 17 and 18 would give 26 and 27.
    case 18: return value - threshold + 26;
    case 19: return 9;
    case 20: return 13;
    case 21: return 17;
    case 22: return 21;
    default: return value + 8;
    }
}

// Coarser than itemIconNumber: types outside the shared table get 0 whatever their value, and type
// 28 gets 9 instead of 25.
std::int32_t itemSetIconNumber(std::int32_t itemType, std::int32_t value)
{
    if (const std::int32_t icon = sharedIcon(itemType, value); icon >= 0)
        return icon;
    return itemType == 28 ? 9 : 0;
}

std::int32_t itemDefIconNumber(const ItemDefinition* definition)
{
    if (definition == nullptr)
        return 0;
    // Caught here because itemIconNumber would answer 25 for this kind.
    if (definition->kind == 28)
        return 9;
    return itemIconNumber(definition->kind, definition->defaultAbility);
}

std::int32_t devilIconPattern(std::int32_t id)
{
    // Ids 19, 20, 21 and 22 give 0, 4, 8 and 12; any other id is shifted down by one, so 5 gives
    // 4.
    if (id >= 19 && id <= 22)
        return (id - 19) * 4;
    return id - 1;
}

// ---- resident sprites ---------------------------------------------------------------------------------

namespace {

// Gives null both for an index outside 0 to 3 and for a texture that cannot be drawn yet, so the
// two draw functions need a single test.
GptTexture* residentTexture(std::int32_t index)
{
    if (index < 0 || index > 3)
        return nullptr;
    GptTexture* texture = bootGetOnMemoryTexture(index);
    return gptTextureIsDrawable(texture) ? texture : nullptr;
}

} // namespace

void drawResidentSprite(std::int32_t texture, float sourceX, float sourceY, float sourceWidth, float sourceHeight,
                        float x, float y, float width, float height)
{
    // The rectangle call takes the destination first and the source second, the reverse of this
    // function's own order.
    if (GptTexture* resident = residentTexture(texture))
        drawTexturedRect(x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, 255, 255, 255, 255,
                         resident);
}

// Unlike drawResidentSprite, both rectangles are given by two corners instead of origin and size,
// and the caller supplies the colour and alpha.
void drawResidentSpriteEx(std::int32_t texture, float sourceX0, float sourceY0, float sourceX1, float sourceY1,
                          float x0, float y0, float x1, float y1, float red, float green, float blue, float alpha)
{
    if (GptTexture* resident = residentTexture(texture))
        drawTexturedRectF(x0, y0, x1, y1, sourceX0, sourceY0, sourceX1, sourceY1, red, green, blue, alpha,
                          resident);
}
