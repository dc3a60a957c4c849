/*
 * Shows one skill record in a popup and reports through a state word when the popup is gone.
 * VxSkillInfoOpen allocates the work, parks it in g_open and loads the layout that matches the
 * record's kind; from then on the layout callback drives the popup. The built event fills the
 * range grid of an active skill, the after-draw event refreshes the texts and watches for cancel,
 * and the destroyed event frees the work once a close was requested. The state word sits outside
 * the work, so it can still be polled after the work is freed.
 */
#include "GameLayer/chr/VxSkillInfo.h"

#include <cstring>
#include <string>

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/NumberText.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/MenuCursor.h"

namespace {

constexpr const char* kActiveLayout = "skill_information.CL3";
constexpr const char* kPassiveLayout = "skill_information_p.CL3";
constexpr std::int32_t kKindPassive = 1;
constexpr std::int32_t kKindActive = 2;
constexpr std::int32_t kMpFormatText = 767;
constexpr float kDotOffsetY = -36.0f;

// Skill record fields the popup shows.
constexpr std::size_t kNameAt = 0, kNameLength = 32;
// The first fields lie end to end in the record: 0 + 32 = 32 starts the description, and 32 + 128
// = 160 is the level byte.
constexpr std::size_t kVxSkillInfoDescriptionAt = 32, kDescriptionLength = 128;
constexpr std::size_t kLevelAt = 160;
constexpr std::size_t kKindAt = 165;
constexpr std::size_t kIconAt = 184;
constexpr std::size_t kRangeAt = 360, kAreaAt = 424, kEffectAt = 488, kTextLength = 64;

VxSkillInfoWork* g_open = nullptr;
std::int32_t g_vxSkillInfoState = kVxSkillInfoClosed;

// A kind other than 2 gets the passive layout, which holds only because VxSkillInfoOpen turns away
// kinds other than 1 and 2 beforehand.
const char* layoutName(std::int32_t kind) { return kind == kKindActive ? kActiveLayout : kPassiveLayout; }

// Frees the work, so no caller may touch it afterwards. Clearing g_open lets the next
// VxSkillInfoOpen through and makes dotCallback do nothing.
void end(VxSkillInfoWork* work)
{
    g_vxSkillInfoState = kVxSkillInfoClosed;
    if (g_open == work)
        g_open = nullptr;
    mgsMemFree(work);
}

void setText(TiPart* part, const std::string& text) { tiSetPartText(part, text.c_str(), 0); }

// The "contents" part, filled every frame.
void fill(TiLayout* layout, const VxSkillInfoWork* work)
{
    const SkillRecord record = skillGetRecord(work->skill);
    TiPart* contents = tiFindLayoutPart(layout, "contents");
    if (contents == nullptr)
        return;
    setText(tiFindPart(contents, "effect"), record.text(kEffectAt, kTextLength));
    layoutSetNumber(tiFindPart(tiFindPart(contents, "LV"), "common_number"), record.u8(kLevelAt));
    setText(tiFindPart(contents, "text"), record.text(kVxSkillInfoDescriptionAt, kDescriptionLength));
    TiPart* name = tiFindPart(contents, "skillname");
    setText(tiFindPart(name, "name"), record.text(kNameAt, kNameLength));
    // Record icons count from 1 and patterns from 0, so icon 5 selects pattern 4.
    layoutSelectPattern(tiFindPart(name, "icon"), record.s16(kIconAt) - 1);
    // The unsigned shift leaves the entry's upper half: a first word of 0x000C0021 gives an MP
    // cost of 12, while its low half gave skill 33.
    if (work->kind == kKindActive)
        VxSkillInfoShowActiveTexts(contents, record, static_cast<std::int64_t>(work->entryWords[0] >> 16));
}

// "dot"/"item": one call per listed cell, in the list's order.
std::int32_t dotCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t, std::int32_t)
{
    if (message != kTiMsgUpdate || g_open == nullptr)
        return 0;
    // Dots are taken in step with the list's cells, so the message test has to come first: a dot
    // taken on another message would shift the cells after it.
    const SkillGridDot dot = skillRangeGridNextDot(&g_open->grid, kDotOffsetY);
    tiShowPartIf(part, dot.shown);
    if (dot.shown) {
        layoutSelectPattern(part, dot.pattern);
        tiSetPartPosition(part, dot.x, dot.y, 0.0f);
    }
    return 0;
}

void onBuilt(TiLayout* layout, VxSkillInfoWork* work)
{
    if (work->kind == kKindActive) {
        TiPart* contents = tiFindPart(tiFindPart(tiFindLayoutPart(layout, "popup_block"), "popup"), "contents");
        TiPart* dots = tiFindPart(contents, "dot");
        tiSetPartCallback(tiFindPart(dots, "item"), dotCallback);
        // The grid has to be built before the list is filled, since its count and cells are what
        // the loop below copies.
        skillRangeGridBuild(skillGetRecord(work->skill), &work->grid);
        // The item size given here is the size of one cell, which is what the memcpy below writes
        // into each item.
        work->gridList = tiGetListControl(dots, kSkillGridCells, static_cast<std::int32_t>(sizeof(SkillGridCell)));
        tiListClear(work->gridList);
        for (std::int32_t i = 0; i < work->grid.count; ++i)
            if (void* data = tiListAddItem(work->gridList, i, -1, -1))
                std::memcpy(data, &work->grid.cells[i], sizeof(SkillGridCell));
    }
    work->anim = PopupAnim{};
}

void onFrame(TiLayout* layout, VxSkillInfoWork* work)
{
    fill(layout, work);
    // Cancel counts only on an open layout with no popup animation running, so a press during the
    // opening or closing animation is ignored.
    if (!popupAnimIsBusy(&work->anim) && tiGetLayoutState(layout) == kTiLayoutOpen &&
        menuCursorCancelPressed(VxPad_Get(0), 0, false)) {
        systemSoundPlay(3);
        popupAnimRequestClose(&work->anim);
        // Without this mark the destroyed event would leave the work and the state word as they
        // are.
        work->closing = 1;
    }
    popupAnimStep(&work->anim, layout);
}

} // namespace

std::int32_t VxSkillInfoOpen(std::uint32_t firstWord, std::uint32_t secondWord)
{
    if (g_open != nullptr)
        return 0;
    const std::int32_t skill = static_cast<std::int32_t>(firstWord & 0xFFFFu);
    const std::int32_t kind = skillGetRecord(skill).u8(kKindAt);
    // Set ahead of the failure paths, so that the closed value written by one of them, or by end,
    // is the one the opener reads.
    g_vxSkillInfoState = kVxSkillInfoOpen;
    // A kind without a layout shows nothing; its opener must not wait for it.
    if (kind != kKindActive && kind != kKindPassive) {
        g_vxSkillInfoState = kVxSkillInfoClosed;
        return 1;
    }
    auto* work = static_cast<VxSkillInfoWork*>(screenEntryAllocate(nullptr, sizeof(VxSkillInfoWork), "chr/skill/VxSkillInfo"));
    if (work == nullptr) {
        g_vxSkillInfoState = kVxSkillInfoClosed;
        return 1;
    }
    work->skill = skill;
    work->entryWords[0] = firstWord;
    work->entryWords[1] = secondWord;
    work->kind = kind;
    // The work is filled in before the load is requested, because the layout callback reads the
    // kind from it.
    g_open = work;
    if (screenLoadLayout(layoutName(kind), kScreenPriorityPopup, VxSkillInfoLayoutCallback, work) == nullptr)
        end(work);
    return 1;
}

std::int32_t VxSkillInfoState() { return g_vxSkillInfoState; }

VxSkillInfoWork* VxSkillInfoGetWork() { return g_open; }

std::int32_t VxSkillInfoLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<VxSkillInfoWork*>(user);
    if (work == nullptr)
        return 0;
    // The work is freed here, so the function must return before the switch below can use it.
    if (screenLayoutNeverBuilt(layout, event, layoutName(work->kind))) {
        end(work);
        return 0;
    }
    switch (event) {
    case kTiEventBuilt: onBuilt(layout, work); break;
    case kTiEventAfterDraw: onFrame(layout, work); break;
    case kTiEventDestroyed:
        if (work->closing != 0)
            end(work);
        break;
    default: break;
    }
    return 0;
}

void VxSkillInfoShowActiveTexts(TiPart* contents, const SkillRecord& record, std::int64_t mpCost)
{
    // The longest 64-bit value takes 19 digits, 6 commas and a sign, 26 characters in all, so 32
    // bytes hold it with its terminator.
    char cost[32];
    fmtNumberWithCommas2(mpCost, cost, sizeof cost);
    char mp[128];
    screenFormatText(mp, sizeof mp, kMpFormatText, cost);
    tiSetPartText(tiFindPart(contents, "MP"), mp, 0);
    // The range text is shown as it stands: it is no format of ours.
    char range[kTextLength + 1];
    screenLiteralText(range, sizeof range, record.text(kRangeAt, kTextLength).c_str());
    tiSetPartText(tiFindPart(contents, "range"), range, 0);
    setText(tiFindPart(contents, "area"), record.text(kAreaAt, kTextLength));
}
