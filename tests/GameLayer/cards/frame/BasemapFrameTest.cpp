// The base map (part 34) in the booted game's real frame loop: its menus by
// system flags and the part-state flag, back to the auto-save without a
// card-layer game, the script events placed at the base map before the
// menu, a tutorial from the system menu and the question before going back
// to the dungeon game. The parts it leads to are recorded, not entered.
#include "BootedGame.h"
#include "CardGame.h"
#include "FrameCapture.h"
#include "RecordedParts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/cards/battle/CardParts.h"
#include "GameLayer/cards/facility/FacilityParts.h"
#include "GameLayer/cards/facility/VxBasemap.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "GameLayer/system/database/GameScript.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/image/ImageTest.h"

using namespace bootedgame;

namespace {

std::vector<std::int32_t> g_basemapShifts;
std::vector<std::int32_t> g_basemapScenes;
std::vector<std::int32_t> g_basemapUiSounds;
std::vector<std::int32_t> g_basemapSystemSounds;

// The parts the base map leads to, entered as recorders.
template <std::int32_t Part>
constexpr PartEntry kBasemapShift = recordShift<&g_basemapShifts, Part>;
const RecordedPart kBasemapTargets[] = {
    {27, kBasemapShift<27>}, {32, kBasemapShift<32>}, {33, kBasemapShift<33>}, {35, kBasemapShift<35>},
    {36, kBasemapShift<36>}, {38, kBasemapShift<38>}, {41, kBasemapShift<41>}, {47, kBasemapShift<47>},
    {48, kBasemapShift<48>}, {49, kBasemapShift<49>}, {50, kBasemapShift<50>}, {51, kBasemapShift<51>},
};

// Scripts start (scene 14 is refused) and run for five frames.
using BasemapScripts = RecordedScripts<&g_basemapScenes, 14>;

std::int32_t basemapCount(const std::vector<std::int32_t>& sounds, std::int32_t sound)
{
    return static_cast<std::int32_t>(std::count(sounds.begin(), sounds.end(), sound));
}

constexpr std::uint32_t kBasemapFlags[] = {200, 201, 202, 203, 204, 214, 215, 219, 220, 221, 222, 230};

class BasemapFrame : public BootedGameTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        ASSERT_TRUE(framesUntil([] { return vxTitleLogoState() == -1 && vxTitleOpState() == -1; }));
        wndSetSoundFunc([](std::int32_t kind, std::int32_t) { g_basemapUiSounds.push_back(kind); });
        systemSoundSetFunc([](std::int32_t sound) { g_basemapSystemSounds.push_back(sound); });
        stackBefore_ = *dbGetPartState();
        enterRecorders(kBasemapTargets, BasemapScripts::start, BasemapScripts::active);
        for (std::uint32_t flag : kBasemapFlags)
            dbSetSystemFlagOff(flag);
        std::fill(vxBasemapSavedWords(), vxBasemapSavedWords() + 3, 0);
        platform::injectMouseInWindow(true);
        g_basemapShifts.clear();
        g_basemapScenes.clear();
        g_basemapUiSounds.clear();
        g_basemapSystemSounds.clear();
    }
    void TearDown() override
    {
        frameObserver() = nullptr;
        EXPECT_TRUE(framesUntil([] { return vxBasemapGetWork() == nullptr && VxMessageBoxGetWork() == nullptr; }))
            << "the base map outlived its test";
        // The stack as it was: no later return lands in a part entered here.
        *dbGetPartState() = stackBefore_;
        leaveRecorders(kBasemapTargets);
        systemSoundSetFunc(nullptr);
        wndSetSoundFunc(gameUiSoundFunc);
        partShiftEffectReset();
        frames(3);
    }
    PartStack stackBefore_{};

    // Enters the base map above a recorded part 33 (where a return goes),
    // with or without a card-layer game in use (the part-state flag).
    static bool enter(bool cardGame)
    {
        PartStack* stack = dbGetPartState();
        std::memset(stack->stack, 0, sizeof stack->stack);
        stack->stack[0] = kPartWorldMap;
        stack->depth = 0;
        stack->flags = cardGame ? kPartShiftFlag : 0;
        return partShift(kPartBasemap, 0, nullptr);
    }
    // The base map's frame once its menu is open and taking taps.
    static ShopFrame* menuReady()
    {
        ShopFrame* frame = nullptr;
        const bool ready = framesUntil([&] {
            frame = vxBasemapGetWork() != nullptr ? &vxBasemapGetWork()->frame : nullptr;
            return frame != nullptr && ShopFrameMenuOpen(frame) && partShiftEffectIsOff();
        });
        if (ready)
            frames(2);
        return ready ? frame : nullptr;
    }
    static void clickLayout(float x, float y)
    {
        pointTo(layoutToScreenX(x), layoutToScreenY(y));
        click(layoutToScreenX(x), layoutToScreenY(y));
    }
    // The menu row of a possible entry (main 0-5, system 0-4), as added.
    static void clickEntry(std::int32_t entry)
    {
        const ShopFrame& frame = vxBasemapGetWork()->frame;
        const VxTouchSlot& slot = frame.panel.slots[vxBasemapGetWork()->ids[entry]];
        clickLayout(slot.left + slot.width / 2, slot.top + slot.height / 2);
    }
    static std::vector<std::int32_t> addedEntries()
    {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i < 6; ++i)
            if (vxBasemapGetWork()->ids[i] >= 0)
                out.push_back(i);
        return out;
    }
    static bool leftFor(std::int32_t part)
    {
        return framesUntil([] { return vxBasemapGetWork() == nullptr; }) &&
               g_basemapShifts == std::vector<std::int32_t>{part};
    }
    static bool answer(bool yes)
    {
        if (!framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }))
            return false;
        frames(12); // the box opens before it takes input
        const std::int32_t* rect = yes ? kVxMessageBoxYesRect : kVxMessageBoxNoRect;
        pointTo(rect[0] + rect[2] / 2.0f, rect[1] + rect[3] / 2.0f);
        click(rect[0] + rect[2] / 2.0f, rect[1] + rect[3] / 2.0f);
        return framesUntil([] { return VxMessageBoxGetWork() == nullptr; });
    }
};

TEST_F(BasemapFrame, FlagsOpenTheEntriesAndBackWithoutACardGameGoesToTheAutoSave)
{
    // Flag 200 alone: the item room, and no back button without flag 204.
    dbSetSystemFlagOn(200);
    ASSERT_TRUE(enter(false));
    ShopFrame* frame = menuReady();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(addedEntries(), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(frame->menu.count, 1);
    EXPECT_FALSE(frame->backShown);
    EXPECT_EQ(frame->extraShown, 0);
    EXPECT_NE(frame->money.window, nullptr) << "the main menu shows both counters";
    EXPECT_NE(frame->second.window, nullptr);
    press({kUsageBackspace});
    frames(3);
    EXPECT_TRUE(ShopFrameMenuOpen(frame)) << "no back button: cancel does nothing";
    clickEntry(1);
    ASSERT_TRUE(leftFor(27));
    EXPECT_EQ(basemapCount(g_basemapUiSounds, 1), 1) << "the decide sound";
    EXPECT_EQ(std::vector<std::int32_t>(vxBasemapSavedWords(), vxBasemapSavedWords() + 3),
              (std::vector<std::int32_t>{0, 1, 0}));

    // Every main flag without the part-state flag: no transfer; back goes
    // to the auto-save (part 50), not back down the stack.
    for (std::uint32_t flag : {200, 201, 202, 203, 204, 214, 215})
        dbSetSystemFlagOn(flag);
    g_basemapShifts.clear();
    ASSERT_TRUE(enter(false));
    ASSERT_NE(frame = menuReady(), nullptr);
    EXPECT_EQ(addedEntries(), (std::vector<std::int32_t>{0, 1, 2, 3, 5}));
    EXPECT_FLOAT_EQ(frame->menu.x, 704.0f) << "five rows";
    EXPECT_EQ(frame->menu.top + frame->menu.cursor, 1) << "the item room chosen last";
    ASSERT_TRUE(frame->backShown);
    press({kUsageBackspace});
    ASSERT_TRUE(leftFor(kPartAutoSave));
    EXPECT_EQ(basemapCount(g_basemapSystemSounds, 17), 1);
    EXPECT_EQ(vxBasemapSavedWords()[1], 0);

    // With the part-state flag the transfer is offered and back returns.
    g_basemapShifts.clear();
    ASSERT_TRUE(enter(true));
    ASSERT_NE(frame = menuReady(), nullptr);
    EXPECT_EQ(addedEntries(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    press({kUsageBackspace});
    EXPECT_TRUE(leftFor(kPartWorldMap)) << "a return, to the part beneath";
}

TEST_F(BasemapFrame, ScriptEventsAtItsPlaceRunBeforeTheMenuAndOneMayTakeThePlayerToTheWorldMap)
{
    dbSetGameFlagOn(kBasemapEventsFlag);
    dbSetSystemFlagOn(200);
    dbSetSystemFlagOn(204);
    ASSERT_TRUE(enter(true));
    ShopFrame* frame = menuReady();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(g_basemapScenes, (std::vector<std::int32_t>{11, 12})) << "the first, then the one that waited for it";
    EXPECT_TRUE(dbGetGameFlag(62));
    EXPECT_TRUE(dbGetGameFlag(63));
    EXPECT_TRUE(g_basemapShifts.empty());
    dbSetGameFlagOff(kBasemapEventsFlag);
    press({kUsageBackspace});
    ASSERT_TRUE(leftFor(kPartWorldMap));

    // A script the runner cannot start is passed over: the menu comes, the
    // event stays to be played.
    dbSetGameFlagOn(kBasemapRefusedFlag);
    g_basemapScenes.clear();
    g_basemapShifts.clear();
    ASSERT_TRUE(enter(true));
    ASSERT_NE(frame = menuReady(), nullptr);
    EXPECT_TRUE(g_basemapScenes.empty());
    EXPECT_FALSE(dbIsEventDone(dbFindEventRoot(kBasemapFirstEvent + 3)));
    EXPECT_FALSE(dbGetGameFlag(65));
    dbSetGameFlagOff(kBasemapRefusedFlag);
    press({kUsageBackspace});
    ASSERT_TRUE(leftFor(kPartWorldMap));

    // An event whose action goes to a world point: the world map, at that
    // point, without the menu.
    dbSetGameFlagOn(kBasemapTravelFlag);
    g_basemapShifts.clear();
    ASSERT_TRUE(enter(true));
    ASSERT_TRUE(leftFor(kPartWorldMap));
    EXPECT_EQ(g_basemapScenes, (std::vector<std::int32_t>{13}));
    EXPECT_EQ(dbGetWorldId(), 1);
    EXPECT_EQ(dbGetPointId(), static_cast<std::int32_t>(kBasemapTravelPoint));
    EXPECT_EQ(dbGetPartState()->depth, 0) << "a shift to the world map, not a return";
    dbSetGameFlagOff(kBasemapTravelFlag);
}

TEST_F(BasemapFrame, ATutorialPlaysBehindTheCoverAndTheSelectionReopens)
{
    for (std::uint32_t flag : {200, 219, 222})
        dbSetSystemFlagOn(flag);
    ASSERT_TRUE(enter(false));
    ShopFrame* frame = menuReady();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->extraShown, 1) << "flag 219";
    clickLayout(880, 512);
    ASSERT_TRUE(framesUntil([frame] { return vxBasemapGetWork()->mode == 1 && ShopFrameMenuOpen(frame); }));
    frames(2);
    EXPECT_EQ(addedEntries(), (std::vector<std::int32_t>{2, 3})) << "tutorials and configuration";
    EXPECT_EQ(frame->money.window, nullptr) << "the counters closed";

    // The selection opens with tutorial 1 (flag 222) under the cursor:
    // decide plays it behind the cover, then the selection opens again and
    // cancel goes back to the menu.
    int opened = 0;
    bool inactiveWhileRunning = false;
    bool wasOpen = false;
    frameObserver() = [&opened, &wasOpen, &inactiveWhileRunning] {
        VxBasemapWork* work = vxBasemapGetWork();
        if (work == nullptr)
            return;
        const bool open = work->tutorial.state == 1;
        if (open && !wasOpen)
            ++opened;
        wasOpen = open;
        if (BasemapScripts::framesLeft > 0 && !work->frame.active)
            inactiveWhileRunning = true;
    };
    clickEntry(2);
    ASSERT_TRUE(framesUntil([&opened] { return opened == 1; }));
    EXPECT_EQ(vxBasemapGetWork()->tutorial.Listed(), 1);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([&opened] { return opened == 2; }));
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([frame] { return ShopFrameMenuOpen(frame); }));
    frameObserver() = nullptr;
    EXPECT_EQ(g_basemapScenes, (std::vector<std::int32_t>{static_cast<std::int32_t>(kBasemapTutorialScript)}));
    EXPECT_TRUE(inactiveWhileRunning) << "the frame is not drawn while the tutorial runs";
    EXPECT_TRUE(frame->active);
    EXPECT_EQ(vxBasemapGetWork()->mode, 1) << "back in the system menu";
    EXPECT_NE(frame->money.window, nullptr) << "cancelled: the counters again";
    EXPECT_EQ(vxBasemapSavedWords()[0], 1);
    EXPECT_EQ(vxBasemapSavedWords()[1], 2);
    const auto cancelSounds = basemapCount(g_basemapUiSounds, 2);
    EXPECT_EQ(cancelSounds, 1) << "the selection's back button";
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([frame] { return vxBasemapGetWork()->mode == 0 && ShopFrameMenuOpen(frame); }));
    EXPECT_EQ(basemapCount(g_basemapUiSounds, 2), cancelSounds + 1) << "the system menu's back: the cancel sound";
    frames(2);
    EXPECT_FALSE(frame->backShown) << "no flag 204";
    clickEntry(1);
    ASSERT_TRUE(leftFor(27));
}

TEST_F(BasemapFrame, GoingBackToTheGameAsksFirstAndNoKeepsTheSystemMenu)
{
    for (std::uint32_t flag : {200, 219, 230})
        dbSetSystemFlagOn(flag);
    // Re-entered on the system menu's last entry, as left.
    vxBasemapSavedWords()[0] = 1;
    vxBasemapSavedWords()[1] = 4;
    vxBasemapSavedWords()[2] = 1;
    ASSERT_TRUE(enter(true));
    ShopFrame* frame = menuReady();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(addedEntries(), (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(frame->menu.top + frame->menu.cursor, 1);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        ASSERT_TRUE(framesUntil([frame] { return ShopFrameMenuOpen(frame) && frame->backShown; }));
        frames(2);
        clickEntry(4);
        ASSERT_TRUE(answer(yes));
        if (!yes) {
            ASSERT_TRUE(framesUntil([frame] { return ShopFrameMenuOpen(frame); }));
            EXPECT_EQ(vxBasemapGetWork()->mode, 1);
            EXPECT_NE(frame->money.window, nullptr);
            EXPECT_NE(frame->second.window, nullptr);
        }
    }
    ASSERT_TRUE(leftFor(kPartVersionupReport));
    EXPECT_EQ(std::vector<std::int32_t>(vxBasemapSavedWords(), vxBasemapSavedWords() + 3),
              (std::vector<std::int32_t>{0, 0, 0}));
}

// The system menu as re-entered on it: five rows (the list at x 704, four
// shown), the title plate and the second back button; no counters.
TEST_F(BasemapFrame, TheSystemMenuPicture)
{
    for (std::uint32_t flag : {200, 219, 220, 221, 222, 230})
        dbSetSystemFlagOn(flag);
    vxBasemapSavedWords()[0] = 1;
    ASSERT_TRUE(enter(true));
    ShopFrame* frame = menuReady();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(framesUntil([frame] { return frame->backShown; }));
    frames(10);
    EXPECT_EQ(frame->menu.count, 5);
    EXPECT_EQ(frame->money.window, nullptr);
    frame->menu.bob = 16;
    const UiPulseClock clock = uiPulseSetClock([]() -> std::uint64_t { return 0; });
    framecapture::CaptureInstalled capture;
    framecapture::g_capture.wanted = true;
    BootedGameTest::frame();
    uiPulseSetClock(clock);
    const testsupport::Image& shot = framecapture::g_capture.picture;
    ASSERT_EQ(shot.width, framecapture::kPictureWidth) << "no frame was presented";
    EXPECT_TRUE(testsupport::matchesExpectedImage(shot, "GameLayer/cards/frame", "basemap_system_menu", 16));
    press({kUsageBackspace}); // to the main menu, then leave by its only row
    ASSERT_TRUE(framesUntil([frame] { return vxBasemapGetWork()->mode == 0 && ShopFrameMenuOpen(frame); }));
    frames(2);
    clickEntry(1);
    ASSERT_TRUE(leftFor(27));
}

} // namespace
