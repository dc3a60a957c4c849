// The text box and the answer-check dialog.
//
// The answer-check dialog lives in its frame window's work record. Each
// frame the frame's every-frame message sizes the dialog to its message and
// its widest answer and runs the fade; the select window's row drawing tells
// which answers are on screen, and its every-frame message makes, moves and
// closes the answer boxes to match. Closing the frame closes everything.
#include "SystemLayer/window/AnswerCheck.h"

#include <algorithm>
#include <cstring>

#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/WndWork.h"

namespace {

// As x or y the value must match exactly, so a position below -9999 is used as given. As w or h,
// anything at or below it means automatic size.
constexpr float kCentre = -9999.0f;
constexpr std::int32_t kTextColor = 18;

// These three live in AnswerCheckSelection::flags. The first stays set from
// answerCheckWindowAddSelect until layOutDialog links the row item. The other two are set while
// rows are drawn and cleared by the select window's every-frame message, so they describe one
// frame only.
constexpr std::uint32_t kAnswerNew = 0x1;
constexpr std::uint32_t kAnswerDrawn = 0x2;
constexpr std::uint32_t kAnswerSelected = 0x4;
constexpr std::uint32_t kRequestDefault = 0x1;
constexpr std::uint32_t kStateMade = 0x1;
constexpr std::uint32_t kStateBoxes = 0x2;
constexpr std::uint32_t kStateFading = 0x4;

constexpr std::int32_t kSoundDecide = 1;
constexpr std::int32_t kSoundCancel = 2;

// Copies a text as it stands except "%%", which becomes '%'; always terminated.
void copyText(char* out, std::size_t size, const char* text)
{
    std::size_t n = 0;
    // n counts written bytes, so one byte stays free for the terminator: with size 4, "abcd" gives
    // "abc". A doubled percent sign uses two input characters but one output byte, so "50%% off"
    // gives "50% off", while a single '%' is copied unchanged.
    for (const char* p = text; *p != '\0' && n + 1 < size; ++p) {
        if (p[0] == '%' && p[1] == '%')
            ++p;
        out[n++] = *p;
    }
    out[n] = '\0';
}

// Fills a fresh descriptor and creates the window, passing a null result on to the caller. The
// open and close animation is removed after creation by clearing anim, not through the descriptor.
Wnd* createWindow(const char* name, std::uint32_t style, std::int32_t frameKind, float x, float y, float w, float h,
                  WndProc proc, bool animated, bool halfResolution = false)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = name;
    desc.style = style;
    desc.frameKind = frameKind;
    desc.x = x;
    desc.y = y;
    desc.w = w;
    desc.h = h;
    desc.proc = proc;
    desc.halfResolution = halfResolution ? 1 : 0;
    Wnd* window = wndCreate(&desc);
    if (window != nullptr && !animated)
        window->anim = nullptr;
    return window;
}

// ---- the text box ------------------------------------------------------------------------

UI_SimpleTextBoxWindowData* boxData(Wnd* box)
{
    return static_cast<UI_SimpleTextBoxWindowData*>(wndGetWork(box));
}

// One decoration: a strip of columns (x, u) over two rows (y, v), in
// screen units and texels.
void drawStrip(GptTexture* texture, float alpha, const float* xs, const float* us, int columns, float y0, float y1,
               float v0, float v1, bool vertical)
{
    std::uint32_t width = 0, height = 0;
    wndGraphics().textureSize(texture, &width, &height);
    // The texel coordinates are divided by these sizes below, so a texture without a size is not
    // drawn.
    if (width == 0 || height == 0)
        return;
    const float tw = static_cast<float>(width), th = static_cast<float>(height);
    // Two vertices per column, so the array holds at most 6 columns, which is what the tab uses.
    WndVertex vertices[12];
    const float z = wndGetDrawZ();
    for (int i = 0; i < columns; ++i) {
        for (int side = 0; side < 2; ++side) {
            WndVertex& v = vertices[i * 2 + side];
            const float across = side == 0 ? y0 : y1;
            const float acrossTexel = side == 0 ? v0 : v1;
            // A horizontal strip runs along x; the side bar runs along y.
            v.x = vertical ? across : xs[i];
            v.y = vertical ? xs[i] : across;
            v.z = z;
            v.w = 1.0f;
            v.r = v.g = v.b = 1.0f;
            v.a = alpha;
            v.u = (vertical ? acrossTexel : us[i]) / tw;
            v.v = (vertical ? us[i] : acrossTexel) / th;
        }
    }
    // A triangle strip has two triangles fewer than vertices: 4 columns give 8 vertices and 6
    // triangles, 6 columns give 12 and 10.
    wndGraphics().drawPrim(kGptTriangleStrip, vertices, columns * 2 - 2, texture);
}

void drawDecorations(Wnd* box, std::uint32_t flags)
{
    GptTexture* texture = wndGetSkinTexture(0);
    if (texture == nullptr || (flags & (kTextBoxTab | kTextBoxTopBar | kTextBoxSideBar)) == 0)
        return;
    WndRect r;
    wndGetContentRect(box, &r);
    const float X = r.left, Y = r.top, W = r.right - r.left, H = r.bottom - r.top;
    // The decorations take the box's own alpha, so they fade together with it.
    const float alpha = box->frame.alpha;
    if (flags & kTextBoxSideBar) {
        // The four columns make an end piece, a stretched middle and another end piece. The first
        // piece maps 17 units (Y - 7 to Y + 10) to 17 texels (160 to 177); only the 2 texels from
        // 177 to 179 stretch with the box height.
        const float ys[] = {Y - 7, Y + 10, Y + H - 10, Y + H + 7};
        const float vs[] = {160, 177, 179, 192};
        drawStrip(texture, alpha, ys, vs, 4, X - 7, X + 25, 32, 64, true);
    }
    if (flags & kTextBoxTopBar) {
        const float xs[] = {X - 7, X + 10, X + W - 10, X + W + 7};
        const float us[] = {0, 17, 19, 32};
        drawStrip(texture, alpha, xs, us, 4, Y - 7, Y + 25, 160, 192, false);
    }
    if (flags & kTextBoxTab) {
        // The tab keeps its two ends and a 140-unit centre piece at a fixed size and stretches a
        // single texel column on either side of the centre. With W = 400 the centre covers X + 130
        // to X + 270, and the left stretch runs from X + 24 to X + 130.
        const float xs[] = {X - 20, X + 24, X + W / 2 - 70, X + W / 2 + 70, X + W - 24, X + W + 20};
        const float us[] = {268, 313, 314, 454, 455, 500};
        drawStrip(texture, alpha, xs, us, 6, Y - 28, Y + 2, 96, 125, false);
    }
}

std::int32_t textBoxProc(Wnd* box, std::int32_t message, std::intptr_t, std::intptr_t)
{
    UI_SimpleTextBoxWindowData* data = boxData(box);
    switch (message) {
    case kWndMsgFrameDrawn:
        if (data != nullptr)
            drawDecorations(box, data->decorationFlags);
        break;
    case kWndMsgCreated:
    case kWndMsgEveryFrame:
        wndRefresh(box);
        break;
    // The box owns its data record, so it is freed here and the work pointer is cleared, which
    // makes later calls such as simpleTextBoxWindowSetText do nothing.
    case kWndMsgUnlinked:
        GameMemory::freeInterface(data);
        wndSetWork(box, nullptr);
        break;
    default:
        break;
    }
    return 0;
}

// ---- the answer-check dialog ------------------------------------------------------------------

UI_AnswerCheckWindowData* dialogData(Wnd* window)
{
    // Accepts a null window, so the public functions can be called with the result of a failed
    // create.
    return window != nullptr ? static_cast<UI_AnswerCheckWindowData*>(wndGetWork(window)) : nullptr;
}

// A window that could not be made counts as size 0, which lets the layout go on without it.
float widthOf(const Wnd* window) { return window != nullptr ? window->frame.w : 0.0f; }
float heightOf(const Wnd* window) { return window != nullptr ? window->frame.h : 0.0f; }

// The answers' common width: the message's or the widest answer's.
float commonWidth(const UI_AnswerCheckWindowData* data)
{
    return std::max(widthOf(data->messageWindow), widthOf(data->measureBox));
}

// A row item's value is the number of its answer.
AnswerCheckSelection* answerOfRow(UI_AnswerCheckWindowData* data, const WndItem* item)
{
    if (item == nullptr || item->value < 0 || static_cast<std::uint32_t>(item->value) >= data->answerCount)
        return nullptr;
    AnswerCheckSelection* answer = &data->answers[item->value];
    return &answer->rowItem == item ? answer : nullptr;
}

std::int32_t emptyProc(Wnd*, std::int32_t, std::intptr_t, std::intptr_t) { return 0; }

// Handles the list that carries the answers. Row drawing marks an answer and stores its screen
// position in the row item; the every-frame message uses up those marks to create, place or close
// the box. It does nothing while the window has no work record, as during creation and after
// closeDialogParts has cleared it.
std::int32_t selectProc(Wnd* select, std::int32_t message, std::intptr_t, std::intptr_t b)
{
    UI_AnswerCheckWindowData* data = dialogData(select);
    if (data == nullptr)
        return 0;
    switch (message) {
    case kWndMsgRow: {
        auto* row = reinterpret_cast<WndListRow*>(b);
        if (row == nullptr || row->item == nullptr || row->rowNumber <= 0)
            break;
        WndItem* item = row->item;
        AnswerCheckSelection* answer = answerOfRow(data, item);
        if (answer == nullptr)
            break;
        answer->flags |= kAnswerDrawn;
        // Row numbers start at 1 for the answers while list.selected starts at 0, so row 2 is the
        // selected one when selected is 1.
        if (row->rowNumber - 1 == select->list.selected)
            answer->flags |= kAnswerSelected;
        // The row position is relative to the content area. Adding the content origin gives the
        // screen position that the answer box needs.
        item->x = row->x + wndGetContentX(select);
        item->y = row->y + wndGetContentY(select);
        break;
    }
    case kWndMsgComposed: {
        auto* text = reinterpret_cast<char*>(b);
        // The row record lies directly behind the text buffer in the same block, so the buffer
        // size must be used both for this offset and as the copy limit.
        const auto* row = reinterpret_cast<const WndListRow*>(text + kWndComposeSize);
        if (row->rowNumber == 0)
            copyText(text, kWndComposeSize, "#FontPos[0,0]");
        break;
    }
    case kWndMsgLayoutBegin: {
        std::int32_t items = 0;
        // Counting starts behind the main item, so the window's own empty text is not taken for an
        // answer row.
        for (const WndItem* item = select->mainItem.next; item != nullptr; item = item->next)
            ++items;
        select->list.rowCount = items;
        break;
    }
    case kWndMsgRemoveItem:
        // The box belongs to the answer and not to the row item, so removing the item has to close
        // it as well.
        if (AnswerCheckSelection* answer = answerOfRow(data, reinterpret_cast<WndItem*>(b)))
            answer->box = uiWindowClose(answer->box);
        break;
    case kWndMsgEveryFrame: {
        const float width = commonWidth(data);
        bool made = false;
        for (std::uint32_t i = 0; i < data->answerCount; ++i) {
            AnswerCheckSelection& answer = data->answers[i];
            // The row item is not linked yet, so it has no drawn position. layOutDialog clears
            // this flag when it adds the item.
            if (answer.flags & kAnswerNew)
                continue;
            // No row drawing has marked the answer since the last pass, so its row is off screen
            // and its box goes. The box is made again once the row is drawn.
            if ((answer.flags & kAnswerDrawn) == 0) {
                answer.box = uiWindowClose(answer.box);
                continue;
            }
            if (answer.box == nullptr) {
                // The height is automatic and the width starts at the measure box's; the size call
                // below then widens it to the common width.
                answer.box = simpleTextBoxWindowCreate(answer.label, 5, answer.rowItem.x, answer.rowItem.y,
                                                       widthOf(data->measureBox), kCentre, 0, 0,
                                                       kWndStyleCentreLines, kTextBoxNoAnimation);
                // The drawn flag is kept here, so creation is tried again at the next every-frame
                // message.
                if (answer.box == nullptr)
                    continue;
                wndSetAlpha(answer.box, 0.0f);
                wndMoveAfter(answer.box, select);
                made = true;
            }
            wndSetPos(answer.box, answer.rowItem.x, answer.rowItem.y, false);
            wndSetSize(answer.box, width, heightOf(answer.box));
            const bool highlighted = (answer.flags & kAnswerSelected) && wndInputDone(select);
            // The selected answer gets the full fade alpha only if wndInputDone also holds;
            // otherwise a box gets half. At a fade alpha of 0.8 that is 0.8 against 0.4.
            wndSetAlpha(answer.box, highlighted ? data->fadeAlpha : data->fadeAlpha * 0.5f);
            wndRefresh(answer.box);
            // Clearing the marks makes the next row drawing prove again that the answer is visible
            // and selected.
            answer.flags = 0;
        }
        // Done once, when the first boxes exist. kStateBoxes lets layOutDialog start the fade, and
        // the row pitch is set to the same box height that layOutDialog uses for the list height.
        if (made && (data->state & kStateBoxes) == 0) {
            data->state |= kStateBoxes;
            select->rowHitWidth = width;
            select->rowPitch = heightOf(data->measureBox);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// Closes everything the frame owns and frees the record. The frame can get both the closing and
// the unlinked message; clearing its work at the end makes frameProc return early on the second,
// so the record is freed once.
void closeDialogParts(Wnd* frame, UI_AnswerCheckWindowData* data)
{
    for (std::uint32_t i = 0; i < data->answerCount; ++i)
        data->answers[i].box = uiWindowClose(data->answers[i].box);
    // The sub-windows forget the record before it goes.
    for (Wnd** part : {&data->selectWindow, &data->messageWindow}) {
        if (*part != nullptr) {
            wndSetWork(*part, nullptr);
            *part = uiWindowClose(*part);
        }
    }
    data->measureBox = uiWindowClose(data->measureBox);
    GameMemory::freeInterface(data);
    wndSetWork(frame, nullptr);
}

// Runs at the frame's first every-frame message, after the caller has had the chance to add
// answers. The message and select windows get the frame's record as their work, but only the frame
// frees it.
void makeDialogParts(Wnd* frame, UI_AnswerCheckWindowData* data)
{
    std::uint32_t style = kWndStyleCentreLines;
    float w = data->w, h = data->h;
    if (w <= kCentre) {
        w = 0.0f;
        style |= kWndStyleAutoWidth;
    }
    if (h <= kCentre) {
        h = 0.0f;
        style |= kWndStyleAutoHeight;
    }
    // The replaced centre is written back to the record because the sub-windows below start from
    // it. 960, 540 is the middle of a 1920 by 1080 screen.
    if (data->x == kCentre)
        data->x = 960.0f;
    if (data->y == kCentre)
        data->y = 540.0f;
    wndSetPos(frame, data->x, data->y, false);

    if (Wnd* message = createWindow("AnserCheckMessageWindow", style, 0, data->x, data->y, w, h, emptyProc, false)) {
        wndSetFont(message, 0, 18.0f, 22.0f);
        wndSetSpacing(message, 0.0f, 1.0f);
        wndSetTextColor(message, kTextColor);
        wndSetTextEx(message, data->message, data->textX, data->textY, 0);
        wndSetWork(message, data);
        wndMoveAfter(message, frame);
        wndSetEdging(message, true);
        wndSetAlpha(message, 0.0f);
        data->messageWindow = message;
    }
    const std::uint32_t listStyle = kWndStyleList | kWndStyleCursor | kWndStyleAutoWidth | kWndStyleAutoHeight;
    if (Wnd* select = createWindow("AnserCheckSelectWindow", listStyle, 0, data->x, data->y + 15.0f, 1.0f, 1.0f,
                                   selectProc, false)) {
        wndSetTextColor(select, kTextColor);
        wndSetText(select, "");
        wndHideCursor(select);
        wndDim(select);
        wndSetSpacing(select, -3.0f, 0.0f);
        wndMoveAfter(select, frame);
        wndSetWork(select, data);
        wndSetAlpha(select, 0.0f);
        data->selectWindow = select;
    }
    // This box is kept at alpha 0 and serves only as a ruler: its automatic size gives the width
    // and height of the longest label.
    data->measureBox = simpleTextBoxWindowCreate("", 5, kCentre, kCentre, kCentre, kCentre, 0, 0,
                                                 kWndStyleAutoWidth, 0);
    if (data->measureBox != nullptr)
        wndSetAlpha(data->measureBox, 0.0f);
    // Set even if a sub-window could not be made, so creation is not repeated each frame. Code
    // that uses the parts checks them for null.
    data->state |= kStateMade;
}

// Runs at each every-frame message after the parts were made: it measures, sizes the frame, places
// the sub-windows, links new rows, applies a waiting default row and then moves the fade on.
void layOutDialog(Wnd* frame, UI_AnswerCheckWindowData* data)
{
    const float rate = gfxGetAverageFps();
    // Scales the fade to the frame rate: 60 fps gives a step of 1 and 30 fps a step of 2, so the
    // fade lasts about the same time. A rate of 0 counts as 60.
    data->fadeStep = 60.0f / (rate > 0.0f ? rate : 60.0f);

    // The measure box holds the longest label (the first of equal ones).
    const char* longest = "";
    // Length is counted in bytes, not in drawn width. The labels must not be null, which
    // answerCheckWindowCreate and answerCheckWindowAddSelect ensure by storing "" instead.
    for (std::uint32_t i = 0; i < data->answerCount; ++i)
        if (std::strlen(data->answers[i].label) > std::strlen(longest))
            longest = data->answers[i].label;
    simpleTextBoxWindowSetText(data->measureBox, longest);

    const float width = commonWidth(data);
    // With 2 answers, a measure box 30 high and a message 40 high, the list takes 2 * 30 + 4 = 64
    // and the frame becomes 64 + 40 + 10 = 114 high.
    const float listHeight = static_cast<float>(data->answerCount) * heightOf(data->measureBox) + 4.0f;
    const float messageHeight = heightOf(data->messageWindow);
    wndSetSize(frame, width + 20.0f, listHeight + messageHeight + 10.0f);

    const float cx = wndGetContentX(frame), cy = wndGetContentY(frame);
    if (data->messageWindow != nullptr)
        wndSetPos(data->messageWindow, cx, cy, false);
    if (Wnd* select = data->selectWindow) {
        wndSetPos(select, cx, cy + messageHeight, false);
        for (std::uint32_t i = 0; i < data->answerCount; ++i) {
            AnswerCheckSelection& answer = data->answers[i];
            if ((answer.flags & kAnswerNew) == 0)
                continue;
            // The index goes in as the item's value, which answerOfRow reads back. Clearing the
            // flag afterwards keeps the item from being linked twice, and answers added while the
            // dialog is open are picked up here too.
            wndAddTextItem(select, &answer.rowItem, 0, 0, "", kTextColor, static_cast<std::int32_t>(i));
            answer.flags &= ~kAnswerNew;
        }
        // The cursor can only be set once the rows exist, so the request waits in the record until
        // this point.
        if (data->requests & kRequestDefault) {
            wndSetListCursor(select, data->defaultRow);
            data->requests &= ~kRequestDefault;
        }
    }
    // The fade waits until answer boxes exist and no default row is pending, so the dialog does
    // not appear with missing answers or the wrong row selected.
    if ((data->state & kStateBoxes) != 0 && (data->requests & kRequestDefault) == 0) {
        data->state |= kStateFading;
        // At 60 fps alpha grows by 0.15 a frame: 0.9 after 6 frames, and the seventh is held at 1.
        data->fadeAlpha = std::min(data->fadeAlpha + data->fadeStep * 0.15f, 1.0f);
        if (data->messageWindow != nullptr)
            wndSetAlpha(data->messageWindow, data->fadeAlpha);
        if (data->selectWindow != nullptr) {
            wndSetAlpha(data->selectWindow, data->fadeAlpha);
            wndShowCursor(data->selectWindow);
        }
    }
}

std::int32_t frameProc(Wnd* frame, std::int32_t message, std::intptr_t, std::intptr_t)
{
    UI_AnswerCheckWindowData* data = dialogData(frame);
    if (data == nullptr)
        return 0;
    // The first every-frame message makes the parts and the later ones lay them out, so at least
    // two are needed before any answer can show.
    switch (message) {
    case kWndMsgUnlinked:
    case kWndMsgClosing:
        closeDialogParts(frame, data);
        break;
    case kWndMsgValue:
    case kWndMsgWork:
        wndRefresh(frame);
        break;
    case kWndMsgEveryFrame:
        if ((data->state & kStateMade) == 0)
            makeDialogParts(frame, data);
        else
            layOutDialog(frame, data);
        break;
    default:
        break;
    }
    return 0;
}

// The frame opens and closes by fading its body and border in place.
bool frameAnim(Wnd* frame, std::int32_t phase)
{
    if (phase == 0 || phase == 1)
        return wndAnimDone(frame, phase);
    if (phase != 2 && phase != 3)
        return false;
    WndFrameRecord copy = frame->frame;
    copy.alpha = wndAnimProgress(frame, phase);
    wndDrawKindFrame(frame, copy.frameKind, &copy);
    wndDrawKindOverlay(frame, copy.frameKind, &copy);
    return false;
}

// Up, down and cancel as pressed this frame; the pointer hook adds hover and click.
std::uint32_t answerInput(Wnd*)
{
    constexpr std::uint32_t kUp = 0x1, kDown = 0x2;
    const VxPadState* pad = VxPad_Get(0);
    std::uint32_t bits = 0;
    if (VxPad_IsTriggered(pad, kUp)) {
        bits |= kWndInUp;
        if (VxPad_IsRepeat(pad, kUp))
            bits |= kWndInUpFirst;
    }
    if (VxPad_IsTriggered(pad, kDown)) {
        bits |= kWndInDown;
        if (VxPad_IsRepeat(pad, kDown))
            bits |= kWndInDownFirst;
    }
    // The decide button is not reported here; answerCheckWindowPoll tests it itself after the
    // input has been processed.
    if (VxPad_IsTriggered(pad, vxPadCancelMask))
        bits |= kWndInCancel;
    return bits;
}

// The one overwrite question; null means that none is open.
Wnd* g_overwriteQuestion = nullptr;

} // namespace

// ---- text box --------------------------------------------------------------------------------

Wnd* simpleTextBoxWindowCreate(const char* text, std::int32_t frameKind, float x, float y, float w, float h,
                               float textX, float textY, std::uint32_t style, std::uint32_t decorationFlags)
{
    // The record is allocated before the window, so a failed window only has to free it again.
    // After wndSetWork the box owns it and frees it when unlinked.
    auto* data = static_cast<UI_SimpleTextBoxWindowData*>(
        GameMemory::allocInterface(sizeof(UI_SimpleTextBoxWindowData), "UI_SimpleTextBoxWindowData"));
    if (data == nullptr)
        return nullptr;
    if (w <= kCentre) {
        style |= kWndStyleAutoWidth;
        w = 0.0f;
    }
    if (h <= kCentre) {
        style |= kWndStyleAutoHeight;
        h = 0.0f;
    }
    if (x == kCentre)
        x = wndScaleX(0.5f);
    if (y == kCentre)
        y = wndScaleY(0.5f);
    Wnd* box = createWindow("SimpleTextBoxWindow", style, frameKind, x, y, w, h, textBoxProc,
                            (decorationFlags & kTextBoxNoAnimation) == 0);
    if (box == nullptr) {
        GameMemory::freeInterface(data);
        return nullptr;
    }
    if (text != nullptr)
        copyText(data->text, sizeof data->text, text);
    data->decorationFlags = decorationFlags;
    wndSetWork(box, data);
    wndSetTextColor(box, kTextColor);
    wndSetTextEx(box, data->text, textX, textY, 0);
    wndSetEdging(box, true);
    wndSetFont(box, 0, 18.0f, 22.0f);
    return box;
}

void simpleTextBoxWindowSetText(Wnd* box, const char* text)
{
    UI_SimpleTextBoxWindowData* data = box != nullptr ? boxData(box) : nullptr;
    if (data == nullptr)
        return;
    if (text != nullptr)
        copyText(data->text, sizeof data->text, text);
    wndRefresh(box);
}

// Returns null so that a caller can close a window and clear its pointer in one assignment.
Wnd* uiWindowClose(Wnd* window)
{
    if (window != nullptr)
        wndClose(window);
    return nullptr;
}

// ---- answer check ----------------------------------------------------------------------------

Wnd* answerCheckWindowCreate(const char* message, float x, float y, float w, float h, float textX, float textY)
{
    auto* data = static_cast<UI_AnswerCheckWindowData*>(
        GameMemory::allocInterface(sizeof(UI_AnswerCheckWindowData), "UI_AnswerCheckWindowData"));
    if (data == nullptr)
        return nullptr;
    // Gives unused entries a valid empty label as well.
    for (AnswerCheckSelection& answer : data->answers)
        answer.label = "";
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "AnswerCheckWindow";
    desc.style = kWndStyleCentreX | kWndStyleCentreY;
    desc.frameKind = 4;
    desc.x = x;
    desc.y = y;
    // The frame starts without a size; layOutDialog sizes it from the message and the answers. The
    // w and h given by the caller are kept for the message window.
    desc.w = 0.0f;
    desc.h = 0.0f;
    desc.proc = frameProc;
    desc.anim = frameAnim;
    desc.halfResolution = 1;
    Wnd* frame = wndCreate(&desc);
    if (frame == nullptr) {
        GameMemory::freeInterface(data);
        return nullptr;
    }
    copyText(data->message, sizeof data->message, message != nullptr ? message : "");
    data->x = x;
    data->y = y;
    data->w = w;
    data->h = h;
    data->textX = textX;
    data->textY = textY;
    wndSetWork(frame, data);
    wndSetTextColor(frame, kTextColor);
    wndSetText(frame, "");
    return frame;
}

// Only records the answer. Its row is linked by layOutDialog and its box is made once that row has
// been drawn. The label pointer is stored as given.
void answerCheckWindowAddSelect(Wnd* window, const char* label, std::int32_t value)
{
    UI_AnswerCheckWindowData* data = dialogData(window);
    if (data == nullptr || data->answerCount >= kAnswerCheckMaxAnswers)
        return;
    AnswerCheckSelection& answer = data->answers[data->answerCount++];
    answer.flags = kAnswerNew;
    answer.label = label != nullptr ? label : "";
    answer.box = nullptr;
    answer.value = value;
}

void answerCheckWindowSetDefault(Wnd* window, std::int32_t row)
{
    UI_AnswerCheckWindowData* data = dialogData(window);
    if (data == nullptr)
        return;
    data->defaultRow = row;
    data->requests |= kRequestDefault;
}

// Call it once per frame. Until the first every-frame message has made the select window it
// returns false and leaves *value untouched; after that *value is -1 unless an answer is decided.
bool answerCheckWindowPoll(Wnd* window, std::int32_t* value)
{
    UI_AnswerCheckWindowData* data = dialogData(window);
    if (data == nullptr || data->selectWindow == nullptr)
        return false;
    std::int32_t result = -1;
    if (value != nullptr)
        *value = result;
    Wnd* select = data->selectWindow;
    wndProcessInput(select, answerInput);
    // A press of decide is ignored in a frame in which the cursor moved, so the answer taken is
    // one that was already selected.
    if (wndCursorMoved(select) || VxPad_IsTriggered(nullptr, vxPadDecideMask) == 0)
        return false;
    // The selection counts from 1, with 0 or less for none, and is limited to the number of
    // answers. A selection of 2 gives answers[1].
    const std::int32_t n = std::min(wndGetListSelection(select), static_cast<std::int32_t>(data->answerCount));
    if (n > 0)
        result = data->answers[n - 1].value;
    if (value != nullptr)
        *value = result;
    return true;
}

void confirmOverwriteOpen()
{
    g_overwriteQuestion =
        answerCheckWindowCreate("Do you want to overwrite this saved data?", 480, 272, kCentre, kCentre, 0, 0);
    if (g_overwriteQuestion == nullptr)
        return;
    // The values 1 and 2 are what confirmOverwritePoll switches on, so both places must change
    // together.
    answerCheckWindowAddSelect(g_overwriteQuestion, "OK", 1);
    answerCheckWindowAddSelect(g_overwriteQuestion, "CANCEL", 2);
    answerCheckWindowSetDefault(g_overwriteQuestion, 1);
}

std::int32_t confirmOverwritePoll()
{
    if (g_overwriteQuestion == nullptr)
        return 0;
    std::int32_t value = -1;
    if (!answerCheckWindowPoll(g_overwriteQuestion, &value))
        return 1;
    // The question is closed and forgotten before the result is returned, so 2 or 3 is reported
    // once and the next poll gives 0 unless a new question was opened.
    g_overwriteQuestion = uiWindowClose(g_overwriteQuestion);
    switch (value) {
    case 1: wndPlaySound(kSoundDecide); return 2;
    case 2: wndPlaySound(kSoundCancel); return 3;
    default: return 1;
    }
}
