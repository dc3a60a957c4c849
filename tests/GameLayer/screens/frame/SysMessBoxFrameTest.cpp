// The card layer's message box in the real frame loop of the booted game:
// the slide-in before its buttons appear, answers by decide, by left and
// right and by a click, and the text entry with injected text: accept
// copies what was entered, cancel brings back the initial text.
#include "BootedGame.h"

#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "ApplicationLayer/Win32/Ime/ImeTextInput.h"
#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/cards/SysMessBox.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndSystem.h"

using namespace bootedgame;

namespace {

std::vector<std::int32_t> g_boxSounds;

class SysMessBoxFrame : public BootedGameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        ASSERT_TRUE(sysMessBoxClear(&box));
        wndSetSoundFunc([](std::int32_t id, std::int32_t) { g_boxSounds.push_back(id); });
        frames(2); // every key up
        g_boxSounds.clear();
    }
    void TearDown() override
    {
        sysMessBoxClose(&box);
        wndSetSoundFunc(gameUiSoundFunc);
        frames(10);
    }

    // A frame as the program's loop runs it: the window procedure's turn
    // also hands keys and text to the text entry.
    static void frame()
    {
        BootedGameTest::frame();
        imeProcessEvents();
    }
    // Frames with a poll each until the buttons are made; the slide's time
    // (in 60 Hz frames, however fast the machine runs) when they appeared,
    // or -1. Every earlier frame's time is kept.
    int slideTimeAtButtons()
    {
        for (int n = 1; n <= 120; ++n) {
            frame();
            answers.push_back(sysMessBoxPoll(&box));
            if ((box.flags & kSysMessButtonsMade) != 0)
                return wndGetAnimTime(box.window);
            timesWithoutButtons.push_back(wndGetAnimTime(box.window));
        }
        return -1;
    }
    // The keys down for a frame and up for one, polling after each.
    std::int32_t pollPressing(std::initializer_list<int> usages)
    {
        for (int usage : usages)
            platform::injectKey(usage, true);
        frame();
        std::int32_t answer = sysMessBoxPoll(&box);
        for (int usage : usages)
            platform::injectKey(usage, false);
        frame();
        return answer != 0 ? answer : sysMessBoxPoll(&box);
    }
    // A left click at the centre of a button, polling after each frame with
    // the given poll.
    template <typename Poll>
    std::int32_t clickButton(int slot, Poll poll)
    {
        const SysBtnWin& b = box.buttons[slot];
        int wx = 0, wy = 0;
        toWindow(layoutToScreenX(static_cast<float>(b.x + b.w / 2)), layoutToScreenY(static_cast<float>(b.y + b.h / 2)),
                 &wx, &wy);
        platform::injectMouseInWindow(true);
        platform::injectMouseMotion(wx, wy, 1, 1);
        frame();
        platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
        frame();
        std::int32_t answer = poll();
        pressedAt[0] = mouseStateGet().x, pressedAt[1] = mouseStateGet().y;
        platform::injectMouseButton(platform::kMouseLeft, false, wx, wy);
        frame();
        return answer;
    }

    SysMessBox box{};
    std::vector<std::int32_t> answers;
    std::vector<std::int32_t> timesWithoutButtons;
    float pressedAt[2] = {};
};

} // namespace

TEST_F(SysMessBoxFrame, ButtonsAppearAfterTheSlideAndAnswerDecideAndLeftRight)
{
    sysMessBoxSetButton(&box, 0, 1);
    sysMessBoxSetButton(&box, 1, 2);
    EXPECT_EQ(box.selected, 1) << "the last slot set";
    sysMessBoxOpen(&box, "Keep this deck?", 30.0f, 0);
    ASSERT_NE(box.window, nullptr);
    EXPECT_STREQ(wndGetName(box.window), "sys_mess_box");

    // Decide while it slides in answers nothing: there are no buttons yet.
    platform::injectKey(kUsageReturn, true);
    const int slide = slideTimeAtButtons();
    platform::injectKey(kUsageReturn, false);
    ASSERT_GE(slide, 8) << "the slide takes 8 frames";
    EXPECT_FALSE(timesWithoutButtons.empty()) << "not at once";
    EXPECT_EQ(answers, std::vector<std::int32_t>(answers.size(), 0));
    ASSERT_NE(box.buttons[0].window, nullptr);
    ASSERT_NE(box.buttons[1].window, nullptr);
    EXPECT_EQ(box.buttons[0].x - box.buttons[1].x, static_cast<int>(wndGetContentWidth(box.window)) - 160)
        << "slot 0 at the right, slot 1 at the left";
    EXPECT_EQ(box.buttons[0].y, box.buttons[1].y);
    EXPECT_NE(box.buttons[1].flags & kSysBtnFocused, 0u) << "the selected slot has the focus";
    EXPECT_EQ(box.buttons[0].flags & kSysBtnFocused, 0u);
    frame();

    // Left or right hands the focus to the other button, with the cursor sound.
    EXPECT_EQ(pollPressing({kUsageRight}), 0);
    EXPECT_EQ(box.selected, 0);
    EXPECT_NE(box.buttons[0].flags & kSysBtnFocused, 0u);
    EXPECT_EQ(box.buttons[1].flags & kSysBtnFocused, 0u);
    EXPECT_EQ(g_boxSounds, std::vector<std::int32_t>{3});
    EXPECT_EQ(pollPressing({kUsageLeft}), 0);
    EXPECT_EQ(box.selected, 1);
    EXPECT_EQ(pollPressing({kUsageReturn}), 2) << "decide answers the selected button's kind";

    // Closing: the buttons go at once.
    sysMessBoxClose(&box);
    EXPECT_EQ(box.window, nullptr);
    EXPECT_EQ(box.buttons[0].window, nullptr);
    EXPECT_EQ(box.buttons[1].window, nullptr);
}

TEST_F(SysMessBoxFrame, OneButtonAnswersAClickAndIgnoresLeftRight)
{
    sysMessBoxSetButton(&box, 0, 4);
    sysMessBoxOpen(&box, "Saved.", 30.0f, 0);
    ASSERT_GE(slideTimeAtButtons(), 8);
    frame();
    EXPECT_EQ(pollPressing({kUsageLeft}), 0);
    EXPECT_EQ(box.selected, 0);
    EXPECT_TRUE(g_boxSounds.empty()) << "one button: left and right do nothing";
    EXPECT_EQ(clickButton(0, [this] { return sysMessBoxPoll(&box); }), 4);

    // Show replaces it by a plain message at once, without buttons.
    sysMessBoxShow(&box, "Please wait", 30.0f);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.buttons[0].window, nullptr);
    EXPECT_EQ(box.slotFlags[0], 0u);
    EXPECT_EQ(box.window->anim, nullptr);
    frame();
    EXPECT_EQ(pollPressing({kUsageReturn}), 0);
}

TEST_F(SysMessBoxFrame, TextEntryAcceptCopiesTheTextAndCancelRestoresTheInitialText)
{
    struct Case {
        const char* what;
        int slot;          // the button clicked
        const char* typed; // committed through the input method
        const char* result;
    };
    const Case cases[] = {
        {"accept", 0, "AB", "Deck1AB"},
        {"cancel", 1, "XY", "Deck1"},
        {"accept up to the length", 0, "ABC", "Deck1ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sysMessBoxClear(&box));
        sysMessBoxSetMaxLength(&box, 8);
        sysMessBoxSetTitle(&box, "Deck name");
        sysMessBoxSetInitialText(&box, "Deck1");
        ASSERT_TRUE(sysMessBoxTextInput(&box, 0));
        EXPECT_NE(box.flags & kSysMessTextEntry, 0u);
        EXPECT_EQ(std::u16string(box.keyboardBuffer), u"Deck1");
        EXPECT_STREQ(box.entryText, "Deck1");
        for (int n = 0; n < 60 && (box.flags & kSysMessButtonsMade) == 0; ++n) {
            frame();
            EXPECT_EQ(sysMessBoxTextInputPoll(&box), 1);
        }
        ASSERT_NE(box.buttons[0].window, nullptr);
        EXPECT_EQ(box.buttons[0].flags & kSysBtnFocused, 0u) << "no focus in text entry";

        // A composition shows in the window before it is committed.
        platform::injectTextEditing("zz", 2);
        frame();
        EXPECT_EQ(sysMessBoxTextInputPoll(&box), 1);
        EXPECT_NE(std::string(box.entryText).find("zz"), std::string::npos) << box.entryText;
        platform::injectTextEditing("", 0);
        platform::injectTextInput(c.typed);
        frame();
        EXPECT_EQ(sysMessBoxTextInputPoll(&box), 1);
        EXPECT_EQ(pollPressing({kUsageReturn}), 0) << "decide does not end an entry";
        EXPECT_EQ(sysMessBoxTextInputPoll(&box), 1);

        EXPECT_EQ(clickButton(c.slot, [this] { return sysMessBoxTextInputPoll(&box); }), 0)
            << "pointer " << pressedAt[0] << "," << pressedAt[1] << " button " << box.buttons[c.slot].x << ","
            << box.buttons[c.slot].y << " touch " << box.buttons[c.slot].touchId;
        char out[64] = "untouched";
        EXPECT_FALSE(sysMessBoxTextInputEnd(&box, out, sizeof out));
        EXPECT_STREQ(out, c.result);
        EXPECT_EQ(box.keyboardBuffer, nullptr);
        EXPECT_EQ(box.window, nullptr);
        frames(10);
    }
}

TEST_F(SysMessBoxFrame, ARefusedEntryLeavesNothingOpen)
{
    // A box that shows a message cannot take the entry.
    sysMessBoxShow(&box, "Busy", 30.0f);
    Wnd* shown = box.window;
    sysMessBoxSetMaxLength(&box, 8);
    EXPECT_FALSE(sysMessBoxTextInput(&box, 0));
    EXPECT_EQ(box.keyboardBuffer, nullptr);
    EXPECT_EQ(box.window, shown) << "the message stays";
    sysMessBoxClose(&box);

    // An empty entry ends as empty.
    ASSERT_TRUE(sysMessBoxClear(&box));
    sysMessBoxSetMaxLength(&box, 4);
    ASSERT_TRUE(sysMessBoxTextInput(&box, 0));
    char out[8] = "x";
    EXPECT_TRUE(sysMessBoxTextInputEnd(&box, out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_EQ(box.window, nullptr);
}
