/*
 * Shows the state of the current boss: its name, HP and picture, a list of its parts, and the
 * characters still missing. The boss data is copied into the work record when the layout is built,
 * and the node callbacks read it through g_info on each update. After a draw the step moves the
 * part cursor or asks to close. The step and the picture callback share previousPart, which
 * decides when the part animations start again.
 */
#include "GameLayer/myRoom/VorlanthInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/ScreenLink.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr const char* kVorlanthInfoLayout = "vorlanth_Info.CL3";
// The maximum on display is this constant; it does not come from the boss's record.
constexpr std::int64_t kShownMaximumHp = 1000000000000LL;
constexpr std::int32_t kLostNoteText = 731;
constexpr std::int32_t kSlotLost = 2;

// The sub-parts of parts 0 to 3 in the pictures of forms 1 to 3.
struct FormParts {
    const char* names[3];
};
// Indexed by form - 1 and then by part, with null for unused places. Part 0 of form 2, for
// example, is "head" and "body".
constexpr FormParts kFormParts[3][4] = {
    {{{"stomach", "leg_L", "leg_R"}}, {{"wing_L", "arm_L", nullptr}}, {{"wing_R", "arm_R", nullptr}}, {{"tail", nullptr, nullptr}}},
    {{{"head", "body", nullptr}}, {{"wing_L", nullptr, nullptr}}, {{"wing_R", nullptr, nullptr}}, {{"tail", nullptr, nullptr}}},
    {{{"wing_R", "wing_L", nullptr}}, {{"knife", nullptr, nullptr}}, {{"shoulder", "head", nullptr}}, {{"fork", nullptr, nullptr}}},
};

VorlanthInfoWork* g_info = nullptr;

std::int32_t cursorPart(const VorlanthInfoWork* work) { return work->partCursor.top + work->partCursor.row; }

// Selects the animation and then sets its frame to 1, so it starts over even if it was already
// running. A part that was not found is skipped.
void playAnimation(TiPart* part, std::int32_t animation)
{
    if (part == nullptr)
        return;
    float start = 1.0f;
    tiSendMessage(nullptr, part, kTiMsgAnimation, &animation, 0, nullptr, 0, 0);
    tiSendMessage(nullptr, part, kTiMsgFrame, &start, 0, nullptr, 0, 0);
}

// Gathers what stays fixed while the screen is open. The boss index comes first, since the
// character, the entry and the part count all derive from it.
void vorlanthInfoSetUp(VorlanthInfoWork* work)
{
    work->state = kVorlanthInfoBrowse;
    work->frames = 0;
    work->bossIndex = runGetBossIndex();
    work->bossCharacter = chrGetVorlanthParam(work->bossIndex, 1);
    const VorlanthDataEntry& entry = vorlanthDataTable().GetEntry(work->bossIndex);
    // Limited to the size of the parts array, which the loops and callbacks index up to partCount.
    work->partCount = std::clamp(entry.GetPartCount(), 0, kVorlanthInfoParts);
    VorlanthRecord record;
    vorlanthRecordTable().CopyOut(work->bossCharacter, &record);
    for (std::int32_t i = 0; i < work->partCount; ++i) {
        VorlanthInfoPart& part = work->parts[i];
        part.index = static_cast<std::int16_t>(i);
        part.value = record.GetPartValue(i);
        part.number = entry.GetBlock2Word(i);
        std::snprintf(part.name, sizeof part.name, "%s", entry.GetBlock2Data(i).text(0, 14).c_str());
        std::int32_t character = 0, state = 0;
        progGetPartySlot(i, &character, &state);
        // Part i is tied to party slot i. It counts as lost when the slot names a character from 2
        // to 11 and its state is 2; character 1 does not mark a part as lost.
        part.lost = character >= 2 && character <= 11 && state == kSlotLost ? 1 : 0;
        if (part.lost != 0) {
            const char* name = chrGetName(character);
            screenFormatText(part.note, sizeof part.note, kLostNoteText, name != nullptr ? name : "");
        } else {
            // An empty note makes selectedPartCallback blank the text when the cursor reaches a
            // part that is not lost.
            part.note[0] = '\0';
        }
    }
    menuCursorSet(&work->partCursor, 0, 0);
}

// ---- node callbacks ----------------------------------------------------------------------------------

std::int32_t nameCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    // Boss indexes start at 1 and patterns at 0, so boss 3 selects pattern 2.
    if (message == kTiMsgUpdate && g_info != nullptr)
        layoutSelectPattern(tiFindPart(part, "name2"), g_info->bossIndex - 1);
    return 0;
}

std::int32_t floorCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    // The stage is counted from 0 and shown from 1: stage 4 reads "5".
    if (message == kTiMsgUpdate && g_info != nullptr)
        tiSetPartText(tiFindPart(part, "text"), std::to_string(runGetStage() + 1).c_str(), 0);
    return 0;
}

std::int32_t hpCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                        std::int32_t)
{
    if (message != kTiMsgUpdate || g_info == nullptr)
        return 0;
    VorlanthRecord record;
    vorlanthRecordTable().CopyOut(g_info->bossCharacter, &record);
    layoutSetNumber(tiFindPart(tiFindPart(part, "maxHP"), "common_number"), kShownMaximumHp);
    layoutSetNumber(tiFindPart(tiFindPart(part, "_HP"), "common_number"),
                    static_cast<std::int64_t>(mrVorlanthInfoRemainingHp(g_info->bossIndex, record.GetHp())));
    return 0;
}

// Packs the characters whose flag is not set into the picture slots, without gaps. If only 3 and 7
// are missing, they go to "chara1" and "chara2" with patterns 2 and 6, and the other eight slots
// are cleared.
std::int32_t missingCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                             std::int32_t)
{
    if (message != kTiMsgUpdate || g_info == nullptr)
        return 0;
    std::int32_t n = 0;
    for (std::int32_t id = 2; id <= 11; ++id)
        if (progIsCharaFlagSet(id) == 0)
            layoutSelectPattern(layoutFindNumbered(part, "chara%d", mrVorlanthInfoMissingSlot(n++)), id - 1);
    // The slots nobody took show nothing.
    for (; n < 10; ++n)
        layoutClearPattern(layoutFindNumbered(part, "chara%d", mrVorlanthInfoMissingSlot(n)));
    return 0;
}

std::int32_t partItemCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                              std::int32_t row)
{
    if (message != kTiMsgUpdate || g_info == nullptr || item == nullptr)
        return 0;
    // The item is the single byte that vorlanthInfoOnBuilt wrote, the index of the part.
    const std::int32_t index = *static_cast<const std::uint8_t*>(item);
    if (index >= g_info->partCount)
        return 0;
    const VorlanthInfoPart& entry = g_info->parts[index];
    tiShowPartIf(tiFindPart(part, "base_select"), index == cursorPart(g_info));
    tiSetPartText(tiFindPart(part, "partsname"), entry.name, row);
    tiShowPartIf(tiFindPart(part, "\x81\x7E"), entry.lost != 0); // "×" in the layout's code page
    return 0;
}

std::int32_t selectedPartCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                  std::int32_t)
{
    if (message != kTiMsgUpdate || g_info == nullptr)
        return 0;
    const std::int32_t index = cursorPart(g_info);
    // Guards the array when the boss has no parts, as the cursor then points at no entry.
    if (index < 0 || index >= g_info->partCount)
        return 0;
    const VorlanthInfoPart& entry = g_info->parts[index];
    tiSetPartText(tiFindPart(part, "text"), entry.note, 0);
    tiSetPartText(tiFindPart(part, "partsname"), entry.name, 0);
    layoutSetNumber(tiFindPart(part, "common_number"), entry.number);
    return 0;
}

// Set on all three form pictures; each call works out its form from the part's own name and shows
// the part only if that is the current boss's form. The picture is hidden once the screen is
// leaving.
std::int32_t pictureCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                             std::int32_t)
{
    if (message != kTiMsgUpdate || g_info == nullptr)
        return 0;
    std::int32_t form = 0;
    for (std::int32_t f = 1; f <= 3; ++f)
        if (tiPartNameIs(part, ("step" + std::to_string(f)).c_str()))
            form = f;
    const bool shown = g_info->state != kVorlanthInfoLeave && form == g_info->bossIndex;
    tiShowPartIf(part, shown);
    if (!shown)
        return 0;
    const std::int32_t selected = cursorPart(g_info);
    // Animations restart only on a change of cursor, since setting them on every update would hold
    // them at their first frame.
    if (selected != g_info->previousPart) {
        for (std::int32_t i = 0; i < std::min(g_info->partCount, 4); ++i) {
            // The selected part gets 0, even if it is lost; other lost parts get 1 and the rest 2.
            // With the cursor on part 1 and part 3 lost, parts 0 to 3 get 2, 0, 2, 1.
            const std::int32_t animation = i == selected ? 0 : g_info->parts[i].lost != 0 ? 1 : 2;
            for (const char* name : kFormParts[form - 1][i].names)
                if (name != nullptr)
                    playAnimation(tiFindPart(part, name), animation);
        }
    }
    // The arms are not in form 2's table, so they are given their animation here, on every update.
    if (form == 2) {
        playAnimation(tiFindPart(part, "arm_L"), 2);
        playAnimation(tiFindPart(part, "arm_R"), 2);
    }
    return 0;
}

// ---- the step ---------------------------------------------------------------------------------------

bool vorlanthInfoStep(VorlanthInfoWork* work)
{
    if (work->state == kVorlanthInfoLeave)
        return false;
    const std::int32_t before = cursorPart(work);
    // On frame 0 it becomes -1, which no cursor position equals, so the next draw starts the
    // animations even though the cursor has not moved.
    work->previousPart = work->frames == 0 ? -1 : before;
    std::uint32_t next = kVorlanthInfoBrowse;
    const VxPadState* pad = VxPad_Get(0);
    menuCursorMove(&work->partCursor, work->partCount, work->partCount, 0x114, pad);
    mouseListHitTest(1666, 264, 239, 54, work->partCount, 69, &work->partCursor, work->partCount, 0, 2);
    if (menuCursorCancelPressed(pad, 0, true))
        next = kVorlanthInfoLeave;
    screenStepStore(work->state, work->frames, next);
    // Restarts the frame count after a move. This has to follow screenStepStore, which is handed
    // the same counter.
    if (next == kVorlanthInfoBrowse && cursorPart(work) != before)
        work->frames = 0;
    return true;
}

// ---- the layout ---------------------------------------------------------------------------------------

void vorlanthInfoEnd(VorlanthInfoWork* work)
{
    // Cleared before the memory is freed, so callbacks stop reading the record and the screen can
    // be opened again.
    if (g_info == work)
        g_info = nullptr;
    mgsMemFree(work);
}

void vorlanthInfoOnBuilt(TiLayout* layout, VorlanthInfoWork* work)
{
    work->layout = layout;
    // Has to come before the list is made, because the part count sets its rows and items.
    vorlanthInfoSetUp(work);
    TiPart* list = tiFindPart(tiFindLayoutPart(layout, "parts_block"), "list");
    // At least one row is asked for, even for a boss without parts; no item is added then.
    work->listControl = tiGetListControl(list, std::max(work->partCount, 1), 1);
    tiListClear(work->listControl);
    for (std::int32_t i = 0; i < work->partCount; ++i)
        if (auto* data = static_cast<std::uint8_t*>(tiListAddItem(work->listControl, i, -1, -1)))
            *data = static_cast<std::uint8_t>(i);
    const struct {
        const char* name;
        TiPartCallback callback;
    } callbacks[] = {{"name", nameCallback},
                     {"floor", floorCallback},
                     {"HP", hpCallback},
                     {"lost_character", missingCallback},
                     {"parts", selectedPartCallback}};
    for (const auto& entry : callbacks)
        tiSetPartCallbackByName(layout, entry.name, entry.callback);
    tiSetPartCallback(tiFindPart(list, "item"), partItemCallback);
    TiPart* image = tiFindLayoutPart(layout, "vorlanto_image");
    for (const char* form : {"step1", "step2", "step3"})
        tiSetPartCallback(tiFindPart(image, form), pictureCallback);
    tiHidePart(tiFindLayoutPart(layout, "cursol"));
    work->anim = PopupAnim{};
}

std::int32_t vorlanthInfoLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<VorlanthInfoWork*>(user);
    if (work == nullptr)
        return 0;
    if (screenClosedUnbuilt(layout, event, kVorlanthInfoLayout, work, vorlanthInfoEnd))
        return 0;
    switch (event) {
    case kTiEventBuilt: vorlanthInfoOnBuilt(layout, work); break;
    case kTiEventAfterDraw:
        // No input is taken while the popup animation is busy or once closing has begun, so the
        // close is requested a single time.
        if (!popupAnimIsBusy(&work->anim) && work->closing == 0 && !vorlanthInfoStep(work)) {
            // Closed as it stands: the animation is not rewound first.
            work->anim.closeRequest = 1;
            work->closing = 1;
        }
        // Runs on every pass, also after the step has ended, so that the closing animation can
        // play out.
        popupAnimStep(&work->anim, layout);
        break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, vorlanthInfoEnd); break;
    default: break;
    }
    return 0;
}

} // namespace

bool mrVorlanthInfoOpen(ScreenLink* link)
{
    if (g_info != nullptr)
        return false;
    auto* work = static_cast<VorlanthInfoWork*>(screenEntryAllocate(link, sizeof(VorlanthInfoWork), "myRoom/mrVorlanthInfo"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    // Set before the load is given the callback, and cleared on failure so that a later call is
    // not refused.
    g_info = work;
    if (screenLoadLayout(kVorlanthInfoLayout, kScreenPriorityFull, vorlanthInfoLayoutCallback, work) == nullptr) {
        g_info = nullptr;
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

VorlanthInfoWork* mrVorlanthInfoGetWork() { return g_info; }

// What is left counts the pool that chrGetPoolAfter answers for this boss on top of the HP in its
// own record.
std::uint64_t mrVorlanthInfoRemainingHp(std::int32_t bossIndex, std::uint64_t recordHp)
{
    return chrGetPoolAfter(bossIndex) + recordHp;
}

// Slot 7 is passed over: n from 0 to 5 gives 1 to 6, and n from 6 to 9 gives 8 to 11.
std::int32_t mrVorlanthInfoMissingSlot(std::int32_t n) { return n < 6 ? n + 1 : n + 2; }
