// The program's one text-entry object. The system text box starts an entry
// with begin, opens text input on the application window and redraws itself
// each frame from the markup text; while the entry is open the window
// procedure hands it the character, key and composition messages. Text is
// UTF-16 throughout. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// What the caller gives to begin.
struct ImeTextInputBegin {
    std::int32_t maximumLength = 0; // characters
    std::int32_t secondWord = 0;
    const char16_t* prompt = nullptr;
    const char16_t* initialText = nullptr;
    std::int32_t filterMode = 0; // 0 printable, 1 ASCII digits and letters, 2 ASCII digits, other: nothing
};

// Flags of a composition change: which parts of the composition changed.
constexpr std::uint32_t kImeCompositionString = 0x0008;
constexpr std::uint32_t kImeCompositionCursor = 0x0080;
constexpr std::uint32_t kImeResultString = 0x0800;

// Virtual keys the entry handles.
constexpr int kImeKeyEnd = 0x23;
constexpr int kImeKeyHome = 0x24;
constexpr int kImeKeyLeft = 0x25;
constexpr int kImeKeyRight = 0x27;
constexpr int kImeKeyDelete = 0x2E;

class ImeTextInput {
public:
    // Starts an entry with the record's limits and initial text; false for a
    // null record.
    bool begin(const ImeTextInputBegin* record);
    // Turns text input on for the window; false when already open, for a null
    // window, or when the input method cannot be opened.
    bool open(void* window);
    bool isOpen() const { return open_ != 0; }
    // The caret: the text cursor plus the cursor inside the composition.
    std::int32_t getCursor() const { return cursor_ + compositionCursor_; }
    std::u16string getText() const { return text_; }
    std::u16string getInitialText() const { return initialText_; }
    // The text with the composition in colour, '#' doubled so the window
    // system draws it literally.
    std::u16string getMarkupText() const;

    // Handlers for the window procedure.
    bool onChar(char16_t character);
    bool onKeyDown(int virtualKey);
    void onStartComposition();
    bool onComposition(std::uint32_t flags);
    void onEndComposition();

    const std::u16string& prompt() const { return prompt_; }
    std::int32_t maximumLength() const { return maximumLength_; }
    bool composing() const { return composing_ != 0; }
    const std::u16string& composition() const { return composition_; }

private:
    bool accepts(char16_t character) const;
    void clampCursor();

    std::int32_t maximumLength_ = 0;
    std::int32_t secondWord_ = 0;
    std::u16string text_;
    std::u16string composition_;
    std::uint8_t work_[1024] = {};
    std::u16string prompt_;      // 511 characters at most
    std::u16string initialText_; // 511 characters at most
    std::int32_t filterMode_ = 0;
    std::uint8_t open_ = 0;
    void* window_ = nullptr;
    std::int32_t cursor_ = 0;
    std::int32_t compositionCursor_ = 0;
    std::int32_t composing_ = 0;
};

// The one text-entry object, made on first use.
ImeTextInput* imeGetInstance();

// The input method's state as the last text events left it: what a
// composition change reads.
struct ImeContext {
    std::u16string composition;
    std::int32_t compositionCursor = 0;
    std::u16string result;
};
ImeContext& imeGetContext();

// The window procedure's part: drains the platform's key and text events and,
// while the entry is open, turns them into the handlers' messages (a
// composition starts, changes, commits and ends; Backspace and Return arrive
// as characters, the caret keys as key presses). Closed, they are dropped.
void imeProcessEvents();
