/*
 * Runs the music opcode through the sound layer and plays movies in a window that drives itself.
 * advOpMovie works over several calls, keeping its place in the VM's step word: it locks the
 * scene's toggles, opens the window, then yields until part->movieWindow is null. Meanwhile the
 * window's procedure starts, skips and draws the movie from its frame messages. When the window is
 * unlinked, the procedure frees the player and clears that pointer, which lets the script go on.
 */
#include "GameLayer/adv/AdvSound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/adv/AdvMoviePlayer.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/window/Wnd.h"

namespace {

enum BgmCommand : std::int32_t {
    kBgmPlay = 1,
    kBgmStop = 2,
    kBgmStopAndWait = 3,
};

constexpr std::int32_t kMoviePlay = 1;
constexpr std::uint32_t kPadAuto = 0x10;
constexpr std::uint32_t kPadSkip = 0x4000;
constexpr std::uint32_t kAllLocks = kAdvLockBacklog | kAdvLockHide | kAdvLockAuto | kAdvLockSkip;
constexpr std::size_t kMoviePathSize = 256;

enum MovieStep : std::uint32_t {
    kMovieLock = 0,
    kMovieOpen = 1,
    kMovieShowing = 2,
};

struct AdvMovieWork {
    AdvMoviePlayer* player; // labelled "ScriptMovie"
    std::int32_t archiveId;
    char path[kMoviePathSize];
    std::uint32_t id;
    std::uint32_t keyMask;
    std::int32_t step;
};

bool advSoundNoAnimation(Wnd*, std::int32_t phase) { return phase == 0 || phase == 1; }

// The file is looked up on the first frame rather than in advMovieOpen, so a missing or
// zero-length movie still gets a window, which reports the error and closes itself. Setting step
// to 1 keeps start from running again.
void movieStep(Wnd* window, AdvMovieWork& work)
{
    if (work.player == nullptr) {
        wndClose(window);
        return;
    }
    if (work.step == 0) {
        if (fsoGetFileSize(work.archiveId, work.path) == 0) {
            diagPrint("Err! playAdvMovie[%u][%s]\n", work.id, work.path);
            wndClose(window);
            return;
        }
        work.player->start(work.archiveId, work.path, 1.0f, false);
        work.step = 1;
    }
    if (VxPad_IsTriggered(VxPad_Get(0), work.keyMask) != 0 || mouseStateGet().pressed[0] != 0)
        work.player->stop(true, kAdvMovieSkipFade);
    // A skip only asks the player to stop. The window closes once the player is no longer active,
    // so a skipped movie and a finished one leave by the same path.
    if (!work.player->isActive())
        wndClose(window);
}

std::int32_t movieWindowProc(Wnd* window, std::int32_t message, std::intptr_t, std::intptr_t)
{
    auto* work = static_cast<AdvMovieWork*>(wndGetWork(window));
    switch (message) {
    case kWndMsgEveryFrame:
        if (work != nullptr)
            movieStep(window, *work);
        return 0;
    case kWndMsgFrameDrawn:
        if (work != nullptr && work->player != nullptr)
            work->player->updateAndDraw(1.0f);
        return 0;
    case kWndMsgUnlinked:
        if (work != nullptr) {
            // The player was built by placement new in its own block, so it needs an explicit
            // destructor call before the block is freed.
            if (work->player != nullptr) {
                work->player->release();
                work->player->~AdvMoviePlayer();
                GameMemory::freeInterface(work->player);
            }
            wndSetWork(window, nullptr);
            GameMemory::freeInterface(work);
        }
        // The pointer is cleared only if it still names this window, so that unlinking an old
        // window can't drop a newer one.
        if (ADV_PART* part = advGetPart(); part != nullptr && part->movieWindow == window)
            part->movieWindow = nullptr;
        return 0;
    default:
        return 0;
    }
}

// The event's sounds stop at once for a movie that plays its own.
void stopEventSounds()
{
    mmStopSE(false);
    mmStopAllVOICE(false);
    mmStopBGM(false, false);
}

} // namespace

int advOpBgm(Stcm2Vm* vm)
{
    switch (stcm2GetArgInt(vm, 0)) {
    case kBgmPlay:
        gamePlayBGM(stcm2GetArgInt(vm, 1));
        return kStcm2Advance;
    case kBgmStop:
        mmStopBGM(true, false);
        return kStcm2Advance;
    // Each call repeats the stop request and yields while music still plays; the first call that
    // finds silence advances the script.
    case kBgmStopAndWait:
        if (mmIsBGMPlaying() == 0)
            return kStcm2Advance;
        mmStopBGM(true, false);
        return kStcm2Yield;
    default:
        return kStcm2Advance;
    }
}

// The window owns the work and the player from wndSetWork on. Until then each failure has to free
// both blocks here, because movieWindowProc has no work to free them from.
Wnd* advMovieOpen(ADV_PART& part, std::int32_t archive, const char* path, std::uint32_t id)
{
    auto* work = static_cast<AdvMovieWork*>(GameMemory::allocInterface(sizeof(AdvMovieWork), "AdvMovie"));
    void* playerBlock = GameMemory::allocInterface(sizeof(AdvMoviePlayer), "ScriptMovie");
    if (work == nullptr || playerBlock == nullptr) {
        GameMemory::freeInterface(work);
        GameMemory::freeInterface(playerBlock);
        return nullptr;
    }
    *work = AdvMovieWork{};
    work->player = new (playerBlock) AdvMoviePlayer();
    work->archiveId = archive;
    std::snprintf(work->path, sizeof work->path, "%s", path != nullptr ? path : "");
    work->id = id;
    work->keyMask = vxPadCancelMask | vxPadDecideMask | kPadAuto;
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "AdvMovie";
    desc.frameKind = 0;
    desc.proc = movieWindowProc;
    desc.anim = advSoundNoAnimation;
    Wnd* window = wndCreate(&desc);
    if (window == nullptr) {
        work->player->~AdvMoviePlayer();
        GameMemory::freeInterface(playerBlock);
        GameMemory::freeInterface(work);
        return nullptr;
    }
    wndSetWork(window, work);
    part.movieWindow = window;
    return window;
}

void advMovieClose(ADV_PART& part)
{
    if (part.movieWindow != nullptr)
        wndDestroy(part.movieWindow);
    part.movieWindow = nullptr;
}

int advOpMovie(Stcm2Vm* vm)
{
    ADV_PART* part = advGetPart();
    if (part == nullptr || stcm2GetArgInt(vm, 0) != kMoviePlay)
        return kStcm2Advance;
    const std::int32_t id = stcm2GetArgInt(vm, 1);
    std::uint32_t& step = *stcm2GetStepWord(vm);
    switch (step) {
    case kMovieLock:
        // The locks stay on across the yields and come off in the default step, which is also
        // reached when no window could be opened.
        part->lockFlags |= kAllLocks;
        advModeReset();
        advResumeManagers();
        step = kMovieOpen;
        return kStcm2Yield;
    case kMovieOpen: {
        char path[kMoviePathSize] = {};
        if (id >= 0) {
            std::snprintf(path, sizeof path, "/%06u.usm", static_cast<std::uint32_t>(id));
        } else if (const auto* name = static_cast<const char*>(stcm2GetArg(vm, 2)); name != nullptr) {
            // The copy is bounded by both the argument's capacity and 255 characters. The path
            // starts zeroed, so the last byte remains a terminator.
            const std::size_t length = strnlen(name, std::min(stcm2GetArgCapacity(vm, name), sizeof path - 1));
            std::memcpy(path, name, length);
        }
        // The step moves on before the window is tried. If opening fails, the next call finds no
        // window, unlocks the toggles and advances.
        step = kMovieShowing;
        Wnd* window = path[0] != '\0' ? advMovieOpen(*part, kAdvMovieArchive, path, static_cast<std::uint32_t>(id))
                                      : nullptr;
        if (window != nullptr) {
            // The skip button is added here only, so other callers of advMovieOpen get a movie
            // that it doesn't end.
            if (auto* work = static_cast<AdvMovieWork*>(wndGetWork(window)))
                work->keyMask |= kPadSkip;
            if (stcm2GetArgInt(vm, 3) == 1)
                stopEventSounds();
        }
        return kStcm2Yield;
    }
    default:
        if (part->movieWindow != nullptr)
            return kStcm2Yield;
        part->lockFlags &= ~kAllLocks;
        // Id 0 plays "/000000.usm" but is not marked, and neither is a movie given by name with id
        // -1.
        if (id > 0)
            dbSetMovieFlagOnById(static_cast<std::uint32_t>(id));
        return kStcm2Advance;
    }
}
