/*
 * Shows the card layer's dialogue and captions as text windows with frames drawn around or behind
 * them. VxMapTalkWindow holds a message window and a name window, VxTextWindow one centred box,
 * and VxNamePlate and VxBalloon captions that grow and shrink over some frames. Each hands itself
 * to its window as the window's work, so the window procedure can clear the object's pointer when
 * the window goes; the object must stay at its address while a window is open. Plates and balloons
 * also need Update once a frame, and Draw for their animation.
 */
#include "GameLayer/cards/VxTalkWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kVxTalkWindowArchive = 2;
constexpr const char* kTalkFrameFile = "/EVENT/parts1.tid";
// VxNamePlate::Draw multiplies its frame count by 0.25 to get a share of 1 after these 4 frames,
// so the two numbers have to change together.
constexpr std::int32_t kPlateFrames = 4;
constexpr std::int32_t kCaptionColour = 18;
constexpr float kCaptionGlyph = 24.0f;

// Stored as given, without a range check; letterDelay clamps it when it is used.
std::int32_t g_messageSpeed = 0;

// Frames a letter for message speeds 0-3; 0 shows the whole text at once.
std::int32_t letterDelay()
{
    // The clamp keeps the index inside the table: a speed of -1 gives 4 frames a letter like speed
    // 0, and a speed of 7 gives 0 like speed 3.
    static constexpr std::int32_t kDelays[4] = {4, 3, 2, 0};
    return kDelays[std::clamp(vxMessageSpeed(), 0, 3)];
}

// A text that is too long is cut to fit and still terminated, and null becomes an empty text.
void copyText(char* out, std::size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text != nullptr ? text : "");
}

// Letters of a text (a multi-byte character counts once).
std::int32_t letterCount(const char* text)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped. The bytes 61 C3 A9
    // count as two letters. The text must not be null.
    std::int32_t count = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        if ((*p & 0xC0) != 0x80)
            ++count;
    return count;
}

// The work is attached only after wndCreate has returned, which is why the window procedures
// return early when they find none. Both the name and the procedure may be null here, and the
// caller must handle a null result.
Wnd* createWindow(const char* name, std::uint32_t style, float x, float y, float w, float h, WndProc proc,
                  WndAnimFunc anim, void* work, std::uint8_t space = kWndSpaceScreen)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.layoutSpace = space;
    desc.name = name;
    desc.style = style;
    desc.frameKind = 0; // the widgets draw their own frames
    desc.x = x;
    desc.y = y;
    desc.w = w;
    desc.h = h;
    desc.proc = proc;
    desc.anim = anim;
    Wnd* window = wndCreate(&desc);
    if (window != nullptr)
        wndSetWork(window, work);
    return window;
}

// Used where the pointer can be dropped as soon as closing begins. VxTextWindow does not use it,
// because its closing state has to last until the window is unlinked.
bool isForgetMessage(std::int32_t message) { return message == kWndMsgUnlinked || message == kWndMsgClosing; }

// ---- talk window ---------------------------------------------------------------------------

// The message band: one strip across the screen, its source mirrored about the centre.
void drawMessageBand(GptTexture* frame, float z, float alpha)
{
    if (!sysTextureReady(frame, false))
        return;
    // The outer strips map 184 texels to 184 units. Each of the two middle strips stretches 4
    // texels over 776 units, so the plain centre of the band carries the extra width. The sources
    // fall from 512 to 324 and rise again, which gives the mirroring.
    static constexpr float kEdges[5] = {0, 184, 960, 1736, 1920};
    static constexpr float kSources[5] = {512, 328, 324, 328, 512};
    for (int i = 0; i < 4; ++i)
        sysDrawTexels(frame, kEdges[i], 905, kEdges[i + 1], 1081, kSources[i], 336, kSources[i + 1], 512, z, 1, 1, 1,
                      alpha);
}

// The name plate: two caps and a middle stretched by what the name needs past 48.
void drawNamePlate(GptTexture* frame, float nameWidth, float z, float alpha)
{
    if (!sysTextureReady(frame, false))
        return;
    // A name 148 wide gives e = 100: the middle covers 219 to 319 and the right cap 319 to 354. At
    // 48 or less the middle has no width and the caps meet.
    const float e = std::max(0.0f, nameWidth - 48.0f);
    sysDrawTexels(frame, 112, 385, 219, 449, 1, 448, 107, 512, z, 1, 1, 1, alpha);
    sysDrawTexels(frame, 219, 385, 219 + e, 449, 107, 448, 125, 512, z, 1, 1, 1, alpha);
    sysDrawTexels(frame, 219 + e, 385, 254 + e, 449, 125, 448, 160, 512, z, 1, 1, 1, alpha);
}

std::int32_t talkMessageProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    auto* talk = static_cast<VxMapTalkWindow*>(wndGetWork(window));
    if (talk == nullptr)
        return 0;
    if (message == kWndMsgFrameDrawn)
        drawMessageBand(talk->frameTexture, wndGetDrawZ(), wndGetAlpha(window));
    else if (isForgetMessage(message)) {
        // The link is cut on both sides. The object forgets the window, and a later message to
        // this window finds no work and returns before touching the object.
        talk->messageWindow = nullptr;
        wndSetWork(window, nullptr);
    }
    return 0;
}

std::int32_t talkNameProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    auto* talk = static_cast<VxMapTalkWindow*>(wndGetWork(window));
    if (talk == nullptr)
        return 0;
    if (message == kWndMsgFrameDrawn) {
        // The width is read from the window at each draw, so the plate follows the auto-sized name
        // even after SetName changes it.
        float w = 0.0f, h = 0.0f;
        wndGetSize(window, &w, &h);
        drawNamePlate(talk->frameTexture, w, wndGetDrawZ(), wndGetAlpha(window));
    } else if (isForgetMessage(message)) {
        talk->nameWindow = nullptr;
        wndSetWork(window, nullptr);
    }
    return 0;
}

// ---- text window --------------------------------------------------------------------------

std::int32_t textWindowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    auto* text = static_cast<VxTextWindow*>(wndGetWork(window));
    if (text == nullptr)
        return 0;
    if (message == kWndMsgFrameDrawn) {
        // Around the centre the window was opened on.
        float w = 0.0f, h = 0.0f;
        wndGetSize(window, &w, &h);
        // Adds 20 units on each side and 5 above and below, but stays at least 64 by 64. A text of
        // 200 by 28 gets a frame 240 wide and 64 high.
        const float frameW = std::max(64.0f, w + 40.0f), frameH = std::max(64.0f, h + 10.0f);
        vxDrawNinePiece(text->frameTexture, 320, 320, 16, text->x - frameW * 0.5f, text->y - frameH * 0.5f, frameW,
                        frameH, 20,
                        wndGetDrawZ(), wndGetAlpha(window));
    } else if (message == kWndMsgUnlinked) {
        // The close has ended (or the window was destroyed): the widget forgets it.
        text->state = 0;
        text->window = nullptr;
        wndSetWork(window, nullptr);
    }
    return 0;
}

// ---- plates ---------------------------------------------------------------------------------

std::int32_t namePlateProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    auto* plate = static_cast<VxNamePlate*>(wndGetWork(window));
    if (plate == nullptr)
        return 0;
    if (message == kWndMsgFrameDrawn) {
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        wndGetPos(window, &x, &y);
        wndGetSize(window, &w, &h);
        // Reverses the inset with which Update places the window (16 to the right, 8 down, 32
        // narrower), so this frame covers the same width and position that Draw's animation grew
        // to.
        vxDrawNinePiece(plate->texture, plate->sourceX, plate->sourceY, 16, x - 16, y - 8, w + 32, h + 16, 16,
                        wndGetDrawZ(), wndGetAlpha(window));
    } else if (isForgetMessage(message)) {
        plate->window = nullptr;
        wndSetWork(window, nullptr);
    }
    return 0;
}

// Draws nothing, unlike the name plate's procedure: a balloon's frame comes from VxBalloon::Draw
// in the shown state too.
std::int32_t balloonProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    auto* balloon = static_cast<VxBalloon*>(wndGetWork(window));
    if (balloon != nullptr && isForgetMessage(message)) {
        balloon->window = nullptr;
        wndSetWork(window, nullptr);
    }
    return 0;
}

void captionStyle(Wnd* window, std::int32_t delay)
{
    wndSetTextColor(window, kCaptionColour);
    wndSetLetterSpeed(window, delay);
    wndSetShadow(window, false);
    wndKerningOn(window);
    wndSetFont(window, 0, kCaptionGlyph, kCaptionGlyph);
}

} // namespace

std::int32_t vxMessageSpeed() { return g_messageSpeed; }
void vxSetMessageSpeed(std::int32_t speed) { g_messageSpeed = speed; }

// ---- VxMapTalkWindow -----------------------------------------------------------------------

void VxMapTalkWindow::Init()
{
    frameTexture = nullptr;
    messageWindow = nullptr;
    wndItemInit(&messageItem, 0, 0, nullptr, 0, 0);
    nameWindow = nullptr;
    message = nullptr;
    name = nullptr;
}

void VxMapTalkWindow::LoadTexture()
{
    if (frameTexture == nullptr)
        frameTexture = wndGraphics().loadTexture(kVxTalkWindowArchive, kTalkFrameFile);
}

void VxMapTalkWindow::OpenMessage(bool framed)
{
    if (messageWindow != nullptr)
        return;
    float glyphW = 32.0f, glyphH = 30.0f;
    // The 2 taken from each cell matches the spacing of -2 set below. With cells of 32 by 30 the
    // window is 30 * 28 = 840 wide and 28 * 3 = 84 high.
    wndGetFontCellSize(wndGetFontSlot(1), &glyphW, &glyphH);
    // Room for 28 letters on 3 lines of the font's own cells.
    messageWindow = createWindow("MapTalkMsgText", kWndStylePaged, 184, 982, (glyphW - 2) * 28, (glyphH - 2) * 3,
                                 framed ? talkMessageProc : nullptr, nullptr, this);
    if (messageWindow == nullptr)
        return;
    wndSetFont(messageWindow, 1, 32, 30);
    wndKerningOn(messageWindow);
    wndSetTextColor(messageWindow, 43);
    wndSetSpacing(messageWindow, -2, -2);
    // A text given before the window was opened, or kept from an earlier opening, is shown now.
    if (message != nullptr)
        SetMessage(message);
}

void VxMapTalkWindow::SetMessage(const char* text)
{
    // Only the pointer is kept, and OpenMessage reads it again on a later opening, so the caller's
    // text has to outlive that use.
    message = text;
    if (messageWindow == nullptr)
        return;
    // The one item is embedded in this object and used again for each text, so it is taken out of
    // the window's list before it is initialised anew.
    wndItemUnlink(&messageItem);
    wndItemInit(&messageItem, 0, 0, text != nullptr ? text : "", 43, 0);
    wndAddItem(messageWindow, &messageItem);
    // Set again for each message, because SkipTyping may have left the delay at 0 for the one
    // before.
    wndSetLetterSpeed(messageWindow, letterDelay());
    wndKerningOn(messageWindow);
}

void VxMapTalkWindow::SkipTyping()
{
    if (messageWindow != nullptr)
        wndSetLetterSpeed(messageWindow, 0);
}

// Without a window there is nothing to wait for, so the answer is true. With one, both the item
// test and the pending letters must agree.
bool VxMapTalkWindow::IsTypingDone() const
{
    if (messageWindow == nullptr)
        return true;
    return wndForEachItem(messageWindow, nullptr) > 0 && wndLettersPending(messageWindow) == 0;
}

void VxMapTalkWindow::OpenName(bool framed)
{
    if (nameWindow != nullptr)
        return;
    // Its width follows the name, which the plate's middle piece stretches to.
    nameWindow = createWindow("MapTalkNameText", kWndStyleAutoWidth | kWndStyleAutoHeight | kWndStyleCentreY, 160, 418,
                              0, 0,
                              framed ? talkNameProc : nullptr, sysWndAnimNone, this);
    if (nameWindow == nullptr)
        return;
    wndSetSpacing(nameWindow, 0, 0);
    wndSetLetterSpeed(nameWindow, 0);
    wndKerningOn(nameWindow);
    wndSetClip(nameWindow, false);
    wndSetEdging(nameWindow, false);
    wndSetShadow(nameWindow, false);
    wndSetValue(nameWindow, 0);
    wndSetFont(nameWindow, 0, 90, 90);
    wndSetTextColor(nameWindow, 44);
    wndSetText(nameWindow, name != nullptr ? name : "");
}

void VxMapTalkWindow::SetName(const char* text)
{
    name = text;
    if (nameWindow != nullptr)
        wndSetText(nameWindow, text != nullptr ? text : "");
}

void VxMapTalkWindow::CloseMessage()
{
    // The item belongs to this object and not to the window, so it is detached before the window
    // is destroyed. The message pointer stays, and opening again shows the same text.
    wndItemUnlink(&messageItem);
    wndItemInit(&messageItem, 0, 0, nullptr, 0, 0);
    if (messageWindow != nullptr)
        wndDestroy(messageWindow); // its unlinked message makes it forgotten
    // A window opened unframed has no procedure to clear this pointer, so it is cleared here as
    // well.
    messageWindow = nullptr;
}

void VxMapTalkWindow::CloseName()
{
    if (nameWindow != nullptr)
        wndDestroy(nameWindow);
    nameWindow = nullptr;
}

void VxMapTalkWindow::Release()
{
    // The windows go first, because their procedures draw with the frame texture released below.
    CloseMessage();
    CloseName();
    if (frameTexture != nullptr)
        wndGraphics().releaseTexture(frameTexture);
    frameTexture = nullptr;
}

// ---- VxTextWindow --------------------------------------------------------------------------

void VxTextWindow::Init(GptTexture* texture)
{
    // The old pointer is read before the memory is cleared, so the object must already be zeroed
    // or hold a valid window.
    if (window != nullptr)
        wndDestroy(window);
    std::memset(this, 0, sizeof *this);
    frameTexture = texture;
}

void VxTextWindow::Open(float cx, float cy, const char* caption)
{
    // Has to come before the state is set: the old window's unlinked message puts the state back
    // to 0 and clears the pointer.
    if (window != nullptr)
        wndDestroy(window);
    copyText(text, sizeof text, caption);
    state = 1;
    x = cx;
    y = cy;
    window = createWindow(nullptr, kWndStyleAutoWidth | kWndStyleAutoHeight | kWndStyleCentreX | kWndStyleCentreY, cx,
                          cy, 0, 0, textWindowProc, nullptr, this);
    if (window == nullptr) {
        state = 0;
        return;
    }
    wndSetTextColor(window, kCaptionColour);
    wndKerningOn(window);
    wndSetFont(window, 0, 28, 28);
    wndSetText(window, text);
}

void VxTextWindow::Close()
{
    if (window == nullptr)
        return;
    // Set before the call, so that an unlinked message arriving during wndClose can still leave
    // the state at 0. The window pointer stays set until that message.
    state = 2;
    wndClose(window); // the window tells when its close has ended
}

void VxTextWindow::Release()
{
    if (window != nullptr)
        wndDestroy(window);
    std::memset(this, 0, sizeof *this);
}

bool VxTextWindow::IsReady() const { return sysTextureReady(frameTexture, false); }

// ---- VxNamePlate ---------------------------------------------------------------------------

void VxNamePlate::Init(const char* name, GptTexture* frame, float srcX, float srcY)
{
    // Clears the object without destroying a window, so none may be open here.
    std::memset(this, 0, sizeof *this);
    copyText(windowName, sizeof windowName, name);
    texture = frame;
    sourceX = srcX;
    sourceY = srcY;
}

void VxNamePlate::Open(float mapX, float mapY, const char* caption)
{
    if (state == kVxPlateOpening || state == kVxPlateShown)
        return;
    // The counter holds the frames still to go. From hidden it is 0 and becomes 4. A plate closing
    // with 3 left is drawn at 3/4 and gets 1, which Draw shows as 3/4 again.
    counter = kPlateFrames - counter; // a plate still closing opens from the size it has
    state = kVxPlateOpening;
    anchorX = mapX;
    anchorY = mapY;
    copyText(text, sizeof text, caption);
    // Estimates 12 units a letter plus 16 of border on each side: five letters give 92.
    width = 12 * letterCount(text) + 32;
}

void VxNamePlate::Close()
{
    if (state == kVxPlateHidden || state == kVxPlateClosing)
        return;
    // The text goes at once; from here Draw shows the empty frame shrinking.
    if (window != nullptr)
        wndDestroy(window);
    window = nullptr;
    state = kVxPlateClosing;
    counter = kPlateFrames - counter;
}

void VxNamePlate::Place(const float* view, float scale, float* left, float* top) const
{
    // The view holds left, top and right in map units, and dividing by the scale gives screen
    // units; the scale must not be 0. With a view from 0 to 1920, scale 1 and a width of 92, a
    // point at 400 puts the plate at 458, and one at 1500 puts it at 1350.
    const float sx = (anchorX - view[0]) / scale, sy = (anchorY - view[1]) / scale - 20.0f;
    const float viewWidth = view[2] - view[0];
    // The plate stands on the side of the point away from the nearer edge.
    *left = sx <= viewWidth / 2.0f / scale ? sx + 58.0f : sx - static_cast<float>(width) - 58.0f;
    *top = sy;
}

void VxNamePlate::Update(const float* view, float scale)
{
    if (state == kVxPlateClosing) {
        if (counter > 0)
            --counter;
        if (counter <= 0)
            state = kVxPlateHidden;
    } else if (state == kVxPlateOpening) {
        if (counter > 0)
            --counter;
        if (counter <= 0) {
            state = kVxPlateShown;
            // The text window is created only when the frame has its full size, so no letters show
            // in a half-open plate. Its position is fixed here; after the view moves, Reposition
            // must be called.
            if (window == nullptr) {
                float left = 0.0f, top = 0.0f;
                Place(view, scale, &left, &top);
                window = createWindow(windowName, kWndStyleAutoHeight, left + 16, top + 8,
                                      static_cast<float>(width - 32), 0, namePlateProc, sysWndAnimNone, this);
                if (window != nullptr) {
                    captionStyle(window, 1);
                    wndSetText(window, text);
                }
            }
        }
    }
}

void VxNamePlate::Reposition(const float* view, float scale)
{
    if (window == nullptr)
        return;
    float left = 0.0f, top = 0.0f;
    Place(view, scale, &left, &top);
    wndSetPos(window, left + 16, top + 8, false);
}

void VxNamePlate::Draw(const float* view, float scale, float z) const
{
    // Once the plate is shown, its window procedure draws the frame, so drawing here too would
    // double it.
    if (state != kVxPlateOpening && state != kVxPlateClosing)
        return;
    // Turns the frames left into frames of size, 0 to 4. Opening with 3 left gives 1, a share of
    // 0.25, and for a width of 92 a frame 60 * 0.25 + 32 = 47 wide at a quarter of the opacity.
    const std::int32_t g = state == kVxPlateClosing ? counter : kPlateFrames - counter;
    const float share = static_cast<float>(g) * 0.25f;
    float left = 0.0f, top = 0.0f;
    Place(view, scale, &left, &top);
    vxDrawNinePiece(texture, sourceX, sourceY, 16, left, top, static_cast<float>(width - 32) * share + 32.0f,
                    kCaptionGlyph + 16.0f, 16, z, share);
}

void VxNamePlate::Release()
{
    if (window != nullptr)
        wndDestroy(window);
    std::memset(this, 0, sizeof *this);
}

// ---- VxBalloon -----------------------------------------------------------------------------

void VxBalloon::Init(const char* name, GptTexture* sheet, float srcX, float srcY, float width, float height,
                     bool autoSize)
{
    // This clears layoutSpace too, so a balloon meant for layout space has to be given that flag
    // after Init.
    std::memset(this, 0, sizeof *this);
    copyText(windowName, sizeof windowName, name);
    texture = sheet;
    sourceX = srcX;
    sourceY = srcY;
    sourceWidth = width;
    sourceHeight = height;
    autoWidth = autoSize ? 1 : 0;
}

void VxBalloon::Open(float cx, float cy, const char* caption, std::int32_t frames)
{
    if (state == kVxPlateOpening || state == kVxPlateShown)
        return;
    counter = kPlateFrames - counter;
    state = kVxPlateOpening;
    x = cx;
    y = cy;
    total = frames;
    copyText(text, sizeof text, caption);
}

void VxBalloon::Close(std::int32_t frames)
{
    if (state == kVxPlateHidden || state == kVxPlateClosing)
        return;
    if (window != nullptr)
        wndDestroy(window);
    window = nullptr;
    state = kVxPlateClosing;
    // From the shown state the counter is 0, so closing takes the full number of frames given.
    // With 0 frames the next Update hides the balloon.
    counter = frames - counter;
    total = frames;
}

void VxBalloon::Update()
{
    if (state == kVxPlateClosing) {
        if (counter > 0)
            --counter;
        if (counter <= 0)
            state = kVxPlateHidden;
    } else if (state == kVxPlateOpening) {
        // The window comes on the frame the counter reaches 0, the shown state on the next.
        if (counter <= 0) {
            state = kVxPlateShown;
            return;
        }
        if (--counter > 0 || window != nullptr)
            return;
        // The 12 is half of the 24-unit caption glyph, which lifts the text so that a single line
        // sits around y, the centre Draw uses for the frame. The space has to match the
        // layoutSpace test in Draw, or text and frame would part.
        window = createWindow(windowName, kWndStyleAutoWidth | kWndStyleAutoHeight | kWndStyleCentreX, x, y - 12, 0,
                              0, balloonProc, sysWndAnimNone, this,
                              layoutSpace ? kWndSpaceLayout : kWndSpaceScreen);
        if (window != nullptr) {
            captionStyle(window, 0);
            wndSetText(window, text);
        }
    }
}

void VxBalloon::Draw(float z) const
{
    if (state == kVxPlateHidden)
        return;
    const float w = autoWidth ? static_cast<float>(12 * letterCount(text) + 24) : sourceWidth;
    float drawnWidth = w, alpha = 1.0f;
    // Keeps the divisions below valid when the balloon was opened or closed with 0 frames.
    const float frames = static_cast<float>(std::max(total, 1));
    if (state == kVxPlateClosing) {
        drawnWidth = (w - 32.0f) * static_cast<float>(counter) / frames + 32.0f;
        alpha = static_cast<float>(counter) / frames;
    } else if (state == kVxPlateOpening) {
        // Frames already opened. With a width of 84, 4 frames in total and 3 left, the balloon is
        // 52 * 1 / 4 + 32 = 45 wide. The opacity gains a quarter per frame and is capped at 1 in
        // the draw call.
        const float c = static_cast<float>(total - counter);
        drawnWidth = (w - 32.0f) * c / frames + 32.0f;
        alpha = c * 0.25f;
    }
    if (layoutSpace)
        vxLayoutDrawBegin();
    vxDrawThreePiece(texture, sourceX, sourceY, sourceWidth, sourceHeight, 16, x - drawnWidth * 0.5f,
                     y - sourceHeight * 0.5f, drawnWidth, sourceHeight, z, std::min(alpha, 1.0f));
    if (layoutSpace)
        vxLayoutDrawEnd();
}

void VxBalloon::Clear()
{
    // A window left open would have nobody to close it.
    if (window != nullptr)
        wndDestroy(window);
    // Texture, source area and window name are wiped as well, so Init is needed before the balloon
    // is opened again.
    std::memset(this, 0, sizeof *this);
}

void VxBalloon::Release() { Clear(); }
