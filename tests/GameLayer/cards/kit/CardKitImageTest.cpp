// The card layer's kit drawn for real through the gpt layer on Mesa and
// compared with expected images: button faces, plates, frames, panels,
// labels and a gauge, pulse frames at a fixed clock, and card faces of the
// three sizes. The sheets are fixtures: a texel grid whose colour shows
// where each cell was cut, with a white ring in the pulse frame's cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameLayer/cards/RingInfo.h"
#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/SysMessBox.h"
#include "GameLayer/cards/SysSelectBox.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/VxCardPackOpen.h"
#include "GameLayer/cards/VxCardView.h"
#include "GameLayer/cards/VxItemSelectList.h"
#include "GameLayer/cards/VxCommandList.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/VxMapBaseData.h"
#include "GameLayer/cards/VxMapCamera.h"
#include "GameLayer/cards/VxMapWalker.h"
#include "GameLayer/cards/VxScreenPlates.h"
#include "GameLayer/cards/VxTalkWindow.h"
#include "GameLayer/cards/VxTouchPanel.h"
#include "GameLayer/cards/VxTutorialSelect.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/cards/facility/ShopFrame.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseFixture.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "GptTestFixture.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WindowFixture.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "support/CardDataBaseWriter.h"
#include "support/CardSheets.h"
#include "support/FileTextures.h"
#include "support/MapWorldFixture.h"
#include "support/WindowMemory.h"
#include "support/image/ImageTest.h"

namespace {

// A sheet for window skin texture 0 (256 x 1024): six stones of 64 x 64 in
// row 960 (rings of their own colours on a dark ground), the gauge's track,
// caps and fill bar in columns 2-30 of rows 167-239, clear elsewhere.
std::vector<std::uint32_t> skinPixels()
{
    std::vector<std::uint32_t> pixels(256u * 1024u, rgba(0, 0, 0, 0));
    const std::uint32_t colours[6] = {rgba(230, 60, 60), rgba(240, 200, 60), rgba(60, 200, 90),
                                      rgba(70, 120, 240), rgba(200, 90, 220), rgba(240, 240, 240)};
    for (int i = 0; i < 6; ++i)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const int dx = x - 32, dy = y - 32, d = dx * dx + dy * dy;
                if (d < 28 * 28)
                    pixels[static_cast<std::size_t>(960 + y) * 256 + static_cast<std::size_t>(i * 64 + x)] =
                        d > 18 * 18 ? colours[i] : rgba(30, 30, 50);
            }
    for (int y = 167; y < 240; ++y)
        for (int x = 2; x < 31; ++x)
            pixels[static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)] =
                x >= 26 ? rgba(250, 210, 80) : rgba(90, 100, 130);
    return pixels;
}

std::uint64_t g_now = 0;
std::uint64_t fixedClock() { return g_now; }

// The 960 x 544 layout space on a 480 x 272 target.
class CardKitImages : public GptTest {
protected:
    CardKitImages() : GptTest(480, 272) {}
    static void SetUpTestSuite() { GameMemory::init(); }

    void SetUp() override
    {
        GptTest::SetUp();
        if (HasFatalFailure())
            return;
        VxMain();
        ASSERT_NE(VxMainGetWork(), nullptr);
        plate = poolTexture("plate", 1024, 1024, testsupport::cardSheetPixels(false));
        parts = poolTexture("parts", 1024, 1024, testsupport::cardSheetPixels(true));
        picture = poolTexture("picture", 256, 512, testsupport::cardPicturePixels());
        VxMainWork* work = VxMainGetWork();
        for (GptTexture*& texture : work->textures) {
            // What the boot step loaded gives way to the test's sheets.
            if (texture != nullptr)
                gptReleaseTexture(texture);
            texture = nullptr;
        }
        work->textures[kVxSkinTextureSlot] = plate;
        work->textures[kVxCardPartsSlot] = parts;
        previousClock_ = uiPulseSetClock(fixedClock);
        g_now = 0;
    }
    void TearDown() override
    {
        uiPulseSetClock(previousClock_);
        VxMainRelease(); // gives the sheets back to the pool
        gptReleaseTexture(picture);
        GptTest::TearDown();
    }
    static void beginLayout()
    {
        begin2D();
        gptSetScreenSpace(960.0f, 544.0f);
    }
    testsupport::Image render() { return replay({3}, {0.15f, 0.15f, 0.2f, 1}); }

    GptTexture* plate = nullptr;
    GptTexture* parts = nullptr;
    GptTexture* picture = nullptr;

private:
    UiPulseClock previousClock_ = nullptr;
};

TEST_F(CardKitImages, ButtonFacesInTheirStates)
{
    beginLayout();
    SysBtnWin button;
    std::memset(&button, 0, sizeof button);
    sysBtnWinInit(&button);
    // Preset kind 1's face: normal, pressed, and a toggle that is on.
    sysBtnWinPreset(&button, 1);
    sysBtnWinDrawFace(40, 40, 0, 160, 64, 1, &button, false, false);
    sysBtnWinDrawFace(240, 40, 0, 160, 64, 1, &button, true, false);
    sysBtnWinSetToggle(&button, true);
    sysBtnWinSetToggled(&button, true);
    sysBtnWinDrawFace(440, 40, 0, 160, 64, 1, &button, false, false);
    // An image button with a pressed cell, pressed; a plate button (no image), shaded.
    sysBtnWinReset(&button);
    sysBtnWinSetImage(&button, parts, 448, 512);
    sysBtnWinSetPressedImage(&button, 640, 512);
    sysBtnWinDrawFace(640, 40, 0, 160, 64, 1, &button, true, false);
    sysBtnWinReset(&button);
    sysBtnWinDrawFace(80, 200, 0, 240, 48, 1, &button, false, false);
    sysBtnWinSetShaded(&button, true);
    sysBtnWinDrawFace(440, 200, 0, 240, 48, 1, &button, false, false);
    // Focus frames around an image button and a plate, as the button window draws them.
    uiPulseHighlight(38, 38, 0, 164, 68, 1, -1, -1, -1);
    uiPulseHighlight(60, 184, 0, 280, 80, 1, -1, -1, -1);
    EXPECT_TRUE(testsupport::matchesExpectedImage(render(), "GameLayer/cards/kit", "button_faces"));
}

TEST_F(CardKitImages, PlatesFramesPanelsAndALabel)
{
    beginLayout();
    sysDrawPlate(60, 40, 0, 200, 120, 1, 1);
    sysDrawPlate(360, 60, 0, 200, 40, 0.5f, 1);
    sysDrawFrame(640, 40, 0, 240, 120, 1, 1);
    for (int style = 0; style < 4; ++style)
        sysDrawPanel(60.0f + style * 220, 240, 0, 160, 80, 1, 0.8f, style);
    SysNumText label;
    sysNumTextInit(&label, parts);
    sysNumTextSetCell(&label, 0, 32, 16, 16);
    sysNumTextSetScale(&label, 2);
    sysNumTextSetPos(&label, 480, 400, 0);
    sysNumTextSetAlign(&label, kSysNumTextCentre);
    sysNumTextDraw(&label, "12:34 x5%");
    EXPECT_TRUE(testsupport::matchesExpectedImage(render(), "GameLayer/cards/kit", "plates_panels"));
}

TEST_F(CardKitImages, PulseFramesAtAFixedClock)
{
    beginLayout();
    g_now = 30u * 16666u; // frame 30: alpha at 0.75, red at 0.75 + 0.25 cos(pi 30 / 64)
    uiPulseHighlight(60, 60, 0, 240, 160, 1, -1, 1, 1);
    uiPulseHighlight(400, 60, 0, 32, 32, 1, 1, 1, 1);
    uiPulseHighlight(500, 60, 0, 120, 300, 1, 0.2f, -1, 0.6f);
    EXPECT_TRUE(testsupport::matchesExpectedImage(render(), "GameLayer/cards/kit", "pulse_frames"));
}

class CardFaceImages : public CardKitImages {
protected:
    void SetUp() override
    {
        CardKitImages::SetUp();
        if (HasFatalFailure())
            return;
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        const std::vector<std::uint8_t> table = testsupport::cardTable({testsupport::drawnCardPlan()});
        ASSERT_TRUE(dbInstallTableImage(kDbCardRoot, dbtest::heapCopy(table), table.size()));
        dbBuildIndexes();
        dbCoreSetup();
    }
    void TearDown() override
    {
        dbCoreRelease();
        CardKitImages::TearDown();
    }
    UiSprite face(float x, float y, float w, std::uint32_t flags)
    {
        UiSprite sprite;
        uiSpriteInit(&sprite);
        uiSpriteSetTexture(&sprite, picture);
        uiSpriteOrFlags(&sprite, flags);
        uiSpriteSetPos(&sprite, x, y, 0);
        uiSpriteSetSize(&sprite, w, w * 1.4f);
        uiSpriteSetCard(&sprite, dbGetCardRootData(0));
        return sprite;
    }
};

TEST_F(CardFaceImages, TheThreeSizes)
{
    beginLayout();
    const UiSprite small = face(40, 150, 100, kUiSpriteStandardView);
    const UiSprite medium = face(190, 60, 256, kUiSpriteStandardView);
    UiSprite big = face(500, 40, 320, kUiSpriteStandardView);
    uiSpriteSetBigTexture(&big, picture);
    uiSpriteDraw(&small);
    uiSpriteDraw(&medium);
    uiSpriteDraw(&big);
    EXPECT_TRUE(testsupport::matchesExpectedImage(render(), "GameLayer/cards/kit", "card_faces"));
}

// A battle unit's face shows its current figures: the drawn card fused with
// a second copy of itself (Atk 90, Int 24, Hp 46, one fusion mark), then 6
// damage and 4 Int lost.
TEST_F(CardFaceImages, AFusedUnitShowsItsCurrentFigures)
{
    beginLayout();
    BattleUnit unit{};
    const BattleCardEntry entry{1, 0, 0};
    ASSERT_TRUE(batSetUnitFromCard(&unit, &entry));
    batFuseUnitCard(&unit, dbGetCardRootData(0));
    batIncUnitFusionCount(&unit);
    batAddUnitDamage(&unit, 6);
    batAddUnitIntLoss(&unit, 4);
    UiSprite card = face(80, 60, 256, kUiSpriteStandardView);
    UiSprite fused = face(520, 60, 256, kUiSpriteStandardView);
    uiSpriteSetUnit(&fused, &unit);
    uiSpriteDraw(&card);
    uiSpriteDraw(&fused);
    EXPECT_TRUE(testsupport::matchesExpectedImage(render(), "GameLayer/cards/kit", "fused_unit_face"));
}

// The window system on the gpt layer, with skin texture 0 from the fixture:
// the ring window as its procedure draws it, and a gauge.
class WindowImages : public CardKitImages {
protected:
    void SetUp() override
    {
        CardKitImages::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(memory_.create());
        wndResetForTests();
        ASSERT_TRUE(memory_.startWindowSystem());
        skin = poolTexture("skin", 256, 1024, skinPixels());
        wndWork()->skinTextures[0] = skin;
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        dbCoreSetup();
    }
    void TearDown() override
    {
        dbCoreRelease();
        wndResetForTests();
        gptReleaseTexture(skin);
        CardKitImages::TearDown();
    }

    // n drawn frames of the window system, each after the step.
    template <typename Step>
    void windowFrames(int n, Step step)
    {
        for (int i = 0; i < n; ++i) {
            step();
            wndSendFrameMessage();
            wndUpdateAll(60.0f);
            begin2D();
            wndDrawAll(60.0f);
            gptBeginFrame();
            gptFrameReset();
        }
    }
    // Block fonts in slots 0 (24 high) and 1 (32 high).
    bool installBlockFonts()
    {
        return windowtest::installFont(memory_.fileHeap, 0, ffuwriter::write(windowtest::blockFont(24, 12)), 256, 256,
                                       1) &&
               windowtest::installFont(memory_.fileHeap, 1, ffuwriter::write(windowtest::blockFont(32, 16)), 256, 256,
                                       1);
    }

    GptTexture* skin = nullptr;

protected:
    testsupport::WindowMemory memory_{1u << 20};
};

TEST_F(WindowImages, TheRingWindowAndAGauge)
{
    RingInfo ring;
    ringInfoInit(&ring, 2);
    ring.stoneMask = 0x2D; // stones 0, 2, 3 and 5
    ring.highlighted = 3;
    ringInfoSetPos(&ring, 480, 200);
    ringInfoWindowOpen(&ring, nullptr, nullptr, 0);
    ASSERT_NE(ring.window, nullptr);
    begin2D();
    wndSendFrameMessage();
    wndUpdateAll(60.0f);
    wndDrawAll(60.0f);
    begin2D();
    uiGaugeDraw(1200, 540, 0, 16, 600, 0.3f, 0.4f, kUiGaugeCentred | kUiGaugeCapsInside);
    uiGaugeDraw(1400, 240, 0, 16, 400, 0.05f, 0, 0);
    ringInfoWindowClose(&ring);
    EXPECT_TRUE(testsupport::matchesExpectedImage(replay({3}, {0.15f, 0.15f, 0.2f, 1}), "GameLayer/cards/kit",
                                                  "ring_window_gauge"));
}

// The layout space through its mapping: a 960 x 544 picture whose rows 0-1
// are red and 542-543 blue, with a white mark around layout (480, 272),
// fills the screen with neither red nor blue showing and the mark at the
// screen's centre; a button window given in layout units shows at twice its
// place.
TEST_F(WindowImages, TheLayoutSpaceFillsTheScreenThroughItsMapping)
{
    constexpr std::uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;
    std::vector<std::uint32_t> pixels(960 * 544);
    for (int y = 0; y < 544; ++y)
        for (int x = 0; x < 960; ++x) {
            std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(40 + y * 150 / 544) << 8 |
                                   static_cast<std::uint32_t>(x * 200 / 960);
            if (y < 2)
                colour = kRed;
            else if (y >= 542)
                colour = kBlue;
            else if (std::abs(x - 480) < 8 && std::abs(y - 272) < 8)
                colour = kWhite;
            pixels[static_cast<std::size_t>(y) * 960 + static_cast<std::size_t>(x)] = colour;
        }
    GptTexture* layout = poolTexture("layout", 960, 544, pixels);
    SysBtnWin button;
    std::memset(&button, 0, sizeof button);
    sysBtnWinInit(&button);
    sysBtnWinPreset(&button, 1);
    sysBtnWinSetPos(&button, 40, 440);
    sysBtnWinCreate(&button, 0, nullptr, 0, nullptr);
    ASSERT_NE(button.window, nullptr);
    wndSendFrameMessage();
    wndUpdateAll(60.0f);
    begin2D();
    layoutSpaceBegin();
    sysDrawTexels(layout, 0, 0, 960, 544, 0, 0, 960, 544, 0, 1, 1, 1, 1);
    layoutSpaceEnd();
    wndDrawAll(60.0f);
    const testsupport::Image image = replay({3}, {0.15f, 0.15f, 0.2f, 1});
    sysBtnWinClose(&button);
    gptReleaseTexture(layout);
    ASSERT_EQ(image.width, 480);
    for (int x = 0; x < image.width; ++x) {
        const std::uint8_t* top = image.pixel(x, 0);
        const std::uint8_t* bottom = image.pixel(x, image.height - 1);
        ASSERT_FALSE(top[0] > 200 && top[1] < 60) << "a red row shows at x " << x;
        ASSERT_FALSE(bottom[2] > 200 && bottom[1] < 60) << "a blue row shows at x " << x;
    }
    // Screen (960, 540) is the target's (240, 136).
    const std::uint8_t* centre = image.pixel(240, 136);
    EXPECT_GT(centre[0], 240);
    EXPECT_GT(centre[1], 240);
    EXPECT_GT(centre[2], 240);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/cards/kit", "layout_space"));
}

// A cell of the select box: a piece of the plate sheet that differs for
// every index (below the pulse frame's cell).
void drawSheetCell(float x, float y, float z, float w, float h, std::int32_t index, void*)
{
    const float left = static_cast<float>(index % 4) * 256.0f, top = 512.0f + static_cast<float>(index / 4) * 256.0f;
    sysDrawTexels(sysPlateSheet(), x, y, x + w, y + h, left, top, left + w, top + h, z, 1, 1, 1, 1);
}

void drawPanelUnder(float x, float y, float z, float w, float h, void*, void*)
{
    sysDrawPanel(x, y, z, w, h, 1, 1, 2);
}

TEST_F(WindowImages, ASelectBoxScrolledToItsLastRow)
{
    // Three columns of 202 x 150 with two rows showing, eight cells: the
    // window opens 606 x 320, and selecting cell 7 scrolls the third row
    // into view, leaving the bottom of the first one under the scissor's
    // edge; the gauge at the right shows 320 of 450 from 130 down (its fill
    // bar, 4 wide, covers a pixel's centre at this width).
    SysSelectBox box;
    sysSelectBoxInit(&box);
    sysSelectBoxSetPos(&box, 8, 6);
    sysSelectBoxSetCellSize(&box, 202, 150);
    sysSelectBoxSetGrid(&box, 3, 2);
    box.count = 8;
    sysSelectBoxSetCellFn(&box, drawSheetCell, nullptr);
    sysSelectBoxSetFrameFn(&box, drawPanelUnder, nullptr, nullptr);
    ASSERT_TRUE(sysSelectBoxOpen(&box));
    sysSelectBoxSelect(&box, 4);
    ASSERT_TRUE(sysSelectBoxDownWrap(&box));
    ASSERT_EQ(sysSelectBoxGetSelection(&box), 7);
    sysSelectBoxSettle(&box);
    EXPECT_FLOAT_EQ(box.scroll, -130.0f);
    wndSendFrameMessage();
    wndUpdateAll(60.0f);
    begin2D();
    wndDrawAll(60.0f);
    sysSelectBoxClose(&box);
    EXPECT_TRUE(testsupport::matchesExpectedImage(replay({3}, {0.15f, 0.15f, 0.2f, 1}), "GameLayer/cards/kit",
                                                  "select_box"));
}

// The message box with two buttons: halfway through its slide (drawn a
// quarter of its half width to the left at half alpha, no buttons yet), and
// once the slide is over, with its buttons and the selected one's pulsing
// frame.
TEST_F(WindowImages, AMessageBoxSlidingInAndWithItsButtons)
{
    SysMessBox box;
    ASSERT_TRUE(sysMessBoxClear(&box));
    box.panelStyle = 3;
    sysMessBoxSetButton(&box, 0, 1);
    sysMessBoxSetButton(&box, 1, 2);
    sysMessBoxOpen(&box, "", 30.0f, 0);
    ASSERT_NE(box.window, nullptr);
    auto frame = [] {
        wndSendFrameMessage();
        wndUpdateAll(60.0f);
        begin2D();
        wndDrawAll(60.0f);
    };
    auto nextFrame = [] {
        gptBeginFrame();
        gptFrameReset();
    };
    while (wndGetAnimTime(box.window) < 4) {
        frame();
        nextFrame();
    }
    frame();
    EXPECT_EQ(box.buttons[0].window, nullptr);
    EXPECT_TRUE(testsupport::matchesExpectedImage(replay({3}, {0.15f, 0.15f, 0.2f, 1}), "GameLayer/cards/kit",
                                                  "message_box_sliding"));
    for (int n = 0; n < 20 && (box.flags & kSysMessButtonsMade) == 0; ++n) {
        nextFrame();
        frame();
    }
    ASSERT_NE(box.flags & kSysMessButtonsMade, 0u);
    nextFrame();
    frame();
    ASSERT_NE(box.buttons[1].window, nullptr);
    sysMessBoxClose(&box);
    EXPECT_TRUE(testsupport::matchesExpectedImage(replay({3}, {0.15f, 0.15f, 0.2f, 1}), "GameLayer/cards/kit",
                                                  "message_box"));
}

// ---- the 2D classes --------------------------------------------------------------------------

// A touch panel with its middle button pressed, a command list half open
// (4 of its 8 frames) and one open on six entries with its gauge and
// cursor arrow, all in layout units shown through the mapping.
TEST_F(WindowImages, ATouchPanelAndCommandListsInTheLayoutSpace)
{
    testsupport::FileTextures files;
    files.files["/Shop/shop_menu00.tid"] = plate;

    VxTouchPanel buttons{};
    buttons.Init();
    buttons.SetTouchEnabled(true);
    buttons.SetVisible(true);
    for (int i = 0; i < 3; ++i) {
        const std::int32_t slot = buttons.AddSlot(static_cast<float>(i) * 160, 512, 140, 56, plate);
        buttons.SetSlotCentre(slot, 110, 120.0f + static_cast<float>(i) * 80, 0);
        buttons.SetSlotShown(slot, true);
        buttons.SetSlotTouchable(slot, true);
    }
    buttons.pressed = 1; // the press of a pointer held on slot 1
    buttons.trackedSlot = 1;
    buttons.pressSerial = 7;

    VxTouchPanel halfPanel{}, openPanel{};
    halfPanel.Init();
    openPanel.Init();
    VxCommandList half{}, open{};
    half.Init(2, &halfPanel);
    open.Init(2, &openPanel);
    for (int i = 0; i < 3; ++i)
        half.Add(0, 96.0f + static_cast<float>(i) * 48, 224, 48, plate);
    for (int i = 0; i < 6; ++i)
        open.Add(256, 96.0f + static_cast<float>(i) * 48, 224, 48, plate);
    half.SetPosition(260, 60, 0);
    half.SetWidth(240);
    open.SetPosition(620, 60, 0);
    open.SetWidth(260);
    half.Open();
    open.Open();
    for (int n = 0; n < 4; ++n) {
        half.Update();
        open.Update();
    }
    for (int n = 0; n < 6; ++n)
        open.Update();
    ASSERT_TRUE(open.IsOpen());
    open.SetCursor(2, 1);
    open.bob = 16; // the arrow at its furthest
    begin2D();
    buttons.Draw();
    half.Draw();
    halfPanel.Draw();
    open.Draw();
    openPanel.Draw();
    const testsupport::Image image = replay({3}, {0.15f, 0.15f, 0.2f, 1});
    half.Release();
    open.Release();
    halfPanel.Release();
    openPanel.Release();
    buttons.Release();
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/cards/kit", "touch_panel_command_lists"));
}

class CardViewImages : public CardFaceImages {
protected:
    void SetUp() override
    {
        CardFaceImages::SetUp();
        if (HasFatalFailure())
            return;
        // The common work's backs: dark blue with a light border, the big one darker red.
        // The card's texels (the top-left 128 x 180 or 256 x 360) have a light
        // border and a lattice of light squares.
        auto back = [](int w, int h, int cardW, int cardH, std::uint32_t ground) {
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, ground);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (x < 6 || y < 6 || x >= cardW - 6 || (y >= cardH - 6 && y < cardH) ||
                        (x / 16 + y / 16) % 5 == 0)
                        pixels[static_cast<std::size_t>(y) * w + x] = rgba(230, 220, 180);
            return pixels;
        };
        VxMainWork* work = VxMainGetWork();
        work->textures[kVxSmallBackSlot] =
            poolTexture("small back", 128, 256, back(128, 256, 128, 180, rgba(40, 60, 150)));
        work->textures[kVxBigBackSlot] = poolTexture("big back", 256, 512, back(256, 512, 256, 360, rgba(140, 40, 50)));
    }
    // A view of the card with the fixture's picture as both images.
    void show(VxCardView& view, float x, float y)
    {
        view.Reset();
        view.SetCard(dbGetCardRootData(0), -1);
        view.smallTexture = picture;
        view.bigTexture = picture;
        uiSpriteSetTexture(&view.smallSprite, picture);
        uiSpriteSetBigTexture(&view.bigSprite, picture);
        uiSpriteOrFlags(&view.smallSprite, kUiSpriteStandardView);
        uiSpriteOrFlags(&view.bigSprite, kUiSpriteStandardView);
        view.SetPos(x, y);
        view.SetShown(true);
    }
    // The picture is the fixture's: the views must not give it back.
    static void forget(VxCardView& view)
    {
        view.smallTexture = nullptr;
        view.bigTexture = nullptr;
        view.Release();
    }
};

// A card a third of the way through its flip, one at scale 1.5 with the big
// picture cross-faded in at half alpha over the small one, and two backs:
// small at scale 1 and big at 1.2.
TEST_F(CardViewImages, MidFlipCrossFadingAndOnTheirBacks)
{
    VxCardView flipping{}, growing{}, smallBack{}, bigBack{};
    show(flipping, 120, 272);
    flipping.FlipTo(1, 30);
    for (int n = 0; n < 10; ++n)
        flipping.Update();
    show(growing, 340, 272);
    growing.SetScale(1.5f, kVxCardSmallImage | kVxCardBigImage);
    show(smallBack, 580, 272);
    smallBack.SetFace(1);
    show(bigBack, 810, 272);
    bigBack.SetFace(1);
    bigBack.SetScale(1.2f, kVxCardBigImage);
    begin2D();
    for (VxCardView* view : {&flipping, &growing, &smallBack, &bigBack})
        view->Draw(0);
    const testsupport::Image image = render();
    for (VxCardView* view : {&flipping, &growing, &smallBack, &bigBack})
        forget(*view);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/cards/kit", "card_views"));
}

// The card pack screen's pack torn at its top-right corner by a pull of
// (-100, 100) with the tear guide and the tap prompt (cut from the parts
// sheet, whose texel grid shows the cells), and a pack pulled to (-300, 380),
// whose fold cuts its left and bottom edges.
TEST_F(CardViewImages, APackTornAtTheCornerWithItsGuidesAndOneCutLeftAndBottom)
{
    begin2D();
    vxDrawTornPack(picture, kVxPackTearX, kVxPackTearY, kVxPackTearScale, 1.0f, -100.0f, 100.0f);
    vxDrawTearGuide(parts, 20);
    vxDrawTapPrompt(parts, 694, 130, 20);
    EXPECT_TRUE(testsupport::matchesExpectedImage(render(), "GameLayer/cards/kit", "pack_torn_corner"));
    gptBeginFrame();
    gptFrameReset();
    begin2D();
    vxDrawTornPack(picture, kVxPackTearX, kVxPackTearY, kVxPackTearScale, 1.0f, -300.0f, 380.0f);
    EXPECT_TRUE(testsupport::matchesExpectedImage(render(), "GameLayer/cards/kit", "pack_torn_left_bottom"));
}

// Three cards of a pack in the reveal's row, the first turned face up, and
// the reveal guide over them.
TEST_F(CardViewImages, AHalfRevealedRowWithTheRevealGuide)
{
    VxCardView row[3] = {};
    const float xs[3] = {300, 480, 660};
    for (int i = 0; i < 3; ++i) {
        show(row[i], xs[i], 304);
        row[i].SetFace(i == 0 ? 0 : 1);
    }
    begin2D();
    for (VxCardView& view : row)
        view.Draw(0);
    vxDrawRevealGuide(parts, 20);
    const testsupport::Image image = render();
    for (VxCardView& view : row)
        forget(view);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/cards/kit", "pack_row_half_revealed"));
}

// The shop's fade plate seven frames into its fade-in, and a pack picture at
// scale 1.2 and alpha 0.8 over it.
TEST_F(CardKitImages, APackPictureOverTheFadePlate)
{
    VxFadePlate fade{};
    fade.texture = plate;
    fade.x = 480;
    fade.y = -40;
    fade.mode = 2;
    fade.counter = 15;
    VxPackPicture pack{};
    pack.Init();
    pack.texture = picture;
    pack.SetVisible(true);
    pack.SetPosition(480, 280);
    pack.SetScale(1.2f);
    pack.SetAlpha(0.8f);
    begin2D();
    for (int n = 0; n < 6; ++n) // the plate steps as it draws: the seventh draw is recorded
        fade.Draw(0, 1);
    gptBeginFrame();
    gptFrameReset();
    begin2D();
    fade.Draw(0, 1);
    pack.Draw(0);
    const testsupport::Image image = render();
    pack.texture = nullptr;
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/cards/kit", "pack_picture_fade_plate"));
}

// The primitive layer, but a TID load answers the test's picture of that
// path (kept by the test, never released here).
class LentPictures final : public WndGraphics {
public:
    explicit LentPictures(WndGraphics* base) : base_(base) {}
    std::map<std::string, GptTexture*> pictures;

    void setScreenSpace(float w, float h) override { base_->setScreenSpace(w, h); }
    void setWorldMatrix(const float* m) override { base_->setWorldMatrix(m); }
    void setPrimShader(std::int32_t v) override { base_->setPrimShader(v); }
    void setCullMode(std::int32_t i) override { base_->setCullMode(i); }
    void setDepthMode(std::int32_t f, bool w) override { base_->setDepthMode(f, w); }
    void drawPrim(std::int32_t k, const WndVertex* v, std::int32_t n, GptTexture* t) override { base_->drawPrim(k, v, n, t); }
    GptTexture* createTexture(const char* n, std::uint32_t w, std::uint32_t h) override { return base_->createTexture(n, w, h); }
    GptTexture* loadTexture(std::int32_t, const char* path) override
    {
        const auto found = pictures.find(path);
        return found != pictures.end() ? found->second : nullptr;
    }
    void releaseTexture(GptTexture* t) override
    {
        for (const auto& [path, picture] : pictures)
            if (picture == t)
                return;
        base_->releaseTexture(t);
    }
    bool textureReady(const GptTexture* t) override { return base_->textureReady(t); }
    bool textureFailed(const GptTexture* t) override { return base_->textureFailed(t); }
    void textureSize(const GptTexture* t, std::uint32_t* w, std::uint32_t* h) override { base_->textureSize(t, w, h); }
    void prepareGlyphPage(GptTexture* t) override { base_->prepareGlyphPage(t); }
    std::uint8_t* lockTexture(GptTexture* t) override { return base_->lockTexture(t); }
    void unlockTexture(GptTexture* t) override { base_->unlockTexture(t); }
    bool texturesAreBgra() override { return base_->texturesAreBgra(); }

private:
    WndGraphics* base_;
};

// The shop's pack list: series "Red" of three packs (pictures of three
// colours) and "Blue" of one, in the layout space.
class PackListImages : public WindowImages {
protected:
    void SetUp() override
    {
        WindowImages::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(installBlockFonts());
        ASSERT_GE(VxPad_Init(2), 0);
        testsupport::Tables t;
        t.cards = {testsupport::drawnCardPlan()};
        auto pack = [](std::uint32_t id, std::uint8_t series, std::uint32_t picture, std::uint32_t price) {
            testsupport::PackPlan p;
            p.id = id;
            p.name = "Pack" + std::to_string(id);
            p.seriesByte = series;
            p.seriesNumber = picture;
            p.price = price;
            p.draws = 3;
            return p;
        };
        t.packs = {pack(11, 0, 1, 300), pack(12, 0, 2, 400), pack(13, 0, 3, 500), pack(21, 1, 1, 200)};
        t.series = {{1, "Red"}, {2, "Blue"}};
        t.strings[kDbStrWorld] = {{13, "No packs"}, {15, "G"}, {16, "Sale "}, {17, "held"}};
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        for (int id = 0; id < kDbTableCount; ++id) {
            const std::vector<std::uint8_t> file = t.table(id);
            ASSERT_TRUE(dbInstallTableImage(id, dbtest::heapCopy(file), file.size()));
        }
        for (int id = 0; id < kDbStringCount; ++id)
            if (!t.strings[static_cast<std::size_t>(id)].empty()) {
                const std::vector<std::uint8_t> file = testsupport::stringTable(t.strings[static_cast<std::size_t>(id)]);
                ASSERT_TRUE(dbInstallStringImage(id, dbtest::heapCopy(file), file.size()));
            }
        dbBuildIndexes();
        dbCoreSetup();
        dbAddMoney(12345);
        const std::uint32_t colours[3] = {rgba(220, 80, 60), rgba(80, 200, 90), rgba(70, 110, 230)};
        for (int i = 0; i < 3; ++i) {
            packPictures[i] = poolTexture("pack", 176, 224, std::vector<std::uint32_t>(176u * 224u, colours[i]));
            char path[32];
            std::snprintf(path, sizeof path, "/CardPackage/%04d.tid", i + 1);
            lent.pictures[path] = packPictures[i];
        }
        lent.pictures["/Shop/cardpack_sel00.tid"] = parts;
        previousGraphics_ = wndSetGraphics(&lent);
    }
    void TearDown() override
    {
        list.Release();
        wndSetGraphics(previousGraphics_);
        vxSetPackStock(nullptr);
        for (GptTexture* picture : packPictures)
            gptReleaseTexture(picture);
        WindowImages::TearDown();
    }
    // Opened in the mode and run until the captions have opened.
    void open(std::int32_t mode)
    {
        list.Init();
        list.Load();
        list.Open(mode);
        windowFrames(30, [this] { list.Update(); });
    }
    testsupport::Image drawList()
    {
        list.Update();
        wndSendFrameMessage();
        wndUpdateAll(60.0f);
        begin2D();
        list.Draw();
        wndDrawAll(60.0f);
        return render();
    }

    VxCardPackList list{};
    GptTexture* packPictures[3] = {};
    LentPictures lent{&wndGraphics()};

private:
    WndGraphics* previousGraphics_ = nullptr;
};

TEST_F(PackListImages, ThreePacksOfASeriesWithTheirNamePricesSeriesAndMoney)
{
    open(0);
    ASSERT_EQ(list.state, 1);
    EXPECT_TRUE(testsupport::matchesExpectedImage(drawList(), "GameLayer/cards/kit", "pack_list_three"));
}

TEST_F(PackListImages, NoPackHeldShowsTheNoPackCaption)
{
    open(1); // the packs held: none
    ASSERT_FALSE(list.HasItems());
    EXPECT_TRUE(testsupport::matchesExpectedImage(drawList(), "GameLayer/cards/kit", "pack_list_no_pack"));
}

// The card shop's item list of six items, the cursor moved down four rows:
// the rows along their arc four frames into the glide of the fourth step.
TEST_F(WindowImages, TheItemListAlongItsArcMidScroll)
{
    ASSERT_TRUE(installBlockFonts());
    ASSERT_GE(VxPad_Init(2), 0);
    testsupport::Tables t;
    t.cards = {testsupport::drawnCardPlan()};
    t.items.push_back({.id = 0, .name = "none"});
    for (std::uint32_t i = 1; i <= 6; ++i)
        t.items.push_back({.id = i, .name = "Item" + std::to_string(i), .price = 100 * i, .help = "Help"});
    t.strings[kDbStrWorld] = {{15, "G"}, {16, "Sale "}};
    dbCoreRelease();
    ASSERT_TRUE(dbCreateCore());
    for (int id = 0; id < kDbTableCount; ++id) {
        const std::vector<std::uint8_t> file = t.table(id);
        ASSERT_TRUE(dbInstallTableImage(id, dbtest::heapCopy(file), file.size()));
    }
    const std::vector<std::uint8_t> texts = testsupport::stringTable(t.strings[kDbStrWorld]);
    ASSERT_TRUE(dbInstallStringImage(kDbStrWorld, dbtest::heapCopy(texts), texts.size()));
    dbBuildIndexes();
    dbCoreSetup();
    dbAddMoney(10000);
    LentPictures lent{&wndGraphics()};
    lent.pictures["/Shop/item_sel00.tid"] = parts;
    WndGraphics* previous = wndSetGraphics(&lent);
    VxItemSelectList list{};
    list.Init();
    list.Load();
    list.Open(0);
    auto step = [&list](std::uint32_t triggered) {
        VxPadState* pad = VxPad_Get(0);
        pad->triggered = pad->repeat = triggered;
        list.Update();
        pad->triggered = pad->repeat = 0;
    };
    windowFrames(20, [&] { step(0); });
    for (int i = 0; i < 3; ++i)
        windowFrames(1, [&] { step(0x2); });
    windowFrames(1, [&] { step(0x2); }); // the fourth step glides the rows
    windowFrames(3, [&] { step(0); });
    step(0);
    wndSendFrameMessage();
    wndUpdateAll(60.0f);
    begin2D();
    list.Draw();
    wndDrawAll(60.0f);
    const testsupport::Image image = render();
    list.Release();
    wndSetGraphics(previous);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/cards/kit", "item_list_arc_mid_scroll"));
}

// In 1920 x 1080 units: the talk window's band with a message and its name
// plate stretched for a long name, a text window, and a balloon three frames
// into an eight-frame close.
TEST_F(WindowImages, TheTalkBandANameTextWindowAndAClosingBalloon)
{
    ASSERT_TRUE(installBlockFonts());
    vxSetMessageSpeed(3);
    VxMapTalkWindow talk{};
    talk.Init();
    talk.frameTexture = plate;
    talk.SetName("Merlin");
    talk.OpenName(true);
    talk.SetMessage("Welcome to the shop");
    talk.OpenMessage(true);
    VxTextWindow text{};
    text.Init(plate);
    text.Open(1400, 300, "Saved");
    VxBalloon balloon{};
    balloon.Init("pack_balloon", plate, 0, 400, 200, 40, true);
    balloon.Open(600, 560, "New packs", 4);
    for (int n = 0; n < 5; ++n)
        balloon.Update();
    balloon.Close(8);
    for (int n = 0; n < 3; ++n)
        balloon.Update();
    windowFrames(30, [] {});
    wndSendFrameMessage();
    wndUpdateAll(60.0f);
    begin2D();
    wndDrawAll(60.0f);
    balloon.Draw(0);
    const testsupport::Image image = replay({3}, {0.15f, 0.15f, 0.2f, 1});
    vxSetMessageSpeed(0);
    talk.frameTexture = nullptr;
    talk.Release();
    text.Release();
    balloon.Release();
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/cards/kit", "talk_text_balloon"));
}

// The facility frame as a facility shows it: the background and the
// shopkeeper, the title plate, five rows (the list moved to x 704) with the
// cursor's help spoken, the back and extra buttons, and both counters.
TEST_F(WindowImages, AFacilityFrameWithShopkeeperFiveRowsTalkAndCounters)
{
    ASSERT_TRUE(installBlockFonts());
    vxSetMessageSpeed(3);
    dbAddMoney(1234);
    dbAddRubp(56);
    testsupport::FileTextures files;
    for (const char* path : {"/Shop/shop_sheet00.tid", "/Shop/shop_menu00.tid", "/EVENT/parts1.tid"})
        files.files[path] = plate;
    files.files["/background"] = picture;
    files.files["/keeper"] = parts;
    ShopFrame frame{};
    ShopFrameInit(&frame);
    ShopFrameSetBackground(&frame, "/background");
    ShopFrameSetShopkeeper(&frame, "/keeper");
    ShopFrameSetShopkeeperPos(&frame, 240, 0);
    ShopFrameSetShopkeeperShown(&frame, true);
    ShopFrameSetTitlePlate(&frame, 0, 0, 0, 384, 64, plate);
    for (int i = 0; i < 5; ++i)
        ShopFrameAddMenuEntry(&frame, 0, 96 + 48 * i, 224, 48, plate);
    ShopFrameSetTalkName(&frame, "Keeper");
    ShopFrameSetHelpText(&frame, 1, "The second row");
    ShopFrameOpenTalkName(&frame);
    ShopFrameOpenTalkMessage(&frame);
    ShopFrameShowCounters(&frame, true, true);
    VxShopShowHeaderButton(&frame, 0);
    ShopFrameShowExtra(&frame);
    ShopFrameSetMenuCursor(&frame, 1, 0);
    ShopFrameOpenMenu(&frame, 4);
    windowFrames(30, [&frame] { ShopFrameUpdate(&frame); });
    ASSERT_TRUE(ShopFrameMenuOpen(&frame));
    frame.menu.bob = 16;
    wndSendFrameMessage();
    wndUpdateAll(60.0f);
    begin2D();
    ShopFrameDraw(&frame);
    wndDrawAll(60.0f);
    const testsupport::Image image = replay({3}, {0.15f, 0.15f, 0.2f, 1});
    vxSetMessageSpeed(0);
    ShopFrameRelease(&frame);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/cards/kit", "facility_frame"));
}

// ---- the world map's layers and the tutorial window -----------------------------------------

// Pictures for the map: the map image (a grid of greens, 512 x 256 for the
// 1920 x 1080 map), the world's icon sheet (icons by kind, grey when done,
// the yellow route band), the marker sheet (a coloured frame per picture)
// and the world map sheet (walker pictures 0-3 and the cursor's strip).
std::vector<std::uint32_t> mapImagePixels()
{
    std::vector<std::uint32_t> pixels(512u * 256u);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            pixels[static_cast<std::size_t>(y) * 512 + static_cast<std::size_t>(x)] =
                (x % 64 == 0 || y % 64 == 0) ? rgba(30, 70, 40) : ((x / 64 + y / 64) % 2 ? rgba(70, 130, 80)
                                                                                      : rgba(90, 150, 90));
    return pixels;
}

void fillBox(std::vector<std::uint32_t>& pixels, int width, int x0, int y0, int w, int h, std::uint32_t edge,
             std::uint32_t body)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                (x < x0 + 3 || y < y0 + 3 || x >= x0 + w - 3 || y >= y0 + h - 3) ? edge : body;
}

std::vector<std::uint32_t> mapIconPixels()
{
    std::vector<std::uint32_t> pixels(256u * 256u, rgba(0, 0, 0, 0));
    const std::uint32_t dark = rgba(20, 20, 20), grey = rgba(150, 150, 150);
    fillBox(pixels, 256, 0, 0, 32, 32, dark, rgba(230, 60, 60));   // kinds 1, 2
    fillBox(pixels, 256, 32, 0, 32, 32, dark, grey);
    fillBox(pixels, 256, 0, 32, 48, 47, dark, rgba(240, 160, 40)); // kind 3
    fillBox(pixels, 256, 48, 32, 48, 47, dark, grey);
    fillBox(pixels, 256, 0, 80, 64, 64, dark, rgba(160, 80, 220)); // kind 4
    fillBox(pixels, 256, 64, 80, 64, 64, dark, rgba(60, 200, 220)); // kind 5
    for (int y = 8; y < 16; ++y)
        for (int x = 72; x < 88; ++x)
            pixels[static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)] = rgba(250, 230, 80);
    return pixels;
}

std::vector<std::uint32_t> markerPixels()
{
    std::vector<std::uint32_t> pixels(256u * 256u, rgba(0, 0, 0, 0));
    const int corners[7][2] = {{0, 143}, {48, 143}, {96, 143}, {191, 143}, {144, 143}, {143, 79}, {191, 79}};
    const std::uint32_t colours[7] = {rgba(250, 250, 250), rgba(250, 220, 40), rgba(90, 200, 250), rgba(250, 120, 200),
                                      rgba(120, 250, 120), rgba(250, 70, 50),  rgba(200, 160, 250)};
    for (int k = 0; k < 7; ++k)
        fillBox(pixels, 256, corners[k][0], corners[k][1], 48, 64, rgba(20, 20, 20), colours[k]);
    return pixels;
}

std::vector<std::uint32_t> worldSheetPixels()
{
    std::vector<std::uint32_t> pixels(1024u * 512u, rgba(0, 0, 0, 0));
    for (int n = 0; n < 4; ++n) // the walker: a white body, a band that moves with the picture
        fillBox(pixels, 1024, 288 + 64 * n + 16, 449 + 8, 32, 48, rgba(30, 30, 30),
                n % 2 ? rgba(240, 240, 240) : rgba(220, 220, 255));
    for (int n = 0; n < 3; ++n) // the cursor: a hollow frame
        for (int y = 449; y < 511; ++y)
            for (int x = 96 * n; x < 96 * n + 96; ++x)
                if (x < 96 * n + 6 || x >= 96 * n + 90 || y < 455 || y >= 505)
                    pixels[static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)] = rgba(255, 250, 120);
    return pixels;
}

// The fixture world on the whole 1920 x 1080 screen: points 101-103, 105
// and 106 known, a battle waiting at 106 and a second-currency event at
// 103 (their markers pulse), the walker on 101 and the cursor on 102.
class MapImages : public CardKitImages {
protected:
    void SetUp() override
    {
        CardKitImages::SetUp();
        if (HasFatalFailure())
            return;
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        testsupport::Tables t = testsupport::mapWorldTables();
        t.events = {{}, {.id = 3, .kind = 1, .args = {1, 0, 2}}, {.id = 4, .kind = 7, .args = {5, 0, 2}}};
        for (int id = 0; id < kDbTableCount; ++id) {
            const std::vector<std::uint8_t> file = t.table(id);
            ASSERT_TRUE(dbInstallTableImage(id, dbtest::heapCopy(file), file.size()));
        }
        dbBuildIndexes();
        dbCoreSetup();
        for (int n : {0, 1, 2, 4, 5})
            dbFindWorldSavePoint(1, testsupport::kMapFirstPoint + n)->flags = kPointOpen;
        dbFindWorldSavePoint(1, 102)->flags |= kPointNew; // not yet visited
        dbFindWorldSavePoint(1, 106)->eventMark = 3;
        dbFindWorldSavePoint(1, 103)->eventMark = 4;
        mapImage = poolTexture("map", 512, 256, mapImagePixels());
        icons = poolTexture("icons", 256, 256, mapIconPixels());
        markers = poolTexture("markers", 256, 256, markerPixels());
        sheet = poolTexture("sheet", 1024, 512, worldSheetPixels());
        files_.files["/WorldMap/map001/map_big.tid"] = mapImage;
        files_.files["/WorldMap/map001/map_icon.tid"] = icons;
        files_.files["/Map/worldmap_icon00.tid"] = markers;
        table.Setup();
        table.ReadEvents();
        table.visible = 1;
        camera.Reset();
        camera.SetBounds(1920, 1080);
        camera.SetZoom(0.64f);
        table.SetCamera(&camera);
        walker.Init(sheet, &table, &camera);
        walker.SetVisible(true);
        cursor.Init(&table, &camera);
        cursor.shown = 1;
        table.RefreshMarkers();
        for (int i = 0; i < 40; ++i)
            table.UpdateReveal(); // the markers have appeared
    }
    void TearDown() override
    {
        walker.Release();
        table.Release();
        dbCoreRelease();
        for (GptTexture* texture : {mapImage, icons, markers, sheet})
            gptReleaseTexture(texture);
        CardKitImages::TearDown();
    }
    testsupport::Image drawMap()
    {
        begin2D();
        gptSetScreenSpace(1920.0f, 1080.0f);
        const float* view = camera.GetViewRect();
        const float scale = camera.GetViewFactor();
        cursor.SnapTo(1);
        cursor.animationCounter = 0;
        table.DrawMapImage(view, 1.0f);
        table.DrawRoutes(view, scale, 1.0f, nullptr);
        cursor.Draw(sheet, 1.0f);
        table.DrawPoints(view, scale, 1.0f, nullptr);
        table.DrawMarkers(view, scale, 1.0f);
        walker.Draw(1.0f);
        return render();
    }

    testsupport::FileTextures files_;
    GptTexture* mapImage = nullptr;
    GptTexture* icons = nullptr;
    GptTexture* markers = nullptr;
    GptTexture* sheet = nullptr;
    VxMapBaseData table{};
    VxMapCamera camera{};
    VxMapWalker walker{};
    VxMapCursor cursor{};
};

TEST_F(MapImages, TheMapAtBothZoomsWithRoutesIconsMarkersWalkerAndCursor)
{
    const testsupport::Image whole = drawMap();
    EXPECT_TRUE(testsupport::matchesExpectedImage(whole, "GameLayer/cards/kit", "world_map_zoom_064"));
    camera.SetZoom(1.0f);
    camera.SetCentre(600, 400);
    const testsupport::Image close = drawMap();
    EXPECT_TRUE(testsupport::matchesExpectedImage(close, "GameLayer/cards/kit", "world_map_zoom_100"));
}

TEST_F(MapImages, ALargePointDroppingInMidReveal)
{
    // 105 (kind 4) half-way down, 106 (kind 5) still fading in after its effect.
    table.points[4].state = kVxPointDropIn;
    table.points[4].timer = 16;
    table.points[5].state = kVxPointEffect;
    table.points[5].timer = 10;
    EXPECT_TRUE(testsupport::matchesExpectedImage(drawMap(), "GameLayer/cards/kit", "world_map_drop_in"));
}

// The tutorial window through the layout mapping, three tutorials and six
// (scrolled one row, the gauge showing it).
TEST_F(WindowImages, TheTutorialWindowWithThreeAndSixTutorials)
{
    ASSERT_TRUE(installBlockFonts());
    testsupport::FileTextures files;
    files.files["/Shop/tutorial_sel00.tid"] = plate;
    for (int listed : {3, 6}) {
        SCOPED_TRACE(listed);
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        testsupport::Tables t;
        t.tutorials.push_back({});
        for (int n = 1; n <= listed; ++n)
            t.tutorials.push_back({.id = static_cast<std::uint32_t>(n), .flag = 300u + n,
                                   .name = "Lesson " + std::to_string(n), .script = 1});
        const std::vector<std::uint8_t> file = t.table(kDbTutorialData);
        ASSERT_TRUE(dbInstallTableImage(kDbTutorialData, dbtest::heapCopy(file), file.size()));
        dbBuildIndexes();
        dbCoreSetup();
        for (int n = 1; n <= listed; ++n)
            dbSetSystemFlagOn(300u + n);
        VxTutorialSelect select{};
        select.Init();
        select.Load();
        select.SetArrow(parts, 0, 0, 48, 48);
        select.Start();
        windowFrames(10, [&select] { select.Poll(); });
        if (listed == 6) {
            select.list.SetCursor(3);
            select.list.ScrollBy(-1, 8, false);
            windowFrames(10, [&select] { select.Poll(); });
        }
        select.bob = 16;
        wndSendFrameMessage();
        wndUpdateAll(60.0f);
        begin2D();
        wndDrawAll(60.0f);
        const testsupport::Image image = replay({3}, {0.15f, 0.15f, 0.2f, 1});
        select.Release();
        EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/cards/kit",
                                                      listed == 3 ? "tutorial_window_3" : "tutorial_window_6"));
    }
}

} // namespace
