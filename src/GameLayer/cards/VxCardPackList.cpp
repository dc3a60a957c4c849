/*
 * Shows card packs as a carousel in two directions: a vertical column of series, each a horizontal
 * row of packs, with the centre pack open to being taken. Load builds the entries and rows once,
 * Open filters them by mode, and Update runs state 0 opening, 1 taking input, 2 closing and -1
 * closed. The start of a scroll closes captions and blocks input, and onScroll brings both back at
 * its end. Pictures, sheet and drag table are shared between lists and counted by use, so each
 * Load needs its Release.
 */
#include "GameLayer/cards/VxCardPackList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr std::int32_t kArchive = 2;
constexpr const char* kSheetPath = "/Shop/cardpack_sel00.tid";
// The ease in VxSwipeRow::Update fits exactly this count: its divisor 136 is 1 + 2 + ... + 16.
// Changing one without the other makes the row jump at the end of a scroll.
constexpr std::int16_t kScrollFrames = 16;
constexpr float kSwipeDistance = 50.0f;
constexpr std::int32_t kCaptionFrames = 4;
// Draw's factors 0.125 and 0.0625 rest on these 8 frames: at 8 both the fade and the scale arrive
// at 1.
constexpr std::int32_t kStateFrames = 8;
constexpr std::uint32_t kPadUp = 0x1, kPadDown = 0x2, kPadLeft = 0x4, kPadRight = 0x8;
constexpr std::int32_t kSoundDecide = 0, kSoundCancel = 2, kSoundCursor = 3, kSoundBuzzer = 6, kSoundOpen = 7,
                       kSoundClose = 8;
constexpr std::int32_t kGuideDecide = 0, kGuideBack = 9, kGuideMove = 28;
// The world texts of the captions: the money unit, the special sale's prefix,
// the held count's unit and the no-pack line.
constexpr std::int32_t kTextMoneyUnit = 15, kTextSalePrefix = 16, kTextHeldUnit = 17, kTextNoPack = 13;
constexpr float kPackWidth = 176.0f, kPackHeight = 224.0f;
constexpr float kRowY = 304.0f;

// Packs with the same number share one entry and thus one texture.
struct PackPicture {
    GptTexture* texture;
    std::uint32_t number;
};

// What every list shares.
struct SharedResources {
    GptTexture* sheet = nullptr;
    PackPicture* pictures = nullptr; // "mem_cardpack_tex"
    std::int32_t pictureCount = 0;
    // Counts loaded lists, while hookUses below counts swipe rows: a list takes these resources
    // once but the hook once for its column and once for each series.
    std::int32_t uses = 0;
    VxDragTable drags{};
    VxPadMessageEntry* hook = nullptr;
    std::int32_t hookUses = 0;
};
SharedResources g_shared;

// A missing texture and a failed load count as ended too; otherwise one bad picture would keep
// IsReady false and the list would never open. Whether a texture can be drawn is the stricter
// question of drawable.
bool loadEnded(const GptTexture* texture)
{
    return texture == nullptr || wndGraphics().textureReady(texture) || wndGraphics().textureFailed(texture);
}

bool drawable(const GptTexture* texture) { return texture != nullptr && wndGraphics().textureReady(texture); }

// Takes the pointer by reference and clears it, so a second call finds nothing to release.
void releaseTexture(GptTexture*& texture)
{
    if (texture != nullptr)
        wndGraphics().releaseTexture(texture);
    texture = nullptr;
}

// The picture table: one entry per distinct picture number of every pack
// record, entered in pack order.
void buildPictureTable()
{
    const std::int32_t packs = static_cast<std::int32_t>(dbGetCardPacCount());
    std::int32_t distinct = 0;
    for (std::int32_t i = 0; i < packs; ++i) {
        const std::uint32_t number = dbGetCardPacSeriesNumber(dbGetCardPacRootByIndex(static_cast<std::uint32_t>(i)));
        bool seen = false;
        // This pass just counts, to size the table: a pack adds one when no earlier pack has its
        // number. Numbers 5, 5, 7 give 2.
        for (std::int32_t k = 0; k < i && !seen; ++k)
            seen = dbGetCardPacSeriesNumber(dbGetCardPacRootByIndex(static_cast<std::uint32_t>(k))) == number;
        distinct += seen ? 0 : 1;
    }
    // Zero before the early returns, so that a table without memory is searched and released as an
    // empty one.
    g_shared.pictureCount = 0;
    if (distinct == 0)
        return;
    g_shared.pictures = static_cast<PackPicture*>(
        GameMemory::allocInterface(sizeof(PackPicture) * static_cast<std::size_t>(distinct), "mem_cardpack_tex"));
    if (g_shared.pictures == nullptr) {
        diagPrint("VxCardPackList : Memory Error !!\n");
        return;
    }
    // The second pass fills the table and compares against the entries stored so far. The bound on
    // distinct keeps the writes inside the allocation.
    for (std::int32_t i = 0; i < packs && g_shared.pictureCount < distinct; ++i) {
        const std::uint32_t number = dbGetCardPacSeriesNumber(dbGetCardPacRootByIndex(static_cast<std::uint32_t>(i)));
        bool seen = false;
        for (std::int32_t k = 0; k < g_shared.pictureCount && !seen; ++k)
            seen = g_shared.pictures[k].number == number;
        if (seen)
            continue;
        char path[64];
        PackPicture& entry = g_shared.pictures[g_shared.pictureCount++];
        entry.number = number;
        // An entry without a texture stays in the table: it counts as loaded, and its packs are
        // simply not drawn.
        entry.texture = dbPathGetCardPackage(number, path, sizeof path) ? wndGraphics().loadTexture(kArchive, path)
                                                                         : nullptr;
    }
}

// The first loaded list brings the resources in; later ones just raise the count.
void takeResources()
{
    if (g_shared.uses++ > 0)
        return;
    buildPictureTable();
    g_shared.sheet = wndGraphics().loadTexture(kArchive, kSheetPath);
}

// The last list out frees everything. A call while nobody holds the resources is ignored, so the
// count does not go below 0.
void dropResources()
{
    if (g_shared.uses <= 0 || --g_shared.uses > 0)
        return;
    for (std::int32_t i = 0; i < g_shared.pictureCount; ++i)
        releaseTexture(g_shared.pictures[i].texture);
    if (g_shared.pictures != nullptr)
        GameMemory::freeInterface(g_shared.pictures);
    g_shared.pictures = nullptr;
    g_shared.pictureCount = 0;
    releaseTexture(g_shared.sheet);
}

// The first row clears the drag table, so that drags left from an earlier use cannot start a
// swipe. Registering is tried again whenever there is no hook yet, even if the count is already
// above 0.
void takeHook()
{
    if (g_shared.hookUses++ == 0 || g_shared.hook == nullptr) {
        g_shared.drags.Clear();
        if (g_shared.hook == nullptr)
            g_shared.hook =
                VxPad_AddMessageFunction(VxDragTableMessage, reinterpret_cast<std::uintptr_t>(&g_shared.drags));
    }
}

// The last row takes the message function out again. The count is held at 0, so a surplus call
// cannot upset the next takeHook.
void dropHook()
{
    if (--g_shared.hookUses <= 0) {
        g_shared.hookUses = 0;
        if (g_shared.hook != nullptr)
            VxPad_RemoveMessageFunction(g_shared.hook);
        g_shared.hook = nullptr;
    }
}

// Left and top edges belong to the box, right and bottom do not. A box of four zeros therefore
// contains no point, which is how the column goes without taps.
bool inBox(float x, float y, float left, float top, float right, float bottom)
{
    return left <= x && x < right && top <= y && y < bottom;
}

// The second modulo turns C++'s negative remainder round: -1 of 5 gives -1, then 4. With n at 0
// the answer is 0, an index GetItem refuses in an empty row.
std::int32_t wrapIndex(std::int32_t i, std::int32_t n) { return n > 0 ? ((i % n) + n) % n : 0; }

const VxCardPackEntry* entryOf(const void* item) { return static_cast<const VxCardPackEntry*>(item); }

// "%s%s" of two texts into a caption.
void joinText(char* out, std::size_t size, const char* a, const char* b)
{
    std::snprintf(out, size, "%s%s", a != nullptr ? a : "", b != nullptr ? b : "");
}

// Declared ahead because Rebuild hands it to the column and rows.
void onScroll(void* context);

} // namespace

// ---- VxSwipeRow -----------------------------------------------------------------------------

void VxSwipeRow::Init()
{
    // Overwrites the items pointer without freeing it, so this is for raw memory or a row just
    // released. The tracked drag needs -1 because 0 is a valid table entry.
    std::memset(this, 0, sizeof *this);
    trackedDrag = -1;
    minimumCount = 1;
}

// Frees an earlier array first, so it may be called again. Capacity stays 0 for a size of 0 or
// when memory is short, and Add then drops what it is given.
void VxSwipeRow::Alloc(std::int32_t size)
{
    if (items != nullptr)
        GameMemory::freeInterface(items);
    items = nullptr;
    capacity = 0;
    if (size <= 0)
        return;
    items = static_cast<const void**>(
        GameMemory::allocInterface(sizeof(void*) * static_cast<std::size_t>(size), "pack_scroll_work"));
    if (items != nullptr)
        capacity = size;
}

// Empties the row but keeps its array, capacity, zones and hold on the hook, so Rebuild can fill
// it again without allocating.
void VxSwipeRow::Clear()
{
    count = 0;
    current = 0;
    last = 0;
    scrolling = 0;
    framesLeft = 0;
    offset = 0.0f;
    trackedDrag = -1;
    ClearDragFlags();
}

// Stores the address alone, so the item has to outlive its stay in the row; items past the
// capacity are dropped.
void VxSwipeRow::Add(const void* item)
{
    if (items == nullptr || count >= capacity)
        return;
    items[count++] = item;
    // The highest index; Update wraps around last + 1 when a scroll ends.
    last = count - 1;
}

const void* VxSwipeRow::GetItem(std::int32_t index) const
{
    return items != nullptr && index >= 0 && index < count ? items[index] : nullptr;
}

// The sign is the way the content moves, not the index: 1 moves it right or down and brings the
// previous item to the centre, -1 brings the next one. Zero counts as 1.
void VxSwipeRow::StartScroll(std::int32_t towards)
{
    scrolling = 1;
    framesLeft = kScrollFrames;
    direction = static_cast<std::int16_t>(towards < 0 ? -1 : 1);
    offset = 0.0f;
}

// Answers 1 for a tap, 2 on the frame a swipe starts a scroll, otherwise 0. One of the three
// stages runs per call: a scroll shuts out drags, and a tracked drag shuts out the search for a
// new one.
std::int32_t VxSwipeRow::Update()
{
    VxDragTable& table = g_shared.drags;
    table.FeedPointer(mouseStateGet());
    auto released = [&table](std::int32_t i) {
        return table.entries[i].id == -1 || table.entries[i].phase != kVxTouchPhaseDragged;
    };

    // 1. A scroll runs its course; a drag let go meanwhile is forgotten.
    if (scrolling) {
        if (trackedDrag >= 0 && released(trackedDrag)) {
            trackedDrag = -1;
            ClearDragFlags();
        }
        --framesLeft;
        if (framesLeft > 0) {
            // A quadratic ease-out in whole units: 135/136 of a step at c = 15.
            const std::int32_t c = kScrollFrames - framesLeft;
            // The span carries the direction's sign. With a step of 320 and direction -1, c = 1
            // gives 16 * -320 / 136 = -37 and c = 8 gives 100 * -320 / 136 = -235: fast at first,
            // slower towards the end.
            const auto span = static_cast<std::int32_t>(static_cast<float>(direction) * step);
            // NOLINTNEXTLINE(bugprone-integer-division): the ease moves in whole units
            offset = static_cast<float>((16 * c - c * (c - 1) / 2) * span / 136);
            return 0;
        }
        // The offset drops to 0 in the same call in which the neighbour that slid in becomes
        // current, so nothing moves on screen. Direction 1 at index 0 of 4 wraps to 3.
        offset = 0.0f;
        current = wrapIndex(current - direction, last + 1);
        scrolling = 0;
        // Called last, because onScroll opens captions from the new current item.
        if (onChange != nullptr)
            onChange(onChangeContext);
        return 0;
    }

    // 2. The tracked drag: a tap when let go, a swipe once it has gone 50 units.
    if (trackedDrag >= 0) {
        if (released(trackedDrag)) {
            // Read before the flags are cleared, since the tap flag is one of them.
            const std::int32_t result = tap ? 1 : 0;
            trackedDrag = -1;
            ClearDragFlags();
            return result;
        }
        // A drag that has been used up, or that input was blocked for, stays tracked until it is
        // let go. It is thus not picked up as a new one in stage 3.
        if (!dragging || !enabled)
            return 0;
        const VxDragEntry& e = table.entries[trackedDrag];
        const float x = screenToLayoutX(e.x), y = screenToLayoutY(e.y);
        // A tap can be lost but not regained: a finger that leaves the box and returns no longer
        // counts.
        if (tap && !inBox(x, y, tapLeft, tapTop, tapRight, tapBottom))
            tap = 0;
        // One drag starts at most one scroll; the finger has to be lifted before the next.
        if (swiped) {
            dragging = 0;
            return 0;
        }
        // Measured along the row's own axis in layout units, so the distance does not depend on
        // the window size. A move of -60 passes the limit and goes to the next item, one of -40
        // does nothing yet.
        const float moved = vertical ? y - screenToLayoutY(e.startY) : x - screenToLayoutX(e.startX);
        if (moved > -kSwipeDistance && moved < kSwipeDistance)
            return 0;
        swiped = 1;
        tap = 0;
        // With nothing to scroll to, the swipe is used up all the same, and the drag no longer
        // ends as a tap.
        if (count <= minimumCount || last == 0)
            return 0;
        StartScroll(moved < 0.0f ? -1 : 1);
        wndPlaySound(kSoundCursor);
        return 2;
    }

    // 3. A drag that begins in the zone is followed.
    if (!enabled)
        return 0;
    // The first drag that fits wins. Its starting point decides, so a drag that merely wanders
    // into the zone from outside is not taken.
    for (std::int32_t i = 0; i < kVxDragEntryCount; ++i) {
        const VxDragEntry& e = table.entries[i];
        if (e.id == -1 || e.phase != kVxTouchPhaseDragged)
            continue;
        const float sx = screenToLayoutX(e.startX), sy = screenToLayoutY(e.startY);
        if (!inBox(sx, sy, dragLeft, dragTop, dragRight, dragBottom))
            continue;
        trackedDrag = i;
        tap = inBox(sx, sy, tapLeft, tapTop, tapRight, tapBottom) ? 1 : 0;
        dragging = 1;
        swiped = 0;
        break;
    }
    return 0;
}

// The hook is given back only if this row took it, which keeps hookUses in step. Init then leaves
// nothing for a second call to free.
void VxSwipeRow::Release()
{
    if (hookTaken)
        dropHook();
    if (items != nullptr)
        GameMemory::freeInterface(items);
    Init();
}

// ---- shared resources ---------------------------------------------------------------------

GptTexture* vxCardPackPicture(std::uint32_t pictureNumber)
{
    // Null stands for an unknown number as well as for a picture without a texture; drawPack skips
    // both.
    for (std::int32_t i = 0; i < g_shared.pictureCount; ++i)
        if (g_shared.pictures[i].number == pictureNumber)
            return g_shared.pictures[i].texture;
    return nullptr;
}

GptTexture* vxCardPackSheet() { return g_shared.sheet; }
VxDragTable& vxCardPackDragTable() { return g_shared.drags; }
std::int32_t vxCardPackHookUses() { return g_shared.hookUses; }

// False while no list is loaded. Since failed loads count as ended, true does not promise that a
// given picture can be drawn.
bool VxCardPackList::IsReady()
{
    if (g_shared.uses <= 0 || !loadEnded(g_shared.sheet))
        return false;
    for (std::int32_t i = 0; i < g_shared.pictureCount; ++i)
        if (!loadEnded(g_shared.pictures[i].texture))
            return false;
    return true;
}

// Writes Shift-JIS full-width digits, two bytes each, from 0x82 0x4F for zero. Values from 0 to
// 999999999 take at most 19 bytes with the terminator, so the callers' 24 are enough; negative
// values are written as zero.
void VxFullWidthNumber(char* out, std::int32_t value)
{
    std::int32_t v = std::max(value, 0);
    char* p = out;
    bool started = false;
    for (std::int32_t unit = 100000000; unit >= 1; unit /= 10) {
        const std::int32_t digit = unit == 100000000 ? v / unit : (v / unit) % 10;
        // Leading zeros are skipped, inner ones kept: 105 starts at unit 100 and then writes its 0
        // and 5. The test on unit lets the last digit through, so that 0 still gives one digit.
        if (digit == 0 && !started && unit > 1)
            continue;
        started = true;
        *p++ = static_cast<char>(0x82);
        *p++ = static_cast<char>(0x4F + digit);
    }
    *p = 0;
}

// Plate 0 is the left neighbour, 1 the right one, 2 the centre. The centre name sits higher, at
// 160 against 196, because Draw shows the neighbours smaller.
VxPackCaptionPlace vxPackNamePlace(std::int32_t plate, std::int32_t packs)
{
    static constexpr float kX[kVxPackCaptionPlates] = {160.0f, 800.0f, 480.0f};
    if (packs <= 1 || plate == 2)
        return {480.0f, 160.0f};
    return {kX[std::clamp(plate, 0, 2)], 196.0f};
}

// Mirrors the names about the row's centre line at 304: 160 and 448 are both 144 away from it, 196
// and 412 both 108.
VxPackCaptionPlace vxPackPricePlace(std::int32_t plate, std::int32_t packs)
{
    static constexpr float kX[kVxPackCaptionPlates] = {160.0f, 800.0f, 480.0f};
    if (packs <= 1 || plate == 2)
        return {480.0f, 448.0f};
    return {kX[std::clamp(plate, 0, 2)], 412.0f};
}

// ---- VxCardPackList -------------------------------------------------------------------------

void VxCardPackList::Init()
{
    // Clears the pointers without freeing, so this is for a new list or the end of Release. State
    // -1 makes Update and Draw do nothing.
    std::memset(this, 0, sizeof *this);
    packCount = static_cast<std::int32_t>(dbGetCardPacCount());
    column.Init();
    panel.Clear();
    state = -1;
}

void VxCardPackList::Load()
{
    // A second call must not count this list twice in the shared resources.
    if (loaded)
        return;
    packCount = static_cast<std::int32_t>(dbGetCardPacCount());
    seriesCount = static_cast<std::int32_t>(dbGetCardPacSeriesCount());
    if (packCount > 0)
        entries = static_cast<VxCardPackEntry*>(GameMemory::allocInterface(
            sizeof(VxCardPackEntry) * static_cast<std::size_t>(packCount), "mem_cardpack_param"));
    if (seriesCount > 0)
        series = static_cast<VxCardPackSeries*>(GameMemory::allocInterface(
            sizeof(VxCardPackSeries) * static_cast<std::size_t>(seriesCount), "mem_cardpack_series"));
    if ((packCount > 0 && entries == nullptr) || (seriesCount > 0 && series == nullptr))
        diagPrint("VxCardPackList::Load : Memory Error !!\n");
    // Without memory the count becomes 0, so the loops below do not touch the null array and the
    // list goes on empty.
    if (entries == nullptr)
        packCount = 0;
    if (series == nullptr)
        seriesCount = 0;
    for (std::int32_t i = 0; i < packCount; ++i)
        entries[i] = {dbGetCardPacRootByIndex(static_cast<std::uint32_t>(i)), 0};
    for (std::int32_t s = 0; s < seriesCount; ++s) {
        series[s].capacity = 0;
        series[s].name = dbGetRecordText(kDbCardPacSeries, dbGetCardPacSeriesByIndex(static_cast<std::uint32_t>(s)), 4);
        // The array is raw memory: without this, the later Alloc would free whatever pointer
        // happened to lie there.
        series[s].row.Init();
    }
    takeResources();
    // A pack of a series the table does not hold is left out of every row.
    for (std::int32_t i = 0; i < packCount; ++i) {
        const std::int32_t s = dbGetCardPacSeries(entries[i].pack);
        if (s < seriesCount)
            // NOLINTNEXTLINE(clang-analyzer-core.NullDereference): s is a byte, never below a count of 0.
            ++series[s].capacity;
        else
            diagPrint("VxCardPackList::Load : Pack %u Series %d Error !!\n",
                      static_cast<unsigned>(getRecordId(entries[i].pack)), static_cast<int>(s));
    }

    GptTexture* sheet = g_shared.sheet;
    panel.Init();
    // This has to stay the first slot added, because Update compares the tapped slot with 0 and
    // presses slot 0 for the cancel button.
    const std::int32_t back = panel.AddSlot(160, 0, 160, 64, sheet);
    panel.SetSlotCentre(back, 80, 512, -1);
    panel.SetSlotShown(back, true);
    panel.SetSlotTouchable(back, true);
    char name[32];
    for (std::int32_t i = 0; i < kVxPackCaptionPlates; ++i) {
        std::snprintf(name, sizeof name, "name%d", static_cast<int>(i));
        names[i].Init(name, sheet, 64, 160, 288, 48, false);
        std::snprintf(name, sizeof name, "price%d", static_cast<int>(i));
        prices[i].Init(name, sheet, 64, 64, 176, 48, false);
    }
    seriesCaption.Init("series00", sheet, 64, 112, 384, 48, false);
    moneyCaption.Init("money00", sheet, 64, 160, 288, 48, false);
    noPackCaption.Init("no_pack", sheet, 64, 160, 288, 48, false);
    for (VxBalloon* balloon : {&names[0], &names[1], &names[2], &prices[0], &prices[1], &prices[2], &seriesCaption,
                               &moneyCaption, &noPackCaption})
        balloon->SetLayoutSpace(true);
    // Update shows the button and lets it take touches when the opening ends.
    panel.SetVisible(false);
    panel.SetTouchEnabled(false);
    column.Alloc(seriesCount);
    // The capacities count each pack of a series, on offer or not, so Rebuild can refill the rows
    // for any mode without allocating.
    for (std::int32_t s = 0; s < seriesCount; ++s)
        series[s].row.Alloc(series[s].capacity);
    loaded = 1;
}

// Mode 1 lists packs by the held count, modes 0 and 2 by sale kind. Rebuild goes first, because
// Show opens the captions from the new centre pack.
void VxCardPackList::Open(std::int32_t listMode)
{
    mode = listMode;
    Rebuild();
    Show();
}

bool VxCardPackList::CanTake(const std::uint8_t* pack) const
{
    if (pack == nullptr)
        return false;
    // Rebuild puts only packs with a count above 0 into the rows of this mode, so neither money
    // nor stock is asked again.
    if (mode == 1)
        return true;
    // Compared in 64 bits, so that a large unsigned price cannot turn negative and look
    // affordable.
    const std::int64_t price = static_cast<std::int64_t>(dbGetCardPacPrice(pack));
    return dbGetMoney() >= price && vxPackStockCount(getRecordId(pack)) > 0;
}

void VxCardPackList::Rebuild()
{
    auto prepare = [](VxSwipeRow& row, bool vertical) {
        row.Clear();
        // Clear leaves hookTaken alone, so opening the list again does not count the same row
        // twice.
        if (!row.hookTaken) {
            takeHook();
            row.hookTaken = 1;
        }
        row.vertical = vertical ? 1 : 0;
        row.minimumCount = 1;
    };
    prepare(column, true);
    // Has to match the spacing Draw puts between series, as the 320 below has to match that
    // between packs; otherwise the picture would jump when a scroll ends.
    column.step = 256.0f;
    // This zone overlaps those of the rows, so one drag may be tracked by both. The axis that
    // first passes the swipe distance decides, because Update then calls DisableInput, which stops
    // the other.
    column.dragLeft = 300;
    column.dragTop = -176;
    column.dragRight = 660;
    column.dragBottom = 784;
    column.tapLeft = column.tapTop = column.tapRight = column.tapBottom = 0;
    column.onChange = onScroll;
    column.onChangeContext = this;
    for (std::int32_t s = 0; s < seriesCount; ++s) {
        VxSwipeRow& row = series[s].row;
        prepare(row, false);
        row.step = 320.0f;
        row.dragLeft = 0;
        row.dragTop = 124;
        row.dragRight = 960;
        row.dragBottom = 484;
        // The centre pack's own rectangle: 176 by 224 units around (480, 304).
        row.tapLeft = 392;
        row.tapTop = 192;
        row.tapRight = 568;
        row.tapBottom = 416;
        row.onChange = onScroll;
        row.onChangeContext = this;
    }
    for (std::int32_t i = 0; i < packCount; ++i) {
        VxCardPackEntry& entry = entries[i];
        const std::uint8_t* pack = entry.pack;
        bool available = false;
        if (mode == 1) {
            available = vxPackStockCount(getRecordId(pack)) > 0;
        } else {
            // Kind 0 is on offer in mode 0, kind 1 there too once its system flag is set, and kind
            // 2 in mode 2. Other kinds stay out.
            switch (dbGetCardPacSaleKind(pack)) {
            case 0: available = mode == 0; break;
            case 1: available = mode == 0 && dbGetSystemFlag(dbGetCardPacFlagNo(pack)); break;
            case 2: available = mode == 2; break;
            default: break;
            }
        }
        entry.available = available ? 1 : 0;
        const std::int32_t s = dbGetCardPacSeries(pack);
        if (available && s < seriesCount)
            series[s].row.Add(&entry);
    }
    // Series without a pack on offer are left out, so a position in the column is not an index
    // into the series array.
    for (std::int32_t s = 0; s < seriesCount; ++s)
        if (series[s].row.count > 0)
            column.Add(&series[s]);
}

VxCardPackSeries* VxCardPackList::CurrentSeries() const
{
    // The rows store const pointers, but the column holds elements of this list's own series
    // array, so casting the const away is allowed. The result is null for an empty column, and
    // callers test it.
    return static_cast<VxCardPackSeries*>(const_cast<void*>(column.GetCurrent()));
}

void VxCardPackList::OpenPackCaptions()
{
    const VxCardPackSeries* current = CurrentSeries();
    if (current == nullptr)
        return;
    const VxSwipeRow& row = current->row;
    // The plates of the packs current - 1, current + 1 and current; one pack has only the last.
    const std::int32_t offsets[kVxPackCaptionPlates] = {-1, 1, 0};
    // With two packs, previous and next are the same one, and both side plates describe it, just
    // as Draw shows it on both sides.
    for (std::int32_t plate = 0; plate < kVxPackCaptionPlates; ++plate) {
        if (row.count <= 1 && plate != 2)
            continue;
        const VxCardPackEntry* entry = entryOf(row.GetItem(wrapIndex(row.current + offsets[plate], row.count)));
        if (entry == nullptr)
            continue;
        const std::uint8_t* pack = entry->pack;
        char digits[24], text[64];
        if (mode == 1) {
            VxFullWidthNumber(digits, vxPackStockCount(getRecordId(pack)));
            joinText(text, sizeof text, digits, dbGetStrWorld(kTextHeldUnit));
        } else {
            // Held to nine digits, the most VxFullWidthNumber has room to write.
            VxFullWidthNumber(digits, static_cast<std::int32_t>(std::min<std::uint32_t>(dbGetCardPacPrice(pack),
                                                                                       999999999u)));
            if (mode == 2)
                joinText(text, sizeof text, dbGetStrWorld(kTextSalePrefix), digits);
            else
                joinText(text, sizeof text, digits, dbGetStrWorld(kTextMoneyUnit));
        }
        const VxPackCaptionPlace name = vxPackNamePlace(plate, row.count);
        const VxPackCaptionPlace price = vxPackPricePlace(plate, row.count);
        names[plate].Open(name.x, name.y, dbGetRecordText(kDbCardPacRoot, pack, 4), kCaptionFrames);
        prices[plate].Open(price.x, price.y, text, kCaptionFrames);
    }
    seriesCaption.Open(kVxPackSeriesPlace.x, kVxPackSeriesPlace.y, current->name, kCaptionFrames);
}

void VxCardPackList::ClosePackCaptions(std::int32_t frames)
{
    for (std::int32_t plate = 0; plate < kVxPackCaptionPlates; ++plate) {
        names[plate].Close(frames);
        prices[plate].Close(frames);
    }
}

// Stops new drags, but not a scroll already under way: VxSwipeRow::Update looks at scrolling
// before it looks at enabled. The scroll's start can therefore call this and still run to its end.
void VxCardPackList::DisableInput()
{
    arrowsShown = 0;
    column.enabled = 0;
    column.ClearDragFlags();
    for (std::int32_t s = 0; s < seriesCount; ++s) {
        series[s].row.enabled = 0;
        series[s].row.ClearDragFlags();
    }
}

void VxCardPackList::EnableInput()
{
    // A scroll may end while the list is closing; onScroll must not turn input on again then.
    if (state == 2)
        return;
    arrowsShown = 1;
    arrowCounter = 0;
    column.enabled = 1;
    column.ClearDragFlags();
    for (std::int32_t s = 0; s < seriesCount; ++s) {
        series[s].row.enabled = 1;
        series[s].row.ClearDragFlags();
    }
}

void VxCardPackList::Show()
{
    captionsOpen = 1;
    OpenPackCaptions();
    if (mode != 1) {
        char digits[24], text[64];
        VxFullWidthNumber(digits, dbGetMoney());
        if (mode == 2)
            joinText(text, sizeof text, dbGetStrWorld(kTextSalePrefix), digits);
        else
            joinText(text, sizeof text, digits, dbGetStrWorld(kTextMoneyUnit));
        moneyCaption.Open(kVxPackMoneyPlace.x, kVxPackMoneyPlace.y, text, kCaptionFrames);
    }
    if (!HasItems())
        noPackCaption.Open(kVxPackNoPackPlace.x, kVxPackNoPackPlace.y, dbGetStrWorld(kTextNoPack), kCaptionFrames);
    // Input stays off for the 8 opening frames, until Update enters state 1.
    DisableInput();
    panel.SetVisible(false);
    panel.SetTouchEnabled(false);
    state = 0;
    stateTimer = kStateFrames;
    wndPlaySound(kSoundOpen);
}

// Closes the captions under the same conditions under which Show opened them. The result is not
// set here: callers store it themselves, and Update hands it out when the closing has ended.
void VxCardPackList::Hide()
{
    // Cleared so that a scroll still running does not reopen the captions from onScroll.
    captionsOpen = 0;
    ClosePackCaptions(kCaptionFrames);
    seriesCaption.Close(kCaptionFrames);
    if (mode != 1)
        moneyCaption.Close(kCaptionFrames);
    if (!HasItems())
        noPackCaption.Close(kCaptionFrames);
    DisableInput();
    panel.SetVisible(false);
    panel.SetTouchEnabled(false);
    state = 2;
    stateTimer = kStateFrames;
    wndPlaySound(kSoundClose);
}

// Reached from the decide button and from a tap on the centre pack. It merely records the choice;
// neither money nor stock changes here.
void VxCardPackList::TakeCentrePack()
{
    const VxCardPackSeries* current = CurrentSeries();
    const VxCardPackEntry* entry = current != nullptr ? entryOf(current->row.GetCurrent()) : nullptr;
    if (entry == nullptr || !CanTake(entry->pack)) {
        wndPlaySound(kSoundBuzzer);
        return;
    }
    Hide();
    selected = entry->pack;
    result = 2;
    wndPlaySound(kSoundDecide);
}

std::int32_t VxCardPackList::Update()
{
    if (state < 0)
        return 0;
    keyGuideRequest(kGuideDecide);
    keyGuideRequest(kGuideBack);
    keyGuideRequest(kGuideMove);
    // The timers wait for the loads, so the opening does not run out before the pictures can be
    // seen.
    if (!IsReady())
        return 0;

    // 1. The button and the captions.
    const std::int32_t tapped = panel.Poll();
    for (VxBalloon* balloon : {&names[0], &names[1], &names[2], &prices[0], &prices[1], &prices[2], &seriesCaption,
                               &moneyCaption, &noPackCaption})
        balloon->Update();

    // 2. Opening and closing.
    if (state == 0 && --stateTimer <= 0) {
        panel.SetVisible(true);
        panel.SetTouchEnabled(true);
        state = 1;
        EnableInput();
    } else if (state == 2 && --stateTimer <= 0) {
        // Set before the return, so the result is handed out once and later calls answer 0.
        state = -1;
        return result;
    }

    VxSwipeRow* row = CurrentSeries() != nullptr ? &CurrentSeries()->row : nullptr;
    if (state == 1) {
        // 3. The back button.
        if (tapped == 0) {
            Hide();
            result = 1;
            wndPlaySound(kSoundCancel);
        } else {
            // 4. The pad.
            const VxPadState* pad = VxPad_Get(0);
            // Holding a direction keeps scrolling through repeats, whereas decide and cancel take
            // the first press alone.
            auto pressed = [pad](std::uint32_t mask) {
                return VxPad_IsTriggered(pad, mask) != 0 || VxPad_IsRepeat(pad, mask) != 0;
            };
            const bool scrolling = column.scrolling || (row != nullptr && row->scrolling);
            if (VxPad_IsTriggered(pad, vxPadDecideMask)) {
                if (!HasItems())
                    wndPlaySound(kSoundBuzzer);
                else if (!scrolling)
                    TakeCentrePack();
            } else if (VxPad_IsTriggered(pad, vxPadCancelMask)) {
                // Cancel presses the back button instead of closing here, which leaves the closing
                // to step 3.
                panel.Press(0);
            } else if ((pressed(kPadUp) || pressed(kPadDown)) && column.count > 1 && column.enabled) {
                // Up moves the content down and so brings the previous series, as left does with
                // packs further below. The enabled test keeps a held button from restarting a
                // scroll that is still running.
                column.StartScroll(pressed(kPadUp) ? 1 : -1);
                wndPlaySound(kSoundCursor);
                ClosePackCaptions(kCaptionFrames);
                seriesCaption.Close(kCaptionFrames);
                DisableInput();
            } else if ((pressed(kPadLeft) || pressed(kPadRight)) && row != nullptr && row->count > 1 &&
                       row->enabled) {
                row->StartScroll(pressed(kPadLeft) ? 1 : -1);
                wndPlaySound(kSoundCursor);
                ClosePackCaptions(kCaptionFrames);
                DisableInput();
            }
        }
    }

    // 5. The column and the current row follow their drags and scrolls.
    const std::int32_t columnResult = column.Update();
    // Just a swipe answers 2. A scroll begun by the pad has already closed its captions above.
    if (columnResult == 2) {
        ClosePackCaptions(kCaptionFrames);
        seriesCaption.Close(kCaptionFrames);
        DisableInput();
    }
    // Fetched again, because column.Update may have ended a scroll and made another series
    // current.
    row = CurrentSeries() != nullptr ? &CurrentSeries()->row : nullptr;
    if (row != nullptr) {
        const std::int32_t rowResult = row->Update();
        if (rowResult == 1 && state == 1) {
            if (row->count == 0)
                wndPlaySound(kSoundBuzzer);
            else
                TakeCentrePack();
        } else if (rowResult == 2) {
            // The series caption stays open, since the series does not change.
            ClosePackCaptions(kCaptionFrames);
            DisableInput();
        }
    }

    // 6. The drags age once every list has read them.
    g_shared.drags.Age();
    return 0;
}

namespace {

// The end of a scroll: the new centre's captions, and input again.
void onScroll(void* context)
{
    auto* list = static_cast<VxCardPackList*>(context);
    if (list->captionsOpen)
        list->OpenPackCaptions();
    list->EnableInput();
}

// The position is the pack's centre. A pack that cannot be taken is drawn at half brightness, and
// one whose picture is not ready is left out.
void drawPack(const VxCardPackEntry* entry, float x, float y, float scale, float alpha, bool canTake)
{
    if (entry == nullptr || scale <= 0.0f)
        return;
    GptTexture* texture = vxCardPackPicture(dbGetCardPacSeriesNumber(entry->pack));
    if (!drawable(texture))
        return;
    const float w = kPackWidth * scale, h = kPackHeight * scale, v = canTake ? 1.0f : 0.5f;
    sysDrawTexels(texture, x - w * 0.5f, y - h * 0.5f, x + w * 0.5f, y + h * 0.5f, 0, 0, kPackWidth, kPackHeight, 0,
                  v, v, v, alpha);
}

} // namespace

void VxCardPackList::Draw()
{
    if (state < 0 || !IsReady())
        return;
    float b = 1.0f, s = 1.0f;
    if (state == 0 || state == 2) {
        // Runs from 0 to 8 when opening and back when closing: at 4 the packs have half their
        // opacity and 0.75 of their size.
        const float t = static_cast<float>(state == 0 ? kStateFrames - stateTimer : stateTimer);
        b = t * 0.125f;
        s = 0.5f + t * 0.0625f;
    }
    vxLayoutDrawBegin();
    auto drawRow = [&](const VxCardPackSeries* at, float y, float a) {
        if (at == nullptr || a <= 0.0f)
            return;
        const VxSwipeRow& row = at->row;
        const float x0 = row.offset + 480.0f;
        // A single pack stands alone at full size, without wrapped copies at its sides, and only
        // fades during opening and closing.
        if (row.count == 1) {
            const VxCardPackEntry* entry = entryOf(row.GetItem(0));
            drawPack(entry, x0, y, 1.0f, a, entry != nullptr && CanTake(entry->pack));
            return;
        }
        // Two places on each side of the centre, so that the pack sliding in is already there: at
        // rest they lie at -160, 160, 480, 800 and 1120. With fewer than five packs the wrap shows
        // some of them more than once.
        for (std::int32_t i = 0; i < 5 && row.count > 1; ++i) {
            const float x = x0 - 640.0f + 320.0f * static_cast<float>(i);
            const VxCardPackEntry* entry = entryOf(row.GetItem(wrapIndex(row.current + i - 2, row.count)));
            // A neighbour 320 units from the centre has two thirds of full size.
            const float scale = std::max(0.0f, 1.0f - std::fabs(x - 480.0f) / 960.0f) * s;
            // Beyond 160 and 800 a pack fades out within 213 units. At -160 it is 320 outside and
            // invisible; halfway through a scroll, at 0, its opacity is about 0.25.
            const float outside = x < 160.0f ? 160.0f - x : (x > 800.0f ? x - 800.0f : 0.0f);
            drawPack(entry, x, y, scale, a * std::max(0.0f, 1.0f - outside / 213.0f),
                     entry != nullptr && CanTake(entry->pack));
        }
    };
    if (column.count == 1) {
        drawRow(static_cast<const VxCardPackSeries*>(column.GetItem(0)), column.offset + kRowY, b);
    } else if (column.count > 1) {
        for (std::int32_t k = -1; k <= 1; ++k) {
            // At rest the neighbouring series are 256 units away, beyond the 170 of the fade, and
            // drawRow skips them. Halfway through a scroll the old and the new series are each 128
            // away, with an opacity of about 0.25.
            const float y = column.offset + kRowY + 256.0f * static_cast<float>(k);
            drawRow(static_cast<const VxCardPackSeries*>(column.GetItem(wrapIndex(column.current + k, column.count))),
                    y, b * std::max(0.0f, 1.0f - std::fabs(y - kRowY) / 170.0f));
        }
    }

    // The arrows, moving outwards over a cycle of 60 draws.
    if (arrowsShown && drawable(g_shared.sheet)) {
        // At counter 30 the arrows stand 8 units further out; after 59 they jump back to their
        // start.
        const float push = 16.0f * static_cast<float>(arrowCounter) / 60.0f;
        const VxSwipeRow* row = CurrentSeries() != nullptr ? &CurrentSeries()->row : nullptr;
        struct Arrow {
            float left, top, w, h, x, y;
            bool shown;
        };
        const Arrow arrows[4] = {
            {1, 0, 158, 30, 480, 120 - push, column.count > 1},
            {1, 33, 158, 30, 480, 488 + push, column.count > 1},
            {1, 65, 30, 158, 32 - push, 304, row != nullptr && row->count > 1},
            {33, 65, 30, 158, 928 + push, 304, row != nullptr && row->count > 1},
        };
        for (const Arrow& a : arrows)
            if (a.shown)
                sysDrawTexels(g_shared.sheet, a.x - a.w * 0.5f, a.y - a.h * 0.5f, a.x + a.w * 0.5f, a.y + a.h * 0.5f,
                              a.left, a.top, a.left + a.w, a.top + a.h, 0, 1, 1, 1, 1);
        arrowCounter = (arrowCounter + 1) % 60;
    }
    vxLayoutDrawEnd();

    // After the layout drawing has ended, so captions and button lie over the packs and arrows.
    for (VxBalloon* balloon : {&names[0], &names[1], &names[2], &prices[0], &prices[1], &prices[2], &seriesCaption,
                               &moneyCaption, &noPackCaption})
        balloon->Draw(0);
    panel.Draw();
}

// Empties the column and rows but keeps memory, hook and textures, so that Rebuild can fill them
// again. The captions close within 1 frame here instead of 4.
void VxCardPackList::ResetItems()
{
    ClosePackCaptions(1);
    seriesCaption.Close(1);
    if (mode != 1)
        moneyCaption.Close(1);
    column.Clear();
    for (std::int32_t s = 0; s < seriesCount; ++s)
        series[s].row.Clear();
}

void VxCardPackList::Release()
{
    if (loaded)
        panel.Release();
    for (VxBalloon* balloon : {&names[0], &names[1], &names[2], &prices[0], &prices[1], &prices[2], &seriesCaption,
                               &moneyCaption, &noPackCaption})
        balloon->Release();
    // The rows live inside the series array, so they give back their arrays and hooks before that
    // array is freed below.
    column.Release();
    for (std::int32_t s = 0; s < seriesCount; ++s)
        series[s].row.Release();
    // Matches the single take in Load. Init then clears loaded, so releasing again does not lower
    // the count for other lists.
    if (loaded)
        dropResources();
    if (series != nullptr)
        GameMemory::freeInterface(series);
    if (entries != nullptr)
        GameMemory::freeInterface(entries);
    Init();
}
