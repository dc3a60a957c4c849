/*
 * Plays one movie through a small state machine whose whole state lives in a single heap block.
 * VxMovieUtyStart allocates the block and stores the name; VxMovieUtyExec, called once a frame,
 * creates the player, draws, stops and finally frees the block. Each call handles one state, so
 * even a movie that fails to start needs four calls before Exec answers true.
 */
#include "GameLayer/cards/VxMovieUty.h"

#include <cstring>
#include <new>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/adv/AdvMoviePlayer.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/window/KeyGuide.h"

namespace {

constexpr std::uint32_t kDecideMask = 0x1000;
constexpr std::uint32_t kCancelMask = 0x2000;
// Passed with the immediate stop, which does not use it.
constexpr float kStopFadeSeconds = 0.4f;

// Null means no movie: Start refuses while this is set, and Exec clears it after freeing the
// block.
VxMovieUtyWork* g_vxMovieUtyWork = nullptr;

bool skipPressed()
{
    if (VxPad_IsTriggered(VxPad_Get(0), kDecideMask | kCancelMask) != 0)
        return true;
    const MouseState* pointer = VxPad_GetPointer();
    if (pointer != nullptr && pointer->pressed[0] != 0)
        return true;
    const TouchPanel* panel = touchPanelGet(0);
    return panel != nullptr && panel->reports > 0;
}

} // namespace

bool VxMovieUtyStart(const char* name)
{
    if (g_vxMovieUtyWork != nullptr || name == nullptr)
        return false;
    g_vxMovieUtyWork = static_cast<VxMovieUtyWork*>(GameMemory::allocInterface(sizeof(VxMovieUtyWork), "VX_MOVIE_UTY_WORK"));
    if (g_vxMovieUtyWork == nullptr)
        return false;
    // Zeroed memory already stands in state kVxMovieStart. It also supplies the closing zero of
    // the name, since the copy stops one byte short and cuts names after 1023 characters.
    std::memset(g_vxMovieUtyWork, 0, sizeof(*g_vxMovieUtyWork));
    std::strncpy(g_vxMovieUtyWork->name, name, sizeof(g_vxMovieUtyWork->name) - 1);
    keyGuideHide();
    return true;
}

bool VxMovieUtyExec()
{
    if (g_vxMovieUtyWork == nullptr)
        return true;
    VxMovieUtyWork& work = *g_vxMovieUtyWork;
    switch (work.state) {
    case kVxMovieStart:
        // A player that cannot be made, or a movie that cannot start, is
        // seen as ended in the next step.
        work.player = new (std::nothrow) AdvMoviePlayer;
        mmStopBGM(false, false);
        if (work.player != nullptr)
            work.player->start(kMovieArchive, work.name, 1.0f, false);
        work.state = kVxMoviePlaying;
        return false;
    case kVxMoviePlaying:
        // The update draws the newest frame full screen; once the movie has
        // ended it lets the movie go, which the next step sees.
        if (work.player != nullptr && work.player->isActive())
            work.player->updateAndDraw(1.0f);
        else
            work.state = kVxMovieStopping;
        // Tested after the draw, so the frame of the skip is still shown and the stop itself waits
        // for the next call.
        if (skipPressed())
            work.state = kVxMovieStopping;
        return false;
    case kVxMovieStopping:
        mmStopBGM(false, false);
        mmStopMOVIE(false, -1);
        // The player is null here if its allocation failed; the stops above run either way.
        if (work.player != nullptr) {
            work.player->stop(false, kStopFadeSeconds);
            delete work.player;
        }
        work.player = nullptr;
        work.state = kVxMovieFinished;
        return false;
    case kVxMovieFinished:
        // The reference work points into this block, so it must not be used after the free.
        GameMemory::freeInterface(g_vxMovieUtyWork);
        g_vxMovieUtyWork = nullptr;
        return true;
    default:
        return false;
    }
}

const VxMovieUtyWork* VxMovieUtyGetWork() { return g_vxMovieUtyWork; }
