// Windows drawn for real through the gpt layer on Mesa and compared with
// expected images: the frame kinds and a half-resolution skin frame with
// Japanese and ASCII text, lists, pages, ticker and caret, the open
// animation half-way, and the colours of a palette font. The font and the skin
// come from a pack archive through the window system's own loads.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GraphicsTestFixture.h"
#include "Platform/CodePage.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "PointerScript.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/window/AnswerCheck.h"
#include "SystemLayer/window/Font.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"
#include "SystemLayer/window/WindowDesc.h"
#include "support/FontFixtures.h"
#include "support/PackFixtures.h"
#include "support/TestSupport.h"
#include "support/TidWriter.h"
#include "support/WindowMemory.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;

// A TID file of one 32-bit texture from its A, R, G, B bytes.
std::vector<std::uint8_t> argbSheet(const char* name, int width, int height, const std::vector<std::uint8_t>& argb)
{
    testsupport::TidFileLayout layout;
    layout.argb = true;
    testsupport::TidTextureLayout texture;
    texture.name = name;
    texture.width = static_cast<std::uint32_t>(width);
    texture.height = static_cast<std::uint32_t>(height);
    texture.bits = 32;
    texture.pixels = argb;
    layout.textures = {texture};
    return testsupport::buildTid(layout);
}

// A 128 x 128 skin sheet. The frame's cells sit at four times the texel
// places given to the skin setters (the frame draws its stored coordinates
// x 4): corners of 16 x 16 texels at the corners of the 64 x 64 square at the
// top left, edges and body between them. Two icons of 32 x 32 follow on the right.
std::vector<std::uint8_t> skinSheet()
{
    const int size = 128;
    std::vector<std::uint8_t> argb(static_cast<std::size_t>(size) * size * 4, 0);
    auto put = [&](int x, int y, int a, int r, int g, int b) {
        std::uint8_t* p = &argb[(static_cast<std::size_t>(y) * size + x) * 4];
        p[0] = static_cast<std::uint8_t>(a);
        p[1] = static_cast<std::uint8_t>(r);
        p[2] = static_cast<std::uint8_t>(g);
        p[3] = static_cast<std::uint8_t>(b);
    };
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Distance from the square's edge, with rounded corners.
            int dx = std::min(x, 63 - x), dy = std::min(y, 63 - y);
            int edge = std::min(dx, dy);
            if (dx < 8 && dy < 8) {
                int cx = 8 - dx, cy = 8 - dy;
                if (cx * cx + cy * cy > 64)
                    continue; // outside the rounded corner
                edge = 8 - static_cast<int>(std::sqrt(static_cast<float>(cx * cx + cy * cy)));
            }
            if (edge < 2)
                put(x, y, 255, 230, 190, 90); // gold rim
            else if (edge < 16)
                put(x, y, 235, 40, 55, 110);   // border band
            else
                put(x, y, 220, 15, 25, 60);    // body
        }
    }
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            int dx = x - 16, dy = y - 16;
            if (dx * dx + dy * dy <= 150)
                put(64 + x, y, 255, 220, 40 + 4 * y, 60); // a red gem
            if (y >= 4 && y < 28 && std::abs(dx) <= (y - 4) / 2)
                put(96 + x, y, 255, 60, 200, 80); // a green leaf
        }
    }
    return argbSheet("skin", size, size, argb);
}

// A 512 x 256 sheet with the text-box decorations where the boxes take them:
// the tab at texels (268-500, 96-125) with a 140-texel centre piece, the top
// bar at (0-32, 160-192) and the side bar at (32-64, 160-192), each with end
// caps around a stretched middle.
std::vector<std::uint8_t> decorationSheet()
{
    const int width = 512, height = 256;
    std::vector<std::uint8_t> argb(static_cast<std::size_t>(width) * height * 4, 0);
    auto put = [&](int x, int y, int r, int g, int b) {
        std::uint8_t* p = &argb[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = 255;
        p[1] = static_cast<std::uint8_t>(r);
        p[2] = static_cast<std::uint8_t>(g);
        p[3] = static_cast<std::uint8_t>(b);
    };
    // Tab: teal with rounded caps and a lighter centre piece.
    for (int y = 96; y < 126; ++y) {
        for (int x = 268; x < 501; ++x) {
            int fromTop = y - 96;
            if ((x < 268 + 14 && x - 268 < 14 - fromTop / 2) || (x > 500 - 14 && 500 - x < 14 - fromTop / 2))
                continue; // the slanted ends
            bool centre = x >= 314 && x <= 454;
            bool rim = fromTop < 2;
            put(x, y, rim ? 200 : 30, rim ? 240 : (centre ? 170 : 120), rim ? 230 : (centre ? 160 : 110));
        }
    }
    // Top bar: orange, darker at its caps.
    for (int y = 160; y < 192; ++y)
        for (int x = 0; x < 32; ++x)
            put(x, y, (x < 17 || x > 19) ? 200 : 250, (x < 17 || x > 19) ? 90 : 150, 20 + (y - 160) * 2);
    // Side bar: violet, darker at its caps.
    for (int y = 160; y < 192; ++y)
        for (int x = 32; x < 64; ++x)
            put(x, y, 20 + (x - 32) * 2, (y < 177 || y > 179) ? 40 : 90, (y < 177 || y > 179) ? 150 : 230);
    return argbSheet("decorations", width, height, argb);
}

// A 128 x 128 sheet with the game's selection-bar cells at texels
// (100-123, 67-93): corners of 7 x 5 texels in gold, the edges between them
// in red and the middle in blue, all opaque; the rest is clear.
std::vector<std::uint8_t> barSheet()
{
    const int size = 128;
    std::vector<std::uint8_t> argb(static_cast<std::size_t>(size) * size * 4, 0);
    for (int y = 67; y < 93; ++y) {
        for (int x = 100; x < 123; ++x) {
            const bool sideColumn = x < 107 || x >= 116;
            const bool sideRow = y < 72 || y >= 88;
            std::uint8_t* p = &argb[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = 255;
            if (sideColumn && sideRow) {
                p[1] = 240, p[2] = 200, p[3] = 60;
            } else if (sideColumn || sideRow) {
                p[1] = 220, p[2] = 50, p[3] = 40;
            } else {
                p[1] = 40, p[2] = 80, p[3] = 230;
            }
        }
    }
    return argbSheet("bar", size, size, argb);
}

// The archive the window system loads its font and skin from, mounted once
// per process.
struct WindowArchive {
    testsupport::TempDir dir;
    bool mounted = false;
    WindowArchive()
    {
        std::filesystem::path font = testsupport::windowFixture("gothic22.ffu");
        testsupport::writeArchive(dir.path(), "SYSTEM",
                                  {{"window/font/sysfont.ffu", testsupport::readFile(font), true, 0},
                                   {"window/skin.tid", skinSheet(), true, 0},
                                   {"window/decorations.tid", decorationSheet(), true, 0},
                                   {"window/bar.tid", barSheet(), true, 0}});
        FsoInitParams params{172, 0, 155, 0};
        fsoInit(&params, 0); // false when another fixture of this program made the layer already
        mounted = fsoEntryArchive(kArchiveSystem, (dir / "SYSTEM.cpk").string().c_str(), nullptr, 0, 0);
    }
};

std::string sjis(const char* utf8)
{
    std::string out;
    EXPECT_TRUE(platform::utf8ToCp932(utf8, out)) << utf8;
    return out;
}

class WndImage : public GraphicsTest {
protected:
    WndImage() : GraphicsTest(kWidth, kHeight) {}

    void SetUp() override
    {
        GraphicsTest::SetUp();
        if (HasFatalFailure())
            return;
        static WindowArchive archive;
        ASSERT_TRUE(archive.mounted);
        ASSERT_TRUE(gptInit());
        gptBeginFrame();
        gptFrameReset();
        ASSERT_TRUE(memory_.create("memInterface", "memResource"));
        wndResetForTests();
        ASSERT_TRUE(memory_.startWindowSystem());

        ASSERT_TRUE(wndInstFontLoad(3, 512, 512, 1, kArchiveSystem, "/window/font/sysfont.ffu"));
        ASSERT_TRUE(wndSkinLoadTexture(0, kArchiveSystem, "/window/skin.tid"));
        ASSERT_TRUE(testsupport::waitFor([] {
            fsoPump();
            gptUpdateTextures();
            return wndFontInstalled(wndGetFontSlot(3)) && wndGetSkinTexture(0) != nullptr;
        }));
        wndSkinSetKindTexture(0, 0, "skin");
        wndSkinSetKindMargins(0, 16, 16, 16, 16);
        const float corners[4][2] = {{0, 0}, {12, 0}, {12, 12}, {0, 12}};
        for (int c = 0; c < 4; ++c)
            ASSERT_TRUE(wndSkinSetKindCorner(0, c, corners[c][0], corners[c][1], 4, 4));
        wndSkinDeriveEdges(0);
        wndSkinDeriveBody(0);
        ASSERT_TRUE(wndSkinSetIcon(1, 0, 64, 0, 32, 32));
        ASSERT_TRUE(wndSkinSetIcon(2, 0, 96, 0, 32, 32));
        wndSetFontColor(18, 1.0f, 1.0f, 1.0f);
        wndSetFontEdgeColor(18, 0.55f, 0.75f, 1.0f);
    }

    void TearDown() override
    {
        wndFontUninstall(3);
        wndFontUninstall(2);
        wndResetForTests();
        gptTerm();
        GraphicsTest::TearDown();
    }

    Wnd* open(float x, float y, float w, float h, std::int32_t kind, std::uint32_t style, const std::string& text,
              bool halfResolution = false, bool animate = false)
    {
        WndDesc d = windowtest::windowDesc(x, y, w, h, style, kind);
        d.halfResolution = halfResolution ? 1 : 0;
        d.anim = animate ? nullptr : windowtest::openAtOnce;
        Wnd* window = wndCreate(&d);
        texts_.push_back(std::make_unique<std::string>(text));
        wndSetText(window, texts_.back()->c_str());
        return window;
    }
    // Installs a font made by the writer into a slot (the slot owns its copy
    // in the file heap).
    bool install(std::int32_t slot, const ffuwriter::Font& font)
    {
        return windowtest::installFont(memory_.fileHeap, slot, ffuwriter::write(font), 256, 256, 1);
    }
    const char* keep(const std::string& text)
    {
        texts_.push_back(std::make_unique<std::string>(text));
        return texts_.back()->c_str();
    }

    // Runs frames as the window tasks do (update, then the 2D pass with the
    // draw), in a 960 x 540 space drawn 1:1; the last frame's pass is replayed
    // into the target and read back.
    testsupport::Image frames(int count, float rate = 60.0f, void (*beforeLastDraw)() = nullptr)
    {
        testsupport::Image image;
        for (int f = 0; f < count; ++f) {
            wndSendFrameMessage();
            wndUpdateAll(rate);
            if (f == count - 1 && beforeLastDraw != nullptr)
                beforeLastDraw();
            gptSetRenderPass(kGptMode2D, -1);
            gptSetWorldMatrix(nullptr);
            gptSetScreenSpace(static_cast<float>(kWidth), static_cast<float>(kHeight));
            wndDrawAll(rate);
            gptFlush();
            if (f == count - 1) {
                beginDefaultTarget(0.16f, 0.18f, 0.2f);
                gptRunPass(3);
                gfxUnbindShaderSet();
                image = readDefaultTarget();
            }
            gptBeginFrame();
            gptFrameReset();
            gptUpdateTextures();
        }
        return image;
    }

private:
    testsupport::WindowMemory memory_{4u << 20};
    std::vector<std::unique_ptr<std::string>> texts_;
};

TEST_F(WndImage, FrameKindsAndAHalfResolutionSkinWithJapaneseAndAsciiText)
{
    Wnd* fill = open(20, 20, 440, 130, 1, 0,
                     sjis("#ShadowOnWindow kind 1: fill#n#FontColor[5]ウィンドウの枠と日本語のテキスト"));
    wndSetTextPos(fill, 10, 10);
    Wnd* soft = open(500, 20, 440, 130, 2, kWndStyleRuled,
                     sjis("罫線とアイコン #Icon[1]#Icon[2]#nKind 2: soft border#n#FontColor[4]#EdgingOnEdged text"));
    wndSetTextPos(soft, 6, 4);
    Wnd* bevel = open(20, 190, 440, 130, 3, kWndStyleWrap,
                      sjis("#FontColor[3]折り返して流れる文字の表示。#FontColorB Kind 3 is bevelled, and this line "
                           "wraps at the edge of its content."));
    (void)bevel;
    Wnd* skin = open(500, 190, 440, 150, 4, 0, sjis("ようこそ、冒険者。#n冒険の準備はできましたか？#n#ShadowOnSkin: kind 4"),
                     true);
    wndSetTextPos(skin, 16, 16);
    EXPECT_TRUE(testsupport::matchesExpectedImage(frames(2), "SystemLayer/window", "window_frames"));
}

TEST_F(WndImage, NumberedListWithItsBarPagesWithScrollMarksTickerAndCaret)
{
    static const char* rows[12] = {"剣", "盾", "兜", "鎧", "指輪", "薬草", "回復魔法", "攻撃", "防御", "Sword",
                                   "Shield", "Ring"};
    Wnd* list = open(20, 20, 300, 0, 2,
                     kWndStyleList | kWndStyleNumbered | kWndStyleScrollMarks | kWndStyleAutoHeight, "");
    list->list.rowsToShow = 5;
    static WndItem items[12];
    for (int i = 0; i < 12; ++i)
        wndAddTextItem(list, &items[i], 0, 0, keep(sjis(rows[i])), static_cast<std::int16_t>(i % 3 == 0 ? 5 : 0), i);
    wndSetListCursor(list, 7);

    Wnd* paged = open(360, 20, 420, 110, 1, kWndStylePaged | kWndStyleScrollMarks | kWndStyleWrap, "");
    static WndItem page;
    wndAddTextItem(paged, &page, 0, 0,
                   keep(sjis("一覧の頁 1: a page of text longer than its window, so that it scrolls and "
                             "shows its scroll marks on the right. 折り返して流れる文字の表示。")),
                   0, 0);
    wndSetClip(paged, true);

    Wnd* ticker = open(20, 220, 300, 30, 1, kWndStyleTicker, sjis("流れる文字: a ticker line wider than its window"));
    wndSetTextPos(ticker, 0, 4);
    wndSetClip(ticker, true);
    Wnd* entry = open(360, 220, 300, 50, 3, kWndStyleCaret, sjis("入力ABC"));
    wndSetTextPos(entry, 8, 6);
    wndSetCaret(entry, 3);

    static Wnd* scrolled;
    static Wnd* active;
    scrolled = paged;
    active = list;
    // 110 frames: the ticker has waited 60 and moved 50 pixels; the caret is
    // in the shown half of its blink; the paged text is scrolled by a line
    // and the list took input this frame.
    testsupport::Image image = frames(110, 60.0f, [] {
        scrolled->text.viewOffset = -22.0f;
        active->runtime |= kWndInputRan;
    });
    EXPECT_FLOAT_EQ(ticker->text.tickerOffset, 50.0f);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "SystemLayer/window", "window_lists"));
}

TEST_F(WndImage, OpenAnimationHalfWay)
{
    open(40, 40, 400, 120, 1, 0, "Kind 1", false, true);
    open(520, 40, 400, 120, 2, 0, "Kind 2", false, true);
    open(40, 240, 400, 120, 3, 0, "Kind 3", false, true);
    open(520, 240, 400, 160, 4, 0, "Kind 4", true, true);
    // At 120 frames a second each frame is half a step: the tenth draws with
    // the timer at 4.5 of the 9 frames of opening.
    EXPECT_TRUE(testsupport::matchesExpectedImage(frames(10, 120.0f), "SystemLayer/window", "window_open_half"));
}

// Where a colour shows in one window's part of the image: the mean place of
// the pixels close to it, and how many there are.
struct ColourPlace {
    double x = 0;
    double y = 0;
    int count = 0;
};

ColourPlace placeOf(const testsupport::Image& image, int left, int right, int r, int g, int b)
{
    ColourPlace place;
    for (int y = 0; y < image.height; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40) {
                place.x += x;
                place.y += y;
                ++place.count;
            }
        }
    }
    if (place.count > 0) {
        place.x /= place.count;
        place.y /= place.count;
    }
    return place;
}

// A four-bit font with a palette keeps its colours on screen, in the
// half-width page and in a full page alike: red bands are red, blue bands blue.
TEST_F(WndImage, PaletteFontGlyphsShowTheirPaletteColours)
{
    ffuwriter::Font font;
    font.coding = ffuwriter::kCodingNibble;
    font.cellWidth = 24;
    font.cellHeight = 24;
    std::array<std::uint8_t, 64> palette{}; // entries as the file holds them: blue, green, red, alpha
    const std::uint8_t colours[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int i = 1; i < 4; ++i) {
        palette[i * 4 + 0] = colours[i][2];
        palette[i * 4 + 1] = colours[i][1];
        palette[i * 4 + 2] = colours[i][0];
        palette[i * 4 + 3] = 255;
    }
    font.palette = palette;
    // 'A' in bands from the top (entries 1, 2, 3), the two-byte 0x8341 in
    // bands from the left.
    std::vector<std::string> rows(24), columns(24, "111111222222333333");
    for (int y = 0; y < 24; ++y)
        rows[y] = std::string(18, static_cast<char>('1' + y / 8));
    font.glyphs = {testsupport::artGlyph('A', rows, ffuwriter::kCodingNibble),
                   testsupport::artGlyph(0x8341, columns, ffuwriter::kCodingNibble)};
    ASSERT_TRUE(install(2, font));

    Wnd* half = open(40, 40, 160, 100, 0, 0, "A");
    Wnd* full = open(240, 40, 160, 100, 0, 0, "\x83\x41");
    for (Wnd* window : {half, full}) {
        wndSetFont(window, 2, 48, 48);
        wndSetTextPos(window, 20, 20);
    }
    testsupport::Image image = frames(2);

    struct Side {
        const char* name;
        int left, right;
        bool acrossRows; // the bands follow each other from the top (else from the left)
    };
    for (const Side& side : {Side{"half-width page", 0, 220, true}, Side{"full page", 220, kWidth, false}}) {
        ColourPlace red = placeOf(image, side.left, side.right, 255, 0, 0);
        ColourPlace green = placeOf(image, side.left, side.right, 0, 255, 0);
        ColourPlace blue = placeOf(image, side.left, side.right, 0, 0, 255);
        ASSERT_GT(red.count, 200) << side.name;
        ASSERT_GT(green.count, 200) << side.name;
        ASSERT_GT(blue.count, 200) << side.name;
        if (side.acrossRows) {
            EXPECT_LT(red.y, green.y) << side.name;
            EXPECT_LT(green.y, blue.y) << side.name;
        } else {
            EXPECT_LT(red.x, green.x) << side.name;
            EXPECT_LT(green.x, blue.x) << side.name;
        }
    }
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "SystemLayer/window", "window_palette_font"));
}

// ---- dialogs and the pointer ---------------------------------------------------------------

// The save list's overwrite question faded in on "CANCEL" (skin kind 4 frame,
// answer boxes of skin kind 5 without frames), next to a text box with its
// three decorations drawn from skin texture 0.
TEST_F(WndImage, AnswerCheckDialogAndATextBoxWithItsDecorations)
{
    GameMemory::init(); // once a program: later calls refuse
    ASSERT_NE(GameMemory::interfaceHeap().core(), nullptr);
    ASSERT_TRUE(wndInstFontLoad(0, 512, 512, 1, kArchiveSystem, "/window/font/sysfont.ffu"));
    ASSERT_TRUE(wndSkinLoadTexture(2, kArchiveSystem, "/window/decorations.tid"));
    ASSERT_TRUE(testsupport::waitFor([] {
        fsoPump();
        gptUpdateTextures();
        return wndFontInstalled(wndGetFontSlot(0)) && wndGetSkinTexture(2) != nullptr;
    }));
    // The dialog's frame (kind 4) leaves the 20 x 10 pixels around its
    // contents that its size allows; kind 5 keeps a thin margin so that a
    // box is about one list row high.
    wndSkinSetKindMargins(0, 10, 5, 10, 5);
    wndSkinSetKindTexture(1, 0, "skin");
    wndSkinSetKindMargins(1, 8, 1, 8, 1);
    // The decorations come from slot 0, where the game's common sheet holds
    // them beside its frames; the frames here keep their own sheet.
    wndWork()->skinTextures[0] = wndGetSkinTexture(2);

    Wnd* box = simpleTextBoxWindowCreate("Text box", 0, 40, 80, 300, 80, 10, 30, 0,
                                         kTextBoxNoAnimation | kTextBoxTab | kTextBoxTopBar | kTextBoxSideBar);
    ASSERT_NE(box, nullptr);
    confirmOverwriteOpen();
    testsupport::Image image;
    for (int f = 0; f < 16; ++f) {
        EXPECT_EQ(confirmOverwritePoll(), 1);
        image = frames(1);
    }
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "SystemLayer/window", "window_answer_check"));
    uiWindowClose(box);
    wndFontUninstall(0);
}

// The game's skin bar (the selection bar of skin kinds 0 and 1) as a
// nine-slice of skin texture 0: on the left for a window that took input
// this frame, on the right at half alpha for one that did not. Corners keep
// their 7 x 5 size, edges and middle stretch.
TEST_F(WndImage, SkinBarIsANineSliceAtHalfAlphaWhenItsWindowTookNoInput)
{
    ASSERT_TRUE(wndSkinLoadTexture(2, kArchiveSystem, "/window/bar.tid"));
    ASSERT_TRUE(testsupport::waitFor([] {
        fsoPump();
        gptUpdateTextures();
        return wndGetSkinTexture(2) != nullptr;
    }));
    wndWork()->skinTextures[0] = wndGetSkinTexture(2);
    auto active = std::make_unique<Wnd>();
    auto idle = std::make_unique<Wnd>();
    active->runtime = kWndInputRan;
    idle->runtime = 0;

    gptSetRenderPass(kGptMode2D, -1);
    gptSetWorldMatrix(nullptr);
    gptSetScreenSpace(static_cast<float>(kWidth), static_cast<float>(kHeight));
    ASSERT_TRUE(skinFrameDraw(active.get(), 60, 120, 0, 380, 300, 1.0f));
    ASSERT_TRUE(skinFrameDraw(idle.get(), 520, 120, 0, 380, 300, 1.0f));
    gptFlush();
    beginDefaultTarget(0.5f, 0.5f, 0.5f);
    gptRunPass(3);
    gfxUnbindShaderSet();
    const testsupport::Image image = readDefaultTarget();
    gptBeginFrame();
    gptFrameReset();

    // The middles: blue, and blue half over the grey.
    const std::uint8_t* full = image.pixel(250, 270);
    const std::uint8_t* half = image.pixel(710, 270);
    EXPECT_NEAR(full[0], 40, 8);
    EXPECT_NEAR(full[2], 230, 8);
    EXPECT_NEAR(half[0], (40 + 128) / 2, 8);
    EXPECT_NEAR(half[2], (230 + 128) / 2, 8);
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "SystemLayer/window", "window_skin_bar"));
}

// A list under the pointer: hovering row 3 moved the cursor there, and a
// click on the track below the thumb paged the list down. A small bevelled
// window marks where the pointer is.
TEST_F(WndImage, ListWindowUnderThePointerWithItsScrollMarks)
{
    static const char* rows[10] = {"Sword", "Shield", "Helmet", "Armour", "Ring", "Herb", "Potion", "Ether",
                                   "Elixir", "Tent"};
    Wnd* list = open(40, 40, 320, 0, 1, kWndStyleList | kWndStyleScrollMarks | kWndStyleCursor | kWndStyleAutoHeight,
                     "");
    list->list.rowsToShow = 5;
    static WndItem items[10];
    for (int i = 0; i < 10; ++i)
        wndAddTextItem(list, &items[i], 0, 0, rows[i], 0, i);
    frames(2);
    ASSERT_EQ(list->list.visibleRows, 5);
    WndRect content;
    wndGetContentRect(list, &content);
    const float rowHeight = static_cast<float>(list->list.rowHeight);
    Wnd* marker = open(0, 0, 10, 10, 3, 0, "");
    marker->frame.colorA[0] = 1.0f;
    marker->frame.colorA[1] = 0.85f;
    marker->frame.colorA[2] = 0.2f;

    // Lists are laid out in the 960 x 540 space: the pointer is twice the list's place.
    auto frameWithPointer = [&](float x, float y, bool moved, bool click) {
        windowtest::setPointer({2.0f * x, 2.0f * y, moved, click});
        wndSetPos(marker, x - 5.0f, y - 5.0f, false);
        wndProcessInput(list, [](Wnd*) -> std::uint32_t { return 0; });
        return frames(1);
    };
    frameWithPointer(content.left + 40.0f, content.top + 3.5f * rowHeight, true, false);
    EXPECT_EQ(wndListGetSelection(list), 3);
    const float trackColumn = list->frame.x + list->frame.w - 14.0f - wndKindMargins(1)[2] - 4.0f;
    // The click comes with the pointer at rest, so that the row under it is not hovered.
    frameWithPointer(trackColumn, content.bottom - 4.0f, false, true);
    EXPECT_EQ(list->list.topRow, 5);
    testsupport::Image image = frameWithPointer(trackColumn, content.bottom - 4.0f, false, false);
    EXPECT_EQ(wndListGetSelection(list), 8) << "the page turned under the cursor";
    mouseStateGet() = MouseState{};
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "SystemLayer/window", "window_list_pointer"));
}

} // namespace
