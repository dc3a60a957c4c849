/*
 * Turns a card or a battlefield unit into the contents of three tabbed panels and draws the small
 * grids that show where an ability reaches. Callers first reduce their source to a VxCardInfo, so
 * the fill functions work the same for both; card 0 in it means nothing to show and hides the
 * panel. VxCardPanelShow chooses the visible tab root, and VxCardPanelFill writes the texts,
 * numbers and images of that tab. The range grids are not layout parts but are drawn directly over
 * the ability panel.
 */
#include "GameLayer/cards/CardGallery/VxCardPanel.h"

#include <cstdio>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/WndGraphics.h"

// An ability's target index selects the entry, so the order is fixed. Each holds the 3 x 3 cells
// by row, then a flag per row and a flag per column for a line through it. Entries 12 and 18 mark
// the same middle row, but 18 adds the line across it; 20 and 23 both mark all nine cells, and
// only 20 has lines. Cell values 0 to 3 choose a picture from kCellTexels.
const VxAbilityRangePattern AbilityRangePatterns[kVxAbilityRangePatterns] = {
    {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}, {0, 0, 0}}, // 0
    {{{0, 0, 0}, {0, 0, 1}, {0, 0, 0}}, {0, 0, 0}, {0, 0, 0}},
    {{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {0, 0, 0}, {0, 0, 0}},
    {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, 0}, {0, 0, 0}},
    {{{0, 0, 0}, {1, 0, 1}, {0, 0, 0}}, {0, 0, 0}, {0, 0, 0}},
    {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 0, 0}, {0, 0, 1}}, // 5
    {{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, {0, 0, 0}, {0, 1, 0}},
    {{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {0, 0, 0}, {1, 0, 0}},
    {{{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, {0, 0, 0}, {1, 0, 1}},
    {{{0, 1, 1}, {0, 1, 1}, {0, 1, 1}}, {0, 0, 0}, {0, 1, 1}},
    {{{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {0, 0, 0}, {1, 1, 0}}, // 10
    {{{1, 1, 1}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}, {0, 0, 0}},
    {{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}}, {0, 0, 0}, {0, 0, 0}},
    {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 0}},
    {{{1, 1, 1}, {0, 0, 0}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 0}},
    {{{1, 1, 1}, {1, 1, 1}, {0, 0, 0}}, {0, 0, 0}, {0, 0, 0}}, // 15
    {{{0, 0, 0}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 0}},
    {{{1, 1, 1}, {1, 0, 1}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 0}},
    {{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}}, {0, 1, 0}, {0, 0, 0}},
    {{{1, 1, 1}, {0, 0, 0}, {1, 1, 1}}, {1, 0, 1}, {0, 0, 0}},
    {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {1, 1, 1}, {0, 0, 0}}, // 20
    {{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {0, 0, 0}, {0, 0, 0}},
    {{{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}, {0, 0, 0}, {0, 0, 0}},
    {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 0}},
};

namespace {

constexpr std::uint32_t kTargetsMarkedCell = 0x400;

// Texel rectangles of the window skin sheet: left, top, right, bottom.
struct Texels {
    // Edges, not sizes: the first cell, 454 to 486, is 32 texels wide. The cells and lines are
    // drawn at exactly their texel size, so changing a rectangle means changing the numbers in
    // VxDrawAbilityRange too.
    float left, top, right, bottom;
};
constexpr Texels kCellTexels[4] = {
    {454, 168, 486, 200}, {489, 168, 521, 200}, {707, 168, 739, 200}, {672, 168, 704, 200}};
constexpr Texels kRowLine = {560, 172, 670, 196};
constexpr Texels kColumnLine = {612, 210, 636, 320};
constexpr Texels kUnitMark = {523, 168, 555, 200};
constexpr Texels kMark21 = {492, 212, 536, 240};
constexpr Texels kMark22 = {544, 211, 611, 240};

constexpr const char* kWindowFrames[4] = {"WindowRed", "WindowYellow", "WindowGreen", "WindowBlue"};
constexpr float kAbilityRangeX = 385.0f;
// One grid per ability slot, 108 units apart, measured in the ability panel's own coordinates.
constexpr float kAbilityRangeY[3] = {21.0f, 129.0f, 237.0f};

void drawPiece(const Texels& t, float x, float y, float width, float height, float alpha)
{
    sysDrawTexels(sysPlateSheet(), x, y, x + width, y + height, t.left, t.top, t.right, t.bottom, 0.0f, 1.0f, 1.0f,
                  1.0f, alpha);
}

// Database texts may be missing, and a null passed to a %s format is undefined behaviour.
const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// The panel root of that name: the node itself or a part below it.
TiPart* panelRoot(TiPart* panel, const char* name)
{
    return tiPartNameIs(panel, name) ? panel : tiFindPart(panel, name);
}

void setText(TiPart* panel, const char* name, const char* text, std::int32_t textBox)
{
    tiSetPartText(tiFindPart(panel, name), text, textBox);
}

void setNumber(TiPart* panel, const char* name, std::int32_t value)
{
    // The number is passed as the low and high halves of a 64-bit value, so a negative one needs
    // its sign carried upwards: -3 becomes 0xFFFFFFFD with 0xFFFFFFFF above it.
    tiSetPartNumber(tiFindPart(panel, name), static_cast<std::uint32_t>(value), value < 0 ? 0xFFFFFFFFu : 0u);
}

// Image n - 1 of the part; none for n below 1.
void selectImage(TiPart* part, std::int32_t n)
{
    if (n >= 1)
        tiSelectPattern(part, n - 1);
    else
        tiClearPattern(part);
}

// Null for card 0 or below, so a negative row is not turned into a huge unsigned index.
const std::uint8_t* cardOf(const VxCardInfo* info)
{
    return info != nullptr && info->card > 0 ? dbGetCardRootData(static_cast<std::uint32_t>(info->card)) : nullptr;
}

// Shows the panel root for a card; hides it and answers null without one.
TiPart* openPanel(TiPart* panel, const char* rootName, const VxCardInfo* info)
{
    TiPart* root = panelRoot(panel, rootName);
    if (info == nullptr || info->card == 0) {
        tiHidePart(root);
        return nullptr;
    }
    tiShowPart(root);
    // Done here so that the frame colour is right whichever tab is being filled.
    VxCardPanelWindowColour(panel, info);
    return root;
}

} // namespace

void VxCardInfoFromCard(const std::uint8_t* card, VxCardInfo* info)
{
    if (info == nullptr)
        return;
    if (card == nullptr) {
        // Only this field is written for a missing card; the rest keep their old contents, so
        // readers must test card first.
        info->card = 0;
        return;
    }
    const std::int32_t row = dbGetCardRootIndexOf(card);
    info->card = row > 0 ? row : 0;
    info->type = dbGetCardRootType(card);
    info->race = dbGetCardRootRace(card);
    info->aura = dbGetCardRootAura(card);
    info->mana = dbGetCardRootMana(card);
    info->range = dbGetCardRootRange(card);
    info->atk = dbGetCardRootAtk(card);
    info->intel = dbGetCardRootInt(card);
    info->hp = dbGetCardRootHp(card);
    int packed = 0;
    // Cleared first because the loop below fills only as many entries as the card has skills.
    // Empty slots are squeezed out: skill ids 5, 0, 7, 0 become 5, 7, 0, 0.
    for (std::int32_t& skill : info->skills)
        skill = 0;
    for (int i = 0; i < 4; ++i)
        if (const std::uint32_t skill = dbGetCardRootSkillId(card, i); skill != 0)
            info->skills[packed++] = static_cast<std::int32_t>(skill);
}

// Name, type, race and aura come from the unit's card, while mana, range, attack, intelligence and
// hit points come from the unit, so the panel follows changes during a battle. Unlike the card
// version, skills keep their slots: 5, 0, 7, 0 stays as it is and leaves the second gift line
// empty.
void VxCardInfoFromUnit(const BattleUnit* unit, VxCardInfo* info)
{
    if (info == nullptr)
        return;
    const std::uint8_t* card = unit != nullptr ? batGetUnitCard(unit) : nullptr;
    if (unit == nullptr) {
        info->card = 0;
        return;
    }
    const std::int32_t row = dbGetCardRootIndexOf(card);
    info->card = row > 0 ? row : 0;
    info->type = dbGetCardRootType(card);
    info->race = dbGetCardRootRace(card);
    info->aura = dbGetCardRootAura(card);
    info->mana = batGetUnitMana(unit);
    info->range = batGetUnitRange(unit);
    info->atk = batGetUnitAtk(unit);
    info->intel = batGetUnitInt(unit);
    info->hp = batGetUnitHp(unit);
    for (int i = 0; i < 4; ++i)
        info->skills[i] = batGetUnitSkillType(unit, i);
}

void VxCardPanelWindowColour(TiPart* panel, const VxCardInfo* info)
{
    // An aura outside 1 to 4 leaves the frames as they were. Aura 1 selects the first name in
    // kWindowFrames, aura 4 the last.
    if (info == nullptr || info->aura < 1 || info->aura > 4)
        return;
    for (int i = 0; i < 4; ++i) {
        TiPart* frame = tiFindPart(panel, kWindowFrames[i]);
        if (i == info->aura - 1)
            tiShowPart(frame);
        else
            tiHidePart(frame);
    }
}

// Current figures are taken from info, while the name, rarity, bonus kind and aura image are read
// from the card record. Each value is written again on every call, because the same parts are
// reused for other cards.
void VxCardPanelStatus(TiPart* panel, const VxCardInfo* info, std::int32_t textBox)
{
    if (openPanel(panel, "Status", info) == nullptr)
        return;
    const std::uint8_t* card = cardOf(info);
    char name[256];
    std::snprintf(name, sizeof name, "No %d %s", info->card, orEmpty(dbGetCardRootName(card)));
    setText(panel, "NameText", name, textBox);
    setNumber(panel, "Hp", info->hp);
    setNumber(panel, "Mana", info->mana);
    setNumber(panel, "Atk", info->atk);
    setNumber(panel, "Range", info->range);
    selectImage(tiFindPart(panel, "Race"), info->race);
    selectImage(tiFindPart(panel, "Aura"), dbGetCardRootAura(card));
    selectImage(tiFindPart(panel, "State"), static_cast<std::int32_t>(dbGetCardRootBonusKind(card)));
    selectImage(tiFindPart(panel, "TypeText"), info->type);
    selectImage(tiFindPart(panel, "Type"), info->type);
    selectImage(tiFindPart(panel, "Rare"), dbGetCardRootRare(card));
    TiPart* intLabel = tiFindPart(panel, "Int");
    TiPart* mp = tiFindPart(panel, "Mp");
    // The starting choice for types the switch does not handle; types 1 and 2 clear it again and
    // also hide "Mp". Type 3 takes image 0 and type 4 image 1, and both show the intelligence
    // value in "Mp".
    tiSelectPattern(intLabel, 1);
    switch (info->type) {
    case 1:
    case 2:
        tiHidePart(mp);
        tiClearPattern(intLabel);
        break;
    case 3:
    case 4:
        tiShowPart(mp);
        tiSelectPattern(intLabel, info->type == 3 ? 0 : 1);
        setNumber(panel, "Mp", info->intel);
        break;
    default:
        break;
    }
    for (int i = 0; i < 4; ++i) {
        // Part names count from 1, the skills array from 0. The skill number picks both the image
        // (skill 5 shows image 4) and the text; 0 clears the image and empties the text.
        char giftName[24], textName[24];
        std::snprintf(giftName, sizeof giftName, "gift%d", i + 1);
        std::snprintf(textName, sizeof textName, "GiftText%d", i + 1);
        const std::int32_t skill = info->skills[i];
        selectImage(tiFindPart(panel, giftName), skill);
        setText(panel, textName, skill != 0 ? orEmpty(dbGetStrSystemFrom88(skill)) : "", textBox);
    }
}

void VxCardPanelAbility(TiPart* panel, const VxCardInfo* info, std::int32_t textBox)
{
    if (openPanel(panel, "Ability", info) == nullptr)
        return;
    const std::uint8_t* card = cardOf(info);
    for (int slot = 0; slot < 3; ++slot) {
        char partName[24];
        std::snprintf(partName, sizeof partName, "AbilityText%d", slot + 1);
        const std::uint8_t* ability = dbGetCardAbility(card, slot);
        if (ability == nullptr) {
            // An unused slot must be overwritten, or the text of the card shown before would stay.
            setText(panel, partName, " ", textBox);
            continue;
        }
        char kind[128] = "";
        const std::uint32_t kindNumber = dbGetAbilityKind(ability);
        // System string 100 is the common beginning and 101 to 103 are the kinds, so kind 2 joins
        // strings 100 and 102. For other kinds nothing is added after the cost.
        if (kindNumber >= 1 && kindNumber <= 3)
            std::snprintf(kind, sizeof kind, "%s%s", orEmpty(dbGetStrSystem(100)),
                          orEmpty(dbGetStrSystem(100 + static_cast<std::int32_t>(kindNumber))));
        char text[1024];
        // Name, cost with kind, and description go into one text part with #n between them. Text
        // longer than the buffer is cut off, not written past its end.
        std::snprintf(text, sizeof text, "%s#nMANA/%d %s#n%s", orEmpty(dbGetAbilityName(ability)),
                      static_cast<std::int32_t>(dbGetAbilityCost(ability)), kind, orEmpty(dbGetAbilityText(ability)));
        setText(panel, partName, text, textBox);
    }
}

// The description and illustrator come from the card's text record and the actor from its voice
// record, each found through an index in the card record.
void VxCardPanelArtist(TiPart* panel, const VxCardInfo* info, std::int32_t textBox)
{
    if (openPanel(panel, "artist", info) == nullptr)
        return;
    const std::uint8_t* card = cardOf(info);
    const std::uint8_t* text = dbGetCardTextData(dbGetCardRootTextIndex(card));
    const char* actor = dbGetCardVoiceActor(dbGetCardVoiceData(dbGetCardRootVoiceIndex(card)));
    setText(panel, "CardName", orEmpty(dbGetCardRootName(card)), textBox);
    setText(panel, "Setumei", orEmpty(dbGetCardTextDescription(text)), textBox);
    setText(panel, "VoiceName", actor != nullptr ? actor : " ", textBox);
    setText(panel, "Saltuka", orEmpty(dbGetCardTextIllustrator(text)), textBox);
}

// Changes only the visibility of the three roots; their contents are written separately by
// VxCardPanelFill. A tab number that matches none hides them all.
void VxCardPanelShow(TiLayout* layout, std::int32_t tab)
{
    static constexpr const char* kRoots[kVxTabCount] = {"Status", "Ability", "artist"};
    for (std::int32_t i = 0; i < kVxTabCount; ++i) {
        TiPart* root = tiFindLayoutPart(layout, kRoots[i]);
        if (i == tab)
            tiShowPart(root);
        else
            tiHidePart(root);
    }
}

void VxCardPanelFill(TiPart* panel, const VxCardInfo* info, std::int32_t tab, std::int32_t textBox)
{
    switch (tab) {
    case kVxTabStatus: VxCardPanelStatus(panel, info, textBox); break;
    case kVxTabAbility: VxCardPanelAbility(panel, info, textBox); break;
    case kVxTabArtist: VxCardPanelArtist(panel, info, textBox); break;
    default: break;
    }
}

// Draws the grid with its top left corner at x, y in the current world matrix. Abilities without
// the target flag, or with an index beyond the table, draw nothing.
void VxDrawAbilityRange(const std::uint8_t* ability, float x, float y, float alpha)
{
    if (ability == nullptr || (dbGetAbilityTargetFlags(ability) & kTargetsMarkedCell) == 0)
        return;
    const std::uint32_t index = dbGetAbilityTargetIndex(ability);
    if (index >= static_cast<std::uint32_t>(kVxAbilityRangePatterns))
        return;
    const VxAbilityRangePattern& pattern = AbilityRangePatterns[index];
    wndGraphics().setPrimShader(0);
    for (int row = 0; row < 3; ++row) {
        // Cells are 32 units apart, so row 1, column 2 lands at x + 64, y + 32. The mask keeps the
        // value within the four cell pictures.
        for (int column = 0; column < 3; ++column)
            drawPiece(kCellTexels[pattern.cells[row][column] & 3], x + 32.0f * static_cast<float>(column),
                      y + 32.0f * static_cast<float>(row), 32.0f, 32.0f, alpha);
        // The line is 24 high in a 32 high row, hence the offset of 4, and its 110 units stick out
        // 7 on either side of the 96 wide grid.
        if (pattern.rowLines[row] != 0)
            drawPiece(kRowLine, x - 7.0f, y + 32.0f * static_cast<float>(row) + 4.0f, 110.0f, 24.0f, alpha);
        // Column lines cross every row, so they wait until the last row's cells are down; drawn
        // earlier, they would be painted over by the cells of the rows below.
        if (row == 2)
            for (int column = 0; column < 3; ++column)
                if (pattern.columnLines[column] != 0)
                    drawPiece(kColumnLine, x + 32.0f * static_cast<float>(column) + 4.0f, y - 8.0f, 24.0f, 110.0f,
                              alpha);
    }
    // Marks the centre cell, after cells and lines so that it stays on top.
    drawPiece(kUnitMark, x + 32.0f, y + 32.0f, 32.0f, 32.0f, alpha);
    // These two patterns carry an extra label in the top row, centred on the grid: 27 + 42 / 2 =
    // 48, half of 96.
    if (index == 21)
        drawPiece(kMark21, x + 27.0f, y + 3.0f, 42.0f, 26.0f, alpha);
    else if (index == 22)
        drawPiece(kMark22, x + 15.0f, y + 2.0f, 67.0f, 29.0f, alpha);
}

void VxDrawCardAbilityRanges(TiPart* panel, std::int32_t card)
{
    const std::uint8_t* record = card > 0 ? dbGetCardRootData(static_cast<std::uint32_t>(card)) : nullptr;
    if (panel == nullptr || record == nullptr)
        return;
    // With the panel's matrix set, the fixed slot positions move, scale and turn with the panel.
    // It is reset after the last grid so that later drawing is not placed relative to this panel.
    wndGraphics().setWorldMatrix(panel->matrix);
    const float alpha = tiGetPartAlpha(panel);
    for (int slot = 0; slot < 3; ++slot)
        VxDrawAbilityRange(dbGetCardAbility(record, slot), kAbilityRangeX, kAbilityRangeY[slot], alpha);
    wndGraphics().setWorldMatrix(nullptr);
}
