/*
 * Runs a status screen showing a character's points, battle and training values, portrait and two
 * skill lists. statusOpen fills a StatusWork, publishes it as g_status and loads the layout with
 * statusLayoutCallback. Once the layout is built, that callback attaches the part callbacks, then
 * calls the step machine after each draw. The state functions read pad and mouse, change the work
 * and return the next state; the part callbacks turn the work and the shown character into
 * numbers, gauges and patterns. statusEnd restores the player's flag, then frees the work and the
 * portraits.
 */
#include "GameLayer/mainMenu/Status.h"

#include <cstdio>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/VxSkillInfo.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/system/SystemSound.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/TexturedRect.h"

namespace {

constexpr const char* kStatusLayout = "status.CL3";
constexpr const char* kPortraitBase = "/vorlanth/Texture/mainmenu_body/mainmenu_chr";
constexpr int kTripResultKept = 3;
constexpr std::int32_t kViewValue = 9999;
// kButtonList has two uses: in the overview it opens the skill list, and inside the list it
// switches between passive and active, as kButtonPrevious does.
constexpr std::uint32_t kButtonList = 0x200, kButtonPrevious = 0x100, kButtonPortrait = 0x4000;
constexpr std::uint32_t kButtonView = 0x20, kButtonDetail = 0x8000;

// Null while no screen is open. Part callbacks receive no work of their own and go through this
// pointer, so those that need the work test it first.
StatusWork* g_status = nullptr;
GptTexture* g_portrait = nullptr;
GptTexture* g_progressPortrait = nullptr;
GptTexture* g_statusBackground = nullptr; // the card layer's; never released here
PC_CHR g_progress;                  // the progress character, copied on demand

bool keptView() { return progGetTripResult() == kTripResultKept; }

// The character shown: the progress character in view 1 after a trip of
// result kind 3, else the player.
PC_CHR* shownCharacter(const StatusWork* work)
{
    // Both tests are needed: if the trip result no longer matches while view is 1, the player is
    // shown again. The returned pointer refers to the one shared g_progress, which the next call
    // in view 1 refreshes, so two results are never independent copies.
    if (work->view == 1 && keptView()) {
        PC_CHR_copyFromProgress(g_progress);
        return &g_progress;
    }
    return chrGetPlayer();
}

// Takes over a newly loaded texture and releases the former one. A null texture, as after a failed
// load, leaves the slot and its current picture as they are.
void replaceTexture(GptTexture*& slot, GptTexture* texture)
{
    if (texture == nullptr)
        return;
    gptReleaseTexture(slot);
    slot = texture;
}

void releaseTexture(GptTexture*& slot)
{
    gptReleaseTexture(slot);
    // Clearing the slot stops a later draw or release from using the old pointer.
    slot = nullptr;
}

GptTexture* loadPortrait(std::int32_t id, const char* suffix)
{
    char path[128];
    // Id 11 shares the picture of id 1. Id 3 with suffix "_1" gives a name ending in
    // "mainmenu_chr03_1.tid"; id 11 with an empty suffix gives "mainmenu_chr01.tid".
    std::snprintf(path, sizeof path, "%s%02d%s.tid", kPortraitBase, id == 11 ? 1 : id, suffix);
    return gptCreateTextureLoadTid(kArchiveGame, path, nullptr, 2, 0, 1);
}

// The lists are a snapshot of the character shown at the time of the call, so they must be rebuilt
// after each change of view; overview does so right after flipping it.
void buildLists(StatusWork* work)
{
    ownedSkillListsBuild(shownCharacter(work), &work->activeSkills, &work->passiveSkills);
}

// shownList is 1 for the active skills and anything else for the passive ones. shownCursor uses
// the same rule, which keeps list and cursor paired.
OwnedSkillList& shownSkills(StatusWork* work)
{
    return work->shownList == 1 ? work->activeSkills : work->passiveSkills;
}

MenuCursor& shownCursor(StatusWork* work) { return work->shownList == 1 ? work->activeCursor : work->passiveCursor; }

// Only records the request. statusLayoutCallback plays it before it runs the step, so an animation
// asked for during a step starts at the next after-draw event.
void statusRequestAnimation(StatusWork* work, std::int16_t animation)
{
    work->layoutAnimation = animation;
    work->layoutAnimationRequest = 1;
}

// ---- the states -----------------------------------------------------------------------------------

std::uint32_t overview(StatusWork* work)
{
    // At most one action is taken per frame, in order of priority: leave, open the list, resize
    // the portrait, switch the view.
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0 || mouse.clicked[1] != 0) {
        systemSoundPlay(3);
        return kStatusLeave;
    }
    if (VxPad_IsTriggered(pad, kButtonList) != 0 || mouse.clicked[2] != 0) {
        // With the list disabled the press is swallowed without a sound, and the checks further
        // down are skipped for this frame.
        if (work->skillListEnabled == 0)
            return kStatusOverview;
        statusRequestAnimation(work, 1);
        systemSoundPlay(1);
        return kStatusSkillList;
    }
    if (VxPad_IsTriggered(pad, kButtonPortrait) != 0 || (mouse.clicked[0] != 0 && mouseInRect(930, 110, 920, 820))) {
        work->portraitFull = work->portraitFull != 0 ? 0 : 1;
        systemSoundPlay(2);
    } else if (VxPad_IsTriggered(pad, kButtonView) != 0 && keptView()) {
        // The view has to flip before buildLists, because shownCharacter picks the character from
        // it.
        work->view = work->view != 0 ? 0 : 1;
        buildLists(work);
        systemSoundPlay(2);
    }
    return kStatusOverview;
}

std::uint32_t skillList(StatusWork* work)
{
    // Remembered because the previous/list button may flip shownList before the cursor is written
    // back. Going from 0 to 1, the edited copy still belongs to passiveCursor.
    const std::int16_t listAtStart = work->shownList;
    MenuCursor cursor = shownCursor(work);
    const std::int32_t count = shownSkills(work).count;
    // The share of the list that eight visible rows cover: 16 rows give 0.5, and 4 rows give 2.0,
    // as nothing is clamped here. An empty list takes 1.0 and so avoids a division by its row
    // count.
    const float page = count > 0 ? 8.0f / static_cast<float>(skillGridRowCount(count)) : 1.0f;
    const bool pointerChose = skillGridInput(&cursor, count, page);
    std::uint32_t next = kStatusSkillList;
    const std::int32_t tab = skillGridTabPressed();
    const VxPadState* pad = VxPad_Get(0);
    // Tabs 1 and 2 choose the passive and active list directly and count only if the other list is
    // showing; tab 3, handled below, toggles. A press on the tab already shown falls through to
    // the remaining input.
    if ((tab == 1 && work->shownList != 0) || (tab == 2 && work->shownList != 1)) {
        // Store the cursor before changing shownList: shownCursor follows shownList, so the
        // reverse order would overwrite the other list's position.
        shownCursor(work) = cursor;
        work->shownList = tab == 1 ? 0 : 1;
        systemSoundPlay(2);
        return next;
    }
    if (menuCursorCancelPressed(pad, 0, false)) {
        statusRequestAnimation(work, 2);
        systemSoundPlay(3);
        next = kStatusOverview;
    } else if (VxPad_IsTriggered(pad, kButtonDetail) != 0 || pointerChose) {
        // The grid can have cells after the last skill. Choosing one of them does nothing: no
        // sound, and the state stays.
        if (skillGridIndex(cursor) < count) {
            systemSoundPlay(1);
            next = kStatusSkillDetail;
        }
    } else if (VxPad_IsTriggered(pad, kButtonPrevious | kButtonList) != 0 || tab == 3) {
        work->shownList = work->shownList != 0 ? 0 : 1;
        systemSoundPlay(2);
    }
    // Each list keeps its own cursor: the one shown when the frame began.
    (listAtStart == 1 ? work->activeCursor : work->passiveCursor) = cursor;
    return next;
}

std::uint32_t skillDetail(StatusWork* work)
{
    // The first pass, with frames at 0, opens the skill window; later passes wait until it reports
    // closed and then return to the list.
    if (work->frames == 0) {
        const OwnedSkillList& list = shownSkills(work);
        const std::int32_t index = skillGridIndex(shownCursor(work));
        // An index outside the list becomes id 0, which is treated like an empty entry: the state
        // goes straight back to the list and no window opens.
        const std::uint16_t id = index >= 0 && index < list.count ? list.ids[index] : 0;
        if (id == 0)
            return kStatusSkillList;
        SkillEntry entry;
        shownCharacter(work)->FindEntry(id, &entry);
        // Two fields travel in each argument, the first in the low half and the second in the high
        // half. Id 0x0012 with cost word 0x0003 gives 0x00030012.
        const std::uint32_t first = static_cast<std::uint32_t>(entry.id) | static_cast<std::uint32_t>(entry.costWord) << 16;
        const std::uint32_t second =
            static_cast<std::uint32_t>(entry.state) | static_cast<std::uint32_t>(entry.abilityKey) << 16;
        VxSkillInfoOpen(first, second);
        return kStatusSkillDetail;
    }
    return VxSkillInfoState() == kVxSkillInfoClosed ? kStatusSkillList : kStatusSkillDetail;
}

bool statusStep(StatusWork* work)
{
    std::uint32_t next = work->state;
    switch (work->state) {
    case kStatusOverview: next = overview(work); break;
    case kStatusSkillList: next = skillList(work); break;
    case kStatusSkillDetail: next = skillDetail(work); break;
    // The only state that returns false, which reports to screenRunStep that the steps are over.
    // It skips the store below, so the state remains kStatusLeave while the screen closes.
    case kStatusLeave: return false;
    default: break;
    }
    screenStepStore(work->state, work->frames, next);
    return true;
}

// ---- node callbacks ---------------------------------------------------------------------------------

void setNumber(TiPart* parent, const char* group, const char* child, std::int64_t value)
{
    layoutSetNumber(tiFindPart(tiFindPart(parent, group), child), value);
}

// A gauge of value over maximum; empty without a maximum.
void setGauge(TiPart* part, double value, double maximum)
{
    // The division happens only for a positive maximum, and the result is held between 0 and 1.
    // 250 of 1000 fills 0.25; 1200 of 999 would give about 1.2 and is cut to 1.
    const float fill = maximum > 0.0 ? static_cast<float>(value / maximum) : 0.0f;
    tiSetPartGauge(part, fill < 0.0f ? 0.0f : (fill > 1.0f ? 1.0f : fill), 0.0f);
}

std::int32_t pointsCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (message != kTiMsgUpdate || g_status == nullptr)
        return 0;
    PC_CHR* shown = shownCharacter(g_status);
    // Same condition as in shownCharacter, so the name and the numbers always switch together. In
    // that case current and maximum values are all kViewValue, and both gauges are full.
    const bool kept = g_status->view == 1 && keptView();
    char name[96];
    // The colour tag takes 14 characters, leaving 81 bytes for the name; a longer one is cut by
    // snprintf and still terminated.
    std::snprintf(name, sizeof name, "#FontColor[%d]%s", 37, shown->GetName());
    tiSetPartText(tiFindPart(part, "nameplate"), name, 0);
    const std::uint64_t hp = kept ? kViewValue : shown->GetHp();
    const std::uint64_t maxHp = kept ? kViewValue : shown->GetMaxHp();
    const std::int32_t mp = kept ? kViewValue : shown->GetMp();
    const std::int32_t maxMp = kept ? kViewValue : shown->GetMaxMp();
    setGauge(tiFindPart(part, "hp_bar"), static_cast<double>(hp), static_cast<double>(maxHp));
    setGauge(tiFindPart(part, "mp_bar"), mp, maxMp);
    setNumber(part, "hp_number", "common_number2", static_cast<std::int64_t>(hp));
    setNumber(part, "hp_number_max", "common_number2", static_cast<std::int64_t>(maxHp));
    TiPart* magic = tiFindPart(part, "MP");
    setNumber(magic, "hp_number", "common_number2", mp);
    setNumber(magic, "hp_number_max", "common_number2", maxMp);
    return 0;
}

std::int32_t battleValuesCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                  std::int32_t)
{
    if (message != kTiMsgUpdate || g_status == nullptr)
        return 0;
    PC_CHR* shown = shownCharacter(g_status);
    // The three arrays are matched by index, so their order must change together. GetInt feeds the
    // "mat" parts and GetRes the "mdf" parts.
    const std::int32_t values[6] = {shown->GetAtk(), shown->GetDef(), shown->GetInt(),
                                    shown->GetRes(), shown->GetSpd(), shown->GetCap()};
    const char* bars[6] = {"atk_bar", "def_bar", "mat_bar", "mdf_bar", "spd_bar", "cap_bar"};
    const char* numbers[6] = {"atk_number", "def_number", "mat_number", "mdf_number", "spd_number", "cap_number"};
    TiPart* barGroup = tiFindPart(part, "status_bar");
    TiPart* numberGroup = tiFindPart(part, "status_number");
    for (int i = 0; i < 6; ++i) {
        // Bars are full at 999, so 333 fills a third. The number beside a bar is passed on
        // unclamped.
        setGauge(tiFindPart(barGroup, bars[i]), values[i], 999.0);
        setNumber(numberGroup, numbers[i], "common_number", values[i]);
    }
    return 0;
}

std::int32_t trainingCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (message != kTiMsgUpdate || g_status == nullptr)
        return 0;
    const PC_CHR* player = chrGetPlayer();
    // Training values are read from the player in either view, not from shownCharacter; view 1
    // replaces them with zeros.
    const bool zero = g_status->view == 1;
    const std::int32_t values[6] = {player->GetStrength(), player->GetMind(),    player->GetTechnique(),
                                    player->GetSense(),    player->GetAgility(), player->GetCharm()};
    const char* names[6] = {"strength_number", "mind_number",    "technique_number",
                            "sense_number",    "agility_number", "charm_number"};
    TiPart* group = tiFindPart(part, "parameter_number");
    for (int i = 0; i < 6; ++i)
        setNumber(group, names[i], "common_number", zero ? 0 : values[i]);
    return 0;
}

std::int32_t portraitCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    // Reacts to the updated message, unlike the other callbacks here, and draws the texture itself
    // over the area the part occupies.
    if (message != kTiMsgUpdated || g_status == nullptr)
        return 0;
    GptTexture* texture = g_status->view == 1 ? g_progressPortrait : g_portrait;
    if (!gptTextureIsDrawable(texture))
        return 0;
    float at[3];
    tiGetPartWorldPosition(part, at);
    float width = tiGetPartWidth(part);
    float height = tiGetPartHeight(part);
    // The small form is three quarters of the part's size, moved in by a twentieth. A part 800
    // wide at x 100 is drawn from 140 to 740.
    if (g_status->portraitFull == 0) {
        at[0] += width / 20.0f;
        at[1] += height / 20.0f;
        width *= 0.75f;
        height *= 0.75f;
    }
    drawTexturedRectF(at[0], at[1], at[0] + width, at[1] + height, 0.0f, 0.0f,
                      static_cast<float>(texture->low.width), static_cast<float>(texture->low.height), 1.0f, 1.0f,
                      1.0f, 1.0f, texture);
    return 0;
}

std::int32_t statusGuideCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (message != kTiMsgUpdate || g_status == nullptr)
        return 0;
    // Leaving counts as the overview, so the guide does not vanish while the screen closes.
    const bool overviewShown = g_status->state == kStatusOverview || g_status->state == kStatusLeave;
    tiShowPartIf(part, overviewShown);
    if (!overviewShown)
        return 0;
    tiShowPart(tiFindPart(part, "guid1"));
    tiShowPart(tiFindPart(part, "guid2"));
    const bool kept = keptView();
    // The view hints appear only when switching is possible, and just one at a time: guid3 in view
    // 0, guid4 in view 1.
    tiShowPartIf(tiFindPart(part, "guid3"), kept && g_status->view == 0);
    tiShowPartIf(tiFindPart(part, "guid4"), kept && g_status->view == 1);
    return 0;
}

// The detail state counts as well, since its window is opened from the list and returns to it.
// Reads g_status unchecked, so callers must test for null first.
bool listShown() { return g_status->state == kStatusSkillList || g_status->state == kStatusSkillDetail; }

std::int32_t skillGuideCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    if (message != kTiMsgUpdate || g_status == nullptr)
        return 0;
    tiShowPartIf(tiFindPart(part, "guid1"), listShown());
    tiShowPartIf(tiFindPart(part, "guid2"), listShown());
    return 0;
}

std::int32_t headingCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                             std::int32_t)
{
    if (message == kTiMsgUpdate && g_status != nullptr)
        layoutSelectPattern(tiFindPart(part, "titletext"), listShown() ? 1 : 0);
    return 0;
}

std::int32_t categoryCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                              std::int32_t)
{
    if (message != kTiMsgUpdate || g_status == nullptr)
        return 0;
    // Pattern 0 marks the list being shown and 1 the other: with shownList 1, "active" gets 0 and
    // "passive" gets 1.
    layoutSelectPattern(tiFindPart(part, "active"), g_status->shownList == 1 ? 0 : 1);
    layoutSelectPattern(tiFindPart(part, "passive"), g_status->shownList == 1 ? 1 : 0);
    return 0;
}

std::int32_t statusCellCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t row)
{
    if (message != kTiMsgUpdate || g_status == nullptr || g_status->skillItemCount <= 0)
        return 0;
    // All cells share this callback, so a running index tells them apart. It relies on one update
    // per item, in list order: four items would draw as 0, 1, 2, 3 and then 0 again. The item
    // count check above also protects the modulo from zero.
    const std::int32_t cell = g_status->skillItemDrawIndex;
    g_status->skillItemDrawIndex = (cell + 1) % g_status->skillItemCount;
    skillGridDrawCell(part, shownSkills(g_status), shownCursor(g_status), cell, row);
    return 0;
}

std::int32_t statusScrollCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (message != kTiMsgUpdate || g_status == nullptr)
        return 0;
    const MenuCursor& cursor = shownCursor(g_status);
    const std::int32_t rows = skillGridRowCount(shownSkills(g_status).count);
    // The cursor's row is a cell offset within the page and top is the first visible row; together
    // they give the absolute row. With two columns, top 3 and row 5 give (5 + 6) / 2 = 5.
    const ScreenScrollBar bar = screenScrollBar(8, (cursor.row + cursor.top * kSkillGridColumns) / kSkillGridColumns, rows);
    tiSetPartGauge(part, bar.fill, bar.offset);
    return 0;
}

// The sheet is drawn by hand, so a hidden part has to be skipped explicitly.
std::int32_t statusBackgroundCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    // Texels (0, 0) to (960, 544) of the 1024 x 1024 sheet, over the part.
    if (message == kTiMsgUpdate && tiIsPartHidden(part) == 0)
        screenDrawSheetRegion(part, g_statusBackground, 0.0f, 0.0f, 960.0f, 544.0f, tiGetPartWidth(part),
                              tiGetPartHeight(part));
    return 0;
}

std::int32_t conditionsCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    // The conditions are the player's own, so they are switched off in view 1.
    if (message == kTiMsgUpdate && g_status != nullptr)
        screenShowPlayerConditions(part, g_status->view == 0);
    return 0;
}

// ---- the layout --------------------------------------------------------------------------------------

void statusEnd(StatusWork* work)
{
    // Undoes the temporary flag set by statusOpen. It must come before the work is freed, because
    // the saved value lives there.
    if (PC_CHR* player = chrGetPlayer())
        player->SetOmoiBroken(work->savedOmoiBroken);
    // Cleared before the free, so that a part callback arriving later finds null and returns.
    if (g_status == work)
        g_status = nullptr;
    mgsMemFree(work);
    releaseTexture(g_portrait);
    // Only forgotten, not released, because the card layer owns this texture.
    g_statusBackground = nullptr;
    releaseTexture(g_progressPortrait);
}

void statusOnBuilt(TiLayout* layout, StatusWork* work)
{
    work->layout = layout;
    TiPart* window = tiFindLayoutPart(layout, "status_window");
    TiPart* skills = tiFindLayoutPart(layout, "skill_list");
    TiPart* list = tiFindPart(tiFindPart(tiFindPart(skills, "window"), "list"), "list1");
    work->skillListControl = tiGetListControl(list, kSkillGridPage, 2);
    const struct {
        TiPart* part;
        TiPartCallback callback;
    } callbacks[] = {
        {tiFindPart(window, "window01"), pointsCallback},
        {tiFindPart(window, "window02"), battleValuesCallback},
        {tiFindPart(window, "window03"), trainingCallback},
        {tiFindLayoutPart(layout, "sutamina_gauge2"), layoutStaminaCallback},
        {tiFindLayoutPart(layout, "heart_gauge"), layoutHeartCallback},
        {tiFindLayoutPart(layout, "omoi_gauge"), layoutOmoiCallback},
        {tiFindLayoutPart(layout, "character"), portraitCallback},
        {tiFindLayoutPart(layout, "guid"), statusGuideCallback},
        {tiFindLayoutPart(layout, "guid_skill"), skillGuideCallback},
        {tiFindLayoutPart(layout, "midashi_bg"), headingCallback},
        {tiFindPart(skills, "category"), categoryCallback},
        {tiFindPart(list, "item"), statusCellCallback},
        {tiFindPart(list, "scroll_bar"), statusScrollCallback},
        {tiFindLayoutPart(layout, "background"), statusBackgroundCallback},
        {skills != nullptr ? skills->next : nullptr, conditionsCallback},
    };
    for (const auto& entry : callbacks)
        if (entry.part != nullptr)
            tiSetPartCallback(entry.part, entry.callback);
    work->anim = PopupAnim{};
    tiListClear(work->skillListControl);
    work->skillItemCount = 0;
    // Fills the list once with a full page of items, whatever the number of skills. Scrolling
    // changes what the cells draw, not the items.
    for (std::int32_t n = 0; n < kSkillGridPage; ++n) {
        work->skillItems[n] = tiListAddItem(work->skillListControl, n, -1, -1);
        ++work->skillItemCount;
    }
    work->skillItemDrawIndex = 0;
}

std::int32_t statusLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<StatusWork*>(user);
    if (work == nullptr)
        return 0;
    // Covers a layout that closes before it was built. statusEnd is handed over for the cleanup
    // and frees the work, so nothing may touch the work after this returns true.
    if (screenClosedUnbuilt(layout, event, kStatusLayout, work, statusEnd))
        return 0;
    switch (event) {
    case kTiEventBuilt: statusOnBuilt(layout, work); break;
    case kTiEventAfterDraw:
        if (work->layoutAnimationRequest != 0) {
            // Reset first, so one request plays once; the step below may then file a new one for
            // the next event.
            work->layoutAnimationRequest = 0;
            screenPlayLayoutAnimation(layout, work->layoutAnimation);
        }
        screenRunStep(layout, work, statusStep);
        break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, statusEnd); break;
    default: break;
    }
    return 0;
}

} // namespace

bool statusOpen(ScreenLink* link, std::uint8_t background)
{
    // One screen at a time: the work, the portraits and the background are shared by the whole
    // file.
    if (g_status != nullptr)
        return false;
    auto* work = static_cast<StatusWork*>(screenEntryAllocate(link, sizeof(StatusWork), "mainMenu/status"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    work->background = background;
    PC_CHR* player = chrGetPlayer();
    replaceTexture(g_portrait, loadPortrait(player->GetChrId(), ""));
    if (keptView()) {
        PC_CHR_copyFromProgress(g_progress);
        replaceTexture(g_progressPortrait, loadPortrait(g_progress.GetChrId(), "_1"));
    } else {
        releaseTexture(g_progressPortrait);
    }
    work->portraitFull = 1;
    if (const VxMainWork* cards = VxMainGetWork()) {
        // The argument picks the sheet: nonzero takes the battle background, zero the common one.
        // Without card work or a loaded texture the pointer is left unchanged.
        GptTexture* texture = cards->textures[background != 0 ? kVxBattleBackgroundSlot : kVxCommonSheetSlot];
        if (texture != nullptr)
            g_statusBackground = texture;
    }
    work->skillListEnabled = 1;
    menuCursorSet(&work->activeCursor, 0, 0);
    menuCursorSet(&work->passiveCursor, 0, 0);
    // Save first, then override: while the screen is open the flag is 1 if GetOmoi is 0, otherwise
    // 0. statusEnd, or the failure path below, puts the saved value back.
    work->savedOmoiBroken = player->GetOmoiBroken();
    player->SetOmoiBroken(player->GetOmoi() == 0 ? 1 : 0);
    work->view = 0;
    work->shownList = 0;
    buildLists(work);
    // Published before the layout is loaded, so callbacks already find the work.
    g_status = work;
    if (screenLoadLayout(kStatusLayout, kScreenPriorityFull, statusLayoutCallback, work) == nullptr) {
        // statusEnd is not used here, so the flag and portraits are undone by hand. The saved flag
        // is read before the work is handed to screenEntryFailed.
        player->SetOmoiBroken(work->savedOmoiBroken);
        g_status = nullptr;
        releaseTexture(g_portrait);
        releaseTexture(g_progressPortrait);
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

// Null when no screen is open. The pointer ends with the screen, as statusEnd frees the work, so
// fetch it again instead of keeping it.
StatusWork* statusGetWork() { return g_status; }
