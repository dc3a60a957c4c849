// The event scene's waiting windows as drawn by the window system on the
// graphics device: the info window's darkening and frame, the choice window's
// question and its bars with the cursor row, and the list choice's bars and
// detail panel, all cut from a parts texture of flat colours. 480 x 270
// target (4 units a pixel).
#include <fstream>
#include <iterator>
#include <vector>

#include "GameLayer/adv/AdvChoice.h"
#include "GameLayer/adv/AdvInfoWindow.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvSelect2.h"
#include "GptTestFixture.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/WndWork.h"
#include "support/TestSupport.h"
#include "support/WindowMemory.h"

namespace {

// The fixture shared by the three window tests. SetUp brings up memory, tasks, pad, window system
// and font in that order, then a scene hub whose first parts texture is the painted one. A test
// opens its window through the scene's own calls, runs some frames and replays the last of them.
// The info window is checked pixel by pixel; the two choices rest on their expected pictures.
class AdvWindowsImage : public GptTest {
protected:
    AdvWindowsImage() : GptTest(480, 270), memory_(4 << 20) {}

    void SetUp() override
    {
        GptTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // steps below would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        GameMemory::init();
        TaskRoots::init();
        VxPad_Init(2);
        ASSERT_TRUE(memory_.create());
        wndResetForTests();
        ASSERT_TRUE(memory_.startWindowSystem());
        // The window tests' font in slot 0.
        std::ifstream in(testsupport::windowFixture("gothic22.ffu"), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        auto* image = static_cast<std::uint8_t*>(memory_.fileHeap.allocate(0, bytes.size(), "font"));
        ASSERT_NE(image, nullptr);
        // The vector ends with SetUp, while the font stays installed until TearDown; the heap copy
        // is what the install is given.
        std::copy(bytes.begin(), bytes.end(), image);
        ASSERT_TRUE(wndFontInstall(0, image, bytes.size(), 512, 512, 1));
        for (int colour : {18, 34, 36, 43})
            wndSetFontColor(colour, 1.0f, 1.0f, 1.0f);
        // A scene's hub holding the parts texture.
        advInit();
        AdvResource(nullptr);
        AdvResourceWork* hub = advGetResource();
        ASSERT_NE(hub, nullptr);
        // Released first, because the next line overwrites the pointer held in the hub.
        gptReleaseTexture(hub->partsTexture[0]);
        hub->partsTexture[0] = partsTexture();
    }
    void TearDown() override
    {
        advCloseResource();
        // One execute pass follows the closing of the hub while the font and the window system
        // still stand; both go only after it.
        TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
        wndFontUninstall(0);
        wndResetForTests();
        GptTest::TearDown();
    }

    // Bars blue, the cursor's bars orange, the frame's cells white with a
    // grey centre, the detail panels green; magenta elsewhere.
    GptTexture* partsTexture()
    {
        constexpr int kWidth = 4096, kHeight = 2048;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, rgba(255, 0, 255));
        // The right and bottom edges are exclusive, so neighbouring rectangles can share a number:
        // the blue ends with row 283 and the orange begins at row 284. Magenta left around them
        // makes a cut that strays outside its rectangle show in the picture.
        const auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t colour) {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    pixels[static_cast<std::size_t>(y) * kWidth + x] = colour;
        };
        fill(2072, 8, 3360, 284, rgba(40, 70, 200));
        fill(2072, 284, 3360, 284 + 4 * 68 + 8, rgba(240, 140, 30));
        fill(3396, 16, 3948, 568, rgba(250, 250, 250));
        // Has to follow the white fill, which would cover it. The white square is 552 on a side
        // and this one 32, which leaves 260 white pixels on each side of it.
        fill(3656, 272, 3688, 304, rgba(90, 90, 90));
        fill(0, 628, 1908, 2048, rgba(30, 150, 60));
        return poolTexture("parts1", kWidth, kHeight, pixels);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Messages and updates come before the drawing, so the picture left after the last
            // pass shows the windows after all the updates asked for.
            wndSendFrameMessage();
            wndUpdateAll(60.0f);
            // Only the last frame's draws stay to be replayed.
            gptBeginFrame();
            gptFrameReset();
            begin2D();
            wndDrawAll(60.0f);
        }
    }

    testsupport::WindowMemory memory_;
};

TEST_F(AdvWindowsImage, AnInfoWindowDarkensTheSceneInsideItsFrame)
{
    begin2D();
    Wnd* window = advCreateTextWindow("Notice", 800.0f, 200.0f);
    ASSERT_NE(window, nullptr);
    frames(2);
    testsupport::Image image = replay({3}, {0.6f, 0.6f, 0.6f, 1.0f});
    EXPECT_NEAR(image.pixel(20, 20)[0], 77, 3) << "the grey scene darkened by half";
    // 880 x 240 centred in 1920 x 1080 starts at (520, 420), which is pixel (130, 105). This pixel
    // is 5 across and 3 down inside the corner, and the one checked next is 5 to the left of the
    // edge.
    EXPECT_GT(image.pixel(135, 108)[0], 240) << "the frame's top-left cell: 880 x 240 centred";
    EXPECT_LT(image.pixel(125, 108)[0], 100) << "nothing left of the frame";
    EXPECT_NEAR(image.pixel(240, 135)[0], 90, 3) << "the frame's centre cell";
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/adv", "stage_info_window"));
    wndDestroy(window);
}

TEST_F(AdvWindowsImage, AChoiceShowsItsQuestionAboveBarsAndTheCursorRowRaised)
{
    AdvSelectWork& choice = advGetResource()->choice;
    std::uint32_t step = 0;
    advChoiceCommand(choice, 0, 0, "", 0, step, nullptr);
    advChoiceCommand(choice, 10, 0, "Go", 1, step, nullptr);
    advChoiceCommand(choice, 10, 1, "Stay", 2, step, nullptr);
    advChoiceCommand(choice, 10, 2, "Run away", 3, step, nullptr);
    advChoiceCommand(choice, 20, 0, "Which way?", 0, step, nullptr);
    begin2D();
    advChoiceCommand(choice, 100, 0, "", 0, step, nullptr);
    // The list is checked once command 100 has run, since the cursor calls below need it. The
    // cursor goes to row 1, "Stay", while the chosen index is 0, so the picture tells the two
    // apart.
    ASSERT_NE(choice.list, nullptr);
    choice.chosenIndex = 0;
    wndEnableInput(choice.list);
    wndSetListCursor(choice.list, 1);
    frames(12);
    testsupport::Image image = replay({3});
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/adv", "stage_choice_cursor_row"));
}

TEST_F(AdvWindowsImage, AListChoiceShowsFiveBarsAndTheCurrentOptionsDetail)
{
    bool decided = false;
    std::int32_t chosen = 0;
    begin2D();
    for (const char* name : {"North", "South", "East", "West", "Up", "Down", "Stay"})
        advSelect2Command(10, name, "Where the road goes", 1, &chosen, &decided);
    AdvSelect2Work* work = advSelect2Work();
    ASSERT_NE(work, nullptr);
    frames(3);
    wndSetListCursor(work->list, 2);
    wndSetAlpha(advGetResource()->listChoice, 1.0f);
    // The press is written straight into the pad, read by a single input call and cleared again,
    // so the frames that follow do not see it a second time.
    VxPad_Get(0)->triggered = 2;
    advSelect2Input();
    VxPad_Get(0)->triggered = 0;
    frames(14);
    // This asks only that the current option is past the first one; which detail the panel shows
    // is settled by the picture.
    EXPECT_GE(work->current, 1);
    testsupport::Image image = replay({3});
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/adv", "stage_list_choice_detail"));
}

} // namespace
