/*
 * Runs the configuration part as a task with two nested state machines. The task walks part1 to
 * part7: request and await the background, end the transition, open the "Config" window, pump its
 * input until it is decided, then fade out and release. Inside the window, configWindowProc calls
 * the current step on each input message: openStep builds the child windows, categoryStep works
 * the tabs, listStep works the rows, and closeStep ends the run by returning nonzero. Edits live
 * in the values array and the bindings; an opening copy taken before the first step decides
 * whether leaving asks a question and what discarding brings back.
 */
#include "GameLayer/GameConfig/ConfigPart.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "GameLayer/GameConfig/ConfigList.h"
#include "GameLayer/GameConfig/KeyAssign.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/FrameworkHelpers.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/WaitLimit.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/AnswerCheck.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kArchiveGame = 2;
constexpr int kConfigBgm = 23;
constexpr std::int32_t kPadModeConfig = 2;
constexpr std::int32_t kSoundDecide = 0, kSoundAnswer = 1, kSoundBack = 2;
constexpr std::int32_t kLeaveQuestion = 244, kLeaveSave = 245, kLeaveDiscard = 246, kRestoreQuestion = 237,
                       kRestoreYes = 238, kSystemBack = 5;
// Indexed like dbSetConfig0 to dbSetConfig6: four volumes, the choice row, the gauge row, and the
// cut-in. The last is a record id as the store keeps it, not the ordinal held in the cut-in row.
constexpr std::int32_t kDefaultConfig[7] = {100, 100, 100, 100, 1, 0, 1};

// Set by configPartStart and released by freePart. The task callback reaches its work only through
// this pointer, so one run can exist at a time.
ConfigPartWork* g_part = nullptr;
// Belongs to the "Config" window: allocated when the window is created and freed on its first
// unlink or close message. It is null outside that span, so users of configGetData must check it.
GameConfigData* g_data = nullptr;

// A missing text becomes an empty string, so the answer labels built from it are never null.
const char* configPartMenuText(std::int32_t n)
{
    const char* text = dbGetStrMenu(n);
    return text != nullptr ? text : "";
}

const char* systemText(std::int32_t n)
{
    const char* text = dbGetStrSystem(n);
    return text != nullptr ? text : "";
}

bool pressed(std::uint32_t mask) { return VxPad_IsTriggered(VxPad_Get(0), mask) != 0; }

// ---- values ---------------------------------------------------------------------------------------------

void writeConfigValues(const GameConfigData* data)
{
    const ConfigValue* v = data->values;
    dbSetConfig0(v[kConfigRowMusic].value);
    dbSetConfig1(v[kConfigRowSoundEffects].value);
    dbSetConfig2(v[kConfigRowVoice].value);
    dbSetConfig3(v[kConfigRowMovie].value);
    dbSetConfig4(v[kConfigRowChoice].value);
    dbSetConfig5(v[kConfigRowGauge].value);
    // The row counts unlocked characters while the store keeps record ids, so the ordinal is
    // translated here. An ordinal beyond the unlocked ones is stored as id 1.
    dbSetConfig6(static_cast<std::int32_t>(configCutinId(v[kConfigRowCutin].value)));
}

// Full screen "on" keeps the full-screen mode the window is in (a borderless
// window stays borderless); only a windowed window turns exclusive.
int fullScreenModeFor(std::int32_t on)
{
    if (on == 0)
        return 0;
    const int current = libWinGetFullScreenMode();
    return current != 0 ? current : 1;
}

// Shared by saving and discarding: both first settle the values array, then push all of it out.
// The graphics settings are saved after full screen and resolution have been applied.
void applyAndSave(GameConfigData* data)
{
    writeConfigValues(data);
    configApplyFullScreen(fullScreenModeFor(data->values[kConfigRowFullScreen].value));
    configApplyResolution(data->values[kConfigRowResolution].value);
    configSaveGraphics();
    // A negative device value means that no entry is chosen, so the current selection is left as
    // it is.
    if (data->values[kConfigRowDevice].value >= 0)
        bindEditSelectDevice(data->values[kConfigRowDevice].value);
}

// ---- questions ---------------------------------------------------------------------------------------------

void openQuestion(GameConfigData* data, std::int32_t message, std::initializer_list<std::pair<const char*, std::int32_t>> answers,
                  std::int32_t defaultRow)
{
    // If the window can't be created, answerWindow stays null and the calling step simply carries
    // on next frame without a question.
    data->answerWindow = answerCheckWindowCreate(configPartMenuText(message), -9999.0f, -9999.0f, -9999.0f, -9999.0f, 0, 0);
    if (data->answerWindow == nullptr)
        return;
    for (const auto& [label, value] : answers)
        answerCheckWindowAddSelect(data->answerWindow, label, value);
    answerCheckWindowSetDefault(data->answerWindow, defaultRow);
}

std::int32_t closeStep(GameConfigData* data);

// The open question, one frame: an answer (the cancel button answers "back") is acted on and closes it.
void configAnswerStep(GameConfigData* data)
{
    std::int32_t value = -1;
    // A given answer wins over the cancel button in the same frame; cancel is read only while the
    // poll reports nothing.
    if (!answerCheckWindowPoll(data->answerWindow, &value)) {
        if (!pressed(vxPadCancelMask))
            return;
        value = kConfigAnswerBack;
    }
    switch (value) {
    case kConfigAnswerSave:
        wndPlaySound(kSoundAnswer);
        configSaveValues(data);
        VxApplySoundVolume();
        data->answerWindow = uiWindowClose(data->answerWindow);
        // The window isn't closed here: closeStep runs on the next input message and its nonzero
        // result marks the window as decided.
        data->step = closeStep;
        break;
    case kConfigAnswerDiscard:
        wndPlaySound(kSoundAnswer);
        // Discarding has to write as well, because volumes and the device were already applied
        // while they were being edited.
        configRestoreInitial(data);
        VxApplySoundVolume();
        data->answerWindow = uiWindowClose(data->answerWindow);
        data->step = closeStep;
        break;
    // Unlike the two leave answers this keeps the current step, so the user returns to the list
    // with the defaults loaded.
    case kConfigAnswerRestore:
        wndPlaySound(kSoundAnswer);
        configRestoreDefaults(data);
        data->answerWindow = uiWindowClose(data->answerWindow);
        break;
    // "Back" and any unlisted value only close the question and change no setting.
    default:
        wndPlaySound(kSoundBack);
        data->answerWindow = uiWindowClose(data->answerWindow);
        break;
    }
}

// ---- window steps -------------------------------------------------------------------------------------------

std::int32_t listStep(GameConfigData* data);
std::int32_t categoryStep(GameConfigData* data);

void showCategoryGuide()
{
    keyGuideRequest(0);
    keyGuideRequest(41);
    keyGuideRequest(15);
}

// A click or a drag on a row's value zone; the row it was on (-1 none) and
// whether a key row's binding column was clicked.
std::int32_t pointerEdit(GameConfigData* data, bool* keyColumnClicked)
{
    // Both stay -1 unless configListPointer finds the pointer in the value column, and -1 skips
    // the edit below.
    std::int32_t click = -1, held = -1;
    const std::int32_t row = configListPointer(data, &click, &held);
    if (row < 0 || row == kConfigRowDefault)
        return row;
    // These rows react to the press alone, so holding the button doesn't apply the value again
    // each frame. The remaining rows use the held position and follow a drag.
    const bool clickRow = row >= kConfigRowKeyFirst || row == kConfigRowChoice || row == kConfigRowCutin ||
                          row == kConfigRowResolution || row == kConfigRowFullScreen || row == kConfigRowDevice;
    const std::int32_t position = clickRow ? click : held;
    // configPointerValue returns the row itself only for key rows, otherwise -1. A click on row 12
    // gives 12, which is at least 10, so the flag is set; a click on the choice row edits the
    // value and leaves the flag alone.
    if (position >= 0 && configPointerValue(data, row, position) >= kConfigRowKeyFirst && keyColumnClicked != nullptr)
        *keyColumnClicked = true;
    return row;
}

// Steps the tabs while the list is shown unfocused. Values can already be changed by pointer here,
// but the key prompt can't be opened, since pointerEdit gets no flag to report a binding click.
std::int32_t categoryStep(GameConfigData* data)
{
    keyGuideClearPrefix();
    showCategoryGuide();
    configFollowDevices(data);
    if (configListPointer(data, nullptr, nullptr) >= 0) {
        // An open question takes the frame before any pointer edit, so a click on an answer lying
        // over the list doesn't also change the row beneath.
        if (data->answerWindow != nullptr) {
            configAnswerStep(data);
            return 0;
        }
        pointerEdit(data, nullptr);
    }
    if (data->answerWindow != nullptr) {
        configAnswerStep(data);
        return 0;
    }
    if (pressed(vxPadCancelMask)) {
        wndPlaySound(kSoundBack);
        // With nothing changed the window closes without asking. Otherwise the step stays as it
        // is, and configAnswerStep switches to closeStep once save or discard is chosen.
        if (configChanged(data))
            openQuestion(data, kLeaveQuestion,
                         {{configPartMenuText(kLeaveSave), kConfigAnswerSave},
                          {configPartMenuText(kLeaveDiscard), kConfigAnswerDiscard},
                          {systemText(kSystemBack), kConfigAnswerBack}},
                         1);
        else
            data->step = closeStep;
        return 0;
    }
    // The tab is read on both sides of the input call, so the list is rebuilt only in a frame
    // where the tab really changed.
    const std::int32_t before = configCategoryValue(data->tabWindow);
    wndProcessInput(data->tabWindow, nullptr);
    const std::int32_t category = configCategoryValue(data->tabWindow);
    if (category != before)
        configBuildList(data, category, false);

    const bool click = mouseStateGet().pressed[0] != 0;
    const std::int32_t under = click ? configListPointer(data, nullptr, nullptr) : -1;
    // The tabs have already handled the click, so the clicked tab equals the current one. With tab
    // 1 open, a click on tab 3 makes the category 3, rebuilds the list, and then enters it in the
    // same frame.
    const bool onTab = click && configCategoryClicked(data->tabWindow) == category;
    if (pressed(vxPadDecideMask) || onTab || under >= 0) {
        wndPlaySound(kSoundDecide);
        data->step = listStep;
        // Building with focus selects the first row, so the row under the pointer must be selected
        // afterwards or the click would be lost.
        configBuildList(data, category, true);
        if (under >= 0)
            configListSelect(data, under);
        configShowHelp(data, configListCurrent(data));
    }
    return 0;
}

// Steps the focused list. The order matters: an open prompt or question takes the whole frame,
// then cancel, pointer edits, tab clicks, list input and finally decide.
std::int32_t listStep(GameConfigData* data)
{
    configFollowDevices(data);
    if (data->promptWindow != nullptr) {
        data->promptWasOpen = 1;
        return 0;
    }
    // Runs once, on the first frame after the prompt has gone, because a newly assigned key
    // changes the text of the value column.
    if (data->promptWasOpen != 0) {
        data->promptWasOpen = 0;
        configRefreshValues(data);
    }
    if (data->answerWindow != nullptr) {
        configAnswerStep(data);
        return 0;
    }
    if (pressed(vxPadCancelMask)) {
        // Cancel only gives the focus back to the tabs. Edited values stay pending, and whether to
        // save them is asked when the tabs are cancelled.
        configBuildList(data, data->category, false);
        wndPlaySound(kSoundBack);
        configClearHelp(data);
        keyGuideClearPrefix();
        // Requested here too, because categoryStep first runs on the next input message and the
        // guide would otherwise miss this frame.
        showCategoryGuide();
        data->step = categoryStep;
        return 0;
    }
    // Row and value are noted before the pointer edit, so a change made by mouse is caught by the
    // comparison below just like one made by key.
    const std::int32_t before = configListCurrent(data);
    const std::int32_t valueBefore = before >= 0 && before < kConfigRows ? data->values[before].value : 0;

    bool keyColumnClicked = false;
    const std::int32_t pointed = mouseStateGet().pressed[0] != 0 || mouseStateGet().held[0] != 0
                                     ? pointerEdit(data, &keyColumnClicked)
                                     : -1;
    // The cursor moves to the clicked binding row first, because the prompt below opens for the
    // current row.
    if (keyColumnClicked)
        configListSelect(data, pointed);

    const std::int32_t clickedTab = configCategoryClicked(data->tabWindow);
    // A click on the tab already shown is ignored. Another tab switches the category but keeps the
    // list focused, and the rest of the frame is skipped because the row noted above belongs to
    // the old list.
    if (clickedTab != 0 && clickedTab != data->category) {
        configCategorySelect(data->tabWindow, clickedTab);
        configBuildList(data, clickedTab, true);
        configClearHelp(data);
        return 0;
    }

    // After a binding click the list's own input is skipped, so the same click isn't handled
    // twice.
    const std::int32_t row = keyColumnClicked ? configListCurrent(data) : configListInput(data);
    if (row != before) {
        configShowHelp(data, row);
        keyGuideClearPrefix();
    } else if (row >= 0 && row < kConfigRows && data->values[row].value != valueBefore) {
        // The help text depends on the value as well as the row, so it is renewed even when the
        // cursor hasn't moved.
        configShowHelp(data, row);
    }
    configRequestKeyGuide(row);

    // A click on the selected key row is the list's decide as well; only a
    // click on one of its binding columns opens the prompt.
    MouseState& mouse = mouseStateGet();
    // The flag is shared mouse state, so it is cleared only around the decide test and put back
    // before any return.
    const std::uint8_t clickAsDecide = mouse.clickAsDecide;
    const bool keyRow = row >= kConfigRowKeyFirst && row <= kConfigRowKeyLast;
    if (keyRow)
        mouse.clickAsDecide = 0;
    const bool decide = pressed(vxPadDecideMask) || keyColumnClicked;
    mouse.clickAsDecide = clickAsDecide;
    if (!decide)
        return 0;
    // Decide has an effect on the default entry and the key rows only; other rows change through
    // list input or the pointer.
    if (row == kConfigRowDefault) {
        wndPlaySound(kSoundDecide);
        openQuestion(data, kRestoreQuestion,
                     {{configPartMenuText(kRestoreYes), kConfigAnswerRestore}, {systemText(kSystemBack), kConfigAnswerBack}}, 0);
    } else if (keyRow) {
        wndPlaySound(kSoundDecide);
        configOpenKeyPrompt(data, row);
    }
    return 0;
}

// Runs once, on the first input message or early from configOpenCategory. The list window has to
// exist and the values must be loaded before configBuildList fills in the rows.
std::int32_t openStep(GameConfigData* data)
{
    data->tabWindow = configCreateCategory(data);
    data->helpWindow = configCreateHelp();
    data->listWindow = configCreateList(data);
    configLoadValues(data);
    configBuildList(data, 1, false);
    data->step = categoryStep;
    return 0;
}

// Can run twice for one window, from closeStep and again when the window itself goes. Each pointer
// takes the result of its close call, so the second pass doesn't work on the old pointer.
void closeChildren(GameConfigData* data)
{
    data->answerWindow = uiWindowClose(data->answerWindow);
    data->promptWindow = uiWindowClose(data->promptWindow);
    data->helpWindow = uiWindowClose(data->helpWindow);
    data->titleWindow = uiWindowClose(data->titleWindow);
    data->tabWindow = uiWindowClose(data->tabWindow);
    data->listWindow = uiWindowClose(data->listWindow);
}

// The only step that returns nonzero, which is what makes the window decided and lets part5 move
// on.
std::int32_t closeStep(GameConfigData* data)
{
    closeChildren(data);
    return 1;
}

Wnd* createTitle()
{
    Wnd* title = configCreateWindowOf("ConfigTitle", 5, {26.0f, 15.0f, 150.0f, 45.0f}, nullptr, 0, 1);
    if (title != nullptr)
        wndSetText(title, "Config");
    return title;
}

std::int32_t configWindowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    switch (message) {
    case kWndMsgCreated: {
        wndSetFont(window, 0, 24.0f, 24.0f);
        wndKerningOn(window);
        wndSetClip(window, false);
        wndSetEdging(window, false);
        wndSetShadow(window, false);
        wndSetLetterSpeed(window, 0);
        GameMemory::freeInterface(g_data);
        g_data = static_cast<GameConfigData*>(GameMemory::allocInterface(sizeof(GameConfigData), "GameConfigData"));
        if (g_data == nullptr)
            break;
        std::memset(static_cast<void*>(g_data), 0, sizeof(GameConfigData));
        // Row 0 is a real row, so after the clearing "no row" has to be set to -1 explicitly.
        g_data->helpRow = -1;
        g_data->promptClosing = -1;
        wndSetWork(window, g_data);
        g_data->titleWindow = createTitle();
        // The opening state must be taken before openStep makes any editing possible;
        // configChanged and configRestoreInitial both measure against it.
        configTakeInitial(g_data);
        if (VxPadState* pad = VxPad_Get(0)) {
            // The pad's stick mode is borrowed for the life of the window and handed back when the
            // window closes.
            g_data->padMode = pad->stickMode;
            pad->stickMode = kPadModeConfig;
        }
        g_data->step = openStep;
        break;
    }
    case kWndMsgInput: {
        auto* data = static_cast<GameConfigData*>(wndGetWork(window));
        // A step may replace data->step while running; the result tested here is still that of the
        // step that was called.
        if (data != nullptr && data->step != nullptr && data->step(data) != 0)
            wndSetDecided(window);
        break;
    }
    case kWndMsgUnlinked:
    case kWndMsgClosing: {
        // Both messages come to a closing window: the work goes with the first.
        auto* data = static_cast<GameConfigData*>(wndGetWork(window));
        if (data == nullptr)
            break;
        // The child windows go first, while the data holding their pointers still exists.
        closeChildren(data);
        if (VxPadState* pad = VxPad_Get(0))
            pad->stickMode = data->padMode;
        wndSetWork(window, nullptr);
        if (g_data == data)
            g_data = nullptr;
        GameMemory::freeInterface(data);
        break;
    }
    default:
        break;
    }
    return 0;
}

} // namespace

Wnd* configCreateWindow()
{
    return configCreateWindowOf("Config", 0, {0.0f, 0.0f, 1920.0f, 1080.0f}, configWindowProc);
}

// Jumps straight into a category's list, skipping the tab step. It does nothing without data or
// once closing has begun.
void configOpenCategory(GameConfigData* data, std::int32_t category)
{
    if (data == nullptr || data->step == nullptr || data->step == closeStep)
        return;
    // Before the first input message the child windows don't exist yet, so they are built now. The
    // step that openStep sets is replaced by listStep at the end.
    if (data->step == openStep)
        openStep(data);
    configCategorySelect(data->tabWindow, category);
    configBuildList(data, configCategoryValue(data->tabWindow), true);
    configShowHelp(data, configListCurrent(data));
    data->step = listStep;
}

namespace {

// ---- the part -------------------------------------------------------------------------------------------------

ConfigPartWork* partOf(void* user) { return static_cast<ConfigPartWork*>(user); }

void releaseBackground(ConfigPartWork* w) { vxReleaseBackground(&w->bgTask, &w->bgTexture); }

std::int32_t part7(void* user)
{
    // The background stays until the fade has settled, so it doesn't vanish while still visible.
    if (!partShiftEffectIsSteady())
        return 0;
    releaseBackground(partOf(user));
    return 1;
}

std::int32_t part6(void* user)
{
    partShiftEffectStart(kPartShiftBlack);
    sysStateSet(&partOf(user)->state, part7);
    return 0;
}

std::int32_t part5(void* user)
{
    ConfigPartWork* w = partOf(user);
    if (w->window != nullptr)
        wndProcessInput(w->window, nullptr);
    // A window that couldn't be created counts as finished, so the part goes on to fade out
    // instead of waiting. A decision made by this frame's input is seen in the same frame.
    if (w->window == nullptr || wndIsDecided(w->window)) {
        if (w->window != nullptr)
            w->window = wndDestroy(w->window);
        sysStateSet(&w->state, part6);
    }
    return 0;
}

std::int32_t part4(void* user)
{
    ConfigPartWork* w = partOf(user);
    // The window is created only after the transition has settled, so it takes no input during it.
    if (!partShiftEffectIsSteady())
        return 0;
    w->window = configCreateWindow();
    sysStateSet(&w->state, part5);
    return 0;
}

std::int32_t part3(void* user)
{
    partShiftEffectEnd();
    gamePlayBGM(kConfigBgm);
    sysStateSet(&partOf(user)->state, part4);
    return 0;
}

std::int32_t part2(void* user)
{
    ConfigPartWork* w = partOf(user);
    // A background that failed, or is not ready within the wait limit, is
    // left out: waiting for it would hold the part for ever.
    const bool ready = sysTextureReady(w->bgTexture, false);
    const bool failed = w->bgTexture == nullptr || gptTextureIsFailed(w->bgTexture);
    // The counter rises only while the texture is neither ready nor failed. The frame in which it
    // reaches kWaitLimitFrames falls through and drops the texture.
    if (!ready && !failed && ++w->waitFrames < kWaitLimitFrames)
        return 0;
    if (!ready) {
        diagPrint("configPartMain : background not loaded, left out\n");
        if (w->bgTexture != nullptr)
            gptReleaseTexture(w->bgTexture);
        w->bgTexture = nullptr;
    } else if (w->bgTask == nullptr) {
        // The draw task gets the address of the pointer inside the part's work, so the task must
        // be released before that work is freed.
        w->bgTask = frameworkCreatePassTask("DrawSolidBG", "configDrawBgTask", 0, vxDrawBackgroundTask, &w->bgTexture);
    }
    sysStateSet(&w->state, part3);
    return 0;
}

std::int32_t part1(void* user)
{
    ConfigPartWork* w = partOf(user);
    char path[64];
    // Without a path the texture stays null from the cleared work, which part2 treats as a
    // failure, and the part continues without a background.
    if (dbPathGetDefaultBg(path, sizeof path))
        w->bgTexture = gptCreateTextureLoadTid(kArchiveGame, path, path, 0, 0, 0);
    w->waitFrames = 0;
    sysStateSet(&w->state, part2);
    return 0;
}

// The order gives the numbers reported by configPartState: part1 is 1 and part7 is 7. Keep the
// sequence when adding a state.
constexpr SysStateFn kPartStates[] = {part1, part2, part3, part4, part5, part6, part7};
// Numbered the same way for configStepNumber: open 1, category 2, list 3, close 4.
constexpr ConfigStepFn kSteps[] = {openStep, categoryStep, listStep, closeStep};

// Order matters: destroying the window lets its procedure free the settings data, then the
// background and its task go, and the work they point into is freed last.
void freePart()
{
    if (g_part == nullptr)
        return;
    if (g_part->window != nullptr)
        g_part->window = wndDestroy(g_part->window);
    releaseBackground(g_part);
    GameMemory::freeInterface(g_part);
    g_part = nullptr;
}

} // namespace

// ---- values ------------------------------------------------------------------------------------------------------

void configTakeInitial(GameConfigData* data)
{
    if (data == nullptr)
        return;
    configLoadValues(data);
    std::fill(std::begin(data->initial), std::end(data->initial), 0);
    for (int row = 0; row < kConfigSettingRows; ++row)
        data->initial[row] = data->values[row].value;
    // A device's place in the list can change when devices are rebuilt, so its identifier is kept
    // as text to find the opening device again.
    std::snprintf(data->initialDevice, sizeof data->initialDevice, "%s",
                  bindEditDeviceIdentifier(data->values[kConfigRowDevice].value));
    bindEditClearCapture();
    bindEditSnapshot();
}

bool configChanged(const GameConfigData* data)
{
    if (data == nullptr)
        return false;
    for (int row = 0; row < kConfigSettingRows; ++row)
        if (data->values[row].value != data->initial[row])
            return true;
    return bindEditChanged();
}

// Writes just the four volumes to the database and makes them audible at once, leaving the other
// pending edits unwritten.
void configApplyVolumes(const GameConfigData* data)
{
    if (data == nullptr)
        return;
    dbSetConfig0(data->values[kConfigRowMusic].value);
    dbSetConfig1(data->values[kConfigRowSoundEffects].value);
    dbSetConfig2(data->values[kConfigRowVoice].value);
    dbSetConfig3(data->values[kConfigRowMovie].value);
    VxApplySoundVolume();
}

void configSaveValues(GameConfigData* data)
{
    if (data == nullptr)
        return;
    applyAndSave(data);
    bindEditSave();
}

void configRestoreInitial(GameConfigData* data)
{
    if (data == nullptr)
        return;
    for (int row = 0; row < kConfigSettingRows; ++row)
        if (row != kConfigRowDevice || data->initial[row] >= 0)
            data->values[row].value = data->initial[row];
    applyAndSave(data);
    bindEditRestore();
    bindEditSave();
}

// Works through the store: the defaults are written there and the values are then reloaded from
// it. The opening copy is untouched, so leaving afterwards still asks if the defaults differ from
// it, and discarding brings the opening settings back.
void configRestoreDefaults(GameConfigData* data)
{
    dbSetConfig0(kDefaultConfig[0]);
    dbSetConfig1(kDefaultConfig[1]);
    dbSetConfig2(kDefaultConfig[2]);
    dbSetConfig3(kDefaultConfig[3]);
    dbSetConfig4(kDefaultConfig[4]);
    dbSetConfig5(kDefaultConfig[5]);
    dbSetConfig6(kDefaultConfig[6]);
    bindEditResetAll();
    configResetWindowMode();
    configLoadValues(data);
    configRefreshValues(data);
}

// ---- the part ----------------------------------------------------------------------------------------------------

bool configPartStart()
{
    if (g_part != nullptr && g_part->task != nullptr)
        return false; // one run at a time: its task owns the work
    // Clears work left behind without a task before new work is allocated.
    freePart();
    g_part = static_cast<ConfigPartWork*>(GameMemory::allocInterface(sizeof(ConfigPartWork), "memConfigPartData"));
    if (g_part == nullptr)
        return false;
    // The cleared work must be in g_part before the task is created, because the callback finds it
    // there. Clearing also leaves task null, so a missing manager and a failed creation end in the
    // same check below.
    std::memset(static_cast<void*>(g_part), 0, sizeof(ConfigPartWork));
    if (TaskRoots::manager != nullptr)
        g_part->task =
            TaskRoots::manager->createTask(TaskRoots::work, 0, "configPartMain", 0, 0, configPartCallback, g_part);
    if (g_part->task == nullptr) {
        freePart();
        return false;
    }
    return true;
}

bool configPartEntry(std::int32_t, void*) { return configPartStart(); }

std::int32_t configPartCallback(TaskManager*, std::int32_t phase, Task*)
{
    ConfigPartWork* w = g_part;
    switch (phase) {
    case kTaskPhaseCreate:
        if (w != nullptr) {
            sysStateTouchBegin(&w->state);
            sysStateSet(&w->state, part1);
        }
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (w != nullptr)
            sysStateTouchEnd(&w->state);
        freePart();
        partReturn();
        return kTaskResultContinue;
    default:
        break;
    }
    // Every other phase runs one frame of the current state; without work the task ends itself.
    return w != nullptr ? sysStateRunPartFrame(&w->state, w) : kTaskResultEnd;
}

ConfigPartWork* configPartGetWork() { return g_part; }

// Returns 1 to 7 for the running state, and 0 when there is no part or its state isn't in the
// table.
std::int32_t configPartState()
{
    if (g_part == nullptr)
        return 0;
    for (std::size_t i = 0; i < std::size(kPartStates); ++i)
        if (g_part->state.state == kPartStates[i])
            return static_cast<std::int32_t>(i + 1);
    return 0;
}

GameConfigData* configGetData() { return g_data; }

std::int32_t configStepNumber()
{
    if (g_data == nullptr)
        return 0;
    for (std::size_t i = 0; i < std::size(kSteps); ++i)
        if (g_data->step == kSteps[i])
            return static_cast<std::int32_t>(i + 1);
    return 0;
}
