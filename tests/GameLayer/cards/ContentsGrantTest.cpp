// The contents grant over database rows: how many units of a package fit
// the save's limits (and the shortfall lines), what a grant adds, the pack
// stock every pack reader shares, and the battle item set's records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameLayer/cards/CommerceCheck/VxContents.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/Utility/VxLogWork.h"
#include "GameLayer/cards/VxLayoutScreen.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseFixture.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/database/StoreItems.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayoutFixture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"
#include "support/WindowMemory.h"

namespace {

using testsupport::ItemPlan;
using testsupport::StoreItemPlan;

// Items: 1 and 2 ordinary, 10-19 effect items (type, a, b in their arguments).
enum : std::uint32_t {
    kPotion = 1,
    kEther = 2,
    kCurrency1000 = 10, // second currency, 1000 a unit
    kPrize3 = 11,       // prize bit 3
    kStone2 = 12,       // one stone of kind 2
    kLevel7 = 13,
    kCard = 14,         // the card of id 100001
    kStone7 = 15,       // a stone kind that does not exist
    kPack = 40,
};

// A stock of packs for the tests: room 10 of every pack, adds recorded.
std::vector<std::pair<std::uint32_t, std::int32_t>> g_packAdds;
// The entries take no user pointer, so the adds are kept in the namespace-scope g_packAdds. The
// room is a fixed 10 that adds do not use up.
const VxPackStock kTestStock = {[](std::uint32_t) { return 3; }, [](std::uint32_t) { return 10; },
                                [](std::uint32_t pack, std::int32_t n) { g_packAdds.emplace_back(pack, n); }};

// Each test gets its own tables and an empty log. check() and grant() clear the log before they
// run, so lines() holds the text of the latest call alone.
class ContentsGrant : public dbtest::DataBaseTest {
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        testsupport::Tables t;
        // The first of args picks the effect and the second is its operand: 3 adds currency, 4
        // sets a prize bit, 5 adds stones of a kind, 0 raises the level and 9 gives a card. The
        // effect items are of kind 2; Potion's kind 1 and Ether's kind 4 are what the item list
        // modes tell apart.
        t.items = {
            {.id = 0, .name = "none"},
            {.id = kPotion, .name = "Potion", .kind = 1},
            {.id = kEther, .name = "Ether", .kind = 4},
            {.id = kCurrency1000, .name = "Coins", .kind = 2, .args = {3, 1000, 0, 0}},
            {.id = kPrize3, .name = "Ring piece", .kind = 2, .args = {4, 3, 0, 0}},
            {.id = kStone2, .name = "Stone", .kind = 2, .args = {5, 2, 1, 0}},
            {.id = kLevel7, .name = "Level", .kind = 2, .args = {0, 7, 0, 0}},
            {.id = kCard, .name = "Card", .kind = 2, .args = {9, 100001, 0, 0}},
            {.id = kStone7, .name = "Odd stone", .kind = 2, .args = {5, 7, 1, 0}},
        };
        testsupport::CardPlan card;
        // The id must equal the second argument of kCard, which names the card to give.
        card.key = card.id = 100001;
        card.name = "Dragon";
        t.cards = {card};
        t.packs = {{.id = kPack, .name = "Pack"}};
        // listA pairs an item id with its count a unit, and listB does the same for packs. Package
        // 1 names Potion twice to force a merge, and package 7 puts one usable Ether behind two
        // unusable slots.
        t.storeItems = {{.id = 0, .name = "none"},
                        {.id = 1, .name = "twice", .listA = {{kPotion, 2}, {kPotion, 3}}, .packageName = "Twice"},
                        {.id = 2, .name = "coins", .listA = {{kCurrency1000, 1}}},
                        {.id = 3, .name = "prize", .listA = {{kPrize3, 1}, {kPotion, 1}}},
                        {.id = 4, .name = "pack", .listA = {{kPotion, 1}}, .listB = {{kPack, 2}}},
                        {.id = 5, .name = "stones", .listA = {{kStone2, 2}, {kStone7, 1}}},
                        {.id = 6, .name = "effects", .listA = {{kLevel7, 1}, {kCard, 1}}},
                        {.id = 7, .name = "empty slots", .listA = {{0, 5}, {kEther, 0}, {kEther, 1}}}};
        // Each text becomes its own number in brackets, so an expected line shows which texts were
        // joined and the values between them: [48]Potion[4]5[5]2[6] is 5 a unit for 2 units.
        for (int n = 0; n < 70; ++n)
            t.strings[kDbStrVx][n] = "[" + std::to_string(n) + "]";
        setUpWith(t);
        log_ = VxLogWorkCreate(1 << 16);
        ASSERT_NE(log_, nullptr);
        g_packAdds.clear();
    }
    void TearDown() override
    {
        // The pack stock outlives the fixture, so it is taken back here; a later test that expects
        // no stock would otherwise still find kTestStock.
        vxSetPackStock(nullptr);
        VxLogFree(log_);
        DataBaseTest::TearDown();
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (std::uint32_t line = VxLogFirstLine(log_); line != kVxLogNone; line = VxLogNextLine(log_, line))
            out.emplace_back(VxLogLineText(log_, line));
        return out;
    }
    // Answers how many of the requested units fit; the log then holds the reason when that is
    // fewer than asked.
    std::int32_t check(std::uint32_t package, std::int32_t units)
    {
        VxLogClear(log_);
        return VxCC_ContentsGetCheck(storeItemGet(package), units, log_);
    }
    void grant(std::uint32_t package, std::int32_t units)
    {
        VxLogClear(log_);
        EXPECT_EQ(VxCC_ContentsGet(storeItemGet(package), units, log_), 1);
    }
    // The -1 keeps a missing record apart from one whose count is 0.
    static int owned(std::uint32_t id)
    {
        const OwnedEntry* entry = dbGetOwnedEntry(id);
        return entry != nullptr ? entry->count : -1;
    }
    VxLogWork* log_ = nullptr;
};

TEST_F(ContentsGrant, RepeatedItemsMergeAndTheRoomOfAnItemNear99LimitsTheUnits)
{
    VxCCContents contents;
    // The two Potion entries, 2 and 3, become one content of 5. Unmerged, each would be weighed
    // against the full room on its own and too many units could pass.
    VxCCCollectContents(storeItemGet(1), &contents);
    ASSERT_EQ(contents.contentCount, 1);
    EXPECT_EQ(contents.contents[0].count, 5);
    VxCCCollectContents(storeItemGet(7), &contents);
    ASSERT_EQ(contents.contentCount, 1) << "an id of 0 or a count of 0 is an empty slot";
    EXPECT_EQ(contents.contents[0].id, static_cast<std::int32_t>(kEther));

    grant(1, 2);
    EXPECT_EQ(owned(kPotion), 10) << "5 a unit";
    EXPECT_EQ(lines(), (std::vector<std::string>{"[48]Potion[4]5[5]2[6]"}));

    // 10 owned: room (99 - 10) / 5 = 17.
    EXPECT_EQ(check(1, 17), 17);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(check(1, 20), 17);
    EXPECT_EQ(lines(), (std::vector<std::string>{"[37]Potion[38]"}));
    // 10 + 87 = 97 leaves room for 2, and 2 / 5 rounds down to 0 units.
    dbAddOwnedCount(kPotion, 87);
    EXPECT_EQ(check(1, 1), 0) << "97 owned: no room for 5";
    // The arguments are the amount a unit, the units and the closing text. One a unit takes the
    // short form, text 8 and the units; a larger amount takes texts 4 and 5, as in the Potion line
    // above.
    EXPECT_EQ(VxCountText(1, 3, 6), std::string("[8]3[6]"));
}

TEST_F(ContentsGrant, TheSecondCurrencyNearItsMaximumTakesOneUnitOfThree)
{
    // The room is 1499, and 1499 / 1000 rounds down to 1 unit. Granting it leaves 499 below the
    // maximum.
    dbAddRubp(99999999 - 1499);
    EXPECT_EQ(check(2, 3), 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"[44]"}));
    grant(2, 1);
    EXPECT_EQ(dbGetRubp(), 99999999 - 499);
    EXPECT_EQ(lines(), (std::vector<std::string>{"[53]1000[54]1[55]"}));
}

TEST_F(ContentsGrant, AHeldPrizeRefusesThePackageAndAGrantSetsIt)
{
    // A prize bit that is not held yet sets no limit, so both units pass. Once it is set, the
    // whole package answers 0, although the Potion in it still has room.
    EXPECT_EQ(check(3, 2), 2);
    grant(3, 1);
    EXPECT_TRUE(dbTestPrizeBit(3));
    EXPECT_EQ(lines(), (std::vector<std::string>{"[57]Ring piece[58]", "[48]Potion[8]1[6]"}));
    EXPECT_EQ(check(3, 2), 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"[39]Ring piece[40]"}));
}

TEST_F(ContentsGrant, PacksGoThroughTheOnePackStock)
{
    // The save area keeps no packs: a package that holds some receives nothing.
    EXPECT_EQ(vxPackStockCount(kPack), 0);
    // Without a stock the pack room is 0, which pulls the package down to 0 units. The grant does
    // not repeat that check: called anyway, it still adds the Potion.
    EXPECT_EQ(check(4, 1), 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"[46]Pack[47]"}));
    grant(4, 1);
    EXPECT_EQ(owned(kPotion), 1);

    vxSetPackStock(&kTestStock);
    EXPECT_EQ(check(4, 9), 5) << "room 10 for 2 a unit";
    // 3 units of 2 packs reach the stock as one add of 6. The log line closes with text 7, where
    // item lines close with text 6.
    grant(4, 3);
    EXPECT_EQ(g_packAdds, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{kPack, 6}}));
    EXPECT_EQ(lines().back(), "[66]Pack[4]2[5]3[7]");
}

TEST_F(ContentsGrant, StonesAreWeighedByTheEntryCountAndAStockPast99LeavesNoRoom)
{
    // Two stones of kind 2 a unit; kind 7 does not exist and counts nothing.
    dbAddStone(2, 95);
    // 99 - 95 leaves room for 4 stones, which at 2 a unit is 2 units.
    EXPECT_EQ(check(5, 5), 2);
    EXPECT_EQ(lines(), (std::vector<std::string>{"[45]"}));
    // Kind 2 goes from 95 to 99. The unknown kind still gets its line in the log.
    grant(5, 2);
    EXPECT_EQ(dbGetStone(2), 99);
    EXPECT_EQ(lines(), (std::vector<std::string>{"[59]Stone[4]2[5]2[6]", "[59]Odd stone[8]2[6]"}));
    dbAddStone(2, 51); // 150
    EXPECT_EQ(check(5, 1), 0) << "no negative room";
}

TEST_F(ContentsGrant, LevelAndCardGrants)
{
    grant(6, 1);
    EXPECT_EQ(dbGetSystemParam(1), 7);
    EXPECT_EQ(owned(100001), 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"[49]7[50]", "[63]Dragon[64]1[65]"}));
    // The level is already 7, so the repeat writes no line for it, while the card is given a
    // second time.
    grant(6, 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"[63]Dragon[64]1[65]"})) << "the level is only raised";
    // With 99 more copies the card is at its limit, and that alone refuses the package.
    dbAddOwnedCount(100001, 99);
    EXPECT_EQ(check(6, 1), 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"[41]Dragon[42]99[43]"}));
}

TEST_F(ContentsGrant, NothingWaitsForDeliveryUnlessASourceSaysSo)
{
    EXPECT_EQ(VxCCUnitsToDeliver(1, storeItemGet(1)), 0);
    // This source returns the index it is given, so the 3 below shows that the caller's index
    // reaches it. TearDown does not touch the source, so the test clears it itself.
    VxCCSetUnitsSource([](std::uint32_t index, const std::uint8_t*) { return static_cast<std::int32_t>(index); });
    EXPECT_EQ(VxCCUnitsToDeliver(3, storeItemGet(3)), 3);
    VxCCSetUnitsSource(nullptr);
    EXPECT_EQ(VxCCPackageName(storeItemGet(1)), std::string("Twice"));
    EXPECT_EQ(VxCCPackageName(nullptr), std::string(""));
}

TEST_F(ContentsGrant, TheBattleItemSetGivesItsRecordsUpToItsLimit)
{
    dbAddOwnedCount(kEther, 2);
    ItemSet* set = dbGetItemSet();
    ASSERT_NE(set, nullptr);
    // Filling slot 1 and leaving slot 0 empty lets the lookups below cover a filled slot, an empty
    // one, the first index past the end and a negative one.
    ASSERT_EQ(dbItemSetPut(set, 1, kEther), kItemSetOk);
    EXPECT_EQ(VxSetItemRecord(1), dbGetItemRootById(kEther));
    EXPECT_EQ(VxSetItemRecord(0), nullptr) << "an empty slot";
    EXPECT_EQ(VxSetItemRecord(static_cast<std::int32_t>(dbItemSetLimit(set))), nullptr);
    EXPECT_EQ(VxSetItemRecord(-1), nullptr);

    // The result 3 is stored from the start, but it is answered only once done is set. A null
    // header answers 0 too, so 0 cannot tell the two apart.
    VxScreenHeader link{0, 0, 3, 0};
    EXPECT_EQ(VxLinkResult(&link), 0) << "not done yet";
    link.done = 1;
    EXPECT_EQ(VxLinkResult(&link), 3);
    EXPECT_EQ(VxLinkResult(nullptr), 0);
}

// The owned item list: every owned record from index 1; mode 1 battle items
// only; mode 2 dims the items above kind 1.
TEST_F(ContentsGrant, TheItemListHoldsWhatIsOwned)
{
    testsupport::TiLayoutPlan plan;
    plan.part("list", 24).params = testsupport::tiListParams({});
    plan.part("row", testsupport::kTiGroupKind, 0);
    TiTestLayout made(plan, nullptr);
    // The counts go in first because creating the list already fills it from the owned records.
    dbAddOwnedCount(kPotion, 4);
    dbAddOwnedCount(kEther, 2);
    TiListControl* list = VxItemListCreate(made.part("list"), made.part("row"), 0);
    ASSERT_NE(list, nullptr);
    // Walks the list anew on each call, so it can be used again after a refill. A row whose flags
    // have bit 0 clear is marked dim.
    auto items = [list] {
        std::vector<std::string> out;
        for (TiListItem* item = tiListGetFirstItem(list); item != nullptr; item = item->next) {
            const auto* data = static_cast<const VxItemListItem*>(tiListGetItemData(list, item));
            out.push_back(std::string(data->name) + " " + std::to_string(data->count) +
                          ((data->flags & 1) != 0 ? "" : " dim"));
        }
        return out;
    };
    EXPECT_EQ(items(), (std::vector<std::string>{"Potion 4", "Ether 2"}));
    // A fill replaces the earlier rows instead of adding to them. Potion, kind 1, drops out here;
    // in the mode after it both rows stay and Ether, kind 4, is dimmed.
    VxItemListFill(list, kVxItemListBattleOnly);
    EXPECT_EQ(items(), (std::vector<std::string>{"Ether 2"}));
    VxItemListFill(list, kVxItemListDimOthers);
    EXPECT_EQ(items(), (std::vector<std::string>{"Potion 4", "Ether 2 dim"}));

    // The battle item set: one row a slot, the empty ones named by system text 6.
    ASSERT_EQ(dbItemSetPut(dbGetItemSet(), 0, kEther), kItemSetOk);
    testsupport::TiLayoutPlan setPlan;
    setPlan.part("list", 24).params = testsupport::tiListParams({});
    setPlan.part("row", testsupport::kTiGroupKind, 0);
    TiTestLayout setMade(setPlan, nullptr);
    TiListControl* set = VxSetItemListCreate(setMade.part("list"), setMade.part("row"));
    ASSERT_NE(set, nullptr);
    // The number of rows follows the set's limit, not the number of filled slots.
    EXPECT_EQ(set->count, static_cast<std::int32_t>(dbItemSetLimit(dbGetItemSet())));
    const auto* first = static_cast<const VxSetItemListItem*>(tiListGetItemData(set, tiListGetFirstItem(set)));
    EXPECT_STREQ(first->name, "Ether");
}

// The sound hooks get no user pointer either, so what they report is gathered in these two lists.
std::vector<std::int32_t> g_systemSounds;
std::vector<std::int32_t> g_uiSounds;

// The events every layout callback passes through first.
TEST(VxLayoutCommonEvent, NotificationsPlayTheirSoundsAndOnlyThemAreHandled)
{
    testsupport::WindowMemory memory{1u << 20};
    ASSERT_TRUE(memory.create());
    wndResetForTests();
    ASSERT_TRUE(memory.startWindowSystem());
    systemSoundSetFunc([](std::int32_t sound) { g_systemSounds.push_back(sound); });
    wndSetSoundFunc([](std::int32_t kind, std::int32_t) { g_uiSounds.push_back(kind); });
    // value is handed over by address as the event's data. system and ui are the exact lists
    // expected, so an extra sound fails a case just as a lacking one does.
    struct Case {
        std::int32_t value;
        std::uint32_t flags;
        std::vector<std::int32_t> system, ui;
    } cases[] = {
        {kTiChangeCursor, 0, {}, {3}},   {kTiChangeScroll, 0, {}, {4}},
        {kTiChangeOpening, 0, {211}, {}}, {kTiChangeOpening, kVxLayoutOpenNotice, {5}, {}},
        {kTiChangeOpening, kVxLayoutOpenSilent, {}, {}}, {kTiChangeClosing, 0, {}, {}},
    };
    // The open flags change sound 211: the notice flag gives 5 and the silent flag nothing.
    // Closing is silent too yet still answers true, so silence does not mean that the event was
    // left unhandled.
    for (Case& c : cases) {
        g_systemSounds.clear();
        g_uiSounds.clear();
        EXPECT_TRUE(VxLayoutCommonEvent(kTiEventChange, &c.value, c.flags));
        EXPECT_EQ(g_systemSounds, c.system) << c.value << " flags " << c.flags;
        EXPECT_EQ(g_uiSounds, c.ui) << c.value << " flags " << c.flags;
    }
    // False leaves the event to the calling screen.
    EXPECT_FALSE(VxLayoutCommonEvent(kTiEventAfterDraw, nullptr, 0));
    EXPECT_FALSE(VxLayoutCommonEvent(kTiEventTouch, nullptr, 0));
    systemSoundSetFunc(nullptr);
    // The reset comes while memory still exists, since that object is destroyed only when the test
    // returns.
    wndResetForTests();
}

} // namespace
