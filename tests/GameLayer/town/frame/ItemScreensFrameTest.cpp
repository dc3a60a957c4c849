// The my-room item screens in the booted game, opened from the town's
// character list. The item box: the side choice, a counted move that the
// storage's stack limits, an equipped weapon that stays, a whole stack the
// full stack refuses, a press and a release on different rows that decide
// nothing, a move from the storage and a storage accessory that stays. The
// equipment setting: a neck slot's candidates with the worn item's stored
// copy first, the preview's marks against their picture, and a take-off
// that leaves the party over the capacity. The companion setting: a
// companion too costly refused, a replacement, and a take-out. The item
// consumption: a very-liked present through its reaction, result (its box
// over the screen) and event, the day's limit, a cure used up, and a
// companion's details.
#include "TownGame.h"

#include <algorithm>

#include "FrameCapture.h"

#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/myRoom/EquipSetting.h"
#include "GameLayer/myRoom/ItemConsumption.h"
#include "GameLayer/myRoom/MainItemBox.h"
#include "GameLayer/myRoom/OptChrSetting.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/VxNumberBox.h"
#include "GameLayer/system/LayoutUtil.h"
#include "Platform/InputInjection.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"
#include "support/ChrTableWriters.h"
#include "support/ItemTableWriter.h"

using namespace towngame;

namespace {

constexpr const char* kItemScreensFolder = "GameLayer/town/frame";
constexpr int kItemScreensTolerance = 16;

// Potion 1 (kind 4), ring 5 (kind 24, CAP 30), sword 6 (kind 1), herb 7
// (kind 4), amulet 8 (kind 24, ATK 5, SPD 2), hat 9 (kind 23).
class ItemScreens : public TownTest {
protected:
    void SetUp() override
    {
        TownTest::SetUp();
        std::vector<ItemDefinitionFields> definitions(10);
        definitions[1] = {.name = "potion", .text = "<potion>", .kind = 4};
        definitions[5] = {.name = "ring", .text = "<ring>", .kind = 24, .cap = 30};
        definitions[6] = {.name = "sword", .text = "<sword>", .kind = 1, .atk = 10};
        definitions[7] = {.name = "herb", .text = "<herb>", .kind = 4};
        definitions[8] = {.name = "amulet", .text = "<amulet>", .kind = 24, .atk = 5, .spd = 2};
        definitions[9] = {.name = "hat", .text = "<hat>", .kind = 23};
        definitions_ = itemDefinitionFile(definitions);
        ASSERT_TRUE(itemLoadDefinitions(definitions_.data(), static_cast<std::int32_t>(definitions_.size())));
        itemGetStorage()->Clear();
        itemGetBag()->Clear();
    }
    void TearDown() override
    {
        itemGetStorage()->Clear();
        itemGetBag()->Clear();
        chrGetPlayer()->ClearAccessories();
        optChrGetPartyStock()->Clear();
        optChrGetOwnedStock()->Clear();
        static const std::uint8_t none = 0;
        chrLoadSupRecords(&none, 0);
        // An empty load is refused and keeps the names: one empty name
        // stands for every companion again (the companion popup's picture
        // in a later test shows none).
        const std::vector<std::uint8_t> noNames = nameRecords({""});
        chrLoadSupNames(noNames.data(), noNames.size());
        itemResetTables();
        runSetItemUseCount(0);
        runSetFavouritePresent(0);
        TownTest::TearDown();
    }
    static ::testing::AssertionResult picture(const char* name)
    {
        return framecapture::nextFrameMatches([] { frame(); }, kItemScreensFolder, name, kItemScreensTolerance);
    }
    // The character list's entry (2 equipment, 3 item box, 4 companions).
    static ::testing::AssertionResult openFromCharacterList(int entry)
    {
        if (!enterTown())
            return ::testing::AssertionFailure() << "no town";
        chooseMainEntry(4);
        if (!untilTownState(kTownStateCharacterList))
            return ::testing::AssertionFailure() << "no character list";
        frame();
        const MenuCursor& cursor = town()->lists[kTownListCharacter].cursor;
        for (int i = 0; i < 8 && cursor.top + cursor.row != entry; ++i)
            press({cursor.top + cursor.row < entry ? kUsageRight : kUsageLeft});
        press({kUsageReturn});
        return ::testing::AssertionSuccess();
    }
    static bool played(std::int32_t sound)
    {
        return std::find(sounds().begin(), sounds().end(), sound) != sounds().end();
    }
    static bool numberBoxShown()
    {
        return framesUntil([] { return VxNumberBoxGetWork() != nullptr && VxNumberBoxGetWork()->ready != 0; });
    }
    // The box shows the text and takes keys.
    static ::testing::AssertionResult boxShows(const std::string& text)
    {
        if (framesUntil([&text] {
                const VxMessageBoxWork* box = VxMessageBoxGetWork();
                return box != nullptr && box->ready != 0 && box->message == text;
            }))
            return ::testing::AssertionSuccess();
        const VxMessageBoxWork* box = VxMessageBoxGetWork();
        return ::testing::AssertionFailure() << "the box shows \"" << (box != nullptr ? box->message : "(none)")
                                             << "\", not \"" << text << "\"";
    }
    static std::string textOf(TiPart* part)
    {
        const TiTextWindow* window = tiPartTextWindow(part, 0);
        return window != nullptr && window->text != nullptr ? window->text : "";
    }
    static int countIn(ItemBox* box, std::uint16_t id)
    {
        const int at = box->FindById(id);
        return at >= 0 ? box->GetCount(at) : 0;
    }
    // A left press on one point and its release on another.
    static void pressAndReleaseApart(float x0, float y0, float x1, float y1)
    {
        int wx = 0, wy = 0;
        pointTo(x0, y0);
        toWindow(x0, y0, &wx, &wy);
        platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
        frame();
        pointTo(x1, y1);
        toWindow(x1, y1, &wx, &wy);
        platform::injectMouseButton(platform::kMouseLeft, false, wx, wy);
        frame();
        frame();
    }
    std::vector<std::uint8_t> definitions_, companions_, names_, presents_;
};

// The bag holds 7 potions and an equipped sword, the storage 6 potions, a ring and herbs.
TEST_F(ItemScreens, TheItemBoxMovesWhatTheOtherSideCanTake)
{
    ItemBox* bag = itemGetBag();
    ItemBox* storage = itemGetStorage();
    ASSERT_TRUE(bag->AddById(1, false, 7));
    ItemRecord sword;
    sword.InitFromId(6);
    sword.equipped = 1;
    ASSERT_TRUE(bag->Add(sword, false, 1));
    ASSERT_TRUE(storage->AddById(1, false, 6));
    ASSERT_TRUE(storage->AddById(5, false, 1));
    ASSERT_TRUE(storage->AddById(7, false, 2));
    ASSERT_TRUE(openFromCharacterList(3));
    ASSERT_TRUE(framesUntil([] {
        const MainItemBoxWork* box = mainItemBoxGetWork();
        return box != nullptr && box->layout != nullptr && !popupAnimIsBusy(&box->anim);
    }));
    MainItemBoxWork& work = *mainItemBoxGetWork();
    frame();
    EXPECT_EQ(work.bagItemCount, 8) << "the bag's grid has every row";
    EXPECT_EQ(work.storageItemCount, 3) << "the storage's only its entries";

    press({kUsageReturn});
    ASSERT_EQ(work.state, kItemBoxBagList);
    // 7 potions into a storage holding 6: at most 3.
    press({kUsageReturn});
    ASSERT_TRUE(numberBoxShown());
    EXPECT_EQ(VxNumberBoxGetWork()->maximum, 3);
    frame();
    press({kUsageUp});
    press({kUsageUp});
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([&] { return work.state == kItemBoxBagList; }));
    EXPECT_EQ(countIn(bag, 1), 4);
    EXPECT_EQ(countIn(storage, 1), 9);

    // The whole stack against the storage's full stack: text 718.
    sounds().clear();
    press({kUsageSpace});
    EXPECT_EQ(boxText(), "<718>");
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(framesUntil([&] { return work.state == kItemBoxBagList; }));

    // The equipped sword stays.
    press({kUsageDown});
    sounds().clear();
    press({kUsageReturn});
    EXPECT_TRUE(played(6));
    EXPECT_EQ(work.state, kItemBoxBagList);
    EXPECT_EQ(countIn(bag, 6), 1);

    // Pressed on row 0 and released on row 1: no decision.
    pressAndReleaseApart(400, 274 + 35, 400, 274 + 72 + 35);
    EXPECT_EQ(work.state, kItemBoxBagList);
    EXPECT_EQ(VxNumberBoxGetWork(), nullptr);
    EXPECT_EQ(countIn(bag, 1), 4);
    frame();
    EXPECT_TRUE(picture("item_box_bag"));

    // The storage: the ring stays, the herbs come over whole.
    press({kUsageBackspace});
    ASSERT_EQ(work.state, kItemBoxSide);
    press({kUsageRight});
    press({kUsageReturn});
    ASSERT_EQ(work.state, kItemBoxStorageList);
    press({kUsageDown});
    sounds().clear();
    press({kUsageSpace});
    EXPECT_TRUE(played(6)) << "an accessory stays in the storage";
    EXPECT_EQ(countIn(bag, 5), 0);
    press({kUsageDown});
    press({kUsageSpace});
    EXPECT_EQ(countIn(bag, 7), 2);
    EXPECT_EQ(countIn(storage, 7), 0);
    EXPECT_EQ(work.storageCursor.top + work.storageCursor.row, 1) << "onto the new last entry";

    press({kUsageBackspace});
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return mainItemBoxGetWork() == nullptr; }));
    EXPECT_TRUE(framesUntil([] { return townGetLayout() != nullptr; }));
}

// The player wears a ring (CAP 30) on the neck; the storage holds another
// ring, an amulet and a hat; the party's companion costs 20 more than the
// player's CAP without the ring.
TEST_F(ItemScreens, TheEquipmentPreviewsACandidateAndATakeOffSendsThePartyBack)
{
    PC_CHR* player = chrGetPlayer();
    const std::int32_t bareCap = player->GetCap();
    std::vector<SupRecordFields> companions(3);
    companions[1] = {.head = 1, .capacityCost = static_cast<std::uint16_t>(bareCap + 20)};
    companions_ = supRecords(companions);
    ASSERT_TRUE(chrLoadSupRecords(companions_.data(), companions_.size()));
    ItemBox* storage = itemGetStorage();
    ASSERT_TRUE(storage->AddById(5, false, 2));
    ASSERT_TRUE(player->EquipAccessory(1, storage->FindById(5), *storage));
    for (std::uint16_t id : {8, 9})
        ASSERT_TRUE(storage->AddById(id, false, 1));
    optChrGetOwnedStock()->Clear();
    optChrGetPartyStock()->Clear();
    ASSERT_TRUE(optChrGetPartyStock()->Add(1, 1));
    ASSERT_GE(player->GetCap(), bareCap + 20);

    ASSERT_TRUE(openFromCharacterList(2));
    ASSERT_TRUE(framesUntil([] {
        const EquipSettingWork* equip = mrEquipSettingGetWork();
        return equip != nullptr && equip->layout != nullptr && !popupAnimIsBusy(&equip->anim);
    }));
    EquipSettingWork& work = *mrEquipSettingGetWork();
    EXPECT_EQ(work.partyCost, bareCap + 20);
    frame();
    press({kUsageDown});
    press({kUsageReturn});
    ASSERT_EQ(work.state, kEquipCandidates);
    EXPECT_EQ(work.slotKind, 24);
    ASSERT_EQ(work.candidateCount, 3) << "take off, the ring's copy, the amulet; not the hat";
    EXPECT_EQ(work.candidates[0], -1);
    EXPECT_EQ(storage->GetItem(work.candidates[1])->id, 5) << "the worn item's copy first";
    EXPECT_EQ(storage->GetItem(work.candidates[2])->id, 8);
    press({kUsageDown});
    press({kUsageDown});
    ASSERT_EQ(work.listCursor.row, 2);
    const std::int16_t expectedMarks[kEquipValues] = {kEquipRises, kEquipSame, kEquipSame,
                                                      kEquipSame,  kEquipRises, kEquipFalls};
    for (int i = 0; i < kEquipValues; ++i)
        EXPECT_EQ(work.valueMarks[i], expectedMarks[i]) << i;
    EXPECT_EQ(work.previewValues[0], work.currentValues[0] + 5);
    EXPECT_EQ(work.previewValues[5], work.currentValues[5] - 30);
    frame();
    EXPECT_TRUE(picture("equipment_preview"));

    // Back to the slots, then the ring taken off at once: the party no longer fits.
    press({kUsageBackspace});
    ASSERT_EQ(work.state, kEquipSlots);
    press({kUsageSpace});
    EXPECT_EQ(player->GetAccessory(1)->id, 0);
    EXPECT_EQ(storage->GetCount(storage->FindById(5)), 2);
    EXPECT_EQ(boxText(), "<779>");
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(framesUntil([&] { return work.state == kEquipSlots; }));
    EXPECT_EQ(optChrGetPartyStock()->GetLength(), 0);
    EXPECT_EQ(optChrGetOwnedStock()->Find(1), 0);
    EXPECT_EQ(work.partyCost, 0);

    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return mrEquipSettingGetWork() == nullptr; }));
    EXPECT_TRUE(framesUntil([] { return townGetLayout() != nullptr; }));
}

// Companions 1 and 2 cost the same (at most the player's CAP), companion 3
// more than the CAP; 1 is in the party, one of each is owned.
TEST_F(ItemScreens, TheCompanionSettingReplacesAndTakesOut)
{
    progSetFlag(22); // the character list offers the companions
    const std::int32_t cap = chrGetPlayer()->GetCap();
    const auto cost = static_cast<std::uint16_t>(std::clamp(cap, 0, 10));
    std::vector<SupRecordFields> companions(5);
    for (int id = 1; id <= 4; ++id)
        companions[id] = {.head = 1, .capacityCost = cost, .description = "<companion " + std::to_string(id) + ">"};
    companions[3].capacityCost = static_cast<std::uint16_t>(cap + 1000);
    companions_ = supRecords(companions);
    ASSERT_TRUE(chrLoadSupRecords(companions_.data(), companions_.size()));
    OptChrStock* party = optChrGetPartyStock();
    OptChrStock* owned = optChrGetOwnedStock();
    party->Clear();
    owned->Clear();
    ASSERT_TRUE(party->Add(1, 1));
    for (int id : {3, 1, 2})
        ASSERT_TRUE(owned->Add(id, 1));

    ASSERT_TRUE(openFromCharacterList(4));
    ASSERT_TRUE(framesUntil([] {
        const OptChrSettingWork* setting = mrOptChrSettingGetWork();
        return setting != nullptr && setting->layout != nullptr && !popupAnimIsBusy(&setting->anim);
    }));
    OptChrSettingWork& work = *mrOptChrSettingGetWork();
    frame();
    EXPECT_EQ(work.partyCost, cost);
    ASSERT_EQ(work.ownedEntryCount, 4);
    const int expectedIds[4] = {-1, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(work.ownedEntries[i].id, expectedIds[i]) << i;

    press({kUsageReturn});
    ASSERT_EQ(work.state, kOptChrOwned);
    for (int i = 0; i < 3; ++i)
        press({kUsageDown});
    sounds().clear();
    press({kUsageReturn});
    EXPECT_EQ(work.state, kOptChrOwned) << "companion 3 does not fit";
    EXPECT_TRUE(played(3));
    press({kUsageUp});
    frame();
    EXPECT_TRUE(picture("companions"));
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([&] { return work.state == kOptChrParty; }));
    ASSERT_EQ(party->GetLength(), 1);
    EXPECT_EQ(party->GetId(0), 2);
    EXPECT_EQ(owned->GetCount(owned->Find(1)), 2);
    EXPECT_EQ(owned->Find(2), -1);

    press({kUsageSpace}); // takes the slot's companion out
    EXPECT_EQ(party->GetLength(), 0);
    EXPECT_EQ(owned->GetCount(owned->Find(2)), 1);
    EXPECT_EQ(work.partyCost, 0);

    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return mrOptChrSettingGetWork() == nullptr; }));
    EXPECT_TRUE(framesUntil([] { return townGetLayout() != nullptr; }));
}

// Character 5 likes the doll (40) very much; the day allows one present; the
// player has conditions 2 and 5; the storage holds 2 dolls and a potion that
// cures on the user (code 13); companion 2 is owned.
TEST_F(ItemScreens, TheConsumptionGivesAPresentThroughItsEventStopsAtTheDaysLimitAndUsesUpAPotion)
{
    std::vector<ItemDefinitionFields> definitions(41);
    definitions[1] = {.name = "potion", .text = "<potion>", .kind = 4, .effectCode = 13};
    definitions[1].effectValues[3] = 4;
    definitions[40] = {.name = "doll", .text = "<doll>", .kind = 21};
    definitions_ = itemDefinitionFile(definitions);
    ASSERT_TRUE(itemLoadDefinitions(definitions_.data(), static_cast<std::int32_t>(definitions_.size())));
    testsupport::PresentFields doll{.key = 40};
    doll.values[4] = 4;         // character 5
    doll.longValues[4] = 1234;  // the very-liked amount
    presents_ = testsupport::presentFile({testsupport::PresentFields{.key = 4}, doll});
    ASSERT_TRUE(itemLoadPresents(presents_.data(), static_cast<std::int32_t>(presents_.size())));
    std::map<int, float> tuning = townTuning();
    tuning.insert({{136, -20.0f}, {137, 5.0f}, {138, 10.0f}, {139, 10.0f}, {140, 30.0f}, {259, 1.0f}, {31, 0.0f}});
    ASSERT_TRUE(loadTuningParams(tuning));
    runSetItemUseCount(0);
    progSetFlag(22); // the companions' tab
    std::vector<SupRecordFields> companions(3);
    companions[2] = {.head = 1, .hp = 120, .atk = 33, .def = 21, .intel = 9, .res = 8, .spd = 7, .cap = 5,
                     .description = "<companion 2>"};
    companions_ = supRecords(companions);
    ASSERT_TRUE(chrLoadSupRecords(companions_.data(), companions_.size()));
    names_ = nameRecords({"", "", "imp"});
    ASSERT_TRUE(chrLoadSupNames(names_.data(), names_.size()));
    ASSERT_TRUE(optChrGetOwnedStock()->Add(2, 1));
    PC_CHR* player = chrGetPlayer();
    player->SetCondition(2, 3);
    player->SetCondition(5, 4);
    const std::uint64_t omoi = player->GetOmoi();
    ItemBox* storage = itemGetStorage();
    ASSERT_TRUE(storage->AddById(40, false, 2));
    ASSERT_TRUE(storage->AddById(1, false, 1));

    // The screen's states as the frames leave them.
    std::vector<std::uint32_t> states;
    frameObserver() = [&states] {
        watchRequestEvents();
        const ItemConsumptionWork* work = mrItemConsumptionGetWork();
        if (work != nullptr && (states.empty() || states.back() != work->state))
            states.push_back(work->state);
    };
    struct ObserverBack {
        ~ObserverBack() { frameObserver() = watchRequestEvents; }
    } observerBack;

    ASSERT_TRUE(enterTown());
    chooseMainEntry(5);
    // The list takes keys once its step has run on the open layout.
    ASSERT_TRUE(framesUntil([] {
        const ItemConsumptionWork* work = mrItemConsumptionGetWork();
        return work != nullptr && work->state == kConsumptionList && work->frames >= 2;
    }));
    ItemConsumptionWork& work = *mrItemConsumptionGetWork();
    ASSERT_EQ(work.list.count, 1);
    EXPECT_EQ(work.list.entries[0].id, 40);
    EXPECT_EQ(textOf(tiFindPart(tiFindLayoutPart(work.layout, "midashi"), "text")), "<524>");
    TiPart* conditions = tiFindLayoutPart(work.layout, "status");
    EXPECT_EQ(tiIsPartHidden(tiFindPart(layoutFindNumbered(conditions, "%d", 1), "icon")), 0);
    EXPECT_EQ(tiIsPartHidden(tiFindPart(layoutFindNumbered(conditions, "%d", 2), "icon")), 0);
    EXPECT_NE(tiIsPartHidden(tiFindPart(layoutFindNumbered(conditions, "%d", 3), "icon")), 0);

    // The doll: very liked, the result, then request event 50.
    states.clear();
    sounds().clear();
    startedEvents().clear();
    press({kUsageReturn});
    ASSERT_TRUE(boxShows("<525 doll>"));
    ASSERT_TRUE(answer(true));
    const std::string result = std::string(player->GetName()) + "<530>12,340<531>";
    ASSERT_TRUE(boxShows(result));
    // The result box over the screen, its message and its OK button shown.
    frames(2);
    EXPECT_TRUE(picture("consumption_result_box"));
    EXPECT_TRUE(played(11)) << "the very-liked sound";
    EXPECT_EQ(player->GetHeart(), 80) << "50 and tuning 140";
    EXPECT_EQ(player->GetOmoi(), omoi + 1234);
    EXPECT_EQ(progTestItemDictBit(1, 3), 1) << "the doll's row, character 5's column";
    EXPECT_EQ(runGetItemUseCount(), 1);
    EXPECT_EQ(runGetPresentId(), 40) << "remembered until its event";
    EXPECT_EQ(countIn(storage, 40), 1);
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(framesUntil([&] { return states.back() == kConsumptionList; }));
    EXPECT_EQ(states, (std::vector<std::uint32_t>{kConsumptionConfirm, kConsumptionApply, kConsumptionReaction,
                                                  kConsumptionResult, kConsumptionWait, kConsumptionEvent,
                                                  kConsumptionList}));
    EXPECT_EQ(startedEvents(), (Events{{0, 50}}));
    EXPECT_EQ(runGetPresentId(), 0) << "forgotten after it";

    // The day's one present is given: the second doll is refused and stays.
    states.clear();
    sounds().clear();
    press({kUsageReturn});
    EXPECT_TRUE(played(6));
    ASSERT_TRUE(boxShows("<754 1>"));
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(framesUntil([&] { return states.back() == kConsumptionList; }));
    EXPECT_EQ(states, (std::vector<std::uint32_t>{kConsumptionConfirm, kConsumptionLimit, kConsumptionWait,
                                                  kConsumptionList}));
    EXPECT_EQ(countIn(storage, 40), 1);
    EXPECT_EQ(runGetItemUseCount(), 1);

    // The potion cures condition 2 and is used up; condition 5 stays.
    press({kUsageSemicolon});
    ASSERT_EQ(work.tab, 1);
    ASSERT_EQ(work.list.count, 1);
    press({kUsageReturn});
    ASSERT_TRUE(boxShows("<523 potion>"));
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(boxShows("<40 " + std::string(player->GetName()) + ">"));
    EXPECT_FALSE(player->HasCondition(2));
    EXPECT_TRUE(player->HasCondition(5));
    EXPECT_EQ(countIn(storage, 1), 0) << "used up";
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(framesUntil([&] { return work.state == kConsumptionList; }));
    EXPECT_EQ(work.list.count, 0);

    // The companions' tab: the description, then with 0x8000 the values.
    for (int tab = 2; tab <= 4; ++tab)
        press({kUsageSemicolon});
    ASSERT_EQ(work.tab, 4);
    ASSERT_EQ(work.list.count, 1);
    frame();
    EXPECT_EQ(textOf(tiFindPart(tiFindLayoutPart(work.layout, "infomation"), "text")), "<companion 2>");
    EXPECT_EQ(textOf(tiFindPart(tiFindLayoutPart(work.layout, "midashi"), "text")), "<536>");
    press({kUsageI});
    EXPECT_EQ(work.detailsShown, 1);
    frame();
    EXPECT_NE(tiIsPartHidden(tiFindLayoutPart(work.layout, "infomation")), 0);
    TiPart* values = tiFindLayoutPart(work.layout, "information_devil");
    EXPECT_EQ(tiIsPartHidden(values), 0);
    EXPECT_EQ(shownNumber(tiFindPart(tiFindPart(values, "HP"), "common_number")), 120);
    EXPECT_EQ(shownNumber(tiFindPart(tiFindPart(values, "CAP"), "common_number")), 5);
    EXPECT_EQ(shownNumber(tiFindPart(tiFindPart(values, "SPD"), "common_number")), 7);
    EXPECT_TRUE(picture("consumption_details"));

    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return mrItemConsumptionGetWork() == nullptr; }));
    EXPECT_TRUE(framesUntil([] { return townGetLayout() != nullptr; }));
}

} // namespace
