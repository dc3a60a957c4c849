/*
 * Runs the tutorial list window as a small state machine. Start fills the list, creates one
 * full-screen window and up to six row windows, and sets the opening count. Poll, called once a
 * frame, moves that count, places and fades the rows, takes input, and hands out the result when
 * closing ends. The windows hold a pointer to the struct as their work value, and their procedures
 * draw through it, so that link is cleared when the struct or a window goes away. Init must come
 * first, then Load, before the first Start.
 */
#include "GameLayer/cards/VxTutorialSelect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kVxTutorialSelectArchive = 2;
constexpr const char* kSheetPath = "/Shop/tutorial_sel00.tid";
// Frames for opening and again for closing: counter runs from 8 down to 0 in both, and the same
// number is the length of a pad scroll.
constexpr std::int32_t kOpenFrames = 8;
constexpr std::int32_t kVisibleRows = 4;
constexpr float kRowPitch = 64.0f;
constexpr float kRowTop = 128.0f;          // the first visible row's centre
constexpr float kRowsBottom = 320.0f;      // the last visible row's centre
// At rest the spare rows sit one pitch, 64 units, beyond the end rows, which is more than this
// fade length, so they are fully transparent until a scroll moves them in.
constexpr float kRowFade = 48.0f;
constexpr float kListLeft = 560, kListTop = 48, kListRight = 944, kListBottom = 400;
// The hit box is 352 units wide about x 752. Each row is 48 high on a pitch of 64, so a band of 16
// units between two rows belongs to neither.
constexpr float kHitLeft = 576, kHitRight = 928, kRowHalfHeight = 24;
constexpr float kVxTutorialSelectPlateWidth = 384, kVxTutorialSelectPlateHeight = 352, kPlateCentreY = 224;
constexpr float kRowWidth = 352, kRowHeight = 48;
constexpr float kGaugeX = 944, kGaugeY = 48, kGaugeLength = 352;
constexpr std::int32_t kTextAvailable = 18, kTextLocked = 19;
constexpr float kGlyph = 24.0f;
constexpr std::uint32_t kPadUp = 0x1, kPadDown = 0x2;

constexpr std::int32_t kSoundDecide = 0, kSoundCancel = 2, kSoundCursor = 3, kSoundRefuse = 6, kSoundOpen = 7,
                       kSoundClose = 8;
constexpr std::int32_t kTutorialKeyGuide[3] = {0, 9, 30};

// A null record reads as 0 in every field.
std::uint32_t recordWord(const std::uint8_t* record, std::size_t offset)
{
    return record != nullptr ? bytes::load_le32(record + offset) : 0;
}
bool tutorialAvailable(const std::uint8_t* record) { return dbGetSystemFlag(recordWord(record, 4)); }

// Loaded, or its load ended without a texture (then nothing of it is drawn
// and the window still works).
bool sheetSettled(GptTexture* texture)
{
    return texture == nullptr || wndGraphics().textureReady(texture) || wndGraphics().textureFailed(texture);
}

bool vxTutorialSelectIsForgetMessage(std::int32_t message) { return message == kWndMsgUnlinked || message == kWndMsgClosing; }

std::int32_t selectWindowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    // Once the work value has been cleared, further messages find null here and are ignored.
    auto* select = static_cast<VxTutorialSelect*>(wndGetWork(window));
    if (select == nullptr)
        return 0;
    if (message == kWndMsgFrameDrawn)
        select->Draw(wndGetDrawZ());
    else if (vxTutorialSelectIsForgetMessage(message)) {
        // Both directions of the link are cut, so Poll doesn't destroy a window that has already
        // gone and the window doesn't draw through a stale pointer.
        select->window = nullptr;
        wndSetWork(window, nullptr);
    }
    return 0;
}

// A row draws its background; the window system its text.
std::int32_t rowWindowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    auto* select = static_cast<VxTutorialSelect*>(wndGetWork(window));
    if (select == nullptr)
        return 0;
    // Start stored the row's index as the window's value. It is range-checked below because it
    // indexes rows.
    const std::int32_t row = wndGetValue(window);
    if (message == kWndMsgFrameDrawn && row >= 0 && row < kVxTutorialRows) {
        float cx = 0, cy = 0;
        wndGetPos(window, &cx, &cy);
        const float scale = select->rows[row].scale;
        // Both half sizes go through the horizontal mapping, so width and height are scaled by the
        // same function.
        const float w = layoutToScreenX(kRowWidth * scale) * 0.5f, h = layoutToScreenX(kRowHeight * scale) * 0.5f;
        // The row picture lies directly below the plate on the sheet: texels 0 to 352 across and
        // 352 to 400 down, the same 352 x 48 as the row in layout units.
        sysDrawTexels(select->sheet, cx - w, cy - h, cx + w, cy + h, 0, 352, kRowWidth, 400, wndGetDrawZ(), 1, 1, 1,
                      wndGetAlpha(window));
    } else if (vxTutorialSelectIsForgetMessage(message)) {
        // The slot is cleared only while it still holds this window, so a message from an old
        // window can't wipe out a newer one in the same slot.
        if (row >= 0 && row < kVxTutorialRows && select->rows[row].window == window)
            select->rows[row].window = nullptr;
        wndSetWork(window, nullptr);
    }
    return 0;
}

// The list's cursor or first row changed: the rows follow.
void tutorialListChanged(void* context, std::int32_t)
{
    auto* select = static_cast<VxTutorialSelect*>(context);
    select->RefreshRows();
    // Close has switched the list off, and a late change during closing must not switch it back
    // on.
    if (select->state != 2)
        select->list.SetEnabled(true);
}

// A touch on the cursor's row is a decision (reported when it is let go);
// on another row it moves the cursor there.
std::uint8_t tutorialRowTouched(void* context, float x, float y)
{
    auto* select = static_cast<VxTutorialSelect*>(context);
    // RowAt and GetCursor both count visible rows, so they compare directly without GetFirst.
    const std::int32_t row = select->RowAt(x, y);
    if (row < 0)
        return 0;
    if (row == select->list.GetCursor())
        return 1;
    select->list.SetCursor(row);
    select->bob = 0;
    wndPlaySound(kSoundCursor);
    select->RefreshRows();
    return 0;
}

} // namespace

void VxTutorialSelect::Init()
{
    // This wipes pointers without releasing anything, so a struct that has been loaded or opened
    // must go through Release, which ends by calling Init.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    // These values differ from the zero fill on purpose: state 0 would mean opening, slot 0 could
    // be a real button, and a row scale of 0 would draw nothing.
    state = -1;
    backButton = -1;
    tutorialCount = static_cast<std::int32_t>(dbGetTutorialCount());
    list.Init();
    for (Row& row : rows)
        row.scale = 1.0f;
}

void VxTutorialSelect::Load()
{
    // A second call does nothing until Release has cleared loaded, so the sheet and the slot
    // aren't made twice.
    if (loaded != 0)
        return;
    loaded = 1;
    sheet = wndGraphics().loadTexture(kVxTutorialSelectArchive, kSheetPath);
    panel.Init();
    backButton = panel.AddSlot(0, 400, 160, 64, sheet);
    panel.SetSlotCentre(backButton, 80, 512, 0);
    panel.SetSlotShown(backButton, true);
    panel.SetSlotTouchable(backButton, true);
    // There is room for every record in the table, so Start can list them all when every flag is
    // set.
    list.Alloc(tutorialCount);
    // The back button stays hidden and untouchable until Poll has finished the opening.
    panel.SetVisible(false);
    panel.SetTouchEnabled(false);
}

// The texture is borrowed: Release never releases it. Init clears these fields, so the arrow must
// be set again after Init or Release.
void VxTutorialSelect::SetArrow(GptTexture* texture, float sourceX, float sourceY, float width, float height)
{
    arrowTexture = texture;
    arrowLeft = sourceX;
    arrowTop = sourceY;
    arrowWidth = width;
    arrowHeight = height;
}

void VxTutorialSelect::Start()
{
    // Fill: every tutorial whose flag is set, in table order.
    list.Reset();
    list.Setup(kVisibleRows, kRowPitch);
    list.SetOnChange(tutorialListChanged, this);
    list.SetTapTest(tutorialRowTouched, this);
    for (std::int32_t i = 0; i < tutorialCount; ++i) {
        const std::uint8_t* record = dbGetTutorialData(static_cast<std::uint32_t>(i));
        // Records whose flag is clear are skipped, so list entries and table indices differ: with
        // only record 1 of four unset, entries 0, 1, 2 are records 0, 2, 3.
        if (record != nullptr && tutorialAvailable(record))
            list.Add(const_cast<std::uint8_t*>(record));
    }
    // GetChosen answers null from here until Choose accepts an entry.
    chosen = nullptr;
    result = 0;
    bob = 0;

    // Open.
    if (window != nullptr)
        wndDestroy(window);
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "tutorial_window";
    desc.frameKind = 0;
    desc.w = 1920;
    desc.h = 1080;
    desc.proc = selectWindowProc;
    desc.anim = sysWndAnimNone;
    window = wndCreate(&desc);
    if (window != nullptr)
        wndSetWork(window, this);
    // Up to four entries get one window each. Five or more get all six, four in view and one spare
    // above and below for scrolling.
    const std::int32_t rowCount = Listed() > kVisibleRows ? kVxTutorialRows : Listed();
    for (std::int32_t i = 0; i < kVxTutorialRows; ++i) {
        Row& row = rows[i];
        // Row windows from an earlier run go first. Slots past rowCount then stay null, and the
        // other methods skip null rows.
        if (row.window != nullptr)
            wndDestroy(row.window);
        row.window = nullptr;
        row.scale = 1.0f;
        if (i >= rowCount)
            continue;
        WndDesc rowDesc;
        wndDescInit(&rowDesc);
        rowDesc.style = kWndStyleAutoWidth | kWndStyleAutoHeight | kWndStyleCentreX | kWndStyleCentreY;
        rowDesc.frameKind = 0;
        rowDesc.proc = rowWindowProc;
        rowDesc.anim = sysWndAnimNone;
        row.window = wndCreate(&rowDesc);
        if (row.window == nullptr)
            continue;
        wndSetWork(row.window, this);
        wndSetValue(row.window, i);
        wndSetFont(row.window, 0, kGlyph, kGlyph);
        wndKerningOn(row.window);
        wndSetShadow(row.window, false);
        wndSetLetterSpeed(row.window, 0);
    }
    // The texts need both the filled list and the created windows, so this comes after the loop.
    RefreshRows();
    list.SetEnabled(false);
    list.SetZone(kListLeft, kListTop, kListRight, kListBottom);
    panel.SetVisible(false);
    panel.SetTouchEnabled(false);
    // The list and the panel are off at this point; Poll turns them on when this count reaches 0.
    state = 0;
    counter = kOpenFrames;
    wndPlaySound(kSoundOpen);
}

void VxTutorialSelect::RefreshRows()
{
    const std::int32_t listed = Listed();
    const bool scrolling = listed > kVisibleRows;
    // With more than four, one row above and one below the visible ones.
    const std::int32_t firstEntry = scrolling ? list.GetFirst() - 1 : 0;
    for (std::int32_t i = 0; i < kVxTutorialRows; ++i) {
        Row& row = rows[i];
        if (row.window == nullptr)
            continue;
        // When scrolling with the first entry at 0, row 0 asks for entry -1. A null answer blanks
        // the row and makes it transparent.
        const auto* record = static_cast<const std::uint8_t*>(list.GetItem(firstEntry + i));
        if (record == nullptr) {
            row.text = nullptr;
            wndSetText(row.window, "");
            wndSetAlpha(row.window, 0.0f);
            continue;
        }
        row.text = dbGetTutorialName(record);
        wndSetText(row.window, row.text != nullptr ? row.text : "");
        // Start listed only records whose flag was set, so the locked colour appears only if a
        // flag has been cleared since.
        wndSetTextColor(row.window, tutorialAvailable(record) ? kTextAvailable : kTextLocked);
    }
}

// The result is a visible row from 0 to 3, not a list index; GetFirst has to be added to reach the
// entry.
std::int32_t VxTutorialSelect::RowAt(float x, float y) const
{
    if (!(kHitLeft <= x && x < kHitRight))
        return -1;
    const std::int32_t rows = std::min(Listed(), kVisibleRows);
    for (std::int32_t i = 0; i < rows; ++i) {
        // With offset 0, row 0 takes y from 104 up to 152 and row 1 from 168 up to 216, so y 160
        // hits nothing. The lower edge is excluded.
        const float top = list.GetOffset() + kRowPitch * static_cast<float>(i) + kRowTop - kRowHalfHeight;
        if (top <= y && y < top + 2 * kRowHalfHeight)
            return i;
    }
    return -1;
}

// Takes an absolute list index. A null item is ignored, and a record whose flag is no longer set
// is refused with the window left open.
void VxTutorialSelect::Choose(std::int32_t entry)
{
    const auto* record = static_cast<const std::uint8_t*>(list.GetItem(entry));
    if (record == nullptr)
        return;
    if (!tutorialAvailable(record)) {
        wndPlaySound(kSoundRefuse);
        return;
    }
    // Close only starts the closing count. The result set below is kept until Poll returns it, on
    // the eighth call after this one.
    Close();
    chosen = record;
    result = kVxTutorialSelectChosen;
    wndPlaySound(kSoundDecide);
    list.SetEnabled(false);
}

void VxTutorialSelect::Close()
{
    for (Row& row : rows)
        if (row.window != nullptr) {
            // The link is cut before closing, so rowWindowProc does nothing more for this window.
            wndSetWork(row.window, nullptr);
            row.window = wndClose(row.window);
        }
    list.SetEnabled(false);
    panel.SetTouchEnabled(false);
    panel.SetVisible(false);
    // The main window stays alive through state 2 so that Draw can shrink the plate; Poll destroys
    // it at the end of the count.
    state = 2;
    counter = kOpenFrames;
    wndPlaySound(kSoundClose);
}

std::int32_t VxTutorialSelect::Poll()
{
    if (state < 0)
        return 0;
    // The key guide entries are asked for again each frame while the window is in use.
    for (std::int32_t entry : kTutorialKeyGuide)
        keyGuideRequest(entry);
    // The count doesn't move while the sheet loads, so the opening isn't spent on an invisible
    // plate.
    if (!sheetSettled(sheet))
        return 0;
    // The list and the panel are updated in every state, but their answers are used only in state
    // 1, because states 0 and 2 return first.
    const bool tapped = list.Update() == 1;
    const std::int32_t pressed = panel.Poll();
    bob = (bob + 1) % 32;

    // The rows follow the list's offset and fade at the window's edges.
    const std::int32_t listed = Listed();
    // The plate is 384 wide. About 752 its right edge is 944, where the gauge starts; about 768 it
    // ends at 960, the edge of the layout.
    const float x = listed > kVisibleRows ? 752.0f : 768.0f;
    // The open share: at counter 6 it is 0.25 while opening and 0.75 while closing.
    const float c = state == 0 ? static_cast<float>(kOpenFrames - counter) / kOpenFrames
                  : state == 2 ? static_cast<float>(counter) / kOpenFrames
                               : 1.0f;
    // This must match the choice in RefreshRows, or the rows would be placed and hidden for
    // entries other than the ones whose text they show.
    const std::int32_t firstEntry = listed > kVisibleRows ? list.GetFirst() - 1 : 0;
    for (std::int32_t i = 0; i < kVxTutorialRows; ++i) {
        Row& row = rows[i];
        if (row.window == nullptr)
            continue;
        // With offset 0 and a scrolling list, rows 0 to 5 sit at 64, 128, 192, 256, 320 and 384.
        const float y = list.GetOffset() + kRowPitch * static_cast<float>(firstEntry + i - list.GetFirst()) + kRowTop;
        wndSetPos(row.window, layoutToScreenX(x), layoutToScreenY(y), false);
        float alpha = c;
        if (listed > kVisibleRows) {
            // A row leaving at the top, at y 104, is 24 units above the first centre and gets half
            // the alpha.
            if (y < kRowTop)
                alpha *= std::max(0.0f, 1.0f - (kRowTop - y) / kRowFade);
            else if (y > kRowsBottom)
                alpha *= std::max(0.0f, 1.0f - (y - kRowsBottom) / kRowFade);
        }
        if (list.GetItem(firstEntry + i) == nullptr)
            alpha = 0.0f;
        wndSetAlpha(row.window, alpha);
    }

    switch (state) {
    case 0:
        if (--counter <= 0) {
            panel.SetVisible(true);
            panel.SetTouchEnabled(true);
            list.SetEnabled(true);
            state = 1;
        }
        return 0;
    case 2:
        if (--counter <= 0) {
            if (window != nullptr) {
                // The link is cut before the window is destroyed. State -1 then makes the next
                // Poll answer 0, so the result is returned once.
                wndSetWork(window, nullptr);
                window = wndDestroy(window);
            }
            state = -1;
            return result;
        }
        return 0;
    default: break;
    }

    // The second test keeps a backButton of -1, meaning no slot, from matching.
    if (pressed == backButton && backButton >= 0) {
        Close();
        result = kVxTutorialSelectCancelled;
        wndPlaySound(kSoundCancel);
        return 0;
    }
    if (tapped) {
        Choose(list.GetFirst() + list.GetCursor());
        return 0;
    }
    // While a panel slot is being pressed the pad is ignored, so no row can be chosen between the
    // press and its report.
    if (panel.GetPressedSlot() >= 0)
        return 0;
    const VxPadState* pad = VxPad_Get(0);
    if (VxPad_IsTriggered(pad, vxPadDecideMask)) {
        Choose(list.GetFirst() + list.GetCursor());
    } else if (VxPad_IsTriggered(pad, vxPadCancelMask)) {
        // Cancel presses the back button instead of closing directly, so the pad and a touch both
        // end in the branch above. The list is off meanwhile.
        panel.Press(backButton);
        list.SetEnabled(false);
    } else if (VxPad_IsTriggered(pad, kPadUp) || VxPad_IsRepeat(pad, kPadUp)) {
        // The cursor moves within the visible rows first. At the top row it stays put and the list
        // scrolls instead, and the sound plays only if something moved.
        if (list.GetCursor() > 0) {
            list.SetCursor(list.GetCursor() - 1);
            bob = 0;
            wndPlaySound(kSoundCursor);
        } else if (list.ScrollBy(1, kOpenFrames, VxPad_IsTriggered(pad, kPadUp) != 0)) {
            bob = 0;
            wndPlaySound(kSoundCursor);
        }
        RefreshRows();
    } else if (VxPad_IsTriggered(pad, kPadDown) || VxPad_IsRepeat(pad, kPadDown)) {
        // The last row depends on the list: with three entries the cursor stops at 2, with four or
        // more at 3.
        if (list.GetCursor() < std::min(listed, kVisibleRows) - 1) {
            list.SetCursor(list.GetCursor() + 1);
            bob = 0;
            wndPlaySound(kSoundCursor);
        } else if (list.ScrollBy(-1, kOpenFrames, VxPad_IsTriggered(pad, kPadDown) != 0)) {
            bob = 0;
            wndPlaySound(kSoundCursor);
        }
        RefreshRows();
    }
    return 0;
}

void VxTutorialSelect::Draw(float z) const
{
    if (state < 0 || !sysTextureReady(sheet, false))
        return;
    const std::int32_t listed = Listed();
    const float x = listed > kVisibleRows ? 752.0f : 768.0f;
    const float c = state == 0 ? static_cast<float>(kOpenFrames - counter) / kOpenFrames
                  : state == 2 ? static_cast<float>(counter) / kOpenFrames
                               : 1.0f;
    vxLayoutDrawBegin();
    // 1. The gauge: the visible share and the top row.
    if (listed >= 5)
        uiGaugeDraw(kGaugeX, kGaugeY, z, 16, kGaugeLength, static_cast<float>(kVisibleRows) / listed,
                    static_cast<float>(list.GetFirst()) / listed, kUiGaugeCapsInside);
    // 2. The plate: three bands, the middle one stretched, scaled while opening or closing.
    const float g = listed >= kVisibleRows ? kVxTutorialSelectPlateHeight
                                           : kVxTutorialSelectPlateHeight - kRowPitch * static_cast<float>(
                                                                            kVisibleRows - std::max(listed, 1));
    // The full height is 352 for four or more entries and 64 less for each missing row: 288 for
    // three, 160 for one or none.
    const float w = kVxTutorialSelectPlateWidth * c, h = g * c;
    const float left = x - w / 2, top = kPlateCentreY - h / 2;
    // The end bands keep 80 units each. With one entry the height is 160, so they meet and the
    // middle band has no height.
    const float band = 80.0f * c;
    sysDrawTexels(sheet, left, top, left + w, top + band, 0, 0, kVxTutorialSelectPlateWidth, 80, z, 1, 1, 1, c);
    sysDrawTexels(sheet, left, top + band, left + w, top + h - band, 0, 80, kVxTutorialSelectPlateWidth, 272, z, 1, 1, 1, c);
    sysDrawTexels(sheet, left, top + h - band, left + w, top + h, 0, 272, kVxTutorialSelectPlateWidth, kVxTutorialSelectPlateHeight, z, 1, 1, 1, c);
    // 5. The cursor arrow left of the rows, bobbing.
    if (arrowTexture != nullptr && listed > 0) {
        const float y = kRowTop + kRowPitch * static_cast<float>(list.GetCursor()) + list.GetOffset();
        float alpha = c;
        if (listed > kVisibleRows && y > kRowsBottom)
            alpha *= std::max(0.0f, 1.0f - (y - kRowsBottom) / kRowFade);
        // For a scrolling list the base is 752 - 368 - 8 = 376. The sine covers a quarter turn as
        // bob goes from 0 to 31, moving the arrow right to almost 384.
        const float ax = x - (kVxTutorialSelectPlateWidth + kRowWidth) / 2 - 8 +
                         8 * std::sin(static_cast<float>(bob) * std::numbers::pi_v<float> / 64);
        sysDrawTexels(arrowTexture, ax - arrowWidth / 2, y - arrowHeight / 2, ax + arrowWidth / 2, y + arrowHeight / 2,
                      arrowLeft, arrowTop, arrowLeft + arrowWidth, arrowTop + arrowHeight, z, 1, 1, 1, alpha);
    }
    vxLayoutDrawEnd();
    // 6. The back button.
    panel.Draw();
}

// Textures, slots and windows stay as they are, so Start can follow without another Load.
void VxTutorialSelect::Reset()
{
    list.Reset();
    state = -1;
}

void VxTutorialSelect::Release()
{
    if (loaded != 0) {
        if (sheet != nullptr)
            wndGraphics().releaseTexture(sheet);
        sheet = nullptr;
        panel.Release();
    }
    for (Row& row : rows)
        if (row.window != nullptr) {
            wndSetWork(row.window, nullptr);
            wndDestroy(row.window);
        }
    if (window != nullptr) {
        wndSetWork(window, nullptr);
        wndDestroy(window);
    }
    list.Release();
    // Init puts every field back to its starting value and clears loaded, so Load can run again.
    Init();
}
