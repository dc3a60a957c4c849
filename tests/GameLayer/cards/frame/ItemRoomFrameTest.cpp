// The item room, the battle item set and the item selection in the booted
// game's real frame loop, driven by the mouse: the main rows with the set
// items, the ring window and the stone counters; battle slots filled,
// refused and emptied; items used at once, refused, and used on a card
// chosen in the card gallery. The screens are entered above a recorded
// part 41, where their returns show.
#include "BootedGame.h"
#include "CardGame.h"
#include "FrameCapture.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/cards/CardGallery/CardGallery.h"
#include "GameLayer/cards/ItemRoom/VxItemRoom.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/cards/facility/FacilityParts.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseAreas.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/CardScreenLayouts.h"
#include "support/image/ImageTest.h"

using namespace bootedgame;

namespace {

// The tests walk through the item screens as a player would and compare what the screens show with
// what the database holds. A typical path enters a part, waits in openLayout, clicks a row or
// button, reads and answers the message box, and waits for the list to open again before the next
// click. Sounds and returns to part 41 are gathered at file scope by callbacks that cannot reach
// the fixture. Owned items and card states are not put back by TearDown, so each test first sets
// the ones it relies on.
std::vector<std::int32_t> g_itemRoomUiSounds;
std::int32_t g_itemRoomReturns = 0;

// The count is raised before true is returned, so an entry into 41 shows as one return and
// succeeds without opening a screen.
bool recordItemRoomReturn(std::int32_t, void*) { return ++g_itemRoomReturns, true; }

class ItemRoomScreens : public CardScreenImageTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        ASSERT_TRUE(framesUntil([] { return vxTitleLogoState() == -1 && vxTitleOpState() == -1; }));
        wndSetSoundFunc([](std::int32_t kind, std::int32_t) { g_itemRoomUiSounds.push_back(kind); });
        stackBefore_ = *dbGetPartState();
        // The whole system save is copied so that TearDown can undo a test's changes to it in one
        // assignment.
        systemBefore_ = *dbGetSaveDataSystem();
        partRegisterEntry(41, recordItemRoomReturn);
        PartStack* stack = dbGetPartState();
        // With 41 alone at index 0 and depth 0, a screen entered by a test lies directly above it,
        // and its return can only lead there.
        std::fill(std::begin(stack->stack), std::end(stack->stack), std::uint8_t{0});
        stack->stack[0] = 41;
        stack->depth = 0;
        platform::injectMouseInWindow(true);
        g_itemRoomUiSounds.clear();
        g_itemRoomReturns = 0;
    }
    void TearDown() override
    {
        // This is an expectation, not an assertion, so that a timeout is reported and the clean-up
        // below still runs.
        EXPECT_TRUE(framesUntil([] {
            return VxItemRoomGetWork() == nullptr && VxBattleSetGetWork() == nullptr &&
                   VxItemSelectGetWork() == nullptr && !VxItemUseBusy() && VxMessageBoxGetWork() == nullptr;
        })) << "a screen outlived its test";
        // A failed test closes what it left open, so that later tests see none of it.
        if (VxItemSelectGetWork() != nullptr && VxItemSelectGetWork()->layout != nullptr)
            tiCloseLayoutNow(VxItemSelectGetWork()->layout);
        if (VxBattleSetGetWork() != nullptr && VxBattleSetGetWork()->layout != nullptr)
            tiCloseLayoutNow(VxBattleSetGetWork()->layout);
        if (VxItemRoomGetWork() != nullptr && VxItemRoomGetWork()->layout != nullptr)
            tiCloseLayoutNow(VxItemRoomGetWork()->layout);
        // Closing takes frames, and the stack and save are restored only after these have run.
        frames(10);
        VxItemSelectPoll();
        VxBattleSetPoll();
        *dbGetPartState() = stackBefore_;
        *dbGetSaveDataSystem() = systemBefore_;
        partRegisterEntry(41, nullptr);
        // Registering comes after the null entry for 41, so that anything registered here is not
        // wiped again.
        vxRegisterFacilityParts();
        wndSetSoundFunc(gameUiSoundFunc);
        frames(3);
    }

    // Waits until the layout of the work is open, then three frames more.
    template <typename Work>
    static TiLayout* openLayout(Work* (*get)())
    {
        // Both the work and its layout may appear some frames after the shift, so the layout is
        // read anew from the work on each frame.
        TiLayout* layout = nullptr;
        framesUntil([&layout, get] {
            Work* work = get();
            layout = work != nullptr ? work->layout : nullptr;
            return layout != nullptr && tiGetLayoutState(layout) == kTiLayoutOpen;
        });
        if (layout != nullptr)
            frames(3);
        return layout;
    }
    static void clickAt(testsupport::ScreenPoint point)
    {
        pointTo(point.x, point.y);
        click(point.x, point.y);
    }
    static std::int32_t itemRoomSounds(std::int32_t sound)
    {
        // Sounds add up from SetUp or the last clear, so a test clears the list just before the
        // click it wants to judge.
        return static_cast<std::int32_t>(std::count(g_itemRoomUiSounds.begin(), g_itemRoomUiSounds.end(), sound));
    }
    // The open box's message once it takes input.
    static std::string itemBoxShown()
    {
        // A box that never becomes ready gives an empty string, which fails the caller's
        // comparison instead of reading through a null work.
        if (!framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }))
            return "";
        frames(12); // the box opens before it takes input
        return VxMessageBoxGetWork()->message;
    }
    // Presses the box's yes (or OK) or no button and waits until it is gone.
    static bool answerItemBox(bool yes)
    {
        // Without a box there is nothing to click, so the failure is reported at once instead of
        // after a wait.
        if (VxMessageBoxGetWork() == nullptr)
            return false;
        // An OK box has a single button, so yes stands for OK there. A rectangle holds left, top,
        // width and height, and the click goes to its middle: {100, 200, 80, 40} is hit at 140,
        // 220.
        const std::int32_t* rect = !yes                                        ? kVxMessageBoxNoRect
                                   : VxMessageBoxGetWork()->kind == kVxMessageBoxOk ? kVxMessageBoxOkRect
                                                                                   : kVxMessageBoxYesRect;
        clickAt({rect[0] + rect[2] / 2.0f, rect[1] + rect[3] / 2.0f});
        return framesUntil([] { return VxMessageBoxGetWork() == nullptr; });
    }
    static std::string textOfPart(TiLayout* layout, const char* name)
    {
        // A part without a text window gives an empty string. An empty slot shows the text
        // (empty), so the two cases stay distinct.
        const TiTextWindow* window = tiPartTextWindow(tiFindLayoutPart(layout, name), 0);
        return window != nullptr && window->text != nullptr ? window->text : "";
    }
    static std::int32_t owned(std::uint32_t id)
    {
        // An id without an entry gives -1, which tells it apart from an item with a count of 0.
        const OwnedEntry* entry = dbGetOwnedEntry(id);
        return entry != nullptr ? entry->count : -1;
    }
    // The database only offers adding here, so the difference is added: going from 3 to 1 adds -2.
    static void own(std::uint32_t id, std::int32_t n) { dbAddOwnedCount(id, n - owned(id)); }
    static std::vector<std::string> rowNames(TiListControl* list)
    {
        std::vector<std::string> names;
        // Names are gathered in list order, so comparing them checks the order of the rows as well
        // as their content, which the clicks by row number rely on.
        for (TiListItem* item = tiListGetFirstItem(list); item != nullptr; item = item->next)
            names.emplace_back(static_cast<VxItemListItem*>(tiListGetItemData(list, item))->name);
        return names;
    }
    static bool returned()
    {
        // Exactly one return is required: a screen that closed without returning or returned twice
        // fails, even though both works are gone.
        return framesUntil([] { return VxItemRoomGetWork() == nullptr && VxBattleSetGetWork() == nullptr; }) &&
               g_itemRoomReturns == 1;
    }

    PartStack stackBefore_{};
    SaveDataSystem systemBefore_{};
};

TEST_F(ItemRoomScreens, TheRowsShowTheSetItemsTheRingWindowAndTheStones)
{
    own(kCardGameShield, 1);
    ASSERT_EQ(dbItemSetPut(dbGetItemSet(), 1, kCardGameShield), kItemSetOk);
    // The difference to the wanted amount is added, so the counters end at 10, 20, 30, 40 and 50
    // whatever they held before.
    for (std::int32_t i = 0; i < 5; ++i)
        dbAddStone(i, 10 * (i + 1) - dbGetStone(i));
    ASSERT_TRUE(partShift(kPartItemRoom, 0, nullptr));
    TiLayout* layout = openLayout(VxItemRoomGetWork);
    ASSERT_NE(layout, nullptr);
    VxItemRoomWork* work = VxItemRoomGetWork();
    TiPart* stone = tiFindLayoutPart(layout, "stone");
    TiPart* setList = tiFindLayoutPart(layout, "SetItemList");
    // Nothing has moved the cursor yet, so this checks what the first row shows on entry.
    EXPECT_FALSE(tiIsPartHidden(setList)) << "the battle item set row shows the set items";
    EXPECT_TRUE(tiIsPartHidden(stone));
    // The set list is searched by key, and key 1 is the slot the shield was put into above.
    const auto* slot1 = static_cast<VxSetItemListItem*>(tiListGetItemData(work->setItemList, tiListFindItem(work->setItemList, 1)));
    ASSERT_NE(slot1, nullptr);
    EXPECT_STREQ(slot1->name, "Shield");

    // The ring row opens the ring window; off it, the window closes; back on, it opens again.
    struct Step {
        std::int32_t row;
        bool ring, stones, setItems;
    };
    // The order makes the ring window open twice and be closed once by the stone row and once by
    // row 1, which shows none of the three. It ends on row 3 because the picture below needs the
    // stones.
    for (const Step& s : {Step{2, true, false, false}, Step{3, false, true, false}, Step{2, true, false, false},
                          Step{1, false, false, false}, Step{3, false, true, false}}) {
        SCOPED_TRACE(s.row);
        // The cursor is placed directly, since a click on a row would also choose it and open the
        // next screen.
        tiListSetCursorByKey(work->mainList, s.row);
        frames(2);
        EXPECT_EQ(work->ringShown != 0, s.ring);
        EXPECT_EQ(!tiIsPartHidden(stone), s.stones);
        EXPECT_EQ(!tiIsPartHidden(setList), s.setItems);
    }
    EXPECT_TRUE(screenLooks("item_room_stones"));

    clickAt(testsupport::cardScreenButton(testsupport::button::kCancel));
    ASSERT_TRUE(returned());
}

TEST_F(ItemRoomScreens, BattleSlotsAreFilledRefusedAndEmptied)
{
    // The jar is owned as well so that its absence from the battle list below means something.
    own(kCardGameShield, 1);
    own(kCardGameSword, 1);
    own(kCardGameRubJar, 1);
    ItemSet* set = dbGetItemSet();
    // The set is emptied first; an item left in slot 0 or 2 would change the help text and the
    // refusals below.
    for (std::int32_t i = 0; i < 3; ++i)
        dbItemSetClear(set, i);
    ASSERT_EQ(dbItemSetPut(set, 1, kCardGameShield), kItemSetOk);
    ASSERT_TRUE(partShift(kPartBattleSet, 0, nullptr));
    TiLayout* layout = openLayout(VxBattleSetGetWork);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(textOfPart(layout, "ItemHelp"), "(empty)") << "slot 0 is empty";

    // Slot 0: only the battle items are listed; the shield is in slot 1 already.
    clickAt(testsupport::cardScreenRow(0));
    TiLayout* select = openLayout(VxItemSelectGetWork);
    ASSERT_NE(select, nullptr);
    VxItemSelectWork* chooser = VxItemSelectGetWork();
    // The same chooser serves battle slots and direct use, so its mode and slot show that it was
    // opened for slot 0.
    EXPECT_EQ(chooser->mode, kItemSelectBattleSlot);
    EXPECT_EQ(chooser->slot, 0);
    // The shield is listed although slot 1 holds it; choosing it is what gets refused.
    EXPECT_EQ(rowNames(chooser->list), (std::vector<std::string>{"Shield", "Sword"}));
    EXPECT_EQ(textOfPart(select, "SetItem"), "(empty)");
    EXPECT_EQ(textOfPart(select, "ItemHelp"), "Shield help");
    clickAt(testsupport::cardScreenRow(0));
    EXPECT_EQ(itemBoxShown(), "[107]Shield[111]");
    EXPECT_EQ(chooser->state, kItemSelectNotice);
    // The slot is checked while the notice is still open, so the refusal is shown to come before
    // any change.
    EXPECT_EQ(dbItemSetGet(set, 0), 0u) << "nothing set";
    ASSERT_TRUE(answerItemBox(true));
    frames(2);
    EXPECT_EQ(chooser->state, kItemStateIdle) << "the selection stays open";

    // Remove on an empty slot buzzes; the sword goes into slot 0.
    g_itemRoomUiSounds.clear();
    // The sound list was cleared just above, so the single buzz counted here can only come from
    // this click.
    clickAt(testsupport::cardScreenButton(testsupport::button::kItemRemove));
    frames(2);
    EXPECT_EQ(itemRoomSounds(6), 1);
    clickAt(testsupport::cardScreenRow(1));
    ASSERT_NE(openLayout(VxBattleSetGetWork), nullptr) << "the set comes back";
    EXPECT_EQ(VxItemSelectGetWork(), nullptr);
    // Row 1 of the chooser was the sword, and choosing it both fills the slot and closes the
    // chooser.
    EXPECT_EQ(dbItemSetGet(set, 0), kCardGameSword);
    EXPECT_EQ(textOfPart(layout, "ItemHelp"), "Sword help") << "the cursor stays on slot 0";

    // Slot 1: remove empties it.
    clickAt(testsupport::cardScreenRow(1));
    // The first chooser has closed, so the layout is fetched again; the old pointer must not be
    // read.
    ASSERT_NE(select = openLayout(VxItemSelectGetWork), nullptr);
    EXPECT_EQ(textOfPart(select, "SetItem"), "Shield");
    g_itemRoomUiSounds.clear();
    clickAt(testsupport::cardScreenButton(testsupport::button::kItemRemove));
    frames(2);
    // An empty slot reads as item id 0.
    EXPECT_EQ(dbItemSetGet(set, 1), 0u);
    EXPECT_EQ(textOfPart(select, "SetItem"), "(empty)");
    EXPECT_EQ(itemRoomSounds(0), 1);
    EXPECT_EQ(owned(kCardGameShield), 1) << "emptying a slot keeps the item";
    // The first cancel leaves only the chooser, so the battle set must open again before the
    // second one can leave to part 41.
    clickAt(testsupport::cardScreenButton(testsupport::button::kCancel));
    ASSERT_NE(openLayout(VxBattleSetGetWork), nullptr);
    clickAt(testsupport::cardScreenButton(testsupport::button::kCancel));
    ASSERT_TRUE(returned());
}

TEST_F(ItemRoomScreens, ItemsAreUsedAtOnceRefusedOrUsedOnACardFromTheGallery)
{
    // Potion and coins are brought to zero so that the rows are fixed: the jar is row 0, the key
    // row 1 and the ticket row 2.
    own(kCardGamePotion, 0);
    own(kCardGameCoins, 0);
    own(kCardGameRubJar, 2);
    own(kCardGameKey, 1);
    own(kCardGameTicket, 1);
    dbAddRubp(1000 - dbGetRubp()); // room under the cap for the jar, whatever an earlier test left
    // Taken after the amount was adjusted, this is the base for both rounds of the jar.
    const std::int32_t rubp = dbGetRubp();
    ASSERT_TRUE(partShift(kPartItemRoom, 0, nullptr));
    ASSERT_NE(openLayout(VxItemRoomGetWork), nullptr);
    clickAt(testsupport::cardScreenRow(1));
    TiLayout* select = openLayout(VxItemSelectGetWork);
    ASSERT_NE(select, nullptr);
    VxItemSelectWork* chooser = VxItemSelectGetWork();
    EXPECT_EQ(chooser->mode, kItemSelectUse);
    EXPECT_TRUE(tiIsPartHidden(tiFindLayoutPart(select, "remove")));
    EXPECT_EQ(rowNames(chooser->list), (std::vector<std::string>{"RubJar", "Key", "Ticket"}));
    // The key is found by its list key 6, and a clear lowest bit in its flags is what marks the
    // row as dimmed.
    EXPECT_EQ(static_cast<VxItemListItem*>(tiListGetItemData(chooser->list, tiListFindItem(chooser->list, 6)))->flags & 1,
              0) << "the key is listed dimmed";

    // The key cannot be used here: its notice, nothing consumed.
    clickAt(testsupport::cardScreenRow(1));
    EXPECT_EQ(itemBoxShown(), "[80]Key[81]");
    ASSERT_TRUE(answerItemBox(true));
    // The list must be open again before the next click, or the click would fall on a screen that
    // takes no input.
    ASSERT_NE(openLayout(VxItemSelectGetWork), nullptr);
    EXPECT_EQ(owned(kCardGameKey), 1);

    // The jar: asked first; "no" keeps it, "yes" adds its 500 and reports it.
    for (bool yes : {false, true}) {
        // The jar stays in row 0 in both rounds because two are owned. Answering no leaves 2 jars
        // and the old amount; answering yes leaves 1 and adds 500, so 1000 becomes 1500.
        clickAt(testsupport::cardScreenRow(0));
        EXPECT_EQ(itemBoxShown(), "[76]RubJar[77]");
        ASSERT_TRUE(answerItemBox(yes));
        if (yes) {
            EXPECT_EQ(itemBoxShown(), "[23]500[24]");
            ASSERT_TRUE(answerItemBox(true));
        }
        ASSERT_NE(openLayout(VxItemSelectGetWork), nullptr);
        EXPECT_EQ(owned(kCardGameRubJar), yes ? 1 : 2);
        EXPECT_EQ(dbGetRubp(), yes ? rubp + 500 : rubp);
    }

    // The ticket: the gallery picks card 1; cards 1 and 2 share its picture and are freed to scratch.
    for (std::uint32_t row = 1; row <= 3; ++row) {
        // The status byte is cleared for three cards, so a 1 found later was set by the ticket.
        // Card 3 is the control that must stay 0.
        own(screenCardId(row), 1);
        dbSetCardStatusByte(dbGetCardStatus(static_cast<std::int32_t>(row)), 1, 0);
    }
    clickAt(testsupport::cardScreenRow(2));
    ASSERT_TRUE(framesUntil([] {
        const CardGalleryWork* gallery = CardGalleryGetWork();
        return gallery != nullptr && gallery->layout != nullptr && tiGetLayoutState(gallery->layout) == kTiLayoutOpen;
    }));
    // The gallery is opened for a scratch item, so a click on a card picks the ticket's target.
    EXPECT_EQ(CardGalleryGetWork()->mode, kGalleryScratchItem);
    frames(3);
    clickAt(testsupport::galleryCard(0));
    // The question names both the item and the card; after yes, a second box reports the result
    // and needs its own answer.
    EXPECT_EQ(itemBoxShown(), "[88]Ticket[89]Card1[90]");
    ASSERT_TRUE(answerItemBox(true));
    EXPECT_EQ(itemBoxShown(), "[35]Card1[36]");
    ASSERT_TRUE(answerItemBox(true));
    ASSERT_NE(openLayout(VxItemSelectGetWork), nullptr);
    EXPECT_FALSE(VxItemUseBusy());
    for (std::uint32_t row = 1; row <= 3; ++row)
        EXPECT_EQ(dbGetCardStatusByte(dbGetCardStatus(static_cast<std::int32_t>(row)), 1), row <= 2 ? 1 : 0) << row;
    EXPECT_EQ(owned(kCardGameTicket), 0);
    // The chooser is still the same work, with its rows rebuilt: the ticket has gone with its last
    // copy, while one jar remains.
    EXPECT_EQ(rowNames(chooser->list), (std::vector<std::string>{"RubJar", "Key"})) << "the list is refilled";

    clickAt(testsupport::cardScreenButton(testsupport::button::kCancel));
    ASSERT_NE(openLayout(VxItemRoomGetWork), nullptr);
    clickAt(testsupport::cardScreenButton(testsupport::button::kCancel));
    ASSERT_TRUE(returned());
}

// Allocations under the card gallery's label fail while the guard lives: the
// gallery cannot open.
AllocatorHooks g_itemRoomHooks{};
// The hook cannot capture, so the former hooks are kept in the global above and other requests are
// passed on to them. Only one guard may live at a time: a second would store the failing hook as
// the former one, and that hook would then call itself without end. The label is tested for null
// before it becomes a string_view, which must not be built from null.
struct GalleryCannotOpen {
    GalleryCannotOpen()
    {
        g_itemRoomHooks = allocatorHooks();
        setAllocatorHooks(g_itemRoomHooks.alloc, [](std::size_t size, std::size_t alignment, const char* label) {
            return label != nullptr && std::string_view(label).ends_with("CardGalleryMain")
                       ? nullptr
                       : g_itemRoomHooks.allocAligned(size, alignment, label);
        }, g_itemRoomHooks.free);
    }
    ~GalleryCannotOpen() { setAllocatorHooks(g_itemRoomHooks.alloc, g_itemRoomHooks.allocAligned, g_itemRoomHooks.free); }
};

TEST_F(ItemRoomScreens, ACardItemWhoseGalleryCannotOpenEndsItsUseAndIsKept)
{
    // Emptying the other items leaves the ticket alone in row 0, where the click below expects it.
    // Ids with a count of 0 or without an entry are skipped.
    for (std::uint32_t id : {kCardGamePotion, kCardGameCoins, kCardGameRubJar, kCardGameShield, kCardGameSword,
                             kCardGameKey, kCardGameSkipTicket, kCardGameStone})
        if (owned(id) > 0)
            own(id, 0); // whatever earlier tests left
    own(kCardGameTicket, 1);
    ASSERT_TRUE(partShift(kPartItemRoom, 0, nullptr));
    ASSERT_NE(openLayout(VxItemRoomGetWork), nullptr);
    clickAt(testsupport::cardScreenRow(1));
    ASSERT_NE(openLayout(VxItemSelectGetWork), nullptr);
    ASSERT_EQ(rowNames(VxItemSelectGetWork()->list), (std::vector<std::string>{"Ticket"}));
    {
        // The inner block limits the failing allocations to this one use; the screens opened
        // afterwards allocate normally.
        const GalleryCannotOpen guard;
        bool used = false;
        // The use may begin and end within the frames that the click itself runs, so it is watched
        // on each frame and latched. Looking only after the click could miss it.
        frameObserver() = [&used] { used = used || VxItemUseBusy(); };
        clickAt(testsupport::cardScreenRow(0));
        const bool ended = framesUntil([&used] { return used && !VxItemUseBusy(); });
        // The observer refers to a local of this block and is removed before the assertion, which
        // may leave the function.
        frameObserver() = nullptr;
        ASSERT_TRUE(ended) << "the use ends";
    }
    // With neither a gallery nor a box open, the use has ended without waiting for an answer that
    // could never come.
    EXPECT_EQ(CardGalleryGetWork(), nullptr);
    EXPECT_EQ(VxMessageBoxGetWork(), nullptr) << "nothing asked";
    ASSERT_NE(openLayout(VxItemSelectGetWork), nullptr) << "back to the list";
    EXPECT_EQ(owned(kCardGameTicket), 1) << "kept";
    clickAt(testsupport::cardScreenButton(testsupport::button::kCancel));
    ASSERT_NE(openLayout(VxItemRoomGetWork), nullptr);
    clickAt(testsupport::cardScreenButton(testsupport::button::kCancel));
    ASSERT_TRUE(returned());
}

TEST_F(ItemRoomScreens, UsingAnItemAppliesOnlyItemsOfKindZero)
{
    // Kind 2 items were never applied; kind 0 items are, each by its type.
    char text[512];
    // One coin is owned, so an unchanged count below shows that the refused use consumed nothing.
    own(kCardGameCoins, 1);
    EXPECT_FALSE(VxItemUseApply(dbGetItemRootById(kCardGameCoins), text, sizeof text));
    EXPECT_EQ(owned(kCardGameCoins), 1);
    // Even a refused item fills the text buffer, with a message that names it.
    EXPECT_STREQ(text, "[19]Coins[20]");
    // A null item is refused with false, and so is a card id that does not exist.
    EXPECT_FALSE(VxItemUseApply(nullptr, text, sizeof text));
    EXPECT_FALSE(VxItemUseOnCard(dbGetItemRootById(kCardGameTicket), 999999, text, sizeof text)) << "no such card";
}

} // namespace
