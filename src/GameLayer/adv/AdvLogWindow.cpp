/*
 * Shows the backlog of talk lines as a column of row windows over a dimmed screen, newest at the
 * bottom, and replays their voices. advLogStep opens the log, moves the rows, starts a waiting
 * replay and reads pad and mouse; advLogPadMessage takes touches and drags between steps. Both
 * work on the same AdvLogView: selected and scroll fix where relayout sends the rows, and replay
 * holds the record whose voices are to start once the stopped ones have ended. advLogClose undoes
 * what opening set up, the message handler included.
 */
#include "GameLayer/adv/AdvLogWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/adv/AdvLipSync.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvSpace.h"
#include "GameLayer/adv/AdvVoice.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/SysTouch.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"

namespace {

constexpr std::uint32_t kPadUp = 0x1;
constexpr std::uint32_t kPadDown = 0x2;
constexpr std::uint32_t kPadReplay = 0x4000;
constexpr std::uint32_t kPadClose = 0x8000;
constexpr std::int32_t kAdvLogWindowSoundCancel = 2;
constexpr std::int32_t kSoundCursor = 3;
constexpr float kSelectedX = 1072.0f;
constexpr float kRowX = 1140.0f;
// Middle of the selected row at rest. With a pitch of 608 the older neighbour sits at -68 and the
// newer one at 1148; the next ones out, at -676 and 1756, lie beyond the two limits below and get
// no windows.
constexpr float kNewestY = 540.0f;
constexpr float kTopLimit = -609.0f;
constexpr float kBottomLimit = 1688.0f;
constexpr float kHalfPitch = 304.0f;
constexpr float kEnterOffset = 140.0f;
constexpr float kMoveSeconds = 0.2f;
constexpr float kAdvLogWindowFontHeight = 80.0f;
constexpr std::int32_t kAdvLogWindowTextColour = 18;
constexpr int kLastRow = kAdvBacklogCount - 1;
// The end-of-frame message of the input device, and the fields of the touch
// and drag gesture records (positions as fractions of the panel).
constexpr int kEndOfFrameMessage = 1;
// Byte offsets into the record: a touch has x at 16 and y at 20, a drag has x at 20 and y at 24.
constexpr int kTouchXOffset = 16;
constexpr int kDragYOffset = 24;

AdvLogView& view(AdvSystemWork& work) { return work.log; }

bool isEmpty(const AdvBacklogRecord& record) { return record.text[0] == '\0'; }

bool recordEmpty(const AdvSystemWork& work, int i)
{
    // An index outside the backlog counts as empty, so callers can ask about selected + 1 without
    // a bounds check of their own.
    return i < 0 || i >= kAdvBacklogCount || isEmpty(work.backlog.records[i]);
}

bool hasVoice(const AdvBacklogRecord& record)
{
    for (const AdvLineVoice& voice : record.voices)
        if (voice.voiceNo > 0)
            return true;
    return false;
}

bool inside(float x, float y, float left, float top, float width, float height)
{
    return x >= left && x < left + width && y >= top && y < top + height;
}

bool advLogWindowNoAnimation(Wnd*, std::int32_t phase) { return phase == 0 || phase == 1; }

float cellScale()
{
    // Width of a font cell scaled to the text height: a cell 30 wide and 40 high gives 80 / 40 x
    // 30 = 60. The starting values make the cell square if the call leaves them alone.
    float w = kAdvLogWindowFontHeight, h = kAdvLogWindowFontHeight;
    wndGetFontCellSize(wndGetFontSlot(0), &w, &h);
    return h > 0.0f ? kAdvLogWindowFontHeight / h * w : kAdvLogWindowFontHeight;
}

// ---- drawing ----------------------------------------------------------------------------------------

GptTexture* partsTexture()
{
    AdvResourceWork* hub = advGetResource();
    return hub != nullptr ? hub->partsTexture[0] : nullptr;
}

void piece(float x, float y, float w, float h, float u, float v, float uw, float vh, const float colour[4])
{
    GptTexture* texture = partsTexture();
    if (texture == nullptr || w <= 0.0f)
        return;
    SpriteDrawParam sprite;
    spriteDrawParamInit(&sprite, w, h);
    spriteDrawParamSetTexture(&sprite, texture, static_cast<std::int32_t>(u), static_cast<std::int32_t>(v),
                              static_cast<std::int32_t>(uw), static_cast<std::int32_t>(vh));
    sprite.pivotX = sprite.pivotY = 0.0f;
    sprite.r = colour[0];
    sprite.g = colour[1];
    sprite.b = colour[2];
    sprite.a = colour[3];
    gptDrawSprite(&sprite, x, y, wndGetDrawZ());
}

// The row panel: a left cap, a middle as wide as given and a right cap, 608 high.
void panel(float x, float y, float middle, const float colour[4])
{
    piece(x, y, 104.0f, kAdvLogRowPitch, 8.0f, 0.0f, 104.0f, kAdvLogRowPitch, colour);
    // The middle stretches a strip 8 wide in the texture to the width asked for, so the caps keep
    // their shape at any panel width.
    piece(x + 104.0f, y, middle, kAdvLogRowPitch, 116.0f, 0.0f, 8.0f, kAdvLogRowPitch, colour);
    piece(x + 104.0f + middle, y, 104.0f, kAdvLogRowPitch, 124.0f, 0.0f, 104.0f, kAdvLogRowPitch, colour);
}

// A window procedure is handed just its window, so the row is found by comparing pointers. While a
// window is being created its row doesn't hold it yet, and the result is null.
const AdvLogRow* rowOf(const Wnd* window, bool name)
{
    AdvSystemWork* work = advGetSystemWork();
    if (work == nullptr)
        return nullptr;
    for (const AdvLogRow& row : work->log.rows)
        if ((name ? row.name : row.body) == window)
            return &row;
    return nullptr;
}

std::int32_t bodyProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message != kWndMsgFrameDrawn)
        return 0;
    const AdvLogRow* row = rowOf(window, false);
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    wndGetPos(window, &x, &y);
    wndGetSize(window, &w, &h);
    const float white[4] = {1.0f, 1.0f, 1.0f, wndGetAlpha(window)};
    panel(x, y + 500.0f, w + 1000.0f, white);
    // createRow sets the value to 1 for a record with a voice; other rows get no replay button.
    // The pressed look follows the flag that advLogPadMessage keeps.
    if (wndGetValue(window) == 1)
        piece(x - 517.0f, y + 526.0f, 512.0f, 292.0f, 1500.0f, row != nullptr && row->pressed ? 160.0f : 4.0f, 512.0f,
              292.0f, white);
    return 0;
}

std::int32_t nameProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message != kWndMsgDrawEnd)
        return 0;
    const AdvLogRow* row = rowOf(window, true);
    // selected is refreshed by updateRows on each step, so the shade moves with the cursor. The
    // shade is the row panel's own texture tinted black, which gives it the same outline.
    if (row == nullptr || row->selected)
        return 0;
    // Rows other than the selected one lie in a shade.
    float x = 0.0f, y = 0.0f;
    wndGetPos(window, &x, &y);
    const float shade[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    panel(x, y + 500.0f - 10.0f, std::floor(2.0f * 28.0f * cellScale()), shade);
    return 0;
}

std::int32_t screenProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    if (message != kWndMsgFrameDrawn)
        return 0;
    AdvSystemWork* work = advGetSystemWork();
    float x = 0.0f, y = 0.0f;
    wndGetPos(window, &x, &y);
    // open gives this window an alpha of 0.75, which makes the black rectangle a dimming layer and
    // tints the two pieces alike.
    const float alpha = wndGetAlpha(window);
    const float black[4] = {0.0f, 0.0f, 0.0f, alpha};
    wndDrawRect(x, y, kAdvSpaceWidth, kAdvSpaceHeight, black);
    const float white[4] = {1.0f, 1.0f, 1.0f, alpha};
    const bool pressed = work != nullptr && work->log.backPressed;
    piece(0.0f, 1940.0f, 620.0f, 220.0f, 232.0f, pressed ? 400.0f : 176.0f, 620.0f, 220.0f, white);
    piece(0.0f, 0.0f, 784.0f, 304.0f, 2092.0f, 588.0f, 784.0f, 304.0f, white);
    return 0;
}

// ---- rows -------------------------------------------------------------------------------------------


void textStyle(Wnd* window)
{
    wndSetSpacing(window, -3.0f, 0.0f);
    wndSetLetterSpeed(window, 0);
    wndSetTextColor(window, kAdvLogWindowTextColour);
    wndKerningOn(window);
    wndSetClip(window, true);
    wndSetEdging(window, false);
    wndSetShadow(window, false);
}

void destroyRowWindows(AdvLogRow& row)
{
    if (row.body != nullptr) {
        wndSetText(row.body, "");
        wndDestroy(row.body);
    }
    if (row.name != nullptr) {
        wndSetText(row.name, "");
        wndDestroy(row.name);
    }
    // Cleared so that relayout, which looks for a null body, can build the windows again when the
    // row comes back into view. The row's positions are kept.
    row.body = nullptr;
    row.name = nullptr;
}

void placeRow(AdvLogRow& row)
{
    // A row's y is its middle, while a window is placed by its top, half a pitch higher.
    if (row.body != nullptr)
        wndSetPos(row.body, row.x.current, row.y.current - kHalfPitch, false);
    if (row.name != nullptr)
        wndSetPos(row.name, row.x.current, row.y.current - kHalfPitch, false);
}

void createRow(AdvSystemWork& work, int i, float x, float y)
{
    AdvLogRow& row = view(work).rows[i];
    const AdvBacklogRecord& record = work.backlog.records[i];
    float marginX = 0.0f, marginY = 0.0f;
    wndGetKindMargins(0, &marginX, &marginY);
    const float margins = marginX > 0.0f ? 2.0f * marginX : 50.0f;
    // Room for 28 characters plus margins: a cell scale of 40 and margins of 50 give 28 x 39 + 50
    // + 1355 = 2497.
    const float width = 28.0f * (cellScale() - 1.0f) + margins + 1355.0f;
    row.body = advCreatePlainWindow("AdvLogWndBody", x, y - kHalfPitch, width, 1258.0f, bodyProc, true);
    if (row.body != nullptr) {
        wndSetFont(row.body, 0, kAdvLogWindowFontHeight, kAdvLogWindowFontHeight);
        textStyle(row.body);
        wndSetTextEx(row.body, record.text, 95.0f, 692.0f, 0);
        wndSetValue(row.body, hasVoice(record) ? 1 : 0);
    }
    row.name = advCreatePlainWindow("AdvLogWndName", x, y - kHalfPitch, 0.0f, 0.0f, nameProc, true,
                                    kWndStyleAutoWidth | kWndStyleAutoHeight);
    if (row.name != nullptr) {
        wndSetFont(row.name, 0, kAdvLogWindowFontHeight, kAdvLogWindowFontHeight);
        textStyle(row.name);
        wndSetTextEx(row.name, record.name, 70.0f, 560.0f, 0);
    }
    // The row starts at rest here. When relayout is the caller, its move() right afterwards makes
    // the row glide from this point to its target.
    row.x.set(x);
    row.y.set(y);
    placeRow(row);
}

void relayout(AdvSystemWork& work)
{
    AdvLogView& log = view(work);
    // The middle of row 0, the newest; row j lies j pitches above it. With selected 1 and scroll 0
    // the base is 1148, which puts row 1 at 540 and row 2 at -68.
    const float base = kNewestY + static_cast<float>(log.selected) * kAdvLogRowPitch + log.scroll;
    for (int j = 0; j < kAdvBacklogCount; ++j) {
        AdvLogRow& row = log.rows[j];
        const float targetX = j == log.selected ? kSelectedX : kRowX;
        const float targetY = base - kAdvLogRowPitch * static_cast<float>(j);
        // A row coming into view is created 140 short of its place on the outer side, older rows
        // from above and the others from below: a target of -68 starts at -208.
        if (targetY > kTopLimit && targetY < kBottomLimit && !recordEmpty(work, j) && row.body == nullptr)
            createRow(work, j, targetX, targetY + (j > log.selected ? -kEnterOffset : kEnterOffset));
        // Rows without windows get their targets too. This must follow createRow, whose set()
        // gives the starting point.
        row.x.move(targetX, kMoveSeconds);
        row.y.move(targetY, kMoveSeconds);
    }
}

void destroyRows(AdvSystemWork& work)
{
    for (AdvLogRow& row : view(work).rows) {
        destroyRowWindows(row);
        row = AdvLogRow{};
    }
}

// ---- voices -----------------------------------------------------------------------------------------

// Stops every replay voice; a channel whose voice has ended (or every
// channel, with forget) is forgotten. True when one was still playing.
bool stopReplayVoices(AdvSystemWork& work, bool forget)
{
    bool playing = false;
    for (AdvBacklogRecord& record : work.backlog.records) {
        for (AdvLineVoice& voice : record.voices) {
            if (voice.voiceNo <= 0 || voice.reserved < 0)
                continue;
            // Asked before the stop, so the answer tells whether this call cut the voice short.
            const bool still = mmIsVOICEPlaying(voice.reserved) != 0;
            playing = playing || still;
            mmStopVOICE(false, voice.reserved);
            // Without forget, a voice that was still playing keeps its channel number, so that
            // replayPlaying can go on asking about it until it has really ended.
            if (forget || !still)
                voice.reserved = -1;
        }
    }
    return playing;
}

bool replayPlaying(const AdvSystemWork& work)
{
    // Looks through the whole backlog, because the voices still ending may belong to another
    // record than the one waiting to be replayed.
    for (const AdvBacklogRecord& record : work.backlog.records)
        for (const AdvLineVoice& voice : record.voices)
            if (voice.voiceNo > 0 && voice.reserved >= 0 && mmIsVOICEPlaying(voice.reserved) != 0)
                return true;
    return false;
}

void playRecordVoices(AdvBacklogRecord& record)
{
    for (AdvLineVoice& voice : record.voices) {
        if (voice.voiceNo <= 0)
            continue;
        char path[64];
        advVoicePath(path, sizeof path, static_cast<std::uint32_t>(voice.voiceNo), sndIsJapaneseVoice());
        voice.reserved = advFindFreeVoiceChannel();
        // Without a free channel the voice is skipped, and the negative number left in reserved
        // marks it as not playing.
        if (voice.reserved >= 0)
            mmPlayVOICEPath(kAdvVoiceArchive, path, sndGetVoiceVolume(), voice.reserved);
    }
}

// ---- the step ---------------------------------------------------------------------------------------

bool advLogWindowTriggered(std::uint32_t mask) { return VxPad_IsTriggered(VxPad_Get(0), mask) != 0; }
bool repeating(std::uint32_t mask) { return VxPad_IsRepeat(VxPad_Get(0), mask) != 0; }

bool closeAsked(AdvSystemWork& work)
{
    const MouseState& mouse = mouseStateGet();
    if (advLogWindowTriggered(vxPadCancelMask | kPadClose) || mouse.pressed[1] != 0)
        return true;
    if (mouse.pressed[0] != 0 && inside(mouse.x, mouse.y, 0.0f, 975.0f, 290.0f, 96.0f))
        return true;
    // The window is marked decided by advLogPadMessage when a touch on the back button is lifted.
    return work.backlogWindow != nullptr && wndIsDecided(work.backlogWindow);
}

void open(AdvSystemWork& work)
{
    WndDesc desc;
    wndDescInit(&desc);
    advDoubleWindow(&desc);
    desc.name = "AdvLog";
    desc.frameKind = 0;
    // The dimmed screen covers the whole screen from its top left corner.
    desc.x = 0.0f;
    desc.y = 0.0f;
    desc.w = kAdvSpaceWidth;
    desc.h = kAdvSpaceHeight;
    desc.proc = screenProc;
    desc.anim = advLogWindowNoAnimation;
    work.backlogWindow = wndCreate(&desc);
    if (work.backlogWindow != nullptr)
        wndSetAlpha(work.backlogWindow, 0.75f);
    AdvLogView& log = view(work);
    log.selected = 0;
    log.scroll = 0.0f;
    log.replay = -1;
    log.pressedRow = -1;
    // The handler gets the address of work, so work must stay in place until advLogClose removes
    // the handler. The null check keeps it from being registered twice.
    if (log.padHandler == nullptr)
        log.padHandler = VxPad_AddMessageFunction(advLogPadMessage, reinterpret_cast<std::uintptr_t>(&work));
    // Stops at the first empty record or the first row above the top limit. Rows 0 and 1 land at
    // 540 and -68 and row 2 would be at -676, so at most two are created, directly in place
    // without a glide.
    for (int i = 0; i < kAdvBacklogCount && !recordEmpty(work, i); ++i) {
        const float y = kNewestY - kAdvLogRowPitch * static_cast<float>(i);
        if (y < kTopLimit)
            break;
        createRow(work, i, i == 0 ? kSelectedX : kRowX, y);
    }
}

void updateRows(AdvSystemWork& work)
{
    AdvLogView& log = view(work);
    for (int j = 0; j < kAdvBacklogCount; ++j) {
        AdvLogRow& row = log.rows[j];
        row.selected = j == log.selected;
        // Motion goes on for rows without windows too, so their positions stay current.
        row.x.advance();
        row.y.advance();
        if (row.body == nullptr && row.name == nullptr)
            continue;
        // Judged by the current position, not the target, so a row on its way out keeps its
        // windows until it has passed the limit.
        if (row.y.current <= kTopLimit || row.y.current >= kBottomLimit)
            destroyRowWindows(row);
        else
            placeRow(row);
    }
}

// Step 6: false when the cursor could not move (the step ends there).
bool moveCursor(AdvSystemWork& work)
{
    AdvLogView& log = view(work);
    MouseState& mouse = mouseStateGet();
    const bool older = repeating(kPadUp) || mouse.wheel > 0;
    const bool newer = !older && (repeating(kPadDown) || mouse.wheel < 0);
    if (!older && !newer)
        return true;
    // Used up here, even if the cursor turns out to be at an end, so that one turn of the wheel
    // isn't counted again on the next step.
    mouse.wheel = 0;
    if (older) {
        // Older lines have higher indices. The cursor stops at the last slot or before the first
        // empty record.
        if (log.selected >= kLastRow || recordEmpty(work, log.selected + 1))
            return false;
        ++log.selected;
    } else {
        if (log.selected <= 0)
            return false;
        --log.selected;
    }
    // Drops what a drag left over, so the newly selected row comes to rest exactly at 540.
    log.scroll = 0.0f;
    relayout(work);
    wndPlaySound(kSoundCursor);
    return true;
}

} // namespace

bool advLogIsOpen(const AdvSystemWork& work) { return work.backlogWindow != nullptr; }

// Forgets the windows without destroying them and leaves padHandler as it is; taking a live log
// down is the work of advLogClose.
void advLogReset(AdvSystemWork& work)
{
    work.backlogWindow = nullptr;
    for (AdvLogRow& row : work.log.rows)
        row = AdvLogRow{};
    work.log.selected = 0;
    work.log.scroll = 0.0f;
    work.log.replay = -1;
    work.log.pressedRow = -1;
}

void advLogClose(AdvSystemWork& work)
{
    // With forget, the channel numbers are dropped even for voices still ending, so the next
    // opening doesn't wait for them.
    stopReplayVoices(work, true);
    destroyRows(work);
    if (work.backlogWindow != nullptr)
        wndDestroy(work.backlogWindow);
    work.backlogWindow = nullptr;
    // The handler goes with every close: left behind it would take the
    // pointer for a window that no longer exists.
    if (work.log.padHandler != nullptr)
        VxPad_RemoveMessageFunction(work.log.padHandler);
    work.log.padHandler = nullptr;
    work.log.replay = -1;
    work.log.touching = work.log.backPressed = work.log.rowPressed = work.log.dragging = false;
    work.log.pressedRow = -1;
}

// Returns true while the log stays open and false once it is closed. The close request is tested
// first, so one made on the call that would open the log ends it without opening.
bool advLogStep(AdvSystemWork& work)
{
    if (closeAsked(work)) {
        advLogClose(work);
        wndPlaySound(kAdvLogWindowSoundCancel);
        return false;
    }
    // The opening call does nothing else; rows, replay and cursor are handled from the next call
    // on.
    if (work.backlogWindow == nullptr) {
        open(work);
        return true;
    }
    updateRows(work);
    AdvLogView& log = view(work);
    // A waiting replay holds the rest of the step, cursor included, until no replay voice is heard
    // any more. Then the record's voices start together and the request is cleared, so they play
    // once.
    if (log.replay >= 0) {
        if (replayPlaying(work))
            return true;
        playRecordVoices(work.backlog.records[log.replay]);
        log.replay = -1;
    }
    // A cursor blocked at either end finishes the step, so a replay press on the same step isn't
    // looked at.
    if (!moveCursor(work))
        return true;
    const MouseState& mouse = mouseStateGet();
    if (advLogWindowTriggered(kPadReplay) || (mouse.pressed[0] != 0 && inside(mouse.x, mouse.y, 290.0f, 396.0f, 227.0f, 104.0f))) {
        // Stops what is playing but keeps its channels, then leaves the request for the next step,
        // which waits for them to fall silent.
        stopReplayVoices(work, false);
        log.replay = log.selected;
    }
    return true;
}

void advLogDrag(AdvSystemWork& work, float y)
{
    AdvLogView& log = view(work);
    // The first sample just marks where the drag began; movement is measured from the second one
    // on.
    if (!log.dragging) {
        log.dragging = true;
        log.dragStart = log.dragLast = y;
        return;
    }
    const float movement = y - log.dragLast;
    // dragLast stays put for tiny movements, so a slow drag adds up until it exceeds one unit.
    if (std::fabs(movement) <= 1.0f)
        return;
    log.dragLast = y;
    // Selection and scroll joined into one distance from the newest row, held at 0 so that the
    // column can't be pulled past it.
    float total = std::max(static_cast<float>(log.selected) * kAdvLogRowPitch + log.scroll + movement, 0.0f);
    int selected = 0;
    // Splits the distance again into whole rows and a rest. From selected 1 and scroll 0, a
    // movement of 400 makes 1008, which is row 1 with 400 left over.
    while (total >= kAdvLogRowPitch && selected < kLastRow && !recordEmpty(work, selected + 1)) {
        total -= kAdvLogRowPitch;
        ++selected;
    }
    // Past half a pitch the next row is taken and the scroll turns negative: 400 left at row 1
    // becomes row 2 with -208. Both describe the same place, so the column doesn't jump. The last
    // slot allows no scroll.
    if (selected == kLastRow)
        total = 0.0f;
    else if (total > kHalfPitch && !recordEmpty(work, selected + 1)) {
        ++selected;
        total -= kAdvLogRowPitch;
    }
    log.selected = selected;
    log.scroll = total;
    relayout(work);
}

int advLogPadMessage(int message, std::uintptr_t context, std::uintptr_t subKind, std::uintptr_t record)
{
    auto* work = reinterpret_cast<AdvSystemWork*>(context);
    // Messages are ignored while the log is closed, since the code below uses its window.
    if (work == nullptr || work->backlogWindow == nullptr)
        return 0;
    AdvLogView& log = work->log;
    // The record arrives as a plain address; copying the bytes reads a float without relying on
    // its alignment or type.
    auto field = [record](int offset) {
        float value = 0.0f;
        std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(record) + offset, sizeof value);
        return value;
    };
    if (message == kSysTouchMessageFront && record != 0 && subKind == kSysTouchTouch) {
        const float x = field(kTouchXOffset) * 1920.0f, y = field(kTouchXOffset + 4) * 1080.0f;
        // Set again by each touch message and cleared at the end of the frame, which is how a
        // lifted finger is noticed.
        log.touching = true;
        log.backPressed = inside(x, y, 0.0f, 860.0f, 620.0f, 220.0f);
        // The pressed state is worked out afresh for each touch message, so sliding off a button
        // before lifting cancels it. The first row hit wins, and rows without a voice are passed
        // over.
        log.pressedRow = -1;
        for (int i = 0; i < kAdvBacklogCount; ++i) {
            AdvLogRow& row = log.rows[i];
            row.pressed = false;
            if (log.pressedRow >= 0 || row.body == nullptr || wndGetValue(row.body) != 1)
                continue;
            float wx = 0.0f, wy = 0.0f;
            wndGetPos(row.body, &wx, &wy);
            // The window's place in 1920 x 1080 units.
            wx *= 0.5f;
            wy *= 0.5f;
            if (x >= wx - 512.0f && x <= wx && y >= wy && y <= wy + 292.0f) {
                row.pressed = true;
                log.pressedRow = i;
            }
        }
        log.rowPressed = log.pressedRow >= 0;
        return 0;
    }
    if (message == kSysTouchMessageFront && record != 0 && subKind == kSysTouchDrag) {
        // Drags scroll just in the part of the panel from x 1140 rightwards; further left they are
        // ignored.
        if (field(kDragYOffset - 4) * 1920.0f >= kRowX)
            advLogDrag(*work, field(kDragYOffset) * 1080.0f);
        return 0;
    }
    if (message == kEndOfFrameMessage) {
        // A frame that had a touch message just clears the flag. The following end of frame
        // without a new touch counts as the release, and what was pressed takes effect there.
        if (log.touching) {
            log.touching = false;
            return 0;
        }
        if (log.dragging) {
            // Ending the drag makes the next one start from its own first sample instead of
            // jumping by the distance between the two.
            log.dragging = false;
            relayout(*work);
        }
        // closeAsked sees this on the next step and closes the log there, outside the message
        // handler.
        if (log.backPressed)
            wndSetDecided(work->backlogWindow);
        if (log.rowPressed && log.pressedRow >= 0) {
            // Same request as the pad's replay, but for the touched row; the selection stays where
            // it is.
            stopReplayVoices(*work, false);
            log.replay = log.pressedRow;
        }
        // Cleared after use, so later end-of-frame messages don't repeat the release.
        log.backPressed = log.rowPressed = false;
        log.pressedRow = -1;
        for (AdvLogRow& row : log.rows)
            row.pressed = false;
    }
    return 0;
}
