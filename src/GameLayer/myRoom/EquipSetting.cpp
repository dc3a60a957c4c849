/*
 * Runs the screen on which the player puts accessories into four slots or takes them off. The
 * layout's events drive it: after a draw, one step of a state machine runs, from choosing a slot
 * to choosing a candidate to applying the change, with a detour when the capacity no longer
 * carries the party. The steps change one shared EquipSettingWork, and the node callbacks read it
 * back to fill texts, numbers and arrows. Candidates are positions in the storage box, so the list
 * has to be rebuilt after a change to the storage, before an entry is looked up again.
 */
#include "GameLayer/myRoom/EquipSetting.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemInfo.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/training/Strength.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/TexturedRect.h"

namespace {

constexpr const char* kLayout = "acc_set.CL3";
constexpr const char* kPortraitBase = "/vorlanth/Texture/mainmenu_body/mainmenu_chr";
constexpr int kSoundDecide = 1, kSoundCursor = 2, kSoundRefused = 6, kSoundEquip = 37;
constexpr std::uint32_t kButtonTakeOff = 0x4000, kButtonInformation = 0x8000;
constexpr int kMouseLeftButton = 0;
constexpr int kTextEmptySlot = 264, kTextTakeOff = 195, kTextNothingWorn = 198, kTextPartyReleased = 779;
constexpr std::int16_t kValueLimit = 999;

// The open screen's work, through which the node callbacks reach it; null when no screen is open,
// which is also how a second opening is refused.
EquipSettingWork* g_equip = nullptr;
GptTexture* g_portrait = nullptr;
// Written by scrollCallback while drawing and read by candidateStep for dragging the bar.
float g_pageFraction = 1.0f;

PC_CHR* player() { return chrGetPlayer(); }

const ItemRecord* wornIn(std::int32_t slot)
{
    // A missing player, no record and a record with id 0 all come back as null, so callers need
    // one test for an empty slot.
    PC_CHR* chr = player();
    const ItemRecord* worn = chr != nullptr ? chr->GetAccessory(slot) : nullptr;
    return worn != nullptr && worn->id != 0 ? worn : nullptr;
}

std::int32_t entryOf(const MenuCursor& cursor) { return cursor.top + cursor.row; }

// The storage item behind candidate entry e, null for the take-off entry or none.
const ItemRecord* candidateItem(const EquipSettingWork* work, std::int32_t entry)
{
    if (entry < 0 || entry >= work->candidateCount || work->candidates[entry] < 0)
        return nullptr;
    return work->storage->GetItem(work->candidates[entry]);
}

void itemValues(const ItemRecord& record, std::int32_t out[kEquipValues])
{
    // This order is shared with equipRefreshValues, the part names in valuesCallback and the
    // arrows numbered from 1; a change in one needs the others changed too.
    out[0] = record.GetAtk();
    out[1] = record.GetDef();
    out[2] = record.GetInt();
    out[3] = record.GetRes();
    out[4] = record.GetSpd();
    out[5] = record.GetCap();
}

void refillGrid(EquipSettingWork* work)
{
    tiListClear(work->listControl);
    work->listItemCount = 0;
    for (std::int32_t row = 0; row < kEquipRows; ++row) {
        // Grid items carry their entry number, not the item itself: with top 3, row 2 gets entry
        // 5, and cellCallback looks the rest up when it draws.
        const std::int32_t entry = work->listCursor.top + row;
        if (entry >= work->candidateCount)
            break;
        // A position of -1 is shown for entry 0 alone, where it means take off.
        if (work->candidates[entry] < 0 && entry != 0)
            continue;
        if (void* data = tiListAddItem(work->listControl, row, -1, -1)) {
            std::memcpy(data, &entry, sizeof entry);
            ++work->listItemCount;
        }
    }
}

// After a change: the list, the grid and the values again, the cursor at
// the start; the party message when the capacity no longer carries it.
std::uint32_t afterChange(EquipSettingWork* work, std::uint32_t otherwise)
{
    // The change may have shifted positions in the storage, so the candidates come first; the grid
    // then needs both them and the reset cursor.
    equipBuildCandidates(work);
    menuCursorSet(&work->listCursor, 0, 0);
    refillGrid(work);
    equipRefreshValues(work);
    PC_CHR* chr = player();
    // A capacity equal to the cost still carries the party: 15 against 15 goes on to the given
    // state, 14 against 15 to the party message.
    return chr != nullptr && chr->GetCap() < work->partyCost ? kEquipPartyOverCapacity : otherwise;
}

void requestAnimation(EquipSettingWork* work, std::int32_t animation)
{
    // Noted here and played by afterDraw when it can; a second request before then replaces the
    // first.
    work->layoutAnimation = animation;
    work->layoutAnimationRequest = 1;
}

// ---- the steps --------------------------------------------------------------------------------------------

std::uint32_t slotStep(EquipSettingWork* work)
{
    // After a return from the list this makes the preview equal to the current values again;
    // otherwise the numbers would keep the colours of the last candidate.
    if (work->frames == 0)
        equipRefreshValues(work);
    const VxPadState* pad = VxPad_Get(0);
    menuCursorMove(&work->slotCursor, 4, 4, 0x134, pad);
    if (work->infoLink.open != 0)
        return kEquipSlots;
    const MouseState& mouse = mouseStateGet();
    bool pointerDecide = false;
    for (std::int32_t i = 0; i < 4; ++i) {
        // The rows start at 225, 277, 329 and 381 and are 50 high, so the 2 pixels between them
        // belong to none.
        if (!mouseInRect(267, 225 + 52 * i, 475, 50))
            continue;
        // Hovering takes the cursor just when the pointer has moved; a resting pointer would
        // otherwise undo each move made with the pad.
        if (mouse.moved != 0 && work->slotCursor.row != i) {
            systemSoundPlay(kSoundCursor);
            work->slotCursor.row = i;
        }
        if (mouse.clicked[kMouseLeftButton] != 0) {
            work->slotCursor.row = i;
            systemSoundPlay(kSoundDecide);
            pointerDecide = true;
        }
    }
    if (menuCursorDecidePressed(pad, true) || pointerDecide) {
        // The list stage works from chosenSlot and slotKind, so both are set before the calls
        // below that read them. Row 2 gives kind 25.
        work->chosenSlot = work->slotCursor.row;
        work->slotKind = static_cast<std::int16_t>(23 + work->slotCursor.row);
        equipBuildCandidates(work);
        refillGrid(work);
        equipPreview(work);
        return kEquipCandidates;
    }
    if (menuCursorCancelPressed(pad, 0, true))
        return kEquipLeave;
    PC_CHR* chr = player();
    // Takes the accessory off straight from the slot without passing through kEquipApply, so the
    // capacity check in afterChange has to be made from here as well.
    if (VxPad_IsTriggered(pad, kButtonTakeOff) != 0 && chr != nullptr &&
        chr->CanUnequipAccessory(work->slotCursor.row, *work->storage)) {
        systemSoundPlay(kSoundDecide);
        chr->UnequipAccessory(work->slotCursor.row, *work->storage);
        return afterChange(work, kEquipSlots);
    }
    return kEquipSlots;
}

std::uint32_t candidateStep(EquipSettingWork* work)
{
    if (work->frames == 0) {
        menuCursorSet(&work->listCursor, 0, 0);
        requestAnimation(work, 1);
    }
    if (work->infoLink.open != 0)
        return kEquipCandidates;
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    const std::int32_t count = work->candidateCount;
    // Taken before this step's input is handled, so that its end can tell whether pad, pointer or
    // scroll bar moved the cursor.
    const std::int32_t before = entryOf(work->listCursor);
    menuCursorMove(&work->listCursor, kEquipRows, count, 0x134, pad);
    bool pointerDecide = false, pointerMoved = false;
    for (std::int32_t j = 0; j < std::min(count - work->listCursor.top, kEquipRows); ++j) {
        if (!mouseInRect(1107, 357 + 73 * j, 745, 69))
            continue;
        if (mouse.moved != 0 && work->listCursor.row != j) {
            systemSoundPlay(kSoundCursor);
            work->listCursor.row = j;
            pointerMoved = true;
        }
        if (mouse.clicked[kMouseLeftButton] != 0) {
            work->listCursor.row = j;
            pointerDecide = true;
        }
    }
    const std::int32_t steps =
        mouseScrollBarDrag(1865, 388, 16, 516, g_pageFraction, count, entryOf(work->listCursor), true);
    if (steps != 0) {
        screenScrollCursor(&work->listCursor, kEquipRows, count, steps);
        systemSoundPlay(kSoundCursor);
    }
    PC_CHR* chr = player();
    const std::int32_t entry = entryOf(work->listCursor);
    std::uint32_t next = kEquipCandidates;
    if ((menuCursorDecidePressed(pad, false) || pointerDecide) && chr != nullptr) {
        if (entry > 0 && candidateItem(work, entry) != nullptr) {
            // A passed check just records the entry; applyStep makes the change in its own state.
            // An accessory that cannot be equipped leaves the list open without a sound from here.
            if (chr->CanEquipAccessory(work->chosenSlot, work->candidates[entry], *work->storage)) {
                work->chosenEntry = entry;
                systemSoundPlay(kSoundEquip);
                next = kEquipApply;
            }
        } else if (entry == 0) {
            // Entry 0 has three outcomes: a removable accessory goes on to applyStep, an empty
            // slot returns to the slot choice, and a worn accessory that cannot be taken off
            // leaves the list open.
            if (chr->CanUnequipAccessory(work->chosenSlot, *work->storage)) {
                work->chosenEntry = 0;
                systemSoundPlay(kSoundEquip);
                next = kEquipApply;
            } else if (wornIn(work->chosenSlot) == nullptr) {
                requestAnimation(work, 2);
                systemSoundPlay(kSoundDecide);
                next = kEquipSlots;
            }
        }
    } else if (menuCursorCancelPressed(pad, 0, true)) {
        requestAnimation(work, 2);
        menuCursorSet(&work->listCursor, 0, 0);
        next = kEquipSlots;
    } else if (VxPad_IsTriggered(pad, kButtonInformation) != 0) {
        // Entry 0 has no item, so the button does nothing there. While the information is open,
        // the test of infoLink.open near the top holds the list still.
        if (const ItemRecord* record = candidateItem(work, entry)) {
            work->infoLink.open = 0;
            work->infoLink.ready = 1;
            work->infoLink.done = 0;
            itemInfo(&work->infoLink, record);
            systemSoundPlay(kSoundDecide);
        }
    }
    // The visible rows and the preview depend on the cursor, so they are redone after a move.
    // Leaving by cancel resets the cursor and can pass through here too; slotStep then clears the
    // preview.
    if (entryOf(work->listCursor) != before || pointerMoved) {
        refillGrid(work);
        equipPreview(work);
    }
    work->previousListIndex = entryOf(work->listCursor);
    return next;
}

std::uint32_t applyStep(EquipSettingWork* work)
{
    PC_CHR* chr = player();
    if (chr == nullptr)
        return kEquipSlots;
    bool changed = false;
    // The candidates have not been rebuilt since the decision, so chosenEntry still points at the
    // item that was chosen.
    if (work->chosenEntry == 0) {
        changed = chr->UnequipAccessory(work->chosenSlot, *work->storage);
    } else if (candidateItem(work, work->chosenEntry) != nullptr) {
        changed = chr->EquipAccessory(work->chosenSlot, work->candidates[work->chosenEntry], *work->storage);
    }
    requestAnimation(work, 2);
    if (!changed) {
        // A swap whose old accessory the storage cannot take back: nothing changes.
        systemSoundPlay(kSoundRefused);
        menuCursorSet(&work->listCursor, 0, 0);
        return kEquipSlots;
    }
    return afterChange(work, kEquipSlots);
}

std::uint32_t partyStep(EquipSettingWork* work)
{
    // The step with frames at 0 posts the notice; later ones wait until the box answers 1.
    // Disbanding then gives a new cost, which the next capacity check compares against.
    if (work->frames == 0) {
        screenNotice(kTextPartyReleased);
        return kEquipPartyOverCapacity;
    }
    if (screenBoxAnswer() != 1)
        return kEquipPartyOverCapacity;
    work->partyCost = equipDisbandParty();
    return kEquipSlots;
}

bool step(EquipSettingWork* work)
{
    std::uint32_t next = work->state;
    switch (work->state) {
    case kEquipSlots: next = slotStep(work); break;
    case kEquipCandidates: next = candidateStep(work); break;
    case kEquipApply: next = applyStep(work); break;
    case kEquipPartyOverCapacity: next = partyStep(work); break;
    // The one state that answers false, and it does so before anything is stored. A state not
    // listed here is kept as its own successor.
    case kEquipLeave: return false;
    default: break;
    }
    screenStepStore(work->state, work->frames, next);
    return true;
}

// ---- node callbacks -----------------------------------------------------------------------------------------

#define EQUIP_NODE(name)                                                                                           \
    std::int32_t name(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,          \
                      std::int32_t drawnRow)

EQUIP_NODE(portraitCallback)
{
    // Answers kTiMsgUpdated, not the kTiMsgUpdate of the callbacks below, and draws nothing until
    // the texture is drawable.
    if (message != kTiMsgUpdated || !gptTextureIsDrawable(g_portrait))
        return 0;
    float at[3];
    tiGetPartWorldPosition(part, at);
    drawTexturedRectF(at[0], at[1], at[0] + tiGetPartWidth(part), at[1] + tiGetPartHeight(part), 0.0f, 0.0f,
                      static_cast<float>(g_portrait->low.width), static_cast<float>(g_portrait->low.height), 1.0f,
                      1.0f, 1.0f, 1.0f, g_portrait);
    return 0;
}

EQUIP_NODE(slotsCallback)
{
    if (message != kTiMsgUpdate || g_equip == nullptr)
        return 0;
    const std::int32_t selected = g_equip->slotCursor.row;
    TiPart* background = tiFindPart(part, "bg");
    // Background parts are numbered from 1 and slots from 0: slot 2 shows background 3 and the
    // cursor part of hand_R.
    for (std::int32_t n = 1; n <= 4; ++n)
        tiShowPartIf(layoutFindNumbered(background, "%d", n), n - 1 == selected);
    const char* names[4] = {"head", "neck", "hand_R", "hand_L"};
    for (std::int32_t slot = 0; slot < 4; ++slot) {
        TiPart* slotPart = tiFindPart(part, names[slot]);
        if (const ItemRecord* worn = wornIn(slot)) {
            char name[160];
            worn->FormatName(name, sizeof name);
            tiSetPartText(tiFindPart(slotPart, "itemname"), name, 0);
        } else {
            screenSetSystemText(tiFindPart(slotPart, "itemname"), kTextEmptySlot);
        }
        tiShowPartIf(tiFindPart(slotPart, "cursol"), slot == selected);
    }
    return 0;
}

EQUIP_NODE(valuesCallback)
{
    if (message != kTiMsgUpdate || g_equip == nullptr)
        return 0;
    // kEquipApply still shows the preview, so the numbers do not jump back to the current values
    // between the decision and the change.
    const bool previewing = g_equip->state == kEquipCandidates || g_equip->state == kEquipApply;
    const char* names[kEquipValues] = {"atk", "def", "mat", "mdf", "spd", "cap"};
    TiPart* bars = tiFindPart(part, "status_bar");
    TiPart* numbers = tiFindPart(part, "status_number");
    TiPart* arrows = tiFindPart(part, "arrow");
    for (std::int32_t i = 0; i < kEquipValues; ++i) {
        const std::int16_t value = previewing ? g_equip->previewValues[i] : g_equip->currentValues[i];
        char name[32];
        std::snprintf(name, sizeof name, "%s_bar", names[i]);
        tiSetPartGauge(tiFindPart(bars, name), static_cast<float>(value) / 999.0f, 0.0f);
        std::snprintf(name, sizeof name, "%s_number", names[i]);
        TiPart* number = tiFindPart(tiFindPart(numbers, name), "common_number");
        layoutSetNumber(number, value);
        // The colour compares both sets whatever the state; the slot choice shows white because
        // equipRefreshValues has made them equal.
        const std::int16_t current = g_equip->currentValues[i], preview = g_equip->previewValues[i];
        if (preview < current)
            tiSetPartColor(number, 1.0f, 0.0f, 0.0f);
        else if (preview > current)
            tiSetPartColor(number, 0.0f, 0.8235294f, 1.0f);
        else
            tiSetPartColor(number, 1.0f, 1.0f, 1.0f);
        TiPart* arrow = layoutFindNumbered(arrows, "%d", i + 1);
        tiShowPartIf(arrow, g_equip->state == kEquipCandidates);
        tiShowPartIf(tiFindPart(arrow, "up"), g_equip->valueMarks[i] == kEquipRises);
        tiShowPartIf(tiFindPart(arrow, "down"), g_equip->valueMarks[i] == kEquipFalls);
    }
    return 0;
}

EQUIP_NODE(descriptionCallback)
{
    if (message != kTiMsgUpdate || g_equip == nullptr)
        return 0;
    const ItemRecord* record = nullptr;
    // The range test relies on the order of the state values: from the candidates to the party
    // message the list's entry is described, otherwise the worn accessory. Entry 0 has no item and
    // gives an empty text.
    if (g_equip->state >= kEquipCandidates && g_equip->state <= kEquipPartyOverCapacity)
        record = candidateItem(g_equip, entryOf(g_equip->listCursor));
    else
        record = wornIn(g_equip->slotCursor.row);
    const std::string text = record != nullptr ? std::string(itemGetDefinition(record->id).GetText()) : "";
    tiSetPartText(tiFindPart(part, "text"), text.c_str(), 0);
    return 0;
}

EQUIP_NODE(categoryCallback)
{
    if (message != kTiMsgUpdate || g_equip == nullptr)
        return 0;
    const std::int32_t pattern = g_equip->slotKind == 24 ? 1 : g_equip->slotKind == 25 ? 2 : g_equip->slotKind == 26 ? 3 : 0;
    layoutSelectPattern(tiFindPart(part, "category_icon"), pattern);
    layoutSelectPattern(tiFindPart(part, "category_text"), pattern);
    return 0;
}

EQUIP_NODE(cellCallback)
{
    if (message != kTiMsgUpdate || g_equip == nullptr || item == nullptr)
        return 0;
    std::int32_t entry = 0;
    std::memcpy(&entry, item, sizeof entry);
    const bool selected = entry == entryOf(g_equip->listCursor);
    tiShowPartIf(tiFindPart(part, "frame_select"), selected);
    tiShowPartIf(tiFindPart(tiFindPart(part, "cursol_item"), "cursolicon"), selected);
    const ItemRecord* record = candidateItem(g_equip, entry);
    TiPart* icon = tiFindPart(part, "categoryicon");
    TiPart* count = tiFindPart(tiFindPart(part, "possession"), "common_number");
    char name[160] = "";
    const ItemRecord* worn = wornIn(g_equip->chosenSlot);
    if (record == nullptr) {
        tiHidePart(icon);
        tiHidePart(count);
        // No record means the take-off entry: kTextTakeOff is shown when the slot holds something,
        // kTextNothingWorn when it is empty.
        const char* text = getTextDataString(worn != nullptr ? kTextTakeOff : kTextNothingWorn);
        std::snprintf(name, sizeof name, "%s", text != nullptr ? text : "");
        tiHidePart(tiFindPart(part, "Eicon"));
    } else {
        const int kind = itemGetDefinition(record->id).GetKind();
        tiShowPart(icon);
        // Kinds 25, 26 and 27, the ones offered for the hands, share pattern 2.
        layoutSelectPattern(icon, kind == 23 ? 0 : kind == 24 ? 1 : 2);
        record->FormatName(name, sizeof name);
        tiShowPart(count);
        layoutSetNumber(count, g_equip->storage->GetCount(g_equip->candidates[entry]));
        tiSetPartColor(count, 0.24313726f, 0.15686275f, 0.13333334f);
        // Compares ids, so it marks the stored item that has the same id as the worn one.
        tiShowPartIf(tiFindPart(part, "Eicon"), worn != nullptr && worn->id == record->id);
    }
    char text[192];
    // The colour prefix takes 10 characters and the name at most 159, so 192 bytes hold both with
    // the closing zero.
    std::snprintf(text, sizeof text, "#Color[%d]%s", 30, name);
    tiSetPartText(tiFindPart(part, "item_name"), text, drawnRow);
    return 0;
}

EQUIP_NODE(scrollCallback)
{
    if (message != kTiMsgUpdate || g_equip == nullptr)
        return 0;
    const ScreenScrollBar bar =
        screenScrollBar(kEquipRows, entryOf(g_equip->listCursor), g_equip->candidateCount - 1);
    // Kept for mouseScrollBarDrag in candidateStep, so that dragging works with the size of the
    // bar as it was last drawn.
    g_pageFraction = bar.fill;
    tiSetPartGauge(part, bar.fill, bar.offset);
    return 0;
}

EQUIP_NODE(guideCallback)
{
    if (message != kTiMsgUpdate || g_equip == nullptr)
        return 0;
    bool second = false, third = false;
    if (g_equip->state == kEquipSlots)
        third = wornIn(g_equip->slotCursor.row) != nullptr;
    else if (g_equip->state == kEquipCandidates)
        second = candidateItem(g_equip, entryOf(g_equip->listCursor)) != nullptr;
    tiShowPartIf(tiFindPart(part, "guid2"), second);
    tiShowPartIf(tiFindPart(part, "guid3"), third);
    return 0;
}

#undef EQUIP_NODE

// ---- the layout ----------------------------------------------------------------------------------------------

void releasePortrait()
{
    gptReleaseTexture(g_portrait);
    g_portrait = nullptr;
}

void onBuilt(TiLayout* layout, EquipSettingWork* work)
{
    work->layout = layout;
    TiPart* list = tiFindLayoutPart(layout, "list");
    TiPart* grid = tiFindPart(tiFindPart(list, "list window"), "list");
    // The item size given here must match the 32-bit entry number that refillGrid writes and
    // cellCallback reads.
    work->listControl = tiGetListControl(grid, kEquipRows, sizeof(std::int32_t));
    TiPart* window = tiFindLayoutPart(layout, "status_window");
    const struct {
        TiPart* part;
        TiPartCallback callback;
    } callbacks[] = {
        {tiFindLayoutPart(layout, "character"), portraitCallback},
        {tiFindPart(window, "window01"), slotsCallback},
        {tiFindPart(window, "window02"), valuesCallback},
        {tiFindPart(window, "window03"), descriptionCallback},
        {tiFindLayoutPart(layout, "heart_gauge"), layoutHeartCallback},
        {tiFindLayoutPart(layout, "omoi_gauge"), layoutOmoiCallback},
        {tiFindPart(list, "category"), categoryCallback},
        {tiFindPart(grid, "item"), cellCallback},
        {tiFindLayoutPart(layout, "scroll_bar"), scrollCallback},
        {tiFindLayoutPart(layout, "guid"), guideCallback},
    };
    for (const auto& entry : callbacks)
        tiSetPartCallback(entry.part, entry.callback);
    refillGrid(work);
    work->anim = PopupAnim{};
}

void end(EquipSettingWork* work)
{
    // Cleared before the memory is freed, so that node callbacks testing g_equip no longer find
    // this work.
    if (g_equip == work)
        g_equip = nullptr;
    mgsMemFree(work);
    releasePortrait();
}

void afterDraw(TiLayout* layout, EquipSettingWork* work)
{
    // The request stays pending while the popup animation runs or the screen is closing; it is
    // looked at again after the next draw.
    if (work->layoutAnimationRequest != 0 && !popupAnimIsBusy(&work->anim) && work->closing == 0) {
        work->layoutAnimationRequest = 0;
        screenPlayLayoutAnimation(layout, work->layoutAnimation);
    }
    screenRunStep(layout, work, step);
}

std::int32_t layoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<EquipSettingWork*>(user);
    if (work == nullptr)
        return 0;
    if (screenClosedUnbuilt(layout, event, kLayout, work, end))
        return 0;
    switch (event) {
    case kTiEventBuilt: onBuilt(layout, work); break;
    case kTiEventAfterDraw: afterDraw(layout, work); break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, end); break;
    default: break;
    }
    return 0;
}

void setUp(EquipSettingWork* work)
{
    menuCursorSet(&work->slotCursor, 0, 0);
    menuCursorSet(&work->listCursor, 0, 0);
    work->state = kEquipSlots;
    work->storage = itemGetStorage();
    work->slotKind = 23;
    PC_CHR* chr = player();
    const std::int32_t id = chr != nullptr ? chr->GetChrId() : 1;
    char path[128];
    // Character 11 shares the picture of character 1, and a missing player gets it too, so these
    // paths end in chr01.tid; character 3 gives chr03.tid.
    std::snprintf(path, sizeof path, "%s%02d.tid", kPortraitBase, id == 11 ? 1 : id);
    // The portrait held so far is released once the new one has been obtained; a failed load
    // leaves it in place.
    if (GptTexture* texture = gptCreateTextureLoadTid(kArchiveGame, path, nullptr, 2, 0, 1)) {
        releasePortrait();
        g_portrait = texture;
    }
    work->partyCost = equipPartyCost();
}

} // namespace

void equipBuildCandidates(EquipSettingWork* work)
{
    std::fill(std::begin(work->candidates), std::end(work->candidates), -1);
    const ItemRecord* worn = wornIn(work->slotCursor.row);
    const std::uint16_t wornId = worn != nullptr ? worn->id : 0;
    ItemBox* storage = work->storage;
    // Sorting comes before the positions are taken; sorting afterwards could leave a stored
    // position pointing at another item.
    storage->Sort();
    std::int32_t count = 1; // entry 0: take off
    std::int32_t wornAt = -1;
    for (int i = 0; i < storage->GetLength() && count < kEquipCandidateCapacity; ++i) {
        const ItemRecord* record = storage->GetItem(i);
        if (record == nullptr || record->id == 0)
            continue;
        const int kind = itemGetDefinition(record->id).GetKind();
        // Kind 27 fits either hand, so it is listed for slot kinds 25 and 26 but not for 23 and
        // 24.
        const bool hand = work->slotKind == 25 || work->slotKind == 26;
        if (kind != work->slotKind && !(hand && kind == 27))
            continue;
        if (wornId != 0 && record->id == wornId)
            wornAt = count;
        work->candidates[count++] = i;
    }
    work->candidateCount = count;
    // Puts the item with the worn id right after the take-off entry. With wornAt 3, the list -1,
    // 10, 11, 12, 13 has two positions moved down and becomes -1, 12, 10, 11, 13; at 1 the item is
    // already in place.
    if (wornAt > 1) {
        const std::int32_t moved = work->candidates[wornAt];
        std::memmove(&work->candidates[2], &work->candidates[1], sizeof(std::int32_t) * static_cast<std::size_t>(wornAt - 1));
        work->candidates[1] = moved;
    }
}

void equipRefreshValues(EquipSettingWork* work)
{
    PC_CHR* chr = player();
    if (chr == nullptr)
        return;
    const std::int32_t values[kEquipValues] = {chr->GetAtk(), chr->GetDef(), chr->GetInt(),
                                               chr->GetRes(), chr->GetSpd(), chr->GetCap()};
    for (std::int32_t i = 0; i < kEquipValues; ++i) {
        work->currentValues[i] = static_cast<std::int16_t>(values[i]);
        work->previewValues[i] = work->currentValues[i];
        work->valueMarks[i] = kEquipSame;
    }
}

void equipPreview(EquipSettingWork* work)
{
    std::int32_t preview[kEquipValues];
    for (std::int32_t i = 0; i < kEquipValues; ++i)
        preview[i] = work->currentValues[i];
    std::int32_t values[kEquipValues];
    // The current values include the worn accessory, so its share is taken out before the
    // candidate's goes in. Current 120, worn 15 and candidate 40 give 145; the take-off entry adds
    // nothing and gives 105.
    if (const ItemRecord* worn = wornIn(work->chosenSlot)) {
        itemValues(*worn, values);
        for (std::int32_t i = 0; i < kEquipValues; ++i)
            preview[i] -= values[i];
    }
    if (const ItemRecord* candidate = candidateItem(work, entryOf(work->listCursor))) {
        itemValues(*candidate, values);
        for (std::int32_t i = 0; i < kEquipValues; ++i)
            preview[i] += values[i];
    }
    for (std::int32_t i = 0; i < kEquipValues; ++i) {
        // The mark is set from the limited value: a current 999 with a gain of 20 stays at 999 and
        // gets kEquipSame, not a rise.
        work->previewValues[i] = static_cast<std::int16_t>(std::min<std::int32_t>(preview[i], kValueLimit));
        work->valueMarks[i] = work->previewValues[i] < work->currentValues[i]   ? kEquipFalls
                              : work->previewValues[i] > work->currentValues[i] ? kEquipRises
                                                                                : kEquipSame;
    }
}

std::int16_t equipPartyCost() { return static_cast<std::int16_t>(strengthPartyCost()); }

std::int16_t equipDisbandParty()
{
    // The check comes first, so that the cost returned is the one that holds after it.
    strengthCheckPartyCapacity();
    return equipPartyCost();
}

bool mrEquipSettingOpen(ScreenLink* link)
{
    if (g_equip != nullptr)
        return false;
    auto* work = static_cast<EquipSettingWork*>(
        screenEntryAllocate(link, sizeof(EquipSettingWork), "myRoom/mrEquipSetting"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    // Set before the layout is requested, so that the node callbacks find the work from the first
    // draw on.
    g_equip = work;
    setUp(work);
    if (screenLoadLayout(kLayout, kScreenPriorityFull, layoutCallback, work) == nullptr) {
        // Without a layout no destroyed event will come to call end, so the steps taken so far are
        // undone here.
        g_equip = nullptr;
        releasePortrait();
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

EquipSettingWork* mrEquipSettingGetWork() { return g_equip; }
