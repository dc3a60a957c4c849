/*
 * Runs a full-screen choice of three movies, with one work block that the part callbacks reach
 * through g_movieGalleryGallery. moiveViewingOpen records which movies are unlocked, publishes the
 * work and loads the layout; movieGalleryLayoutCallback then connects the parts, runs
 * movieGalleryStep after a draw and ends the work with the layout. The step switches between
 * choosing and playing, and a finished movie leads back to the choice. Entry numbers 0 to 2 link
 * the table, the cursor, the unlock record and the callbacks, so their order has to agree
 * everywhere.
 */
#include "GameLayer/LibraryRoom/MovieGallery.h"

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/VxMovieUty.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/system/SystemSound.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr const char* kMovieGalleryLayout = "movie.CL3";
constexpr std::int32_t kMovieGalleryEverythingOpenBit = 27, kMoviesOpenBit = 43;
constexpr std::int32_t kThirdMovieFlag = 305;
constexpr std::int32_t kMovieGallerySceneMusic = 2;
constexpr std::int32_t kMovieGallerySoundDecide = 1, kMovieGallerySoundCursor = 2, kMovieGallerySoundRefused = 6;
constexpr std::int32_t kLockedHelp = 706;
constexpr std::uint32_t kCursorFlags = 0x224; // left and right step over the three

// One movie: its layout part, its file, the system text shown when it is unlocked, and its area on
// the screen.
struct Entry {
    const char* node;
    const char* file;
    std::int32_t help;
    std::int32_t x, y, width, height; // the pointer's area
};
constexpr Entry kEntries[kMovieGalleryEntries] = {
    {"movie1", "movie_op.usm", 703, 76, 430, 606, 530},
    {"movie2", "100000.usm", 704, 672, 52, 609, 566},
    {"movie3", "100001.usm", 705, 1257, 390, 615, 574},
};

MovieGalleryWork* g_movieGalleryGallery = nullptr;
// Latch for a click on an entry: set by pointerOverEntries and cleared by stepChoice in the same
// step.
bool g_movieGalleryClicked = false;

std::int32_t selected(const MovieGalleryWork* work) { return work->cursor.top + work->cursor.row; }

bool unlockedNow(const MovieGalleryWork* work, std::int32_t entry)
{
    // Uses the unlock state recorded at opening. Entry 0 is always open and has no slot, so entry
    // 1 reads unlocked[0] and entry 2 reads unlocked[1].
    return entry == 0 || (entry >= 1 && entry <= 2 && work->unlocked[entry - 1] != 0);
}

// The pointer over an entry selects it; a click there sets the latch.
void pointerOverEntries(MovieGalleryWork* work)
{
    const MouseState& mouse = mouseStateGet();
    // The areas overlap, and the first match wins because the loop returns there: a pointer at
    // (675, 500) lies in both the first and the second area and selects the first.
    for (std::int32_t n = 0; n < kMovieGalleryEntries; ++n) {
        const Entry& entry = kEntries[n];
        if (!mouseInRect(entry.x, entry.y, entry.width, entry.height))
            continue;
        // Requires movement, so a pointer resting on one entry does not undo a selection made with
        // the pad.
        if (mouse.moved != 0 && selected(work) != n) {
            menuCursorSet(&work->cursor, 0, n);
            systemSoundPlay(kMovieGallerySoundCursor);
        }
        // A click selects even without movement, so the decision in the same step is made for the
        // entry under the pointer.
        if (mouse.clicked[0] != 0) {
            menuCursorSet(&work->cursor, 0, n);
            g_movieGalleryClicked = true;
        }
        return;
    }
}

// ---- the step ---------------------------------------------------------------------------------------

std::uint32_t stepChoice(MovieGalleryWork* work)
{
    // Starts the scene music on the first step of the choice if nothing is playing, which also
    // covers the return from a movie.
    if (work->frames == 0 && sndGetBgmPlayingCount() == 0)
        sndPlayBgm(sndGetSceneBgm(kMovieGallerySceneMusic));
    const VxPadState* pad = VxPad_Get(0);
    // Visible rows and entry count are the same number, so the three entries fit without
    // scrolling.
    menuCursorMove(&work->cursor, kMovieGalleryEntries, kMovieGalleryEntries, kCursorFlags, pad);
    pointerOverEntries(work);
    const bool clicked = g_movieGalleryClicked;
    // Cleared before the decision, so a click on a locked entry is refused once and not again on
    // the next step.
    g_movieGalleryClicked = false;
    work->previousEntry = selected(work);
    if (menuCursorDecidePressed(pad, false) || clicked) {
        if (!unlockedNow(work, selected(work))) {
            systemSoundPlay(kMovieGallerySoundRefused);
            return kMovieChoice;
        }
        systemSoundPlay(kMovieGallerySoundDecide);
        // Kept apart from the cursor, because stepPlaying looks up the file from it.
        work->chosen = selected(work);
        return kMoviePlaying;
    }
    if (menuCursorCancelPressed(pad, 0, false))
        return kMovieClose;
    return kMovieChoice;
}

std::uint32_t stepPlaying(MovieGalleryWork* work)
{
    // A movie that cannot start is over at once.
    if (work->frames == 0 && !VxMovieUtyStart(movieGalleryFile(work->chosen)))
        return kMovieChoice;
    // A true answer means the movie is over. This runs on the starting step too, right after a
    // successful start.
    return VxMovieUtyExec() ? kMovieChoice : kMoviePlaying;
}

bool movieGalleryStep(MovieGalleryWork* work)
{
    std::uint32_t next = 0; // every case below sets it
    switch (work->state) {
    case kMovieChoice: next = stepChoice(work); break;
    case kMoviePlaying: next = stepPlaying(work); break;
    case kMovieClose:
    default: return false;
    }
    screenStepStore(work->state, work->frames, next);
    // Answers false in the same step that chooses to close; the kMovieClose case above gives the
    // same answer if the step is run again.
    return next != kMovieClose;
}

// ---- node callbacks ----------------------------------------------------------------------------------

bool movieGalleryUpdating(TiPart* part, std::int32_t message)
{
    // Shared test of the callbacks: an update message, a live work and a visible part.
    return message == kTiMsgUpdate && g_movieGalleryGallery != nullptr && tiIsPartHidden(part) == 0;
}

std::int32_t movieGalleryHelpCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (!movieGalleryUpdating(part, message))
        return 0;
    const std::int32_t entry = selected(g_movieGalleryGallery);
    // The entry's own text needs both the recorded state and the current check inside
    // movieGalleryHelpText; if either says locked, the locked text is shown.
    screenSetSystemText(tiFindPart(part, "text"),
                        unlockedNow(g_movieGalleryGallery, entry) ? movieGalleryHelpText(entry) : kLockedHelp);
    return 0;
}

// The callback's parameters carry no entry number, so it is fixed at compile time, with one
// instance for each movie. Inside, Entry is that number and hides the struct of the same name.
template <std::int32_t Entry>
std::int32_t movieCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (!movieGalleryUpdating(part, message))
        return 0;
    const bool chosen = selected(g_movieGalleryGallery) == Entry;
    const bool unlocked = unlockedNow(g_movieGalleryGallery, Entry);
    tiShowPartIf(tiFindPart(part, "thumbnail_cursol"), chosen);
    tiShowPartIf(tiFindPart(part, "cursol"), chosen);
    // Pattern 0 is for a locked movie, 1 for the chosen one and 2 for an unlocked one not chosen.
    // Locked comes first, so a chosen locked movie keeps pattern 0 and is marked by the cursor
    // parts alone.
    layoutSelectPattern(tiFindPart(part, "Thumbnail"), !unlocked ? 0 : chosen ? 1 : 2);
    layoutSelectPattern(tiFindPart(part, "title"), chosen ? 1 : 0);
    layoutSelectPattern(tiFindPart(part, "title_name"), unlocked ? 1 : 0);
    tiShowPartIf(tiFindPart(part, "Reproduction"), unlocked);
    return 0;
}

// ---- the layout ---------------------------------------------------------------------------------------

void movieGalleryEnd(MovieGalleryWork* work)
{
    // Cleared before the block is freed, because the callbacks take a non-null pointer as a live
    // work.
    if (g_movieGalleryGallery == work)
        g_movieGalleryGallery = nullptr;
    mgsMemFree(work);
}

void movieGalleryOnBuilt(TiLayout* layout, MovieGalleryWork* work)
{
    work->layout = layout;
    tiSetPartCallbackByName(layout, "help", movieGalleryHelpCallback);
    // Written out one by one because a template argument must be a constant; each number has to
    // match its index in kEntries.
    tiSetPartCallbackByName(layout, kEntries[0].node, movieCallback<0>);
    tiSetPartCallbackByName(layout, kEntries[1].node, movieCallback<1>);
    tiSetPartCallbackByName(layout, kEntries[2].node, movieCallback<2>);
    work->anim = PopupAnim{};
}

std::int32_t movieGalleryLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<MovieGalleryWork*>(user);
    if (work == nullptr)
        return 0;
    // Tested before the switch: it is given movieGalleryEnd, which frees the work, so the work
    // must not be used once this answers true.
    if (screenClosedUnbuilt(layout, event, kMovieGalleryLayout, work, movieGalleryEnd))
        return 0;
    switch (event) {
    case kTiEventBuilt: movieGalleryOnBuilt(layout, work); break;
    case kTiEventAfterDraw: screenRunStep(layout, work, movieGalleryStep); break;
    case kTiEventDestroyed: screenLayoutDestroyed(work, movieGalleryEnd); break;
    default: break;
    }
    return 0;
}

} // namespace

const char* movieGalleryFile(std::int32_t entry)
{
    return entry >= 0 && entry < kMovieGalleryEntries ? kEntries[entry].file : nullptr;
}

bool movieGalleryUnlocked(std::int32_t entry)
{
    // Either game-mode bit opens both the second and the third movie.
    const bool everything = gameModeTestBit(kMovieGalleryEverythingOpenBit) || gameModeTestBit(kMoviesOpenBit);
    switch (entry) {
    case 0: return true;
    // Without those bits the second movie needs clear data and the third its own game flag.
    case 1: return everything || progHasClearData();
    case 2: return everything || progTestFlag(kThirdMovieFlag) != 0;
    default: return false;
    }
}

std::int32_t movieGalleryHelpText(std::int32_t entry)
{
    if (entry < 0 || entry >= kMovieGalleryEntries)
        return kLockedHelp;
    // For entry 1 this gives 704 when unlocked and 706 when locked; a number outside the table
    // gives 706 as well.
    return movieGalleryUnlocked(entry) ? kEntries[entry].help : kLockedHelp;
}

bool moiveViewingOpen(ScreenLink* link)
{
    // One gallery at a time, as the callbacks share this single pointer.
    if (g_movieGalleryGallery != nullptr)
        return false;
    auto* work =
        static_cast<MovieGalleryWork*>(screenEntryAllocate(link, sizeof(MovieGalleryWork), "LibraryRoom/moiveViewing"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    menuCursorSet(&work->cursor, 0, 0);
    work->state = kMovieChoice;
    work->previousEntry = -1;
    // Recorded once here, so a movie unlocked while the gallery is open stays refused until it is
    // opened again.
    work->unlocked[0] = movieGalleryUnlocked(1) ? 1 : 0;
    work->unlocked[1] = movieGalleryUnlocked(2) ? 1 : 0;
    g_movieGalleryClicked = false;
    // Published before the load, so the callbacks find the work as soon as the layout can call
    // them; a failed load takes it back.
    g_movieGalleryGallery = work;
    if (screenLoadLayout(kMovieGalleryLayout, kScreenPriorityFull, movieGalleryLayoutCallback, work) == nullptr) {
        g_movieGalleryGallery = nullptr;
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

MovieGalleryWork* moiveViewingGetWork() { return g_movieGalleryGallery; }
