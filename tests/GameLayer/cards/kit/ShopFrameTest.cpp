// The facility frame on recording graphics: its buttons and menu rows as one
// panel's slots, the pictures that hold its steps while they load, cancel
// and the pad's 0x10 pressing the button slots, the help the focused entry
// speaks, and the two counters with their plates.
#include <gtest/gtest.h>

#include "CardKitFixture.h"
#include "GameLayer/cards/facility/ShopFrame.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/Wnd.h"

namespace cardkit {
namespace {

// The step callback is a plain function and these tests pass it a null pointer, so the count lives
// at file scope and SetUp has to zero it.
std::int32_t g_shopSteps = 0;
void countShopStep(void*) { ++g_shopSteps; }

// The tests drive the frame by calling ShopFrameUpdate once per simulated frame, writing pad 0's
// state between calls and reading the outcome from the ShopFrame fields. Buttons hold slots 0 to 2
// of the touch panel and menu rows follow from slot 3, so a press is reported as a slot number.
// SetUp finishes loading the sheets, because an update runs no step while a picture is pending.
class ShopFrameTest : public CardKitDbTest {
protected:
    void SetUp() override
    {
        CardKitDbTest::SetUp();
        if (HasFatalFailure())
            return;
        // padFrames writes into pad 0 directly, so the pads have to exist before a test runs.
        ASSERT_GE(VxPad_Init(2), 0);
        ShopFrameInit(&shop);
        // ShopFrameInit must come first: it supplies shop.sheet, which is null in the
        // value-initialised record and would fail the check in ready.
        ready(shop.sheet, 1024, 256);
        ready(VxCommandList::GetSheet(), 256, 256);
        rows = graphics.make("rows", 256, 1024);
        g_shopSteps = 0;
    }
    void TearDown() override
    {
        ShopFrameRelease(&shop);
        CardKitDbTest::TearDown();
    }
    void ready(GptTexture* texture, std::uint32_t w, std::uint32_t h)
    {
        ASSERT_NE(texture, nullptr);
        graphics.finishLoad(texture, w, h);
    }
    void addRows(int n)
    {
        // A refused row answers -1, which is below the first row slot and stops the helper here.
        for (int i = 0; i < n; ++i)
            ASSERT_GE(ShopFrameAddMenuEntry(&shop, 0, 48 * i, 224, 48, asTexture(rows)), kShopFirstRowSlot);
    }
    // The menu opened on its rows and its opening run.
    void openMenu(int n)
    {
        addRows(n);
        ShopFrameOpenMenu(&shop, std::min(n, 4));
        // Opening takes several updates. The limit of 10 keeps a menu that never opens from
        // hanging the test, and the assertion after the loop then reports it.
        for (int i = 0; i < 10 && !ShopFrameMenuOpen(&shop); ++i)
            ShopFrameUpdate(&shop);
        ASSERT_TRUE(ShopFrameMenuOpen(&shop));
    }
    // A frame with pad 0's buttons newly pressed, then the frame that reports the press.
    std::int32_t padFrames(std::uint32_t triggered)
    {
        // The press is written straight into the pad state, so it stays set until it is cleared by
        // hand.
        VxPadState* pad = VxPad_Get(0);
        pad->triggered = triggered;
        ShopFrameUpdate(&shop);
        // The first update takes the press and the second reports it in tapped. Without this
        // clearing the second update would see another press.
        pad->triggered = 0;
        ShopFrameUpdate(&shop);
        return shop.tapped;
    }

    ShopFrame shop{};
    FakeTexture* rows = nullptr;
};

TEST_F(ShopFrameTest, ButtonsComeFirstAndRowsFollowAsSlotsOfOnePanel)
{
    // Slots 0 and 1 are two variants of the back button and share one place. Slot 2 is the extra
    // button. A centre of 80 with a width of 160 puts the left edge at 0.
    const float centres[3][2] = {{80, 512}, {80, 512}, {880, 512}};
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        const VxTouchSlot& s = shop.panel.slots[slot];
        EXPECT_TRUE(s.inUse);
        EXPECT_FALSE(s.shown);
        EXPECT_FALSE(s.touchable);
        EXPECT_FLOAT_EQ(s.left + s.width / 2, centres[slot][0]);
        EXPECT_FLOAT_EQ(s.top + s.height / 2, centres[slot][1]);
        EXPECT_FLOAT_EQ(s.texelTop, 64.0f * static_cast<float>(slot));
        EXPECT_FLOAT_EQ(s.width, 160.0f);
        EXPECT_EQ(s.texture, shop.sheet);
    }
    EXPECT_EQ(shop.tapped, -1);
    EXPECT_EQ(shop.nextPart, -1);
    EXPECT_EQ(shop.lastHelp, -1);

    addRows(4);
    // The first row gets slot 3, right after the three buttons.
    EXPECT_EQ(shop.menu.ids[0], 3);
    // With up to four rows the menu spans 720 to 720 + 240 = 960. The fifth row moves its left
    // edge 16 units further left.
    EXPECT_FLOAT_EQ(shop.menu.x, 720.0f);
    EXPECT_EQ(shop.menu.width, 240);
    addRows(1);
    EXPECT_FLOAT_EQ(shop.menu.x, 704.0f) << "from the fifth row";
    // 4 + 1 + 7 = 12 rows fill the list, so the next one is refused with -1.
    addRows(7);
    EXPECT_EQ(ShopFrameAddMenuEntry(&shop, 0, 0, 224, 48, asTexture(rows)), -1) << "a thirteenth row";
    // Clearing frees the rows' slots and puts the menu's left edge back to 720, as the checks on
    // slot 3 and menu.x show.
    VxShopClearCommands(&shop);
    EXPECT_EQ(shop.menu.count, 0);
    EXPECT_FLOAT_EQ(shop.menu.x, 720.0f);
    EXPECT_FALSE(shop.panel.slots[3].inUse);

    VxShopShowHeaderButton(&shop, 1);
    EXPECT_TRUE(shop.panel.slots[1].shown && shop.panel.slots[1].touchable);
    EXPECT_FALSE(shop.panel.slots[0].shown);
    EXPECT_EQ(shop.backVariant, 1);
    EXPECT_TRUE(shop.backShown && shop.headerChanged);
    // Index 2 is refused, so the extra button cannot be shown by this call. It has its own show
    // and hide functions.
    VxShopShowHeaderButton(&shop, 2); // not a back button
    EXPECT_FALSE(shop.panel.slots[2].shown);
    VxShopHideHeaderButtons(&shop);
    EXPECT_FALSE(shop.panel.slots[1].shown || shop.panel.slots[1].touchable || shop.backShown);
}

TEST_F(ShopFrameTest, PicturesStillLoadingHoldTheStepsAndAFailedOneCountsAsLoaded)
{
    ShopFrameSetBackground(&shop, "/EVENT/BG/101202.tid");
    FakeTexture* background = windowtest::asFake(shop.background);
    ShopFrameSetStep(&shop, countShopStep, nullptr);
    // SetUp has already finished the real sheet, so a fresh texture that is not ready takes its
    // place to bring back the loading state.
    shop.sheet = asTexture(graphics.make("sheet", 0, 0));
    windowtest::asFake(shop.sheet)->ready = false;
    ShopFrameUpdate(&shop);
    EXPECT_EQ(g_shopSteps, 0) << "both loading";
    // One ended picture is not enough. The step waits until neither the sheet nor the background
    // is pending.
    windowtest::asFake(shop.sheet)->failed = true;
    ShopFrameUpdate(&shop);
    EXPECT_EQ(g_shopSteps, 0) << "the background still loading";
    background->failed = true;
    ShopFrameUpdate(&shop);
    EXPECT_EQ(g_shopSteps, 1) << "both ended: failed pictures draw as nothing";

    // The last argument is a wait of two updates. The first two run no step and the third does,
    // taking the count from 1 to 2, while step number 5 can still be read back.
    ShopFrameSetStepNo(&shop, 5, 2);
    ShopFrameUpdate(&shop);
    ShopFrameUpdate(&shop);
    EXPECT_EQ(g_shopSteps, 1) << "two wait frames";
    ShopFrameUpdate(&shop);
    EXPECT_EQ(g_shopSteps, 2);
    EXPECT_EQ(ShopFrameGetStepNo(&shop), 5);
    graphics.clear();
    ShopFrameDraw(&shop);
    EXPECT_TRUE(quadsOf(background).empty());
}

TEST_F(ShopFrameTest, CancelAndThePadsSixteenPressTheButtonSlotsOnlyWhileTheMenuIsOpen)
{
    // The helper's fatal assertions end only the helper. This wrapper ends the test too, so no
    // case runs on a closed menu.
    ASSERT_NO_FATAL_FAILURE(openMenu(3));
    struct Case {
        const char* name;
        int back;  // -1 hidden, else the variant shown
        bool extra;
        std::uint32_t buttons;
        std::int32_t tapped;
    };
    // Cancel presses whichever back variant is shown, and nothing if both are hidden, even when
    // the extra button is there. 0x10 reaches the extra button only. With both pressed in one
    // frame a single slot is reported, the back one.
    const Case cases[] = {
        {"cancel, variant 0", 0, false, vxPadCancelMask, kShopBackSlot},
        {"cancel, variant 1", 1, false, vxPadCancelMask, kShopBackAltSlot},
        {"cancel, back hidden", -1, true, vxPadCancelMask, -1},
        {"0x10 with the extra shown", 0, true, 0x10, kShopExtraSlot},
        {"0x10, extra hidden", 0, false, 0x10, -1},
        {"both: cancel wins", 0, true, vxPadCancelMask | 0x10, kShopBackSlot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame is shared by all cases, so the variant shown by the previous case has to be
        // hidden first.
        VxShopHideHeaderButtons(&shop);
        if (c.back >= 0)
            VxShopShowHeaderButton(&shop, c.back);
        if (c.extra)
            ShopFrameShowExtra(&shop);
        else
            ShopFrameHideExtra(&shop);
        EXPECT_EQ(padFrames(c.buttons), c.tapped);
    }
    // The back button is shown again before closing, so the -1 can come only from the menu no
    // longer being open.
    VxShopShowHeaderButton(&shop, 0);
    ShopFrameCloseMenu(&shop);
    EXPECT_EQ(padFrames(vxPadCancelMask), -1) << "the menu closing";
}

TEST_F(ShopFrameTest, TheFocusedEntrySpeaksItsHelpAndAnArmedOneShotSpeaksOnce)
{
    ShopFrameOpenTalkMessage(&shop);
    ShopFrameSetHelpText(&shop, 0, "Row zero");
    ShopFrameSetHelpText(&shop, 1, "Row one");
    // Setting the one-shot text does not make it speak. It has to be armed as well, and it then
    // takes the place of the focused row's help once.
    ShopFrameSetOneShotText(&shop, "Welcome");
    ShopFrameArmOneShot(&shop);
    addRows(3);
    ShopFrameSetMenuCursor(&shop, 1, 0); // kept for the opening of an emptied list
    ShopFrameOpenMenu(&shop, 3);
    // Opening three rows takes nine updates: eight leave the menu closed and silent, and the ninth
    // opens it and speaks.
    for (int i = 0; i < 8; ++i)
        ShopFrameUpdate(&shop);
    EXPECT_FALSE(ShopFrameMenuOpen(&shop));
    EXPECT_EQ(shop.talk.message, nullptr) << "nothing while opening";
    ShopFrameUpdate(&shop);
    ASSERT_TRUE(ShopFrameMenuOpen(&shop));
    EXPECT_STREQ(shop.talk.message, "Welcome") << "on the frame it opens";
    // The focused row is recorded even though the one-shot text was spoken in its place, so row
    // 1's own help is not spoken on the next update.
    EXPECT_EQ(shop.lastHelp, 1);
    EXPECT_EQ(VxShopGetCommandCursor(&shop), 1);
    // Moving the cursor from row 1 to row 0 taps nothing, hence -1. It does change the focused
    // entry, and that change brings out the help.
    EXPECT_EQ(padFrames(0x1), -1); // up
    EXPECT_STREQ(shop.talk.message, "Row zero");
    // With the message emptied, the text checked below must come from the two moves down. The
    // first goes to row 1 and speaks. The second goes to row 2, which updates lastHelp but leaves
    // the old message in place.
    shop.talk.message = nullptr;
    padFrames(0x2);
    padFrames(0x2);
    EXPECT_EQ(shop.lastHelp, 2);
    EXPECT_STREQ(shop.talk.message, "Row one") << "row 2 has no help";
    VxShopClearCommands(&shop);
    EXPECT_EQ(shop.lastHelp, -1);
}

TEST_F(ShopFrameTest, CountersOpenOnceEachWithTheirValuesAndPlates)
{
    dbAddMoney(1234);
    dbAddRubp(56);
    ShopFrameShowCounters(&shop, true, true);
    ASSERT_NE(shop.money.window, nullptr);
    ASSERT_NE(shop.second.window, nullptr);
    // Values are padded with spaces on the left to nine characters: five spaces before 1234 and
    // seven before 56.
    EXPECT_STREQ(shop.money.text, "     1234");
    EXPECT_STREQ(shop.second.text, "       56");
    float x = 0, y = 0, w = 0, h = 0;
    wndGetPos(shop.money.window, &x, &y);
    wndGetSize(shop.money.window, &w, &h);
    EXPECT_FLOAT_EQ(x, 554.0f);
    EXPECT_FLOAT_EQ(y, 62.0f);
    EXPECT_FLOAT_EQ(w, 96.0f);
    EXPECT_FLOAT_EQ(h, 16.0f);
    wndGetPos(shop.second.window, &x, &y);
    // The second counter sits 64 units below the first, 62 + 64 = 126, when the money counter is
    // there too.
    EXPECT_FLOAT_EQ(y, 126.0f) << "below the money made in the same call";
    EXPECT_EQ(wndGetValue(shop.second.window), 1);
    // The pointer is kept to show that a second call leaves the existing window in place.
    Wnd* money = shop.money.window;
    ShopFrameShowCounters(&shop, true, true);
    EXPECT_EQ(shop.money.window, money) << "not made twice";

    for (int i = 0; i < 20; ++i)
        frame(); // past the opening animation
    graphics.clear();
    frame();
    // Picking by the sheet's texture leaves out quads drawn with other textures.
    const std::vector<Primitive> plates = quadsOf(windowtest::asFake(shop.sheet));
    ASSERT_EQ(plates.size(), 2u);
    EXPECT_TRUE(sameBox(texels(plates[0]), {161, 0, 448, 48}));
    // The plate is drawn at one unit per texel: 448 - 161 = 287 wide, as is 696 - 409. It starts
    // 145 units left of the counter window and 13 above it.
    EXPECT_TRUE(sameBox(screen(plates[0]), {409, 49, 696, 97}));
    EXPECT_TRUE(sameBox(texels(plates[1]), {161, 48, 448, 96}));

    VxShopCloseTextWindows(&shop);
    EXPECT_EQ(shop.money.window, nullptr);
    EXPECT_FALSE(shop.second.shown);
    // Both windows were closed just before, so the second counter is placed afresh and takes the
    // upper position.
    ShopFrameShowCounters(&shop, false, true);
    ASSERT_NE(shop.second.window, nullptr);
    wndGetPos(shop.second.window, &x, &y);
    EXPECT_FLOAT_EQ(y, 62.0f) << "alone: the money's place";
}

} // namespace
} // namespace cardkit
