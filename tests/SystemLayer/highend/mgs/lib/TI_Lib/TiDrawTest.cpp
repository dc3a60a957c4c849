// What layouts draw, replayed into a 384 x 216 target (5 units a pixel) and
// compared with expected images: every drawing kind, numbers, clipping, an
// open effect half way, a page selector, the rotated view and a scrolled list.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "GameLayer/cards/ScreenRotate.h"
#include "GraphicsTestFixture.h"
#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"
#include "TiTestFont.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiInternal.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"
#include "TiLayoutFixture.h"
#include "support/PoolTexture.h"

using namespace testsupport;

namespace {

// Renders small hand-written layouts through the real drawing path and compares the pixels with
// stored pictures. A test fills a TiLayoutPlan, has make() build a live layout from it on the
// fixture's textures, sets colours, values or progress on the parts, then calls draw(). That
// updates the layout once with pass 3 current, runs the pass on the default target and reads it
// back. Plans refer to textures and parts by number, so the order in which textures are listed and
// parts are added is part of each test.
constexpr const char* kFolder = "SystemLayer/highend/mgs/lib/TI_Lib";

class TiDrawTest : public GraphicsTest {
protected:
    TiDrawTest() : GraphicsTest(384, 216) {}

    void SetUp() override
    {
        GraphicsTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so this one has to ask
        // before it goes on with graphics that may not exist.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(gptInit());
        // A frame is left open here because draw() records straight away and begins the next frame
        // only at its end.
        gptBeginFrame();
        gptFrameReset();
        cells_ = cellTexture();
        digits_ = digitTexture();
        // The position is the texture number used by tiImage: 0 for the cells, 1 for the digits,
        // in step with plan.textures in the tests.
        textures_ = {cells_, digits_};
    }
    void TearDown() override
    {
        // The view flag is a global that outlives the test. Clearing it here also covers a test
        // that failed half way.
        vxRotatedView = 0;
        gptTerm();
        GraphicsTest::TearDown();
    }

    // An empty pool texture with these R, G, B, A pixels (top row first).
    static GptTexture* poolTexture(const char* name, int width, int height, const std::vector<std::uint32_t>& pixels)
    {
        return testsupport::poolTextureOf(name, width, height, pixels);
    }

    // 256 x 256 in four cells of 128: red, green / blue, white.
    static GptTexture* cellTexture()
    {
        std::vector<std::uint32_t> pixels(256 * 256);
        const std::uint32_t colours[4] = {rgba(230, 40, 40), rgba(40, 200, 60), rgba(50, 80, 230), rgba(240, 240, 240)};
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                pixels[static_cast<std::size_t>(y) * 256 + x] = colours[(y / 128) * 2 + x / 128];
        return poolTexture("cells", 256, 256, pixels);
    }

    // 256 x 64: digit k at (16k, 0), 16 x 32, a white bar 2 + 3k rows high
    // standing on its bottom; below them the marks: minus (red), plus
    // (green), separator (blue), mark (yellow), left end (magenta), right
    // end (cyan), each 16 x 32.
    static GptTexture* digitTexture()
    {
        std::vector<std::uint32_t> pixels(256 * 64, 0);
        for (int k = 0; k < 10; ++k)
            for (int y = 30 - 3 * k; y < 32; ++y)
                for (int x = 2; x < 14; ++x)
                    pixels[static_cast<std::size_t>(y) * 256 + 16 * k + x] = rgba(255, 255, 255);
        const std::uint32_t marks[6] = {rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255),
                                        rgba(255, 255, 0), rgba(255, 0, 255), rgba(0, 255, 255)};
        // The cells of the marks start at row 32 but are painted from row 40, and only in columns
        // 4 to 11, so neighbouring marks never touch.
        for (int m = 0; m < 6; ++m)
            for (int y = 40; y < 64; ++y)
                for (int x = 4; x < 12; ++x)
                    pixels[static_cast<std::size_t>(y) * 256 + 16 * m + x] = marks[m];
        return poolTexture("digits", 256, 64, pixels);
    }

    // Images cut from the cell texture (texture 0).
    static TiImagePlan cell(int which) { return tiImage(0, (which % 2) * 128, (which / 2) * 128, (which % 2) * 128 + 128, (which / 2) * 128 + 128); }
    // cell() counts the quarters row by row: cell 2 is column 0, row 1, which gives 0, 128 to 128,
    // 256.
    static TiImagePlan red() { return cell(0); }
    static TiImagePlan green() { return cell(1); }
    static TiImagePlan blue() { return cell(2); }
    static TiImagePlan white() { return cell(3); }

    // Draws one frame of the layout into pass 3 and reads the target back.
    Image draw(TiTestLayout& made)
    {
        // The pass is chosen before the update because the update is what records the drawing.
        // gptRunPass below has to name the same number.
        gptSetRenderPass(kGptMode2D, 3);
        tiLayoutUpdate(made.layout);
        gptFlushState();
        beginDefaultTarget(0.1f, 0.1f, 0.15f, 1.0f);
        gptRunPass(3);
        gfxUnbindShaderSet();
        // The target is read before the frame is turned over. The two calls after it leave a fresh
        // frame open, as SetUp did, so that a test could draw again.
        Image image = readDefaultTarget();
        gptBeginFrame();
        gptFrameReset();
        return image;
    }

    // Builds the layout and keeps it in layout_, so the returned pointer is good until the next
    // make() or reset. The log and the texture table are members because the layout is handed
    // pointers to them.
    TiTestLayout* make(const TiLayoutPlan& plan)
    {
        layout_ = std::make_unique<TiTestLayout>(plan, &log_, textures_.data(), static_cast<std::uint32_t>(textures_.size()));
        return layout_.get();
    }

    GptTexture* cells_ = nullptr;
    GptTexture* digits_ = nullptr;
    std::vector<GptTexture*> textures_;
    // Declared before layout_ so that it is destroyed after it: a layout sends a last event to its
    // log while it is being destroyed.
    TiEventLog log_;
    std::unique_ptr<TiTestLayout> layout_;
};

// Sets the rectangle in layout units, relative to the parent for a child, and gives the same part
// back so that params or flags can be set in the same statement. Callers are done with the
// reference before they add another part.
TiPartPlan& at(TiPartPlan& part, float x, float y, float w, float h)
{
    part.x = x;
    part.y = y;
    part.width = w;
    part.height = h;
    return part;
}

} // namespace

TEST_F(TiDrawTest, EveryDrawingKind)
{
    TiLayoutPlan plan;
    plan.textures = {"cells", "digits"};
    // Row 1: a wide and a narrow horizontal three-slice, a vertical one, a nine-slice.
    at(plan.part("wide", 10), 40, 40, 600, 120);
    plan.giveImages(0, {red(), green(), blue()});
    // The images are 128 texels wide, so any two of them are wider than this part, while the 600
    // of the first one leave room for all three.
    at(plan.part("narrow", 10), 700, 40, 160, 120);
    plan.giveImages(1, {red(), green(), blue()});
    at(plan.part("tall", 11), 900, 40, 100, 420);
    plan.giveImages(2, {red(), green(), blue()});
    at(plan.part("frame", 12), 1060, 40, 600, 420);
    // Four reds, four greens and the white last: a red piece swapped with a green one, or the
    // white with either, changes the picture.
    plan.giveImages(3, {red(), green(), red(), green(), green(), red(), green(), red(), white()});
    // Row 2: two gauges (resized bar, scaled bar), a pattern, a striped and a plain rectangle.
    TiPartPlan& resized = at(plan.part("resized", 20), 40, 520, 600, 80);
    resized.params = tiGaugeParams(0, 0, 0.6f, 0.5f);
    TiPartPlan& scaled = at(plan.part("scaled", 20), 40, 640, 600, 80);
    scaled.params = tiGaugeParams(1, 0, 0.3f, 1.0f);
    at(plan.part("pattern", 31), 40, 800, 400, 200);
    // Part 6 is the pattern, counted in the order of the part() calls. The last two arguments set
    // the three pieces 140 apart, which leaves 12 between pieces of 128.
    plan.giveImages(6, {tiImage(0, 0, 0, 128, 128, 0, 0), tiImage(0, 128, 0, 256, 128, 140, 0),
                        tiImage(0, 0, 128, 128, 256, 280, 0)});
    TiPartPlan& striped = at(plan.part("striped", 22), 700, 600, 500, 300);
    // Four stripes in steps of 100: the last one starts at 300, still inside the width of 500.
    striped.params = tiStripedParams(100, 0, 4);
    at(plan.part("plain", 23), 1300, 600, 300, 300);
    // Gauge children: a track and the bar.
    for (int gauge : {4, 5}) {
        // Parents 4 and 5 are the two gauges. The track has to be added before the bar, since the
        // colours below are given to child 0 and child 1.
        at(plan.part("track", 23, gauge), 0, 0, 600, 80);
        at(plan.part("bar", 23, gauge), 0, 0, 600, 80);
    }
    TiTestLayout* made = make(plan);
    ASSERT_NE(made->layout, nullptr);
    for (TiPart* gauge : {made->part("resized"), made->part("scaled")}) {
        tiSetPartColor(tiPartChild(gauge, 0), 0.3f, 0.3f, 0.3f);
        tiSetPartColor(tiPartChild(gauge, 1), 1.0f, 0.8f, 0.1f);
    }
    tiSetPatternBit(made->part("pattern"), 0, true);
    tiSetPatternBit(made->part("pattern"), 2, true);
    // Bits 0 and 2 are the red and the blue piece, so green stays off. Bit 70 lies past the three
    // images, and past what one 64-bit word could hold.
    tiSetPatternBit(made->part("pattern"), 70, true);
    tiSetPartColor(made->part("striped"), 0.2f, 0.4f, 0.9f);
    tiSetPartColor(made->part("plain"), 0.9f, 0.5f, 0.2f);
    EXPECT_TRUE(matchesExpectedImage(draw(*made), kFolder, "ti_kinds"));
}

TEST_F(TiDrawTest, NumbersWithMarksSeparatorsShrinkAndEnds)
{
    TiLayoutPlan plan;
    plan.textures = {"cells", "digits"};
    // Images 0-9 the digits; 10 minus, 11 plus, 12 separator, 13 mark, 14 left end, 15 right end.
    std::vector<TiImagePlan> images;
    for (int k = 0; k < 10; ++k)
        images.push_back(tiImage(1, 16 * k, 0, 16 * k + 16, 32));
    for (int m = 0; m < 6; ++m)
        images.push_back(tiImage(1, 16 * m, 32, 16 * m + 16, 64));
    // One line of the picture. The first four fields go into the TiNumberPlan fields of the same
    // names, and marks adds the mark and end images that the other rows leave unset.
    struct Row {
        std::int64_t value;
        std::uint32_t flags;
        std::int32_t alignment, digits;
        bool marks;
    };
    const Row rows[] = {
        {1234567, 0x4 | 0x100, 2, 9, false},             // separators, scaled to the height, left
        {-987, 0x100, 1, 3, false},                      // minus, centred
        {12345, 0x100, 0, 3, false},                     // clamped to 999, right
        {7, 0x8 | 0x100, 2, 3, false},                   // zero-padded: 007
        {123456789012LL, 0x4 | 0x40 | 0x100, 2, 18, true}, // marks, separators, shrunk into the width
        {4321, 0x80 | 0x100 | 0x20, 0, 6, true},         // from the right edge, fixed pitch, ends
    };
    int index = 0;
    for (const Row& row : rows) {
        TiNumberPlan number;
        number.flags = row.flags;
        number.alignment = row.alignment;
        number.digits = row.digits;
        // The & binds tighter than the ?, so this tests flag 0x20: the last row gets 60, the
        // others 4.
        number.spacing = row.flags & 0x20 ? 60 : 4;
        number.value = row.value;
        // Slots hold image numbers within the part's own list. Note the order: slot 0 takes the
        // plus, image 11, and slot 1 the minus, image 10.
        number.slots[0] = 11;
        number.slots[1] = 10;
        number.slots[2] = 12;
        if (row.marks) {
            number.slots[4] = 13;
            number.slots[14] = 14;
            number.slots[3] = 15;
        }
        // Rows are 170 apart and 130 high, so the last one runs from 890 to 1020, inside the 1080
        // of the view. All end at 60 + 1000 = 1060, where the edge bar begins.
        TiPartPlan& part = at(plan.part("n" + std::to_string(index), 30), 60, 40 + 170.0f * index, 1000, 130);
        part.params = tiNumberParams(number);
        // The row number doubles as the part number, which holds because the six numbers are the
        // first parts of the plan. The edge bar is therefore added after the loop.
        plan.giveImages(static_cast<std::size_t>(index), images);
        ++index;
    }
    // A frame showing the width of the parts.
    at(plan.part("edge", 23), 1060, 0, 8, 1080);
    TiTestLayout* made = make(plan);
    ASSERT_NE(made->layout, nullptr);
    EXPECT_TRUE(matchesExpectedImage(draw(*made), kFolder, "ti_numbers"));
}

TEST_F(TiDrawTest, ClippingAnOpenEffectHalfWayAndAPageSelector)
{
    TiLayoutPlan plan;
    plan.textures = {"cells", "digits"};
    // With an effect in the plan, speed 0 opens in very small steps rather than in one frame, so
    // the progress set below is not jumped over.
    plan.openSpeed = 0.0f;
    // The whole cell texture drawn 512 x 512.
    TiImagePlan whole = tiImage(0, 0, 0, 256, 256);
    // The source stays 256 texels wide while the drawn size doubles, which makes the picture
    // larger than the window that clips it.
    whole.x1 = whole.y1 = 512;
    plan.images = {whole};
    // A clipping window with the picture, larger than it, inside.
    at(plan.part("window"), 60, 60, 400, 300).flags = 0x8;
    // Slides in from the left with its alpha, half way open.
    TiPartPlan& sliding = at(plan.part("sliding", 0), 1300, 80, 512, 512);
    sliding.effects = 0x1 | 0x2;
    sliding.imageCount = 1;
    // Page 1 of three children is shown; the third draws on every page.
    at(plan.part("pages", 34), 60, 650, 0, 0).params = tiPageSelectorParams(true, 1);
    // Inside the window the picture runs from -100 to 412 both ways, past all four sides of the
    // 400 by 300, so every side has to cut.
    at(plan.part("picture", 0, 0), -100, -100, 512, 512).imageCount = 1;
    const char* names[3] = {"page0", "page1", "always"};
    for (int i = 0; i < 3; ++i) {
        TiPartPlan& page = at(plan.part(names[i], 23, 2), 300.0f * i, 0, 250, 250);
        // The first and third child both stand on page 0 and the selector on page 1. Only flag 0x1
        // keeps the third in the picture, so green and blue show and red does not.
        page.page = i == 1 ? 1 : 0;
        page.flags = i == 2 ? 0x1 : 0;
    }
    TiTestLayout* made = make(plan);
    ASSERT_NE(made->layout, nullptr);
    tiSetPartColor(made->part("page0"), 1, 0, 0);
    tiSetPartColor(made->part("page1"), 0, 1, 0);
    tiSetPartColor(made->part("always"), 0, 0, 1);
    // At 0.5 the eased value is sin(0.785), about 0.707: the sliding part has that alpha and still
    // lacks 0.293 * 960, about 281 units, so it stands near x 1019 instead of 1300.
    made->layout->openProgress = 0.5f;
    EXPECT_TRUE(matchesExpectedImage(draw(*made), kFolder, "ti_clip_effect_pages"));
}

TEST_F(TiDrawTest, RotatedView)
{
    TiLayoutPlan plan;
    plan.textures = {"cells", "digits"};
    // Four different quarters near one corner of the view show both which way the picture turned
    // and where the corner went.
    at(plan.part("corner", 0), 100, 100, 256, 256);
    plan.giveImages(0, {tiImage(0, 0, 0, 256, 256)});
    TiTestLayout* made = make(plan);
    vxRotatedView = 1;
    EXPECT_TRUE(matchesExpectedImage(draw(*made), kFolder, "ti_rotated"));
}

TEST_F(TiDrawTest, ScrolledListWithCursorTemplateAndScrollBar)
{
    TiLayoutPlan plan;
    plan.textures = {"cells", "digits"};
    TiListPlan list;
    list.visibleRows = 3;
    list.firstFrame = 0;
    list.lastFrame = 40;
    // Templates are numbered among the list's children, so the row has to be added first and the
    // cursor second. Their part numbers are 1 and 2.
    list.itemTemplate = 0;
    list.cursorTemplate = 1;
    at(plan.part("list", 24), 200, 0, 900, 1080).params = tiListParams(list);
    // Row templates move down the path: frame 0 at y 0, frame 40 at y 1000.
    TiAnimBlockPlan path{tiPartChannels(), {}, 0};
    TiAnimationPlan down;
    down.tracks.resize(1);
    // Track 0 is the position, and values between keys are in proportion: frame 20 puts a row at y
    // 500.
    down.tracks[0].keys = {tiKey(0, 0, 0), tiKey(40, 0, 1000)};
    path.animations.push_back(down);
    path.channels[0].first[1] = 0;
    path.channels[0].second[1] = -1000;
    TiPartPlan& row = at(plan.part("row", kTiGroupKind, 0), 0, 0, 800, 200);
    row.animation = path;
    TiPartPlan& cursor = at(plan.part("cursor", kTiGroupKind, 0), 0, 0, 800, 200);
    // This is the part number of the row, not its template number, so the cursor moves along the
    // same path.
    cursor.sharedAnimationOf = 1;
    TiPartPlan& bar = at(plan.part("scrollbar", 20, 0), 850, 50, 40, 900);
    bar.params = tiGaugeParams(0, 1, 1, 0);
    // Each row: a panel and a number showing the item.
    for (int tpl : {1, 2}) {
        // The panel reaches from -90 to 90 around the point that the path moves, so a row is
        // centred on its place.
        at(plan.part("panel", 23, tpl), 0, -90, 800, 180);
        TiNumberPlan number;
        number.flags = 0x100;
        number.alignment = 2;
        number.digits = 2;
        TiPartPlan& value = at(plan.part("value", 30, tpl), 40, -70, 400, 140);
        value.params = tiNumberParams(number);
        std::vector<TiImagePlan> digits;
        for (int k = 0; k < 10; ++k)
            digits.push_back(tiImage(1, 16 * k, 0, 16 * k + 16, 32));
        // giveImages wants a part number, and the value part was the last one added.
        plan.giveImages(plan.parts.size() - 1, digits);
    }
    at(plan.part("track", 23, 3), 0, 0, 40, 900);
    at(plan.part("thumb", 23, 3), 0, 0, 40, 900);
    TiTestLayout* made = make(plan);
    ASSERT_NE(made->layout, nullptr);
    tiSetLayoutAnimation(made->layout, 0);
    TiListControl* control = tiGetListControl(made->part("list"), 16, sizeof(std::int32_t));
    ASSERT_NE(control, nullptr);
    for (std::int32_t i = 0; i < 9; ++i)
        *static_cast<std::int32_t*>(tiListAddItem(control, i, -1, -1)) = 10 + i;
    // Each row shows its item's value.
    auto showValue = [](TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                        std::int32_t) {
        // Other messages, and updates that carry no item, leave the number alone. The search for
        // "value" starts at the part that got the message, so one function serves both the row and
        // the cursor template.
        if (message == kTiMsgUpdate && item)
            tiSetPartNumber(tiFindPart(part, "value"), static_cast<std::uint32_t>(*static_cast<std::int32_t*>(item)), 0);
        return 0;
    };
    tiSetPartCallback(made->part("row"), showValue);
    tiSetPartCallback(made->part("cursor"), showValue);
    tiSetPartColor(tiFindPart(made->part("row"), "panel"), 0.2f, 0.3f, 0.6f);
    tiSetPartColor(tiFindPart(made->part("cursor"), "panel"), 0.9f, 0.6f, 0.1f);
    tiSetPartColor(made->part("track"), 0.3f, 0.3f, 0.3f);
    tiSetPartColor(made->part("thumb"), 0.9f, 0.9f, 0.9f);
    // The order matters: place the cursor, scroll one row, then end the scroll at once so that the
    // picture shows the list at rest. With row 3 first and three rows in view, the numbers are 13,
    // 14 and 15.
    tiListSetCursorByKey(control, 4);
    tiListScroll(control, 1);
    tiListSnapScroll(control);
    EXPECT_EQ(tiListGetFirstVisibleRow(control), 3);
    EXPECT_TRUE(matchesExpectedImage(draw(*made), kFolder, "ti_list"));
}

TEST_F(TiDrawTest, TextWithMarkupRubyIconsVerticalRevealAndMarquee)
{
    // The window system with its real graphics and the box font in all four slots.
    constexpr std::size_t kHeapBytes = 4 << 20;
    // The memory is declared before the heaps that manage it, so it is released after them.
    std::unique_ptr<std::uint8_t[]> cacheRegion(new std::uint8_t[kHeapBytes]);
    std::unique_ptr<std::uint8_t[]> fileRegion(new std::uint8_t[kHeapBytes]);
    CLibAmasNamed cacheHeap;
    CLibAmasNamed fileHeap;
    ASSERT_NE(cacheHeap.init(0, cacheRegion.get(), kHeapBytes, 256, "cacheHeap"), 0u);
    ASSERT_NE(fileHeap.init(0, fileRegion.get(), kHeapBytes, 256, "fileHeap"), 0u);
    // The size is in bytes and the storage in 64-bit words, which gives the alignment. The extra
    // word covers the remainder: 20 bytes need 20 / 8 + 1 = 3 words.
    std::unique_ptr<std::uint64_t[]> work(new std::uint64_t[wndGetWorkSize() / 8 + 1]);
    wndResetForTests();
    WndInitParams params = {work.get(), wndGetWorkSize(), &cacheHeap, &fileHeap, 1920.0f, 1080.0f, 0};
    ASSERT_TRUE(wndInit(&params));
    const std::vector<std::uint8_t> font = ffuwriter::write(tiTestBoxFont());
    for (std::int32_t slot = 0; slot < 4; ++slot) {
        // Each slot gets a copy of its own in the file heap, and the vector serves only as the
        // source.
        auto* image = static_cast<std::uint8_t*>(fileHeap.allocate(HeapFlags::Fixed, font.size(), "test font"));
        std::memcpy(image, font.data(), font.size());
        ASSERT_TRUE(wndFontInstall(slot, image, font.size(), 256, 256, 1));
    }
    wndSetFontColor(0, 1, 1, 1);
    wndSetFontEdgeColor(0, 0.5f, 0.5f, 0.5f);
    // Colours 3 and 5 are picked by markup in the texts below, whereas #Color[99] names one that
    // this test does not set.
    wndSetFontColor(3, 1, 0.2f, 0.2f);
    wndSetFontEdgeColor(3, 0.4f, 0, 0);
    wndSetFontColor(5, 1, 1, 0.2f);
    wndSetFontEdgeColor(5, 0.1f, 0.6f, 0.1f);
    TiTextSystem system{};
    tiTextSystemInit(&system);
    // Icon 7 is the whole cell texture drawn at 48 by 48, which the first text asks for with
    // #Icon[7].
    tiTextSetIcon(&system, 7, cells_, 0, 0, 1, 1, 48, 48);

    TiLayoutPlan plan;
    plan.textures = {"cells", "digits"};
    struct Text {
        const char* name;
        const char* text;
        float x, y, w, h;
        std::int32_t alignment;
        std::uint32_t flags;
        float reveal;
    };
    const Text texts[] = {
        {"markup", "AB#Color[3]CD#Color[99]#Scale[2]E#Scale[1]#Icon[7]F", 40, 20, 900, 100, 0, 0, 0},
        {"ruby", "#Ruby[ABC,xy]D#Color[5]##", 40, 180, 900, 100, 0, 0x2, 0},
        {"right", "RIGHT#nR", 40, 330, 900, 150, 1, 0, 0},
        {"moved", "P#Pos[200,60]Q#PosY[0]S", 40, 520, 900, 150, 0, 0, 0},
        {"vertical", "VERT#nCAL", 1300, 20, 300, 600, 3, 0, 0},
        {"reveal", "REVEALING", 40, 760, 900, 100, 0, 0, 4},
        {"marquee", "MARQUEE TEXT THAT RUNS", 1000, 760, 300, 100, 0, 0x10, 0},
    };
    for (const Text& t : texts) {
        TiTextSetupPlan setup;
        setup.fontSize = 24;
        setup.alignment = t.alignment;
        setup.flags = t.flags;
        setup.revealSpeed = t.reveal;
        at(plan.part(t.name, 1), t.x, t.y, t.w, t.h).params = tiTextParams(t.text, setup);
    }
    // The marquee's box.
    at(plan.part("box", 23), 1000, 860, 300, 8);
    TiTestLayout* made = make(plan);
    ASSERT_NE(made->layout, nullptr);
    // Twenty frames before the picture: the reveal half way, the marquee moved.
    for (int i = 0; i < 20; ++i) {
        // Each round is a frame like the one in draw(), except that the recorded pass is dropped
        // instead of run.
        gptSetRenderPass(kGptMode2D, 3);
        tiLayoutUpdate(made->layout);
        gptBeginFrame();
        gptFrameReset();
    }
    EXPECT_TRUE(matchesExpectedImage(draw(*made), kFolder, "ti_text"));
    // The layout goes first, while its text system and fonts are still there. The text system is a
    // local, so it is unset before it leaves scope, and the fonts and the window system follow.
    layout_.reset();
    tiSetTextSystem(nullptr);
    for (std::int32_t slot = 0; slot < 4; ++slot)
        wndFontUninstall(slot);
    wndResetForTests();
}
