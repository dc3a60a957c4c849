/*
 * Shows the scene's dialogue as a message window with typed text, a name plate and a face picture,
 * in a main layout (type 1) or a small one (type 2). One AdvTalkWork, reached through
 * g_advTalkWork, holds the windows, ramps, texts and voice channels, and the task creates and
 * frees it. Callers use the port to change that work; the task's frame step then updates message,
 * plate and face in this order. The window procs draw the pieces and clear a stored pointer when
 * its window goes. A line is ready once its letters are out, its voices have ended and both waits
 * have run.
 */
#include "GameLayer/adv/AdvTalk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "GameLayer/adv/AdvChara.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvResourceFile.h"
#include "GameLayer/adv/AdvSpace.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

// The width equals the two pieces messageWindowProc lays side by side: 478 + 475 = 953.
constexpr float kSmallWidth = 953.0f;
constexpr float kSmallHeight = 195.0f;
constexpr float kSmallY = 43.4f;
constexpr float kSmallMargin = 16.0f;
constexpr float kMainHalfWidth = 1908.0f;
constexpr float kMainHeight = 780.0f;
constexpr float kPlateHeight = 165.0f;
constexpr float kPlateCap = 230.0f;
constexpr float kFaceX = -208.0f;
constexpr float kFaceY = 1868.0f;
constexpr float kFaceSize = 512.0f;
constexpr std::int32_t kTextColour = 43;
constexpr std::int32_t kNameColour = 44;
constexpr std::int32_t kFontSlot = 2;
constexpr std::int32_t kSmallFontSlot = 1;
// Letters are typed one every two frames.
constexpr std::int32_t kLetterFrames = 2;
// The text windows of the main type are given by an anchor (1355, 1250)
// from their top-left corner: the message text at content + (1541, 1367)
// and the name at plate + (70 + 1355, height / 2 + 2 + 1250) stand at these.
constexpr float kMainTextX = 1541.0f - 1355.0f;
constexpr float kMainTextY = 1367.0f - 1250.0f;
constexpr float kSmallTextX = 155.0f;
constexpr float kSmallTextY = 43.0f;
// The small window (type 2) is a window of the 1920 x 1080 screen, as the
// characters it stands at are; the main window, its plate and the face are
// windows of the double space.
constexpr float kScreenWidth = 1920.0f;

// The window procs are handed no work of their own and find it here, so it must be set while a
// talk window lives. The task proc sets it on creation and clears it on destruction.
AdvTalkWork* g_advTalkWork = nullptr;

// The main type gives 87 * 28 = 2436, the small one 30 * 28 = 840. The 3 taken off 90 is the
// letter spacing of -3 that createTextWindow sets, so the two must change together.
float textWidth(std::int32_t type) { return type == 2 ? 30.0f * 28.0f : (90.0f - 3.0f) * 28.0f; }
// The main type gives 95 * 3 = 285, the small one 37 * 3 = 111.
float textHeight(std::int32_t type) { return type == 2 ? (30.0f + 7.0f) * 3.0f : (90.0f + 5.0f) * 3.0f; }

// One piece of the parts texture, drawn at (x, y) with the size given.
void drawPiece(GptTexture* texture, float x, float y, float w, float h, float u, float v, float uw, float vh, float alpha)
{
    // Callers pass work->parts unchecked: it is null while the hub has not supplied the texture,
    // and the windows then stay without their frame.
    if (texture == nullptr || w <= 0.0f || h <= 0.0f)
        return;
    SpriteDrawParam sprite;
    spriteDrawParamInit(&sprite, w, h);
    spriteDrawParamSetTexture(&sprite, texture, static_cast<std::int32_t>(u), static_cast<std::int32_t>(v),
                              static_cast<std::int32_t>(uw), static_cast<std::int32_t>(vh));
    // With the pivot at zero, x and y name the piece's corner, which the window procs take from
    // wndGetPos.
    sprite.pivotX = sprite.pivotY = 0.0f;
    sprite.a = alpha;
    gptDrawSprite(&sprite, x, y, wndGetDrawZ());
}


// Each window proc tests this before it clears the work's pointer, so that a window that goes by
// another way than the destroy functions here leaves no stale pointer behind.
bool forgets(std::int32_t message) { return message == kWndMsgUnlinked; }

// ---- the message window ---------------------------------------------------------------------------

std::int32_t textWindowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    AdvTalkWork* work = g_advTalkWork;
    if (work == nullptr)
        return 0;
    // The item count is tested as well as the pending letters: a window whose item is not linked
    // yet has no letters pending either, and would show the cursor too early.
    if (message == kWndMsgDrawEnd && work->type == 1 && work->message.item.value != 0 &&
        wndForEachItem(window, nullptr) > 0 && wndLettersPending(window) == 0) {
        // The next cursor, once the last letter is shown.
        drawPiece(work->parts, 3260.0f, 1916.0f + 10.0f * wndGetCursorPulse(), 148.0f, 224.0f, 1928.0f, 628.0f, 148.0f,
                  224.0f, wndGetAlpha(window));
    } else if (forgets(message) && work->message.textWnd == window) {
        // The pointer is compared first, because a new text window may already have taken the
        // place of the one that is going.
        work->message.textWnd = nullptr;
    }
    return 0;
}

std::int32_t messageWindowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    AdvTalkWork* work = g_advTalkWork;
    if (work == nullptr)
        return 0;
    if (message == kWndMsgFrameDrawn) {
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        wndGetPos(window, &x, &y);
        wndGetSize(window, &w, &h);
        const float alpha = wndGetAlpha(window);
        // The main frame is two halves from different rows of the parts texture. The right half
        // starts 151 lower and is 157 shorter than the window, so at the full height of 780 it is
        // drawn 623 high.
        if (work->type == 1) {
            drawPiece(work->parts, x - 3.0f, y - 1.0f, kMainHalfWidth, h, 0.0f, 630.0f, kMainHalfWidth, h, alpha);
            drawPiece(work->parts, x + 1904.0f, y + 151.0f, kMainHalfWidth, h - 157.0f, 0.0f, 1430.0f, kMainHalfWidth,
                      h - 157.0f, alpha);
        } else {
            drawPiece(work->parts, x, y, 478.0f, h, 34.0f, 158.0f, 478.0f, h, alpha);
            drawPiece(work->parts, x + 478.0f, y, 475.0f, h, 35.0f, 355.0f, 475.0f, h, alpha);
        }
    } else if (forgets(message) && work->msgWnd == window) {
        work->msgWnd = nullptr;
    }
    return 0;
}

// The item is a member of the work, not of the window, so it is taken out of the window's list
// before the window is destroyed. showText relies on this when it initialises the same item again.
void destroyTextWindow(AdvTalkWork& work)
{
    wndItemUnlink(&work.message.item);
    if (work.message.textWnd != nullptr)
        wndDestroy(work.message.textWnd);
    work.message.textWnd = nullptr;
}

// An existing window is kept, so consecutive lines share one. Its size follows the type at
// creation, which is why setType destroys the windows before it changes the type.
void createMessageWindow(AdvTalkWork& work)
{
    if (work.msgWnd != nullptr)
        return;
    const float w = work.type == 2 ? kSmallWidth : kMainHalfWidth * 2.0f;
    const float h = work.type == 2 ? kSmallHeight : kMainHeight;
    // The last argument is true for the double space and false for the small window's 1920 x 1080
    // screen.
    work.msgWnd = advCreatePlainWindow("AdvTalkMsgWnd", work.x, work.y, w, h, messageWindowProc, work.type != 2);
    work.message.height.set(h);
    work.message.alpha.set(1.0f);
}

// Builds the window for one line but leaves it empty; messageStep or completeText links the item
// later. Callers destroy the earlier text window first, as the pointer is overwritten here.
void createTextWindow(AdvTalkWork& work)
{
    const std::int32_t type = work.type;
    Wnd* window = advCreatePlainWindow("AdvTalkMsgTextWnd", work.x, work.y, textWidth(type), textHeight(type), textWindowProc,
                               type != 2, kWndStylePaged);
    work.message.textWnd = window;
    if (window == nullptr)
        return;
    wndSetFont(window, type == 2 ? kSmallFontSlot : kFontSlot, type == 2 ? 30.0f : 90.0f, type == 2 ? 30.0f : 90.0f);
    wndSetSpacing(window, type == 2 ? 0.0f : -3.0f, 0.0f);
    wndSetTextColor(window, kTextColour);
    wndSetLetterSpeed(window, kLetterFrames);
    wndKerningOn(window);
    wndSetShadow(window, false);
    // Stays invisible until messageStep has placed it over the message window; it is created at
    // the window's corner, not at the text's position.
    wndSetAlpha(window, 0.0f);
}

// Per frame: the ramps, then the text window follows the line and the window.
void messageStep(AdvTalkWork& work)
{
    AdvTalkMessage& message = work.message;
    message.height.advance();
    message.alpha.advance();
    if (work.msgWnd == nullptr)
        return;
    // alphaFactor is the fade set from outside by advTalkSetAlpha; it multiplies the window's own
    // ramp, so the two can run at once.
    const float alpha = message.alpha.current * message.alphaFactor;
    wndSetAlpha(work.msgWnd, alpha);
    // While the window still grows or fades, the text is neither linked nor placed, so no letters
    // are typed into a half-open window.
    if (message.height.running() || message.alpha.running())
        return;
    // A value of 0 marks a line that is over, as endLine and destroyWindows leave it.
    if (message.item.value == 0) {
        destroyTextWindow(work);
        return;
    }
    if (message.textWnd == nullptr)
        return;
    // Typing starts here, since the letters belong to the linked item. The count keeps the item
    // from being added again each frame.
    if (wndForEachItem(message.textWnd, nullptr) == 0)
        wndAddItem(message.textWnd, &message.item);
    // The offsets for the main type come to 1541 - 1355 = 186 and 1367 - 1250 = 117 from the
    // message window's content corner.
    const float x = wndGetContentX(work.msgWnd) + (work.type == 2 ? kSmallTextX : kMainTextX);
    const float y = wndGetContentY(work.msgWnd) + (work.type == 2 ? kSmallTextY : kMainTextY);
    wndSetPos(message.textWnd, x, y, false);
    wndSetAlpha(message.textWnd, alpha);
}

// ---- the name plate -------------------------------------------------------------------------------

std::int32_t plateProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    AdvTalkWork* work = g_advTalkWork;
    if (work == nullptr)
        return 0;
    if (message == kWndMsgFrameDrawn) {
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        wndGetPos(window, &x, &y);
        wndGetSize(window, &w, &h);
        const float alpha = wndGetAlpha(window);
        // The plate is a left cap, a middle stretched from a strip 100 wide, and a right cap. At w
        // = 972 the middle is 972 - 460 = 512 wide and the right cap starts at x + 742.
        drawPiece(work->parts, x, y, kPlateCap, kPlateHeight, 230.0f, 0.0f, kPlateCap, kPlateHeight, alpha);
        if (w - 2.0f * kPlateCap > 0.0f)
            drawPiece(work->parts, x + kPlateCap, y, w - 2.0f * kPlateCap, kPlateHeight, 464.0f, 0.0f, 100.0f,
                      kPlateHeight, alpha);
        // The maximum keeps the right cap from sliding over the left one when the window is
        // narrower than 460.
        drawPiece(work->parts, x + std::max(w - kPlateCap, kPlateCap), y, kPlateCap, kPlateHeight, 564.0f, 0.0f,
                  kPlateCap, kPlateHeight, alpha);
    } else if (forgets(message) && work->nameWnd == window) {
        work->nameWnd = nullptr;
    }
    return 0;
}

std::int32_t plateTextProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (g_advTalkWork != nullptr && forgets(message) && g_advTalkWork->plate.textWnd == window)
        g_advTalkWork->plate.textWnd = nullptr;
    return 0;
}

// Resetting the plate also empties its text, so after this the name shows again only through
// setName.
void destroyPlate(AdvTalkWork& work)
{
    if (work.plate.textWnd != nullptr)
        wndDestroy(work.plate.textWnd);
    if (work.nameWnd != nullptr)
        wndDestroy(work.nameWnd);
    work.plate = AdvTalkPlate{};
    work.nameWnd = nullptr;
}

// An existing plate is kept and setName just gives it new text. The text window starts at size 0
// because its auto width and height styles fit it to the name; plateStep reads that size back to
// centre it.
void createPlate(AdvTalkWork& work)
{
    if (work.nameWnd != nullptr)
        return;
    const float w = work.type == 2 ? kSmallWidth : 2.0f * kPlateCap;
    float marginX = 0.0f, marginY = 0.0f;
    wndGetKindMargins(0, &marginX, &marginY);
    const float h = work.type == 2 ? 40.0f + marginY : kPlateHeight;
    work.nameWnd = advCreatePlainWindow("AdvTalkName", work.x, work.y, w, h, plateProc, work.type != 2);
    Wnd* text = advCreatePlainWindow("AdvTalkNameText", work.x, work.y, 0.0f, 0.0f, plateTextProc, work.type != 2,
                             kWndStyleAutoWidth | kWndStyleAutoHeight);
    work.plate.textWnd = text;
    work.plate.placed = false;
    if (text == nullptr)
        return;
    const float height = work.type == 2 ? 40.0f : 90.0f;
    wndSetFont(text, kFontSlot, height, height);
    wndSetSpacing(text, -10.0f, 0.0f);
    wndSetTextColor(text, kNameColour);
    wndSetLetterSpeed(text, 0);
    wndKerningOn(text);
    wndSetShadow(text, false);
    wndSetAlpha(text, 0.0f);
}

// Per frame: the plate stands at the message window and fits its text.
void plateStep(AdvTalkWork& work)
{
    if (work.nameWnd == nullptr)
        return;
    // The plate borrows the message window's alpha, so a name set before any text stays invisible,
    // and messageStep has to run first for both to fade together.
    const float msgAlpha = work.msgWnd != nullptr ? wndGetAlpha(work.msgWnd) : 0.0f;
    Wnd* text = work.plate.textWnd;
    const float width = text != nullptr ? wndMeasureText(text, work.plate.text) : 0.0f;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    if (work.type == 2) {
        // An empty measurement leaves the size as it was, so the plate does not shrink to its bare
        // margins.
        if (width >= 1.0f)
            wndSetSize(work.nameWnd, width + 46.0f, kPlateHeight);
        wndGetSize(work.nameWnd, &w, &h);
        // Centred on the screen, below the window.
        wndSetPos(work.nameWnd, (kScreenWidth - w) * 0.5f, work.y + kSmallHeight, false);
        wndSetAlpha(work.nameWnd, msgAlpha);
        if (text != nullptr)
            wndSetPos(text, wndGetContentX(work.nameWnd) + 30.0f, wndGetContentY(work.nameWnd) + 99.00001f,
                      false);
    } else {
        // The plate's lower 61 units overlap the message window: at work.y = 1380 it stands at
        // 1380 - 165 + 61 = 1276.
        wndSetPos(work.nameWnd, work.x + 56.5f, work.y - kPlateHeight + 61.0f, false);
        wndSetAlpha(work.nameWnd, msgAlpha);
        if (width >= 1.0f)
            wndSetSize(work.nameWnd, width + 572.0f, kPlateHeight);
        wndGetPos(work.nameWnd, &x, &y);
        wndGetSize(work.nameWnd, &w, &h);
        if (text != nullptr) {
            float tw = 0.0f, th = 0.0f;
            wndGetSize(text, &tw, &th);
            // The text is centred on the plate's height by its own measured height, then set 2
            // lower.
            wndSetPos(text, x + 70.0f, y + h / 2.0f + 2.0f - th / 2.0f, false);
        }
    }
    if (text != nullptr) {
        wndSetAlpha(text, msgAlpha);
        work.plate.placed = true;
    }
}

// ---- the face window ------------------------------------------------------------------------------

void releaseSlot(AdvTalkFaceSlot& slot)
{
    if (slot.texture != nullptr)
        gptReleaseTexture(slot.texture);
    slot = AdvTalkFaceSlot{};
}

std::int32_t faceProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    AdvTalkWork* work = g_advTalkWork;
    if (work == nullptr)
        return 0;
    if (message == kWndMsgFrameDrawn) {
        const float x = wndGetContentX(window);
        const float y = wndGetContentY(window);
        for (AdvTalkFaceSlot& slot : work->face.slots) {
            // A picture still loading is skipped, so the earlier one in the other slot goes on
            // being drawn meanwhile.
            if (slot.texture == nullptr || checkAdvTexture(slot.texture) != 1 || slot.alpha.current <= 0.0f)
                continue;
            // A copy takes the window's alpha, so the stored sprite is not dimmed further with
            // each frame.
            SpriteDrawParam sprite = slot.sprite;
            sprite.a = slot.alpha.current * wndGetAlpha(window);
            gptDrawSprite(&sprite, x, y + slot.move.current, wndGetDrawZ());
        }
    } else if (forgets(message) && work->faceWnd == window) {
        work->faceWnd = nullptr;
    }
    return 0;
}

// faceNo goes back to 0 because setFace ignores the number it already holds; otherwise the same
// face could not be shown again after a removal.
void destroyFace(AdvTalkWork& work)
{
    if (work.faceWnd != nullptr)
        wndDestroy(work.faceWnd);
    work.faceWnd = nullptr;
    for (AdvTalkFaceSlot& slot : work.face.slots)
        releaseSlot(slot);
    work.face.current = 0;
    work.face.changing = 0;
    work.faceNo = 0;
}

// Per frame: a new picture replaces the old one once it has loaded.
void faceStep(AdvTalkWork& work)
{
    AdvTalkFace& face = work.face;
    for (AdvTalkFaceSlot& slot : face.slots) {
        slot.alpha.advance();
        slot.move.advance();
    }
    if (face.changing == 0)
        return;
    AdvTalkFaceSlot& slot = face.slots[face.current];
    // The check answers 0 while loading, below 0 on failure and 1 once loaded. The frame step asks
    // again until the answer is not 0.
    const int ready = checkAdvTexture(slot.texture);
    if (ready == 0)
        return;
    face.changing = 0;
    AdvTalkFaceSlot& other = face.slots[1 - face.current];
    // On failure the other slot is left alone, so the picture shown before stays up.
    if (ready < 0) {
        // A missing picture leaves the slot empty.
        releaseSlot(slot);
        return;
    }
    // The sprite can be set up only now, since the size comes from the loaded texture.
    const float w = static_cast<float>(slot.texture->low.width);
    const float h = static_cast<float>(slot.texture->low.height);
    spriteDrawParamInit(&slot.sprite, w, h);
    spriteDrawParamSetTexture(&slot.sprite, slot.texture, 0, 0, static_cast<std::int32_t>(w),
                              static_cast<std::int32_t>(h));
    slot.sprite.pivotX = slot.sprite.pivotY = 0.0f;
    slot.move.set(0.0f);
    slot.alpha.set(1.0f);
    other.alpha.set(0.0f);
    releaseSlot(other);
    // The window's value is 0 from setFace's request on and becomes 1 when the new picture is in
    // place; after a failed load it stays 0.
    if (work.faceWnd != nullptr)
        wndSetValue(work.faceWnd, 1);
}

void destroyWindows(AdvTalkWork& work)
{
    destroyFace(work);
    destroyPlate(work);
    destroyTextWindow(work);
    if (work.msgWnd != nullptr)
        wndDestroy(work.msgWnd);
    work.msgWnd = nullptr;
    work.message.item.value = 0;
}

// ---- the port --------------------------------------------------------------------------------------

bool voicesPlaying(const AdvTalkWork& work)
{
    for (const AdvTalkVoiceEntry& entry : work.voices)
        if (entry.channel >= 0 && mmIsVOICEPlaying(entry.channel) != 0)
            return true;
    return false;
}

// Forgets the channels without stopping them; stopVoices has to stop the voices before it calls
// this.
void freeVoices(AdvTalkWork& work)
{
    for (AdvTalkVoiceEntry& entry : work.voices)
        entry = AdvTalkVoiceEntry{-1, -1, nullptr};
}

// Requires a linked item, because a fresh window without one also reports no pending letters and
// would pass for a finished line.
bool textComplete(const AdvTalkWork& work)
{
    Wnd* text = work.message.textWnd;
    return text != nullptr && wndForEachItem(text, nullptr) > 0 && wndLettersPending(text) == 0;
}

// The port keeps no state itself: its calls work on g_advTalkWork, and without a work they do
// nothing or answer false. The one static object can therefore be used before the task exists and
// after it has ended.
class TalkWindow : public AdvTalkPort {
public:
    // Differs from setType's clean-up in that it also drops the name and forgets the voices, which
    // play on.
    void close() override
    {
        AdvTalkWork* work = g_advTalkWork;
        if (work == nullptr)
            return;
        destroyWindows(*work);
        work->name[0] = '\0';
        freeVoices(*work);
    }
    void setName(const char* name) override
    {
        AdvTalkWork* work = g_advTalkWork;
        if (work == nullptr)
            return;
        // A null or empty name takes the plate away, so no empty plate stands over the window.
        if (name == nullptr || name[0] == '\0') {
            removeName();
            return;
        }
        textCopyBounded(work->name, sizeof work->name, name);
        createPlate(*work);
        // Room for the longest name, kAdvTalkNameSize - 1 letters, with a space on either side and
        // the end mark: kAdvTalkNameSize + 2 in all.
        char spaced[kAdvTalkNameSize + 2];
        std::snprintf(spaced, sizeof spaced, " %s ", work->name);
        textCopyBounded(work->plate.text, sizeof work->plate.text, spaced);
        if (work->plate.textWnd != nullptr) {
            wndSetText(work->plate.textWnd, work->plate.text);
            // Hidden again until plateStep has measured and placed the new name.
            wndSetAlpha(work->plate.textWnd, 0.0f);
        }
    }
    void removeName() override
    {
        if (AdvTalkWork* work = g_advTalkWork) {
            destroyPlate(*work);
            work->name[0] = '\0';
        }
    }
    // Starts a line: the message window is kept or made, the text window is always made anew, and
    // both waits begin from 0. The typing speed is thus back at its normal value even after
    // showRest or completeText.
    void showText(const char* text) override
    {
        AdvTalkWork* work = g_advTalkWork;
        if (work == nullptr)
            return;
        createMessageWindow(*work);
        // Must come before the copy and wndItemInit, as the old window may still hold the item and
        // text buffer that they overwrite.
        destroyTextWindow(*work);
        textCopyBounded(work->message.text, sizeof work->message.text, text != nullptr ? text : "");
        wndItemInit(&work->message.item, 0.0f, 0.0f, work->message.text, kTextColour, 1);
        createTextWindow(*work);
        // A window kept from the line before takes up a position changed since then by setX, setY,
        // setPreset or placeAtCharacter.
        if (work->msgWnd != nullptr)
            wndSetPos(work->msgWnd, work->x, work->y, false);
        // The long wait lasts 3 plus a tenth of the player's setting: a setting of 20 gives 5.
        // Neither wait moves until tickWaits finds the text complete and the voices silent.
        work->longWait.begin(0.0f, 1.0f, static_cast<float>(dbGetConfig5()) * 0.1f + 3.0f);
        work->shortWait.begin(0.0f, 1.0f, 0.02f);
        // The plate and the face lie above the message window.
        if (work->nameWnd != nullptr) {
            wndMoveAfter(work->nameWnd, work->msgWnd);
            if (work->plate.textWnd != nullptr)
                wndMoveAfter(work->plate.textWnd, work->nameWnd);
        }
        if (work->faceWnd != nullptr)
            wndMoveAfter(work->faceWnd, work->msgWnd);
        // Run at once so that the text is linked and placed without waiting for the task's next
        // step, provided no ramp is running.
        messageStep(*work);
    }
    // Brings the line to its end state in one call: item linked, letters shown without typing, and
    // window ramps at their targets. The waits and voices are left to clearLongWait and
    // stopVoices.
    void completeText() override
    {
        AdvTalkWork* work = g_advTalkWork;
        if (work == nullptr)
            return;
        if (Wnd* text = work->message.textWnd; text != nullptr) {
            if (wndForEachItem(text, nullptr) == 0)
                wndAddItem(text, &work->message.item);
            // Skipping completes the text every frame: a speed set again lays
            // the text out anew, its letters pending for that frame, and the
            // line would never be ready.
            if (text->text.letterSpeed != 0)
                wndSetLetterSpeed(text, 0);
        }
        // With the ramps at their targets, messageStep no longer returns early and can place the
        // text.
        work->message.height.set(work->message.height.target);
        work->message.alpha.set(work->message.alpha.target);
    }
    bool textOpen() override { return g_advTalkWork != nullptr && wndIsOpen(g_advTalkWork->message.textWnd); }
    bool typing() override
    {
        if (!textOpen())
            return false;
        Wnd* text = g_advTalkWork->message.textWnd;
        // An open window whose item is not linked yet counts as typing, so a caller does not take
        // the line for finished before its first letter.
        return wndForEachItem(text, nullptr) == 0 || wndLettersPending(text) > 0;
    }
    // Speeds up the letters alone; the window's ramps go on, and the line still has its waits
    // ahead.
    void showRest() override
    {
        if (g_advTalkWork != nullptr && g_advTalkWork->message.textWnd != nullptr)
            wndSetLetterSpeed(g_advTalkWork->message.textWnd, 0);
    }
    // Takes away the text only. The message window, plate and face stay for the next line.
    void endLine() override
    {
        if (AdvTalkWork* work = g_advTalkWork) {
            work->message.item.value = 0;
            destroyTextWindow(*work);
        }
    }
    void tickWaits() override
    {
        AdvTalkWork* work = g_advTalkWork;
        // Both waits stand still until the last letter is out and the last registered voice has
        // ended, so the reading time counts from whichever comes later.
        if (work == nullptr || !textComplete(*work) || voicesPlaying(*work))
            return;
        work->longWait.advance();
        work->shortWait.advance();
    }
    bool ready() override
    {
        AdvTalkWork* work = g_advTalkWork;
        return work != nullptr && textComplete(*work) && !voicesPlaying(*work) && work->longWait.finished() &&
               work->shortWait.finished();
    }
    // Ends the long wait at once. The text, the voices and the short wait can still hold ready
    // back.
    void clearLongWait() override
    {
        if (AdvTalkWork* work = g_advTalkWork)
            work->longWait.set(work->longWait.target);
    }
    void stopVoices() override
    {
        AdvTalkWork* work = g_advTalkWork;
        if (work == nullptr)
            return;
        for (const AdvTalkVoiceEntry& entry : work->voices)
            if (entry.channel >= 0)
                mmStopVOICE(false, entry.channel);
        freeVoices(*work);
    }
    // The voices play on but no longer hold the line back in tickWaits and ready.
    void clearVoices() override
    {
        if (g_advTalkWork != nullptr)
            freeVoices(*g_advTalkWork);
    }
    // Takes the first free entry and answers false when none is left. The channel must be 0 or
    // higher, because a negative one marks an entry as free.
    bool addVoice(std::int32_t channel) override
    {
        if (g_advTalkWork == nullptr)
            return false;
        for (AdvTalkVoiceEntry& entry : g_advTalkWork->voices) {
            if (entry.channel < 0) {
                entry.channel = channel;
                return true;
            }
        }
        return false;
    }
    void removeFace() override
    {
        if (g_advTalkWork != nullptr)
            destroyFace(*g_advTalkWork);
    }
    void setFace(std::int32_t face) override
    {
        AdvTalkWork* work = g_advTalkWork;
        // Asking again for the face already shown starts no new load.
        if (work == nullptr || face <= 0 || face == work->faceNo)
            return;
        if (work->faceWnd == nullptr) {
            float marginX = 0.0f, marginY = 0.0f;
            wndGetKindMargins(0, &marginX, &marginY);
            // The margins are added on both sides so that the content stays 512 square.
            work->faceWnd = advCreatePlainWindow("AdvWndTalkFace", kFaceX, kFaceY, kFaceSize + 2.0f * marginX,
                                         kFaceSize + 2.0f * marginY, faceProc, true);
            if (work->msgWnd != nullptr && work->faceWnd != nullptr)
                wndMoveAfter(work->faceWnd, work->msgWnd);
        } else {
            // Loading goes into the other slot, so the old picture can stay until faceStep swaps
            // them: with face 5 in slot 0, setFace(7) loads into slot 1.
            work->face.current = 1 - work->face.current;
        }
        work->faceNo = face;
        AdvTalkFaceSlot& slot = work->face.slots[work->face.current];
        releaseSlot(slot);
        char path[64];
        std::snprintf(path, sizeof path, "/EVENT/FACE/%04u.tid", static_cast<std::uint32_t>(face));
        slot.texture = gptCreateTextureLoadTid(kAdvFaceArchive, path, path, 0, 0, 0);
        work->face.changing = 1;
        if (work->faceWnd != nullptr)
            wndSetValue(work->faceWnd, 0);
    }
    void setType(std::int32_t type) override
    {
        AdvTalkWork* work = g_advTalkWork;
        if (work == nullptr || type == work->type || (type != 1 && type != 2))
            return;
        // Sizes, fonts and coordinate space are fixed when the windows are made, so a change of
        // type rebuilds them at the next setName, showText or setFace.
        destroyWindows(*work);
        work->type = type;
        // Overwrites the position, so setX, setY or setPreset have to follow setType, not precede
        // it.
        advTalkDefaultPosition(type, &work->x, &work->y);
    }
    // The message window takes the new place at the next showText, while the main type's plate
    // follows it from the next frame step.
    void setX(float x) override
    {
        if (g_advTalkWork != nullptr)
            g_advTalkWork->x = x;
    }
    void setY(float y) override
    {
        if (g_advTalkWork != nullptr)
            g_advTalkWork->y = y;
    }
    void setPreset(std::int32_t preset) override
    {
        AdvTalkWork* work = g_advTalkWork;
        if (work == nullptr)
            return;
        // The main layout has a single place, so the preset's number does not matter there.
        if (work->type != 2) {
            advTalkDefaultPosition(work->type, &work->x, &work->y);
            return;
        }
        work->y = kSmallY;
        switch (preset) {
        // The small window is 953 wide on a screen of 1920: preset 0 gives x = 483.5, preset 1
        // gives 16 and preset 2 gives 951.
        case 0: work->x = kScreenWidth * 0.5f - kSmallWidth * 0.5f; break;
        case 1: work->x = kSmallMargin; break;
        case 2: work->x = kScreenWidth - kSmallWidth - kSmallMargin; break;
        default: work->x = 0.0f; break;
        }
    }
    void placeAtCharacter(std::int32_t key) override
    {
        AdvTalkWork* work = g_advTalkWork;
        const ADV_CHARA* chara = advCharaFind(key);
        if (work == nullptr || work->type != 2 || chara == nullptr)
            return;
        // Centres the window on the character but keeps it 16 from the screen's edges: a character
        // at 1200 gives 723.5, one at 300 gives -176.5, which is raised to 16.
        work->x = std::clamp(chara->x.current - kSmallWidth * 0.5f, kSmallMargin,
                             kScreenWidth - kSmallMargin - kSmallWidth);
        work->y = kSmallY;
    }
};

TalkWindow g_port;

} // namespace

// In the double space of 3840 x 2160 the main window stands at (1920 - 1908, 2160 - 780) = (12,
// 1380); the small one stands at (483.5, 43.4) on the 1920 screen.
void advTalkDefaultPosition(std::int32_t type, float* x, float* y)
{
    if (type == 2) {
        *x = kScreenWidth * 0.5f - kSmallWidth * 0.5f;
        *y = kSmallY;
    } else {
        *x = kAdvSpaceWidth * 0.5f - kMainHalfWidth;
        *y = kAdvSpaceHeight - kMainHeight;
    }
}

std::int32_t advTalkTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* work = static_cast<AdvTalkWork*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        work = static_cast<AdvTalkWork*>(GameMemory::allocInterface(sizeof(AdvTalkWork), "AdvTalk"));
        // Without memory the task lives on until its first frame step, which finds no work and
        // ends it.
        if (work == nullptr)
            return kTaskResultContinue;
        *work = AdvTalkWork{};
        work->type = 1;
        advTalkDefaultPosition(1, &work->x, &work->y);
        work->status = 1;
        work->message.alphaFactor = 1.0f;
        freeVoices(*work);
        // If the hub is not ready yet, parts stays null and the frames are not drawn until
        // advTalkSetTexture supplies it.
        if (AdvResourceWork* hub = advGetResource(); hub != nullptr && hub->state == kAdvResourceReady)
            work->parts = hub->partsTexture[0];
        manager->setTaskData(task, work);
        g_advTalkWork = work;
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (work != nullptr) {
            // Must run while g_advTalkWork is still set, because the port and the window procs
            // reach the work through it.
            g_port.close();
            if (g_advTalkWork == work)
                g_advTalkWork = nullptr;
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(work);
        }
        return kTaskResultContinue;
    default:
        if (work == nullptr)
            return kTaskResultEnd;
        // The message goes first because the plate copies the message window's alpha of this
        // frame.
        messageStep(*work);
        plateStep(*work);
        faceStep(*work);
        return kTaskResultContinue;
    }
}

// Goes by the manager's slot as well as the pointer, so the work is handed out only while the talk
// task is registered there.
AdvTalkWork* advTalkWork() { return advGetManagerTask(kAdvSlotTalk) != nullptr ? g_advTalkWork : nullptr; }

AdvTalkPort& advTalkWindow() { return g_port; }

void advTalkSetAlpha(float alpha)
{
    AdvTalkWork* work = g_advTalkWork;
    if (work == nullptr)
        return;
    work->message.alphaFactor = alpha;
    // The face window has no ramp in the work, so it takes the factor directly; the plate follows
    // the message window at the next plateStep.
    if (work->faceWnd != nullptr)
        wndSetAlpha(work->faceWnd, alpha);
    messageStep(*work);
}

// The work only borrows the texture: nothing here releases it, so its owner must keep it alive or
// set null first.
void advTalkSetTexture(GptTexture* parts)
{
    if (g_advTalkWork != nullptr)
        g_advTalkWork->parts = parts;
}
