// The facility frame in the booted game's real frame loop, on the museum,
// the net room and the transfer: cancel and a tap on the back button go the
// same way, a return speaks its farewell and waits 30 frames before the
// cover while a shift covers at once, the museum keeps its row, the net room
// refuses its rows without an event at place 7 and with one plays it and
// comes back, and the transfer makes the chosen area current.
#include "BootedGame.h"
#include "CardGame.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/cards/battle/EventPart.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/cards/facility/FacilityParts.h"
#include "GameLayer/cards/facility/VxSmallFacilities.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "GameLayer/system/database/GameScript.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/CardScreenLayouts.h"

using namespace bootedgame;

namespace {

// These tests drive real facilities with clicks and key presses and judge them from three sides:
// the UI sounds made, the parts entered afterwards, and the facility's own work read between
// frames. SetUp swaps the sound function and four part entries for recorders, and TearDown puts
// working ones back. The recorders are plain functions without access to the fixture, so their two
// lists live at file scope and carry over until cleared. A test enters a facility with partShift,
// waits in menuReady, acts, and then waits for the work to become null before it reads the shifts.
std::vector<std::int32_t> g_facilityUiSounds;
std::vector<std::int32_t> g_facilityShifts;

// The entry does not use its arguments, so each recorded part has a function with its own number.
// The comma expression pushes first and then returns true, so the shift counts as done although no
// screen starts.
bool recordFacilityShift42(std::int32_t, void*) { return g_facilityShifts.push_back(42), true; }
bool recordFacilityShift44(std::int32_t, void*) { return g_facilityShifts.push_back(44), true; }
bool recordFacilityShift33(std::int32_t, void*) { return g_facilityShifts.push_back(33), true; }
bool recordFacilityShift34(std::int32_t, void*) { return g_facilityShifts.push_back(34), true; }

class FacilityFrame : public BootedGameTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        // The boot's start-up movies end in shifts that reset the part
        // stack: they are over before a facility is entered.
        ASSERT_TRUE(framesUntil([] { return vxTitleLogoState() == -1 && vxTitleOpState() == -1; }));
        // Only the kind of sound is kept; the second argument is dropped. The game's own sound
        // function stays out until TearDown sets it again.
        wndSetSoundFunc([](std::int32_t kind, std::int32_t) { g_facilityUiSounds.push_back(kind); });
        // The copy must come before the shift to 34 below, which changes the stack; taken later,
        // it would restore a stack that already holds the test's base map.
        stackBefore_ = *dbGetPartState();
        partRegisterEntry(42, recordFacilityShift42);
        partRegisterEntry(44, recordFacilityShift44);
        partRegisterEntry(33, recordFacilityShift33);
        // The facilities are entered from a base map that does nothing, so
        // a return shows as its entry.
        partRegisterEntry(34, recordFacilityShift34);
        ASSERT_TRUE(partShift(34, 0, nullptr));
        platform::injectMouseInWindow(true);
        // The lists are cleared after these frames, so neither the entry of 34 nor a sound from
        // settling the mouse counts in a test.
        frames(2);
        g_facilityUiSounds.clear();
        g_facilityShifts.clear();
    }
    void TearDown() override
    {
        // The stack as it was: no later return lands in a part entered here.
        EXPECT_TRUE(framesUntil([] {
            // The works must be gone before the stack is put back, because a facility still
            // closing would make its return on the restored stack.
            return vxMuseumGetWork() == nullptr && vxNetroomGetWork() == nullptr && vxTensouGetWork() == nullptr;
        }));
        *dbGetPartState() = stackBefore_;
        for (std::int32_t part : {42, 44, 33, 34})
            partRegisterEntry(part, nullptr);
        // This comes after the loop that sets null entries; the other way round, the loop would
        // wipe any of those four parts registered here.
        vxRegisterFacilityParts();
        wndSetSoundFunc(gameUiSoundFunc);
        frames(3);
    }

    // The running facility's frame once its menu is open with the back
    // button, else null.
    template <typename GetWork>
    static ShopFrame* menuReady(GetWork get)
    {
        // The work is asked for again each frame, since it may not exist yet. The pointer returned
        // lies inside that work and is good only while the facility runs; a timeout gives null,
        // which the callers assert on.
        ShopFrame* frame = nullptr;
        const bool ready = framesUntil([&] {
            frame = get() != nullptr ? &get()->frame : nullptr;
            return frame != nullptr && ShopFrameMenuOpen(frame) && frame->backShown;
        });
        return ready ? frame : nullptr;
    }
    static void clickLayout(float x, float y)
    {
        // The pointer is moved to the spot before the click, both after conversion from layout
        // units to screen coordinates.
        pointTo(layoutToScreenX(x), layoutToScreenY(y));
        click(layoutToScreenX(x), layoutToScreenY(y));
    }
    // Row r of the open menu, in layout units.
    static void clickRow(const ShopFrame* frame, std::int32_t row)
    {
        // The row counts from the first visible one: menu.top + row picks an id, and the id picks
        // the touch slot. With top 0, row 2 reads ids[2]. The click lands in the slot's middle, so
        // a slot at left 100 with width 40 is hit at x 120.
        const VxTouchSlot& slot = frame->panel.slots[frame->menu.ids[frame->menu.top + row]];
        clickLayout(slot.left + slot.width / 2, slot.top + slot.height / 2);
    }
    static std::int32_t countOf(std::int32_t sound)
    {
        // This counts everything since the list was last cleared, so a test that counts in a loop
        // clears it each round.
        return static_cast<std::int32_t>(std::count(g_facilityUiSounds.begin(), g_facilityUiSounds.end(), sound));
    }

    // Both pointers reach into a running facility's work. They are set again after each entry and
    // must not be read once that work is gone.
    ShopFrame* museumFrame = nullptr;
    ShopFrame* netroomFrame = nullptr;
    PartStack stackBefore_{};
};

TEST_F(FacilityFrame, CancelAndATapOnBackBothSpeakTheFarewellAndWaitThirtyFramesBeforeTheCover)
{
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "cancel" : "tap");
        g_facilityUiSounds.clear();
        // The second round enters from the same place as the first: the return has left 34 on top
        // of the stack again.
        ASSERT_TRUE(partShift(kPartMuseum, 0, nullptr));
        ShopFrame* frame = menuReady(vxMuseumGetWork);
        ASSERT_NE(frame, nullptr);
        EXPECT_FLOAT_EQ(frame->menu.x, 720.0f) << "three rows";
        EXPECT_STREQ(frame->talk.message, "W49") << "the greeting, once";
        EXPECT_TRUE(partShiftEffectIsOff());
        if (byKey)
            press({kUsageBackspace});
        else
            clickLayout(80, 512);
        EXPECT_EQ(countOf(2), 1) << "the cancel sound";
        // A next part of -1 marks a return, the case that gets the farewell; a chosen row would
        // have put a part number here.
        EXPECT_EQ(frame->nextPart, -1);
        ASSERT_TRUE(framesUntil([frame] { return frame->stepNo == 5; }));
        EXPECT_STREQ(frame->talk.message, "W50") << "the farewell";
        ASSERT_TRUE(framesUntil([frame] { return frame->stepNo == 10; }));
        EXPECT_EQ(frame->wait, kShopFarewellFrames);
        // With a wait of 30, these 29 frames must leave the screen uncovered. The two frames after
        // the check carry the facility past the end of the wait, and the cover must then have
        // begun.
        frames(kShopFarewellFrames - 1);
        EXPECT_TRUE(partShiftEffectIsOff()) << "not covered before the 30 frames";
        // The class name is needed because the local variable named frame hides the inherited
        // method.
        BootedGameTest::frame();
        BootedGameTest::frame();
        EXPECT_FALSE(partShiftEffectIsOff());
        ASSERT_TRUE(framesUntil([] { return vxMuseumGetWork() == nullptr; }));
        EXPECT_EQ(g_facilityShifts, (std::vector<std::int32_t>{34})) << "back to where it came from";
        // Without this the tap round would find 34 twice and fail the comparison.
        g_facilityShifts.clear();
    }
}

TEST_F(FacilityFrame, TheMuseumShiftsToItsRowsPartAtOnceAndComesBackOnThatRow)
{
    // The saved row outlives a visit, so it is set to a known value before the first entry.
    vxMuseumSavedSelection() = 0;
    ASSERT_TRUE(partShift(kPartMuseum, 0, nullptr));
    ASSERT_NE(museumFrame = menuReady(vxMuseumGetWork), nullptr);
    clickRow(museumFrame, 2);
    EXPECT_EQ(countOf(1), 1) << "the decide sound";
    ShopFrame* frame = museumFrame;
    // Step 20 belongs to the way out towards another part; the return in the test above passes
    // through step 10 instead.
    ASSERT_TRUE(framesUntil([frame] { return frame->stepNo == 20; }));
    EXPECT_NE(frame->talk.message, nullptr);
    EXPECT_STRNE(frame->talk.message, "W50") << "no farewell towards another part";
    ASSERT_TRUE(framesUntil([] { return vxMuseumGetWork() == nullptr; }));
    EXPECT_EQ(g_facilityShifts, (std::vector<std::int32_t>{44})) << "the sound test";
    EXPECT_EQ(vxMuseumSavedSelection(), 2);

    // The recorded entry left 44 on the stack, so the museum now lies above 44 and its return at
    // the end must enter 44, not 34.
    ASSERT_TRUE(partShift(kPartMuseum, 0, nullptr));
    ASSERT_NE(museumFrame = menuReady(vxMuseumGetWork), nullptr);
    EXPECT_EQ(VxShopGetCommandCursor(museumFrame), 2) << "the row chosen last";
    // The cursor already rests on row 2, yet these frames must not replace the greeting with that
    // row's help.
    frames(2);
    EXPECT_STREQ(museumFrame->talk.message, "W49") << "the greeting first";
    press({kUsageUp});
    frames(2);
    const std::int32_t row = VxShopGetCommandCursor(museumFrame);
    EXPECT_LT(row, 2);
    // The help follows the row reached: row 1 expects W52 and row 0 expects W51.
    EXPECT_EQ(std::string(museumFrame->talk.message), "W" + std::to_string(51 + row)) << "the row's help";
    g_facilityShifts.clear();
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return vxMuseumGetWork() == nullptr; }));
    EXPECT_EQ(vxMuseumSavedSelection(), 0) << "back forgets the row";
    EXPECT_EQ(g_facilityShifts, (std::vector<std::int32_t>{44})) << "returned beneath: the part it came back from";
}

TEST_F(FacilityFrame, TheNetRoomRefusesItsRowsWithoutAnEventAtPlaceSeven)
{
    // A precondition: an event left at this place by another test would make the rows valid and
    // the refusal below meaningless.
    ASSERT_EQ(dbGetEventAtPlace(kNetroomEventPlace), nullptr);
    ASSERT_TRUE(partShift(kPartNetroom, 0, nullptr));
    ASSERT_NE(netroomFrame = menuReady(vxNetroomGetWork), nullptr);
    EXPECT_NE(vxNetroomGetWork()->ring.window, nullptr) << "the ring window beside the menu";
    clickRow(netroomFrame, 1);
    // A few frames give a shift started by mistake time to show before the menu is checked.
    frames(3);
    EXPECT_EQ(countOf(6), 1) << "refused";
    EXPECT_TRUE(ShopFrameMenuOpen(netroomFrame)) << "the menu stays";
    EXPECT_EQ(netroomFrame->nextPart, -1);
    press({kUsageBackspace});
    // The ring is checked at the farewell step because the work still exists then; after the close
    // there is no work to read it from.
    ASSERT_TRUE(framesUntil([this] { return netroomFrame->stepNo == 5; }));
    EXPECT_EQ(vxNetroomGetWork()->ring.window, nullptr) << "closed before the farewell";
    ASSERT_TRUE(framesUntil([] { return vxNetroomGetWork() == nullptr; }));
    EXPECT_EQ(g_facilityShifts, (std::vector<std::int32_t>{34}));
}

std::vector<std::int32_t> g_netroomScenes;
int g_netroomScriptFrames = 0;

// The events of the hook's places, held by their game flag, in a card-layer
// game, and event scripts that run five frames each, for the guard's life;
// then the save's event flags, the script hooks and the list as they were.
struct PlacedEvents {
    // The flags are saved before anything is played, and the list is built last because it depends
    // on the game flag and the stack flag set just above it.
    PlacedEvents()
    {
        std::memcpy(eventFlags, dbGetSaveDataGame()->eventFlags, sizeof eventFlags);
        g_netroomScenes.clear();
        // Starting a script loads the counter with 5. The active hook tests before it decrements,
        // so it answers true for 5, 4, 3, 2 and 1 and false on the sixth call.
        GameScriptHooks hooks{[](std::int32_t scene) {
                                  g_netroomScenes.push_back(scene);
                                  g_netroomScriptFrames = 5;
                                  return true;
                              },
                              [] { return g_netroomScriptFrames-- > 0; }, keyGuideHide, keyGuideShow};
        gameScriptSetHooks(&hooks);
        dbSetGameFlagOn(kHookEventsFlag);
        // A card-layer game: the list is kept only then (the stack is the fixture's to restore).
        dbGetPartState()->flags |= kPartShiftFlag;
        dbCreateEventList();
    }
    ~PlacedEvents()
    {
        // The five flags are the one that holds the events and the four their actions set. They
        // and the event flags go back before the list is rebuilt, or it would be built from the
        // test's state.
        for (std::uint32_t i = 0; i <= 4; ++i)
            dbSetGameFlagOff(kHookEventsFlag + i);
        std::memcpy(dbGetSaveDataGame()->eventFlags, eventFlags, sizeof eventFlags);
        GameScriptHooks hooks{advStartEvent, advIsActive, keyGuideHide, keyGuideShow};
        gameScriptSetHooks(&hooks);
        dbCreateEventList();
    }
    std::uint32_t eventFlags[256] = {};
};

TEST_F(FacilityFrame, TheNetRoomPlaysTheEventAtPlaceSevenAndComesBackToItsMenu)
{
    // Declared first, the guard lasts for the whole body and is destroyed before TearDown restores
    // the stack.
    const PlacedEvents events;
    ASSERT_NE(dbGetEventAtPlace(kNetroomEventPlace), nullptr);
    ASSERT_TRUE(partShift(kPartNetroom, 0, nullptr));
    ASSERT_NE(netroomFrame = menuReady(vxNetroomGetWork), nullptr);
    clickRow(netroomFrame, 0);
    EXPECT_EQ(countOf(1), 1) << "the decide sound";
    EXPECT_EQ(countOf(6), 0) << "not refused";
    bool played = false;
    // The latch is needed because at the click the net room is open and no event part runs, which
    // would satisfy the second condition at once. The event part must be seen before its absence
    // counts.
    ASSERT_TRUE(framesUntil([&played] {
        played = played || eventPartGetWork() != nullptr;
        return played && eventPartGetWork() == nullptr && vxNetroomGetWork() != nullptr;
    })) << "the event, then the net room again";
    EXPECT_EQ(g_netroomScenes, (std::vector<std::int32_t>{34}));
    EXPECT_TRUE(dbTestEventFlag(kHookFirstEvent + 3)) << "marked played";
    EXPECT_TRUE(g_facilityShifts.empty()) << "nothing beneath was entered";
    // The earlier pointer belongs to the visit before the event, so the frame is looked up again.
    ASSERT_NE(netroomFrame = menuReady(vxNetroomGetWork), nullptr);
    EXPECT_EQ(VxShopGetCommandCursor(netroomFrame), 0) << "on the row chosen";

    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return vxNetroomGetWork() == nullptr; }));
    EXPECT_EQ(g_facilityShifts, (std::vector<std::int32_t>{34}));
}

TEST_F(FacilityFrame, PicturesStillLoadingHoldTheStepsOfTheFrame)
{
    // Frame after frame from the entry: while the sheet or the background
    // still loads, no step has run (the opening's first step leaves step 0).
    const auto loading = [](const GptTexture* t) {
        // A missing or failed picture does not count as loading, so the frames counted below are
        // only those with a load still pending.
        return t != nullptr && !wndGraphics().textureReady(t) && !wndGraphics().textureFailed(t);
    };
    int loadingFrames = 0, stepsWhileLoading = 0;
    bool loaded = false;
    // Set before the shift so that the first frames of the visit are seen. Once both pictures have
    // settled, later frames are ignored, since steps are expected from then on.
    frameObserver() = [&] {
        const VxMuseumWork* work = vxMuseumGetWork();
        if (work == nullptr || loaded)
            return;
        if (!loading(work->frame.sheet) && !loading(work->frame.background)) {
            loaded = true;
            return;
        }
        ++loadingFrames;
        stepsWhileLoading += work->frame.stepNo != 0 || work->frame.talk.message != nullptr ? 1 : 0;
    };
    ASSERT_TRUE(partShift(kPartMuseum, 0, nullptr));
    museumFrame = menuReady(vxMuseumGetWork);
    // The observer refers to locals of this test, so it is removed before the assertion below,
    // which may leave the function early.
    frameObserver() = nullptr;
    ASSERT_NE(museumFrame, nullptr);
    // Without a single loading frame the zero below would prove nothing.
    EXPECT_GT(loadingFrames, 0) << "the pictures come from the loader, frames later";
    EXPECT_EQ(stepsWhileLoading, 0);
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return vxMuseumGetWork() == nullptr; }));
}

TEST_F(FacilityFrame, AFacilityWithoutItsWorkOrWhosePartIsRefusedGoesBackUncovered)
{
    {
        // The heap is full only while the part is entered; the frames that carry the return run
        // after the guard has gone.
        const InterfaceHeapFull full;
        ASSERT_TRUE(partShift(kPartMuseum, 0, nullptr));
    }
    // No work ever existed here, so the recorded return is the only sign to wait for.
    ASSERT_TRUE(framesUntil([] { return !g_facilityShifts.empty(); }));
    EXPECT_EQ(g_facilityShifts, (std::vector<std::int32_t>{34})) << "no work: back at once";
    EXPECT_EQ(vxMuseumGetWork(), nullptr);
    EXPECT_TRUE(partShiftEffectIsOff()) << "not left covered";

    // A part the shift refuses (24 does not exist): back instead.
    g_facilityShifts.clear();
    ASSERT_TRUE(partShift(kPartMuseum, 0, nullptr));
    ASSERT_NE(museumFrame = menuReady(vxMuseumGetWork), nullptr);
    ShopFrameSetNextPart(museumFrame, 24);
    ShopFrameLeave(museumFrame);
    ASSERT_TRUE(framesUntil([] { return vxMuseumGetWork() == nullptr; }));
    EXPECT_EQ(g_facilityShifts, (std::vector<std::int32_t>{34}));
    // The entry at depth is the current part. The refused shift must leave neither 24 nor the
    // museum there.
    EXPECT_EQ(dbGetPartState()->stack[dbGetPartState()->depth], 34);
    EXPECT_TRUE(partShiftEffectIsOff());
}

TEST_F(FacilityFrame, TheTransferMakesTheChosenAreaCurrentOrGoesBackWhenCancelled)
{
    dbSetGameFlagOn(1);
    dbSetGameFlagOn(3);
    // Cancelling comes first: choosing ends with 33 on the stack, and a later cancel would return
    // there instead of to 34.
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "chosen" : "cancelled");
        g_facilityShifts.clear();
        ASSERT_TRUE(partShift(kPartTensou, 0, nullptr));
        // The transfer is ready when its link layout is open, so it is waited for here instead of
        // through menuReady.
        ASSERT_TRUE(framesUntil([] {
            VxTensouWork* work = vxTensouGetWork();
            return work != nullptr && work->link.layout != nullptr &&
                   tiGetLayoutState(work->link.layout) == kTiLayoutOpen;
        }));
        if (choose) {
            press({kUsageReturn});
        } else {
            const testsupport::ScreenPoint cancel = testsupport::cardScreenButton(testsupport::button::kCancel);
            pointTo(cancel.x, cancel.y);
            click(cancel.x, cancel.y);
        }
        ASSERT_TRUE(framesUntil([] { return vxTensouGetWork() == nullptr; }));
        if (choose) {
            EXPECT_EQ(g_facilityShifts, (std::vector<std::int32_t>{33}));
            EXPECT_EQ(dbGetWorldId(), 1);
            // The expected point is not a fixed number but the start point in the record of world
            // 1, so changed test data does not break the check.
            EXPECT_EQ(dbGetPointId(), static_cast<std::int32_t>(dbGetWorldRootStartPoint(dbGetWorldRootData(1))));
        } else {
            EXPECT_EQ(g_facilityShifts, (std::vector<std::int32_t>{34})) << "no farewell: straight back";
        }
    }
}

} // namespace
