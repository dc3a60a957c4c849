/*
 * Edits a text entry from the platform's key and text events and renders it as markup for drawing.
 * imeProcessEvents merges the two event queues by sequence number, and handleKey and handleText
 * turn each event into handler calls on the single ImeTextInput. Composition strings and results
 * travel through the shared ImeContext, which has to be filled before onComposition is called with
 * the matching flags. begin resets the entry and leaves it closed, so open must follow before
 * events take effect.
 */
#include "ApplicationLayer/Win32/Ime/ImeTextInput.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Platform/CodePage.h"
#include "Platform/Events.h"
#include "Platform/KeyCodeTable.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/KeyCodes.h"

namespace {

constexpr std::size_t kTextFieldLimit = 511; // 512 characters with the terminator

// Null gives an empty string; longer text is cut to its first 511 UTF-16 units.
std::u16string copyLimited(const char16_t* text)
{
    std::u16string out;
    if (!text)
        return out;
    for (std::size_t i = 0; text[i] != 0 && i < kTextFieldLimit; ++i)
        out.push_back(text[i]);
    return out;
}

// Copies the half-open range from begin to end, so "a#b" comes out as "a##b".
void appendEscaped(std::u16string& out, const std::u16string& part, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i) {
        out.push_back(part[i]);
        if (part[i] == u'#')
            out.push_back(u'#');
    }
}

void appendAscii(std::u16string& out, const char* text)
{
    // The step through unsigned char keeps a byte above 127 from being sign-extended into a wrong
    // 16-bit unit.
    for (; *text; ++text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

} // namespace

bool ImeTextInput::begin(const ImeTextInputBegin* record)
{
    // Tested before any field changes, so a null record leaves the previous entry as it was.
    if (!record)
        return false;
    maximumLength_ = record->maximumLength;
    secondWord_ = record->secondWord;
    filterMode_ = record->filterMode;
    open_ = 0;
    std::memset(work_, 0, sizeof work_);
    prompt_ = copyLimited(record->prompt);
    initialText_ = copyLimited(record->initialText);
    // The initial text skips the filter and the maximum length; both are applied only to later
    // input.
    text_ = initialText_;
    composition_.clear();
    cursor_ = static_cast<std::int32_t>(text_.size());
    compositionCursor_ = 0;
    composing_ = 0;
    return true;
}

bool ImeTextInput::open(void* window)
{
    if (open_ || !window)
        return false;
    // The start call's effect is read back through textInputActive. On failure open_ stays 0, so
    // open can be tried again.
    platform::textInputStart();
    if (!platform::textInputActive())
        return false;
    window_ = window;
    open_ = 1;
    return true;
}

bool ImeTextInput::accepts(char16_t c) const
{
    // Judges one UTF-16 unit at a time; an unknown mode refuses everything.
    switch (filterMode_) {
    case 0:
        return c > 31 && c != 127;
    case 1:
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    case 2:
        return c >= u'0' && c <= u'9';
    default:
        return false;
    }
}

// Restores 0 <= cursor_ <= length. The inserts in onChar and onComposition rely on it, because a
// string insert past the end throws.
void ImeTextInput::clampCursor()
{
    const auto length = static_cast<std::int32_t>(text_.size());
    if (cursor_ < 0)
        cursor_ = 0;
    if (cursor_ > length)
        cursor_ = length;
}

bool ImeTextInput::onChar(char16_t character)
{
    if (character == 13)
        return true; // Return ends nothing here: the text box decides on its own keys
    if (character == 8) {
        // At the start of the text there is nothing to remove, yet the key still counts as
        // handled.
        if (cursor_ > 0) {
            --cursor_;
            text_.erase(static_cast<std::size_t>(cursor_), 1);
            composition_.clear();
        }
        return true;
    }
    // Backspace and Return were dealt with above, so neither the filter nor a full text can block
    // them. A maximum of 0 refuses every other character.
    if (!accepts(character) || static_cast<std::int64_t>(text_.size()) >= maximumLength_)
        return false;
    text_.insert(static_cast<std::size_t>(cursor_), 1, character);
    composition_.clear();
    ++cursor_;
    return true;
}

bool ImeTextInput::onKeyDown(int virtualKey)
{
    switch (virtualKey) {
    case kImeKeyEnd:
        cursor_ = static_cast<std::int32_t>(text_.size());
        break;
    case kImeKeyHome:
        cursor_ = 0;
        break;
    case kImeKeyLeft:
        // May step to -1 here; clampCursor below brings it back to 0.
        --cursor_;
        break;
    case kImeKeyRight:
        ++cursor_;
        break;
    case kImeKeyDelete:
        // With the cursor at the end there is no unit to its right. Otherwise the text shrinks and
        // the cursor keeps its place.
        if (static_cast<std::size_t>(cursor_) < text_.size())
            text_.erase(static_cast<std::size_t>(cursor_), 1);
        composition_.clear();
        break;
    default:
        return false;
    }
    clampCursor();
    return true;
}

void ImeTextInput::onStartComposition()
{
    composing_ = 1;
    composition_.clear();
    compositionCursor_ = 0;
}

void ImeTextInput::onEndComposition()
{
    composing_ = 0;
    composition_.clear();
    compositionCursor_ = 0;
}

bool ImeTextInput::onComposition(std::uint32_t flags)
{
    if (!platform::textInputActive())
        return false;
    const ImeContext& context = imeGetContext();
    // The flags choose which parts of the shared context are read; the others keep their earlier
    // values.
    if (flags & kImeCompositionString)
        composition_ = context.composition;
    if (flags & kImeCompositionCursor)
        compositionCursor_ = context.compositionCursor;
    if (flags & kImeResultString) {
        const std::u16string& result = context.result;
        // A result goes in whole or not at all: with a maximum of 8, a text of 6 and a result of
        // 3, 6 + 3 = 9 is too long and nothing is inserted.
        bool fits = static_cast<std::int64_t>(maximumLength_) >=
                    static_cast<std::int64_t>(text_.size()) + static_cast<std::int64_t>(result.size());
        for (char16_t c : result)
            fits = fits && accepts(c);
        if (fits) {
            text_.insert(static_cast<std::size_t>(cursor_), result);
            cursor_ += static_cast<std::int32_t>(result.size());
        }
        // The composition is over even when its result was refused, so the coloured part
        // disappears either way.
        composition_.clear();
        compositionCursor_ = 0;
    }
    return true;
}

std::u16string ImeTextInput::getMarkupText() const
{
    // The composition is drawn at the cursor, so the text is split there: "ab" with cursor 1 and
    // composition "x" gives "a", the coloured "x", then "b".
    const std::size_t cursor = static_cast<std::size_t>(cursor_) <= text_.size() ? static_cast<std::size_t>(cursor_)
                                                                                  : text_.size();
    std::u16string out;
    appendEscaped(out, text_, 0, cursor);
    if (!composition_.empty()) {
        char colour[64];
        // The colour tag itself bypasses the escaping, since its single '#' must stay a command.
        std::snprintf(colour, sizeof colour, "#FontColorD[%f,%f,%f]", 1.0, 0.3, 0.3);
        appendAscii(out, colour);
        appendEscaped(out, composition_, 0, composition_.size());
        appendAscii(out, "#FontColorB");
    }
    appendEscaped(out, text_, cursor, text_.size());
    return out;
}

ImeTextInput* imeGetInstance()
{
    static ImeTextInput instance;
    return &instance;
}

ImeContext& imeGetContext()
{
    static ImeContext context;
    return context;
}

namespace {

void handleText(ImeTextInput& entry, const platform::TextEvent& event)
{
    ImeContext& context = imeGetContext();
    const std::u16string text = platform::utf8ToUtf16Lossy(event.text);
    if (event.kind == platform::TextEvent::Kind::Editing) {
        // An empty editing text means the composition was cancelled or emptied, so it is closed
        // without a result.
        if (text.empty()) {
            if (entry.composing())
                entry.onEndComposition();
            return;
        }
        // Must run before the new string is passed on, because starting a composition clears it.
        if (!entry.composing())
            entry.onStartComposition();
        context.composition = text;
        context.compositionCursor = event.cursor;
        entry.onComposition(kImeCompositionString | kImeCompositionCursor);
        return;
    }
    // Committed text: what the input method composed arrives as one result,
    // accepted or dropped whole; a single typed character is a character.
    if (entry.composing() || text.size() > 1) {
        // A character made of two UTF-16 units also takes this path, so the length limit cannot
        // split it.
        context.result = text;
        entry.onComposition(kImeResultString);
        // The context outlives this event; clearing the result keeps it from being inserted again
        // later.
        context.result.clear();
        if (entry.composing())
            entry.onEndComposition();
        return;
    }
    if (!text.empty())
        entry.onChar(text[0]);
}

void handleKey(ImeTextInput& entry, const platform::KeyEvent& event)
{
    // While composing the input method owns the keys.
    if (!event.down || entry.composing())
        return;
    switch (platform::keyCodeFromUsage(event.key)) {
    case keycode::kBackspace:
        entry.onChar(8);
        break;
    case keycode::kReturn:
    case keycode::kNumpadEnter:
        entry.onChar(13);
        break;
    case keycode::kEnd:
        entry.onKeyDown(kImeKeyEnd);
        break;
    case keycode::kHome:
        entry.onKeyDown(kImeKeyHome);
        break;
    case keycode::kLeft:
        entry.onKeyDown(kImeKeyLeft);
        break;
    case keycode::kRight:
        entry.onKeyDown(kImeKeyRight);
        break;
    case keycode::kDelete:
        entry.onKeyDown(kImeKeyDelete);
        break;
    default:
        break;
    }
}

} // namespace

void imeProcessEvents()
{
    // Keys and text come in two queues; take them back in arrival order (the
    // sequence numbers wrap, hence the signed difference).
    ImeTextInput& entry = *imeGetInstance();
    platform::KeyEvent key;
    platform::TextEvent text;
    bool haveKey = platform::takeKeyEvent(key);
    bool haveText = platform::takeTextEvent(text);
    while (haveKey || haveText) {
        // The difference survives a wrap: key 0xFFFFFFFF and text 1 give -2, so the key goes
        // first. On equal numbers the text goes first.
        const bool keyFirst =
            haveKey && (!haveText || static_cast<std::int32_t>(key.sequence - text.sequence) < 0);
        if (keyFirst) {
            if (entry.isOpen())
                handleKey(entry, key);
            // Only the queue just used is refilled; the other event is still waiting in its
            // variable.
            haveKey = platform::takeKeyEvent(key);
        } else {
            if (entry.isOpen())
                handleText(entry, text);
            haveText = platform::takeTextEvent(text);
        }
    }
}
