// The card layer in the booted game: the common work the boot made, the
// receive screen on part 5's road, the exit road 50 -> 51 -> 5, and ring
// complete, in the real frame loop on fixture archives, driven by injected
// keys and the mouse.
#include "BootedGame.h"
#include "CardGame.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "FrameCapture.h"
#include "GameLayer/cards/BgEffect.h"
#include "GameLayer/cards/CommerceCheck/CommerceCheck.h"
#include "GameLayer/cards/CommerceCheck/VxContents.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/RingComplete/RingComplete.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/Utility/VxLoadControl.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/CardDataBaseWriter.h"
#include "support/CardLayouts.h"
#include "support/image/ImageTest.h"

using namespace bootedgame;
using namespace framecapture;

namespace {

// Drives the booted game through its real frame loop and checks the card layer from outside: tests
// inject keys, clicks and time, run frames, then read work structures, the database and the sounds
// played. The game, its database and its clock are shared by the tests, so each test sets the
// values it depends on, and teardown closes what is open and removes the installed hooks. Waiting
// is done by running frames until a condition holds, since screens, boxes and part changes finish
// over several frames. The ring tests build on the same fixture and add opening, choosing and
// taking.
constexpr std::uint32_t kPotion = kCardGamePotion;

// Kinds of the UI sounds in the order played, filled by the hook that SetUp installs. Tests clear
// it just before the action they count, so that earlier sounds don't add to the total.
std::vector<std::int32_t> g_uiSounds;

// Package 1 delivers 2 units, package 2 three; nothing else waits.
std::int32_t g_units[3] = {0, 0, 0};
// The bound makes a package index of 3 or more answer 0 instead of reading past the array. Index 0
// also answers 0, because no test sets it.
std::int32_t unitsOf(std::uint32_t index, const std::uint8_t*) { return index < 3 ? g_units[index] : 0; }

// The stock's functions capture nothing, so the count they answer with has to live at file level.
// It matters only while kOwnedPacks is installed.
std::int32_t g_packCount = 0;
const VxPackStock kOwnedPacks = {[](std::uint32_t) { return g_packCount; }, [](std::uint32_t) { return 0; },
                                 [](std::uint32_t, std::int32_t) {}};

// Fixture for tests that share one running game. The helpers return bool instead of asserting, so
// that a test can wrap them in ASSERT_TRUE and stop at the step that failed.
class CardFrame : public BootedGameTest {
protected:
    // Runs once per suite, ahead of the first SetUp and its call to game(), so the options are
    // filled in before this suite asks for the game. RingFrame inherits it and runs it again for
    // its own suite.
    static void SetUpTestSuite()
    {
        fillCardGameOptions();
    }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        wndSetSoundFunc([](std::int32_t kind, std::int32_t) { g_uiSounds.push_back(kind); });
        frames(2); // every key up
        // Cleared after the two frames, so a sound caused by releasing keys is not counted in the
        // test.
        g_uiSounds.clear();
    }
    void TearDown() override
    {
        // A screen a failed test left open is closed, so the next one starts clean.
        if (RingCompleteWork* ring = VxRingCompleteGetWork(); ring != nullptr && ring->layout != nullptr)
            tiCloseLayoutNow(ring->layout);
        // Closing takes frames, and 1 means the screen is still running. With no screen open the
        // poll answers 0, so the wait ends at once.
        framesUntil([] { return VxRingCompletePoll() != 1; });
        VxCCSetUnitsSource(nullptr);
        vxSetPackStock(nullptr);
        wndSetSoundFunc(gameUiSoundFunc);
        // These frames come before the checks below, giving a box or screen that is still closing
        // time to go.
        frames(3);
        EXPECT_EQ(VxMessageBoxGetWork(), nullptr) << "a box outlived its test";
        EXPECT_EQ(CommerceCheckGetWork(), nullptr);
        EXPECT_EQ(VxRingCompleteGetWork(), nullptr);
    }
    // Frames until the road stands at the pre-title part.
    static bool reachesPreTitle()
    {
        return framesUntil([] { return partGetCurrent() == kPartPreTitle; });
    }
    // A left click at a screen point: the pointer moves there first, so that
    // the press is where the touch panel reads it.
    static void clickAt(float x, float y)
    {
        // Input is injected in window coordinates, while callers pass screen points, so the point
        // is converted first.
        int wx = 0, wy = 0;
        toWindow(x, y, &wx, &wy);
        platform::injectMouseInWindow(true);
        platform::injectMouseMotion(wx, wy, 1, 1);
        frame();
        click(x, y);
    }
    static bool boxShown()
    {
        // The box may not exist yet on the first frames, so its pointer is fetched and tested anew
        // each time before ready is read.
        const bool built =
            framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; });
        frames(12); // the box opens before it takes a key
        return built;
    }
    static bool boxClosedByDecide()
    {
        // The box goes away some frames after the key, so success means that its work is gone, not
        // merely that the key was sent.
        press({kUsageReturn});
        return framesUntil([] { return VxMessageBoxGetWork() == nullptr; });
    }
};

// ---- the common work -----------------------------------------------------------------------------

TEST_F(CardFrame, TheBootLoadsTheCommonWorkInItsSlotsAndStartsItsServices)
{
    VxMainWork* work = VxMainGetWork();
    ASSERT_NE(work, nullptr);
    // Two stages: each listed slot must already hold a texture object, and only then do frames run
    // until all of them are drawable. A null slot stops the test before the wait passes it on.
    for (const VxTextureFile& file : kVxTextureFiles)
        ASSERT_NE(work->textures[file.slot], nullptr) << file.path;
    EXPECT_TRUE(framesUntil([work] {
        return std::all_of(std::begin(kVxTextureFiles), std::end(kVxTextureFiles),
                           [work](const VxTextureFile& file) { return gptTextureIsDrawable(work->textures[file.slot]); });
    }));
    EXPECT_EQ(work->textures[kVxSkinTextureSlot], wndGetSkinTexture(0)) << "slot 2 is the window skin's";
    EXPECT_EQ(tiGetTextSystem(), &work->textSystem);
    EXPECT_NE(work->fastTask, nullptr);
    EXPECT_NE(work->slowTask, nullptr);
    EXPECT_NE(VxBgEffectGetWork(), nullptr);
}

TEST_F(CardFrame, TheWaitingAnimationShowsForTheFramesThatAskForIt)
{
    VxMainWork* work = VxMainGetWork();
    ASSERT_NE(work, nullptr);
    // A request counts for one frame only. A caller that wants the animation to stay must ask
    // again every frame, as the second frame here shows by stopping it.
    VxRequestWaitAnim(0, 480, 272);
    frame();
    EXPECT_EQ(work->waitShown, 1) << "started in the frame that asked";
    EXPECT_EQ(work->waitControl.position[0], 480.0f);
    frame();
    EXPECT_EQ(work->waitShown, 0) << "stopped in the next one";
    VxRequestWaitAnim(1, 0, 0);
    frame();
    EXPECT_EQ(work->waitShown, 0) << "only index 0 shows anything";
}

TEST_F(CardFrame, BackgroundSlotsTakeANameOnceAndReturnToIdle)
{
    BgEffectWork* work = VxBgEffectGetWork();
    ASSERT_NE(work, nullptr);
    const BgEffectSlot& slot = work->slots[kBgEffectScreenSlot];
    EXPECT_EQ(VxSetBgEffect(kBgEffectScreenSlot, "/Kosuri/MonsterSelectBG.CL3"), 1);
    EXPECT_EQ(VxSetBgEffect(kBgEffectScreenSlot, "/Kosuri/MonsterSelectBG.CL3"), -1) << "the same name again";
    // The state is sampled after each frame, so the list pins the whole sequence: load, start once
    // loaded, idle, and still idle a frame later.
    std::vector<std::uint32_t> states;
    for (int i = 0; i < 4; ++i) {
        frame();
        states.push_back(slot.state);
    }
    EXPECT_EQ(states, (std::vector<std::uint32_t>{kBgEffectLoad, kBgEffectStartWhenLoaded, kBgEffectIdle,
                                                  kBgEffectIdle}));
    // A null name empties a slot that holds one and is accepted as a change. On slot 5, which
    // holds none, the same call is refused with -1, as are the indices 8 and -1.
    EXPECT_EQ(VxSetBgEffect(kBgEffectScreenSlot, nullptr), 1);
    EXPECT_EQ(VxSetBgEffect(5, nullptr), -1) << "a slot that never held a name";
    EXPECT_EQ(VxSetBgEffect(8, "x"), -1);
    EXPECT_EQ(VxSetBgEffect(-1, "x"), -1);
    frames(3);
    EXPECT_EQ(slot.state, kBgEffectIdle);
    EXPECT_EQ(slot.animation, nullptr);
    EXPECT_EQ(slot.name[0], '\0');
}

TEST_F(CardFrame, TheConfiguredVolumesBecomeTheMasterVolumes)
{
    // Settings are percentages: 50 becomes 0.5. The four values differ, so a setting wired to the
    // wrong kind of sound would show up.
    dbSetConfig0(50);
    dbSetConfig1(40);
    dbSetConfig2(30);
    dbSetConfig3(20);
    VxApplySoundVolume();
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Bgm), 0.5f);
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Effect), 0.4f);
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Voice), 0.3f);
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Movie), 0.2f);
    // Full volume is put back because the settings and master volumes outlast this test.
    dbSetConfig0(100);
    dbSetConfig1(100);
    dbSetConfig2(100);
    dbSetConfig3(100);
    VxApplySoundVolume();
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Movie), 1.0f);
}

TEST_F(CardFrame, TheTextureCacheGivesUpTheEntryUsedLongestAgo)
{
    VxLoadControl* cache = VxLoadControlCreate(2);
    ASSERT_NE(cache, nullptr);
    // Key 1 loads 0041.tid, key 2 loads 0042.tid, and so on. The tick after every get moves the
    // cache's time on, so that no two uses share an age and the oldest entry is well defined.
    auto get = [cache](std::uint32_t key) {
        char path[32];
        std::snprintf(path, sizeof path, "/CardPackage/%04u.tid", 40 + key);
        GptTexture* texture = VxLoadControlGet(cache, key, path, 2);
        VxLoadControlTick(cache);
        return texture;
    };
    GptTexture* one = get(1);
    GptTexture* two = get(2);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // This get also renews key 1. Uses now run 1, 2, 1, so with two entries key 3 must push out
    // key 2; without the renewal key 1 would be the oldest.
    EXPECT_EQ(get(1), one) << "a key held is answered again";
    GptTexture* three = get(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(get(1), one) << "key 2 was given up, not key 1";
    // Either entry may hold either key: the test fixes which keys survive, not where they sit.
    EXPECT_TRUE(cache->entries[0].key == 3 || cache->entries[1].key == 3);
    EXPECT_TRUE(cache->entries[0].key == 1 || cache->entries[1].key == 1);
    EXPECT_EQ(VxLoadControlRelease(cache), 1);
    EXPECT_EQ(VxLoadControlRelease(nullptr), -1);
    // A cache with no entries can still be created and released, but a get from it answers null.
    VxLoadControl* none = VxLoadControlCreate(0);
    EXPECT_EQ(VxLoadControlGet(none, 1, "/CardPackage/0041.tid", 2), nullptr);
    VxLoadControlRelease(none);
    frames(2);
}

// ---- the receive screen and the roads --------------------------------------------------------------

TEST_F(CardFrame, PartFiveReceivesWhatWaitsReportsItSavesAndGoesOnToTheOpeningMovie)
{
    dbSetSystemFlagOn(0);
    // Brings the balance to exactly 99998500, whatever it was, which leaves room for one unit of
    // 1000 below the cap of 99999999 but not for two.
    dbAddRubp(99999999 - 1499 - dbGetRubp());
    const int potions = dbGetOwnedEntry(kPotion)->count;
    g_units[1] = 2;
    g_units[2] = 3;
    VxCCSetUnitsSource(unitsOf);
    ASSERT_TRUE(partShift(kPartContentsReceive, 0, nullptr));
    ASSERT_NE(CommerceCheckGetWork(), nullptr);

    // Package 1: two units of three potions.
    ASSERT_TRUE(boxShown());
    // The message counts units, not potions: 2 units are reported while the owned count rises by
    // 6.
    EXPECT_STREQ(VxMessageBoxGetWork()->message, "[11]Potions[12]2[13]");
    EXPECT_EQ(dbGetOwnedEntry(kPotion)->count, potions + 6);
    ASSERT_TRUE(boxClosedByDecide());
    // Package 2: one unit of three fits, then the shortfall of two.
    ASSERT_TRUE(boxShown());
    EXPECT_STREQ(VxMessageBoxGetWork()->message, "[11]Coins[12]1[13]");
    ASSERT_TRUE(boxClosedByDecide());
    ASSERT_TRUE(boxShown());
    EXPECT_STREQ(VxMessageBoxGetWork()->message, "[14]Coins[15]2[16]");
    ASSERT_TRUE(boxClosedByDecide());
    // 99998500 plus one unit of 1000 is 99999500. A second would pass the cap, so the other two
    // units are reported as the shortfall and add nothing, not even a part.
    EXPECT_EQ(dbGetRubp(), 99999999 - 499);

    // Both grants were saved and the screen ends: 5 -> 6 -> 60.
    std::set<std::int32_t> states;
    // The states are gathered along the way because the work is gone by the time the pre-title
    // part is reached, hence also the null check.
    ASSERT_TRUE(framesUntil([&states] {
        if (const CommerceCheckWork* work = CommerceCheckGetWork())
            states.insert(work->state);
        return partGetCurrent() == kPartPreTitle;
    }));
    EXPECT_TRUE(states.count(kCommerceSaveAll) != 0 && states.count(kCommerceRingWait) != 0);
    EXPECT_EQ(CommerceCheckGetWork(), nullptr);
    EXPECT_EQ(VxBgEffectGetWork()->slots[kBgEffectScreenSlot].name[0], '\0') << "the background is emptied";
    dbSetSystemFlagOff(0);
}

TEST_F(CardFrame, CancelClosesTheReceiveScreenForTheShop)
{
    // A package waits, so the screen stays while its report shows.
    dbSetSystemFlagOn(0);
    g_units[1] = 1;
    g_units[2] = 0;
    VxCCSetUnitsSource(unitsOf);
    ASSERT_NE(CommerceCheck(kCommerceFromShop), nullptr);
    EXPECT_EQ(CommerceCheck(kCommerceFromShop), nullptr) << "one at a time";
    ASSERT_TRUE(boxShown());
    g_uiSounds.clear();
    clickAt(1440, 820); // "cancel", beside the box
    // Starts at 1, the answer for a screen still running, so a wait that runs out leaves a value
    // that can't pass for a cancel.
    std::int32_t result = 1;
    ASSERT_TRUE(framesUntil([&result] { return (result = CommercePoll()) != 1; }));
    EXPECT_EQ(result, kCommerceCancelled);
    EXPECT_EQ(CommerceCheckGetWork(), nullptr);
    EXPECT_EQ(std::count(g_uiSounds.begin(), g_uiSounds.end(), 2), 1) << "cancel's sound";
    // The box outlives the screen that opened it and has to be answered separately, or teardown
    // would find it still there.
    ASSERT_TRUE(boxClosedByDecide());
    dbSetSystemFlagOff(0);
}

TEST_F(CardFrame, TheExitRoadReportsTheVersionOnceThenReachesThePreTitle)
{
    // The flag is kept in the database, so it is cleared to get the first-time path. The second
    // shift below relies on the first having set it.
    dbSetSystemFlagOff(kVersionupReportedFlag);
    ASSERT_TRUE(partShift(kPartAutoSave, 0, nullptr));
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == kPartVersionupReport; }));
    ASSERT_TRUE(boxShown());
    EXPECT_STREQ(VxMessageBoxGetWork()->message, "Updated!");
    // Checked with the box still up: the report counts as made when it is shown, not when it is
    // answered.
    EXPECT_TRUE(dbGetSystemFlag(kVersionupReportedFlag));
    ASSERT_TRUE(boxClosedByDecide());
    ASSERT_TRUE(reachesPreTitle());
    EXPECT_EQ(vxVersionupGetWork(), nullptr);

    ASSERT_TRUE(partShift(kPartVersionupReport, 0, nullptr));
    EXPECT_EQ(VxMessageBoxGetWork(), nullptr) << "reported already: nothing shows";
    ASSERT_TRUE(reachesPreTitle());
}

// ---- ring complete ------------------------------------------------------------------------------------

class RingFrame : public CardFrame {
protected:
    // Sets all six prize bits, since the screen opens only for a full ring. The work exists as
    // soon as the open call returns, but its layout comes later and takes input only when open, so
    // frames run until then.
    static void open(std::int32_t timed)
    {
        for (int bit = 0; bit < 6; ++bit)
            dbSetPrizeBit(bit);
        VxRingCompleteOpen(timed);
        ASSERT_NE(VxRingCompleteGetWork(), nullptr);
        ASSERT_TRUE(framesUntil([] {
            const RingCompleteWork* work = VxRingCompleteGetWork();
            return work->layout != nullptr && tiGetLayoutState(work->layout) == kTiLayoutOpen;
        }));
        g_uiSounds.clear();
    }
    // Valid only between open() and the end of the screen, as it dereferences the work without a
    // check.
    static RingCompleteWork& work() { return *VxRingCompleteGetWork(); }
    static void clickChoice(int choice)
    {
        // A rectangle is x, y, width, height, so the click lands in its centre.
        const float* r = testsupport::kRingChoiceRects[choice];
        clickAt(r[0] + r[2] / 2, r[1] + r[3] / 2);
    }
    // The two seconds before the grant, then the poll's answer.
    static std::int32_t taken()
    {
        // Moving the frame clock by hand spares a real wait. The choice must already be made; if
        // no answer comes, the result stays 1 and the caller's comparison fails.
        g_frameMilliseconds += 2000;
        std::int32_t result = 1;
        framesUntil([&result] { return (result = VxRingCompletePoll()) != 1; });
        return result;
    }
};

TEST_F(RingFrame, OnlyAFullRingOpensTheScreen)
{
    // Prize bits persist between tests, so they are cleared first. Bits 0 to 4 are then set and
    // bit 5 is left out: one short of full.
    dbClearPrizeBits();
    for (int bit = 0; bit < 5; ++bit)
        dbSetPrizeBit(bit);
    VxRingCompleteOpen(0);
    EXPECT_EQ(VxRingCompleteGetWork(), nullptr);
    EXPECT_EQ(VxRingCompletePoll(), 0);
}

TEST_F(RingFrame, ThePadMovesTheCursorRoundAndAFullStoneIsRefused)
{
    dbAddStone(2, 99999999);
    // The prize follows the count of rings completed before this one: 3 gives 400 here, and 12
    // gives 1300 in the timed test.
    dbSetSystemParam(2, 3);
    open(0);
    EXPECT_EQ(work().prize, 400);
    EXPECT_EQ(work().packId, 43u);
    // Choices 1 and up are stones, each one above its stone kind, so the full kind 2 is choice 3
    // and the click on choice 1 below grants kind 0.
    EXPECT_EQ(work().available[3], 0) << "stone kind 2 is full";
    press({kUsageLeft});
    EXPECT_EQ(work().cursor, kRingCurrencyChoice) << "before 0 comes 6";
    press({kUsageRight});
    EXPECT_EQ(work().cursor, kRingPackChoice) << "after 6 comes 0";
    EXPECT_EQ(std::count(g_uiSounds.begin(), g_uiSounds.end(), 3), 2);
    press({kUsageReturn});
    EXPECT_EQ(work().step, kRingChoose) << "no pack is owned";
    // A click on a refused choice still moves the cursor there; only the taking is denied, so the
    // step stays at choosing.
    clickChoice(3);
    EXPECT_EQ(work().step, kRingChoose);
    EXPECT_EQ(work().cursor, 3);
    EXPECT_EQ(std::count(g_uiSounds.begin(), g_uiSounds.end(), 6), 2) << "two refusals";

    // A click on the first stone takes it.
    const std::int32_t stones = dbGetStone(0);
    clickChoice(1);
    EXPECT_EQ(work().step, kRingWait);
    EXPECT_EQ(taken(), kRingTaken);
    EXPECT_EQ(dbGetStone(0), stones + 1);
    EXPECT_EQ(dbGetSystemParam(2), 4) << "the ring is counted";
    // The mask covers the six prize bits. Taking the prize empties the ring, so the next one
    // starts from nothing.
    EXPECT_EQ(dbGetPrizeBits() & 0x3F, 0u);
    dbAddStone(2, -99999999);
}

TEST_F(RingFrame, TheTimedFormTakesTheCurrencyWhenItsMinuteRunsOut)
{
    dbSetSystemParam(2, 12);
    open(1);
    EXPECT_EQ(work().prize, 1300);
    EXPECT_EQ(work().packId, 42u);
    const std::int32_t rubp = dbGetRubp();
    // The frame's time stamp is taken at its end: the minute is out a frame later.
    g_frameMilliseconds += 61000;
    frames(2);
    EXPECT_EQ(work().cursor, kRingCurrencyChoice);
    EXPECT_EQ(taken(), kRingTaken);
    // The cap matters when the balance is already high: from 99999500, a prize of 1300 ends at
    // 99999999, not 100000799.
    EXPECT_EQ(dbGetRubp(), std::min(rubp + 1300, 99999999));
}

TEST_F(RingFrame, ShowsTheDimmedStoneAndThePackPicture)
{
    CaptureInstalled capture;
    // The highlight's pulse at a fixed phase, whatever the frames before.
    const UiPulseClock clock = uiPulseSetClock([]() -> std::uint64_t { return 0; });
    // Filling stone kind 4 makes choice 5 the dimmed one in the picture, while the installed stock
    // of one pack makes the pack choice available.
    dbAddStone(4, 99999999);
    dbSetSystemParam(2, 0);
    g_packCount = 1;
    vxSetPackStock(&kOwnedPacks);
    open(0);
    EXPECT_EQ(work().available[kRingPackChoice], 1);
    frames(20);
    // Set right before a single frame, so the picture compared is of that frame and not of an
    // earlier one.
    g_capture.wanted = true;
    frame();
    ASSERT_EQ(g_capture.picture.width, kPictureWidth) << "no frame was presented";
    uiPulseSetClock(clock);
    EXPECT_TRUE(testsupport::matchesExpectedImage(g_capture.picture, "GameLayer/cards/frame", "ring_complete", 16));
    // The pack is taken through the stock.
    press({kUsageReturn});
    EXPECT_EQ(taken(), kRingTaken);
    // The stone count outlives the test, so the amount added is taken off again and choice 5 is
    // not left full for later tests.
    dbAddStone(4, -99999999);
}

} // namespace
