// The blacksmith in the booted game, opened from the town: the decide
// button skips its introduction, the weapon is strengthened to 99 and then
// refused, a slot is added, an ability is put into an empty slot from a
// material and another removed with the removal item, and a slot's ability
// opens the item information popup; the slots and materials against their
// picture.
#include "TownGame.h"

#include "FrameCapture.h"

#include "GameLayer/blacksmith/Blacksmith.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/VxMessageBox.h"
#include "support/ChrTableWriters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/ItemTableWriter.h"

using namespace towngame;

namespace {

// Plays one long visit to the blacksmith through key presses and checks the screen's work, the
// weapon, the storage and the money along the way. The fixture loads small item, ability and
// linked-item tables, then builds the weapon and the stock from ids in them. The test strengthens,
// adds a slot, attaches, removes and opens the information, in that order. Each step starts from
// what the one before left behind, so the expected counts and slots hold only in this sequence.
constexpr const char* kSmithFolder = "GameLayer/town/frame";
constexpr int kSmithTolerance = 16;

// Weapon 10 (kind 1, ATK 20, 3 slots, strengthen price 100) at level 98,
// holding ability 3. Items 20 and 21 carry abilities 5 and 3, item 277 the
// removal ability 51. The storage holds two of item 20 and one of 277, the
// bag one of item 20.
class BlacksmithScreen : public TownTest {
protected:
    // The tables are loaded before the weapon and the boxes are filled, because those are built
    // from item ids.
    void SetUp() override
    {
        TownTest::SetUp();
        // The index is the item id, so the vector must be long enough to reach id 277.
        std::vector<ItemDefinitionFields> definitions(300);
        definitions[10] = {.name = "sword", .text = "", .kind = 1, .atk = 20, .baseSlots = 3, .strengthenPrice = 100};
        definitions[20] = {.name = "fire stone", .text = "<stone 20>", .kind = 22};
        definitions[21] = {.name = "guard stone", .text = "<stone 21>", .kind = 22};
        definitions[277] = {.name = "blank stone", .text = "<stone 277>", .kind = 22};
        definitions_ = itemDefinitionFile(definitions);
        ASSERT_TRUE(itemLoadDefinitions(definitions_.data(), static_cast<std::int32_t>(definitions_.size())));
        std::vector<AbilityFields> abilities(60);
        abilities[3] = {.name = "guard", .iconGroup = 2};
        abilities[5] = {.name = "fire", .iconGroup = 1};
        abilities[51] = {.name = "removal", .iconGroup = 4};
        abilities_ = abilityFile(abilities);
        ASSERT_TRUE(itemLoadAbilities(abilities_.data(), static_cast<std::int32_t>(abilities_.size())));
        std::vector<LinkedItemFields> linked(60);
        // Each row pairs an ability with the item that carries it. The removal step later expects
        // item 21 back for ability 3 because of this row.
        linked[3] = {3, 21};
        linked[5] = {5, 20};
        linked[51] = {51, 277};
        linked_ = linkedItems(linked);
        ASSERT_TRUE(chrLoadLinkedItems(linked_.data(), linked_.size()));
        ItemRecord& weapon = chrGetPlayer()->GetWeapon();
        weapon.InitFromId(10);
        weapon.level = 98;
        // Fills slot 0 and leaves slots 1 and 2 empty; the attach step needs slot 1 free.
        ASSERT_TRUE(weapon.SetAbility(0, 3));
        itemGetStorage()->Clear();
        itemGetBag()->Clear();
        ASSERT_TRUE(itemGetStorage()->AddById(20, false, 2));
        ASSERT_TRUE(itemGetStorage()->AddById(277, false, 1));
        ASSERT_TRUE(itemGetBag()->AddById(20, false, 1));
        getMoneyCounter()->Set(100000);
        std::map<int, float> values = townTuning();
        values[281] = 1000.0f;
        // Three different amounts, so the 5 omoi points expected after the strengthening point to
        // entry 27 and not to 28 or 29.
        values[27] = 5.0f;
        values[28] = 6.0f;
        values[29] = 7.0f;
        ASSERT_TRUE(loadTuningParams(values));
        chrGetPlayer()->SetOmoi(0, 0);
    }
    // The weapon and the boxes are emptied while the tables are still loaded, and the base class
    // is torn down last.
    void TearDown() override
    {
        chrGetPlayer()->GetWeapon().Clear();
        itemGetStorage()->Clear();
        itemGetBag()->Clear();
        getMoneyCounter()->Set(0);
        itemResetTables();
        static const std::uint8_t none = 0;
        chrLoadLinkedItems(&none, 0);
        TownTest::TearDown();
    }
    // The comparison runs a frame of its own, so a call also moves the game on.
    static ::testing::AssertionResult picture(const char* name)
    {
        return framecapture::nextFrameMatches([] { frame(); }, kSmithFolder, name, kSmithTolerance);
    }
    // Usable only while the screen is open. The waits for its arrival and its closing call
    // blacksmithGetWork themselves and compare with null.
    static BlacksmithWork& work() { return *blacksmithGetWork(); }
    static bool untilState(std::uint32_t state)
    {
        return framesUntil([state] { return work().state == state; });
    }
    // An entry is the scroll offset plus the visible row, read again after each press. Entry 0
    // strengthens the weapon, entry n is slot n - 1, and the entry after the last slot adds one:
    // entry 4 while there are three slots.
    static void select(std::int32_t entry)
    {
        while (work().top.top + work().top.row != entry)
            press({work().top.top + work().top.row < entry ? kUsageDown : kUsageUp});
    }
    // As members, the loaded bytes stay alive until after TearDown has run.
    std::vector<std::uint8_t> definitions_, abilities_, linked_;
};

TEST_F(BlacksmithScreen, StrengthensAddsASlotAttachesAndRemovesAbilities)
{
    ASSERT_TRUE(enterTown());
    chooseMainEntry(7);
    // Waits for the layout to be loaded and past its opening, so that the key below reaches the
    // introduction.
    ASSERT_TRUE(framesUntil([] {
        const BlacksmithWork* smith = blacksmithGetWork();
        return smith != nullptr && smith->layout != nullptr && !popupAnimIsBusy(&smith->anim) &&
               tiGetLayoutState(smith->layout) != kTiLayoutOpening;
    }));
    EXPECT_EQ(startedEvents().back(), (std::pair<int, int>{0, 7}));
    press({kUsageReturn}); // skips the introduction
    EXPECT_EQ(work().introductionSkipped, 1);
    EXPECT_EQ(work().introductionDone, 1);
    EXPECT_EQ(work().state, kBlacksmithTop);
    const BlacksmithState& state = blacksmithGetState();
    // Item 20 lies in both boxes but makes one row, so the rows are item 20 and item 277.
    ASSERT_EQ(state.materialCount, 2);
    EXPECT_EQ(state.materials[0].held, 3) << "storage and bag together";
    frame();
    EXPECT_EQ(work().cost, 9900);

    // 98 -> 99 for (98 + 1) x 100.
    press({kUsageReturn});
    EXPECT_EQ(boxText(), "<543 9900>");
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(untilState(kBlacksmithStrengthenResult));
    EXPECT_EQ(chrGetPlayer()->GetWeapon().GetLevel(), 99);
    EXPECT_EQ(getMoneyCounter()->GetAmount(), 100000 - 9900);
    EXPECT_EQ(chrGetPlayer()->GetOmoi(), 5u);
    // rfind from position 0 tests the start only; the text after the weapon's name is left open.
    EXPECT_EQ(boxText().rfind("<547 sword", 0), 0u);
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(untilState(kBlacksmithTop));
    frame();
    EXPECT_EQ(work().costShown, 0) << "level 99 shows no price";
    press({kUsageReturn});
    EXPECT_EQ(boxText(), "<544>");
    ASSERT_TRUE(answer(true));

    // A fourth slot for 3 x 1000.
    select(4);
    press({kUsageReturn});
    EXPECT_EQ(boxText(), "<559 3000>");
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(untilState(kBlacksmithAddSlotResult));
    EXPECT_EQ(chrGetPlayer()->GetWeapon().GetSlotCount(), 4);
    EXPECT_EQ(boxText(), "<560>");
    ASSERT_TRUE(answer(true));

    // Fire into the empty second slot, from the storage.
    ASSERT_TRUE(untilState(kBlacksmithTop));
    select(2);
    press({kUsageReturn});
    ASSERT_EQ(work().state, kBlacksmithMaterials);
    frame();
    EXPECT_TRUE(picture("blacksmith_materials"));
    press({kUsageReturn});
    EXPECT_EQ(boxText(), "<553 fire>");
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(untilState(kBlacksmithAttachResult));
    EXPECT_EQ(chrGetPlayer()->GetWeapon().GetAbility(1, false), 5);
    // The storage falls from 2 to 1, so the material came from there although the bag holds one as
    // well.
    EXPECT_EQ(itemGetStorage()->GetCount(itemGetStorage()->FindById(20)), 1);
    EXPECT_EQ(boxText(), "<557 fire>");
    ASSERT_TRUE(answer(true));

    // The removal item on the first slot: guard's item goes back.
    ASSERT_TRUE(untilState(kBlacksmithTop));
    select(1);
    press({kUsageReturn});
    ASSERT_EQ(work().state, kBlacksmithMaterials);
    // One step down reaches item 277: item 20 still has copies left and keeps the first row.
    press({kUsageDown});
    press({kUsageReturn});
    EXPECT_EQ(boxText(), "<554><555>");
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(untilState(kBlacksmithAttachResult));
    // The slots go from 3, 5, 0, 0 to 5, 0, 0, 0.
    EXPECT_EQ(chrGetPlayer()->GetWeapon().GetAbility(0, false), 5) << "the others close up";
    EXPECT_EQ(chrGetPlayer()->GetWeapon().GetAbility(1, false), 0);
    EXPECT_GE(itemGetStorage()->FindById(21), 0);
    EXPECT_EQ(itemGetStorage()->FindById(277), -1) << "the removal item is used up";
    EXPECT_EQ(boxText(), "<558>");
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(untilState(kBlacksmithTop));
    frame();
    EXPECT_TRUE(picture("blacksmith_slots"));

    // Fire's item in the information popup.
    press({kUsageI});
    ASSERT_TRUE(framesUntil([] { return work().informationLink.open != 0; }));
    EXPECT_EQ(work().informationItem.id, 20);
    frames(5);
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return work().informationLink.done != 0; }));
    frame();
    // The first Backspace closed only the popup; this one leaves the blacksmith.
    press({kUsageBackspace});
    EXPECT_TRUE(framesUntil([] { return blacksmithGetWork() == nullptr; }));
    EXPECT_TRUE(framesUntil([] { return townGetLayout() != nullptr && townState() == kTownStateMainMenu; }));
}

} // namespace
