// Card faces on recording graphics: which cells of the card parts sheet a
// face takes, where, and from which figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseFixture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "support/CardDataBaseWriter.h"

namespace cardkit {
namespace {

// One recorded call of the shine hook, kept so that a test can compare its arguments afterwards.
struct Shine {
    std::int32_t pair;
    float low, high;
};
// The hook is a plain function without a user pointer, so what it records has to live at file
// scope.
std::vector<Shine> g_shines;
void recordShine(std::int32_t pair, float low, float high) { g_shines.push_back({pair, low, high}); }

class UiSpriteTest : public CardKitDbTest {
protected:
    void SetUp() override
    {
        CardKitDbTest::SetUp();
        // A fatal assertion leaves only the function it is in, so a failure in the base set-up has
        // to be checked here before its results are used.
        if (HasFatalFailure())
            return;
        // The replaced hook is kept and put back in TearDown, so the recorder does not stay
        // installed for other tests.
        previousShine_ = uiSpriteSetShineFn(recordShine);
        g_shines.clear();
        picture = graphics.make("picture", 256, 512);
    }
    void TearDown() override
    {
        uiSpriteSetShineFn(previousShine_);
        CardKitDbTest::TearDown();
    }
    // Tests that loop over card variants call this once per variant and build the sprite
    // afterwards, so that the sprite refers to the records just installed.
    void installCards(const std::vector<testsupport::CardPlan>& cards) { installDb(cards); }
    // A sprite of the given width (the picture is 256 texels wide) showing card record i.
    UiSprite spriteOf(std::uint32_t i, float w, std::uint32_t flags = kUiSpriteStandardView)
    {
        // The standard view is the default flag because without it the sprite follows pad 0's
        // stick, which most tests here do not set up. The height is 1.4 times the width, and i
        // counts records from 0, so card(1) installed alone is record 0.
        UiSprite sprite;
        uiSpriteInit(&sprite);
        uiSpriteSetTexture(&sprite, asTexture(picture));
        uiSpriteSetPos(&sprite, 100, 50, 2);
        uiSpriteSetSize(&sprite, w, w * 1.4f);
        uiSpriteOrFlags(&sprite, flags);
        uiSpriteSetCard(&sprite, dbGetCardRootData(i));
        return sprite;
    }
    // Quads of the parts sheet cut from this texel cell.
    std::vector<Primitive> cellQuads(const Box& cell) const
    {
        // Searching by texel cell instead of by position in the list keeps the tests independent
        // of the order in which a face draws its parts.
        std::vector<Primitive> found;
        for (const Primitive& prim : quadsOf(parts))
            if (sameBox(texels(prim), cell))
                found.push_back(prim);
        return found;
    }
    // The digits drawn from the strip whose '0' is at (u, v) with cells of w x h, as text.
    std::string digitsOf(float u, float v, float w, float h) const
    {
        // The left edge is the sort key, so the text reads from left to right whatever the drawing
        // order. Figures that share a strip come out joined into one string.
        std::vector<std::pair<float, char>> digits;
        for (const Primitive& prim : quadsOf(parts)) {
            const Box t = texels(prim);
            // Quads from another row or with another cell size belong to other strips or icons and
            // are passed over.
            if (std::abs(t[1] - v) > 0.01f || std::abs(t[3] - t[1] - h) > 0.01f || std::abs(t[2] - t[0] - w) > 0.01f)
                continue;
            // With 16 texel cells from u 0, a quad cut at texel 80 gives index 5. Anything beyond
            // 9 or lying between two cells is not a digit and is skipped.
            const float index = (t[0] - u) / w;
            if (index < -0.01f || index > 9.01f || std::abs(index - std::round(index)) > 0.01f)
                continue;
            // Rounding comes before the cast, since an index of 4.9999 would otherwise turn into
            // 4.
            digits.push_back({prim.left(), static_cast<char>('0' + static_cast<int>(std::round(index)))});
        }
        std::sort(digits.begin(), digits.end());
        std::string text;
        for (const auto& d : digits)
            text += d.second;
        return text;
    }

    // The plain card that tests start from and then change. Key and id are the same number; in
    // param, slot 0 is Atk, 2 Int, 3 Hp, 4 the range and 7 the mana, and the zero in slot 2 means
    // no Int.
    static testsupport::CardPlan card(std::uint32_t id)
    {
        testsupport::CardPlan c;
        c.key = id;
        c.id = id;
        c.race = 2;
        c.level = 2;
        c.aura = 3;
        c.type = 1;
        c.param = {45, 0, 0, 23, 3, 1, 1, 7}; // Atk 45, Hp 23, range 3, mana 7
        return c;
    }

    FakeTexture* picture = nullptr;

private:
    UiSpriteShineFn previousShine_ = nullptr;
};

TEST_F(UiSpriteTest, APictureStillLoadingShowsTheBackOfItsSize)
{
    installCards({card(1)});
    struct Case {
        std::uint32_t flags;
        FakeTexture* back;
    };
    for (const Case& c : {Case{0, smallBack}, Case{kUiSpriteBig, bigBack}}) {
        UiSprite sprite = spriteOf(0, 128, c.flags);
        // Cleared after the sprite already holds the texture, so it is the draw that must notice
        // the loading state. The back then covers the sprite's rectangle, whose bottom is 50 + 128
        // * 1.4 = 229.2.
        picture->ready = false;
        graphics.clear();
        uiSpriteDraw(&sprite);
        ASSERT_EQ(graphics.prims.size(), 1u);
        EXPECT_EQ(graphics.prims[0].texture, c.back);
        EXPECT_TRUE(sameBox(screen(graphics.prims[0]), {100, 50, 228, 229.2f}));
        EXPECT_TRUE(sameBox({graphics.prims[0].vertices[0].u, graphics.prims[0].vertices[0].v,
                             graphics.prims[0].vertices[2].u, graphics.prims[0].vertices[2].v},
                            {0, 0, 1, 1}));
    }
    // The simple draw moves the back by its offset.
    UiSprite sprite = spriteOf(0, 128);
    uiSpriteSetColor(&sprite, 0.5f, 0.5f, 0.5f);
    graphics.clear();
    // The picture is still marked as loading from the loop above, so the back is drawn here too.
    // The offset of 6 is added to both x and y and leaves the size alone.
    uiSpriteDrawSimple(&sprite, 6);
    ASSERT_EQ(graphics.prims.size(), 1u);
    EXPECT_TRUE(sameBox(screen(graphics.prims[0]), {106, 56, 234, 235.2f}));
    EXPECT_EQ(colour(graphics.prims[0]), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}));

    // A loaded picture without a card shows nothing at all.
    picture->ready = true;
    // The back stands in for a missing picture, not for a missing card: with the picture loaded
    // and no card, not even the frame appears.
    uiSpriteSetCard(&sprite, nullptr);
    graphics.clear();
    uiSpriteDraw(&sprite);
    EXPECT_TRUE(graphics.prims.empty());
}

// The boundary between small and medium is 153.6, which is 0.6 of the 256 wide picture and itself
// counts as medium. The big flag gives class 2 whatever the width, here 64. Frame column 2 starts
// at 2 * 128 = 256 for the first two classes and at 2 * 256 = 512 for the big cells.
TEST_F(UiSpriteTest, SizeClassesAndTheirFrames)
{
    installCards({card(1)});
    struct Case {
        float w;
        std::uint32_t flags;
        std::int32_t size;
        Box frameCell;
    };
    // Aura 3: frame column 2.
    const Case cases[] = {{153.6f, 0, 1, {256, 480, 384, 659}},
                          {153.5f, 0, 0, {256, 480, 384, 659}},
                          {64, kUiSpriteBig, 2, {512, 664, 768, 1022}}};
    for (const Case& c : cases) {
        UiSprite sprite = spriteOf(0, c.w, c.flags | kUiSpriteStandardView);
        EXPECT_EQ(uiSpriteSizeClass(&sprite), c.size) << c.w;
        graphics.clear();
        uiSpriteDraw(&sprite);
        const std::vector<Primitive> frames = cellQuads(c.frameCell);
        ASSERT_EQ(frames.size(), 1u) << c.w;
        EXPECT_TRUE(sameBox(screen(frames[0]), {100, 50, 100 + c.w, 50 + c.w * 1.4f}));
        // The picture itself: the top of its texture over the whole rectangle.
        const std::vector<Primitive> pictures = quadsOf(picture);
        ASSERT_EQ(pictures.size(), 2u) << "the picture and its name strip";
        // The picture uses the upper 0.62807 of its texture's height, stretched over the full card
        // rectangle.
        EXPECT_NEAR(pictures[0].vertices[2].v, 0.62807f, 1e-6);
    }
    // The sprite is wide enough for medium, yet the class is -1 as long as its picture is loading,
    // so callers have to expect a negative class.
    UiSprite loading = spriteOf(0, 200);
    picture->ready = false;
    EXPECT_EQ(uiSpriteSizeClass(&loading), -1);
}

// Level 1 has no marks. Levels 2 and 3 take the digit cells at 32 and 64 plus a second mark to
// their left; level 0 reuses the digit cell at 32 with a different second mark. A medium mark sits
// at (6, 120) and is 16 square before scaling, so at 0.6 it starts at 100 + 3.6 and 50 + 72. The
// big one has twice those figures: (12, 240) and 32 square.
TEST_F(UiSpriteTest, LevelMarksBySize)
{
    struct Case {
        std::uint8_t level;
        bool big;
        std::vector<std::pair<Box, Box>> marks; // cell, screen box
    };
    // Medium faces at scale 0.6 (w 153.6); big ones at scale 1 (w 256).
    const Case cases[] = {
        {1, false, {}},
        {2, false, {{{32, 0, 64, 32}, {103.6f, 122, 113.2f, 131.6f}}, {{44, 320, 68, 352}, {100, 122, 107.2f, 131.6f}}}},
        {3, false, {{{64, 0, 96, 32}, {103.6f, 122, 113.2f, 131.6f}}, {{44, 320, 68, 352}, {100, 122, 107.2f, 131.6f}}}},
        {0, false, {{{32, 0, 64, 32}, {103.6f, 122, 113.2f, 131.6f}}, {{324, 0, 348, 32}, {100, 122, 107.2f, 131.6f}}}},
        {2, true, {{{32, 0, 64, 32}, {112, 290, 144, 322}}, {{44, 320, 68, 352}, {100, 290, 124, 322}}}},
    };
    for (const Case& c : cases) {
        testsupport::CardPlan plan = card(1);
        plan.level = c.level;
        installCards({plan});
        // kUiSpriteNoDetails replaces the helper's default flag, so the pad is not needed and the
        // sheet is left with just the frame and the marks to count.
        UiSprite sprite = spriteOf(0, c.big ? 256 : 153.6f, kUiSpriteNoDetails | (c.big ? kUiSpriteBig : 0u));
        graphics.clear();
        uiSpriteDraw(&sprite);
        const std::size_t expected = c.marks.size();
        // The exact total matters because the loop below looks for expected cells and would not
        // notice an extra mark.
        EXPECT_EQ(quadsOf(parts).size(), 1 + expected) << "level " << int(c.level) << ": the frame and the marks";
        for (const auto& [cell, box] : c.marks) {
            const std::vector<Primitive> found = cellQuads(cell);
            ASSERT_EQ(found.size(), 1u) << "level " << int(c.level);
            EXPECT_TRUE(sameBox(screen(found[0]), box)) << "level " << int(c.level);
        }
    }
}

TEST_F(UiSpriteTest, TheStandardViewShowsRaceTypeSkillsAndNumbers)
{
    testsupport::CardPlan plan = card(1);
    // Zero means an empty slot and takes up no space: skill 8 in the third slot is expected
    // directly beneath skill 3.
    plan.skills = {3, 0, 8, 0};
    installCards({plan});
    // At this width one unscaled unit is one pixel, so the offsets in the checks below can be read
    // straight from the card's corner at (100, 50).
    UiSprite sprite = spriteOf(0, 256); // medium at scale 1: t = 1
    uiSpriteDraw(&sprite);
    // Race 2 -> index 1; type 1.
    ASSERT_EQ(cellQuads({880, 72, 1024, 124}).size(), 1u);
    // The race piece is 144 x 52 and ends at the card's right edge: 356 - 144 = 212.
    EXPECT_TRUE(sameBox(screen(cellQuads({880, 72, 1024, 124})[0]), {212, 50, 356, 102}));
    ASSERT_EQ(cellQuads({514, 530, 576, 592}).size(), 1u);
    // Skills 3 and 8 stacked from y + 48 in steps of 62; card records carry no skill values.
    const std::vector<Primitive> skill3 = cellQuads({508, 2, 584, 64});
    const std::vector<Primitive> skill8 = cellQuads({428, 66, 504, 128});
    ASSERT_EQ(skill3.size(), 1u);
    ASSERT_EQ(skill8.size(), 1u);
    // The first icon starts at 50 + 48 = 98 and the second at 98 + 62 = 160; both end at the right
    // edge, 356.
    EXPECT_TRUE(sameBox(screen(skill3[0]), {280, 98, 356, 160}));
    EXPECT_TRUE(sameBox(screen(skill8[0]), {280, 160, 356, 222}));
    // Each figure has its own row in the sheet, so the row given to digitsOf tells Hp, Atk and
    // mana apart even though they use the same cell size.
    EXPECT_EQ(digitsOf(0, 32, 16, 16), "23") << "Hp from the medium strip";
    EXPECT_EQ(digitsOf(0, 160, 16, 16), "45") << "Atk";
    EXPECT_EQ(digitsOf(0, 96, 16, 16), "7") << "mana";
    // The icon's column follows the range: 3 * 32 = 96.
    EXPECT_EQ(cellQuads({96, 256, 128, 288}).size(), 1u) << "range 3";

    // Without skill icons.
    graphics.clear();
    sprite.flags |= kUiSpriteNoSkills;
    uiSpriteDraw(&sprite);
    EXPECT_TRUE(cellQuads({508, 2, 584, 64}).empty());
}

TEST_F(UiSpriteTest, AUnitShowsItsCurrentFiguresSkillValuesAndFusions)
{
    testsupport::CardPlan plan = card(1);
    plan.type = 3;
    plan.param = {30, 0, 12, 23, 1, 1, 1, 4}; // Atk 30, Int 12, Hp 23, range 1, mana 4
    plan.skills = {1, 0, 0, 0};
    installCards({plan});
    // A battle unit filled from the card, then changed as a battle would.
    BattleUnit unit{};
    const BattleCardEntry entry{1, 0, 0};
    // Fills the unit from card 1 of the installed database, so it must succeed before any of the
    // changes below.
    ASSERT_TRUE(batSetUnitFromCard(&unit, &entry));
    batAddUnitDamage(&unit, 11);  // Hp 12
    batAddUnitIntLoss(&unit, 3);  // Int 9
    // Slot 0 holds the card's own skill 1; its 5 is the value that should appear beside that icon.
    batSetUnitSkillTurns(&unit, 0, 5);
    // Were 9999 drawn as a number, its digits would show up in the strip read below, which has to
    // be exactly "1295".
    ASSERT_TRUE(batAddUnitSkill(&unit, 2, 9999));
    batIncUnitFusionCount(&unit);
    batIncUnitFusionCount(&unit);
    UiSprite sprite = spriteOf(0, 256);
    // The sprite holds both the card and the unit now, and the figures expected below are the
    // unit's changed ones, such as Hp 12 where the card has 23.
    uiSpriteSetUnit(&sprite, &unit);
    uiSpriteDraw(&sprite);
    EXPECT_EQ(digitsOf(0, 160, 16, 16), "30");
    EXPECT_EQ(digitsOf(0, 96, 16, 16), "4");
    EXPECT_EQ(cellQuads({96, 256, 128, 288}).size(), 0u) << "range 1 has no icon";
    // Hp and Int share a strip: 12 at x 64, 9 at x 107.
    EXPECT_EQ(digitsOf(0, 32, 16, 16), "1295") << "Hp at x 164, Int at 207, the skill value right-aligned at 328";
    EXPECT_EQ(cellQuads({348, 2, 424, 64}).size(), 1u);
    EXPECT_EQ(cellQuads({428, 2, 504, 64}).size(), 1u) << "a value of 9999 shows the icon alone";
    const std::vector<Primitive> fusions = cellQuads({86, 326, 106, 346});
    ASSERT_EQ(fusions.size(), 2u);
    // Each fusion adds one icon, 20 pixels square; this is the second, 20 pixels below the card's
    // top.
    EXPECT_TRUE(sameBox(screen(fusions[1]), {102, 70, 122, 90}));
    EXPECT_EQ(cellQuads({547, 612, 574, 622}).size(), 1u) << "the type 3 badge";
}

// An axis has to go beyond 0.75 to count, so exactly 0.75 keeps the standard view. Negative y is
// up. On the diagonals up wins over left, left over down, and down over right, which is why (-0.8,
// 0.8) gives the Atk view and (0.8, 0.8) the Hp view.
TEST_F(UiSpriteTest, TheStickChoosesTheView)
{
    struct Case {
        float x, y;
        std::int32_t view;
    };
    const Case cases[] = {{0, 0, kUiViewStandard}, {0, -0.8f, kUiViewPanel}, {-0.8f, -0.8f, kUiViewPanel},
                          {-0.8f, 0, kUiViewAtk},  {-0.8f, 0.8f, kUiViewAtk}, {0, 0.8f, kUiViewHp},
                          {0.8f, 0.8f, kUiViewHp}, {0.8f, 0, kUiViewInt},    {0.75f, -0.75f, kUiViewStandard}};
    for (const Case& c : cases)
        EXPECT_EQ(uiSpriteStickView(c.x, c.y), c.view) << c.x << ", " << c.y;
}

// Stick 0 of pad 0 set through the pad's own port step (the right stick's bytes).
void stick(std::uint8_t x, std::uint8_t y)
{
    // The bytes rest at 127, with 0 for left or up and 255 for right or down. The step writes into
    // the live pad 0, so VxPad_Init must have run before this is called.
    VxPadPortInput port;
    port.rightX = x;
    port.rightY = y;
    vxPadStep(*VxPad_Get(0), 60.0f, port);
}

TEST_F(UiSpriteTest, PadZerosStickSwitchesTheDetailsToACloseUp)
{
    ASSERT_GE(VxPad_Init(2), 0);
    ASSERT_NE(VxPad_Get(0), nullptr);
    testsupport::CardPlan plan = card(1);
    plan.type = 4;
    plan.level = 1;     // no level marks: their cells lie in the 32 x 32 digit row
    plan.param[2] = 12; // Int
    installCards({plan});
    // No flags are set, so the draw reads the stick. The emblem cell of 82 x 53 texels grows by
    // 1.5 to 123 x 79.5.
    UiSprite sprite = spriteOf(0, 164, 0); // c = 123, e = 79.5; scale 1.5
    // With these numbers the emblem's corner is at x 100 + 82 - 55.35 = 126.65 and y 50 + 114.8 -
    // 39.75 = 125.05, which centres it vertically on the card.
    const float c = 0.75f * 164, e = c * 53 / 82, ex = 100 + 82 - 0.45f * c, ey = 50 + 164 * 1.4f / 2 - e / 2;
    struct Case {
        std::uint8_t x, y;
        Box emblem;
        std::string digits; // from the 32 x 32 strip of the view's number
        float row;
    };
    // Aura 3: column 512 of the emblem row.
    const Case cases[] = {{0, 127, {512, 969, 594, 1022}, "45", 128},
                          {127, 255, {599, 969, 681, 1022}, "23", 0},
                          {255, 127, {685, 969, 767, 1022}, "12", 0}};
    // Left, down and right in turn select Atk, Hp and Int. Hp and Int share the strip at row 0, so
    // those two are told apart by their figures, 23 and 12.
    for (const Case& k : cases) {
        stick(k.x, k.y);
        graphics.clear();
        uiSpriteDraw(&sprite);
        const std::vector<Primitive> emblems = cellQuads(k.emblem);
        ASSERT_EQ(emblems.size(), 1u) << int(k.x) << ", " << int(k.y);
        EXPECT_TRUE(sameBox(screen(emblems[0]), {ex, ey, ex + c, ey + e}));
        EXPECT_EQ(digitsOf(0, k.row, 32, 32), k.digits);
        EXPECT_TRUE(cellQuads({880, 72, 1024, 124}).empty()) << "no standard view";
    }
    // The recorder still holds the last case, the stick pushed right, so this looks at the Int
    // view.
    EXPECT_EQ(cellQuads({584, 599, 635, 618}).size(), 1u) << "the Int view shows the type 4 badge";

    // Up: the panel view; the centre: the standard view again; with flag 0x10 the stick is not read.
    stick(127, 0);
    graphics.clear();
    uiSpriteDraw(&sprite);
    const std::vector<Primitive> panel = cellQuads({880, 72, 1024, 124});
    ASSERT_EQ(panel.size(), 1u);
    // The panel view stretches the race piece over the whole width of 164, keeps its 144 to 52
    // proportions and starts 0.3 of the way down the card.
    EXPECT_TRUE(sameBox(screen(panel[0]), {100, 50 + 0.3f * 164 * 1.4f, 264, 50 + 0.3f * 164 * 1.4f + 164 * 52.0f / 144}));
    sprite.flags |= kUiSpriteStandardView;
    graphics.clear();
    uiSpriteDraw(&sprite);
    EXPECT_TRUE(cellQuads({512, 969, 594, 1022}).empty());
    // Leaves the stick centred before the pads are shut down.
    stick(127, 127);
    VxPad_Term();
}

// Foil 1 queues pair 1 and foil 2 queues pair 0, one call for each draw. The size class picks the
// range: widths 100 and 200 are small and medium, the flag makes big, and the high value is twice
// the low one. Foil 0 and kUiSpriteNoShine queue nothing.
TEST_F(UiSpriteTest, FoilCardsQueueTheirShineBySize)
{
    struct Case {
        std::uint8_t foil;
        float w;
        std::uint32_t flags;
        std::vector<Shine> expected;
    };
    const Case cases[] = {
        {1, 100, 0, {{1, 1, 2}}},   {1, 200, 0, {{1, 2, 4}}},  {1, 100, kUiSpriteBig, {{1, 3, 6}}},
        {2, 100, 0, {{0, 2, 4}}},   {2, 200, 0, {{0, 4, 8}}},  {2, 100, kUiSpriteBig, {{0, 5, 10}}},
        {0, 200, 0, {}},            {2, 200, kUiSpriteNoShine, {}},
    };
    for (const Case& c : cases) {
        testsupport::CardPlan plan = card(1);
        plan.foil = c.foil;
        installCards({plan});
        UiSprite sprite = spriteOf(0, c.w, c.flags | kUiSpriteStandardView);
        // Emptied just before the draw, so the log holds what this one draw queued.
        g_shines.clear();
        uiSpriteDraw(&sprite);
        ASSERT_EQ(g_shines.size(), c.expected.size()) << "foil " << int(c.foil) << " w " << c.w;
        for (std::size_t i = 0; i < g_shines.size(); ++i) {
            EXPECT_EQ(g_shines[i].pair, c.expected[i].pair);
            EXPECT_EQ(g_shines[i].low, c.expected[i].low);
            EXPECT_EQ(g_shines[i].high, c.expected[i].high);
        }
    }
}

TEST_F(UiSpriteTest, TheBannerReadsTheCardsOwnStatusAndTheMarkTheBonusSum)
{
    testsupport::CardPlan plain = card(1), marked = card(2);
    // One nonzero bonus value is enough to make the sum positive and show the mark.
    marked.bonusValues = {0, 0, 3, 0, 0};
    installCards({plain, marked});
    // Record 1 is the second card, so the first keeps its unset status and serves as the
    // counter-example.
    dbSetCardStatusByte(dbGetCardStatus(1), 1, 1);
    const Box banner = {768, 528, 1024, 592};
    const Box mark = {8, 390, 56, 474};
    struct Case {
        std::uint32_t index;
        bool banner, mark;
    };
    // The marked card comes last because the position checks after the loop read what its draw
    // recorded.
    for (const Case& c : {Case{0, false, false}, Case{1, true, true}}) {
        UiSprite sprite = spriteOf(c.index, 200, kUiSpriteStandardView | kUiSpriteBanner | kUiSpriteBonusMark);
        graphics.clear();
        uiSpriteDraw(&sprite);
        EXPECT_EQ(cellQuads(banner).size(), c.banner ? 1u : 0u) << "card " << c.index;
        EXPECT_EQ(cellQuads(mark).size(), c.mark ? 1u : 0u) << "card " << c.index;
    }
    // The 256 x 64 banner cell is scaled to the card's width of 200, which makes it 50 high.
    EXPECT_TRUE(sameBox(screen(cellQuads(banner)[0]), {100, 260, 300, 310}));
    EXPECT_TRUE(sameBox(screen(cellQuads(mark)[0]), {114.4f, 65.75f, 150.4f, 128.75f}));
}

TEST_F(UiSpriteTest, TheAbilityFigureIsDimmedWhenItsSecondFigureIsBelowTheFirst)
{
    // Card mana 7 and a summon ability costing 2: total 9 against the mana
    // the player has, 999 outside a battle and player 0's mana in one.
    testsupport::CardPlan plan = card(1);
    // Refers to the ability by its key, so the plan below must carry the same 50.
    plan.abilities = {50, 0, 0};
    testsupport::AbilityPlan summon;
    summon.key = 50;
    summon.kind = 1;
    summon.cost = 2;
    installDb({plan}, {}, {summon});
    std::vector<Primitive> panel;
    // Builds a new sprite each time and refills panel, so the same face can be compared outside
    // and inside a battle.
    auto draw = [&] {
        graphics.clear();
        UiSprite sprite = spriteOf(0, 256, kUiSpriteStandardView | kUiSpriteAbility);
        // With a white tint the recorded colour is the dimming factor itself.
        uiSpriteSetColor(&sprite, 1, 1, 1);
        uiSpriteDraw(&sprite);
        panel = cellQuads({608, 624, 656, 656}); // aura 3: 2 x 48 + 512
    };
    draw();
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_EQ(colour(panel[0]), (std::array<float, 4>{1, 1, 1, 1})) << "999 to pay with outside a battle";
    // The number shown is the ability's own cost of 2, not the total of 9 that decides about the
    // dimming.
    EXPECT_EQ(digitsOf(0, 224, 16, 16), "2");

    // From here on a battle exists, so the next draw compares against player 0's mana instead of
    // 999.
    ASSERT_TRUE(batCreateMainData());
    batGetStatus0()->maxMana = 25;
    batGetStatus0()->mana = 5;
    draw();
    ASSERT_EQ(panel.size(), 1u);
    // The whole cost is 7 + 2 = 9, and 5 does not cover it, so the panel turns dark blue while its
    // number stays visible.
    EXPECT_EQ(colour(panel[0]), (std::array<float, 4>{0.25f, 0.25f, 0.5f, 1})) << "player 0's mana 5 below 9";
    EXPECT_EQ(digitsOf(0, 224, 16, 16), "2");
    // The battle data is global; deleting it puts what follows back outside a battle.
    batDeleteMainData();

    // Without flag 0x40 the card shows no ability figure.
    graphics.clear();
    UiSprite plain = spriteOf(0, 256, kUiSpriteStandardView);
    uiSpriteDraw(&plain);
    EXPECT_TRUE(cellQuads({608, 624, 656, 656}).empty());
}

} // namespace
} // namespace cardkit
