/*
 * Provides the CG gallery, the movie gallery and the sound test as parts, each on a layout screen
 * with a list. Both galleries share one work type and one global, with the movie field choosing
 * tables, titles and playback. The layout's events are routed to a ready, press, frame and finish
 * function per screen: ready fills the list, press records a choice, and the gallery's frame
 * function carries that choice through loading, showing and releasing. Finish frees the work,
 * clears the global and, when the layout had come up, returns to the part beneath.
 */
#include "GameLayer/cards/Museum/VxMuseum.h"

#include <cstring>

#include "GameLayer/cards/BgEffect.h"
#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/Utility/VxLoadControl.h"
#include "GameLayer/cards/VxMovieUty.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/highend/loader/ResourceLoad.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/WndSystem.h"

namespace {

constexpr const char* kCgLayout = "/TI_GUI/MuseumCg.cl3";
constexpr const char* kMovieLayout = "/TI_GUI/MuseumMovie.cl3";
constexpr const char* kSoundTestLayout = "/TI_GUI/SoundTest.CL3";
constexpr const char* kGalleryBackground = "/Kosuri/MonsterSelectBG.CL3";
constexpr const char* kSoundTestBackground = "/Kosuri/SoundTestBG.CL3";
constexpr std::int32_t kGalleryPriority = -5010;
constexpr std::int32_t kSoundTestPriority = -5001;
constexpr std::int32_t kThumbnails = 60;
constexpr std::int32_t kGalleryCapacity = 1000;
constexpr std::int32_t kMuseumMusic = 23;
// Text numbers shown in place of a name: the first for a locked gallery entry, the second for a
// track not yet heard.
constexpr std::int32_t kLockedName = 130, kUnheardName = 129;
constexpr std::int32_t kSoundChosen = 0, kSoundRefused = 6;
// Every track counts as heard once system flag 1 is set; track 30 always does.
constexpr std::uint32_t kAllHeardFlag = 1;
// Tracks 1 to 42 are marked when the flag above is set.
constexpr std::uint32_t kLastTrackFlag = 42;
constexpr std::uint32_t kAlwaysHeardTrack = 30;

// One pointer serves both galleries, so a CG gallery and a movie gallery are not open side by
// side.
VxMuseumCgMovieWork* g_gallery = nullptr;
VxSoundTestWork* g_soundTest = nullptr;

// Never returns null, so the result can go straight to the text setters.
const char* strVxOrEmpty(std::int32_t n)
{
    const char* text = dbGetStrVx(n);
    return text != nullptr ? text : "";
}

// ---- galleries ------------------------------------------------------------------------------------------

std::uint32_t entryCount(const VxMuseumCgMovieWork* work)
{
    // The count includes entry 0, which the grid leaves out: a count of 13 gives the entries 1 to
    // 12.
    return work->movie != 0 ? dbGetMuseumMovieCount() : dbGetMuseumCgCount();
}

bool entryUnlocked(const VxMuseumCgMovieWork* work, std::uint32_t i)
{
    // Unlock flags are stored under the entry's key, not under its position in the table.
    return work->movie != 0 ? dbGetMovieFlag(dbGetMuseumMovieKey(i)) : dbGetCgFlag(dbGetMuseumCgKey(i));
}

const char* entryName(const VxMuseumCgMovieWork* work, std::uint32_t i)
{
    const char* name = work->movie != 0 ? dbGetMuseumMovieName(i) : dbGetMuseumCgName(i);
    return name != nullptr ? name : "";
}

// An unlocked entry's thumbnail as one quad over its item.
std::int32_t galleryThumbnail(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                              std::int32_t)
{
    VxMuseumCgMovieWork* work = g_gallery;
    // The thumbnail is drawn only at the message that follows the item's children, so it lies over
    // them.
    if (work == nullptr || item == nullptr || VxListItemCommon(part, message, item, 0) != 0 ||
        message != kVxItemAfterChildren)
        return 0;
    // Locked entries were stored as -1 by galleryReady and get no thumbnail.
    const std::int32_t entry = *static_cast<const std::int32_t*>(item);
    if (entry <= 0)
        return 0;
    char path[64];
    const bool named = work->movie != 0 ? dbPathGetMovieThumbnail(static_cast<std::uint32_t>(entry), path, sizeof path)
                                        : dbPathGetCgThumbnail(static_cast<std::uint32_t>(entry), path, sizeof path);
    if (!named)
        return 0;
    // Pictures are kept under the entry number. One that is not there or not ready yet is skipped,
    // and a later draw of the item asks again.
    GptTexture* thumbnail =
        VxLoadControlGet(work->thumbnails, static_cast<std::uint32_t>(entry), path, kArchiveGame);
    if (thumbnail == nullptr || !sysTextureReady(thumbnail, false))
        return 0;
    float position[3] = {};
    tiGetPartWorldPosition(part, position);
    // The quad takes its place, size, depth and alpha from the item's part, so it scrolls and
    // fades together with the list.
    sysDrawUV(thumbnail, position[0], position[1], position[0] + tiGetPartWidth(part),
              position[1] + tiGetPartHeight(part), 0.0f, 0.0f, 1.0f, 1.0f, position[2], 1.0f, 1.0f, 1.0f,
              tiGetPartAlpha(part));
    return 0;
}

void galleryReady(VxMuseumCgMovieWork* work, TiLayout* layout)
{
    work->layout = layout;
    // The layout carries both titles; the one belonging to the other gallery is hidden.
    tiHidePart(tiFindLayoutPart(layout, work->movie != 0 ? "Title_CG" : "Title_Movie"));
    work->thumbnails = VxLoadControlCreate(kThumbnails);
    work->list = tiGetListControl(tiFindLayoutPart(layout, "List"), kGalleryCapacity, sizeof(std::int32_t));
    tiSetPartCallback(tiFindLayoutPart(layout, "Item"), galleryThumbnail);
    if (work->list != nullptr) {
        const std::uint32_t count = entryCount(work);
        // Starts at 1 because entry 0 is not shown, and because an item value of 0 or less means
        // there is nothing to open.
        for (std::uint32_t i = 1; i < count; ++i) {
            std::int32_t row = 0, column = 0;
            VxMuseumGridCell(static_cast<std::int32_t>(i), &row, &column);
            auto* item = static_cast<std::int32_t*>(tiListAddItem(work->list, static_cast<std::int32_t>(i), row, column));
            // A full list ends the filling and keeps the entries added so far.
            if (item == nullptr)
                break;
            *item = entryUnlocked(work, i) ? static_cast<std::int32_t>(i) : -1;
        }
    }
    VxSetBgEffect(kBgEffectScreenSlot, kGalleryBackground);
    gamePlayBGM(kMuseumMusic);
}

void galleryPress(VxMuseumCgMovieWork* work, const TiTouchRecord* touch)
{
    // Taps count only while the grid is up, so a second tap cannot change the choice while the
    // layout closes or something is being shown.
    if (touch->phase != kTiTouchTapped || work->layout == nullptr || work->header.step != kMuseumGrid)
        return;
    if (tiPartNameIs(touch->part, "cancel")) {
        tiCloseLayoutNow(work->layout);
        return;
    }
    if (!tiPartNameIs(touch->part, "Item") || touch->item == nullptr)
        return;
    const std::int32_t entry = *static_cast<const std::int32_t*>(touch->item);
    if (entry <= 0) {
        wndPlaySound(kSoundRefused);
        return;
    }
    wndPlaySound(kSoundChosen);
    work->chosen = entry;
    // The layout closes first; the wait step chosen below holds playback back until it reports
    // closed.
    tiLayoutClose(work->layout);
    work->header.step = work->movie != 0 ? kMuseumMovieWait : kMuseumPictureWait;
}

// Back to the grid after a movie or a picture.
void showGrid(VxMuseumCgMovieWork* work)
{
    // Brings back what the viewing steps took away. Music is left to the caller, since only the
    // movie path needs it started again.
    tiLayoutOpen(work->layout);
    VxSetBgEffect(kBgEffectScreenSlot, kGalleryBackground);
    work->header.step = kMuseumGrid;
}

bool pictureDismissed()
{
    // Either button or any touch that is not idle will do, as the layout and its cancel part are
    // closed while a picture is shown.
    if (VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask | vxPadCancelMask) != 0)
        return true;
    return touchPanelGetState(touchPanelGet(0)) != kTouchIdle;
}

void releasePicture(VxMuseumCgMovieWork* work)
{
    // The instance was made from the file's data, so it goes before the file. Clearing both
    // pointers lets this run again from galleryFinish, and lets the next picture's failed path be
    // recognised by a null.
    if (work->ma != nullptr)
        maDestroyInstance(work->ma);
    work->ma = nullptr;
    cl3Release(work->picture);
    work->picture = nullptr;
}

void galleryFrame(VxMuseumCgMovieWork* work)
{
    // Runs in every step, so thumbnail loading also goes on while the grid is closed.
    VxLoadControlTick(work->thumbnails);
    const bool closed = tiGetLayoutState(work->layout) == kTiLayoutClosed;
    switch (work->header.step) {
    case kMuseumGrid: {
        keyGuideRequest(0);
        keyGuideRequest(10);
        // The name is looked up anew each frame from the item under the cursor: the entry's own
        // name, the locked text for -1, or an empty string when the cursor has no item.
        const auto* entry = static_cast<const std::int32_t*>(tiListGetCursorData(work->list));
        const char* name = "";
        if (entry != nullptr)
            name = *entry > 0 ? entryName(work, static_cast<std::uint32_t>(*entry)) : strVxOrEmpty(kLockedName);
        tiSetPartText(tiFindLayoutPart(work->layout, "Name"), name, 0);
        return;
    }
    case kMuseumMovieWait: {
        if (!closed)
            return;
        keyGuideHide();
        char path[64];
        // The background is taken away only once the movie has started; a missing path or a failed
        // start goes straight back to the grid.
        if (dbPathGetMovieFile(static_cast<std::uint32_t>(work->chosen), path, sizeof path) && VxMovieUtyStart(path)) {
            VxSetBgEffect(kBgEffectScreenSlot, nullptr);
            work->header.step = kMuseumMoviePlaying;
        } else {
            showGrid(work);
        }
        return;
    }
    case kMuseumMoviePlaying:
        // False means that the movie is still running.
        if (!VxMovieUtyExec())
            return;
        showGrid(work);
        gamePlayBGM(kMuseumMusic);
        return;
    case kMuseumPictureWait: {
        if (!closed)
            return;
        char path[64];
        if (dbPathGetStillMa(static_cast<std::uint32_t>(work->chosen), path, sizeof path))
            work->picture = CL3_Load(kArchiveGame, path, 0);
        // The picture is null on entry, so it stays null both when no path was found and when the
        // load returned nothing.
        if (work->picture == nullptr) {
            work->header.step = kMuseumPictureEnd;
            return;
        }
        VxSetBgEffect(kBgEffectScreenSlot, nullptr);
        keyGuideHide();
        work->header.step = kMuseumPictureLoading;
        return;
    }
    case kMuseumPictureLoading: {
        // A picture whose load fails is passed over as one without an animation.
        const std::int32_t state = cl3IsUploaded(work->picture);
        // Zero means still loading, a positive state loaded, and a negative one failed.
        if (state == 0)
            return;
        const auto* file = state > 0 ? static_cast<const MaFile*>(cl3GetMainObject(work->picture)) : nullptr;
        work->ma = file != nullptr ? maCreateInstance(file) : nullptr;
        work->header.step = work->ma != nullptr ? kMuseumPictureShown : kMuseumPictureEnd;
        return;
    }
    case kMuseumPictureShown:
        maUpdate(work->ma);
        gptResetWorldMatrix();
        maDraw(work->ma);
        // Checked after the draw, so a picture that gets this far is drawn at least once.
        if (pictureDismissed())
            work->header.step = kMuseumPictureEnd;
        return;
    case kMuseumPictureEnd:
        // This step puts a gap between drawing and release: if frame 10 draws last, frame 11
        // passes through here and frame 12 releases the picture.
        work->header.step = kMuseumPictureRelease;
        return;
    case kMuseumPictureRelease:
        releasePicture(work);
        keyGuideShow();
        showGrid(work);
        return;
    default:
        return;
    }
}

// The layout is gone, or never came: the screen ends (and the part returns).
void galleryFinish(VxMuseumCgMovieWork* work, bool returnToPart)
{
    // Works from any step, as the picture and its instance are null when none is being shown.
    releasePicture(work);
    VxLoadControlRelease(work->thumbnails);
    VxSetBgEffect(kBgEffectScreenSlot, nullptr);
    work->header.done = 1;
    mgsMemFree(work);
    // The global is cleared before partReturn, so whatever follows finds no gallery open.
    g_gallery = nullptr;
    if (returnToPart)
        partReturn();
}

// ---- sound test ---------------------------------------------------------------------------------------

std::int32_t soundTestRow(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item, std::intptr_t,
                          std::int32_t row)
{
    const VxSoundTestWork* work = g_soundTest;
    if (work == nullptr || item == nullptr || VxListItemCommon(part, message, item, 0) != 0 ||
        message != kVxItemUpdate)
        return 0;
    const auto* track = static_cast<const VxSoundTestItem*>(item);
    // Has to come before the name lookup, because an unheard track's item has a null record.
    if (track->track < 0) {
        tiSetPartText(tiFindPart(part, "Name"), strVxOrEmpty(kUnheardName), row);
        VxListItemDim(part);
        return 0;
    }
    const char* name = dbGetRecordText(kDbSoundTest, track->record, 8);
    tiSetPartText(tiFindPart(part, "Name"), name != nullptr ? name : "", row);
    // The track last chosen is marked in red. Until a choice is made, current is -1, which no
    // heard track equals.
    if (track->track == work->current)
        tiSetPartColor(part, 1.0f, 0.0f, 0.0f);
    return 0;
}

void soundTestReady(VxSoundTestWork* work, TiLayout* layout)
{
    work->layout = layout;
    // The flags are set before the list is filled, since the loop below reads them to decide which
    // tracks to name.
    if (dbGetSystemFlag(kAllHeardFlag))
        for (std::uint32_t track = 1; track <= kLastTrackFlag; ++track)
            dbSetSoundFlagOn(track);
    dbSetSoundFlagOn(kAlwaysHeardTrack);
    VxSetBgEffect(kBgEffectScreenSlot, kSoundTestBackground);
    const std::uint32_t count = dbGetSoundTestCount();
    work->list = tiGetListControl(tiFindLayoutPart(layout, "List"), static_cast<std::int32_t>(count) + 1,
                                  sizeof(VxSoundTestItem));
    tiSetPartCallback(tiFindLayoutPart(layout, "Item"), soundTestRow);
    if (work->list == nullptr)
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = dbGetSoundTestData(i);
        // A missing record is skipped without ending the loop, and later tracks keep their own
        // table index as item number.
        if (record == nullptr)
            continue;
        auto* item = static_cast<VxSoundTestItem*>(tiListAddItem(work->list, static_cast<std::int32_t>(i), -1, -1));
        if (item == nullptr)
            break;
        // The track number is the record's first four bytes in little-endian order: 1E 00 00 00
        // gives 30.
        const std::uint32_t track = bytes::load_le32(record);
        if (dbGetSoundFlag(track)) {
            item->track = static_cast<std::int32_t>(track);
            item->record = record;
        } else {
            // Any negative track marks the item as unheard for both the row callback and the press
            // handler.
            item->track = -2;
            item->record = nullptr;
        }
    }
}

void soundTestPress(VxSoundTestWork* work, const TiTouchRecord* touch)
{
    if (touch->phase != kTiTouchTapped || work->layout == nullptr)
        return;
    if (tiPartNameIs(touch->part, "cancel")) {
        tiCloseLayoutNow(work->layout);
        return;
    }
    if (!tiPartNameIs(touch->part, "Item") || touch->item == nullptr)
        return;
    const auto* track = static_cast<const VxSoundTestItem*>(touch->item);
    // Unheard tracks are ignored without a sound, unlike locked gallery entries, which play the
    // refusal.
    if (track->track < 0)
        return;
    wndPlaySound(kSoundChosen);
    // The row callback compares against this value, so the red mark moves at the next item update.
    work->current = track->track;
    gameStopBGM(true);
    gamePlayBGM(track->track);
}

void soundTestFinish(VxSoundTestWork* work, bool returnToPart)
{
    // The work is written to for the last time before it is freed, and the global is cleared
    // before the part returns.
    work->header.done = 1;
    VxSetBgEffect(kBgEffectScreenSlot, nullptr);
    mgsMemFree(work);
    g_soundTest = nullptr;
    if (returnToPart)
        partReturn();
}

void soundTestFrame(VxSoundTestWork*)
{
    // This screen has no steps of its own; a frame only renews the key guide requests.
    keyGuideRequest(0);
    keyGuideRequest(10);
}

// ---- parts ------------------------------------------------------------------------------------------------

// A part screen that cannot open (no memory, no layout) would leave
// nothing running: the part returns at once.
bool startedOrReturned(TI_LOAD_HANDLE* handle, bool alreadyOpen)
{
    // A null handle while a screen was already open is no failure: that screen is still running
    // and returns to the part beneath when its own layout ends.
    if (handle == nullptr && !alreadyOpen)
        partReturn();
    return true;
}

bool cgPart(std::int32_t, void*)
{
    // Read before the open call, because afterwards the pointer could no longer tell an older
    // screen from the one just created.
    const bool open = g_gallery != nullptr;
    return startedOrReturned(VxMuseumCgMovieOpen(0), open);
}
bool moviePart(std::int32_t, void*)
{
    const bool open = g_gallery != nullptr;
    return startedOrReturned(VxMuseumCgMovieOpen(1), open);
}
bool soundTestPart(std::int32_t, void*)
{
    const bool open = g_soundTest != nullptr;
    return startedOrReturned(VxSoundTestOpen(), open);
}

} // namespace

void VxMuseumGridCell(std::int32_t entry, std::int32_t* row, std::int32_t* column)
{
    // Entries fill blocks of six, three rows down and then the second column. Entry 1 lands in row
    // 0, column 0, entry 4 in row 0, column 1, and entry 8, with n = 7, in row 1 * 3 + 1 = 4,
    // column 0. Entries must start at 1, as 0 would give row -1.
    const std::int32_t n = entry - 1;
    *row = n / 6 * 3 + n % 6 % 3;
    *column = n % 6 / 3;
}

TI_LOAD_HANDLE* VxMuseumCgMovieOpen(std::int32_t movie)
{
    // The first function stores which gallery this is; the second cleans up without partReturn,
    // which startedOrReturned does for a part whose screen did not open.
    return VxOpenLayoutScreen(
        g_gallery, "Root\\GameLayer\\Member\\kavrell\\Museum\\CgMovie", "VxMuseumCgMovieOpen", kArchiveGame,
        movie != 0 ? kMovieLayout : kCgLayout, kGalleryPriority, MuseumCgMovie_CallbackFunc,
        [movie](VxMuseumCgMovieWork* work) { work->movie = movie; },
        [](VxMuseumCgMovieWork* work) { galleryFinish(work, false); });
}

TI_LOAD_HANDLE* VxSoundTestOpen()
{
    // The current track starts at -1, so no row is marked before the first choice.
    return VxOpenLayoutScreen(
        g_soundTest, "Root\\GameLayer\\Member\\kavrell\\Museum\\SoundTest", "VxSoundTestOpen", kArchiveGame,
        kSoundTestLayout, kSoundTestPriority, SoundTest_CallbackFunc, [](VxSoundTestWork* work) { work->current = -1; },
        [](VxSoundTestWork* work) { soundTestFinish(work, false); });
}

std::int32_t MuseumCgMovie_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                        TiPart*)
{
    // Here the finish does return to the part, because the layout's end is the end of the whole
    // screen.
    return VxLayoutScreenEvent(
        reinterpret_cast<VxMuseumCgMovieWork*>(user), g_gallery, layout, event, argument,
        [](VxMuseumCgMovieWork* work) { galleryFinish(work, true); }, galleryReady, galleryPress, galleryFrame);
}

std::int32_t SoundTest_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                    TiPart*)
{
    // Follows the same routing as the galleries, with the global passed alongside the event's own
    // work pointer.
    return VxLayoutScreenEvent(
        reinterpret_cast<VxSoundTestWork*>(user), g_soundTest, layout, event, argument,
        [](VxSoundTestWork* work) { soundTestFinish(work, true); }, soundTestReady, soundTestPress, soundTestFrame);
}

VxMuseumCgMovieWork* VxMuseumCgMovieGetWork() { return g_gallery; }
VxSoundTestWork* VxSoundTestGetWork() { return g_soundTest; }

void vxRegisterMuseumParts()
{
    // The two gallery parts differ only in the movie argument their entry functions pass on.
    partRegisterEntry(kPartMuseumCg, cgPart);
    partRegisterEntry(kPartMuseumMovie, moviePart);
    partRegisterEntry(kPartSoundTest, soundTestPart);
}
