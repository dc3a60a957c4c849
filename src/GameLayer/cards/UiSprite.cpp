/*
 * Draws a card face, or the card's back while the picture is not ready, from settings stored in a
 * UiSprite. The setters only record values; uiSpriteDraw does the work on each call. It measures
 * the picture, has gather collect the numbers of the card or unit into a FaceInfo, then lets Face
 * add frame, details and badges over the picture. Face takes its cells from one parts sheet, with
 * u and v in texels. Outside the sprite itself, the shine hook is the only state kept between
 * calls.
 */
#include "GameLayer/cards/UiSprite.h"

#include <cstdio>

#include "GameLayer/cards/BatUnit.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

// While this is null, uiSpriteDraw calls VxQueueCardShine.
UiSpriteShineFn g_shine = nullptr;

// Marks a skill with no value to print: standardView prints only values below 9999, so a plain
// card shows the icon alone.
constexpr std::int32_t kNoSkillValue = 9999;
// The picture occupies the top of its texture; the name strip lies below it.
constexpr float kPictureBottom = 0.62807f;

// The values index kRanges in uiSpriteDraw and are returned by uiSpriteSizeClass, so their order
// matters.
enum SizeClass : std::int32_t { kSmall = 0, kMedium = 1, kBig = 2 };

// What one draw shows, gathered once.
struct FaceInfo {
    const std::uint8_t* card;
    // race and aura are one less than the database gives, because they are multiplied straight
    // into sheet positions.
    std::int32_t race, type, aura, level, rarity, foil;
    std::int32_t fusion, hp, intel, atk, mana, range;
    std::int32_t ability, abilityFirst, abilitySecond;
    std::int32_t skillId[4];
    std::int32_t skillValue[4];
    float s;                  // sprite width over the picture texture's width
    std::int32_t size;
};

// Race, type, aura, level, rarity and foil come from the card even for a unit; the other numbers
// come from the unit when there is one. Fields not set stay 0, so a plain card has no fusion
// counters.
FaceInfo gather(const UiSprite* sprite, float pictureWidth)
{
    FaceInfo info{};
    const BattleUnit* unit = nullptr;
    if (sprite->contentKind == kUiSpriteUnit) {
        unit = static_cast<const BattleUnit*>(sprite->content);
        info.card = batGetUnitCard(unit);
    } else {
        info.card = static_cast<const std::uint8_t*>(sprite->content);
    }
    const std::uint8_t* card = info.card;
    info.race = dbGetCardRootRace(card) - 1;
    info.type = dbGetCardRootType(card);
    info.aura = dbGetCardRootAura(card) - 1;
    info.level = dbGetCardRootLevel(card);
    info.rarity = dbGetCardRootRare(card);
    info.foil = dbGetCardRootDisplayValue(card);
    if (unit != nullptr) {
        info.fusion = batGetUnitFusionCount(unit);
        info.hp = batGetUnitHp(unit);
        info.intel = batGetUnitInt(unit);
        info.atk = batGetUnitAtk(unit);
        info.mana = batGetUnitMana(unit);
        info.range = batGetUnitRange(unit);
        for (int i = 0; i < 4; ++i) {
            info.skillId[i] = batGetUnitSkillType(unit, i);
            info.skillValue[i] = batGetUnitSkillValue(unit, i);
        }
    } else {
        info.hp = dbGetCardRootHp(card);
        info.intel = dbGetCardRootInt(card);
        info.atk = dbGetCardRootAtk(card);
        info.mana = dbGetCardRootMana(card);
        info.range = dbGetCardRootRange(card);
        for (int i = 0; i < 4; ++i) {
            info.skillId[i] = static_cast<std::int32_t>(dbGetCardRootSkillId(card, i));
            info.skillValue[i] = kNoSkillValue;
        }
    }
    // -1 means no ability to show. Without the flag abilityFirst and abilitySecond both stay 0, so
    // standardView does not dim.
    info.ability = -1;
    if (sprite->flags & kUiSpriteAbility)
        info.ability = batGetCardAbilityInfo(card, &info.abilityFirst, &info.abilitySecond);
    info.s = pictureWidth > 0.0f ? sprite->w / pictureWidth : 0.0f;
    // The big flag decides alone; otherwise the scale does. A picture 128 wide drawn 80 wide gives
    // 0.625, medium, and drawn 64 wide gives 0.5, small.
    info.size = (sprite->flags & kUiSpriteBig) ? kBig : (info.s >= 0.6f ? kMedium : kSmall);
    return info;
}

// Where the standard view of a big (0) and a medium (1) face puts its range
// icon, ability panel and numbers: places relative to the corner, scaled by
// s; digit strips start at u 0 of their row, Int shares the Hp strip.
struct NumberLayout {
    float digit;                       // cell size of the digits
    float rangeAt[2], rangeSize;
    float panelU, panelV, panelW, panelH, panelAt[2]; // the ability panel: u = aura x w + panelU
    float manaRow, manaAt[2];
    float atkRow, atkAt[2];
    float hpRow, hpAt[2], intAt[2];
    float abilityRow, abilityAt[2];
};
// For aura 2 the ability panel starts at u 2 * 80 + 704 = 864 on a big face and at 2 * 48 + 512 =
// 608 on a medium one.
constexpr NumberLayout kNumberLayouts[2] = {
    {32, {96, 24}, 32, 704, 592, 80, 64, {35, 250}, 64, {32, 16}, 128, {48, 326}, 0, {128, 326}, {215, 326}, 192, {70, 272}},
    {16, {40, 8}, 24, 512, 624, 48, 32, {13, 125}, 96, {16, 8}, 160, {24, 164}, 32, {64, 164}, {107, 164}, 224, {35, 136}},
};

// Drawing on one sprite: cells of the card parts sheet at places relative to
// the sprite's corner, and centred numbers from digit strips of the sheet.
class Face {
public:
    // Keeps references to the sprite and the info, so both must outlive the Face; uiSpriteDraw
    // uses all three within one call.
    Face(const UiSprite* sprite, const FaceInfo& info) : sprite_(*sprite), info_(info), parts_(sysCardPartsSheet())
    {
        colour_[0] = sprite->r;
        colour_[1] = sprite->g;
        colour_[2] = sprite->b;
        colour_[3] = sprite->a;
    }

    // A cell of the parts sheet at screen (x, y) with size (w, h), in the given colour (default: the sprite's).
    void cell(float u, float v, float cw, float ch, float x, float y, float w, float h, const float* colour = nullptr) const
    {
        const float* c = colour != nullptr ? colour : colour_;
        sysDrawTexels(parts_, x, y, x + w, y + h, u, v, u + cw, v + ch, sprite_.z, c[0], c[1], c[2], c[3]);
    }
    // The same at a place and size relative to the corner, scaled by s.
    void scaledCell(float u, float v, float cw, float ch, float px, float py, float w, float h,
                    const float* colour = nullptr) const
    {
        // Place and size both scale: a cell of 32 placed at 12 covers 6 to 22 when s is 0.5.
        const float s = info_.s;
        cell(u, v, cw, ch, sprite_.x + px * s, sprite_.y + py * s, w * s, h * s, colour);
    }
    // "%d" centred on (x, y) from the strip whose '0' is (u, v, cw, ch).
    void number(std::int32_t value, float u, float v, float cw, float ch, float x, float y, float scale, float spacing,
                const float* colour = nullptr) const
    {
        const float* c = colour != nullptr ? colour : colour_;
        SysNumText label;
        sysNumTextInit(&label, parts_);
        sysNumTextSetCell(&label, static_cast<std::int32_t>(u), static_cast<std::int32_t>(v),
                          static_cast<std::int32_t>(cw), static_cast<std::int32_t>(ch));
        sysNumTextSetPos(&label, x, y, sprite_.z);
        sysNumTextSetScale(&label, scale);
        sysNumTextSetSpacing(&label, spacing);
        sysNumTextSetAlign(&label, kSysNumTextCentre);
        sysNumTextSetColor(&label, c[0], c[1], c[2]);
        sysNumTextSetAlpha(&label, c[3]);
        sysNumTextDrawInt(&label, value);
    }

    void frameStripAndLevel() const;
    void standardView() const;
    void stickView(std::int32_t view) const;
    void fusionCounters() const;
    void badges() const;

private:
    const UiSprite& sprite_;
    const FaceInfo& info_;
    GptTexture* parts_;
    float colour_[4];
};

void Face::frameStripAndLevel() const
{
    // Frame cells lie side by side by aura: aura 2 is at u 512 for a big face and at u 256 for the
    // others.
    const bool big = info_.size == kBig;
    const float x = sprite_.x, y = sprite_.y, s = info_.s;
    if (big)
        cell(static_cast<float>(info_.aura) * 256, 664, 256, 358, x, y, sprite_.w, sprite_.h);
    else
        cell(static_cast<float>(info_.aura) * 128, 480, 128, 179, x, y, sprite_.w, sprite_.h);
    // Types 3 and 4 are the ones whose Int is shown; each has its own small cell near that number.
    if (info_.type == 3 || info_.type == 4) {
        if (big)
            scaledCell(info_.type == 3 ? 646 : 584, 599, 51, 19, 190, 306, 51, 19);
        else
            scaledCell(info_.type == 3 ? 547 : 515, 612, 27, 10, 94, 153, 27, 10);
    }
    // The name strip is the lower part of the picture texture.
    if (big)
        sysDrawUV(sprite_.texture, x, y + 64 * s, x + 40 * s, y + 275 * s - 1, 0, 0.62982f, 0.15625f, 0.99825f,
                  sprite_.z, colour_[0], colour_[1], colour_[2], colour_[3]);
    else
        sysDrawUV(sprite_.texture, x, y + 32 * s, x + 20 * s, y + 136 * s - 1, 0, 0.63509f, 0.15625f, 0.99649f,
                  sprite_.z, colour_[0], colour_[1], colour_[2], colour_[3]);
    // Level 1 has no marks. Level 3 takes its first cell at u 64 and the rest at u 32; level 0
    // differs by its second cell.
    if (info_.level != 1) {
        const float markA = info_.level == 3 ? 64.0f : 32.0f;
        const bool levelZero = info_.level == 0;
        const float bu = levelZero ? 324.0f : 44.0f, bv = levelZero ? 0.0f : 320.0f;
        if (big) {
            scaledCell(markA, 0, 32, 32, 12, 240, 32, 32);
            scaledCell(bu, bv, 24, 32, 0, 240, 24, 32);
        } else {
            // The same sheet cells as on a big face, with places and sizes halved.
            scaledCell(markA, 0, 32, 32, 6, 120, 16, 16);
            scaledCell(bu, bv, 24, 32, 0, 120, 12, 16);
        }
    }
}

void Face::standardView() const
{
    const float x = sprite_.x, y = sprite_.y, w = sprite_.w, h = sprite_.h, s = info_.s;
    // t scales places measured on a face 256 wide, whatever the texture's width, while s is
    // relative to the texture. At w 128, t is 0.5 and the race cell becomes 72 by 26.
    const float t = w / 256.0f;
    const float race = static_cast<float>(info_.race), aura = static_cast<float>(info_.aura);
    cell(880, race * 64 + 8, 144, 52, x + w - 144 * t, y, 144 * t, 52 * t);
    cell(static_cast<float>(info_.type) * 64 + 450, 530, 62, 62, x + 60 * t, y - 4 * t, 64 * t, 64 * t);
    if (!(sprite_.flags & kUiSpriteNoSkills)) {
        // Moves on only after a drawn skill, so the icons close up where a slot is empty.
        float rowY = y + 48 * t;
        for (int i = 0; i < 4; ++i) {
            // Ids count from 1 and fill the sheet in rows of six: id 8 is column 1, row 1, so u is
            // 80 + 348 = 428 and v is 64 + 2 = 66.
            const std::int32_t n = info_.skillId[i];
            if (n == 0)
                continue;
            // NOLINTNEXTLINE(bugprone-integer-division): the cell of a six-column sheet
            cell(static_cast<float>((n - 1) % 6 * 80 + 348), static_cast<float>((n - 1) / 6 * 64 + 2), 76, 62,
                 x + w - 76 * t, rowY, 76 * t, 62 * t);
            if (info_.skillValue[i] < kNoSkillValue) {
                SysNumText label;
                sysNumTextInit(&label, parts_);
                // Only a big face uses the 32-pixel digits; s scales either set.
                if (info_.size == kBig)
                    sysNumTextSetCell(&label, 0, 0, 32, 32);
                else
                    sysNumTextSetCell(&label, 0, 32, 16, 16);
                sysNumTextSetPos(&label, x + w - 28 * t, rowY + 22 * t, sprite_.z);
                sysNumTextSetScale(&label, s);
                sysNumTextSetAlign(&label, kSysNumTextRight);
                sysNumTextSetColor(&label, colour_[0], colour_[1], colour_[2]);
                sysNumTextSetAlpha(&label, colour_[3]);
                sysNumTextDrawInt(&label, info_.skillValue[i]);
            }
            rowY += 62 * t;
        }
    }

    // When the second value is below the first, the ability is drawn with red and green at a
    // quarter and blue at half, alpha unchanged.
    const bool dimmed = info_.abilitySecond < info_.abilityFirst;
    const float dim[4] = {colour_[0] / 4, colour_[1] / 4, colour_[2] / 2, colour_[3]};
    const float* abilityColour = dimmed ? dim : colour_;
    const bool typed = info_.type == 3 || info_.type == 4;
    const float range = static_cast<float>(info_.range);
    // A small face keeps its digits and range icon at a fixed size whatever s is, and leaves out
    // mana and the ability. Its numbers are placed from the bottom edge, 9 units up.
    if (info_.size == kSmall) {
        // A range of 1 shows no icon; range 2 uses the cell at u 32.
        if (info_.range > 1)
            cell(range * 16, 288, 16, 16, x + 40 * s, y + 8 * s, 16, 16);
        number(info_.atk, 2, 181, 8, 8, x + 24 * s, y + h - 9, 1.0f, 0.75f);
        number(info_.hp, 2, 53, 8, 8, x + 64 * s, y + h - 9, 1.0f, 0.75f);
        if (typed)
            number(info_.intel, 2, 53, 8, 8, x + 107 * s, y + h - 9, 1.0f, 0.75f);
    } else {
        // Big and medium faces differ only in their cells and places (scaled by s from the corner).
        const NumberLayout& k = kNumberLayouts[info_.size == kBig ? 0 : 1];
        if (info_.range > 1)
            scaledCell(range * 32, 256, 32, 32, k.rangeAt[0], k.rangeAt[1], k.rangeSize, k.rangeSize);
        // Drawn before the numbers, so the ability figure comes on top of its panel.
        if (info_.ability >= 0)
            scaledCell(aura * k.panelW + k.panelU, k.panelV, k.panelW, k.panelH, k.panelAt[0], k.panelAt[1], k.panelW,
                       k.panelH, abilityColour);
        // row is the v of the digit strip, and at a place relative to the corner before scaling.
        auto figure = [&](std::int32_t value, float row, const float* at, float spacing, const float* colour) {
            number(value, 0, row, k.digit, k.digit, x + at[0] * s, y + at[1] * s, s, spacing, colour);
        };
        figure(info_.mana, k.manaRow, k.manaAt, 0.75f, nullptr);
        figure(info_.atk, k.atkRow, k.atkAt, 0.75f, nullptr);
        figure(info_.hp, k.hpRow, k.hpAt, 0.75f, nullptr);
        if (typed)
            figure(info_.intel, k.hpRow, k.intAt, 0.75f, nullptr);
        if (info_.ability >= 0)
            figure(info_.ability, k.abilityRow, k.abilityAt, 0.625f, abilityColour);
    }
    // Only this view shows the counters; stickView leaves them out.
    fusionCounters();
}

// Replaces the details with one enlarged readout, sized from the sprite's width and height and not
// from s.
void Face::stickView(std::int32_t view) const
{
    const float x = sprite_.x, y = sprite_.y, w = sprite_.w, h = sprite_.h;
    const float aura = static_cast<float>(info_.aura);
    if (view == kUiViewPanel) {
        // The cell is stretched to the full width and keeps its shape: a width of 72 gives a
        // height of 26.
        cell(880, static_cast<float>(info_.race) * 64 + 8, 144, 52, x, y + 0.3f * h, w, w * 52 / 144);
        cell(static_cast<float>(info_.type) * 64 + 450, 530, 62, 62, x + w / 2 - 0.15f * h, y + h / 2, 0.3f * h, 0.3f * h);
        if (info_.range > 1)
            cell(static_cast<float>(info_.range) * 32, 256, 32, 32, x + w / 2, y + 0.55f * h, h / 4, h / 4);
        return;
    }
    const bool typed = info_.type == 3 || info_.type == 4;
    // For a type without Int no details are drawn at all; there is no return to the standard view.
    if (view == kUiViewInt && !typed)
        return;
    // c and e are the panel's size in the 82 by 53 shape of its cell, and k is one texel on
    // screen. A sprite 164 wide gives c 123, e 79.5 and k 1.5.
    const float c = 0.75f * w, e = c * 53 / 82, k = c / 82;
    // Starting 0.45 of c left of the centre, not half, sets the panel slightly to the right: 6.15
    // units when c is 123.
    const float ex = x + w / 2 - 0.45f * c, ey = y + h / 2 - e / 2;
    switch (view) {
    case kUiViewAtk:
        cell(aura * 256, 969, 82, 53, ex, ey, c, e);
        number(info_.atk, 0, 128, 32, 32, ex + 48 * k, ey + 20 * k, k, 0.75f);
        break;
    case kUiViewHp:
        cell(aura * 256 + 87, 969, 82, 53, ex, ey, c, e);
        number(info_.hp, 0, 0, 32, 32, ex + 41 * k, ey + 20 * k, k, 0.75f);
        break;
    // The Int view: the panel has already returned, and uiSpriteDraw sends the standard view
    // elsewhere. The test above leaves only types 3 and 4, so one comparison picks the small cell.
    default:
        cell(aura * 256 + 173, 969, 82, 53, ex, ey, c, e);
        cell(info_.type == 3 ? 646 : 584, 599, 51, 19, ex + 16 * k, ey + 1 * k, 51 * k, 19 * k);
        number(info_.intel, 0, 0, 32, 32, ex + 41 * k, ey + 20 * k, k, 0.75f);
        break;
    }
}

void Face::fusionCounters() const
{
    const float s = info_.s;
    // Size and spacing do not scale with s. Counters are 20 high and 18 apart, so three of them
    // cover 56 units, each overlapping the one before by 2.
    for (std::int32_t i = 0; i < info_.fusion; ++i) {
        const float fi = static_cast<float>(i);
        if (info_.size == kBig)
            cell(86, 326, 20, 20, sprite_.x + 4 * s, sprite_.y + 18 * s + 18 * fi, 20, 20);
        else
            cell(86, 326, 20, 20, sprite_.x + 2 * s, sprite_.y + 2 * s + 18 * fi, 20, 20);
    }
}

void Face::badges() const
{
    if (sprite_.flags & kUiSpriteBanner) {
        // The card's own status record (each card record has one, by index).
        const CardStatus* status = dbGetCardStatus(dbGetCardRootIndexOf(info_.card));
        // The banner spans the full width at 4 to 1, starting three quarters down: on a sprite of
        // 256 by 358 it begins at 268.5 and is 64 high.
        if (dbGetCardStatusByte(status, 1) != 0)
            cell(768, 528, 256, 64, sprite_.x, sprite_.y + 0.75f * sprite_.h, sprite_.w, sprite_.w / 4);
    }
    // Drawn at three quarters of its 48 by 84 cell and at a fixed offset, however large the sprite
    // is.
    if ((sprite_.flags & kUiSpriteBonusMark) && dbSumFiveValues(info_.card) != 0)
        cell(8, 390, 48, 84, sprite_.x + 14.4f, sprite_.y + 15.75f, 36, 63);
}

GptTexture* backOf(const UiSprite* sprite)
{
    VxMainWork* work = VxMainGetWork();
    // Without the work there is no back, and uiSpriteDrawSimple then draws nothing.
    if (work == nullptr)
        return nullptr;
    return work->textures[(sprite->flags & kUiSpriteBig) ? kVxBigBackSlot : kVxSmallBackSlot];
}

// 0 stands for a picture that is not ready, so callers get the readiness test and the divisor of
// the scale in one value.
float pictureWidth(const UiSprite* sprite)
{
    if (!sysTextureReady(sprite->texture, false))
        return 0.0f;
    std::uint32_t width = 0, height = 0;
    wndGraphics().textureSize(sprite->texture, &width, &height);
    return static_cast<float>(width);
}

} // namespace

void uiSpriteInit(UiSprite* sprite)
{
    *sprite = UiSprite{};
    // The neutral tint: cells and picture keep their own colours at full strength.
    sprite->r = sprite->g = sprite->b = sprite->a = 1.0f;
}

void uiSpriteSetPos(UiSprite* sprite, float x, float y, float z)
{
    sprite->x = x;
    sprite->y = y;
    sprite->z = z;
}

void uiSpriteSetSize(UiSprite* sprite, float w, float h)
{
    sprite->w = w;
    sprite->h = h;
}

void uiSpriteSetColor(UiSprite* sprite, float r, float g, float b)
{
    sprite->r = r;
    sprite->g = g;
    sprite->b = b;
}

void uiSpriteSetAlpha(UiSprite* sprite, float a) { sprite->a = a; }
void uiSpriteOrFlags(UiSprite* sprite, std::uint32_t bits) { sprite->flags |= bits; }

void uiSpriteSetBigTexture(UiSprite* sprite, GptTexture* texture)
{
    sprite->texture = texture;
    // The flag must follow the texture, since gather, the name strip and backOf all rely on it.
    sprite->flags |= kUiSpriteBig;
}

void uiSpriteSetTexture(UiSprite* sprite, GptTexture* texture)
{
    sprite->texture = texture;
    sprite->flags &= ~kUiSpriteBig;
}

// Stores only the pointer, so the record must stay valid for as long as the sprite is drawn. Kind
// and content are set together because gather casts content by its kind.
void uiSpriteSetCard(UiSprite* sprite, const std::uint8_t* card)
{
    sprite->contentKind = kUiSpriteCard;
    sprite->content = card;
}

const std::uint8_t* uiSpriteSetCardId(UiSprite* sprite, std::uint32_t cardId)
{
    const std::uint8_t* card = dbGetCardRootById(cardId);
    // A null from the lookup is stored as it is; uiSpriteDraw then draws nothing once the picture
    // is ready.
    uiSpriteSetCard(sprite, card);
    return card;
}

// The unit is read again at each draw, so changes to its numbers show without another call.
void uiSpriteSetUnit(UiSprite* sprite, const BattleUnit* unit)
{
    sprite->contentKind = kUiSpriteUnit;
    sprite->content = unit;
}

// Returns the old hook so that a caller can put it back.
UiSpriteShineFn uiSpriteSetShineFn(UiSpriteShineFn fn)
{
    UiSpriteShineFn previous = g_shine;
    g_shine = fn;
    return previous;
}

std::int32_t uiSpriteSizeClass(const UiSprite* sprite)
{
    const float width = pictureWidth(sprite);
    if (width <= 0.0f)
        return -1;
    // The same rule as in gather, including the 0.6. The two must stay in step, or the answer
    // would differ from the face that is drawn.
    if (sprite->flags & kUiSpriteBig)
        return kBig;
    return sprite->w / width >= 0.6f ? kMedium : kSmall;
}

std::int32_t uiSpriteStickView(float stickX, float stickY)
{
    // The order of the tests settles diagonals: (-0.9, -0.9) gives the panel and (-0.9, 0.9) gives
    // Atk. A value of exactly 0.75 still counts as standard.
    if (stickY < -0.75f)
        return kUiViewPanel;
    if (stickX < -0.75f)
        return kUiViewAtk;
    if (stickY > 0.75f)
        return kUiViewHp;
    if (stickX > 0.75f)
        return kUiViewInt;
    return kUiViewStandard;
}

void uiSpriteDrawSimple(const UiSprite* sprite, float offset)
{
    GptTexture* back = backOf(sprite);
    if (back == nullptr)
        return;
    // offset shifts both axes and leaves the size alone.
    sysDrawUV(back, sprite->x + offset, sprite->y + offset, sprite->x + offset + sprite->w,
              sprite->y + offset + sprite->h, 0, 0, 1, 1, sprite->z, sprite->r, sprite->g, sprite->b, sprite->a);
}

void uiSpriteDraw(const UiSprite* sprite)
{
    if (sprite == nullptr)
        return;
    const float width = pictureWidth(sprite);
    // Comes before the content test, so a sprite with no content still shows its back while the
    // picture is not ready.
    if (width <= 0.0f) {
        uiSpriteDrawSimple(sprite, 0.0f);
        return;
    }
    if ((sprite->contentKind != kUiSpriteCard && sprite->contentKind != kUiSpriteUnit) || sprite->content == nullptr)
        return;
    const FaceInfo info = gather(sprite, width);
    const Face face(sprite, info);
    sysDrawUV(sprite->texture, sprite->x, sprite->y, sprite->x + sprite->w, sprite->y + sprite->h, 0, 0, 1,
              kPictureBottom, sprite->z, sprite->r, sprite->g, sprite->b, sprite->a);
    if (!(sprite->flags & kUiSpriteNoShine) && (info.foil == 1 || info.foil == 2)) {
        static constexpr float kRanges[2][3][2] = {{{2, 4}, {4, 8}, {5, 10}}, {{1, 2}, {2, 4}, {3, 6}}};
        // Foil 1 reads the second row and foil 2 the first: a big face with foil 1 gets 3 and 6, a
        // small one with foil 2 gets 2 and 4.
        const std::int32_t pair = info.foil == 1 ? 1 : 0;
        const float* range = kRanges[pair][info.size];
        (g_shine != nullptr ? g_shine : VxQueueCardShine)(pair, range[0], range[1]);
    }
    if (!(sprite->flags & kUiSpriteNoFrame))
        face.frameStripAndLevel();
    if (!(sprite->flags & kUiSpriteNoDetails)) {
        std::int32_t view = kUiViewStandard;
        // With the flag set the pad is not read and the view stays standard.
        if (!(sprite->flags & kUiSpriteStandardView)) {
            const VxPadState* pad = VxPad_Get(0);
            view = uiSpriteStickView(VxPad_GetStick(pad, 0, 0), VxPad_GetStick(pad, 0, 1));
        }
        if (view == kUiViewStandard)
            face.standardView();
        else
            face.stickView(view);
    }
    // Stands outside the frame and detail tests, so the banner and the bonus mark depend on their
    // own flags and still show when those are off.
    face.badges();
}
