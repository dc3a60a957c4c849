/*
 * Checks a text entry that edits UTF-16 text at a cursor and shows an unfinished composition
 * inside it. Most tests call the entry's handlers directly; the last one injects platform events,
 * which pumpEvents collects and imeProcessEvents hands to the shared instance while it is open.
 * Composition text travels through the shared imeGetContext(), so it has to be stored there before
 * onComposition is told which parts changed.
 */
#include <gtest/gtest.h>

#include "ApplicationLayer/Win32/Ime/ImeTextInput.h"
#include "Platform/Events.h"
#include "Platform/InputInjection.h"
#include "Platform/Window.h"

namespace {

class ImeTextInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(platform::videoInit()); }

    void SetUp() override
    {
        // Pump first, so that events still waiting in the platform queue are there for
        // imeProcessEvents to use up.
        platform::pumpEvents();
        imeProcessEvents(); // nothing left over from another test
    }

    ImeTextInput begin(const char16_t* initial, int maximum, int filter)
    {
        ImeTextInput entry;
        ImeTextInputBegin record;
        record.maximumLength = maximum;
        record.prompt = u"Name?";
        record.initialText = initial;
        record.filterMode = filter;
        // EXPECT, because a gtest ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(entry.begin(&record));
        return entry;
    }

    // Feeds a composition as the input method would, then its commit.
    void compose(ImeTextInput& entry, const std::u16string& composition, const std::u16string& result)
    {
        entry.onStartComposition();
        // The handler receives only flags, so each string is put in the context before the call
        // that announces it. The result replaces the composition in a second call, and the end
        // notice comes last.
        imeGetContext().composition = composition;
        imeGetContext().compositionCursor = static_cast<std::int32_t>(composition.size());
        entry.onComposition(kImeCompositionString | kImeCompositionCursor);
        imeGetContext().result = result;
        entry.onComposition(kImeResultString);
        entry.onEndComposition();
    }
};

} // namespace

TEST_F(ImeTextInputTest, BeginStartsFromTheInitialText)
{
    ImeTextInput entry = begin(u"abc", 8, 0);
    EXPECT_EQ(entry.getText(), u"abc");
    EXPECT_EQ(entry.getInitialText(), u"abc");
    EXPECT_EQ(entry.getCursor(), 3);
    EXPECT_FALSE(entry.isOpen());
    EXPECT_FALSE(entry.begin(nullptr));

    std::u16string longText(600, u'x');
    ImeTextInput limited = begin(longText.c_str(), 1000, 0);
    // The entry has its own ceiling of 511 characters, which wins over the requested 1000.
    EXPECT_EQ(limited.getText().size(), 511u);
}

TEST_F(ImeTextInputTest, CharactersAndKeysEditAtTheCursor)
{
    ImeTextInput entry = begin(u"", 4, 0);
    EXPECT_TRUE(entry.onChar(8)); // Backspace at 0: handled, nothing changes
    // True means the character was handled, not that text changed: Enter adds nothing.
    EXPECT_TRUE(entry.onChar(13));
    EXPECT_EQ(entry.getText(), u"");
    for (char16_t c : std::u16string(u"abcd")) {
        EXPECT_TRUE(entry.onChar(c));
    }
    EXPECT_FALSE(entry.onChar(u'e')); // full
    EXPECT_FALSE(entry.onChar(31));
    EXPECT_TRUE(entry.onKeyDown(kImeKeyHome));
    EXPECT_TRUE(entry.onKeyDown(kImeKeyLeft)); // stays at 0
    EXPECT_EQ(entry.getCursor(), 0);
    // From "abcd" with the cursor at 0, Delete removes a, Right moves past b, and Backspace
    // removes b, leaving "cd".
    EXPECT_TRUE(entry.onKeyDown(kImeKeyDelete));
    EXPECT_TRUE(entry.onKeyDown(kImeKeyRight));
    EXPECT_TRUE(entry.onChar(8));
    EXPECT_EQ(entry.getText(), u"cd");
    EXPECT_TRUE(entry.onKeyDown(kImeKeyEnd));
    EXPECT_TRUE(entry.onKeyDown(kImeKeyRight));
    EXPECT_EQ(entry.getCursor(), 2);
    // 0x41 is the letter A, not an editing key; letters go in through onChar.
    EXPECT_FALSE(entry.onKeyDown(0x41));
}

TEST_F(ImeTextInputTest, FiltersDecideWhichCharactersGoIn)
{
    struct Case {
        int filter;
        char16_t character;
        bool accepted;
    };
    // Filter 1 takes Z and 5 but refuses the full-width A (U+FF21), so being a letter is not
    // enough. Filter 0 still refuses the control character 127.
    const Case cases[] = {
        {0, u'#', true}, {0, 127, false}, {0, u'\u3042', true}, {1, u'Z', true}, {1, u'5', true},
        {1, u'-', false}, {1, u'\uFF21', false}, {2, u'7', true}, {2, u'a', false}, {3, u'1', false},
    };
    for (const Case& c : cases) {
        ImeTextInput entry = begin(u"", 10, c.filter);
        EXPECT_EQ(entry.onChar(c.character), c.accepted) << c.filter << " " << int(c.character);
    }
}

TEST_F(ImeTextInputTest, CommittedStringsGoInWholeOrNotAtAll)
{
    ImeTextInput digits = begin(u"12", 10, 2);
    compose(digits, u"3a4", u"3a4");
    EXPECT_EQ(digits.getText(), u"12"); // one letter rejects the whole string
    // The same entry is used again, so a refused commit must leave nothing behind that spoils the
    // next one.
    compose(digits, u"34", u"34");
    EXPECT_EQ(digits.getText(), u"1234");

    ImeTextInput full = begin(u"abcdefg", 8, 0);
    compose(full, u"\u304b\u306a", u"\u304b\u306a");
    EXPECT_EQ(full.getText(), u"abcdefg"); // 7 + 2 > 8
    compose(full, u"\u304b", u"\u304b");
    EXPECT_EQ(full.getText(), u"abcdefg\u304b");
    EXPECT_EQ(full.getCursor(), 8);
}

TEST_F(ImeTextInputTest, MarkupColoursTheCompositionAndDoublesHashes)
{
    ImeTextInput entry = begin(u"a#b", 20, 0);
    // Moves the cursor from 3 to 2, between # and b, so the composition lands in the middle of the
    // text.
    EXPECT_TRUE(entry.onKeyDown(kImeKeyLeft));
    EXPECT_EQ(entry.getMarkupText(), u"a##b");
    entry.onStartComposition();
    imeGetContext().composition = u"#\u304b";
    imeGetContext().compositionCursor = 1;
    entry.onComposition(kImeCompositionString | kImeCompositionCursor);
    // The text cursor 2 plus the composition cursor 1; doubled hashes and colour tags exist only
    // in the markup and do not count.
    EXPECT_EQ(entry.getCursor(), 3);
    // Reads as a, ## for the typed hash, the colour tag, ## and the kana of the composition, the
    // closing tag, then b. Doubling keeps a typed hash from being read as the start of a tag.
    EXPECT_EQ(entry.getMarkupText(),
              u"a###FontColorD[1.000000,0.300000,0.300000]##\u304b#FontColorBb");
    // Ending without a result string drops the composition and leaves the text as it was.
    entry.onEndComposition();
    EXPECT_EQ(entry.getMarkupText(), u"a##b");
}

TEST_F(ImeTextInputTest, TextEventsReachTheOpenEntryOnly)
{
    // Has to be the shared instance, since imeProcessEvents takes no entry and a local one would
    // receive nothing.
    ImeTextInput& entry = *imeGetInstance();
    ImeTextInputBegin record;
    record.maximumLength = 16;
    record.initialText = u"x";
    ASSERT_TRUE(entry.begin(&record));

    // Closed: events are dropped.
    platform::injectTextInput("q");
    platform::pumpEvents();
    imeProcessEvents();
    EXPECT_EQ(entry.getText(), u"x");

    int window = 0;
    EXPECT_FALSE(entry.open(nullptr));
    ASSERT_TRUE(entry.open(&window));
    EXPECT_FALSE(entry.open(&window)); // already open

    platform::injectTextInput("ab");         // typed text without a composition
    platform::injectTextEditing("\xE3\x81\x8B", 1); // composing か
    platform::pumpEvents();
    imeProcessEvents();
    // The q sent while closed is absent, so it was dropped rather than saved up for open().
    EXPECT_EQ(entry.getText(), u"xab");
    EXPECT_TRUE(entry.composing());
    // Three committed characters plus one in the composition.
    EXPECT_EQ(entry.getCursor(), 4);
    EXPECT_EQ(entry.getMarkupText(), u"xab#FontColorD[1.000000,0.300000,0.300000]\u304b#FontColorB");

    // The three UTF-8 bytes become one UTF-16 unit, U+304B. The empty editing event after it
    // clears the composition.
    platform::injectTextInput("\xE3\x81\x8B"); // commit
    platform::injectTextEditing("", 0);
    platform::pumpEvents();
    imeProcessEvents();
    EXPECT_FALSE(entry.composing());
    EXPECT_EQ(entry.getText(), u"xab\u304b");

    // Backspace and the caret keys arrive as key presses.
    platform::injectKey(80, true); // left arrow
    platform::injectKey(80, false);
    platform::injectKey(42, true); // backspace
    platform::pumpEvents();
    imeProcessEvents();
    // Left moves the cursor from 4 to 3, in front of the kana, and Backspace then removes b.
    EXPECT_EQ(entry.getText(), u"xa\u304b");
    EXPECT_EQ(entry.getCursor(), 2);
    platform::injectKey(42, false);

    // A letter and a Backspace in the same frame apply in the order typed.
    platform::injectTextInput("z");
    platform::injectKey(42, true);
    platform::injectKey(42, false);
    platform::injectKey(42, true);
    platform::injectTextInput("y");
    platform::pumpEvents();
    imeProcessEvents();
    // From "xa" and the cursor at 2: z goes in, the first Backspace removes it, the second removes
    // a, then y goes in. Handling all text before all keys would give a different result.
    EXPECT_EQ(entry.getText(), u"xy\u304b");
    // Sends the release through as well, so the key does not stay down for a later test.
    platform::injectKey(42, false);
    platform::pumpEvents();
    imeProcessEvents();
}
