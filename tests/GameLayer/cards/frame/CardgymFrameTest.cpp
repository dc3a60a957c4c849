// The card gym in the booted game's real frame loop: the main menu's rows
// by their flags with the help texts at their places, the deck menu and back,
// and the card pack chain (the screen behind the cover on the default
// background, then the shopkeeper and the menu again).
#include "BootedGame.h"
#include "CardGame.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/cards/battle/DeckPart.h"
#include "GameLayer/cards/facility/FacilityParts.h"
#include "GameLayer/cards/facility/VxCardgym.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndSystem.h"

using namespace bootedgame;

namespace {

// The gym tests shift from a neutral part into the gym, click its menu rows by their slot
// positions and check which part it leaves for. Parts 34 and 18 are registered with recorders that
// append their number here, so a departure shows up as an entry instead of starting a real screen.
// SetUp enters 34 through its recorder and then clears the list, leaving a test to see just the
// gym's own shifts. TearDown waits until the gym's work is gone before it puts the part stack and
// the real entries back.
std::vector<std::int32_t> g_gymShifts;
bool recordGymShift34(std::int32_t, void*) { return g_gymShifts.push_back(34), true; }
bool recordGymShift18(std::int32_t, void*) { return g_gymShifts.push_back(18), true; }

// Cleared before and after each test, so a test turns on just the rows it wants and leaves none on
// for the next one.
constexpr std::uint32_t kGymFlags[] = {205, 206, 207, 208, 209, 216, 217, 218};

class CardgymFrame : public BootedGameTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        ASSERT_TRUE(framesUntil([] { return vxTitleLogoState() == -1 && vxTitleOpState() == -1; }));
        stackBefore_ = *dbGetPartState();
        // -1 marks that the game was not resting in a part that starts nothing; TearDown then
        // makes no closing shift.
        restingPart_ = partCurrentStartsNothing() ? partGetCurrent() : -1;
        // The recorders have to be in place before the shift below, which enters part 34.
        partRegisterEntry(34, recordGymShift34);
        partRegisterEntry(18, recordGymShift18);
        ASSERT_TRUE(partShift(34, 0, nullptr));
        platform::injectMouseInWindow(true);
        for (std::uint32_t flag : kGymFlags)
            dbSetSystemFlagOff(flag);
        // These words still hold values after the gym has closed (word 0 reads 1 after leaving
        // from the deck menu), so they are zeroed to keep one test's last position out of the
        // next.
        std::fill(vxCardgymSavedWords(), vxCardgymSavedWords() + 3, 0);
        frames(2);
        // Cleared last, because the shift to 34 above went through the recorder as well.
        g_gymShifts.clear();
    }
    void TearDown() override
    {
        // EXPECT and not ASSERT: a gym that fails to close is reported, but the restoring lines
        // below still run.
        EXPECT_TRUE(framesUntil([] { return vxCardgymGetWork() == nullptr; }));
        *dbGetPartState() = stackBefore_;
        // The game rests again in the part that starts nothing, as the later tests expect.
        if (restingPart_ >= 0)
            partShiftMain(restingPart_, 0, nullptr);
        // Emptied before the facility parts are registered, so that an entry set by that call is
        // not wiped afterwards.
        partRegisterEntry(34, nullptr);
        vxRegisterFacilityParts();
        partRegisterEntry(18, deckPartEntry);
        for (std::uint32_t flag : kGymFlags)
            dbSetSystemFlagOff(flag);
        frames(3);
    }
    // Runs frames until the menu can take a click: open, its back button shown, a step set and no
    // tap still pending. The work is looked up anew in each frame because it may not exist yet.
    // Returns null when the wait runs out, so callers assert on the result.
    static ShopFrame* gymMenu()
    {
        ShopFrame* frame = nullptr;
        const bool ready = framesUntil([&] {
            frame = vxCardgymGetWork() != nullptr ? &vxCardgymGetWork()->frame : nullptr;
            return frame != nullptr && ShopFrameMenuOpen(frame) && frame->backShown &&
                   frame->step != nullptr && frame->tapped < 0;
        });
        return ready ? frame : nullptr;
    }
    // The row counts from the first visible one: with top 2, row 1 is entry 3. The slot's centre
    // is in layout units and is mapped to the screen before the pointer goes there.
    static void clickRow(const ShopFrame* frame, std::int32_t row)
    {
        const VxTouchSlot& slot = frame->panel.slots[frame->menu.ids[frame->menu.top + row]];
        const float x = layoutToScreenX(slot.left + slot.width / 2), y = layoutToScreenY(slot.top + slot.height / 2);
        pointTo(x, y);
        click(x, y);
    }

    PartStack stackBefore_{};
    std::int32_t restingPart_ = -1;
};

TEST_F(CardgymFrame, TheMainMenuShowsTheFlaggedRowsWithTheirHelpAtTheirPlaces)
{
    dbSetSystemFlagOn(206);
    dbSetSystemFlagOn(218);
    ASSERT_TRUE(partShift(kPartCardgym, 0, nullptr));
    ShopFrame* frame = gymMenu();
    ASSERT_NE(frame, nullptr);
    const VxCardgymWork* work = vxCardgymGetWork();
    EXPECT_EQ(frame->menu.count, 2);
    // ids has a fixed place for each kind of row, with -1 for one whose flag is off, while
    // helpTexts follows the rows shown. With two flags on, places 0 and 4 are filled, yet the help
    // texts stand at 0 and 1.
    EXPECT_GE(work->ids[0], kShopFirstRowSlot);
    EXPECT_EQ(work->ids[1], -1);
    EXPECT_GE(work->ids[4], kShopFirstRowSlot);
    EXPECT_STREQ(frame->helpTexts[0], "W31");
    EXPECT_STREQ(frame->helpTexts[1], "W35") << "the gallery's help at its row";
    EXPECT_STREQ(frame->talk.name, "W28");

    // Decks, then back: the main menu again on its first row.
    clickRow(frame, 0);
    // The frame is fetched again after each change of menu, which also waits until the new menu is
    // ready for the next click.
    ASSERT_NE(frame = gymMenu(), nullptr);
    EXPECT_EQ(vxCardgymGetWork()->mode, 1);
    EXPECT_EQ(frame->menu.count, 1) << "only the first deck row without its flags";
    EXPECT_EQ(frame->backVariant, 1);
    press({kUsageBackspace});
    ASSERT_NE(frame = gymMenu(), nullptr);
    EXPECT_EQ(vxCardgymGetWork()->mode, 0);
    EXPECT_EQ(VxShopGetCommandCursor(frame), 0);
    EXPECT_EQ(frame->menu.top, 0);

    // The deck menu's first row leaves for part 18 without a farewell.
    clickRow(frame, 0);
    ASSERT_NE(frame = gymMenu(), nullptr);
    clickRow(frame, 0);
    ASSERT_TRUE(framesUntil([] { return vxCardgymGetWork() == nullptr; }));
    // Comparing the whole list also proves that no shift to 34 came before the one to 18.
    EXPECT_EQ(g_gymShifts, (std::vector<std::int32_t>{18}));
    EXPECT_EQ(vxCardgymSavedWords()[0], 1);
}

TEST_F(CardgymFrame, ThePackChainRunsBehindTheCoverAndTheMenuComesBackWithItsRows)
{
    for (std::uint32_t flag : {206u, 217u, 218u})
        dbSetSystemFlagOn(flag);
    ASSERT_TRUE(partShift(kPartCardgym, 0, nullptr));
    ShopFrame* frame = gymMenu();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->menu.count, 3);
    // With three flags on, row 1 is the pack row, the middle one of the three.
    clickRow(frame, 1);
    VxCardgymWork* work = vxCardgymGetWork();
    // The mode alone is not enough: the list must also have reached state 1 before its contents
    // and the cover are checked.
    ASSERT_TRUE(framesUntil([work] { return work->packs.mode == 1 && work->packs.list.state == 1; }));
    EXPECT_EQ(frame->titleIndex, 1) << "the card-open title";
    EXPECT_TRUE(partShiftEffectIsOff()) << "uncovered on the pack list";
    EXPECT_FALSE(work->packs.list.HasItems()) << "no pack held";
    EXPECT_EQ(work->packs.list.noPackCaption.state != kVxPlateHidden, true);

    // Cancel leaves the list; the gym comes back under its shopkeeper.
    press({kUsageBackspace});
    ASSERT_NE(frame = gymMenu(), nullptr);
    EXPECT_EQ(frame->titleIndex, 0);
    EXPECT_EQ(frame->menu.count, 3) << "the former rows";
    EXPECT_EQ(VxShopGetCommandCursor(frame), 1) << "on the pack row";
    EXPECT_STREQ(frame->talk.message, "W32");
    EXPECT_GE(frame->shopkeeper.mode, 2) << "fading in or shown";
    EXPECT_TRUE(frame->second.shown);

    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return vxCardgymGetWork() == nullptr; }));
    // Backspace on the main menu leaves for 34, and the pack screen visited before it has added no
    // shift of its own.
    EXPECT_EQ(g_gymShifts, (std::vector<std::int32_t>{34}));
}

} // namespace
