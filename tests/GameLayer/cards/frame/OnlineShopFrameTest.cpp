// The online shops in the booted game's real frame loop, driven by the
// mouse and keys: products listed only where a store-item record matches
// their code (a shorter code matches by its length), the categories stepped
// with "R" and "L" around both ends, prices and "FREE", a product's
// description closed by decide or cancel, and the leaving road through the
// contents receive screen; the card shop on the sample data's records, which
// match every product; without any match, the notice and the same road.
// The shops are entered above a recorded part 41, where their returns show.
#include "BootedGame.h"
#include "CardGame.h"
#include "FrameCapture.h"

#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "ApplicationLayer/Win32/SaveData/SaveDataUtility.h"
#include "GameLayer/cards/CommerceCheck/CommerceCheck.h"
#include "GameLayer/cards/CommerceCheck/VxContents.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/cards/facility/FacilityParts.h"
#include "GameLayer/cards/facility/VxOnlineShop.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseAreas.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SampleData.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/CardScreenLayouts.h"
#include "support/ReportCapture.h"
#include "support/ScriptedFileList.h"
#include "support/image/ImageTest.h"

using namespace bootedgame;

namespace {

// Entries into the recorded part 41. SetUp sets it to 0, and leftThroughTheReceiveScreen wants
// exactly one.
std::int32_t g_shopReturns = 0;

bool recordShopReturn(std::int32_t, void*) { return ++g_shopReturns, true; }

// Replaces the store-item table of the booted game.
bool installStoreTable(const std::vector<std::uint8_t>& file)
{
    // A failed allocation returns before anything is installed, so the table in use stays as it
    // was.
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(file.size(), "test store items"));
    if (image == nullptr)
        return false;
    std::copy(file.begin(), file.end(), image);
    return dbInstallTableImage(kDbStoreItem, image, file.size());
}

// Builds a store-item table from the given records and installs it. The whole table is replaced,
// so records that should remain must be in the list as well.
bool installStoreItems(const std::vector<testsupport::StoreItemPlan>& items)
{
    testsupport::Tables tables;
    tables.storeItems = items;
    return installStoreTable(tables.table(kDbStoreItem));
}

class OnlineShops : public CardScreenImageTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        // The startup screens must have ended before the part stack is saved and replaced by the
        // recorder alone.
        ASSERT_TRUE(framesUntil([] { return vxTitleLogoState() == -1 && vxTitleOpState() == -1; }));
        stackBefore_ = *dbGetPartState();
        partRegisterEntry(41, recordShopReturn);
        PartStack* stack = dbGetPartState();
        std::fill(std::begin(stack->stack), std::end(stack->stack), std::uint8_t{0});
        stack->stack[0] = 41;
        stack->depth = 0;
        platform::injectMouseInWindow(true);
        g_shopReturns = 0;
        // The shops' products: card rows 0 and 2, and the first nine voices through one shorter code.
        std::vector<testsupport::StoreItemPlan> items = cardGameStoreItems();
        // Codes ending in 01 and 03 match card rows 0 and 2, so row 1 is missing from the list.
        // The voice code stops after its first digit and so matches 01 to 09, nine products from
        // one record.
        items.push_back({.id = 3, .name = "vorlanth.card.01", .help = "First pack"});
        items.push_back({.id = 4, .name = "vorlanth.card.03", .help = "Third pack"});
        items.push_back({.id = 5, .name = "vorlanth.voice.0", .help = "Nine voices"});
        ASSERT_TRUE(installStoreItems(items));
    }
    void TearDown() override
    {
        // The shop and its message box must be gone before the table behind the products is
        // exchanged.
        EXPECT_TRUE(framesUntil([] { return VxOnlineShopGetWork() == nullptr && VxMessageBoxGetWork() == nullptr; }))
            << "a shop outlived its test";
        // Puts back the booted game's own records, which match no product of the shops.
        EXPECT_TRUE(installStoreItems(cardGameStoreItems()));
        *dbGetPartState() = stackBefore_;
        partRegisterEntry(41, nullptr);
        vxRegisterFacilityParts();
        frames(3);
    }

    // The shop's layout once its list takes input.
    static TiLayout* shopListed()
    {
        // An open layout is not enough: the list must also be in its choosing state, or a click
        // would come too early. Null is returned when that is not reached, so callers assert on it
        // before they use the layout.
        if (!framesUntil([] {
                const VxOnlineShopWork* work = VxOnlineShopGetWork();
                return work != nullptr && work->state == kOnlineList && work->subState == kOnlineChoosing &&
                       tiGetLayoutState(work->layout) == kTiLayoutOpen;
            }))
            return nullptr;
        frames(2);
        return VxOnlineShopGetWork()->layout;
    }
    static void clickAt(testsupport::ScreenPoint point)
    {
        pointTo(point.x, point.y);
        click(point.x, point.y);
    }
    // The text in the first window of a named part, or an empty string when there is no window or
    // text.
    static std::string shopText(TiLayout* layout, const char* name)
    {
        const TiTextWindow* window = tiPartTextWindow(tiFindLayoutPart(layout, name), 0);
        return window != nullptr && window->text != nullptr ? window->text : "";
    }
    // Row by row: key, price and name.
    static std::vector<std::string> shopRows()
    {
        std::vector<std::string> rows;
        // The work is not checked for null, so the shop must be open, which the tests make sure of
        // through shopListed.
        TiListControl* list = VxOnlineShopGetWork()->list;
        for (TiListItem* item = tiListGetFirstItem(list); item != nullptr; item = item->next) {
            const auto* entry = static_cast<const VxOnlineListEntry*>(tiListGetItemData(list, item));
            // A row reads like "2 $0.69 1ST SUPER RARE CARD PACK". The key is the product's row in
            // its category, so keys skip the products without a record.
            rows.push_back(std::to_string(item->key) + " " + entry->price + " " + entry->name);
        }
        return rows;
    }
    static std::string shopBoxShown()
    {
        // An empty string means that no box became ready in time.
        if (!framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }))
            return "";
        frames(12); // the box opens before it takes input
        return VxMessageBoxGetWork()->message;
    }
    // Waits for a shop that is already leaving; the caller gives the cancel or the answer first.
    // All three must hold: the shop ended, the receive screen was seen, and part 41 was entered
    // once.
    static bool leftThroughTheReceiveScreen()
    {
        bool received = false;
        const bool ended = framesUntil([&received] {
            // Remembers a receive screen seen in any frame, since it may be gone again when the
            // shop's work ends. It is looked at before the end condition, so the last frame counts
            // too.
            received = received || CommerceCheckGetWork() != nullptr;
            return VxOnlineShopGetWork() == nullptr;
        });
        return ended && received && g_shopReturns == 1;
    }

    PartStack stackBefore_{};
};

TEST_F(OnlineShops, TheCatalogueAnswersByCategoryAndPricesItsProducts)
{
    // The catalogue is set up directly, as this test opens no shop.
    VxOnlineCatalogueInit();
    // Null stands for the top of the catalogue, whose four entries are the categories. The
    // categories have products but no categories of their own.
    EXPECT_EQ(VxOnlineSubCategoryCount(nullptr), 4);
    const std::int32_t counts[4] = {9, 12, 4, 24};
    for (std::int32_t i = 0; i < 4; ++i) {
        const VxOnlineCategory* category = VxOnlineSubCategory(nullptr, i);
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(VxOnlineItemCount(category), counts[i]);
        EXPECT_EQ(VxOnlineSubCategoryCount(category), 0);
        // Valid rows run from 0 to the count minus 1, so the count itself and -1 both give null.
        EXPECT_EQ(VxOnlineItem(category, counts[i]), nullptr);
        EXPECT_EQ(VxOnlineItem(category, -1), nullptr);
    }
    EXPECT_EQ(VxOnlineSubCategory(nullptr, 4), nullptr);
    EXPECT_EQ(VxOnlineItemCount(nullptr), 4);
    struct Price {
        std::int32_t category, row;
        const char* text;
    };
    // Neighbouring rows with different prices, such as voice rows 13 and 14, would show a price
    // taken from the row beside it.
    for (const Price& p : {Price{0, 8, "$0.69"}, Price{1, 4, "$1.39"}, Price{1, 5, "$0.34"}, Price{2, 3, "$0.69"},
                           Price{3, 13, "FREE"}, Price{3, 14, "$0.34"}}) {
        char text[16] = {};
        EXPECT_EQ(VxOnlinePriceText(VxOnlineItem(VxOnlineSubCategory(nullptr, p.category), p.row), text, sizeof text), 1);
        EXPECT_STREQ(text, p.text) << p.category << " " << p.row;
    }
    char untouched[4] = "x";
    // A null product gives -1 and leaves the buffer alone, so the "x" must still be there.
    EXPECT_EQ(VxOnlinePriceText(nullptr, untouched, sizeof untouched), -1);
    EXPECT_STREQ(untouched, "x");
    EXPECT_EQ(VxCopyText(nullptr, untouched, sizeof untouched), -1);
    // Four bytes hold three letters and the terminator: "ABCDEF" is cut to "ABC", and the cut copy
    // returns 0.
    EXPECT_EQ(VxCopyText("ABCDEF", untouched, sizeof untouched), 0);
    EXPECT_STREQ(untouched, "ABC");
    // The fixture's records: two cards, nine voices through one shorter code.
    EXPECT_EQ(VxOnlineAvailableItems(VxOnlineSubCategory(nullptr, 0)), 2);
    // One record counts once for each product it matches, here nine of the 24 voices.
    EXPECT_EQ(VxOnlineAvailableItems(VxOnlineSubCategory(nullptr, 3)), 9);
    // Categories without an available product are left out, and the rest are numbered anew. VOICE
    // is entry 3 of the catalogue but 1 here, and 2 is already past the end.
    EXPECT_EQ(VxOnlineCategoryCount(), 2);
    EXPECT_STREQ(VxOnlineCategoryAt(1)->name, "VOICE");
    EXPECT_EQ(VxOnlineCategoryAt(2), nullptr);
}

TEST_F(OnlineShops, TheItemShopStepsThroughItsCategoriesAndShowsADescription)
{
    ASSERT_TRUE(partShift(kPartOnlineItemShop, 0, nullptr));
    TiLayout* layout = shopListed();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(shopText(layout, "CategoryText"), "CARD");
    EXPECT_EQ(shopRows(), (std::vector<std::string>{"0 $0.69 1ST RARE CARD PACK", "2 $0.69 1ST SUPER RARE CARD PACK"}));
    // The help text comes from the matching store record, while the names and prices in the rows
    // are the catalogue's.
    EXPECT_EQ(shopText(layout, "ItemHelpText"), "First pack");

    // L on the first category gives the last; R on the last the first.
    struct Step {
        int button;
        const char* category;
    };
    // With two categories available, L from CARD wraps to VOICE, R from VOICE wraps to CARD, and
    // the last R steps forward. The shop is left on VOICE, which the checks below rely on.
    for (const Step& s : {Step{testsupport::button::kShopL, "VOICE"}, Step{testsupport::button::kShopR, "CARD"},
                          Step{testsupport::button::kShopR, "VOICE"}}) {
        clickAt(testsupport::cardScreenButton(s.button));
        frames(2);
        EXPECT_EQ(shopText(layout, "CategoryText"), s.category);
    }
    const std::vector<std::string> rows = shopRows();
    // The count is asserted before single rows are read by index.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], "0 FREE ARISTOCRATIC GIRL VOICE SET");
    EXPECT_EQ(rows[1], "1 $0.69 BIG SIS VOICE SET");
    EXPECT_EQ(rows[2], "2 $0.34 CHILDHOOD FRIEND VOICE SET");
    EXPECT_TRUE(screenLooks("online_item_shop"));

    // The description: decide closes it, then cancel does.
    for (int usage : {kUsageReturn, kUsageBackspace}) {
        // All nine voices share one record, so this row shows the help text given in SetUp for
        // that record.
        clickAt(testsupport::cardScreenRow(1));
        EXPECT_EQ(shopBoxShown(), "Info\nNine voices");
        press({usage});
        ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() == nullptr; }));
        // Waiting for the choosing state also lets the next pass click a row again. The category
        // must not have gone back to the first.
        ASSERT_NE(shopListed(), nullptr) << "back to the list";
        EXPECT_EQ(shopText(layout, "CategoryText"), "VOICE");
    }

    clickAt(testsupport::cardScreenButton(testsupport::button::kCancel));
    EXPECT_TRUE(leftThroughTheReceiveScreen());
}

TEST_F(OnlineShops, TheCardShopOnTheSampleDataListsEveryProductOfEveryCategory)
{
    // Replaces the records SetUp installed before the shop opens; TearDown puts the game's own
    // back.
    ASSERT_TRUE(installStoreTable(sampledata::storeItemTable()));
    ASSERT_TRUE(partShift(kPartOnlineCardShop, 0, nullptr));
    ASSERT_NE(shopListed(), nullptr);
    // Every category has a match here, so the available categories are the full four and keep
    // their catalogue numbers.
    EXPECT_EQ(VxOnlineCategoryCount(), 4);
    EXPECT_EQ(VxOnlineShopGetWork()->mode, kOnlineCardShop);
    std::vector<std::string> rows = shopRows();
    ASSERT_EQ(rows.size(), 9u);
    // With no product left out, the keys run without a gap from 0 to 8.
    EXPECT_EQ(rows[0], "0 $0.69 1ST RARE CARD PACK");
    EXPECT_EQ(rows[8], "8 $0.69 3RD SUPER RARE CARD PACK");

    // R through every category and round to the first.
    struct Step {
        std::int32_t category;
        std::size_t rows;
        const char* first;
        const char* last;
    };
    // Starting from category 0, four presses of R pass 1, 2 and 3 and wrap to 0. The row counts
    // 12, 4, 24 and 9 are the catalogue's full counts.
    for (const Step& s : {Step{1, 12, "0 $0.69 ADVANCE SPHERE", "11 $0.34 YELLOW SEAL STONE"},
                          Step{2, 4, "0 $0.34 FREE RUB COUPON", "3 $0.69 RUB P 2000"},
                          Step{3, 24, "0 FREE ARISTOCRATIC GIRL VOICE SET", "23 $0.34 WITHDRAWN GIRL VOICE SET"},
                          Step{0, 9, "0 $0.69 1ST RARE CARD PACK", "8 $0.69 3RD SUPER RARE CARD PACK"}}) {
        SCOPED_TRACE(s.category);
        clickAt(testsupport::cardScreenButton(testsupport::button::kShopR));
        frames(2);
        EXPECT_EQ(VxOnlineShopGetWork()->category, s.category);
        rows = shopRows();
        // front() and back() need a list that is not empty, so the size is asserted first.
        ASSERT_EQ(rows.size(), s.rows);
        EXPECT_EQ(rows.front(), s.first);
        EXPECT_EQ(rows.back(), s.last);
    }

    clickAt(testsupport::cardScreenButton(testsupport::button::kCancel));
    EXPECT_TRUE(leftThroughTheReceiveScreen());
}

TEST_F(OnlineShops, WithoutAMatchingRecordTheShopSaysSoAndLeaves)
{
    // Takes the three records added in SetUp away again, so no product has a match.
    ASSERT_TRUE(installStoreItems(cardGameStoreItems()));
    ASSERT_TRUE(partShift(kPartOnlineCardShop, 0, nullptr));
    EXPECT_EQ(shopBoxShown(), "[2]");
    EXPECT_EQ(VxOnlineShopGetWork()->state, kOnlineNothing);
    // The notice comes instead of the list, so the shop's layout must not have opened.
    EXPECT_NE(tiGetLayoutState(VxOnlineShopGetWork()->layout), kTiLayoutOpen);
    // Answering the notice is enough to leave, and the way out still passes the receive screen.
    press({kUsageReturn});
    EXPECT_TRUE(leftThroughTheReceiveScreen());
}

TEST_F(OnlineShops, TheReceiveScreenGivesUpASaveThatIsNeverTakenAtTheWaitLimitAndGoesOn)
{
    // The receive screen the shops end in grants a waiting package and saves.
    // A load list left open holds the memory card: the save never starts.
    testsupport::ScriptedFileList::reset({});
    SaveDataHooks hooks = testsupport::ScriptedFileList::hooks();
    saveDataSetHooks(&hooks);
    // The load can only take the memory card once no other service is running on it.
    ASSERT_TRUE(framesUntil([] { return mcGetWork() != nullptr && mcGetWork()->service == nullptr; }));
    ASSERT_TRUE(mcLoadGameData());
    dbSetSystemFlagOn(0);
    // One unit waits at index 1 and none elsewhere, which is the single grant reported in the box
    // at the end.
    VxCCSetUnitsSource([](std::uint32_t index, const std::uint8_t*) { return index == 1 ? 1 : 0; });
    testsupport::ReportCapture report;
    // The receive screen is started directly, without a shop in front of it.
    ASSERT_NE(CommerceCheck(kCommerceFromShop), nullptr);
    int waited = 0;
    // The box marks the end of the wait for the save. The bound of twice the limit keeps the test
    // from hanging if no box ever comes.
    while (VxMessageBoxGetWork() == nullptr && waited < 2 * kWaitLimitFrames) {
        frame();
        ++waited;
    }
    // Giving up early is as wrong as giving up late: the box may not come before the limit, and
    // has 30 frames after it for the steps around the wait.
    EXPECT_GE(waited, kWaitLimitFrames);
    EXPECT_LE(waited, kWaitLimitFrames + 30);
    EXPECT_NE(report.text().find("CommerceCheck : AutoSave Timeout !!"), std::string::npos) << report.text();
    report.stop();
    // The list closes: the memory card is free again, and the grant is reported.
    testsupport::ScriptedFileList::reset({-2});
    EXPECT_EQ(shopBoxShown(), "[11]Potions[12]1[13]");
    press({kUsageReturn});
    std::int32_t result = 1;
    // CommercePoll returns 1 while the screen runs, so the first other value ends the wait.
    EXPECT_TRUE(framesUntil([&result] { return (result = CommercePoll()) != 1; })) << "the screen ends";
    // The load begun above is polled to its end, so the memory card is not left busy for a later
    // test.
    EXPECT_TRUE(framesUntil([] { return mcPollDialog() != kMcBusy; }));
    // The units source and system flag 0 are outside what the fixture restores, so the test resets
    // them itself.
    VxCCSetUnitsSource(nullptr);
    dbSetSystemFlagOff(0);
}

} // namespace
