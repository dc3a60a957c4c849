/*
 * Runs the slot picker as a small state machine over one shared record, g_list. fileListOpen reads
 * the slots into it and then creates the windows, whose list procedure composes its rows from
 * those blocks. fileListUpdate is then called once a frame: it settles an open overwrite question
 * first, then handles input, and reports a pick, a cancel or that the list is still running. It
 * does not close anything itself, so the caller ends with fileListClose. Only the remembered pick
 * is meant to outlive a list.
 */
#include "ApplicationLayer/Win32/Startup/SaveFileList.h"

#include <cstdio>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/AnswerCheck.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kFrameKind = 5;
constexpr std::int32_t kColor = 1;
constexpr std::uint32_t kTitleStyle = 0x800000;
constexpr std::uint32_t kInfoStyle = 0x40;     // auto height
constexpr std::uint32_t kListStyle = 0x90000a; // list, scrolling text, fixed row count, 0x800000
constexpr std::int32_t kSoundDecide = 1;
constexpr std::int32_t kSoundCancel = 2;
constexpr int kMouseRight = 1;
constexpr std::size_t kInfoTextSize = 512;

struct FileList {
    int saveMode = 0;
    SaveSlotBlock blocks[kFileListSlotCount] = {};
    int valid[kFileListSlotCount] = {};
    Wnd* title = nullptr;
    Wnd* info = nullptr;
    Wnd* list = nullptr;
    char infoText[kInfoTextSize] = {};
    // What the information window shows: the row it was written for, so the
    // text (and its typing) is set again only when the cursor moves.
    int infoRow = -1;
    int rememberedPick = -1;
};

// Rows are counted in two ways around this record: blocks, valid and infoRow count from 0, while
// rememberedPick and the slot numbers given to callers count from 1.
FileList g_list;

// A text field of a slot block, which need not be terminated inside its field.
template <std::size_t N>
int fieldLength(const char (&field)[N])
{
    // Used as the precision of "%.*s", so that printing a title that fills its whole field stops
    // at the field's end.
    return static_cast<int>(strnlen(field, N));
}

const SaveSlotBlock* validBlock(int row)
{
    // Null stands for an empty slot or a row out of range; the text functions turn it into "NONE".
    if (row < 0 || row >= kFileListSlotCount || g_list.valid[row] == 0)
        return nullptr;
    return &g_list.blocks[row];
}

Wnd* createWindow(const char* name, std::uint32_t style, float x, float y, float w, float h, WndProc proc)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = name;
    desc.style = style;
    desc.frameKind = kFrameKind;
    desc.colorIndex = kColor;
    desc.x = x;
    desc.y = y;
    desc.w = w;
    desc.h = h;
    desc.proc = proc;
    desc.halfResolution = 1;
    return wndCreate(&desc);
}

void showInfo(int row)
{
    // A row of -1 equals the value set at opening, so nothing is written until a real row is
    // selected.
    if (g_list.info == nullptr || row == g_list.infoRow)
        return;
    g_list.infoRow = row;
    fileListInfoText(g_list.infoText, sizeof g_list.infoText, row, validBlock(row));
    wndSetText(g_list.info, g_list.infoText);
}

} // namespace

// Each step multiplies by at least the range of the next field, so a later date gives a larger
// key. 31 January 2024 gives 752990 after the day step and 1 February 752991. A present-day key is
// about 65 thousand million, too large for 32 bits.
std::int64_t fileListTimeKey(const SaveSlotBlock& block)
{
    std::int64_t key = block.year;
    key = key * 12 + block.month;
    key = key * 31 + block.day;
    key = key * 24 + block.hour;
    key = key * 60 + block.minute;
    return key * 60 + block.second;
}

int fileListNewestRow(const SaveSlotBlock* blocks, const int* valid, int count)
{
    int newest = -1;
    std::int64_t newestKey = 0;
    for (int i = 0; i < count; ++i) {
        if (valid[i] == 0)
            continue;
        const std::int64_t key = fileListTimeKey(blocks[i]);
        // The test for newest < 0 takes the first valid slot whatever its key; after that only a
        // strictly larger key wins, which keeps the earlier row on ties.
        if (newest < 0 || key > newestKey) {
            newest = i;
            newestKey = key;
        }
    }
    return newest < 0 ? 0 : newest;
}

void fileListRowText(char* out, std::size_t size, int row, const SaveSlotBlock* block)
{
    char date[32] = "NONE";
    if (block != nullptr)
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", block->year, block->month, block->day);
    // Row 7 saved on 5 March 2024 ends in "FILE 07   2024/03/05". The row is printed as given,
    // whereas fileListInfoText adds 1 to its own.
    std::snprintf(out, size, "#FontPos[0,@]FILE %02d   %s", row, date);
}

void fileListInfoText(char* out, std::size_t size, int row, const SaveSlotBlock* block)
{
    if (block == nullptr) {
        std::snprintf(out, size, "[File%02d]\nNONE\n", row + 1);
        return;
    }
    std::snprintf(out, size, "[File%02d]\n%04d/%02d/%02d  %02d:%02d\n%.*s", row + 1, block->year, block->month,
                  block->day, block->hour, block->minute, fieldLength(block->title), block->title);
}

std::int32_t fileListRowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t b)
{
    gptSetScreenSpace(960.0f, 544.0f);
    switch (message) {
    case kWndMsgCreated: {
        wndKerningOn(window);
        wndSetClip(window, false);
        wndSetEdging(window, true);
        wndSetWork(window, nullptr);
        wndSetRowCount(window, kFileListSlotCount);
        // A remembered pick of 7 puts the cursor on row 6, since the cursor counts from 0.
        const int row = g_list.rememberedPick > 0
                            ? g_list.rememberedPick - 1
                            : fileListNewestRow(g_list.blocks, g_list.valid, kFileListSlotCount);
        wndSetListCursor(window, row);
        break;
    }
    case kWndMsgComposed: {
        // The composed text and, behind its buffer, the row being composed.
        auto* text = reinterpret_cast<char*>(b);
        if (text == nullptr)
            break;
        const auto* row = reinterpret_cast<const WndListRow*>(text + kWndComposeSize);
        if (row->rowNumber < 1 || row->rowNumber > kFileListSlotCount)
            break;
        // The row text is appended to what the buffer already holds. With no room for one
        // character and the terminator, the row is left as it is.
        const std::size_t used = strnlen(text, kWndComposeSize);
        if (used + 1 >= kWndComposeSize)
            break;
        fileListRowText(text + used, kWndComposeSize - used, row->rowNumber, validBlock(row->rowNumber - 1));
        break;
    }
    default:
        break;
    }
    return 0;
}

void fileListOpen(int saveMode)
{
    // Closes the windows of an earlier list before their pointers are overwritten below.
    fileListClose();
    g_list.saveMode = saveMode;
    for (int i = 0; i < kFileListSlotCount; ++i) {
        // Cleared first, so that a failed read cannot leave the data of an earlier opening in the
        // block.
        g_list.blocks[i] = SaveSlotBlock{};
        // Missing and damaged slots both count as empty.
        g_list.valid[i] = saveSlotRead(i + 1, &g_list.blocks[i]) == kSaveSlotValid ? 1 : 0;
    }
    g_list.infoText[0] = '\0';
    // Forces the first showInfo for a real row to write its text, even when the last list ended on
    // the same row.
    g_list.infoRow = -1;
    g_list.title = createWindow("FileListTitle", kTitleStyle, 405, 15, 150, 45, nullptr);
    if (g_list.title != nullptr)
        wndSetText(g_list.title, saveMode != 0 ? "SAVE" : "LOAD");
    g_list.info = createWindow("FileListInfo", kInfoStyle, 215, 360, 530, 160, nullptr);
    if (g_list.info != nullptr)
        wndSetText(g_list.info, g_list.infoText);
    g_list.list = createWindow("FileList", kListStyle, 215, 75, 530, 270, fileListRowProc);
}

int fileListUpdate()
{
    Wnd* list = g_list.list;
    if (list == nullptr)
        return -2; // no list to pick from
    // This selection counts from 1 and is read before the input is processed, so a decide press
    // acts on the row that was selected when the frame began.
    const int n = wndGetListSelection(list);
    const bool haveRow = n >= 1 && n <= kFileListSlotCount;

    // While the poll gives an answer, the function returns before the list sees any input, so the
    // cursor cannot move under the question. Answer 2 picks the row; other non-zero answers keep
    // the list running.
    if (const std::int32_t question = confirmOverwritePoll(); question != 0) {
        if (question == 2 && haveRow) {
            g_list.rememberedPick = n;
            return n;
        }
        return -1;
    }

    wndProcessInput(list, nullptr);
    VxPadState* pad = VxPad_Get(0);
    if (VxPad_IsTriggered(pad, vxPadDecideMask) != 0) {
        if (g_list.saveMode != 0) {
            if (haveRow) {
                wndPlaySound(kSoundDecide);
                // Saving over a used slot does not pick it yet: the pick comes from the poll above
                // in a later call. An empty slot is picked at once. In a load list, deciding on an
                // empty slot does nothing and plays no sound.
                if (g_list.valid[n - 1] != 0) {
                    confirmOverwriteOpen();
                    return -1;
                }
                g_list.rememberedPick = n;
                return n;
            }
        } else if (haveRow && g_list.valid[n - 1] != 0) {
            wndPlaySound(kSoundDecide);
            g_list.rememberedPick = n;
            return n;
        }
    } else if (VxPad_IsTriggered(pad, vxPadCancelMask) != 0 || mouseStateGet().held[kMouseRight] != 0) {
        wndPlaySound(kSoundCancel);
        return -2;
    }

    // Read again after the input, so the information follows the cursor in the same frame. This
    // selection counts from 0.
    showInfo(wndListGetSelection(list));
    return -1;
}

void fileListClose()
{
    // Also runs with null handles, as on the first fileListOpen, and keeps whatever wndClose
    // returns as the new handle.
    g_list.list = wndClose(g_list.list);
    g_list.info = wndClose(g_list.info);
    g_list.title = wndClose(g_list.title);
}

Wnd* fileListGetWindow(FileListWindow which)
{
    switch (which) {
    case kFileListTitle: return g_list.title;
    case kFileListInfo: return g_list.info;
    case kFileListList: return g_list.list;
    }
    return nullptr;
}

int fileListRememberedPick() { return g_list.rememberedPick; }

void fileListForgetPick() { g_list.rememberedPick = -1; }
