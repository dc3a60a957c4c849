// The my-room item screens in the booted game, opened from the town's
// character list. The item box: the side choice, a counted move that the
// storage's stack limits, an equipped weapon that stays, a whole stack the
// full stack refuses, a press and a release on different rows that decide
// nothing, a move from the storage and a storage accessory that stays. The
// equipment setting: a neck slot's candidates with the worn item's stored
// copy first, the preview's marks against their picture, and a take-off
// that leaves the party over the capacity. The companion setting: a
// companion too costly refused, a replacement, and a take-out.
#include "TownGame.h"

#include <algorithm>

#include "FrameCapture.h"

#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/item/OptChrStock.h"
#include "GameLayer/myRoom/EquipSetting.h"
#include "GameLayer/myRoom/MainItemBox.h"
#include "GameLayer/myRoom/OptChrSetting.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/VxNumberBox.h"
#include "Platform/InputInjection.h"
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
        itemResetTables();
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
    std::vector<std::uint8_t> definitions_, companions_;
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

} // namespace
