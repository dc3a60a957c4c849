/*
 * Ties one window, up to two button windows and the platform's text entry to a single SysMessBox
 * record. setUpWindow stores the record in the window, and sysMessBoxProc and sysMessBoxAnim fetch
 * it from there to draw the panel and, once the opening slide ends, to make the buttons. The owner
 * calls a poll function each frame, which reads those buttons and, outside text entry, the pad.
 * Text entry runs on the same window and buttons but adds a heap buffer, which holds the result
 * from sysMessBoxTextInput until sysMessBoxTextInputEnd frees it.
 */
#include "GameLayer/cards/SysMessBox.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ApplicationLayer/Win32/Ime/ImeTextInput.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/system/database/DataBase.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::uint32_t kPadLeft = 0x4, kPadRight = 0x8;
constexpr std::uint32_t kBoxStyle = 0x400180;   // topmost, centred on x and y
constexpr std::uint32_t kEntryStyle = 0x40400180; // and a caret
constexpr std::uint32_t kShowStyle = 0x1E0;     // centred, sized to its text
constexpr std::int32_t kTextColor = 22;
constexpr std::int32_t kFontSlot = 1;
constexpr float kEntryFontHeight = 38.0f;
// sysMessBoxAnim scales time by 0.125, which is 1 / 8, so this value and that factor must change
// together.
constexpr float kSlideFrames = 8.0f;
constexpr int kKeyGuideDecide = 0;
constexpr int kKeyGuideLeftRight = 34;
constexpr int kCursorSound = 3;

// Null until setUpWindow has run, which is after wndCreate returns, so the procedure and the
// animation test for it.
SysMessBox* boxOf(Wnd* window) { return static_cast<SysMessBox*>(wndGetWork(window)); }

// The style comes from the window's value, not from the record: sysMessBoxClose resets panelStyle
// at once, while the closing slide still has to draw the old panel.
void drawPanel(Wnd* window, float xShift, float alpha)
{
    WndRect r{};
    wndGetContentRect(window, &r);
    sysDrawPanel(r.left + xShift, r.top, wndGetDrawZ(), r.right - r.left, r.bottom - r.top, 1.0f, alpha,
                 wndGetValue(window));
}

void drawCallback(Wnd* window, const SysMessBox& box)
{
    if (box.drawFn == nullptr)
        return;
    WndRect r{};
    wndGetContentRect(window, &r);
    box.drawFn(r.left, r.top, wndGetDrawZ(), r.right - r.left, r.bottom - r.top, box.user, box.extra);
}

// Counts buttons that exist as windows, 0 to 2. A slot that is only marked as used does not count,
// so the pad does nothing during the opening slide.
std::int32_t madeButtons(const SysMessBox& box)
{
    return static_cast<std::int32_t>((box.slotFlags[0] & kSysMessSlotMade) != 0) +
           static_cast<std::int32_t>((box.slotFlags[1] & kSysMessSlotMade) != 0);
}

// Turns used slots into button windows along the bottom edge of the content rectangle. With left
// 100 and width 480, slot 0 goes to x = 100 + 480 - 160 = 420 and slot 1 to x = 100; both sit 64
// above the bottom.
void makeButtons(SysMessBox& box)
{
    WndRect r{};
    wndGetContentRect(box.window, &r);
    const float w = r.right - r.left, h = r.bottom - r.top;
    for (int slot = 0; slot < 2; ++slot) {
        const std::int32_t kind = box.buttonKinds[slot];
        // A slot already made is skipped so its button is not created twice. A kind outside 1 to 6
        // leaves the slot unmade, so polling never tests it for a click.
        if ((box.slotFlags[slot] & kSysMessSlotUsed) == 0 || (box.slotFlags[slot] & kSysMessSlotMade) != 0 ||
            kind < 1 || kind > 6)
            continue;
        SysBtnWin& button = box.buttons[slot];
        sysBtnWinPreset(&button, kind);
        const float x = slot == 0 ? r.left + w - 160.0f : r.left;
        sysBtnWinSetPos(&button, static_cast<std::int32_t>(x), static_cast<std::int32_t>(r.top + h - 64.0f));
        sysBtnWinCreate(&button, slot, nullptr, kWndStyleTopmost, nullptr);
        sysBtnWinDrawAfter(&button, box.window);
        // The pad does not drive the buttons of a text entry, so focus is set up only for an
        // ordinary box.
        if ((box.flags & kSysMessTextEntry) == 0) {
            sysBtnWinSetNoFocusFrame(&button, false);
            sysBtnWinSetFocus(&button, slot == box.selected);
        }
        box.slotFlags[slot] |= kSysMessSlotMade;
    }
}

// Drops only the made bit. The used bit and the kind stay, so opening the box again brings back
// the same buttons unless the caller clears them.
void closeButtons(SysMessBox& box)
{
    for (int slot = 0; slot < 2; ++slot) {
        sysBtnWinClose(&box.buttons[slot]);
        box.slotFlags[slot] &= ~kSysMessSlotMade;
    }
}

// The window's text from the entry's marked-up text, in the game's code page.
void showEntryText(SysMessBox& box)
{
    ImeTextInput* ime = imeGetInstance();
    if (box.window == nullptr || ime == nullptr)
        return;
    const std::u16string markup = ime->getMarkupText();
    char text[sizeof box.entryText];
    // A failed conversion shows an empty line instead of a half-filled buffer.
    if (!dbConvUtf16ToCp932(text, sizeof text, markup.c_str(), markup.size() * sizeof(char16_t)))
        text[0] = '\0';
    // Laid out again only when it changed.
    if (std::strcmp(text, box.entryText) == 0 && box.window->mainItem.text == box.entryText)
        return;
    // The window keeps pointing at entryText, so the text is copied into the record; the local
    // array is gone after the return.
    std::memcpy(box.entryText, text, sizeof text);
    sysMessBoxSetText(&box, box.entryText);
}

// Copies at most the maximum length of text into the keyboard buffer.
void fillKeyboardBuffer(SysMessBox& box, const char16_t* text, std::size_t length)
{
    if (box.keyboardBuffer == nullptr)
        return;
    // Counts UTF-16 units and leaves room for the terminator: with a maximum of 10, a 14-unit text
    // keeps 10 and the zero goes to index 10, the last one allocated.
    const std::size_t keep = std::min(length, static_cast<std::size_t>(std::max(box.maxLength, 0)));
    std::memcpy(box.keyboardBuffer, text, keep * sizeof(char16_t));
    box.keyboardBuffer[keep] = u'\0';
}

// The null pointer afterwards turns fillKeyboardBuffer into a no-op and makes
// sysMessBoxTextInputEnd report an empty text.
void freeKeyboardBuffer(SysMessBox& box)
{
    GameMemory::freeInterface(box.keyboardBuffer);
    box.keyboardBuffer = nullptr;
}

std::size_t wideLength(const char16_t* text, std::size_t limit)
{
    std::size_t n = 0;
    // The limit is tested first, so text[limit] is never read and an unterminated array is fine.
    while (n < limit && text[n] != u'\0')
        ++n;
    return n;
}

// Moves the caret to the entry's cursor whenever the frame has been drawn, then hands every
// message on, so panel and draw callback work as in an ordinary box.
std::int32_t entryProc(Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t b)
{
    if (message == kWndMsgFrameDrawn)
        if (ImeTextInput* ime = imeGetInstance())
            wndSetCaret(window, ime->getCursor());
    return sysMessBoxProc(window, message, a, b);
}

// A "sys_mess_box" window centred on the screen, without a frame of its own,
// in layout units; its size comes in screen units (shares of the screen).
WndDesc boxDesc(std::uint32_t style, float w, float h, WndProc proc, WndAnimFunc anim)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "sys_mess_box";
    desc.style = style;
    desc.frameKind = 0;
    desc.x = kLayoutSpaceWidth * 0.5f;
    desc.y = kLayoutSpaceHeight * 0.5f;
    desc.w = w / kLayoutSpaceScale;
    desc.h = h / kLayoutSpaceScale;
    desc.proc = proc;
    desc.anim = anim;
    desc.layoutSpace = 1;
    return desc;
}

// Copies panelStyle into the window, so the style must be in the record before this call; a later
// change to the field does not reach the open window.
void setUpWindow(SysMessBox& box, float fontHeight)
{
    wndSetWork(box.window, &box);
    wndSetValue(box.window, box.panelStyle);
    wndSetTextColor(box.window, kTextColor);
    wndSetLetterSpeed(box.window, 0);
    wndSetFontHeight(box.window, kFontSlot, fontHeight);
}

} // namespace

bool sysMessBoxClear(SysMessBox* box)
{
    if (box == nullptr)
        return false;
    // Pointers are wiped without closing or freeing anything, so the box must hold no window,
    // buttons or keyboard buffer here. The buttons are initialised after the wipe, which would
    // otherwise undo it.
    std::memset(box, 0, sizeof *box);
    sysBtnWinInit(&box->buttons[0]);
    sysBtnWinInit(&box->buttons[1]);
    return true;
}

// Only records the choice; the button window appears when the opening slide ends. The last slot
// set is the selected one, so setting 0 and then 1 starts on the left button. Call it before
// opening: once a button is made, a new kind changes what polling returns but not the button on
// screen.
void sysMessBoxSetButton(SysMessBox* box, std::int32_t slot, std::int32_t kind)
{
    if (box == nullptr || slot < 0 || slot > 1)
        return;
    box->slotFlags[slot] |= kSysMessSlotUsed;
    box->buttonKinds[slot] = kind;
    box->selected = slot;
}

// Closing the box or calling sysMessBoxShow drops the function, so it has to be set again for the
// next box.
void sysMessBoxSetDrawFn(SysMessBox* box, SysMessDrawFn fn, void* user, void* extra)
{
    if (box == nullptr)
        return;
    box->drawFn = fn;
    box->user = user;
    box->extra = extra;
}

void sysMessBoxOpen(SysMessBox* box, const char* text, float fontHeight, std::uint32_t extraStyle)
{
    if (box == nullptr || box->window != nullptr)
        return;
    // Clears kSysMessButtonsMade from an earlier use; left set, it would keep sysMessBoxAnim from
    // making the buttons again.
    box->flags = 0;
    WndDesc desc = boxDesc(extraStyle | kBoxStyle, wndScaleX(0.8f), wndScaleY(0.55f), sysMessBoxProc, sysMessBoxAnim);
    box->window = wndCreate(&desc);
    if (box->window == nullptr)
        return;
    setUpWindow(*box, fontHeight);
    sysMessBoxSetText(box, text);
}

void sysMessBoxShow(SysMessBox* box, const char* text, float fontHeight)
{
    if (box == nullptr)
        return;
    if (box->window != nullptr)
        box->window = wndClose(box->window);
    box->flags = 0;
    box->panelStyle = 0;
    box->drawFn = nullptr;
    closeButtons(*box);
    // Unlike sysMessBoxClose, this forgets the slots altogether. A plain message has no buttons,
    // so polling returns 0 and the owner must close it.
    box->slotFlags[0] = box->slotFlags[1] = 0;
    box->buttonKinds[0] = box->buttonKinds[1] = 0;
    // Sized to its text.
    WndDesc desc = boxDesc(kShowStyle, 0.0f, 0.0f, sysMessBoxProc, nullptr);
    box->window = wndCreate(&desc);
    if (box->window == nullptr)
        return;
    box->window->anim = nullptr; // shown at once
    // Has to precede setUpWindow, which passes the style to the window.
    box->panelStyle = 1;
    setUpWindow(*box, fontHeight);
    sysMessBoxSetText(box, text);
}

// Leaves the keyboard buffer alone; a text entry is ended through sysMessBoxTextInputEnd, which
// frees it and then calls this.
void sysMessBoxClose(SysMessBox* box)
{
    if (box == nullptr)
        return;
    if (box->window != nullptr)
        box->window = wndClose(box->window);
    closeButtons(*box);
    box->flags = 0;
    box->panelStyle = 0;
    box->drawFn = nullptr;
}

std::int32_t sysMessBoxPoll(SysMessBox* box)
{
    if (box == nullptr)
        return 0;
    // Clicks come first and count in both modes; if both buttons were clicked, slot 0 wins.
    for (int slot = 0; slot < 2; ++slot)
        if ((box->slotFlags[slot] & kSysMessSlotMade) != 0 && sysBtnWinHitTest(&box->buttons[slot]) == kSysBtnClicked)
            return box->buttonKinds[slot];
    const std::int32_t buttons = madeButtons(*box);
    // From here on only the pad is read, which a text entry must not react to and which needs at
    // least one button.
    if ((box->flags & kSysMessTextEntry) != 0 || buttons == 0)
        return 0;
    keyGuideRequest(kKeyGuideDecide);
    const VxPadState* pad = VxPad_Get(0);
    if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0)
        return box->buttonKinds[box->selected];
    if (buttons == 2) {
        keyGuideRequest(kKeyGuideLeftRight);
        if (VxPad_IsRepeat(pad, kPadLeft | kPadRight) != 0) {
            sysBtnWinSetFocus(&box->buttons[box->selected], false);
            // With two buttons, left and right both mean the other one: 1 - 0 = 1 and 1 - 1 = 0.
            box->selected = 1 - box->selected;
            sysBtnWinSetFocus(&box->buttons[box->selected], true);
            wndPlaySound(kCursorSound);
        }
    }
    return 0;
}

void sysMessBoxSetText(SysMessBox* box, const char* text)
{
    if (box == nullptr || box->window == nullptr)
        return;
    wndSetTextEx(box->window, text, 0.0f, 0.0f, 0);
}

// Set this before sysMessBoxTextInput, which sizes the buffer from it. Raising it while the buffer
// exists would let fillKeyboardBuffer write past the end.
void sysMessBoxSetMaxLength(SysMessBox* box, std::int32_t characters)
{
    if (box != nullptr)
        box->maxLength = std::max(characters, 0);
}

void sysMessBoxSetTitle(SysMessBox* box, const char* text)
{
    if (box == nullptr)
        return;
    std::memset(box->title, 0, sizeof box->title);
    // Copies at most 255 bytes, so the last byte stays zero from the memset and the title is
    // always terminated.
    if (text != nullptr)
        std::strncpy(box->title, text, sizeof box->title - 1);
}

void sysMessBoxSetInitialText(SysMessBox* box, const char* text)
{
    if (box == nullptr)
        return;
    std::memset(box->initialText, 0, sizeof box->initialText);
    if (text != nullptr)
        std::strncpy(box->initialText, text, sizeof box->initialText - 1);
}

bool sysMessBoxTextInput(SysMessBox* box, std::int32_t value)
{
    // A box that shows something cannot take the entry: refused before
    // anything is allocated or opened.
    if (box == nullptr || box->window != nullptr)
        return false;
    // One unit more than the maximum for the terminator: 10 characters take (10 + 1) * 2 = 22
    // bytes.
    const std::size_t bytes = (static_cast<std::size_t>(std::max(box->maxLength, 0)) + 1) * sizeof(char16_t);
    box->keyboardBuffer = static_cast<char16_t*>(GameMemory::allocInterface(bytes, "memKeyboardBuffer"));
    if (box->keyboardBuffer == nullptr)
        return false;
    std::memset(box->keyboardBuffer, 0, bytes);
    dbConvCp932ToUtf16(box->entryTitle, sizeof box->entryTitle, box->title);
    // Kept in the record because cancelling copies it back into the buffer later.
    dbConvCp932ToUtf16(box->entryInitial, sizeof box->entryInitial, box->initialText);
    box->entryValue = value;
    sysMessBoxSetButton(box, 0, kSysMessAccept);
    sysMessBoxSetButton(box, 1, kSysMessCancel);

    box->flags = 0;
    WndDesc desc = boxDesc(kEntryStyle, wndScaleX(0.5f), wndScaleY(0.3f), entryProc, sysMessBoxAnim);
    box->window = wndCreate(&desc);
    ImeTextInput* ime = imeGetInstance();
    bool opened = false;
    if (box->window != nullptr && ime != nullptr) {
        setUpWindow(*box, kEntryFontHeight);
        wndSetEdging(box->window, true);
        ImeTextInputBegin entry;
        entry.maximumLength = box->maxLength;
        entry.prompt = box->entryTitle;
        entry.initialText = box->entryInitial;
        entry.filterMode = value;
        const LibWinAppWindow* app = libWinGetAppWindow();
        // Opening is tried only after begin has accepted the settings.
        opened = ime->begin(&entry) && ime->open(const_cast<LibWinAppWindow*>(app));
    }
    if (!opened) {
        // Nothing stays behind a refused entry: no window, no buffer.
        if (box->window != nullptr)
            box->window = wndDestroy(box->window);
        freeKeyboardBuffer(*box);
        // The buttons are not made until the slide ends, so at this point only their slot marks
        // need undoing.
        box->slotFlags[0] = box->slotFlags[1] = 0;
        return false;
    }
    wndSetCaret(box->window, ime->getCursor());
    showEntryText(*box);
    // Must be set before the slide ends, since makeButtons reads it to decide on focus.
    box->flags |= kSysMessTextEntry;
    // The buffer starts with the initial text, so ending the entry without a choice returns that
    // text.
    fillKeyboardBuffer(*box, box->entryInitial, wideLength(box->entryInitial, kSysMessWideSize));
    return true;
}

// The result runs opposite to sysMessBoxPoll: 0 means finished. Accepting copies the entry's
// current text into the buffer, cancelling puts the initial text back; window and buffer stay
// until sysMessBoxTextInputEnd.
std::int32_t sysMessBoxTextInputPoll(SysMessBox* box)
{
    if (box == nullptr)
        return 0;
    showEntryText(*box);
    ImeTextInput* ime = imeGetInstance();
    switch (sysMessBoxPoll(box)) {
    case kSysMessAccept:
        if (ime != nullptr) {
            const std::u16string text = ime->getText();
            fillKeyboardBuffer(*box, text.c_str(), text.size());
        }
        return 0;
    case kSysMessCancel:
        fillKeyboardBuffer(*box, box->entryInitial, wideLength(box->entryInitial, kSysMessWideSize));
        return 0;
    default:
        return 1;
    }
}

bool sysMessBoxTextInputEnd(SysMessBox* box, char* out, std::size_t size)
{
    if (box == nullptr)
        return true;
    bool empty = true;
    if (box->keyboardBuffer != nullptr && box->keyboardBuffer[0] != u'\0') {
        // The limit equals the allocated size, so the scan stays inside the buffer.
        const std::size_t length = wideLength(box->keyboardBuffer, static_cast<std::size_t>(box->maxLength) + 1);
        dbConvUtf16ToCp932(out, size, box->keyboardBuffer, length * sizeof(char16_t));
        empty = false;
    } else if (out != nullptr && size > 0) {
        out[0] = '\0';
    }
    // Comes after the conversion above, which still reads the buffer.
    freeKeyboardBuffer(*box);
    sysMessBoxClose(box);
    return empty;
}

// The panel is drawn on the frame message and the callback on the later one, which puts the
// callback's drawing on top.
std::int32_t sysMessBoxProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    SysMessBox* box = boxOf(window);
    if (box == nullptr)
        return 0;
    if (message == kWndMsgFrame)
        drawPanel(window, 0.0f, 1.0f);
    else if (message == kWndMsgFrameDrawn)
        drawCallback(window, *box);
    return 0;
}

// Phases 0 and 1 answer whether the opening or closing slide is over; phases 2 and 3 draw it. Only
// phase 0 uses the record, so sysMessBoxClose may reset its fields while the window still slides
// out.
bool sysMessBoxAnim(Wnd* window, std::int32_t phase)
{
    SysMessBox* box = boxOf(window);
    const float t = static_cast<float>(wndGetAnimTime(window));
    switch (phase) {
    case 0:
        if (t <= kSlideFrames - 1.0f)
            return false;
        // The flag limits this to once per opening, even if phase 0 is asked again.
        if (box != nullptr && (box->flags & kSysMessButtonsMade) == 0) {
            makeButtons(*box);
            box->flags |= kSysMessButtonsMade;
        }
        return true;
    case 1:
        return t >= kSlideFrames;
    case 2:
    case 3: {
        WndRect r{};
        wndGetContentRect(window, &r);
        const float half = (r.right - r.left) * 0.5f;
        // m is the distance from rest, 1 to 0 when opening and 0 to 1 when closing. For a 400-wide
        // panel at t = 4, m is 0.5, so the shift is 200 * 0.25 = 50, to the left when opening and
        // to the right when closing, at alpha 0.5.
        const float m = phase == 2 ? 1.0f - t * 0.125f : t * 0.125f;
        drawPanel(window, (phase == 2 ? -half : half) * m * m, 1.0f - m);
        return true;
    }
    default:
        return false;
    }
}
