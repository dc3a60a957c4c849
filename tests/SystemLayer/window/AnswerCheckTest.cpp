// The text box and the answer-check dialog over frames: texts copied as they
// stand, decorations, the dialog's sub-windows, fade-in, answer boxes that
// follow their rows, and the overwrite question driven by the pad.
#include "WindowFixture.h"

#include <algorithm>

#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/AnswerCheck.h"

namespace {

using namespace windowtest;

constexpr std::uint32_t kAnswerUp = 0x1, kAnswerDown = 0x2;

// Global because the window system is given a plain function, which cannot carry a fixture. SetUp
// empties it for each test.
std::vector<std::int32_t> g_answerSounds;
void recordAnswerSound(std::int32_t id, std::int32_t) { g_answerSounds.push_back(id); }

class AnswerCheck : public WindowTest {
protected:
    void SetUp() override
    {
        GameMemory::init(); // once a program: later calls refuse
        ASSERT_NE(GameMemory::interfaceHeap().core(), nullptr);
        // The static runs the pad's start once in the program and keeps its result, so later tests
        // check the same answer without starting it again.
        static const bool pad = VxPad_Init(2) >= 0 && VxPad_Get(0) != nullptr;
        ASSERT_TRUE(pad);
        // The base fixture comes after the game memory and the pad, and before the fonts, which
        // are installed into the window system it sets up.
        WindowTest::SetUp();
        ASSERT_TRUE(install(0, blockFont(22, 11)));
        ASSERT_TRUE(install(3, blockFont()));
        wndSetSoundFunc(recordAnswerSound);
        g_answerSounds.clear();
        // The pad's state outlives a test, so buttons left down by an earlier one are released
        // here.
        press(0);
    }
    void TearDown() override
    {
        press(0);
        // Whatever a test left open closes with the system.
        while (confirmOverwritePoll() != 0)
            confirmOverwriteClose();
        // The fonts go only after the open question has been closed, as its windows draw their
        // texts with them, and before the base takes the window system down.
        wndFontUninstall(0);
        wndFontUninstall(3);
        WindowTest::TearDown();
    }
    // Forces the open question to end (a decide on whatever is selected).
    void confirmOverwriteClose()
    {
        press(vxPadDecideMask);
        // Polling returns 1 while the question is open, so the loop stops at the poll that takes
        // the decide. The limit of 20 frames keeps a question that never takes it from hanging
        // this loop.
        for (int i = 0; i < 20 && confirmOverwritePoll() == 1; ++i)
            frame();
        press(0);
    }
    // Buttons pressed this frame (with their repeat, as on the press frame).
    static void press(std::uint32_t buttons)
    {
        // Writes the pad's state directly, and it stays until the next call. Every poll before
        // press(0) therefore sees the buttons as newly pressed again.
        VxPadState* pad = VxPad_Get(0);
        pad->triggered = buttons;
        pad->repeat = buttons;
        pad->held = buttons;
    }
    // The cast is right only for the dialog's outer window, whose work area holds this record. The
    // pointer must not be used after the window is gone.
    static UI_AnswerCheckWindowData* dialog(Wnd* frame) { return static_cast<UI_AnswerCheckWindowData*>(wndGetWork(frame)); }
    static const char* textOf(Wnd* box) { return static_cast<UI_SimpleTextBoxWindowData*>(wndGetWork(box))->text; }
    // The open windows named so, in draw order.
    static std::vector<Wnd*> windowsNamed(const char* name)
    {
        std::vector<Wnd*> found;
        // A closing window can still be in the list while its animation runs, so it is skipped: an
        // empty result means that none is open.
        for (Wnd* w = wndWork()->head; w != nullptr; w = w->next)
            if (std::strcmp(w->name, name) == 0 && (w->runtime & kWndClosing) == 0)
                found.push_back(w);
        return found;
    }
};

TEST_F(AnswerCheck, TextBoxesKeepTheirOwnCopyOfTheTextAsItStands)
{
    struct Case {
        const char* given;
        const char* kept;
    };
    // A pair of percent signs becomes one and a single one stays, read from the left: "%%%" is one
    // pair and one left over, so "%%". Nothing is formatted, so "%s" and "%d" stay as text.
    const Case cases[] = {{"100%", "100%"}, {"100%%", "100%"}, {"%s and %d", "%s and %d"}, {"%%%", "%%"}, {"", ""}};
    for (const Case& test : cases) {
        std::string given = test.given;
        Wnd* box = simpleTextBoxWindowCreate(given.c_str(), 5, 100, 100, 200, 40, 0, 0, 0, 0);
        ASSERT_NE(box, nullptr);
        // Overwrites the caller's string after the box was made, so a box that had kept only the
        // pointer would show x's.
        given.assign(given.size(), 'x');
        EXPECT_STREQ(textOf(box), test.kept) << test.given;
        // The window's item has to point at the box's own copy, not at the caller's text.
        EXPECT_EQ(box->mainItem.text, textOf(box));
        wndDestroy(box);
    }

    Wnd* box = simpleTextBoxWindowCreate("first", 5, 100, 100, 200, 40, 0, 0, 0, 0);
    simpleTextBoxWindowSetText(box, "50%% off");
    EXPECT_STREQ(textOf(box), "50% off");
    // A null text changes nothing; it does not empty the box.
    simpleTextBoxWindowSetText(box, nullptr);
    EXPECT_STREQ(textOf(box), "50% off");
    EXPECT_EQ(box->anim, &wndDefaultAnim) << "decoration flags 0: the default animation";
    std::string longText(3000, 'a');
    simpleTextBoxWindowSetText(box, longText.c_str());
    // Longer text is cut: 1023 characters and the closing zero fill 1024 bytes.
    EXPECT_EQ(std::strlen(textOf(box)), 1023u);
    // The result is null for a real box and for null alike, so assigning it to the caller's
    // pointer clears that pointer.
    EXPECT_EQ(uiWindowClose(box), nullptr);
    EXPECT_EQ(uiWindowClose(nullptr), nullptr);

    // -9999 asks for the default: as a position it gives 960 and 540, and as a size it turns on
    // the automatic width or height style.
    Wnd* centred = simpleTextBoxWindowCreate("auto", 5, -9999, -9999, -9999, -9999, 0, 0, 0, kTextBoxNoAnimation);
    EXPECT_EQ(centred->anim, nullptr);
    EXPECT_EQ(centred->style & (kWndStyleAutoWidth | kWndStyleAutoHeight), kWndStyleAutoWidth | kWndStyleAutoHeight);
    EXPECT_FLOAT_EQ(centred->frame.x, 960.0f);
    EXPECT_FLOAT_EQ(centred->frame.y, 540.0f);
}

TEST_F(AnswerCheck, DecorationsAreStripsFromSkinTextureZero)
{
    GptTexture* sheet = graphics.loadTexture(0, "skin0");
    // The texture coordinates below are texels divided by this sheet's 512 by 256.
    graphics.finishLoad(sheet, 512, 256);
    wndWork()->skinTextures[0] = sheet;
    // A box without decoration flags is drawn in the same frame, so the count of three strips also
    // shows that such a box adds none.
    Wnd* plain = simpleTextBoxWindowCreate("plain", 0, 100, 100, 300, 60, 0, 0, 0, kTextBoxNoAnimation);
    Wnd* box = simpleTextBoxWindowCreate("decorated", 0, 100, 300, 300, 60, 0, 0, 0,
                                         kTextBoxNoAnimation | kTextBoxTab | kTextBoxTopBar | kTextBoxSideBar);
    frame();
    // Drops what the first frame drew, so the strips counted come from one frame. The pointers
    // collected below point into graphics.prims and hold only until more is drawn.
    graphics.clear();
    frame();
    std::vector<const Primitive*> strips;
    for (const Primitive& p : graphics.prims)
        if (p.kind == kGptTriangleStrip)
            strips.push_back(&p);
    ASSERT_EQ(strips.size(), 3u) << "the plain box draws none";
    WndRect r;
    // The strips are placed around the content area as the window worked it out, not around the
    // 300 by 60 that was asked for.
    wndGetContentRect(box, &r);
    const float X = r.left, Y = r.top, W = r.right - r.left, H = r.bottom - r.top;

    // Side bar, top bar, tab; vertices in pairs (one column or row of the strip).
    const Primitive& side = *strips[0];
    // Four rows of two vertices each: even indices are the left edge, 7 outside the content, and
    // odd ones the right edge, 25 inside it.
    ASSERT_EQ(side.vertices.size(), 8u);
    EXPECT_FLOAT_EQ(side.vertices[0].x, X - 7);
    EXPECT_FLOAT_EQ(side.vertices[1].x, X + 25);
    EXPECT_FLOAT_EQ(side.vertices[4].y, Y + H - 10);
    EXPECT_FLOAT_EQ(side.vertices[1].u, 64.0f / 512);
    EXPECT_FLOAT_EQ(side.vertices[6].v, 192.0f / 256);

    const Primitive& top = *strips[1];
    ASSERT_EQ(top.vertices.size(), 8u);
    EXPECT_FLOAT_EQ(top.vertices[2].x, X + 10);
    EXPECT_FLOAT_EQ(top.vertices[3].y, Y + 25);
    EXPECT_FLOAT_EQ(top.vertices[4].u, 19.0f / 512);

    const Primitive& tab = *strips[2];
    ASSERT_EQ(tab.vertices.size(), 12u);
    // Six columns make five pieces. The ends and the 140 wide middle keep their size, and the two
    // pieces between them stretch a single texel, 313 to 314 and 454 to 455. With W = 300 the
    // columns stand at -20, 24, 80, 220, 276 and 320 from X.
    const float xs[] = {X - 20, X + 24, X + W / 2 - 70, X + W / 2 + 70, X + W - 24, X + W + 20};
    const float us[] = {268, 313, 314, 454, 455, 500};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(tab.vertices[2 * i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(tab.vertices[2 * i + 1].u, us[i] / 512) << i;
        // Even vertices are the tab's upper edge, 28 above the content, and odd ones its lower
        // edge, at texel row 125.
        EXPECT_FLOAT_EQ(tab.vertices[2 * i].y, Y - 28);
        EXPECT_FLOAT_EQ(tab.vertices[2 * i + 1].v, 125.0f / 256);
    }
    for (const Primitive* strip : strips) {
        EXPECT_EQ(strip->texture, asFake(sheet));
        // The strips take the box's own alpha, so they fade together with it.
        EXPECT_FLOAT_EQ(strip->vertices[0].a, box->frame.alpha);
    }
    (void)plain;
}

TEST_F(AnswerCheck, TheOverwriteQuestionFadesInOnCancelAndEndsOnlyOnDecide)
{
    // The poll's results through these tests are 0 for no question, 1 for one still open, 2 for OK
    // and 3 for CANCEL.
    EXPECT_EQ(confirmOverwritePoll(), 0) << "none open";
    confirmOverwriteOpen();
    const std::vector<Wnd*> frames = windowsNamed("AnswerCheckWindow");
    ASSERT_EQ(frames.size(), 1u);
    UI_AnswerCheckWindowData* data = dialog(frames[0]);
    std::vector<float> fade;
    for (int f = 0; f < 14; ++f) {
        // The poll comes before the frame, as in a game loop, and the alpha is noted after both,
        // giving one value for each frame.
        EXPECT_EQ(confirmOverwritePoll(), 1);
        frame();
        fade.push_back(data->fadeAlpha);
    }
    Wnd* select = data->selectWindow;
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(wndGetListSelection(select), 2) << "opens on CANCEL";
    EXPECT_TRUE(std::is_sorted(fade.begin(), fade.end()));
    EXPECT_FLOAT_EQ(fade.back(), 1.0f);
    const auto firstVisible = std::find_if(fade.begin(), fade.end(), [](float a) { return a > 0.0f; });
    ASSERT_NE(firstVisible, fade.end());
    // The alpha grows by 0.15 a frame: 0.15, 0.30, 0.45, 0.60, 0.75 and 0.90 are the six values
    // between the ends, and the seventh step, 1.05, is held at 1.
    EXPECT_FLOAT_EQ(*firstVisible, 0.15f);
    EXPECT_EQ(std::count_if(fade.begin(), fade.end(), [](float a) { return a > 0.0f && a < 1.0f; }), 6)
        << "about seven frames of fading at 60 frames a second";
    EXPECT_FLOAT_EQ(data->messageWindow->frame.alpha, 1.0f);
    EXPECT_EQ(select->style & kWndStyleCursorHidden, 0u) << "the cursor shows once the fade runs";
    EXPECT_STREQ(data->messageWindow->mainItem.text, "Do you want to overwrite this saved data?");

    // Both answers are boxes of the same width over their rows.
    std::vector<Wnd*> boxes = windowsNamed("SimpleTextBoxWindow");
    // The list is in draw order, so its first two entries must be the answers and the third the
    // measure box.
    ASSERT_EQ(boxes.size(), 3u) << "two answers and the measure box";
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(std::find(boxes.begin(), boxes.begin() + 2, data->answers[i].box), boxes.begin() + 2)
            << "drawn right after the list";
    EXPECT_STREQ(textOf(data->answers[0].box), "OK");
    EXPECT_STREQ(textOf(data->answers[1].box), "CANCEL");
    // The measure box carries the longest label to find the width that label needs. Both answers
    // then take that width or the message's, whichever is larger, so they line up.
    EXPECT_STREQ(textOf(data->measureBox), "CANCEL") << "the longest label";
    EXPECT_FLOAT_EQ(data->answers[0].box->frame.w, data->answers[1].box->frame.w);
    EXPECT_FLOAT_EQ(data->answers[0].box->frame.w,
                    std::max(data->messageWindow->frame.w, data->measureBox->frame.w));
    EXPECT_LT(data->answers[0].box->frame.y, data->answers[1].box->frame.y);

    press(vxPadCancelMask);
    EXPECT_EQ(confirmOverwritePoll(), 1) << "cancel does not end the question";
    frame();
    press(0);
    EXPECT_EQ(confirmOverwritePoll(), 1);
    frame();
    // Only the selected row is drawn at full alpha; the other is at half.
    EXPECT_FLOAT_EQ(data->answers[1].box->frame.alpha, 1.0f) << "the selected row of a list that took input";
    EXPECT_FLOAT_EQ(data->answers[0].box->frame.alpha, 0.5f);

    // Emptied so that the comparison sees the sound of this decide alone.
    g_answerSounds.clear();
    press(vxPadDecideMask);
    EXPECT_EQ(confirmOverwritePoll(), 3);
    EXPECT_EQ(g_answerSounds, std::vector<std::int32_t>{2}) << "the cancel sound";
    press(0);
    // The result 3 is given once. The question counts as gone from the next poll on, with no frame
    // run in between.
    EXPECT_EQ(confirmOverwritePoll(), 0);
    // Gives the closing windows time to finish before the names are looked up.
    for (int f = 0; f < 20; ++f)
        frame();
    EXPECT_TRUE(windowsNamed("AnswerCheckWindow").empty());
    EXPECT_TRUE(windowsNamed("AnserCheckSelectWindow").empty());
    EXPECT_TRUE(windowsNamed("AnserCheckMessageWindow").empty());
    EXPECT_TRUE(windowsNamed("SimpleTextBoxWindow").empty());
}

TEST_F(AnswerCheck, DecidingOkReturnsTwoWithTheDecideSoundAndADecideWithAMoveIsIgnored)
{
    confirmOverwriteOpen();
    // Twelve frames take the question past its fade, so the list accepts the pad.
    for (int f = 0; f < 12; ++f) {
        confirmOverwritePoll();
        frame();
    }
    g_answerSounds.clear();
    // The question opens on CANCEL, so the move up selects OK. The decide pressed with it is
    // dropped, or it would have answered for a row the player had only just reached.
    press(kAnswerUp | vxPadDecideMask);
    EXPECT_EQ(confirmOverwritePoll(), 1) << "the cursor moved this frame";
    frame();
    EXPECT_EQ(g_answerSounds, std::vector<std::int32_t>{3}) << "the cursor sound";
    // A frame without buttons separates the two presses, and the second decide then counts for OK.
    press(0);
    confirmOverwritePoll();
    frame();
    g_answerSounds.clear();
    press(vxPadDecideMask);
    EXPECT_EQ(confirmOverwritePoll(), 2);
    EXPECT_EQ(g_answerSounds, std::vector<std::int32_t>{1}) << "the decide sound";
}

TEST_F(AnswerCheck, AnswerBoxesFollowTheRowsOnScreen)
{
    static const char* labels[] = {"First", "Second", "Third", "Fourth", "Fifth"};
    Wnd* frameWindow = answerCheckWindowCreate("Pick one", 480, 272, -9999, -9999, 0, 0);
    ASSERT_NE(frameWindow, nullptr);
    // The values 10 to 14 differ from the row numbers, so the result shows that the answer's own
    // value is returned.
    for (int i = 0; i < 5; ++i)
        answerCheckWindowAddSelect(frameWindow, labels[i], 10 + i);
    UI_AnswerCheckWindowData* data = dialog(frameWindow);
    std::int32_t value = 0;
    // Runs the dialog for three frames so that its list window is there to be changed.
    for (int f = 0; f < 3; ++f) {
        answerCheckWindowPoll(frameWindow, &value);
        frame();
    }
    ASSERT_NE(data->selectWindow, nullptr);
    // Fewer rows than answers force the list to scroll, which is what makes boxes come and go.
    data->selectWindow->list.rowsToShow = 3; // a list that shows three rows at a time
    wndRefresh(data->selectWindow);
    // An answer whose row is scrolled out of view has no box, so the labels found are those on
    // screen, in the order of the answers.
    auto shownLabels = [&] {
        std::vector<std::string> shown;
        for (std::uint32_t i = 0; i < data->answerCount; ++i)
            if (data->answers[i].box != nullptr)
                shown.push_back(textOf(data->answers[i].box));
        return shown;
    };
    for (int f = 0; f < 12; ++f) {
        answerCheckWindowPoll(frameWindow, &value);
        frame();
    }
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"First", "Second", "Third"}));
    // Four presses of a key, each followed by a frame without it.
    auto tapFourTimes = [&](std::uint32_t key) {
        for (int i = 0; i < 4; ++i) {
            // The frame without the key makes the next press a new one, so four taps move exactly
            // four rows.
            for (std::uint32_t buttons : {key, 0u}) {
                press(buttons);
                answerCheckWindowPoll(frameWindow, &value);
                frame();
            }
        }
    };
    tapFourTimes(kAnswerDown);
    // Four steps down from the first answer reach the fifth. With three rows showing, the top row
    // is then 5 - 3 = 2, counted from 0.
    EXPECT_EQ(data->selectWindow->list.topRow, 2);
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"Third", "Fourth", "Fifth"}));
    press(vxPadDecideMask);
    // The poll returns true on the decide and writes the value of the fifth answer, 10 + 4.
    EXPECT_TRUE(answerCheckWindowPoll(frameWindow, &value));
    EXPECT_EQ(value, 14);
    press(0);
    frame();
    // Four steps back up reach the first answer again, so the boxes of the first two, gone while
    // they were out of view, are needed once more.
    tapFourTimes(kAnswerUp);
    EXPECT_EQ(shownLabels(), (std::vector<std::string>{"First", "Second", "Third"})) << "made again when they return";

    // With the five already there, eight more would make 13; those beyond the tenth are dropped.
    for (int i = 0; i < 8; ++i)
        answerCheckWindowAddSelect(frameWindow, "More", 0);
    EXPECT_EQ(data->answerCount, 10u) << "at most ten answers";
    wndClose(frameWindow);
    for (int f = 0; f < 20; ++f)
        frame();
    EXPECT_TRUE(windowsNamed("SimpleTextBoxWindow").empty());
    EXPECT_FALSE(answerCheckWindowPoll(frameWindow, &value)) << "closed: its record is gone";
}

TEST_F(AnswerCheck, LabelsWrittenForTheFormatterShowTheirPercentOnce)
{
    // Both spellings occur in one message: the doubled sign becomes one and the single sign is
    // left alone.
    Wnd* frameWindow = answerCheckWindowCreate("Rate 50%% or 50%?", 480, 272, -9999, -9999, 0, 0);
    answerCheckWindowAddSelect(frameWindow, "100%", 1);
    answerCheckWindowAddSelect(frameWindow, "100%%", 2);
    std::int32_t value = 0;
    // Answer boxes are made while the dialog runs, so a few frames pass before they are looked up.
    for (int f = 0; f < 6; ++f) {
        answerCheckWindowPoll(frameWindow, &value);
        frame();
    }
    UI_AnswerCheckWindowData* data = dialog(frameWindow);
    EXPECT_STREQ(data->message, "Rate 50% or 50%?");
    ASSERT_NE(data->answers[0].box, nullptr);
    ASSERT_NE(data->answers[1].box, nullptr);
    // The labels "100%" and "100%%" end up the same on screen, which shows that the pair is not
    // reduced twice and the single sign is not lost on its way through the dialog to the box.
    EXPECT_STREQ(textOf(data->answers[0].box), "100%");
    EXPECT_STREQ(textOf(data->answers[1].box), "100%");
    wndClose(frameWindow);
}

} // namespace
