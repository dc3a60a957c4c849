#include "GameLayer/cards/VxMovieUty.h"

#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

constexpr std::uint32_t kDecideMask = 0x1000;
constexpr std::uint32_t kCancelMask = 0x2000;

// The default player: nothing plays, so a movie ends as soon as it starts.
void* noPlayerCreate()
{
    static int player = 0;
    return &player;
}
bool noPlayerStart(void*, std::int32_t, const char*, float, bool) { return false; }
bool noPlayerIsPlaying(void*) { return false; }

} // namespace

VxMoviePlayerOps VxMovieUtyDefaultOps()
{
    VxMoviePlayerOps ops;
    ops.create = noPlayerCreate;
    ops.start = noPlayerStart;
    ops.isPlaying = noPlayerIsPlaying;
    return ops;
}

namespace {

VxMoviePlayerOps g_ops = VxMovieUtyDefaultOps();
VxMovieUtyWork* g_work = nullptr;

template <typename... Args>
void callIf(void (*fn)(Args...), Args... args)
{
    if (fn != nullptr)
        fn(args...);
}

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

void VxMovieUtySetOps(const VxMoviePlayerOps* ops) { g_ops = ops != nullptr ? *ops : VxMovieUtyDefaultOps(); }

bool VxMovieUtyStart(const char* name)
{
    if (g_work != nullptr || name == nullptr)
        return false;
    g_work = static_cast<VxMovieUtyWork*>(GameMemory::allocInterface(sizeof(VxMovieUtyWork), "VX_MOVIE_UTY_WORK"));
    if (g_work == nullptr)
        return false;
    std::memset(g_work, 0, sizeof(*g_work));
    std::strncpy(g_work->name, name, sizeof(g_work->name) - 1);
    callIf(g_ops.hideKeyGuide);
    return true;
}

bool VxMovieUtyExec()
{
    if (g_work == nullptr)
        return true;
    VxMovieUtyWork& work = *g_work;
    switch (work.state) {
    case kVxMovieStart:
        work.player = g_ops.create != nullptr ? g_ops.create() : nullptr;
        callIf(g_ops.stopBgm);
        if (work.player != nullptr && g_ops.start != nullptr)
            g_ops.start(work.player, kMovieArchive, work.name, 1.0f, false);
        work.state = kVxMoviePlaying;
        return false;
    case kVxMoviePlaying:
        if (work.player != nullptr && g_ops.isPlaying != nullptr && g_ops.isPlaying(work.player))
            callIf(g_ops.update, work.player);
        else
            work.state = kVxMovieStopping;
        if (skipPressed())
            work.state = kVxMovieStopping;
        return false;
    case kVxMovieStopping:
        callIf(g_ops.stopBgm);
        callIf(g_ops.stopMovieHandles);
        if (work.player != nullptr) {
            callIf(g_ops.stop, work.player);
            callIf(g_ops.destroy, work.player);
        }
        work.player = nullptr;
        work.state = kVxMovieFinished;
        return false;
    case kVxMovieFinished:
        GameMemory::freeInterface(g_work);
        g_work = nullptr;
        return true;
    default:
        return false;
    }
}

const VxMovieUtyWork* VxMovieUtyGetWork() { return g_work; }
