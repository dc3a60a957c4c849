/*
 * Runs one quantity popup from a heap record, g_box, that two open functions fill in different
 * ways and one layout callback drives. Opening goes through begin(), which allocates and sets the
 * common fields, then the caller's own fields, then load(), which makes the box current and starts
 * its layout. Once built, the layout refreshes its parts through small callbacks that read g_box,
 * while the after-draw event writes the texts and handles input. When the layout is destroyed the
 * outcome is copied to g_last, where VxNumberBoxResult finds it after the record is gone.
 */
#include "GameLayer/system/VxNumberBox.h"

#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr std::int32_t kVxNumberBoxLayoutPriority = -100002;
constexpr std::uint32_t kPadUp = 0x1, kPadDown = 0x2, kVxNumberBoxPadLeft = 0x4, kVxNumberBoxPadRight = 0x8;

VxNumberBoxWork* g_box = nullptr;
// The outcome of the last popup, kept apart from the record so that it can be read after the
// record is freed. It holds until the next successful begin() resets it.
struct Last {
    std::int32_t result = 0;
    std::int32_t count = 0;
    std::int64_t total = 0;
    char itemName[64] = {};
} g_last;

void vxNumberBoxEnd(VxNumberBoxWork* box, std::int32_t result)
{
    g_last.result = result;
    g_last.count = box->count;
    // Widened before multiplying, since the product can pass 32 bits: a price of 1000000 times a
    // count of 5000 is 5000000000. Without money mode the price is 0 and so is the total.
    g_last.total = static_cast<std::int64_t>(box->unitPrice) * box->count;
    textCopyBounded(g_last.itemName, sizeof g_last.itemName, box->itemName);
    if (box == g_box)
        g_box = nullptr;
    mgsMemFree(box);
}

// Returns a record that is not yet current: g_box is set only in load(), after the caller has
// added its own fields. Null means a popup is already open or memory ran out, and g_last is then
// left as it was.
VxNumberBoxWork* begin(const char* title, const char* itemName, std::int32_t itemType, std::int32_t kind,
                       std::int32_t maximum)
{
    if (g_box != nullptr)
        return nullptr;
    auto* box = static_cast<VxNumberBoxWork*>(
        mgsMemAlloc(sizeof(VxNumberBoxWork), 0, 0, "Root\\GameLayer\\halvane\\system\\VxNumberBox"));
    if (box == nullptr)
        return nullptr;
    *box = VxNumberBoxWork{};
    g_last = Last{};
    textCopyBounded(box->title, sizeof box->title, title);
    textCopyBounded(box->itemName, sizeof box->itemName, itemName);
    box->itemType = itemType;
    box->kind = static_cast<std::int16_t>(kind);
    // The maximum and the count are 16-bit fields, so a maximum must not exceed 32767.
    box->maximum = static_cast<std::int16_t>(maximum);
    box->count = 1;
    return box;
}

void load(VxNumberBoxWork* box, const char* path)
{
    // Set before the load so that the part callbacks find the box, and so that a failed load
    // clears it again in vxNumberBoxEnd.
    g_box = box;
    if (tilLoad(kArchiveGame, path, kVxNumberBoxLayoutPriority, VxNumberBoxLayoutCallback, reinterpret_cast<std::intptr_t>(box)) ==
        nullptr)
        vxNumberBoxEnd(box, kVxNumberBoxCancelled);
}

bool visible(TiPart* part) { return part != nullptr && tiIsPartHidden(part) == 0; }

std::int32_t arrowCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (message != kTiMsgUpdate || g_box == nullptr || !visible(part))
        return 0;
    // The arrows show where a plain step is possible: at a count of 1 with a maximum of 5 only
    // arrow1 shows, at 5 only arrow2. The count still wraps at both ends when the input asks for
    // it.
    tiShowPartIf(tiFindPart(part, "arrow1"), g_box->count < g_box->maximum);
    tiShowPartIf(tiFindPart(part, "arrow2"), g_box->count > 1);
    return 0;
}

std::int32_t iconCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (message != kTiMsgUpdated || g_box == nullptr || !visible(part))
        return 0;
    // The same two numbers, item type and kind, are looked up in a different icon table for each
    // popup, so the mode has to be set before the layout loads.
    const std::int32_t icon = g_box->mode == 0 ? itemIconNumber(g_box->itemType, g_box->kind)
                                               : itemSetIconNumber(g_box->itemType, g_box->kind);
    tiSelectPattern(part, icon);
    return 0;
}

std::int32_t moneyCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    // Unlike the other part callbacks this one also runs for a hidden part, because it is what
    // shows and hides that part itself.
    if (message != kTiMsgUpdate || g_box == nullptr || part == nullptr)
        return 0;
    // The wallet display is reached as the part linked directly after this one, so the order of
    // the parts in the layout matters.
    TiPart* wallet = part->next;
    if (g_box->moneyMode == 0) {
        tiHidePart(part);
        tiHidePart(wallet);
        return 0;
    }
    tiShowPart(part);
    tiShowPart(wallet);
    layoutSetNumber(tiFindPart(tiFindPart(part, "money"), "common_number"),
              static_cast<std::int64_t>(g_box->unitPrice) * g_box->count);
    layoutSetNumber(tiFindPart(wallet, "common_number"), getMoneyCounter()->GetAmount());
    return 0;
}

std::int32_t numbersCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                             std::int32_t)
{
    if (message != kTiMsgUpdate || g_box == nullptr || !visible(part))
        return 0;
    layoutSetNumber(tiFindPart(tiFindPart(part, "number"), "common_number"), g_box->firstNumber);
    layoutSetNumber(tiFindPart(tiFindPart(part, "number2"), "common_number"), g_box->secondNumber);
    return 0;
}

bool pointerClickIn(const std::int32_t* rect)
{
    return mouseStateGet().clicked[0] != 0 && mouseInRect(rect[0], rect[1], rect[2], rect[3]);
}

// The result is only stored in the record here. Callers go on reading 0 from VxNumberBoxResult
// until the layout is destroyed.
void close(VxNumberBoxWork* box, std::int32_t result, std::int32_t sound)
{
    popupAnimRequestClose(&box->anim);
    box->result = result;
    systemSoundPlay(sound);
}

// One chain, so a frame performs at most one action, and the order decides which. The arrow
// rectangles are tested before the decide branch because a left click anywhere else accepts the
// count.
void input(VxNumberBoxWork* box)
{
    VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    if (VxPad_IsRepeat(pad, kPadUp) != 0 || mouse.wheel < 0 || pointerClickIn(kVxNumberBoxUpRect)) {
        // Stepping wraps around: with a maximum of 5, up from 5 gives 1 and down from 1 gives 5. A
        // negative wheel value counts up.
        box->count = box->count >= box->maximum ? 1 : static_cast<std::int16_t>(box->count + 1);
        systemSoundPlay(2);
    } else if (VxPad_IsRepeat(pad, kPadDown) != 0 || mouse.wheel > 0 || pointerClickIn(kVxNumberBoxDownRect)) {
        box->count = box->count < 2 ? box->maximum : static_cast<std::int16_t>(box->count - 1);
        systemSoundPlay(2);
    } else if (VxPad_IsTriggered(pad, kVxNumberBoxPadLeft) != 0) {
        // Left jumps straight to 1 and right to the maximum; the sound plays even when the count
        // is already there.
        if (box->count > 1)
            box->count = 1;
        systemSoundPlay(2);
    } else if (VxPad_IsTriggered(pad, kVxNumberBoxPadRight) != 0) {
        if (box->count < box->maximum)
            box->count = box->maximum;
        systemSoundPlay(2);
    } else if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0 || mouse.clicked[1] != 0) {
        close(box, kVxNumberBoxCancelled, 3);
    } else if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0 || mouse.clicked[0] != 0) {
        close(box, kVxNumberBoxDecided, 1);
    }
}

} // namespace

void VxNumberBoxOpen(const char* title, const char* itemName, std::int32_t itemType, std::int32_t kind,
                     std::int32_t maximum, std::int32_t, std::int32_t firstNumber, std::int32_t secondNumber)
{
    VxNumberBoxWork* box = begin(title, itemName, itemType, kind, maximum);
    if (box == nullptr)
        return;
    // Mode 1 selects the item-set icon and the two plain numbers in place of the money display. No
    // price is set, so the total of this popup is 0.
    box->mode = 1;
    box->firstNumber = static_cast<std::int16_t>(firstNumber);
    box->secondNumber = static_cast<std::int16_t>(secondNumber);
    load(box, "/vorlanth/TI_GUI/itemset_select.CL3");
}

void VxNumberBoxOpenSimple(const char* title, const char* itemName, std::int32_t itemType, std::int32_t maximum,
                           std::int32_t, std::int32_t kind, std::int32_t unitPrice, std::int32_t, bool moneyMode)
{
    VxNumberBoxWork* box = begin(title, itemName, itemType, kind, maximum);
    if (box == nullptr)
        return;
    box->mode = 0;
    box->moneyMode = moneyMode ? 1 : 0;
    if (moneyMode)
        box->unitPrice = unitPrice;
    load(box, "/vorlanth/TI_GUI/popup2.CL3");
}

// Reads g_last, so while a popup runs the count and total are 0 and the name is empty. Reading
// does not clear anything, and the same answer can be polled again.
std::int32_t VxNumberBoxResult(std::int32_t* count, std::int64_t* total, char itemName[64])
{
    if (count != nullptr)
        *count = g_last.count;
    if (total != nullptr)
        *total = g_last.total;
    if (itemName != nullptr)
        std::memcpy(itemName, g_last.itemName, sizeof g_last.itemName);
    return g_last.result;
}

VxNumberBoxWork* VxNumberBoxGetWork() { return g_box; }

std::int32_t VxNumberBoxLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* box = reinterpret_cast<VxNumberBoxWork*>(user);
    if (box == nullptr)
        return 0;
    switch (event) {
    case kTiEventBuilt: {
        box->result = kVxNumberBoxRunning;
        box->ready = 1;
        TiPart* popup = tiFindLayoutPart(layout, "popup");
        // The icon, the popup and its total part get separate callbacks. They receive no record of
        // their own and rely on g_box, which stays set until the layout is destroyed.
        tiSetPartCallback(tiFindPart(popup, "icon"), iconCallback);
        tiSetPartCallback(popup, arrowCallback);
        tiSetPartCallback(tiFindPart(popup, "total"), box->mode == 0 ? moneyCallback : numbersCallback);
        box->anim = PopupAnim{};
        break;
    }
    case kTiEventAfterDraw: {
        tiSetPartText(tiFindLayoutPart(layout, "text"), box->title, 0);
        tiSetPartText(tiFindLayoutPart(layout, "item_name"), box->itemName, 0);
        // Drawn from the count before this frame's input, so a change made below reaches the
        // number at the next after-draw event.
        layoutSetNumber(tiFindPart(tiFindLayoutPart(layout, "popup"), "common_number"), box->count);
        if (!popupAnimHoldsInput(&box->anim, layout))
            input(box);
        popupAnimStep(&box->anim, layout);
        break;
    }
    case kTiEventDestroyed:
        box->closed = 1;
        // Frees the record, so nothing may use box after this. A layout destroyed before it was
        // built counts as cancelled.
        vxNumberBoxEnd(box, box->ready != 0 ? box->result : kVxNumberBoxCancelled);
        break;
    default: break;
    }
    return 0;
}
