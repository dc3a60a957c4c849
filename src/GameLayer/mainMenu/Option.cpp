/*
 * Edits a copy of the settings across three tabs and settles them when the player leaves.
 * optionOnBuilt reads the current values into initial and copies them to edited; the list state
 * changes edited, and the closing questions either apply it or put initial back. Volume edits, the
 * selected device and new key assignments take hold at once, so discarding must undo them. Key
 * assignment is a second state machine, held in g_keyState and run inside the kOptionKeyAssign
 * state. Node callbacks paint from g_option, which is set when the work is created and cleared
 * before it is freed.
 */
#include "GameLayer/mainMenu/Option.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/ctrl/Controller.h"
#include "ApplicationLayer/Win32/LibWin.h"
#include "GameLayer/GameConfig/KeyAssign.h"
#include "GameLayer/adv/AdvInfoWindow.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/front/Title.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/system/VxMessageBox.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/Wnd.h"

namespace {

constexpr const char* kOptionLayout = "option2.CL3";
constexpr const char* kWorkLabel = "mainMenu/option";
constexpr const char* kOptionBattleBackground = "/vorlanth/Texture/battle_BG.tid";
constexpr const char* kOptionCommonBackground = "/vorlanth/Texture/common.tid";
constexpr const char* kKeyPrompt =
    "Press the key / button / axis\nyou wish to assign to this action\nor Right Mouse Button to cancel.";
constexpr const char* kConflictQuestion = "%s is already assigned.\nAre you sure want to continue?";
constexpr const char* kDefaultsQuestion = "Return all settings to default?";
constexpr std::int32_t kOptionSaveQuestionText = 127;
constexpr std::int32_t kOptionDiscardQuestionText = 128;
// Indexed by the flat row number that edited also uses: 0 to 7 sound and game, 8 and 9 video, 10
// device.
constexpr std::int32_t kRowHelpTexts[kOptionRows] = {119, 122, 120, 121, 123, 124, 125, 126, 871, 872, 873};
// Values for rows 0 to 7. Rows 1 to 3 are volumes in percent; in rows 4 to 7 a 1 means ON, so just
// row 7 starts switched on.
constexpr std::uint8_t kDefaults[8] = {0, 80, 60, 60, 0, 0, 0, 1};
constexpr std::int32_t kDefaultResolution = 4; // 1280 x 720
constexpr std::int32_t kPromptPollFrame = 30;
constexpr std::int32_t kKeyRowsShown = 6;
constexpr std::int32_t kStaminaVoiceParam = 231, kHeartVoiceParam = 232;
constexpr std::int32_t kVoicePlaceStamina = 5, kVoicePlaceHeart = 4, kVoicePlacePlain = 3;
constexpr std::uint32_t kOptionMaskLeft = 4, kOptionMaskRight = 8, kMaskTabLeft = 0x100, kMaskTabRight = 0x200,
                        kMaskDefaults = 0x4000;
constexpr std::int32_t kOptionSoundDecide = 1, kOptionSoundCursor = 2;
constexpr std::int32_t kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2;

struct TabRows {
    std::int32_t first, count;
    const char* part;
};
// Cuts the flat row numbers into one range per tab, in screen order. Sound and game stands last,
// so lastTab can leave it out simply by returning a lower number.
constexpr TabRows kTabs[3] = {{8, 2, "Video"}, {10, 1, "Device"}, {0, 8, "sound/Game"}};

struct NamedRow {
    const char* name;
    std::int32_t row;
};
// Ties the layout's node names to rows; both the callback registration and rowOfNode go through
// it.
constexpr NamedRow kOptionNodes[] = {{"VoiceSwitch", 0}, {"VOICE", 1},      {"BGM", 2},        {"SE", 3},
                                     {"ikusei_SKIP", 4}, {"GRID", 5},       {"skill_SKIP", 6}, {"Pskill_ON/OFF", 7}};

OptionWork* g_option = nullptr;
GptTexture* g_optionBackground = nullptr;
// The key assignment: its sub-state, the frames in it, the prompt window
// and the name of the captured input.
std::int32_t g_keyState = kOptionKeyStart;
std::int32_t g_keyFrames = -1; // 0 on a sub-state's first frame
Wnd* g_prompt = nullptr;
char g_captured[256] = {};

const VxPadState* optionPad() { return VxPad_Get(0); }
const MouseState& pointer() { return mouseStateGet(); }
bool pressedIn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    return pointer().pressed[kMouseLeft] != 0 && mouseInRect(x, y, w, h);
}
// Accepts key repeat as well as the first press, so holding left or right keeps a gauge moving.
bool optionKeyDown(std::uint32_t mask) { return VxPad_IsTriggered(optionPad(), mask) != 0 || VxPad_IsRepeat(optionPad(), mask) != 0; }

// In this screen top holds the first row of the tab and not a scroll position: top 8 with row 1 is
// row 9, the second video row.
std::int32_t currentRow(const OptionWork* work) { return work->cursor.top + work->cursor.row; }
std::int32_t keyRow(const OptionWork* work) { return work->keyCursor.top + work->keyCursor.row; }

// ---- devices: value 0 is the first game controller's entry, 1 the keyboard and mouse's ----------------

std::int32_t deviceEntry(std::int32_t value)
{
    // Takes the first entry of the wanted kind, so of two controllers the one with the lower index
    // is used. The result is -1 when no entry matches.
    for (std::int32_t i = 0; i < bindEditDeviceCount(); ++i)
        if (bindEditDeviceIsController(i) == (value == 0))
            return i;
    return -1;
}

std::uint8_t currentDeviceValue() { return bindEditDeviceIsController(bindEditCurrentDeviceIndex()) ? 0 : 1; }

bool singleDevice() { return bindEditDeviceCount() <= 1; }

// keyNames is a cache that rightItemCallback paints from. It must be rebuilt after a reset of the
// bindings or a change of device, or the list would show old names.
void refreshKeyNames(OptionWork* work)
{
    for (std::int32_t row = 0; row < kOptionKeyRows; ++row)
        for (std::int32_t column = 0; column < 2; ++column)
            bindEditBindingName(kKeySettingsRowFirst + row, column, work->keyNames[column][row], kOptionKeyNameSize);
}

// ---- values ------------------------------------------------------------------------------------------

// The value cursor's position for a row's value.
std::int32_t valuePosition(std::int32_t row, std::int32_t value)
{
    // Volumes move in steps of 20, so 60 is position 3 on a scale of 0 to 5.
    if (row >= 1 && row <= 3)
        return value / 20;
    // The switches list ON first: value 1 is position 0 and value 0 is position 1.
    if (row >= 4 && row <= 7)
        return value == 1 ? 0 : 1;
    return value;
}

void setValueCursor(OptionWork* work)
{
    const std::int32_t row = currentRow(work);
    // The cursor has one meaning per row, so it must be set again whenever the current row
    // changes.
    menuCursorSet(&work->valueCursor, 0, valuePosition(row, work->edited[row]));
}

void playVoiceLine()
{
    const PC_CHR* player = chrGetPlayer();
    // With no player character there is nobody whose voice could be played as a sample.
    if (player == nullptr)
        return;
    std::int32_t place = kVoicePlacePlain;
    // Stamina is tested first, so a player who reaches both limits gets the stamina line.
    if (player->GetStamina() >= paramGetFloat(kStaminaVoiceParam))
        place = kVoicePlaceStamina;
    else if (player->GetHeart() >= paramGetFloat(kHeartVoiceParam))
        place = kVoicePlaceHeart;
    voiceUsePlacePick(player->GetChrId(), place);
}

// A volume heard at once: the option byte (and for the music its volume).
void applyVolume(std::int32_t row, std::int32_t value)
{
    // The option byte is written first because the music volume below is read back from it. This
    // is a live change, which stepDiscard later undoes from initial.
    progSetOption(row, value);
    if (row == kOptionRowVoice)
        playVoiceLine();
    if (row == kOptionRowMusic)
        sndSetBgmVolume(static_cast<float>(progGetOption(kOptionRowMusic)) / 100.0f);
}

// One step of a value over `count` positions from `first` on, wrapping.
std::int32_t wrapStep(std::int32_t value, std::int32_t step, std::int32_t first, std::int32_t count)
{
    // Adding count before the second remainder keeps a step below zero in range: value 0, step -1
    // and count 3 give (-1 + 3) % 3 = 2.
    return first + ((value - first + step) % count + count) % count;
}

// The pad's left and right over the positions (menuCursorMove plays the
// cursor sound on a key) and a press on one of the two arrows.
std::int32_t stepByPadAndArrows(std::int32_t value, std::int32_t first, std::int32_t count, std::int32_t leftX,
                                std::int32_t rightX, std::int32_t y, std::int32_t w, std::int32_t h)
{
    // The cursor works from zero, so a range that starts higher is shifted down and back: with
    // first 2, value 4 becomes row 2.
    MenuCursor positions{0, value - first};
    menuCursorMove(&positions, count, count, kMenuCursorHorizontal | kMenuCursorLeftRightSteps, optionPad());
    value = first + std::clamp(positions.row, 0, count - 1);
    // The two arrows differ just in x and direction. A click on them wraps around the ends through
    // wrapStep.
    for (const auto& [x, step] : {std::pair{leftX, -1}, std::pair{rightX, 1}})
        if (pressedIn(x, y, w, h)) {
            value = wrapStep(value, step, first, count);
            systemSoundPlay(kOptionSoundCursor);
        }
    return value;
}

void editGauge(OptionWork* work, std::int32_t row)
{
    // The level is the volume in steps of 20, so 80 is level 4.
    const std::int32_t level = work->edited[row] / 20;
    std::int32_t next = level;
    const std::int32_t y = kOptionGaugeY[row];
    // Keys and arrows stop at 0 and 5 instead of wrapping, so one press too many cannot jump from
    // silent to full volume.
    if (optionKeyDown(kOptionMaskLeft) || pressedIn(kOptionGaugeLeftX, y, kOptionGaugeWidth, kOptionGaugeHeight))
        next = std::max(level - 1, 0);
    if (optionKeyDown(kOptionMaskRight) || pressedIn(kOptionGaugeRightX, y, kOptionGaugeWidth, kOptionGaugeHeight))
        next = std::min(level + 1, 5);
    // A click on a segment sets its level directly and overrides the arrows. Segments start at 1,
    // so silence is reached through the left key or arrow.
    for (std::int32_t i = 1; i <= 5; ++i)
        if (pressedIn(kOptionGaugeSegmentX + kOptionGaugeStep * (i - 1), y, kOptionGaugeWidth, kOptionGaugeHeight))
            next = i;
    // Leaving early when nothing moved keeps the cursor sound and the voice sample from playing on
    // every step.
    if (next == level)
        return;
    systemSoundPlay(kOptionSoundCursor);
    work->edited[row] = static_cast<std::uint8_t>(next * 20);
    work->valueCursor.row = next;
    applyVolume(row, work->edited[row]);
}

void editChoice(OptionWork* work, std::int32_t row)
{
    // Remembered so that a move by pad and one by mouse are both noticed in the single comparison
    // below.
    const std::int32_t before = work->valueCursor.top + work->valueCursor.row;
    menuCursorMove(&work->valueCursor, 2, 2, kMenuCursorHorizontal | kMenuCursorLeftRightSteps, optionPad());
    for (std::int32_t i = 0; i < 2; ++i)
        if (pressedIn(kOptionChoiceX + kOptionChoiceStep * i, kOptionChoiceY[row], kOptionChoiceWidth,
                      kOptionChoiceHeight) &&
            i != work->valueCursor.row) {
            menuCursorSet(&work->valueCursor, 0, i);
            systemSoundPlay(kOptionSoundCursor);
        }
    const std::int32_t position = work->valueCursor.top + work->valueCursor.row;
    if (position == before)
        return;
    // The inverse of valuePosition: for the switches position 0 stores 1 and position 1 stores 0,
    // while the language row stores the position itself.
    work->edited[row] = static_cast<std::uint8_t>(row == kOptionRowVoiceLanguage ? position : (position == 0 ? 1 : 0));
}

// Returns the next state.
std::uint32_t editDevice(OptionWork* work)
{
    std::int32_t value = work->edited[kOptionRowDevice];
    // With at most one device there is nothing to switch between, and the value is held at 1, the
    // keyboard and mouse.
    if (singleDevice()) {
        value = 1;
    } else {
        value = stepByPadAndArrows(value, 0, 2, 918, 1554, kOptionDeviceY, 30, 33);
    }
    work->edited[kOptionRowDevice] = static_cast<std::uint8_t>(value);
    work->valueCursor.row = value;
    bindEditSelectDevice(deviceEntry(value));
    if (value == work->previousDevice)
        refreshKeyNames(work);
    work->previousDevice = value;
    // The decide button or a click inside the key table leads on to key assignment. This is the
    // one row whose editing can change the screen's state.
    if (VxPad_IsTriggered(optionPad(), vxPadDecideMask) != 0 ||
        (pointer().clicked[kMouseLeft] != 0 && mouseInRect(124, 402, 1712, 583))) {
        systemSoundPlay(kOptionSoundDecide);
        return kOptionKeyAssign;
    }
    return kOptionList;
}

std::uint32_t editRow(OptionWork* work)
{
    const std::int32_t row = currentRow(work);
    switch (row) {
    case 1:
    case 2:
    case 3: editGauge(work, row); break;
    case 0:
    case 4:
    case 5:
    case 6:
    case 7: editChoice(work, row); break;
    case kOptionRowResolution: {
        const std::int32_t first = configResolutionFirst();
        // The stored index may lie below the first resolution on offer, so it is brought into
        // range before the step is worked out.
        const std::int32_t value = std::clamp<std::int32_t>(work->edited[row], first, kConfigResolutionLast);
        // Both ends count, hence the + 1: a range from 2 to 4 has three positions.
        work->edited[row] = static_cast<std::uint8_t>(stepByPadAndArrows(
            value, first, kConfigResolutionLast - first + 1, 920, 1554, kOptionResolutionY, 30, 35));
        work->valueCursor.row = work->edited[row];
        break;
    }
    case kOptionRowWindowMode:
        work->edited[row] =
            static_cast<std::uint8_t>(stepByPadAndArrows(work->edited[row], 0, 3, 920, 1554, kOptionWindowModeY, 30, 35));
        work->valueCursor.row = work->edited[row];
        break;
    case kOptionRowDevice: return editDevice(work);
    default: break;
    }
    return kOptionList;
}

// ---- tabs ----------------------------------------------------------------------------------------------

std::int32_t lastTab() { return titleOpenedOptions() ? kOptionTabDevice : kOptionTabSoundGame; }

void chooseTab(OptionWork* work, std::int32_t tab)
{
    work->tab = tab;
    // The tab's first row becomes the cursor's top. This must precede setValueCursor, which reads
    // the current row to know which value to show.
    menuCursorSet(&work->cursor, kTabs[tab].first, 0);
    setValueCursor(work);
    systemSoundPlay(kOptionSoundCursor);
    // everyFrame picks this up and plays the tab's animation once the layout is free for it.
    work->tabChanged = 1;
}

void changeTab(OptionWork* work)
{
    const std::int32_t last = lastTab();
    if (VxPad_IsTriggered(optionPad(), kMaskTabLeft) != 0 ||
        pressedIn(kOptionTabLeftArrowX, kOptionTabArrowY, kOptionTabArrowWidth, kOptionTabArrowHeight)) {
        // Wraps from the first tab to the last one allowed, which is the device tab when the title
        // opened the screen.
        chooseTab(work, work->tab == 0 ? last : work->tab - 1);
        return;
    }
    if (VxPad_IsTriggered(optionPad(), kMaskTabRight) != 0 ||
        pressedIn(kOptionTabRightArrowX, kOptionTabArrowY, kOptionTabArrowWidth, kOptionTabArrowHeight)) {
        chooseTab(work, work->tab >= last ? 0 : work->tab + 1);
        return;
    }
    // Stops at the last allowed tab, so a tab that is left out cannot be reached by clicking it
    // either.
    for (std::int32_t i = 0; i <= last; ++i)
        if (pressedIn(kOptionTabX + kOptionTabWidth * i, kOptionTabY, kOptionTabWidth, kOptionTabHeight) &&
            i != work->tab) {
            chooseTab(work, i);
            return;
        }
}

void moveRowCursor(OptionWork* work)
{
    const TabRows& tab = kTabs[work->tab];
    // A zero-based copy is moved because the real cursor's top carries the tab's first row, which
    // the cursor helpers would take for a scroll position.
    MenuCursor rows{0, work->cursor.row};
    if (work->tab == kOptionTabSoundGame) {
        menuCursorMove(&rows, 8, 8, 0x114, optionPad());
        mouseListHitTest(324, 279, 1336, 71, 8, 90, &rows, 8, 0, kOptionSoundCursor);
    } else if (work->tab == kOptionTabVideo) {
        menuCursorMove(&rows, 2, 2, 0x114, optionPad());
        mouseListHitTest(324, 292, 1336, 71, 2, 116, &rows, 2, 0, kOptionSoundCursor);
    } else {
        rows.row = 0;
    }
    // Puts the tab's first row back as top. The clamp keeps the row inside the tab: video has two
    // rows, so its rows are 0 and 1.
    menuCursorSet(&work->cursor, tab.first, std::clamp(rows.top + rows.row, 0, tab.count - 1));
}

void fillKeyLists(OptionWork* work)
{
    for (TiListControl* list : {work->leftList, work->rightList}) {
        if (list == nullptr)
            continue;
        tiListClear(list);
        // Both lists get the same rows in the same order, each item being one byte with the row
        // number, which optionItemRow reads back.
        for (std::int32_t row = 0; row < kOptionKeyRows; ++row)
            if (auto* data = static_cast<std::uint8_t*>(tiListAddItem(list, row, -1, -1)))
                *data = static_cast<std::uint8_t>(row);
    }
}

std::uint32_t optionStepList(OptionWork* work)
{
    const std::int32_t before = currentRow(work);
    moveRowCursor(work);
    // Asks for the defaults before any tab change or edit, so no value changes in the step that
    // leads to the question.
    if (VxPad_IsTriggered(optionPad(), kMaskDefaults) != 0 || pointer().pressed[kMouseMiddle] != 0) {
        work->savedRow = currentRow(work);
        return kOptionDefaults;
    }
    // previousRow is negative on the first step after the layout was built. The value cursor must
    // match the row before editRow reads it as that row's position.
    if (currentRow(work) != before || work->previousRow < 0)
        setValueCursor(work);
    // Comes before editRow, so after a switch the first row of the new tab is the one edited in
    // this step.
    changeTab(work);
    std::uint32_t next = editRow(work);
    // Cancel counts only if the edit did not already lead to key assignment.
    if (next == kOptionList && menuCursorCancelPressed(optionPad(), 0, true))
        next = kOptionLeaving;
    // The key lists are filled again when the row changes, a tab switch included.
    if (currentRow(work) != work->previousRow)
        fillKeyLists(work);
    work->previousRow = currentRow(work);
    return next;
}

// ---- key assignment --------------------------------------------------------------------------------------

void setKeyState(std::int32_t state)
{
    // Set to -1 because stepKeys counts up before it looks at the state, which gives the new
    // sub-state a frame 0. Setting the same state again lets the count run on.
    if (state != g_keyState)
        g_keyFrames = -1;
    g_keyState = state;
}

void closePrompt()
{
    // May be called with no prompt open, as happens when the screen ends outside key assignment.
    if (g_prompt != nullptr)
        g_prompt = wndDestroy(g_prompt);
}

void chooseKey(OptionWork* work)
{
    menuCursorMove(&work->keyCursor, kKeyRowsShown, kOptionKeyRows, 0x114, optionPad());
    // Left and right lists are two halves of the same rows, so both hit tests move the one key
    // cursor.
    mouseListHitTest(169, 475, 600, 62, kKeyRowsShown, 84, &work->keyCursor, kOptionKeyRows, 0, kOptionSoundCursor);
    mouseListHitTest(913, 475, 852, 62, kKeyRowsShown, 84, &work->keyCursor, kOptionKeyRows, 0, kOptionSoundCursor);
    mouseListScroll(795, 470, 27, 452, static_cast<float>(kKeyRowsShown) / kOptionKeyRows, kOptionKeyRows,
                    work->keyCursor.top, &work->keyCursor, kKeyRowsShown, false);
    // Each key row remembers which of its two columns is selected. That choice is loaded after the
    // row has moved, changed on the cursor and stored again below.
    menuCursorSet(&work->columnCursor, 0, work->column[keyRow(work)]);
    menuCursorMove(&work->columnCursor, 2, 2, kMenuCursorHorizontal | kMenuCursorLeftRightSteps, optionPad());
    bool clickedColumn = false;
    if (pointer().clicked[kMouseLeft] != 0)
        for (std::int32_t k = 0; k < kKeyRowsShown && !clickedColumn; ++k)
            for (std::int32_t c = 0; c < 2; ++c)
                if (mouseInRect(kOptionKeyColumnX + kOptionKeyColumnWidth * c, kOptionKeyColumnY + kOptionKeyColumnStep * k,
                                kOptionKeyColumnWidth, kOptionKeyColumnHeight)) {
                    // Moves the cursor to the clicked row first, so the store below and the
                    // capture that follows both apply to that row and column.
                    work->keyCursor.row = k;
                    menuCursorSet(&work->columnCursor, 0, c);
                    clickedColumn = true;
                    break;
                }
    work->column[keyRow(work)] = static_cast<std::uint8_t>(work->columnCursor.top + work->columnCursor.row);
    if (VxPad_IsTriggered(optionPad(), vxPadDecideMask) != 0 || clickedColumn) {
        bindEditBeginCapture();
        setKeyState(kOptionKeyPrompt);
        return;
    }
    // Reached only when no capture was started in this step, so a decide press wins over cancel.
    if (menuCursorCancelPressed(optionPad(), 0, true))
        setKeyState(kOptionKeyEnd);
}

void promptKey()
{
    // Created on the first step of the prompt state and closed on both ways out of it.
    if (g_prompt == nullptr)
        g_prompt = advCreateTextWindow(kKeyPrompt, 0.0f, 0.0f);
    // Tested ahead of the waiting time below, so cancelling works from the first frame.
    if (pointer().pressed[kMouseRight] != 0) {
        closePrompt();
        setKeyState(kOptionKeyChoose);
        return;
    }
    // The prompt ignores input for its first 30 frames.
    if (g_keyFrames < kPromptPollFrame || !bindEditPollCapture())
        return;
    // The name is fetched before the state changes, because the conflict question and assignKey
    // both use it.
    bindEditDescribeCaptured(g_captured, sizeof g_captured);
    closePrompt();
    // An input that already has a function goes to the question first; a free one is assigned in
    // the next step.
    setKeyState(bindEditIsAssigned() ? kOptionKeyConflict : kOptionKeyAssignNow);
}

void assignKey(OptionWork* work)
{
    // Makes optionAnyChange report a change, so leaving leads to the save question even if no
    // option value differs.
    work->bindingsChanged = 1;
    const std::int32_t row = keyRow(work);
    const std::int32_t column = work->column[row];
    // Names are cut to the list's 127 characters.
    std::memcpy(work->keyNames[column][row], g_captured, kOptionKeyNameSize - 1);
    // The copy takes a fixed number of bytes, so a longer name would arrive without its
    // terminator.
    work->keyNames[column][row][kOptionKeyNameSize - 1] = '\0';
    // This changes the bindings in use right away; saving writes them and discarding loads the
    // saved ones again.
    AssignKey(row, column);
    setKeyState(kOptionKeyChoose);
}

std::uint32_t stepKeys(OptionWork* work)
{
    // Counted before the switch so that a new sub-state sees 0, and stopped at the largest value
    // so that the signed counter cannot overflow.
    if (g_keyFrames < 0x7FFFFFFF)
        ++g_keyFrames;
    switch (g_keyState) {
    // Spends one step on putting both cursors at the top; choosing starts with the next one.
    case kOptionKeyStart:
        menuCursorSet(&work->keyCursor, 0, 0);
        menuCursorSet(&work->columnCursor, 0, 0);
        setKeyState(kOptionKeyChoose);
        break;
    case kOptionKeyChoose: chooseKey(work); break;
    case kOptionKeyPrompt: promptKey(); break;
    case kOptionKeyConflict:
        // The box is opened on frame 0 and its answer is read from the next frame on.
        if (g_keyFrames == 0) {
            VxMessageBoxOpen(kVxMessageBoxYesNo, kConflictQuestion, g_captured);
            VxMessageBoxSetDefault(3);
            break;
        }
        // An answer of 1 assigns the key, a negative one returns to choosing, and 0 means the box
        // is still open.
        if (const std::int32_t answer = screenBoxAnswer(); answer == 1)
            assignKey(work);
        else if (answer < 0)
            setKeyState(kOptionKeyChoose);
        break;
    case kOptionKeyAssignNow: assignKey(work); break;
    // Returns the sub-state to the start, so the next visit begins at the first key. An unknown
    // sub-state ends the same way.
    case kOptionKeyEnd:
    default:
        menuCursorSet(&work->keyCursor, 0, 0);
        menuCursorSet(&work->columnCursor, 0, 0);
        setKeyState(kOptionKeyStart);
        return kOptionList;
    }
    return kOptionKeyAssign;
}

// ---- questions ----------------------------------------------------------------------------------------------

std::uint32_t stepDefaults(OptionWork* work)
{
    if (work->frames == 0) {
        VxMessageBoxOpen(kVxMessageBoxYesNo, "%s", kDefaultsQuestion);
        VxMessageBoxSetDefault(3);
        return kOptionDefaults;
    }
    const std::int32_t answer = screenBoxAnswer();
    // Zero means not answered yet, so the state is kept.
    if (answer == 0)
        return kOptionDefaults;
    if (answer == 1) {
        // Fills the eight option rows of edited and nothing else: unlike a gauge edit, the option
        // bytes do not follow until the player saves.
        std::copy(std::begin(kDefaults), std::end(kDefaults), work->edited);
        // The default is held to what is on offer: if the first usable entry is 5, the default 4
        // becomes 5.
        work->edited[kOptionRowResolution] = static_cast<std::uint8_t>(
            std::clamp(kDefaultResolution, configResolutionFirst(), kConfigResolutionLast));
        work->edited[kOptionRowWindowMode] = 0;
        // The device row is not reset but set to the kind of device selected at the moment.
        work->edited[kOptionRowDevice] = currentDeviceValue();
        bindEditResetAll();
        bindEditSelectDevice(deviceEntry(work->edited[kOptionRowDevice]));
        // Comes after the reset and the device selection, so the names read are the new bindings
        // of that device.
        refreshKeyNames(work);
        setValueCursor(work);
        work->bindingsChanged = 1;
    }
    return kOptionList;
}

bool optionAnyChange(const OptionWork* work)
{
    // Values are compared with what they were on opening, so one changed and changed back counts
    // as no change. The bindings mark stays set until the layout is built again.
    return work->bindingsChanged != 0 || std::memcmp(work->edited, work->initial, kOptionRows) != 0;
}

void applyWindow(std::int32_t mode, std::int32_t resolution)
{
    if (mode == 1) {
        // Exclusive full screen keeps the window's size: the resolution
        // chosen does not apply in this mode.
        configApplyFullScreen(1);
        return;
    }
    // Reached by the other window modes, which do take the chosen resolution.
    configApplyFullScreen(mode);
    configApplyResolution(resolution);
}

std::uint32_t optionStepSave(OptionWork* work)
{
    if (work->frames == 0) {
        screenAsk(kOptionSaveQuestionText);
        return kOptionSaveQuestion;
    }
    const std::int32_t answer = screenBoxAnswer();
    if (answer == 0)
        return kOptionSaveQuestion;
    if (answer < 0) {
        // The second question is opened here, which is why stepDiscard has no first-frame branch
        // and goes straight to the answer.
        screenAsk(kOptionDiscardQuestionText);
        return kOptionDiscardQuestion;
    }
    // Just rows 0 to 7 are option bytes; the video rows go to the window and the device row
    // belongs to the bindings.
    for (std::int32_t i = 0; i < 8; ++i)
        progSetOption(i, work->edited[i]);
    work->resolutionIndex = work->edited[kOptionRowResolution];
    work->fullScreenMode = work->edited[kOptionRowWindowMode];
    applyWindow(work->fullScreenMode, work->resolutionIndex);
    libWinSaveGraphicsIni();
    bindEditSave();
    sndReloadCueSheets();
    return kOptionClosing;
}

std::uint32_t stepDiscard(OptionWork* work)
{
    const std::int32_t answer = screenBoxAnswer();
    if (answer == 0)
        return kOptionDiscardQuestion;
    // Refusing to discard leads back to the list with the edits kept.
    if (answer < 0)
        return kOptionList;
    // Needed although nothing was saved, because volume edits wrote their option bytes as they
    // were made.
    for (std::int32_t i = 0; i < 8; ++i)
        progSetOption(i, work->initial[i]);
    work->resolutionIndex = work->initial[kOptionRowResolution];
    work->fullScreenMode = work->initial[kOptionRowWindowMode];
    // Loads the bindings again in place of the assignments made on this screen.
    ksControllerLoadBindings();
    return kOptionClosing;
}

bool optionStep(OptionWork* work)
{
    std::uint32_t next = 0; // every case below sets it
    switch (work->state) {
    case kOptionList: next = optionStepList(work); break;
    case kOptionKeyAssign: next = stepKeys(work); break;
    case kOptionDefaults: next = stepDefaults(work); break;
    // A state of a single step that decides whether there is anything to ask about.
    case kOptionLeaving: next = optionAnyChange(work) ? kOptionSaveQuestion : kOptionClosing; break;
    case kOptionSaveQuestion: next = optionStepSave(work); break;
    case kOptionDiscardQuestion: next = stepDiscard(work); break;
    case kOptionClosing:
    default:
        fadeOutScreen(2, 0.0f, 0.0f, 0.0f);
        // By now the option bytes hold either the saved or the restored values, so the volumes
        // heard are brought in line with them in both cases.
        progApplySoundVolumes();
        return false;
    }
    screenStepStore(work->state, work->frames, next);
    return true;
}

// ---- node callbacks ----------------------------------------------------------------------------------------

std::int32_t rowOfNode(const TiPart* part)
{
    for (const NamedRow& node : kOptionNodes)
        if (tiPartNameIs(part, node.name))
            return node.row;
    if (tiPartNameIs(part, "Resolution"))
        return kOptionRowResolution;
    if (tiPartNameIs(part, "fullscreen"))
        return kOptionRowWindowMode;
    // Whatever matches no other name is taken as the device row, so registering rowCallback on a
    // further node needs a name check added here.
    return kOptionRowDevice;
}

void showCursorParts(TiPart* part, const char* cursorName, bool current)
{
    tiShowPartIf(tiFindPart(part, cursorName), current);
    tiShowPartIf(tiFindPart(part, "frame_cursol1"), current);
}

void selectText(TiPart* part, const char* choice, bool chosen)
{
    // Pattern 0 is the chosen look and pattern 1 the other.
    layoutSelectPattern(tiFindPart(tiFindPart(part, choice), "text"), chosen ? 0 : 1);
}

std::int32_t rowCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                         std::int32_t)
{
    if (message != kTiMsgUpdate || g_option == nullptr)
        return 0;
    const std::int32_t row = rowOfNode(part);
    const std::int32_t value = g_option->edited[row];
    const bool current = currentRow(g_option) == row;
    if (row >= 1 && row <= 3) {
        TiPart* base = tiFindPart(part, "base");
        // The cursor parts are looked for under "base" where the gauge has one, otherwise directly
        // under the row.
        showCursorParts(base != nullptr ? base : part, "cursor1", current);
        TiPart* gauge = tiFindPart(part, "gauge");
        // A volume of 80 is level 4, so gauge1 to gauge4 show and the rest are hidden.
        for (std::int32_t i = 1; i <= 6; ++i)
            tiShowPartIf(layoutFindNumbered(gauge, "gauge%d", i), value / 20 >= i);
        // Each arrow disappears at its end of the scale, in keeping with editGauge, which does not
        // wrap.
        tiShowPartIf(tiFindPart(part, "arrow_left"), value / 20 > 0);
        tiShowPartIf(tiFindPart(part, "arrow_right"), value / 20 < 5);
    } else if (row == kOptionRowVoiceLanguage) {
        showCursorParts(part, "cursor1", current);
        selectText(part, "English", value == 0);
        selectText(part, "Japanese", value == 1);
    } else if (row <= 7) {
        // Rows 4 to 7 end up here, since the volumes and the language were taken by the branches
        // above.
        showCursorParts(part, "cursor1", current);
        selectText(part, "ON", value == 1);
        selectText(part, "OFF", value == 0);
    } else if (row == kOptionRowDevice) {
        showCursorParts(part, "cursorl1", current);
        layoutSelectPattern(tiFindPart(part, "serect"), value);
        // Dims the arrows when editDevice would ignore them.
        const float grey = singleDevice() ? 0.25f : 1.0f;
        for (const char* arrow : {"arrow_left", "arrow_right"})
            tiSetPartColor(tiFindPart(part, arrow), grey, grey, grey);
    } else {
        // Serves both video rows, each of which has its pattern on an inner part named
        // "Resolution".
        showCursorParts(part, "cursorl1", current);
        layoutSelectPattern(tiFindPart(part, "Resolution"), value);
    }
    return 0;
}

std::int32_t nothingCallback(TiPart*, std::int32_t, void*, std::uint8_t*, void*, std::intptr_t, std::int32_t)
{
    return 0;
}

std::int32_t optionHelpCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (message != kTiMsgUpdate || g_option == nullptr)
        return 0;
    TiPart* text = tiFindPart(part, "text");
    if (g_option->state == kOptionKeyAssign) {
        char line[256];
        // The wording follows the edited device: value 1, the keyboard and mouse, speaks of a key
        // and the controller of a button.
        std::snprintf(line, sizeof line,
                      g_option->edited[kOptionRowDevice] == 1 ? "Assign the gamepad's %s function to a key."
                                                              : "Assign the gamepad's %s function to a button.",
                      keyRowActionName(keyRow(g_option)));
        tiSetPartText(text, line, 0);
    } else {
        // The clamp guards the table lookup should the row ever lie outside it.
        screenSetSystemText(text, kRowHelpTexts[std::clamp(currentRow(g_option), 0, kOptionRows - 1)]);
    }
    return 0;
}

std::int32_t backgroundCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    // Works without g_option, as it needs just the texture; a hidden part draws nothing.
    if (message == kTiMsgUpdate && tiIsPartHidden(part) == 0)
        screenDrawSheetRegion(part, g_optionBackground, 0.0f, 0.0f, 960.0f, 544.0f, tiGetPartWidth(part),
                              tiGetPartHeight(part));
    return 0;
}

std::int32_t tabsCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (message != kTiMsgUpdate || g_option == nullptr)
        return 0;
    for (std::int32_t i = 0; i < 3; ++i)
        layoutSelectPattern(tiFindPart(part, kTabs[i].part), i == g_option->tab ? 0 : 1);
    // The same condition that makes lastTab stop early, so the tab painted grey is the one that
    // cannot be entered.
    if (titleOpenedOptions()) {
        tiSetPartColor(tiFindPart(part, kTabs[kOptionTabSoundGame].part), 0.5f, 0.5f, 0.5f);
        tiSetPartColor(tiFindPart(tiFindPart(tiFindPart(part, "category"), "cursol"), "3"), 0.5f, 0.5f, 0.5f);
    }
    return 0;
}

// Gives -1 for a cell without data, which the item callbacks then reject with their range check.
std::int32_t optionItemRow(const void* item) { return item != nullptr ? *static_cast<const std::uint8_t*>(item) : -1; }

// Reads g_option without a test, so callers have to check it first, as both item callbacks do.
bool keyCursorOn(std::int32_t row) { return g_option->state == kOptionKeyAssign && row == keyRow(g_option); }

std::int32_t leftItemCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                              std::int32_t)
{
    const std::int32_t row = optionItemRow(item);
    if (message != kTiMsgUpdate || g_option == nullptr || row < 0 || row >= kOptionKeyRows)
        return 0;
    tiShowPartIf(tiFindPart(part, "cursorl"), keyCursorOn(row));
    layoutSelectPattern(tiFindPart(part, "button"), row);
    return 0;
}

std::int32_t rightItemCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                               std::int32_t window)
{
    const std::int32_t row = optionItemRow(item);
    if (message != kTiMsgUpdate || g_option == nullptr || row < 0 || row >= kOptionKeyRows)
        return 0;
    tiShowPartIf(tiFindPart(part, "cursorl"), keyCursorOn(row));
    const char* names[2] = {"text", "text2"};
    for (std::int32_t column = 0; column < 2; ++column) {
        // The extra bytes make room for the six characters of the colour tag in front of a name of
        // full length.
        char shown[kOptionKeyNameSize + 8];
        // The column selected for this row is shown plain and the other one gets the colour tag.
        std::snprintf(shown, sizeof shown, column == g_option->column[row] ? "%s" : "#FC[1]%s",
                      g_option->keyNames[column][row]);
        tiSetPartText(tiFindPart(part, names[column]), shown, window);
    }
    return 0;
}

std::int32_t scrollCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    // Six rows of 19 are visible, so the bar fills about 0.32 of its track; key row 9 puts it at
    // about 0.47.
    if (message == kTiMsgUpdate && g_option != nullptr)
        tiSetPartGauge(tiFindPart(part, "scroll_bar"), 6.0f / 19.0f, static_cast<float>(keyRow(g_option)) / 19.0f);
    return 0;
}

// The key lists show the six rows from the key cursor's top.
void scrollKeyLists(OptionWork* work)
{
    for (TiListControl* list : {work->leftList, work->rightList}) {
        if (list == nullptr)
            continue;
        // Scrolls by the difference alone: a cursor top of 4 with the list at row 1 gives 3, and
        // equal positions leave the list untouched.
        const std::int32_t shift = work->keyCursor.top - tiListGetFirstVisibleRow(list);
        if (shift != 0) {
            tiListScroll(list, shift);
            tiListSnapScroll(list);
        }
    }
}

// ---- the layout -------------------------------------------------------------------------------------------------

void releaseBackground()
{
    if (g_optionBackground != nullptr)
        gptReleaseTexture(g_optionBackground);
    // Cleared after release, so a second call is harmless; the function runs both before a new
    // texture is loaded and when the screen ends.
    g_optionBackground = nullptr;
}

void optionEnd(OptionWork* work)
{
    // The prompt and the sub-state live outside the work and outlast it. Without this reset, a
    // screen closed during key assignment would leave the next one in the middle of it.
    closePrompt();
    setKeyState(kOptionKeyStart);
    // Cleared before the memory is freed, since the node callbacks and everyFrame use this pointer
    // to tell whether the work still exists.
    if (g_option == work)
        g_option = nullptr;
    mgsMemFree(work);
    releaseBackground();
    fadeInScreen(15, 0.0f, 0.0f, 0.0f);
}

TiListControl* keyList(TiPart* set2, const char* box, TiPartCallback callback)
{
    TiPart* list = tiFindPart(tiFindPart(tiFindPart(set2, box), "list_set"), "list");
    tiSetPartCallback(tiFindPart(list, "item"), callback);
    // The result is null when the part is missing; filling and scrolling both skip such a list.
    return list != nullptr ? tiGetListControl(list, kOptionKeyRows, 1) : nullptr;
}

void optionOnBuilt(TiLayout* layout, OptionWork* work)
{
    work->layout = layout;
    TiPart* option = tiFindLayoutPart(layout, "option");
    for (const NamedRow& node : kOptionNodes)
        tiSetPartCallback(tiFindPart(option, node.name), rowCallback);
    tiSetPartCallbackByName(layout, "help", optionHelpCallback);
    tiSetPartCallbackByName(layout, "bg1", backgroundCallback);
    tiSetPartCallbackByName(layout, "list", tabsCallback);
    TiPart* set1 = tiFindLayoutPart(layout, "set1");
    tiSetPartCallback(tiFindPart(set1, "Resolution"), rowCallback);
    tiSetPartCallback(tiFindPart(set1, "fullscreen"), rowCallback);
    TiPart* set2 = tiFindLayoutPart(layout, "set2");
    tiSetPartCallback(tiFindPart(set2, "Device"), rowCallback);
    tiSetPartCallback(tiFindPart(set2, "Control Remap"), nothingCallback);
    tiSetPartCallback(tiFindPart(set2, "scroll"), scrollCallback);
    work->leftList = keyList(set2, "left_box", leftItemCallback);
    work->rightList = keyList(set2, "right_box", rightItemCallback);

    // The values as they stand: the resolution by the window's width alone.
    float clientWidth = 0.0f, width = 0.0f;
    libWinGetClientSize(&clientWidth, nullptr);
    std::int32_t table = -1;
    // The loop does not stop at a match, so if several entries share the width the last of them is
    // taken.
    for (std::int32_t i = 0; i < libWinGetResolutionCount(); ++i)
        if (libWinGetResolutionSize(i, &width, nullptr) && width == clientWidth)
            table = i;
    // No entry of that width: the screen's first entry, or the first that
    // fits the desktop.
    work->resolutionIndex =
        std::clamp(table < 0 ? 0 : configResolutionToScreen(table), configResolutionFirst(), kConfigResolutionLast);
    work->fullScreenMode = libWinGetFullScreenMode();
    // Rows 0 to 7 come from the stored options; the three rows after them are read from the window
    // and the selected device.
    for (std::int32_t i = 0; i < 8; ++i)
        work->initial[i] = static_cast<std::uint8_t>(progGetOption(i));
    work->initial[kOptionRowResolution] = static_cast<std::uint8_t>(work->resolutionIndex);
    work->initial[kOptionRowWindowMode] = static_cast<std::uint8_t>(work->fullScreenMode);
    work->initial[kOptionRowDevice] = currentDeviceValue();
    // Copied once all rows of initial are filled. A row set later in just one of the two would
    // count as a change the player never made.
    std::memcpy(work->edited, work->initial, kOptionRows);
    work->bindingsChanged = 0;
    menuCursorSet(&work->cursor, 0, 0);
    menuCursorSet(&work->valueCursor, 0, work->resolutionIndex);

    releaseBackground();
    g_optionBackground = gptCreateTextureLoadTid(kArchiveGame, work->argument == 1 ? kOptionBattleBackground : kOptionCommonBackground,
                                           nullptr, 2, 0, 1);
    work->tab = kOptionTabVideo;
    work->tabChanged = 1;
    // Gives the cursor the video tab's first row as top, which currentRow needs from the first
    // step on.
    menuCursorSet(&work->cursor, kTabs[kOptionTabVideo].first, 0);
    fillKeyLists(work);
    refreshKeyNames(work);
    work->state = kOptionList;
    work->frames = 0;
    // A negative row makes the first list step set the value cursor and fill the key lists.
    work->previousRow = -1;
    work->previousDevice = work->initial[kOptionRowDevice];
    work->anim = PopupAnim{};
}

void everyFrame(TiLayout* layout, OptionWork* work)
{
    // Waits for the popup and any running layout animation. The mark stays set meanwhile, so after
    // several quick tab changes just the latest tab is played.
    if (!popupAnimIsBusy(&work->anim) && work->tabChanged != 0 && !tiIsAnimPlaying(layout, true)) {
        screenPlayLayoutAnimation(layout, work->tab);
        work->tabChanged = 0;
    }
    screenRunStep(layout, work, optionStep);
    // The step may have ended the screen and freed the work, so only the pointer is compared
    // before the work is touched again.
    if (g_option == work)
        scrollKeyLists(work);
}

} // namespace

std::int32_t optionLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<OptionWork*>(user);
    if (work == nullptr)
        return 0;
    if (screenClosedUnbuilt(layout, event, kOptionLayout, work, optionEnd))
        return 0;
    switch (event) {
    case kTiEventBuilt: optionOnBuilt(layout, work); break;
    case kTiEventAfterDraw: everyFrame(layout, work); break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, optionEnd); break;
    default: break;
    }
    return 0;
}

OptionWork* optionCreateWork(ScreenLink* link, int argument)
{
    // The state kept outside the work allows for one option screen at a time.
    if (g_option != nullptr)
        return nullptr;
    auto* work = static_cast<OptionWork*>(screenEntryAllocate(link, sizeof(OptionWork), kWorkLabel));
    if (work == nullptr)
        return nullptr;
    screenLinkHold(work->link, link);
    // Reduced to 0 or 1; a 1 selects the battle background when the layout is built.
    work->argument = static_cast<std::uint8_t>(argument == 1 ? 1 : 0);
    g_option = work;
    return work;
}

bool optionOpen(ScreenLink* link, int argument)
{
    OptionWork* work = optionCreateWork(link, argument);
    if (work == nullptr)
        return false;
    if (screenLoadLayout(kOptionLayout, kScreenPriorityFull, optionLayoutCallback, work) == nullptr) {
        // Without this a failed load would leave the pointer set and make each later open fail.
        g_option = nullptr;
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

OptionWork* optionGetWork() { return g_option; }

std::int32_t optionKeyState() { return g_keyState; }

void progApplySoundVolumes()
{
    // The option bytes are percentages and the sound calls take fractions, so 80 becomes 0.8. The
    // values come from the stored options and not from an open screen's edited copy.
    sndSetBgmVolume(static_cast<float>(progGetOption(kOptionRowMusic)) / 100.0f);
    sndSetVoiceVolume(static_cast<float>(progGetOption(kOptionRowVoice)) / 100.0f);
    sndSetSeVolume(static_cast<float>(progGetOption(kOptionRowSoundEffects)) / 100.0f);
}
