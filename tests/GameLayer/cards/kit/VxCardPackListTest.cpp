// The card pack list on recording graphics with a fixture pack table: which
// packs each list mode shows, the rows scrolled by the pad, by swipes of the
// mouse and by taps, the caption plates and where they open, the drawing of
// a row, and the shared pictures (a failed one counts as loaded).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CardKitFixture.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/VxCardPackList.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/ReportCapture.h"

namespace cardkit {
namespace {

// Drives a card pack list through Init, Load, Open and Update against a small database, then reads
// back its rows, captions, drawn primitives and sounds. The fixture installs the tables and hooks,
// openList brings the list to its idle state, and frame feeds one pad state per update. The sound
// and stock hooks have no fixture object to reach, so they work on two file-level variables, which
// SetUp empties for the next test. Picture loads stay pending until finishPackLoads completes
// them, so it has to run after Load.
std::vector<std::int32_t> g_packListSounds;
std::map<std::uint32_t, std::int32_t> g_packListStock;

// Held count, room left and change of stock, in that order. With 3 of pack 11 held the second hook
// answers 96. The queries test count() first because operator[] would insert an entry for an
// unknown pack, while the last hook relies on that insertion to start from 0.
const VxPackStock kPackListStock = {
    [](std::uint32_t id) { return g_packListStock.count(id) ? g_packListStock[id] : 0; },
    [](std::uint32_t id) { return 99 - (g_packListStock.count(id) ? g_packListStock[id] : 0); },
    [](std::uint32_t id, std::int32_t n) { g_packListStock[id] += n; },
};

constexpr std::uint32_t kPackPadRight = 0x8, kPackPadDown = 0x2;

// Series 0 "Red" holds packs 11-13 (pictures 1-3) and 14 (sale kind 1 on
// flag 300); series 1 "Blue" pack 21 (picture 1 again) and the special-sale
// pack 31; pack 51 names series 5, which the series table does not hold.
testsupport::Tables packListTables()
{
    testsupport::Tables t;
    t.cards = {testsupport::drawnCardPlan()};
    // The series byte counts from 0 while the series rows below are numbered from 1, so byte 0
    // shows "Red" and byte 1 "Blue".
    auto pack = [](std::uint32_t id, std::uint8_t series, std::uint32_t picture, std::uint32_t price,
                   std::uint8_t saleKind = 0, std::uint32_t flag = 0) {
        testsupport::PackPlan p;
        p.id = id;
        p.name = "Pack" + std::to_string(id);
        p.seriesByte = series;
        p.seriesNumber = picture;
        p.price = price;
        p.saleKind = saleKind;
        p.flagNo = flag;
        p.draws = 3;
        p.dupLimit = 1;
        return p;
    };
    // The seven packs name just four pictures, which lets the sharing test tell loads per picture
    // from loads per pack. The prices 300 and 400 lie on either side of the 350 money used for the
    // dimmed pack.
    t.packs = {pack(11, 0, 1, 300), pack(12, 0, 2, 400), pack(13, 0, 3, 500), pack(14, 0, 3, 100, 1, 300),
               pack(21, 1, 1, 200), pack(31, 1, 2, 700, 2), pack(51, 5, 4, 100)};
    t.series = {{1, "Red"}, {2, "Blue"}};
    // String 13 is the line for an empty list, 15 follows an ordinary price or the money, and 16
    // goes before a special-sale price.
    t.strings[kDbStrWorld] = {{13, "No packs"}, {15, "G"}, {16, "Sale "}, {17, "held"}};
    return t;
}

class VxCardPackListTest : public CardKitDbTest {
protected:
    void SetUp() override
    {
        CardKitDbTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so it has to be
        // looked for here before going on.
        if (HasFatalFailure())
            return;
        ASSERT_GE(VxPad_Init(2), 0);
        wndSetSoundFunc([](std::int32_t id, std::int32_t) { g_packListSounds.push_back(id); });
        g_packListSounds.clear();
        g_packListStock.clear();
        previousStock_ = vxSetPackStock(&kPackListStock);
        install(packListTables());
    }
    // The list goes first, while the stock hooks and the graphics it was loaded with are still in
    // place. The two checks then show that the last user gave back the shared hook and sheet, so a
    // test that makes another list must release that one itself.
    void TearDown() override
    {
        list.Release();
        EXPECT_EQ(vxCardPackHookUses(), 0);
        EXPECT_EQ(vxCardPackSheet(), nullptr);
        vxSetPackStock(previousStock_);
        wndSetSoundFunc(nullptr);
        CardKitDbTest::TearDown();
    }
    // Puts the tables into a newly created core, so it can be called whatever the core held
    // before. The indexes are built last because they need the tables in place.
    void install(const testsupport::Tables& t)
    {
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        for (int id = 0; id < kDbTableCount; ++id) {
            // This vector dies at the end of the pass, so the database is given a heap copy of it.
            const std::vector<std::uint8_t> file = t.table(id);
            ASSERT_TRUE(dbInstallTableImage(id, dbtest::heapCopy(file), file.size())) << kDbTableNames[id];
        }
        // String tables without entries are skipped; with these fixture tables just the world
        // strings are installed.
        for (int id = 0; id < kDbStringCount; ++id)
            if (!t.strings[static_cast<std::size_t>(id)].empty()) {
                const std::vector<std::uint8_t> file = testsupport::stringTable(t.strings[static_cast<std::size_t>(id)]);
                ASSERT_TRUE(dbInstallStringImage(id, dbtest::heapCopy(file), file.size()));
            }
        dbBuildIndexes();
        dbCoreSetup();
    }
    // Every picture and sheet load of the list ends with a texture.
    void finishPackLoads()
    {
        // Textures that are ready or released are passed over, so the function can run again after
        // a second Load without finishing a picture twice. rfind with position 0 is a prefix test.
        for (const auto& texture : graphics.textures)
            if (!texture->ready && !texture->released &&
                (texture->name.rfind("/CardPackage/", 0) == 0 || texture->name == "/Shop/cardpack_sel00.tid"))
                graphics.finishLoad(asTexture(texture.get()), 256, 256);
    }
    // Loaded and opened in the mode, with the 8 frames of its opening run.
    void openList(std::int32_t mode)
    {
        // Starts with Init, so a test that opens the list again in another mode calls Release
        // first.
        list.Init();
        list.Load();
        finishPackLoads();
        list.Open(mode);
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(frame(), 0);
        // State 1 is the open list waiting for input. Sounds made on the way there are dropped, so
        // a test counts just those its own input causes.
        ASSERT_EQ(list.state, 1);
        g_packListSounds.clear();
    }
    // Runs one update with the given buttons and returns its result: 0 while the list goes on, 1
    // after cancel, 2 after a pack was taken. The press is written to both the triggered and the
    // repeat mask and wiped afterwards, so it lasts exactly one update.
    std::int32_t frame(std::uint32_t triggered = 0)
    {
        VxPadState* pad = VxPad_Get(0);
        pad->triggered = triggered;
        pad->repeat = triggered;
        const std::int32_t result = list.Update();
        pad->triggered = pad->repeat = 0;
        return result;
    }
    // Gives 0 when there is no current series or its row has no current entry, so an empty list
    // can be asked too.
    std::uint32_t centrePack() const
    {
        const VxCardPackSeries* series = list.CurrentSeries();
        const auto* entry = series != nullptr ? static_cast<const VxCardPackEntry*>(series->row.GetCurrent()) : nullptr;
        return entry != nullptr ? getRecordId(entry->pack) : 0;
    }
    // The ids of the packs listed, series by series.
    std::vector<std::uint32_t> listedPacks() const
    {
        std::vector<std::uint32_t> ids;
        for (std::int32_t s = 0; s < list.column.count; ++s) {
            const auto* series = static_cast<const VxCardPackSeries*>(list.column.GetItem(s));
            for (std::int32_t i = 0; i < series->row.count; ++i)
                ids.push_back(getRecordId(static_cast<const VxCardPackEntry*>(series->row.GetItem(i))->pack));
        }
        return ids;
    }

    VxCardPackList list{};

private:
    const VxPackStock* previousStock_ = nullptr;
};

TEST(VxFullWidthNumberTest, DigitsAreShiftJisPairsWithoutLeadingZeros)
{
    struct Case {
        std::int32_t value;
        std::string bytes;
    };
    const Case cases[] = {
        {0, "\x82\x4F"},
        {1, "\x82\x50"},
        {1200, "\x82\x50\x82\x51\x82\x4F\x82\x4F"},
        {100000000, "\x82\x50\x82\x4F\x82\x4F\x82\x4F\x82\x4F\x82\x4F\x82\x4F\x82\x4F\x82\x4F"},
    };
    for (const Case& c : cases) {
        char out[24];
        // The fill makes a missing terminator visible, as the string would run on into 0x7F bytes.
        // A digit d becomes 0x82 followed by 0x4F + d, so the longest case needs 18 bytes and a
        // terminator.
        std::memset(out, 0x7F, sizeof out);
        VxFullWidthNumber(out, c.value);
        EXPECT_EQ(std::string(out), c.bytes) << c.value;
    }
}

TEST_F(VxCardPackListTest, EachModeListsThePacksOfItsSaleKinds)
{
    // Has to exist before Load, which is where the unknown series of pack 51 is reported.
    testsupport::ReportCapture reports;
    list.Init();
    list.Load();
    EXPECT_NE(reports.text().find("Series 5"), std::string::npos) << "pack 51's series is not in the table";
    struct Case {
        const char* name;
        std::int32_t mode;
        bool flag300;
        std::map<std::uint32_t, std::int32_t> stock;
        std::vector<std::uint32_t> listed;
    };
    // Mode 0 takes sale kind 0, and kind 1 once its flag is on; mode 2 takes kind 2, and with flag
    // 300 on it still leaves pack 14 out. Mode 1 goes by stock alone, so pack 31 appears there in
    // spite of its kind. Pack 51 is in none of the results.
    const Case cases[] = {
        {"shop", 0, false, {}, {11, 12, 13, 21}},
        {"shop with flag 300", 0, true, {}, {11, 12, 13, 14, 21}},
        {"special sale", 2, true, {}, {31}},
        {"held packs", 1, false, {{12, 1}, {31, 2}}, {12, 31}},
        {"nothing held", 1, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set or cleared in every case, because the flag would otherwise carry over from the case
        // before.
        if (c.flag300)
            dbSetSystemFlagOn(300);
        else
            dbSetSystemFlagOff(300);
        g_packListStock = c.stock;
        list.mode = c.mode;
        // Rebuild reads the mode, flags and stock as they are now, so one loaded list serves all
        // cases without being opened.
        list.Rebuild();
        EXPECT_EQ(listedPacks(), c.listed);
        EXPECT_EQ(list.HasItems(), !c.listed.empty());
    }
}

TEST_F(VxCardPackListTest, CaptionPlatesOpenBesideTheirPacksInLayoutUnits)
{
    // The places themselves: 32 units above and below the pictures.
    struct Place {
        std::int32_t plate, packs;
        float nameX, nameY, priceX, priceY;
    };
    // Plate 2 belongs to the centre pack, 0 to its left neighbour and 1 to the right one, 320
    // units to either side of x 480. The centre picture spans y 192 to 416, which gives 160 for
    // the name and 448 for the price.
    const Place places[] = {
        {2, 1, 480, 160, 480, 448}, {0, 3, 160, 196, 160, 412}, {1, 3, 800, 196, 800, 412}, {2, 3, 480, 160, 480, 448},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(testing::Message() << "plate " << p.plate << " of " << p.packs);
        EXPECT_FLOAT_EQ(vxPackNamePlace(p.plate, p.packs).x, p.nameX);
        EXPECT_FLOAT_EQ(vxPackNamePlace(p.plate, p.packs).y, p.nameY);
        EXPECT_FLOAT_EQ(vxPackPricePlace(p.plate, p.packs).x, p.priceX);
        EXPECT_FLOAT_EQ(vxPackPricePlace(p.plate, p.packs).y, p.priceY);
    }

    dbAddMoney(1200);
    openList(0);
    EXPECT_STREQ(list.names[2].text, "Pack11");
    EXPECT_STREQ(list.names[0].text, "Pack13") << "current - 1 wraps";
    EXPECT_STREQ(list.names[1].text, "Pack12");
    // The digits are two-byte characters while the unit is the plain "G" of string 15. G is no
    // hexadecimal digit, so it ends the escape before it.
    EXPECT_STREQ(list.prices[2].text, "\x82\x52\x82\x4F\x82\x4FG");
    EXPECT_STREQ(list.moneyCaption.text, "\x82\x50\x82\x51\x82\x4F\x82\x4FG");
    EXPECT_STREQ(list.seriesCaption.text, "Red");
    EXPECT_FLOAT_EQ(list.names[0].x, 160.0f);
    EXPECT_FLOAT_EQ(list.prices[1].y, 412.0f);
    // Every plate is in layout units; its window too once it comes.
    ASSERT_NE(list.moneyCaption.window, nullptr);
    EXPECT_EQ(list.moneyCaption.window->layoutSpace, kWndSpaceLayout);
    graphics.clear();
    list.Draw();
    bool moneyPlateEndsAtTheEdge = false;
    // Looks for a quad of the shared sheet whose top is at 496 and whose right side touches 960,
    // the right edge of the layout.
    for (const Primitive& prim : graphics.prims)
        if (prim.texture == windowtest::asFake(vxCardPackSheet()) && prim.top() == 520.0f - 24.0f &&
            prim.right() == 960.0f)
            moneyPlateEndsAtTheEdge = true;
    EXPECT_TRUE(moneyPlateEndsAtTheEdge);
    // Layout units reach the screen by a scale of 2 and a vertical offset of -4, so layout y 306
    // is screen y 608. The swipe test places its pointer by the same rule.
    EXPECT_NE(std::find(graphics.log.begin(), graphics.log.end(), "world 2.000000 -4.000000"), graphics.log.end());
    list.Release();

    // A series of one pack: its name and price alone, above and below it.
    dbSetSystemFlagOn(300);
    // The row has no neighbours here, so the one pack uses the centre plate and plate 0 stays
    // hidden. Its price has the "Sale " prefix and no unit after it.
    openList(2);
    EXPECT_STREQ(list.names[2].text, "Pack31");
    EXPECT_EQ(list.names[0].state, kVxPlateHidden);
    EXPECT_FLOAT_EQ(list.names[2].x, 480.0f);
    EXPECT_FLOAT_EQ(list.prices[2].y, 448.0f);
    EXPECT_STREQ(list.prices[2].text, "Sale \x82\x56\x82\x4F\x82\x4F");
    list.Release();

    // No pack at all: the no-pack line on the row's centre, and decide buzzes.
    openList(1);
    EXPECT_FALSE(list.HasItems());
    EXPECT_STREQ(list.noPackCaption.text, "No packs");
    EXPECT_FLOAT_EQ(list.noPackCaption.x, 480.0f);
    // 304 is the middle of the centre picture, halfway between 192 and 416.
    EXPECT_FLOAT_EQ(list.noPackCaption.y, 304.0f);
    EXPECT_EQ(list.moneyCaption.state, kVxPlateHidden) << "the held packs show no money";
    EXPECT_EQ(frame(vxPadDecideMask), 0);
    EXPECT_EQ(g_packListSounds, (std::vector<std::int32_t>{6}));
}

TEST_F(VxCardPackListTest, TenRightPressesWrapThroughARowOfThree)
{
    openList(0);
    ASSERT_EQ(centrePack(), 11u);
    std::vector<std::uint32_t> centres;
    for (int press = 0; press < 10; ++press) {
        frame(kPackPadRight);
        if (press == 0) {
            // 16 x 320 / 136 is about 37.6, and the fraction is dropped rather than rounded. The
            // sign is negative because the row moves left to bring in the pack on the right.
            EXPECT_FLOAT_EQ(list.CurrentSeries()->row.offset, -37.0f) << "16 x 320 / 136, whole units";
        }
        // The next press waits for the end of the scroll, so that ten presses are ten steps. Ten
        // steps in a row of three come to one step past the start, from pack 11 to pack 12.
        while (list.CurrentSeries()->row.scrolling)
            frame();
        centres.push_back(centrePack());
    }
    EXPECT_EQ(centres, (std::vector<std::uint32_t>{12, 13, 11, 12, 13, 11, 12, 13, 11, 12}));
    EXPECT_EQ(g_packListSounds, std::vector<std::int32_t>(10, 3));
    EXPECT_STREQ(list.names[2].text, "Pack12") << "the captions follow the centre";

    // Down moves the column to the next series, whose row holds one pack.
    frame(kPackPadDown);
    while (list.column.scrolling)
        frame();
    EXPECT_EQ(centrePack(), 21u);
    EXPECT_STREQ(list.seriesCaption.text, "Blue");
}

TEST_F(VxCardPackListTest, ASwipeOfFiftyUnitsScrollsOnceAndATapTakesThePack)
{
    // Stock and money are ample for pack 12 at 400, so the tap at the end is not refused.
    g_packListStock = {{11, 3}, {12, 3}};
    dbAddMoney(1000);
    openList(0);
    CardPointer pointer;
    // Screen x is twice the layout x. The drags begin left of the tap zone.
    auto drag = [&](std::vector<float> layoutXs) {
        for (float x : layoutXs) {
            pointer.sample(2 * x, 2 * 306 - 4, true);
            frame();
        }
        pointer.sample(2 * layoutXs.back(), 2 * 306 - 4, false);
        frame();
        frame();
    };
    drag({300, 290, 251});
    EXPECT_EQ(list.CurrentSeries()->row.scrolling, 0) << "49 units";
    EXPECT_EQ(centrePack(), 11u);
    EXPECT_EQ(list.state, 1) << "and no tap";

    // 300 to 250 is exactly the 50 units that start a scroll. The pointer then swings between 250
    // and 190 while still held, and none of these 60-unit moves may start another.
    std::vector<float> xs = {300, 250};
    for (int i = 0; i < 20; ++i)
        xs.push_back(250.0f - 60.0f * static_cast<float>(i % 2));
    drag(xs);
    EXPECT_EQ(centrePack(), 12u) << "one pack on, however far the drag goes on";

    // A tap on the centre pack takes it once the closing has run.
    pointer.sample(960, 608, true);
    frame();
    pointer.sample(960, 608, false);
    std::int32_t result = 0;
    // The limit of ten updates turns a list that never closes into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 10 && result == 0; ++i)
        result = frame();
    EXPECT_EQ(result, 2);
    EXPECT_EQ(getRecordId(list.GetSelected()), 12u);
}

TEST_F(VxCardPackListTest, APackThatCannotBeTakenIsDimAndBuzzes)
{
    dbAddMoney(350);
    g_packListStock = {{11, 1}, {12, 1}};
    openList(0);
    graphics.clear();
    list.Draw();
    // Five pictures of the row: the centre pack at full size, its neighbours smaller.
    std::vector<Primitive> packs;
    for (const Primitive& prim : graphics.prims)
        if (prim.texture != nullptr && prim.texture->name.rfind("/CardPackage/", 0) == 0)
            packs.push_back(prim);
    // A row of three still draws five pictures, since it wraps round. They come from left to
    // right, so index 2 is the centre and index 3 its right neighbour, pack 12.
    ASSERT_EQ(packs.size(), 5u);
    EXPECT_TRUE(sameBox(screen(packs[2]), {392, 192, 568, 416}));
    // A neighbour 320 units from the centre is drawn at 1 - 320 / 960, two thirds of full size, so
    // 176 becomes about 117.3 wide.
    EXPECT_NEAR(packs[3].right() - packs[3].left(), 176.0f * (1.0f - 320.0f / 960.0f), 0.01f);
    EXPECT_FLOAT_EQ(colour(packs[2])[0], 1.0f) << "pack 11: 300 of 350, one held";
    EXPECT_FLOAT_EQ(colour(packs[3])[0], 0.5f) << "pack 12 costs 400";

    frame(kPackPadRight);
    while (list.CurrentSeries()->row.scrolling)
        frame();
    // The scroll made a sound of its own, which has to go before the buzz can be checked as the
    // only one.
    g_packListSounds.clear();
    frame(vxPadDecideMask);
    EXPECT_EQ(g_packListSounds, (std::vector<std::int32_t>{6}));
    EXPECT_EQ(list.state, 1);

    // Cancel presses the back button: the list closes with result 1.
    frame(vxPadCancelMask);
    std::int32_t result = 0;
    for (int i = 0; i < 10 && result == 0; ++i)
        result = frame();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(list.state, -1);
}

TEST_F(VxCardPackListTest, PicturesAreSharedAndAFailedOneCountsAsLoaded)
{
    list.Init();
    list.Load();
    VxCardPackList second{};
    second.Init();
    second.Load();
    std::vector<FakeTexture*> pictures;
    for (const auto& texture : graphics.textures)
        if (texture->name.rfind("/CardPackage/", 0) == 0)
            pictures.push_back(texture.get());
    // Seven packs in each of two lists, yet four loads.
    ASSERT_EQ(pictures.size(), 4u) << "pictures 1-4, once for both lists";
    EXPECT_EQ(pictures[0]->name, "/CardPackage/0001.tid");
    EXPECT_FALSE(VxCardPackList::IsReady());
    finishPackLoads();
    // Set after the loads were finished, so the failed picture is the one thing that could keep
    // IsReady from being true.
    pictures[3]->ready = false;
    pictures[3]->failed = true;
    EXPECT_TRUE(VxCardPackList::IsReady());
    // TearDown releases just the fixture's own list. Without this call the use count checked there
    // would not come down to 0.
    second.Release();
    EXPECT_FALSE(pictures[0]->released) << "the first list still uses them";
    EXPECT_NE(vxCardPackSheet(), nullptr);
}

} // namespace
} // namespace cardkit
