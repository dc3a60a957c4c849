/*
 * Builds and runs the windows of the settings screen: category tabs, a list of names with a column
 * of values beside it, a default entry, a help line and a prompt that captures a new key.
 * GameConfigData carries the values being edited and the window pointers, while each window's work
 * block holds its own rows. configLoadValues fills the values first, configBuildList then lays out
 * one category, and configListInput moves the focus and steps the chosen value. Edits by pad and
 * pointer meet in configSetValue, and the value column redraws when its copy no longer matches the
 * values.
 */
#include "GameLayer/GameConfig/ConfigList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/GameConfig/KeyAssign.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "Platform/CodePage.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/AnswerCheck.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/Pointer.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::uint32_t kMaskLeft = 4, kMaskRight = 8;
constexpr std::int32_t kSoundValue = 3, kSoundTab = 4;
constexpr std::int32_t kColorChosen = 18, kColorOther = 19;
constexpr float kListFontW = 20.0f, kListFontH = 24.0f, kListSpacing = 3.0f;
constexpr float kNameWidth = 243.0f, kValueWidth = 412.0f, kRowPitch = 29.0f;
// A category with more rows scrolls; the twenty key rows are shown seven at a time.
constexpr int kMaxRowsShown = 7;
// A device name this wide or wider is shortened by configFitDeviceName.
constexpr float kDeviceNameLimit = 381.0f;
// Several of these are the first of a run: the five tabs use 165 to 169, the four choices 213 to
// 216, and a resolution is 225 plus its value. Moving one text moves the whole run.
constexpr std::int32_t kTabTexts = 165, kVolumeZero = 200, kChoiceFirst = 213, kGaugeLow = 217, kGaugeHigh = 218,
                       kResolutionFirst = 225, kSwitchOn = 235, kSwitchOff = 236, kDefaultEntryText = 187;

// ---- rows -------------------------------------------------------------------------------------------

enum RowKind : std::int32_t {
    // The kind picks the text layout in configValueText. A row of kKindNone has no text, and
    // configStepValue refuses it.
    kKindPercent = 0,
    kKindChoice = 1,
    kKindGauge = 2,
    kKindCutin = 3,
    kKindResolution = 4,
    kKindSwitch = 5,
    kKindDevice = 6,
    kKindBinding = 7,
    kKindNone = -1,
};

// Maps a pointer position along the row to a value. The part between start and endMargin, out of
// 101 positions, is divided evenly into the given number of steps.
struct PointerZone {
    bool drag;
    std::int32_t start, endMargin, steps; // steps 0: no zone
};

struct RowInfo {
    std::int32_t name; // menu string, 0 for a key row (its pad icon)
    RowKind kind;
    PointerZone zone;
};

// Leaves 101 - 35 - 18 = 48 positions for 101 values, so one position is worth about two percent.
constexpr PointerZone kVolumeZone{true, 35, 18, 101};
// Halves the row: positions 0 to 50 give column 0 and 51 to 100 give column 1.
constexpr PointerZone kKeyZone{false, 0, 0, 2};
// Indexed by row number, so the order must match the row constants and the ranges in
// configCategoryRows. Arrow rows need exactly three steps, for left arrow, middle and right arrow.
constexpr RowInfo kRows[kConfigSettingRows] = {
    {171, kKindPercent, kVolumeZone},         {172, kKindPercent, kVolumeZone},
    {173, kKindPercent, kVolumeZone},         {174, kKindPercent, kVolumeZone},
    {181, kKindChoice, {false, 0, 0, 4}},     {182, kKindGauge, {true, 33, 20, 101}},
    {183, kKindCutin, {false, 0, 0, 3}},      {193, kKindResolution, {false, 0, 0, 3}},
    {194, kKindSwitch, {false, 0, 0, 2}},     {195, kKindDevice, {false, 0, 0, 3}},
};

// Rows outside both ranges come back with no kind and no zone, which makes configStepValue and
// configPointerValue turn them down.
RowInfo rowInfo(std::int32_t row)
{
    if (row >= 0 && row < kConfigSettingRows)
        return kRows[row];
    // Every key row takes a click on its two binding columns (the pad
    // chooses the column as well).
    if (row >= kConfigRowKeyFirst && row <= kConfigRowKeyLast)
        return {0, kKindBinding, kKeyZone};
    return {0, kKindNone, {false, 0, 0, 0}};
}

bool isKeyRow(std::int32_t row) { return row >= kConfigRowKeyFirst && row <= kConfigRowKeyLast; }
// These rows show one value between two arrows, so a click on them moves the value by one instead
// of choosing a value directly.
bool isArrowRow(std::int32_t row)
{
    return row == kConfigRowCutin || row == kConfigRowResolution || row == kConfigRowDevice;
}

// Indexed by key row minus the first key row, in the same order as kKeyHelp. Both tables must
// change together.
constexpr std::int32_t kPadIcons[20] = {36, 37, 38, 39, 40, 41, 42, 43, 32, 33,
                                        34, 35, 28, 29, 26, 27, 30, 31, 8,  7};

constexpr const char* kKeyHelp[20] = {
    "Assigns the game pad's left analog stick's up command to a key or button. \nIn menu screens the up command "
    "will move the cursor up and in dungeons/battles \nit will move the character forward.",
    "Assigns the game pad's left analog stick's down command to a key or button.\nIn menu screens the down command "
    "will move the cursor down and in dungeons/battles \nit will move the character backwards.",
    "Assigns the game pad's left analog stick's left command to a key or button. \nIn menu screens the left command "
    "will move the cursor to the left and in dungeons/battles \nit will move the character to the left.",
    "Assigns the game pad's left analog stick's right command to a key or button. \nIn menu screens the right command "
    "will move the cursor to the right and in dungeons/battles \nit will move the character to the right.",
    "Assigns the game pad's right analog stick's up command to a key or button. \nIn dungeons/battles the right "
    "analog stick will adjust the camera angle.",
    "Assigns the game pad's right analog stick's down command to a key or button.\nIn dungeons/battles the right "
    "analog stick will adjust the camera angle.",
    "Assigns the game pad's right analog stick's left command to a key or button.\nIn dungeons/battles the right "
    "analog stick will adjust the camera angle.",
    "Assigns the game pad's right analog stick's right command to a key or button.\nIn dungeons/battles the right "
    "analog stick will adjust the camera angle.",
    "Assigns the game pad's digital key's up command to a key or button. \nIn menu screens the up command will move "
    "the cursor up and in dungeons/battles \nit will zoom the camera in.",
    "Assigns the game pad's digital key's down command to a key or button. \nIn menu screens the down command will "
    "move the cursor down and in dungeons/battles \nit will zoom the camera out.",
    "Assigns the game pad's digital key's left command to a key or button. \nIn menu screens the left command will "
    "move the cursor to the left and in dungeons/battles\nit will rotate the character's direction.",
    "Assigns the game pad's digital key's right command to a key or button.\nIn menu screens the right command will "
    "move the cursor to the right and in dungeons/battles \nit will rotate the character's direction.",
    "Assigns the game pad's X button function to a key or button. \nIn menu screens this button is used to confirm, "
    "change cursors and in dungeons/battles\nit is used to search for treasures and hidden items.",
    "Assigns the game pad's Y button function to a key or button.\nThis button is used to pull up the menu screen "
    "and in battles it is used to execute special skills.",
    "Assigns the game pad's A button function to a key or button. This command is generally used \nto confirm. In "
    "dungeons this button is used for first strike, search, take, and in battles \nit is used to execute normal "
    "attacks.",
    "Assigns the game pad's B button function to a key or button.\nThis command is generally used to cancel. In "
    "battles it is used to execute normal attacks.",
    "Assigns the game pad's LB button to a key or button.",
    "Assigns the game pad's RB button to a key or button. In battles this button is used to switch\nbetween menus. "
    "Also by pressing RB+B button you can use an item, RB+A to escape,\nRB+X to switch, and RB+Y to transform.",
    "Assigns the game pad's BACK button function to another key or button.\nThe BACK button is used to display the "
    "Config screen in both battles and adventure screens.",
    "Assigns the game pad's START button function to another key or button.\nThe START button is used to display "
    "the Tutorial screen.",
};

// The result goes straight into "%s" formats, where a null pointer is undefined behaviour, so a
// missing text becomes an empty one.
const char* menuText(std::int32_t n)
{
    const char* text = dbGetStrMenu(n);
    return text != nullptr ? text : "";
}

// ---- window works -----------------------------------------------------------------------------------

struct CategoryWork {
    // Created and closed by categoryProc, index 0 holding category 1. An entry is null when its
    // window could not be made.
    Wnd* tabs[kConfigCategories];
    std::int32_t current; // 0 until the first frame
};

struct ListWork {
    // Borrowed from the caller and set by configCreateList after the window exists.
    GameConfigData* data;
    // Either select or defaultEntry, or null while neither takes input.
    Wnd* focused;
    Wnd* select;
    Wnd* defaultEntry;
    Wnd* content;
    WndItem items[kConfigRows];
    WndItem defaultItem;
    // Tells which setting stands at each list position; valid up to rowCount.
    std::int32_t rowIds[kConfigRows];
    std::int32_t rowCount;
};

struct ContentWork {
    GameConfigData* data;
    // Points into the edited data itself, so the column sees changes without being told.
    const ConfigValue* values;
    std::int32_t rowIds[kConfigRows];
    std::int32_t rowCount;
    // What the rows were composed from: a change rebuilds the text.
    ConfigValue shown[kConfigRows];
    // Device names come from the device list, not from the values, so the count is watched
    // separately.
    std::int32_t shownDevices;
};

// The memory is zeroed and no constructor runs, so a work type must be plain data for which all
// zeros is a valid start. When the allocation fails the window's work is null, which the
// procedures test for.
template <typename Work>
Work* createWork(Wnd* window)
{
    auto* work = static_cast<Work*>(GameMemory::allocInterface(sizeof(Work), wndGetName(window)));
    if (work != nullptr)
        std::memset(static_cast<void*>(work), 0, sizeof(Work));
    wndSetWork(window, work);
    return work;
}

// Messages 13 and 14 both come to a closing window: the work goes with the
// first of them and the window forgets it.
void freeWork(Wnd* window)
{
    // The window loses its pointer before the memory is released, so later messages find no work
    // instead of freed memory.
    void* work = wndGetWork(window);
    wndSetWork(window, nullptr);
    GameMemory::freeInterface(work);
}

// Null before the list window exists and after it has freed its work. The list functions rely on
// this one test to do nothing at those times.
ListWork* listOf(const GameConfigData* data)
{
    return data != nullptr && data->listWindow != nullptr ? static_cast<ListWork*>(wndGetWork(data->listWindow))
                                                          : nullptr;
}

// ---- drawing the decorations ---------------------------------------------------------------------

// A window icon over (x, y, w, h) at the alpha; nothing for an icon without a cell.
void drawIcon(std::int32_t id, float x, float y, float w, float h, float alpha)
{
    WndIconInfo icon{};
    // The size test matters to drawThreeIcons, whose middle piece can come out with zero or
    // negative width.
    if (!wndGetIconInfo(id, &icon) || icon.texture == nullptr || w <= 0.0f || h <= 0.0f)
        return;
    const float z = wndGetDrawZ();
    const WndVertex quad[4] = {
        {x, y, z, 1.0f, 1.0f, 1.0f, 1.0f, alpha, icon.ul, icon.vt},
        {x + w, y, z, 1.0f, 1.0f, 1.0f, 1.0f, alpha, icon.ur, icon.vt},
        {x + w, y + h, z, 1.0f, 1.0f, 1.0f, 1.0f, alpha, icon.ur, icon.vb},
        {x, y + h, z, 1.0f, 1.0f, 1.0f, 1.0f, alpha, icon.ul, icon.vb},
    };
    wndGraphics().drawPrim(kWndPrimQuad, quad, 2, icon.texture); // a fan of two triangles
}

float iconWidth(std::int32_t id)
{
    // A missing icon counts as 0 wide, so it takes no room in the layouts.
    WndIconInfo icon{};
    return wndGetIconInfo(id, &icon) && icon.texture != nullptr ? icon.width : 0.0f;
}

float iconHeight(std::int32_t id)
{
    WndIconInfo icon{};
    return wndGetIconInfo(id, &icon) && icon.texture != nullptr ? icon.height : 0.0f;
}

// Three pieces (left end, stretched middle, right end) over a width.
void drawThreeIcons(std::int32_t first, float x, float y, float width, float alpha)
{
    // With ends 8 wide and a width of 20, the middle is 4 wide at x + 8 and the right end starts
    // at x + 12. With a width of 12 the middle would be -4 and drawIcon leaves it out.
    const float left = iconWidth(first), right = iconWidth(first + 2);
    const float h = std::max({iconHeight(first), iconHeight(first + 1), iconHeight(first + 2)});
    // A strip narrower than its left end gets that end squeezed to the width, and no right end.
    drawIcon(first, x, y, std::min(left, width), h, alpha);
    drawIcon(first + 1, x + left, y, width - left - right, h, alpha);
    if (width > left)
        drawIcon(first + 2, x + width - right, y, right, h, alpha);
}

void drawGauge(float x, float y, float width, const ConfigValue& v, float alpha)
{
    drawThreeIcons(20, x, y, width, alpha);
    // An empty gauge shows its frame alone. The test also keeps a maximum of 0 out of the division
    // below.
    if (v.value <= 0 || v.maximum <= 0)
        return;
    // The fill runs between the frame's two ends, so its full length is the width less both. A
    // value of 50 out of 100 covers half of that, and a value above the maximum is held at full
    // length.
    const float inner = width - iconWidth(20) - iconWidth(22);
    const float fill = inner * static_cast<float>(std::min(v.value, v.maximum)) / static_cast<float>(v.maximum);
    drawThreeIcons(23, x + iconWidth(20), y, fill, alpha);
}

void drawRowDecorations(Wnd* content, const ContentWork* work, const WndListRow& row)
{
    // Row numbers of the window system count from 1, the id table from 0.
    const std::int32_t index = row.rowNumber - 1;
    if (work == nullptr || index < 0 || index >= work->rowCount || work->values == nullptr)
        return;
    const std::int32_t id = work->rowIds[index];
    const ConfigValue& v = work->values[id];
    const float alpha = wndGetAlpha(content);
    const float x = wndGetContentX(content) + 100.0f;
    const float y = wndGetContentY(content) + row.y + 5.0f;
    if (id >= kConfigRowMusic && id <= kConfigRowMovie)
        drawGauge(x + 42.0f, y, 200.0f, v, alpha);
    else if (id == kConfigRowGauge)
        drawGauge(x + 36.0f, y, 160.0f, v, alpha);
    else if (isArrowRow(id)) {
        // An arrow that cannot move the value further is drawn at a quarter of the alpha. The left
        // end is the row's minimum, which for the resolution may lie above 0.
        const bool atLeft = v.value <= configRowMinimum(id), atRight = v.value >= v.maximum;
        drawIcon(185, x - 92.0f, y, iconWidth(185), iconHeight(185), alpha * (atLeft ? 0.25f : 1.0f));
        drawIcon(184, x - 92.0f + 396.0f, y, iconWidth(184), iconHeight(184), alpha * (atRight ? 0.25f : 1.0f));
    }
}

// ---- value texts --------------------------------------------------------------------------------------

float measureWith(const char* text, void* window)
{
    // Without a window to measure with, the width is 0, so centred text starts at the centre. The
    // signature fits the callback of configFitDeviceName.
    return window != nullptr ? wndMeasureText(static_cast<Wnd*>(window), text) : 0.0f;
}

// The length of the text's last character (code page 932).
std::size_t lastCharacterStart(const std::string& text)
{
    // Walks from the front because a trail byte can have the same value as a single-byte
    // character, so the last byte alone says nothing. The answer is the offset where the last
    // character begins: a two-byte character followed by "A" gives 2, an empty text gives 0.
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        start = i;
        i += platform::isCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return start;
}

} // namespace

Wnd* configCreateWindowOf(const char* name, std::int32_t frameKind, ConfigWindowPlace place, WndProc proc,
                          std::uint32_t style, std::int32_t colour)
{
    WndDesc desc;
    // The defaults go in first; called after the assignments below, it could overwrite them.
    wndDescInit(&desc);
    desc.name = name;
    desc.style = style;
    desc.frameKind = frameKind;
    desc.colorIndex = colour;
    desc.x = place.x;
    desc.y = place.y;
    desc.w = place.w;
    desc.h = place.h;
    desc.proc = proc;
    return wndCreate(&desc);
}

// ---- categories and rows ------------------------------------------------------------------------------

ConfigCategoryRows configCategoryRows(std::int32_t category)
{
    // Pairs of first row and count, without gaps from row 0 to row 29. Category 3 is {7, 2},
    // meaning rows 7 and 8; a category outside 1 to 5 gets an empty range.
    static constexpr ConfigCategoryRows kCategories[kConfigCategories] = {{0, 4}, {4, 3}, {7, 2}, {9, 1}, {10, 20}};
    return category >= 1 && category <= kConfigCategories ? kCategories[category - 1] : ConfigCategoryRows{0, 0};
}

std::int32_t configCategoryOf(std::int32_t row)
{
    for (std::int32_t category = 1; category <= kConfigCategories; ++category) {
        const ConfigCategoryRows rows = configCategoryRows(category);
        if (row >= rows.first && row < rows.first + rows.count)
            return category;
    }
    // Categories count from 1, so 0 means the row belongs to none.
    return 0;
}

// ---- values --------------------------------------------------------------------------------------------

std::int32_t configCutinCount()
{
    std::int32_t n = 0;
    for (std::uint32_t i = 0; i < dbGetCutinCharaCount(); ++i) {
        const std::uint8_t* record = dbGetCutinCharaData(i);
        // The number at offset 16 names the system flag that unlocks the record. unlockedCutin and
        // configCutinOrdinal use the same test, which keeps their counting in step with this
        // total.
        if (record != nullptr && dbGetSystemFlag(dbRecordU32(record, 16)))
            ++n;
    }
    return n;
}

namespace {

// The ordinal-th unlocked record, null beyond them.
const std::uint8_t* unlockedCutin(std::int32_t ordinal)
{
    std::int32_t n = 0;
    for (std::uint32_t i = 0; i < dbGetCutinCharaCount(); ++i) {
        const std::uint8_t* record = dbGetCutinCharaData(i);
        if (record == nullptr || !dbGetSystemFlag(dbRecordU32(record, 16)))
            continue;
        // Compared before counting up, so ordinal 0 is the first unlocked record. A negative
        // ordinal matches nothing.
        if (n++ == ordinal)
            return record;
    }
    return nullptr;
}

} // namespace

// Turns the row's value back into a record id. Negative ordinals and those past the last unlocked
// record give id 1.
std::uint32_t configCutinId(std::int32_t ordinal)
{
    const std::uint8_t* record = ordinal >= 0 ? unlockedCutin(ordinal) : nullptr;
    return record != nullptr ? dbRecordU32(record, 0) : 1u;
}

std::int32_t configCutinOrdinal(std::uint32_t id)
{
    std::int32_t n = 0;
    for (std::uint32_t i = 0; i < dbGetCutinCharaCount(); ++i) {
        const std::uint8_t* record = dbGetCutinCharaData(i);
        if (record == nullptr)
            continue;
        // The id is compared before the unlock flag. With an unlocked, a locked and an unlocked
        // record in turn, the locked one answers 1, which is the place of the next unlocked
        // record.
        if (dbRecordU32(record, 0) == id)
            return n;
        if (dbGetSystemFlag(dbRecordU32(record, 16)))
            ++n;
    }
    // An unknown id falls back to the first entry.
    return 0;
}

// Lower limit used wherever a value is clamped, stepped or drawn, so the pad, the pointer and the
// arrows agree on where the row begins.
std::int32_t configRowMinimum(std::int32_t row)
{
    return row == kConfigRowResolution ? configResolutionFirst() : 0;
}

// Copies the stored settings into the editable values, each with its highest allowed value. This
// has to run before the list is built, because rows are drawn and clamped from these pairs.
void configLoadValues(GameConfigData* data)
{
    if (data == nullptr)
        return;
    ConfigValue* v = data->values;
    const std::int32_t volumes[4] = {dbGetConfig0(), dbGetConfig1(), dbGetConfig2(), dbGetConfig3()};
    for (int row = 0; row < 4; ++row)
        v[row] = {volumes[row], 100};
    v[kConfigRowChoice] = {dbGetConfig4(), 3};
    v[kConfigRowGauge] = {dbGetConfig5(), 100};
    // The setting is stored as a record id but edited as a place among the unlocked records. With
    // none unlocked the maximum is held at 0 instead of -1.
    v[kConfigRowCutin] = {configCutinOrdinal(static_cast<std::uint32_t>(dbGetConfig6())),
                          std::max(configCutinCount() - 1, 0)};
    v[kConfigRowResolution] = {configResolutionIndex(), kConfigResolutionLast};
    v[kConfigRowFullScreen] = {configFullScreenOn(), 1};
    v[kConfigRowDevice] = {bindEditCurrentDeviceIndex(), std::max(bindEditDeviceCount() - 1, 0)};
    data->deviceCount = bindEditDeviceCount();
    // A key row's value is the chosen binding column, 0 or 1, not the key itself.
    for (int row = kConfigRowKeyFirst; row <= kConfigRowKeyLast; ++row)
        v[row] = {0, 1};
    // No category covers these two slots. With value and maximum both 0, configSetValue clamps any
    // request to 0 and reports no change.
    v[30] = v[31] = {0, 0};
    // A stored value outside its row's range shows as the nearest one.
    for (int row = 0; row < kConfigSettingRows; ++row)
        v[row].value = std::clamp(v[row].value, configRowMinimum(row), std::max(v[row].maximum, configRowMinimum(row)));
}

void configFitDeviceName(const char16_t* name, float (*width)(const char* text, void* user), void* user, float limit,
                         char* out, std::size_t capacity)
{
    if (out == nullptr || capacity == 0)
        return;
    // Device names come from the system: every character code page 932
    // lacks (a lone surrogate half included) becomes '?'.
    std::string text;
    for (const char16_t* p = name; p != nullptr && *p != u'\0'; ++p) {
        std::string one;
        // Reading p[1] stays within the string, because at worst it is the terminator.
        const bool pair = *p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF;
        if (!pair && platform::utf16ToCp932(std::u16string_view(p, 1), one) && !one.empty())
            text += one;
        else
            text += '?';
        // Skips the second half of the pair, so one character outside the 16-bit range becomes a
        // single question mark.
        if (pair)
            ++p;
    }
    bool cut = false;
    // Drops whole characters from the end until both limits hold. The byte test uses >= so that
    // the terminator still fits; without a width callback it is the one limit left.
    while (!text.empty() && (text.size() >= capacity || (width != nullptr && width(text.c_str(), user) >= limit))) {
        text.erase(lastCharacterStart(text));
        cut = true;
    }
    if (cut) {
        // Three more characters make room for the dots: a name cut down to "ABCDEF" ends as
        // "ABC...".
        for (int i = 0; i < 3 && !text.empty(); ++i)
            text.erase(lastCharacterStart(text));
        text += "...";
        // Matters for tiny buffers, where the dots alone may not fit: a capacity of 3 leaves two
        // of them.
        while (text.size() >= capacity)
            text.erase(0, 1);
    }
    std::snprintf(out, capacity, "%s", text.c_str());
}

void configValueText(const GameConfigData* data, std::int32_t row, char* out, std::size_t capacity)
{
    if (out == nullptr || capacity == 0)
        return;
    // A bad row or missing data therefore leaves an empty string, not the buffer's old contents.
    out[0] = '\0';
    if (data == nullptr || row < 0 || row >= kConfigRows)
        return;
    const ListWork* list = listOf(data);
    // The value column itself measures the names, so centring uses the font they are drawn in.
    // Before that column exists there is nothing to measure with.
    Wnd* measure = list != nullptr ? list->content : nullptr;
    const ConfigValue& v = data->values[row];
    // Marks the entry equal to the current value and gives the others the second colour.
    const auto colour = [&](std::int32_t value) { return v.value == value ? kColorChosen : kColorOther; };
    switch (rowInfo(row).kind) {
    case kKindPercent:
        // A volume of 0 is shown as a word instead of a percentage.
        if (v.value == 0)
            std::snprintf(out, capacity, "#FontPos[60,@]%s", menuText(kVolumeZero));
        else
            std::snprintf(out, capacity, "#FontPos[60,@]#Num[%d]%%", v.value);
        break;
    case kKindChoice: {
        // Column positions of the four choices, which are written side by side in one text.
        static constexpr std::int32_t kX[4] = {10, 100, 225, 310};
        std::size_t used = 0;
        for (std::int32_t i = 0; i < 4 && used < capacity; ++i) {
            const int n = std::snprintf(out + used, capacity - used, "#FontPos[%d,@]#FontColor[%d]%s", kX[i],
                                        colour(i), menuText(kChoiceFirst + i));
            // snprintf returns the length it wanted, so used can run past the capacity. The loop
            // condition then stops before capacity - used could wrap round.
            used += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        break;
    }
    case kKindGauge: {
        // Fades the two end labels against each other. At 0 the low label has brightness 1.0 and
        // the high one 0.3, at the maximum it is the reverse, and at half both have 0.65.
        const float d = v.maximum > 0 ? static_cast<float>(v.value) / static_cast<float>(v.maximum) * 0.7f : 0.0f;
        char low[64], high[64];
        std::snprintf(low, sizeof low, "#FontColorD[%f,%f,%f]", 1.0f - d, 1.0f - d, 1.0f - d);
        std::snprintf(high, sizeof high, "#FontColorD[%f,%f,%f]", d + 0.3f, d + 0.3f, d + 0.3f);
        std::snprintf(out, capacity,
                      "#FontPos[60,@]#Num[%d]#FontPos[72,@]%s%s#FontColorB#FontPos[336,@]%s%s#FontColorB", v.value,
                      low, menuText(kGaugeLow), high, menuText(kGaugeHigh));
        break;
    }
    case kKindCutin: {
        // The value is a place among the unlocked records, not a record id.
        const std::uint8_t* record = unlockedCutin(v.value);
        // No unlocked character: the row shows no name.
        const char* name = record != nullptr ? dbGetRecordText(kDbCutinChara, record, 4) : nullptr;
        if (name == nullptr)
            name = "";
        // Centres the name in a field 400 wide: a name 100 wide starts at 150.
        const float width = measureWith(name, measure);
        std::snprintf(out, capacity, "#FontPos[%d,@]#FontColor[%d]%s", static_cast<int>((400.0f - width) / 2.0f),
                      kColorChosen, name);
        break;
    }
    case kKindResolution:
        // Resolutions from the fourth on start ten units further left than the first three.
        std::snprintf(out, capacity, "#FontPos[%d,@]#FontColor[%d]%s", v.value >= 3 ? 140 : 150, kColorChosen,
                      menuText(kResolutionFirst + v.value));
        break;
    case kKindSwitch:
        // Off stands on the left and is value 0, so a left step switches off and a right step
        // switches on.
        std::snprintf(out, capacity, "#FontPos[90,@]#FontColor[%d]%s#FontPos[286,@]#FontColor[%d]%s", colour(0),
                      menuText(kSwitchOff), colour(1), menuText(kSwitchOn));
        break;
    case kKindDevice: {
        char name[192];
        // The callback is passed as null without a window, so the buffer size alone limits the
        // name.
        configFitDeviceName(bindEditDeviceName(v.value), measure != nullptr ? measureWith : nullptr, measure,
                            kDeviceNameLimit, name, sizeof name);
        // Centred on 206: a name 100 wide starts at 156.
        const float width = measureWith(name, measure);
        std::snprintf(out, capacity, "#FontPos[%d,@]#FontColor[%d]%s", static_cast<int>(206.0f - width / 2.0f),
                      kColorChosen, name);
        break;
    }
    case kKindBinding: {
        char first[128], second[128];
        // Both bindings are shown, and the row's value decides which of the two is highlighted as
        // the one to change.
        bindEditBindingName(row, 0, first, sizeof first);
        bindEditBindingName(row, 1, second, sizeof second);
        std::snprintf(out, capacity, "#FontPos[5,@]#FontColor[%d]%s#FontPos[205,@]#FontColor[%d]%s", colour(0), first,
                      colour(1), second);
        break;
    }
    default:
        break;
    }
}

const char* configHelpText(std::int32_t row, std::int32_t value)
{
    // Four bands: 0 gives 270, 1 to 29 gives 271, 30 to 69 gives 272, and 70 upwards gives 273.
    if (row >= kConfigRowMusic && row <= kConfigRowMovie)
        return menuText(value <= 0 ? 270 : value < 30 ? 271 : value < 70 ? 272 : 273);
    switch (row) {
    // Each of the four choices has its own help text, 278 to 281; the clamp keeps other values
    // within that run.
    case kConfigRowChoice: return menuText(278 + std::clamp(value, 0, 3));
    case kConfigRowGauge: return menuText(282);
    case kConfigRowCutin: return menuText(285);
    case kConfigRowResolution: return "Adjust the screen resolution.";
    case kConfigRowFullScreen: return "Turn full screen mode on or off.";
    case kConfigRowDevice: return "Select input device for game. Keyboard/mouse or controller.";
    default: break;
    }
    // Rows without help, the default entry included, get an empty text.
    return isKeyRow(row) ? kKeyHelp[row - kConfigRowKeyFirst] : "";
}

// ---- editing ---------------------------------------------------------------------------------------------

bool configSetValue(GameConfigData* data, std::int32_t row, std::int32_t value)
{
    // Returns whether the value really changed, after clamping it to the row's range.
    if (data == nullptr || row < 0 || row >= kConfigRows)
        return false;
    ConfigValue& v = data->values[row];
    value = std::clamp(value, configRowMinimum(row), std::max(v.maximum, configRowMinimum(row)));
    // Pushing against an end of the range stops here, so it makes no sound and applies nothing.
    if (value == v.value)
        return false;
    v.value = value;
    wndPlaySound(kSoundValue);
    // Called after a change on any row, so a moved volume is heard at once.
    configApplyVolumes(data);
    // The device switches immediately rather than when the screen closes, so the key rows then
    // deal with the new device.
    if (row == kConfigRowDevice)
        bindEditSelectDevice(value);
    return true;
}

bool configStepValue(GameConfigData* data, std::int32_t row)
{
    if (data == nullptr || row < 0 || row >= kConfigRows || rowInfo(row).kind == kKindNone)
        return false;
    const VxPadState* pad = VxPad_Get(0);
    const ConfigValue& v = data->values[row];
    // A held direction keeps stepping through the repeat signal. Left is tested first and wins
    // when both directions are down.
    if (VxPad_IsTriggered(pad, kMaskLeft) != 0 || VxPad_IsRepeat(pad, kMaskLeft) != 0) {
        // Testing the limit here leaves the value alone at the end of its range; nothing wraps
        // round to the other side.
        if (v.value > configRowMinimum(row))
            return configSetValue(data, row, v.value - 1);
    } else if (VxPad_IsTriggered(pad, kMaskRight) != 0 || VxPad_IsRepeat(pad, kMaskRight) != 0) {
        if (v.value < v.maximum)
            return configSetValue(data, row, v.value + 1);
    }
    return false;
}

std::int32_t configPointerValue(GameConfigData* data, std::int32_t row, std::int32_t position)
{
    const PointerZone zone = rowInfo(row).zone;
    if (data == nullptr || zone.steps == 0 || position < 0)
        return -1;
    // On a volume row position 35 gives 0, position 59 gives 24 / 48 * 101 = 50, and position 83
    // gives 101, which the tolerance below turns into 100.
    const std::int32_t span = 101 - zone.start - zone.endMargin;
    std::int32_t z = static_cast<std::int32_t>(static_cast<float>(position - zone.start) / static_cast<float>(span) *
                                               static_cast<float>(zone.steps));
    // Up to five steps beyond either end count as the end itself, so 0 and the maximum are easy to
    // hit. On a volume row position 33 works out as -4 and gives 0, while position 32 gives -6 and
    // is refused.
    if (z >= -5 && z <= -1)
        z = 0;
    else if (z >= zone.steps && z <= zone.steps + 4)
        z = zone.steps - 1;
    else if (z < -5 || z > zone.steps + 4)
        return -1;
    const ConfigValue& v = data->values[row];
    // Positions 0 to 33 are the left arrow and 68 to 100 the right one. The middle third, where
    // the name stands, changes nothing.
    if (isArrowRow(row)) {
        if (z == 0 && v.value > configRowMinimum(row))
            configSetValue(data, row, v.value - 1);
        else if (z == 2 && v.value < v.maximum)
            configSetValue(data, row, v.value + 1);
    } else {
        configSetValue(data, row, std::min(z, v.maximum));
    }
    // A key row is returned whenever the position was valid, even if its column was already
    // chosen. For other rows the answer is -1 although the value may have changed.
    return row >= kConfigRowKeyFirst ? row : -1;
}

// ---- the category tabs --------------------------------------------------------------------------------------

namespace {

CategoryWork* categoryOf(const Wnd* tabs)
{
    return tabs != nullptr ? static_cast<CategoryWork*>(wndGetWork(tabs)) : nullptr;
}

void showTab(CategoryWork* work, std::int32_t category)
{
    // Changes the look and the stored category alone. The window value and the sound are left to
    // the callers, which lets the first frame choose a tab silently.
    work->current = category;
    for (std::int32_t i = 0; i < kConfigCategories; ++i) {
        Wnd* tab = work->tabs[i];
        if (tab == nullptr)
            continue;
        // Categories count from 1 while the tab array counts from 0.
        if (i + 1 == category) {
            wndUndim(tab);
            wndSetTextColor(tab, kColorChosen);
        } else {
            wndDim(tab);
            wndSetTextColor(tab, kColorOther);
        }
    }
}

std::int32_t categoryProc(Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t)
{
    switch (message) {
    case kWndMsgCreated: {
        CategoryWork* work = createWork<CategoryWork>(window);
        wndSetFont(window, 0, kListFontW, kListFontH);
        // Without work memory the window stays empty, and each later message has its own null
        // test.
        if (work == nullptr)
            break;
        for (std::int32_t i = 0; i < kConfigCategories; ++i) {
            Wnd* tab = configCreateWindowOf("UiConfigCategory", 4, {kConfigTabX, kConfigTabY, 0, 0}, nullptr,
                                            kWndStyleAutoWidth | kWndStyleAutoHeight | kWndStyleDimmed);
            work->tabs[i] = tab;
            if (tab == nullptr)
                continue;
            // All tabs are created at the same place. They stay invisible until the per-frame step
            // has spread them out and copied the parent's alpha.
            wndSetAlpha(tab, 0.0f);
            wndSetFont(tab, 0, kListFontW, kListFontH);
            wndSetTextColor(tab, kColorChosen);
            wndKerningOn(tab);
            wndSetClip(tab, true);
            wndSetEdging(tab, false);
            wndSetShadow(tab, false);
            wndSetText(tab, menuText(kTabTexts + i));
        }
        break;
    }
    case kWndMsgEveryFrame: {
        CategoryWork* work = categoryOf(window);
        if (work == nullptr)
            break;
        // The zeroed work has category 0, which no tab uses, so this runs once and selects the
        // first tab.
        if (work->current == 0) {
            showTab(work, 1);
            wndSetValue(window, 1);
        }
        // Lays the tabs out from their measured widths with a gap of 8: widths of 100 and 80 put
        // the second at 108 and the third at 196 from the start. Repeating it each frame keeps
        // them with a parent that moves or fades.
        float x = wndGetContentX(window);
        const float y = wndGetContentY(window);
        for (Wnd* tab : work->tabs) {
            if (tab == nullptr)
                continue;
            wndSetPos(tab, x, y, false);
            wndSetAlpha(tab, wndGetAlpha(window));
            float w = 0.0f, h = 0.0f;
            wndGetSize(tab, &w, &h);
            x += w + 8.0f;
        }
        break;
    }
    case kWndMsgInput: {
        CategoryWork* work = categoryOf(window);
        if (work == nullptr)
            break;
        const auto bits = static_cast<std::uint32_t>(a);
        std::int32_t next = work->current;
        if (bits & kWndInLeft)
            next = next - 1;
        else if (bits & kWndInRight)
            next = next + 1;
        // A click overrides a direction pressed in the same frame.
        const std::int32_t clicked = configCategoryClicked(window);
        if (clicked != 0)
            next = clicked;
        // The tabs do not wrap; left on the first or right on the last leaves the category
        // unchanged and silent.
        next = std::clamp(next, 1, kConfigCategories);
        if (next != work->current) {
            showTab(work, next);
            wndSetValue(window, next);
            wndPlaySound(kSoundTab);
        }
        break;
    }
    case kWndMsgUnlinked:
    case kWndMsgClosing:
        // The tabs are closed first because their pointers live in the work that is freed next. On
        // the second closing message the work is already null and nothing is repeated.
        if (CategoryWork* work = categoryOf(window)) {
            for (Wnd*& tab : work->tabs)
                tab = uiWindowClose(tab);
            freeWork(window);
        }
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

Wnd* configCreateCategory(GameConfigData*)
{
    return configCreateWindowOf("UiConfigCategory", 0, {kConfigTabX, kConfigTabY, 0, 0}, categoryProc);
}

// Answers 1 until the first frame has chosen a tab, so a caller gets a category it can build a
// list from.
std::int32_t configCategoryValue(const Wnd* tabs)
{
    const CategoryWork* work = categoryOf(tabs);
    return work != nullptr && work->current != 0 ? work->current : 1;
}

void configCategorySelect(Wnd* tabs, std::int32_t category)
{
    CategoryWork* work = categoryOf(tabs);
    // Asking for the tab already shown is ignored, which keeps it from sounding again.
    if (work == nullptr || category < 1 || category > kConfigCategories || category == work->current)
        return;
    showTab(work, category);
    wndSetValue(tabs, category);
    wndPlaySound(kSoundTab);
}

// Reports a tab for the frame in which mouse button 0 goes down, or 0 for none. It selects nothing
// itself.
std::int32_t configCategoryClicked(Wnd* tabs)
{
    const CategoryWork* work = categoryOf(tabs);
    if (work == nullptr || mouseStateGet().pressed[0] == 0)
        return 0;
    for (std::int32_t i = 0; i < kConfigCategories; ++i)
        if (work->tabs[i] != nullptr && wndPointerInside(work->tabs[i], false))
            return i + 1;
    return 0;
}

// ---- the list ----------------------------------------------------------------------------------------------

namespace {

ContentWork* contentOf(const Wnd* content)
{
    return content != nullptr ? static_cast<ContentWork*>(wndGetWork(content)) : nullptr;
}

std::int32_t contentProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t b)
{
    switch (message) {
    case kWndMsgCreated:
        createWork<ContentWork>(window);
        break;
    case kWndMsgEveryFrame: {
        // The values change under the column (the pad, the pointer, a
        // restore, a device plugged in): its rows are composed again then.
        ContentWork* work = contentOf(window);
        // configBuildList fills the work after the window is created, so messages may arrive
        // before there are values.
        if (work == nullptr || work->values == nullptr)
            break;
        // The whole array is compared, not just the rows on view, so a change in another category
        // also causes one refresh.
        if (std::memcmp(work->shown, work->values, sizeof work->shown) != 0 ||
            work->shownDevices != bindEditDeviceCount()) {
            std::memcpy(work->shown, work->values, sizeof work->shown);
            work->shownDevices = bindEditDeviceCount();
            wndRefresh(window);
        }
        break;
    }
    case kWndMsgComposed: {
        ContentWork* work = contentOf(window);
        auto* text = reinterpret_cast<char*>(b);
        // The message's pointer leads to a text buffer of kWndComposeSize bytes with the row
        // description directly behind it.
        const auto* row = reinterpret_cast<const WndListRow*>(text + kWndComposeSize);
        const std::int32_t index = row->rowNumber - 1;
        if (work == nullptr || work->data == nullptr || index < 0 || index >= work->rowCount)
            break;
        char value[256];
        configValueText(work->data, work->rowIds[index], value, sizeof value);
        const std::size_t used = strnlen(text, kWndComposeSize);
        // The value goes behind any text already there and is cut off where the buffer ends, so
        // the row description after it stays intact.
        if (used + 1 < kWndComposeSize)
            std::snprintf(text + used, kWndComposeSize - used, "%s", value);
        break;
    }
    case kWndMsgRow:
        // For this message the pointer is the row description itself, without the text buffer in
        // front that the composing message has.
        if ((window->runtime & kWndLinked) != 0)
            drawRowDecorations(window, contentOf(window), *reinterpret_cast<const WndListRow*>(b));
        break;
    case kWndMsgUnlinked:
    case kWndMsgClosing:
        freeWork(window);
        break;
    default:
        break;
    }
    return 0;
}

std::int32_t selectProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t b)
{
    if (message != kWndMsgRow)
        return 0;
    // The key rows show their pad icon in place of a name.
    const auto* row = reinterpret_cast<const WndListRow*>(b);
    // The item value is the row id given in configBuildList, so the icon follows the setting and
    // not the position on screen.
    if (row->item == nullptr || row->rowNumber <= 0 || !isKeyRow(row->item->value))
        return 0;
    const std::int32_t icon = kPadIcons[row->item->value - kConfigRowKeyFirst];
    const float w = iconWidth(icon), h = iconHeight(icon);
    // Centres the icon on a point 120 across and 16 down in the row: an icon 40 wide starts at
    // 100.
    drawIcon(icon, wndGetContentX(window) + 120.0f - w / 2.0f, wndGetContentY(window) + row->y + 16.0f - h / 2.0f, w,
             h, wndGetAlpha(window));
    return 0;
}

// Also used before a rebuild. Clearing focused matters because it would otherwise point at a
// closed window, and a row count of 0 makes the index tests fail.
void closeRows(ListWork* work)
{
    work->select = uiWindowClose(work->select);
    work->defaultEntry = uiWindowClose(work->defaultEntry);
    work->content = uiWindowClose(work->content);
    work->focused = nullptr;
    work->rowCount = 0;
}

std::int32_t listProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    switch (message) {
    case kWndMsgCreated:
        createWork<ListWork>(window);
        break;
    case kWndMsgUnlinked:
    case kWndMsgClosing:
        if (auto* work = static_cast<ListWork*>(wndGetWork(window))) {
            // The three child windows go before the work, since their pointers are stored in it.
            closeRows(work);
            freeWork(window);
        }
        break;
    default:
        break;
    }
    return 0;
}

Wnd* createListWindow(const char* name, WndProc proc, float x, float y, std::uint32_t style)
{
    Wnd* window = configCreateWindowOf(name, 4, {x, y, 0, 0}, proc, kWndStyleList | style);
    if (window == nullptr)
        return nullptr;
    // Names, default entry and values share one font and spacing, which keeps each value level
    // with its name.
    wndSetFont(window, 0, kListFontW, kListFontH);
    wndSetSpacing(window, 0.0f, kListSpacing);
    wndSetTextColor(window, kColorChosen);
    return window;
}

void focus(ListWork* work, Wnd* target)
{
    // At most one of the two shows a cursor. A null target dims both, the state used while the
    // tabs have the input.
    for (Wnd* w : {work->select, work->defaultEntry}) {
        if (w == nullptr)
            continue;
        if (w == target) {
            wndUndim(w);
            wndShowCursor(w);
        } else {
            wndDim(w);
            wndHideCursor(w);
        }
    }
    work->focused = target;
}

} // namespace

Wnd* configCreateList(GameConfigData* data)
{
    Wnd* window = configCreateWindowOf("UiConfigList", 0, {kConfigListX, kConfigListY, 0, 0}, listProc);
    // Depends on listProc having made the work during creation. The window is not stored in the
    // data here, and listOf finds nothing until data->listWindow holds it.
    if (auto* work = window != nullptr ? static_cast<ListWork*>(wndGetWork(window)) : nullptr)
        work->data = data;
    return window;
}

void configBuildList(GameConfigData* data, std::int32_t category, bool focused)
{
    ListWork* work = listOf(data);
    if (work == nullptr)
        return;
    // The old rows go first, since the item array and the pointers in the work are used again for
    // the new ones.
    closeRows(work);
    const ConfigCategoryRows rows = configCategoryRows(category);
    data->category = category;
    float mx = 0.0f, my = 0.0f;
    // Frame kind 4 is the kind createListWindow uses, so these margins fit the three windows sized
    // below.
    wndGetKindMargins(4, &mx, &my);

    work->select = createListWindow("UiConfigListSelect", selectProc, kConfigListX, kConfigListY, 0);
    if (work->select != nullptr) {
        for (std::int32_t i = 0; i < rows.count; ++i) {
            const std::int32_t id = rows.first + i;
            work->rowIds[i] = id;
            // The row id travels as the item's value, which is how selectProc recognises a key
            // row.
            wndAddTextItem(work->select, &work->items[i], 0, 0, menuText(rowInfo(id).name), kColorChosen, id);
        }
        work->rowCount = rows.count;
        // Seven rows at most: the twenty key rows give a height of 7 * 29 = 203 plus the margin,
        // and the rest scrolls.
        wndSetSize(work->select, mx + kNameWidth, my + kRowPitch * static_cast<float>(std::min(rows.count, kMaxRowsShown)));
        wndListLayout(work->select);
    }
    float nameW = 0.0f, nameH = 0.0f;
    // The size of the name list places the other two windows: the default entry below it, the
    // values to its right at equal height.
    wndGetSize(work->select, &nameW, &nameH);

    work->defaultEntry = createListWindow("UiConfigListDefault", nullptr, kConfigListX, kConfigListY + nameH + 8.0f, 0);
    if (work->defaultEntry != nullptr) {
        wndAddTextItem(work->defaultEntry, &work->defaultItem, 0, 0, menuText(kDefaultEntryText), kColorChosen,
                       kConfigRowDefault);
        wndSetSize(work->defaultEntry, mx + kNameWidth, my + kRowPitch);
        wndListLayout(work->defaultEntry);
        wndDim(work->defaultEntry);
        wndHideCursor(work->defaultEntry);
    }

    work->content = createListWindow("UiConfigListContent", contentProc, kConfigListX + nameW + 75.0f, kConfigListY,
                                     kWndStyleFixedRows | kWndStyleDimmed);
    if (ContentWork* content = contentOf(work->content)) {
        content->data = data;
        content->values = data->values;
        // The column keeps its own copy of the ids, so drawing it does not need the list's work.
        std::copy_n(work->rowIds, rows.count, content->rowIds);
        content->rowCount = rows.count;
        // Starting from an equal copy keeps the first frame from refreshing rows that were just
        // composed.
        std::memcpy(content->shown, data->values, sizeof content->shown);
        content->shownDevices = bindEditDeviceCount();
        // No items are added to this list; its texts come from the composing message, so the
        // number of rows is given directly.
        wndSetRowCount(work->content, rows.count);
        wndSetSize(work->content, mx + kValueWidth, nameH);
        wndListLayout(work->content);
    }

    if (focused) {
        focus(work, work->select);
        wndListSelectFirst(work->select);
    } else {
        focus(work, nullptr);
        // No name is marked while the list does not have the input.
        if (work->select != nullptr)
            work->select->list.selected = -1;
    }
}

std::int32_t configListCurrent(const GameConfigData* data)
{
    const ListWork* work = listOf(data);
    // -1 stands both for no focus and for no selected row, so a caller can treat the two alike.
    if (work == nullptr || work->focused == nullptr)
        return -1;
    if (work->focused == work->defaultEntry)
        return kConfigRowDefault;
    // Only the name list can be focused at this point, so select is not null here.
    const std::int32_t selected = work->select->list.selected;
    return selected >= 0 && selected < work->rowCount ? work->rowIds[selected] : -1;
}

void configListSelect(GameConfigData* data, std::int32_t row)
{
    ListWork* work = listOf(data);
    if (work == nullptr)
        return;
    if (row == kConfigRowDefault) {
        focus(work, work->defaultEntry);
        return;
    }
    // A row that is not in the category on view leaves focus and cursor as they are.
    for (std::int32_t i = 0; i < work->rowCount; ++i)
        if (work->rowIds[i] == row) {
            focus(work, work->select);
            wndSetListCursor(work->select, i);
            return;
        }
}

std::int32_t configListPointer(GameConfigData* data, std::int32_t* clickPosition, std::int32_t* heldPosition)
{
    ListWork* work = listOf(data);
    std::int32_t click = -1, held = -1, found = -1;
    if (work != nullptr) {
        std::int32_t visible = -1;
        // The value column is asked first and is the only one to supply positions; over a name or
        // the default entry both stay -1.
        if (work->content != nullptr && wndListRowAtPointer(work->content, &visible, &click, &held, false) &&
            visible >= 0) {
            // The pointer gives a row counted from the top of the visible part. With the list
            // scrolled to row 5, visible row 2 is index 7.
            const std::int32_t index = work->select->list.topRow + visible;
            found = index < work->rowCount ? work->rowIds[index] : -1;
        } else if (work->select != nullptr && wndListRowAtPointer(work->select, &visible, nullptr, nullptr, false) &&
                   visible >= 0) {
            const std::int32_t index = work->select->list.topRow + visible;
            found = index < work->rowCount ? work->rowIds[index] : -1;
        } else if (work->defaultEntry != nullptr && wndPointerInside(work->defaultEntry, false)) {
            found = kConfigRowDefault;
        }
    }
    // A position means something on a setting row alone, so it is dropped when the pointer is
    // elsewhere.
    if (found < 0 || found == kConfigRowDefault)
        click = held = -1;
    if (clickPosition != nullptr)
        *clickPosition = click;
    if (heldPosition != nullptr)
        *heldPosition = held;
    return found;
}

std::int32_t configListInput(GameConfigData* data)
{
    ListWork* work = listOf(data);
    if (work == nullptr || work->select == nullptr)
        return -1;
    // The mouse is handled before the pad, so directions pressed in the same frame start from the
    // clicked row.
    const MouseState& mouse = mouseStateGet();
    if (mouse.pressed[0] != 0) {
        if (work->defaultEntry != nullptr && wndPointerInside(work->defaultEntry, false)) {
            focus(work, work->defaultEntry);
        } else {
            std::int32_t visible = -1;
            if ((wndListRowAtPointer(work->select, &visible, nullptr, nullptr, false) ||
                 wndListRowAtPointer(work->content, &visible, nullptr, nullptr, false)) &&
                visible >= 0) {
                // Sounds when the click brings the focus back to the list, not when it moves
                // within it.
                if (work->focused != work->select)
                    wndPlaySound(kSoundValue);
                focus(work, work->select);
                // A click on a value selects the name beside it, because both columns share the
                // same scroll position.
                wndSetListCursor(work->select, work->select->list.topRow + visible);
            }
        }
    }
    // Read here to catch the step off either end of the list before the window system handles the
    // same input.
    const std::uint32_t bits = wndGetInputFunc() != nullptr ? wndGetInputFunc()(work->select) : 0;
    const bool up = (bits & kWndInUpFirst) != 0, down = (bits & kWndInDownFirst) != 0;
    // The default entry closes the ring: up from the first name or down from the last leads to it,
    // and from there down goes to the first name and up to the last.
    if (work->focused == work->select && ((up && wndListAtFirst(work->select)) || (down && wndListAtLast(work->select)))) {
        focus(work, work->defaultEntry);
    } else if (work->focused == work->defaultEntry && (up || down)) {
        focus(work, work->select);
        if (down) {
            wndListSelectFirst(work->select);
            wndPlaySound(kSoundValue);
        } else {
            wndListSelectLast(work->select);
        }
    } else if (work->focused != nullptr) {
        // Reached when the focus did not cross over, so one press cannot both change windows and
        // move the cursor.
        wndProcessInput(work->focused, nullptr);
    }
    if (work->focused == work->select) {
        // Read again after the movement, so left and right act on the row that is now selected.
        const std::int32_t row = configListCurrent(data);
        configStepValue(data, row);
    }
    // The value column scrolls with the names (its rows composed again only then).
    if (work->content != nullptr && work->content->list.topRow != work->select->list.topRow) {
        work->content->list.topRow = work->select->list.topRow;
        wndRefresh(work->content);
    }
    return configListCurrent(data);
}

Wnd* configListSelectWindow(const GameConfigData* data)
{
    const ListWork* work = listOf(data);
    return work != nullptr ? work->select : nullptr;
}

Wnd* configListDefaultWindow(const GameConfigData* data)
{
    const ListWork* work = listOf(data);
    return work != nullptr ? work->defaultEntry : nullptr;
}

Wnd* configListContentWindow(const GameConfigData* data)
{
    const ListWork* work = listOf(data);
    return work != nullptr ? work->content : nullptr;
}

// ---- help line and key guide ------------------------------------------------------------------------------

Wnd* configCreateHelp()
{
    // Centred at 960, 479.
    Wnd* window =
        configCreateWindowOf("UiConfigHelp", 5, {960.0f - 1920.0f / 2.0f, 479.0f - 105.0f / 2.0f, 1920.0f, 105.0f},
                             nullptr, 0, 1);
    if (window == nullptr)
        return nullptr;
    wndSetPos(window, 0.0f, -16.0f, true);
    wndSetFont(window, 0, 18.0f, 23.0f);
    wndSetEdging(window, true);
    wndSetLetterSpeed(window, 0);
    wndSetText(window, "");
    return window;
}

void configShowHelp(GameConfigData* data, std::int32_t row)
{
    if (data == nullptr || data->helpWindow == nullptr)
        return;
    // The default entry and a negative row have no value of their own and show an empty help line.
    const std::int32_t value = row >= 0 && row < kConfigRows ? data->values[row].value : 0;
    // Row and value are noted together because the help of some rows depends on the value as well.
    data->helpRow = row;
    data->helpValue = value;
    wndSetText(data->helpWindow, row >= 0 && row < kConfigRows ? configHelpText(row, value) : "");
}

void configClearHelp(GameConfigData* data)
{
    if (data == nullptr || data->helpWindow == nullptr)
        return;
    // With -1 noted, the help line counts as showing no row.
    data->helpRow = -1;
    wndSetText(data->helpWindow, "");
}

void configRequestKeyGuide(std::int32_t row)
{
    // Negative rows are sorted out first because the volume test further down has just an upper
    // bound.
    if (row < 0) {
        keyGuideRequest(30);
    } else if (row == kConfigRowDefault) {
        keyGuideRequest(0);
        keyGuideRequest(30);
    } else if (isKeyRow(row)) {
        keyGuideRequest(0);
        keyGuideRequest(30);
        keyGuideRequest(39);
    } else if (row <= kConfigRowMovie || row == kConfigRowGauge) {
        // The volume rows and the gauge ask for entry 40 where the remaining setting rows ask for
        // 39.
        keyGuideRequest(30);
        keyGuideRequest(40);
    } else {
        keyGuideRequest(30);
        keyGuideRequest(39);
    }
    // Requested after the others in each case, whatever the row.
    keyGuideRequest(9);
}

// ---- the key prompt ------------------------------------------------------------------------------------------

namespace {

// Keys are ignored for the first 60 frames, so the press that opened the prompt is not taken as
// the new binding. The first poll comes in frame 61.
constexpr std::int32_t kPromptWaitFrames = 60;
// Counted from 0 and compared after counting up, so the prompt closes in the eleventh frame.
constexpr std::int32_t kPromptCloseFrames = 10;

GameConfigData* promptData(const Wnd* prompt)
{
    return prompt != nullptr ? static_cast<GameConfigData*>(wndGetWork(prompt)) : nullptr;
}

// -1 means not closing. The test keeps a repeated call from starting the count again.
void startClosing(GameConfigData* data)
{
    if (data->promptClosing < 0)
        data->promptClosing = 0;
}

void closePrompt(Wnd* prompt, GameConfigData* data)
{
    if (data->promptQuestion != nullptr)
        data->promptQuestion = uiWindowClose(data->promptQuestion);
    // The work is cleared before closing, so promptProc finds no data for the closing messages and
    // does not repeat this.
    wndSetWork(prompt, nullptr);
    wndClose(prompt);
    // configOpenKeyPrompt refuses while this is set, so it must be cleared before another prompt
    // can open.
    data->promptWindow = nullptr;
}

std::int32_t keyColumn(const GameConfigData* data)
{
    // The key row's value is the binding column picked with the pad or pointer; anything but 0
    // means the second.
    return data->values[data->promptRow].value != 0 ? 1 : 0;
}

// The tests run in a fixed order: an open question first, then the closing count, then cancelling
// by mouse, then the capture. Each one ends the frame, so later stages wait for the earlier ones.
void promptFrame(Wnd* prompt, GameConfigData* data)
{
    const std::int32_t keyRow = data->promptRow - kConfigRowKeyFirst;
    if (data->promptQuestion != nullptr) {
        std::int32_t answer = -1;
        const bool decided = answerCheckWindowPoll(data->promptQuestion, &answer);
        const bool cancelled = VxPad_IsTriggered(nullptr, vxPadCancelMask) != 0;
        if (decided || cancelled) {
            // Answer 1 is the OK entry added below. Cancelling with the pad, or choosing the other
            // entry, closes the question and leaves the bindings as they were.
            if (decided && answer == 1)
                AssignKey(keyRow, keyColumn(data));
            data->promptQuestion = uiWindowClose(data->promptQuestion);
        }
        return;
    }
    if (data->promptClosing >= 0) {
        // The count stands still while a question is open, because that branch returns before this
        // one.
        if (++data->promptClosing > kPromptCloseFrames)
            closePrompt(prompt, data);
        return;
    }
    // Mouse button 1 closes the prompt at once, without the closing count. Being tested before the
    // capture, it ends the prompt instead of being bound here.
    if (mouseStateGet().pressed[1] != 0) {
        closePrompt(prompt, data);
        return;
    }
    if (++data->promptFrames <= kPromptWaitFrames || !bindEditPollCapture())
        return;
    if (bindEditIsAssigned()) {
        // The fixed wording takes 56 characters, so a name buffer 64 bytes smaller leaves room for
        // the whole message and its terminator.
        char name[sizeof data->captured - 64];
        bindEditDescribeCaptured(name, sizeof name);
        std::snprintf(data->captured, sizeof data->captured,
                      "%s is already assigned.\nAre you sure you want to continue?", name);
        data->promptQuestion = answerCheckWindowCreate(data->captured, -9999.0f, -9999.0f, -9999.0f, -9999.0f, 0, 0);
        // If the question could not be created, no binding is changed and the prompt goes on to
        // close.
        if (data->promptQuestion != nullptr) {
            answerCheckWindowAddSelect(data->promptQuestion, "OK", 1);
            answerCheckWindowAddSelect(data->promptQuestion, "Cancel", 2);
        }
    } else {
        // A free key is assigned without asking.
        AssignKey(keyRow, keyColumn(data));
    }
    // Started even while a question is open; the prompt then stays for its closing frames after
    // the answer.
    startClosing(data);
}

std::int32_t promptProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    GameConfigData* data = promptData(window);
    // Holds for messages sent during creation, before the data is attached, and for those sent
    // after closePrompt has detached it.
    if (data == nullptr)
        return 0;
    switch (message) {
    case kWndMsgEveryFrame:
        promptFrame(window, data);
        break;
    case kWndMsgUnlinked:
    case kWndMsgClosing:
        // Closed from outside (the part leaving): the question goes with it.
        if (data->promptQuestion != nullptr)
            data->promptQuestion = uiWindowClose(data->promptQuestion);
        // Cleared only if it still names this window, so a prompt opened in the meantime would
        // keep its entry.
        if (data->promptWindow == window)
            data->promptWindow = nullptr;
        wndSetWork(window, nullptr);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

Wnd* configOpenKeyPrompt(GameConfigData* data, std::int32_t row)
{
    // One prompt at a time, since the data has room for the state of just one.
    if (data == nullptr || !isKeyRow(row) || data->promptWindow != nullptr)
        return nullptr;
    Wnd* prompt = configCreateWindowOf("UiConfigKeyPrompt", 4, {730.0f, 490.0f, 460.0f, 100.0f}, promptProc);
    if (prompt == nullptr)
        return nullptr;
    wndEnableInput(prompt);
    wndSetFont(prompt, 0, 24.0f, 24.0f);
    wndSetLetterSpeed(prompt, 0);
    wndSetText(prompt, kConfigKeyPromptText);
    // The state is complete before the data is attached below. promptProc does nothing without it,
    // so no frame can see values left from an earlier prompt.
    data->promptRow = row;
    data->promptFrames = 0;
    data->promptClosing = -1;
    data->promptQuestion = nullptr;
    data->promptWindow = prompt;
    wndSetWork(prompt, data);
    // Comes after the early returns, so a capture is not started when no prompt window could be
    // made.
    bindEditBeginCapture();
    return prompt;
}

void configRefreshValues(GameConfigData* data)
{
    // Key names are not among the things contentProc compares, so a new binding needs this
    // explicit refresh to show.
    if (Wnd* content = configListContentWindow(data))
        wndRefresh(content);
}

void configFollowDevices(GameConfigData* data)
{
    // Costs one comparison while the number of devices stays the same, so it can be called often.
    if (data == nullptr || bindEditDeviceCount() == data->deviceCount)
        return;
    data->deviceCount = bindEditDeviceCount();
    // Plugging in or removing a device can shift the positions in the list, so the current index
    // is asked for again instead of being kept.
    data->values[kConfigRowDevice] = {bindEditCurrentDeviceIndex(), std::max(data->deviceCount - 1, 0)};
    // -1 when the opening device is gone: there is none to go back to.
    data->initial[kConfigRowDevice] = bindEditFindDevice(data->initialDevice);
    // The stored device count of the column is updated separately, so this refresh does not depend
    // on contentProc noticing the change.
    configRefreshValues(data);
}
