// The card information panels on a layout of their parts: what the status,
// ability and artist panels write and show for cards of each type, aura and
// ability kind, the card information of a unit, and the 24 target diagrams
// drawn from the window skin sheet.
#include "CardKitFixture.h"

#include <cstring>
#include <memory>
#include <string>

#include "GameLayer/cards/CardGallery/VxCardPanel.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayoutFixture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiTestFont.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"
#include "support/CardScreenLayouts.h"

using namespace cardkit;

namespace {

// Builds cards in a database, turns them into card information and lets the panel functions write
// it into a test layout, whose parts are then read back. infoOf covers the first half of that
// path; text, number, pattern and hidden cover the second, each looking a part up by name. The
// diagram tests check recorded quads instead. The fixture keeps the text system current for as
// long as the layout lives, and panels keep what earlier calls wrote, so several tests depend on
// the order of their calls.
testsupport::Tables panelTables()
{
    testsupport::Tables t;
    // A blank row 0 keeps row numbers equal to the keys and leaves 0 free to mean no card. The
    // ability, text and voice tables start with a blank row too.
    t.cards.push_back({});
    // Row 1: type 3, aura 2, skills {0, 5, 0, 7}, two abilities.
    t.cards.push_back({.key = 1, .id = 100001, .name = "Ember", .race = 1, .rarity = 4, .aura = 2, .type = 3,
                       .param = {45, 0, 12, 23, 3, 1, 1, 7}, .skills = {0, 5, 0, 7}, .abilities = {70, 0, 71},
                       .voiceIndex = 1, .bonusKind = 2, .textIndex = 1});
    t.cards.push_back({.key = 2, .id = 100002, .name = "Gale", .race = 2, .rarity = 1, .aura = 0, .type = 4,
                       .param = {10, 0, 30, 5, 1, 1, 1, 2}, .abilities = {72}});
    // Has no skills, abilities, voice or text record of its own, and an aura outside those that
    // have a frame.
    t.cards.push_back({.key = 3, .id = 100003, .name = "Stone", .race = 3, .rarity = 2, .aura = 5, .type = 1,
                       .param = {10, 0, 9, 5, 1, 1, 1, 2}});
    // Ability 70 alone has the cell target flag 0x400, so it alone has a diagram. Kinds 1 and 3
    // have a kind text and kind 4 has none.
    t.abilities = {{.key = 0},
                   {.key = 70, .name = "Blaze", .kind = 1, .cost = 3, .targetFlags = 0x400, .targetIndex = 18,
                    .text = "Burns a row"},
                   {.key = 71, .name = "Glow", .kind = 4, .cost = 2, .text = "Odd kind"},
                   {.key = 72, .name = "Wind", .kind = 3, .cost = 1, .text = "Blows"}};
    t.cardTexts = {{}, {.key = 1, .description = "A spark", .illustrator = "Ink"}};
    t.cardVoices = {{}, {.key = 1, .voice = 9, .actor = "Actor"}};
    // A skill's name is string 88 + skill, so skill 5 reads 93 and skill 7 reads 95. A kind's name
    // is string 100 + kind, so kind 3 reads 103, "Always".
    t.strings[kDbStrSystem] = {{93, "Poison"}, {95, "Regen"}, {100, "Kind:"}, {101, "Once"}, {102, "Turn"},
                               {103, "Always"}};
    return t;
}

class CardPanel : public CardKitDbTest {
protected:
    void SetUp() override
    {
        CardKitDbTest::SetUp();
        if (HasFatalFailure())
            return;
        const testsupport::Tables t = panelTables();
        for (int id = 0; id < kDbTableCount; ++id) {
            const std::vector<std::uint8_t> file = t.table(id);
            // The image is a heap copy because the vector it comes from ends with the loop pass.
            ASSERT_TRUE(dbInstallTableImage(id, dbtest::heapCopy(file), file.size()));
        }
        const std::vector<std::uint8_t> texts = testsupport::stringTable(t.strings[kDbStrSystem]);
        ASSERT_TRUE(dbInstallStringImage(kDbStrSystem, dbtest::heapCopy(texts), texts.size()));
        dbBuildIndexes();
        dbCoreSetup();
        // The texts need a text system with a font.
        for (std::int32_t slot = 0; slot < 4; ++slot)
            ASSERT_TRUE(install(slot, tiTestBoxFont()));
        tiTextSystemInit(&textSystem);
        // The current text system is a pointer to a fixture member, so it is set before the layout
        // is made and must be cleared before the fixture goes away.
        tiSetTextSystem(&textSystem);
        made = std::make_unique<TiTestLayout>(testsupport::cardPanelPlan(), nullptr);
        panel = made->part("Panel");
    }
    void TearDown() override
    {
        // Undoes SetUp backwards: the layout with its text windows goes first, then the pointer to
        // the text system, then the text system itself.
        made.reset();
        tiSetTextSystem(nullptr);
        tiTextSystemTerm(&textSystem);
        CardKitDbTest::TearDown();
    }

    VxCardInfo infoOf(std::uint32_t row) const
    {
        VxCardInfo info{};
        VxCardInfoFromCard(dbGetCardRootData(row), &info);
        return info;
    }
    std::string text(const char* name, std::int32_t box = 0) const
    {
        const TiTextWindow* window = tiPartTextWindow(made->part(name), box);
        if (window == nullptr)
            return "<none>";
        return window->text != nullptr ? window->text : "";
    }
    // The shown value lies 152 bytes into the part's parameters. It is copied out because a byte
    // pointer promises no alignment for a 32-bit read.
    std::uint32_t number(const char* name) const
    {
        const std::uint8_t* params = tiGetPartParams(made->part(name));
        std::uint32_t value = 0;
        std::memcpy(&value, params + 152, sizeof value);
        return value;
    }
    // The work of a pattern part starts with a 64-bit mask of the images shown. A part without
    // work gives all bits set, which matches neither a single image nor the empty mask 0.
    std::uint64_t pattern(const char* name) const
    {
        const TiPart* part = made->part(name);
        return part->kindWork != nullptr ? *static_cast<const std::uint64_t*>(part->kindWork) : ~0ull;
    }
    bool hidden(const char* name) const { return tiIsPartHidden(made->part(name)) != 0; }

    TiTextSystem textSystem{};
    std::unique_ptr<TiTestLayout> made;
    // Belongs to the layout in made and is valid just as long as that is.
    TiPart* panel = nullptr;
};

TEST_F(CardPanel, CardInformationPacksSkillsAndAUnitShowsItsCurrentFigures)
{
    const VxCardInfo info = infoOf(1);
    EXPECT_EQ(info.card, 1);
    EXPECT_EQ(info.type, 3);
    EXPECT_EQ(info.aura, 2);
    EXPECT_EQ(info.mana, 7);
    EXPECT_EQ(info.intel, 12);
    // Skills {0, 5, 0, 7} move to the front in their order and the empty slots end up behind them.
    EXPECT_EQ((std::array<std::int32_t, 4>{info.skills[0], info.skills[1], info.skills[2], info.skills[3]}),
              (std::array<std::int32_t, 4>{5, 7, 0, 0}));
    // Starts as a copy of a filled record, so that fields left alone by the null card can be told
    // from cleared ones.
    VxCardInfo none = info;
    VxCardInfoFromCard(nullptr, &none);
    EXPECT_EQ(none.card, 0);
    EXPECT_EQ(none.type, 3) << "only the card is cleared";

    BattleUnit unit{};
    unit.card = dbGetCardRootData(2);
    // The unit keeps its own copy of the card's parameters. The figures shown are worked out from
    // it: attack 10 + 5 = 15 and HP 5 - 2 = 3.
    unit.base = *dbGetCardRootParam(unit.card);
    unit.bonus.atk = 5;
    unit.damage = 2;
    unit.skills[1].type = 6;
    VxCardInfo fromUnit{};
    VxCardInfoFromUnit(&unit, &fromUnit);
    EXPECT_EQ(fromUnit.card, 2);
    EXPECT_EQ(fromUnit.type, 4);
    EXPECT_EQ(fromUnit.atk, 15);
    EXPECT_EQ(fromUnit.hp, 3);
    EXPECT_EQ(fromUnit.skills[0], 0);
    EXPECT_EQ(fromUnit.skills[1], 6) << "the unit's slots as they stand";
    VxCardInfoFromUnit(nullptr, &fromUnit);
    EXPECT_EQ(fromUnit.card, 0);
}

TEST_F(CardPanel, TheStatusPanelShowsNumbersPatternsAndSkillsByType)
{
    VxCardInfo info = infoOf(1);
    VxCardPanelStatus(panel, &info, 0);
    EXPECT_FALSE(hidden("Status"));
    EXPECT_EQ(text("NameText"), "No 1 Ember");
    EXPECT_EQ(number("Hp"), 23u);
    EXPECT_EQ(number("Mana"), 7u);
    EXPECT_EQ(number("Atk"), 45u);
    EXPECT_EQ(number("Range"), 3u);
    // Values count from 1 and images from 0, so value n sets bit n - 1: race 1 gives bit 0 and
    // rarity 4 gives bit 3. The skill icons below follow the same rule, skill 5 giving bit 4.
    EXPECT_EQ(pattern("Race"), 1u << 0);
    EXPECT_EQ(pattern("Aura"), 1u << 1);
    EXPECT_EQ(pattern("State"), 1u << 1) << "bonus kind 2";
    EXPECT_EQ(pattern("Type"), 1u << 2);
    EXPECT_EQ(pattern("Rare"), 1u << 3);
    // Type 3: Int in "Mp" under the label's image 0.
    EXPECT_FALSE(hidden("Mp"));
    EXPECT_EQ(number("Mp"), 12u);
    EXPECT_EQ(pattern("Int"), 1u << 0);
    // Skills 5 and 7 in slots 1 and 2, the rest cleared.
    EXPECT_EQ(pattern("gift1"), 1u << 4);
    EXPECT_EQ(pattern("gift2"), 1u << 6);
    EXPECT_EQ(pattern("gift3"), 0u);
    EXPECT_EQ(text("GiftText1"), "Poison");
    EXPECT_EQ(text("GiftText2"), "Regen");
    // The third slot is written as empty rather than skipped, so no skill name of a card shown
    // before can stay in it.
    EXPECT_EQ(text("GiftText3"), "");

    info = infoOf(2); // type 4: Int under the label's image 1
    VxCardPanelStatus(panel, &info, 0);
    EXPECT_EQ(number("Mp"), 30u);
    EXPECT_EQ(pattern("Int"), 1u << 1);
    info = infoOf(3); // type 1: no Int
    VxCardPanelStatus(panel, &info, 0);
    EXPECT_TRUE(hidden("Mp"));
    EXPECT_EQ(pattern("Int"), 0u);

    // Another text box leaves box 0 alone.
    info = infoOf(2);
    VxCardPanelStatus(panel, &info, 1);
    // Box 0 still holds the name from the call for card 3, although card 2 was written to box 1 in
    // between.
    EXPECT_EQ(text("NameText", 0), "No 3 Stone");

    VxCardInfo none{};
    VxCardPanelStatus(panel, &none, 0);
    EXPECT_TRUE(hidden("Status"));
}

TEST_F(CardPanel, TheFrameFollowsTheAuraAndStaysForOtherValues)
{
    VxCardInfo info = infoOf(1); // aura 2
    VxCardPanelWindowColour(panel, &info);
    EXPECT_TRUE(hidden("WindowRed"));
    EXPECT_FALSE(hidden("WindowYellow"));
    EXPECT_TRUE(hidden("WindowGreen"));
    EXPECT_TRUE(hidden("WindowBlue"));
    // Relies on the yellow frame shown just before: auras 0 and 5 have no frame, so the call must
    // leave yellow visible and red hidden.
    for (std::int32_t aura : {0, 5}) {
        info.aura = aura;
        VxCardPanelWindowColour(panel, &info);
        EXPECT_FALSE(hidden("WindowYellow")) << aura;
        EXPECT_TRUE(hidden("WindowRed")) << aura;
    }
    info.aura = 4;
    VxCardPanelWindowColour(panel, &info);
    EXPECT_FALSE(hidden("WindowBlue"));
    EXPECT_TRUE(hidden("WindowYellow"));
}

TEST_F(CardPanel, TheAbilityAndArtistPanelsWriteTheirTexts)
{
    VxCardInfo info = infoOf(1);
    VxCardPanelAbility(panel, &info, 0);
    // The two-character mark #n separates the lines: name, then cost and kind, then the
    // description.
    EXPECT_EQ(text("AbilityText1"), "Blaze#nMANA/3 Kind:Once#nBurns a row");
    EXPECT_EQ(text("AbilityText2"), " ") << "an empty slot";
    // The blank after the cost stays even though no kind text follows it.
    EXPECT_EQ(text("AbilityText3"), "Glow#nMANA/2 #nOdd kind") << "kind 4 has no kind text";
    info = infoOf(2);
    VxCardPanelAbility(panel, &info, 0);
    EXPECT_EQ(text("AbilityText1"), "Wind#nMANA/1 Kind:Always#nBlows");

    info = infoOf(1);
    VxCardPanelArtist(panel, &info, 0);
    EXPECT_EQ(text("CardName"), "Ember");
    EXPECT_EQ(text("Setumei"), "A spark");
    EXPECT_EQ(text("VoiceName"), "Actor");
    EXPECT_EQ(text("Saltuka"), "Ink");
    info = infoOf(3); // voice record 0 has no actor: a blank (which lays out no glyph)
    VxCardPanelArtist(panel, &info, 0);
    // The card before left "Actor" in this box, so the check shows that a card without a voice
    // actor overwrites it.
    EXPECT_NE(text("VoiceName"), "Actor");

    VxCardInfo none{};
    VxCardPanelAbility(panel, &none, 0);
    VxCardPanelArtist(panel, &none, 0);
    EXPECT_TRUE(hidden("Ability"));
    EXPECT_TRUE(hidden("artist"));

    // Tabs 0 to 2 show one panel and hide the other two, and tab 3 hides all three. The ability
    // and artist panels were hidden just above, so their tabs must also bring them back.
    for (std::int32_t tab : {0, 1, 2, 3}) {
        VxCardPanelShow(made->layout, tab);
        EXPECT_EQ(hidden("Status"), tab != 0) << tab;
        EXPECT_EQ(hidden("Ability"), tab != 1) << tab;
        EXPECT_EQ(hidden("artist"), tab != 2) << tab;
    }
}

// The texel box of each cell kind, the lines and the marks on the skin sheet.
const Box kDiagramCells[4] = {{454, 168, 486, 200}, {489, 168, 521, 200}, {707, 168, 739, 200}, {672, 168, 704, 200}};
// 110 texels long, so it sticks out 7 units on either side of the 96-unit grid. The column line is
// as long and runs from 8 units above the grid to 6 below it.
const Box kDiagramRowLine = {560, 172, 670, 196};
const Box kDiagramColumnLine = {612, 210, 636, 320};
const Box kDiagramUnit = {523, 168, 555, 200};

TEST_F(CardPanel, EachTargetPatternDrawsItsCellsLinesAndMarks)
{
    const std::uint32_t cellTarget = 0x400;
    // Runs two past the 24 patterns, so that indexes beyond the table are shown to draw nothing.
    for (std::uint32_t index = 0; index < 26; ++index) {
        graphics.prims.clear();
        // A record in place: the diagram reads only the flags and the index.
        std::uint8_t record[100] = {};
        // The flags sit at byte 32 of the record and the pattern index at byte 36.
        std::memcpy(record + 32, &cellTarget, 4);
        std::memcpy(record + 36, &index, 4);
        VxDrawAbilityRange(record, 100, 200, 0.5f);
        SCOPED_TRACE(index);
        if (index >= 24) {
            EXPECT_TRUE(graphics.prims.empty());
            continue;
        }
        const VxAbilityRangePattern& p = AbilityRangePatterns[index];
        // Filled in drawing order, as the quads are compared one by one: the three cells of a row,
        // then that row's line, after the last row the column lines, then the unit mark on the
        // middle cell, and at the end the extra mark of pattern 21 or 22.
        std::vector<std::pair<Box, Box>> expected; // screen, texels
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const float x = 100.0f + 32.0f * static_cast<float>(column), y = 200.0f + 32.0f * static_cast<float>(row);
                expected.push_back({{x, y, x + 32, y + 32}, kDiagramCells[p.cells[row][column]]});
            }
            if (p.rowLines[row] != 0) {
                const float y = 200.0f + 32.0f * static_cast<float>(row) + 4.0f;
                expected.push_back({{93, y, 203, y + 24}, kDiagramRowLine});
            }
            if (row == 2)
                for (int column = 0; column < 3; ++column)
                    if (p.columnLines[column] != 0) {
                        const float x = 100.0f + 32.0f * static_cast<float>(column) + 4.0f;
                        expected.push_back({{x, 192, x + 24, 302}, kDiagramColumnLine});
                    }
        }
        expected.push_back({{132, 232, 164, 264}, kDiagramUnit});
        // The 44 x 28 texels of this mark are drawn slightly smaller, as 42 x 26 units. The mark
        // of pattern 22 keeps its size of 67 x 29.
        if (index == 21)
            expected.push_back({{127, 203, 169, 229}, {492, 212, 536, 240}});
        if (index == 22)
            expected.push_back({{115, 202, 182, 231}, {544, 211, 611, 240}});
        const std::vector<Primitive> quads = quadsOf(plate);
        // Stops here on a mismatch, because the loop below indexes expected by the number of
        // quads.
        ASSERT_EQ(quads.size(), expected.size());
        for (std::size_t i = 0; i < quads.size(); ++i) {
            EXPECT_TRUE(sameBox(screen(quads[i]), expected[i].first)) << "quad " << i;
            EXPECT_TRUE(sameBox(texels(quads[i]), expected[i].second)) << "quad " << i;
            EXPECT_FLOAT_EQ(colour(quads[i])[3], 0.5f);
        }
    }
    // Without the marked-cell flag nothing is drawn.
    graphics.prims.clear();
    std::uint8_t plain[100] = {};
    // Names a valid pattern, so the missing flag is the one reason for nothing to be drawn.
    plain[36] = 5;
    VxDrawAbilityRange(plain, 0, 0, 1.0f);
    VxDrawAbilityRange(nullptr, 0, 0, 1.0f);
    EXPECT_TRUE(graphics.prims.empty());
}

TEST_F(CardPanel, TheCardsDiagramsDrawInThePanelsSpace)
{
    graphics.log.clear();
    VxDrawCardAbilityRanges(panel, 1); // ability 70 (pattern 18) only: 71 is not a cell target
    const std::vector<Primitive> quads = quadsOf(plate);
    // Nine cells, the unit mark and one line make eleven; a second diagram for ability 71 would
    // raise the count.
    ASSERT_EQ(quads.size(), 11u);
    EXPECT_TRUE(sameBox(screen(quads[0]), {385, 21, 417, 53}));
    ASSERT_FALSE(graphics.log.empty());
    EXPECT_EQ(graphics.log.back(), "world none") << "the world matrix is reset afterwards";
    // The quads of card 1 have to go first, or the check for card 0 would find them.
    graphics.prims.clear();
    VxDrawCardAbilityRanges(panel, 0);
    EXPECT_TRUE(graphics.prims.empty());
}

} // namespace
