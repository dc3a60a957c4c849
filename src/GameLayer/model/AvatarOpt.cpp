// The option avatars of the six support slots (the sixth shows the ghost)
// and their "Load Avatar" threads.
#include <cstring>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/ModelComposition.h"
#include "SystemLayer/core/Diagnostics.h"

#include "AvatarLoad.h"

namespace {

// The six option avatars with the loading word and the done word of the
// thread that loads them all.
struct OptAvatars {
    std::int32_t loading = 0;
    std::atomic<std::int32_t> done{0};
    std::uint32_t thread = 0;
    CAvatarOpt avatars[kOptAvatars];
};
OptAvatars g_opt;

bool validIndex(int i) { return i >= 0 && i < kOptAvatars; }

// Waits for the thread of optAvatarsChange; main thread.
void joinAll()
{
    if (g_opt.thread == 0)
        return;
    while (g_opt.loading != 0 && g_opt.done.load(std::memory_order_acquire) == 0)
        modelPumpLoads();
    threadJoin(g_opt.thread);
    g_opt.thread = 0;
    g_opt.loading = 0;
}

// A support slot is in the party while its character is active (the party
// set-up activates one slot per companion, and slot 5 for the ghost).
bool inParty(int slot)
{
    return chrGetSupport(slot)->IsActive() != 0;
}

// The composition an option avatar loads for its character: a player
// character's, with the trip-result rule for the ghost (and slot 5, its copy).
int compositionFor(const SUP_CHR& s)
{
    return avatarCompositionOf(s.GetChrId(), s.IsGhost() != 0);
}

// Every party member carries its weapon parts, as the player's avatar does;
// its small weapon row decides which slots it asks for.
constexpr int kPartyPartKind = 1;

std::int32_t allThread(std::int32_t, void*)
{
    for (int i = 0; i < kOptAvatars; ++i)
        if (inParty(i))
            g_opt.avatars[i].runLoad();
    g_opt.done.store(1, std::memory_order_release);
    return 0;
}

} // namespace

CAvatarOpt* getOptAvatar(int i) { return &g_opt.avatars[validIndex(i) ? i : 0]; }

// ---- one option avatar ------------------------------------------------------------------------

void CAvatarOpt::join()
{
    avatarload::joinOuter(load_);
    joinModelLoad();
}

void CAvatarOpt::reset()
{
    joinAll();
    join();
    resetFaces();
    resetParts();
    load_.done.store(0, std::memory_order_release);
    avatarload::resetWords(load_, -1, -1);
    composition = -1;
}

void CAvatarOpt::releaseChanged()
{
    join();
    avatarload::releaseChanged(*this, load_);
}

// The changed slots from composition table A and the small weapon row, then
// the ghost's face set (set 2 of option avatar 5) when not loaded.
void CAvatarOpt::runLoad()
{
    avatarload::loadSlots(*this, load_, compGetTableA(), composition, chrId, true);
    const SUP_CHR* ghost = chrGetGhost();
    avatarload::loadFaces(*getOptAvatar(5), 2, avatarCompositionOf(ghost != nullptr ? ghost->GetChrId() : 1, true),
                          archiveId);
    load_.done.store(1, std::memory_order_release);
}

std::int32_t CAvatarOpt::outerThread(std::int32_t, void* argument)
{
    CAvatarOpt* avatar = nullptr;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, copied in by value
    std::memcpy(&avatar, argument, sizeof avatar);
    avatar->runLoad();
    return 0;
}

bool CAvatarOpt::startLoad()
{
    join();
    load_.done.store(0, std::memory_order_release);
    CAvatarOpt* self = this;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, passed by value
    load_.thread = threadCreateStart("Load Avatar", outerThread, &self, sizeof self, 0);
    if (load_.thread == 0) {
        diagPrint("avatar : \"Load Avatar\" cannot start\n");
        load_.done.store(1, std::memory_order_release);
        return false;
    }
    return true;
}

// ---- the set of six ---------------------------------------------------------------------------

void optAvatarInit(int i)
{
    if (!validIndex(i))
        return;
    CAvatarOpt& avatar = g_opt.avatars[i];
    avatar.join();
    avatar.resetParts();
    avatar.resetFaces();
    avatarload::resetWords(avatar.loadState(), 0, 0);
    for (int slot : {0, 5, 6, 9})
        avatar.loaded()[slot] = -1;
    avatar.loadState().done.store(0, std::memory_order_release);
    avatar.faceSet(1)->target = getPlayerAvatar()->getModel(0);
    avatar.faceSet(2)->target = getOptAvatar(5)->getModel(0);
    avatar.composition = -1;
    avatar.archiveId = kArchiveGame;
}

void optAvatarsInit()
{
    joinAll();
    for (int i = 0; i < kOptAvatars; ++i)
        optAvatarInit(i);
    g_opt.loading = 0;
    g_opt.done.store(0, std::memory_order_release);
}

void optAvatarSelectParts(int i, int chrId, int partKind)
{
    if (!validIndex(i))
        return;
    CAvatarOpt& avatar = g_opt.avatars[i];
    avatar.partKind = partKind;
    avatar.chrId = chrId;
    if (partKind == 1)
        for (int slot = 1; slot <= kAvatarWeaponSlots; ++slot)
            avatar.requested()[slot] = avatarWeaponEntry(chrId, slot - 1, true).joint[0] != '\0' ? 1 : 0;
}

void optAvatarsSelectParts()
{
    for (int i = 0; i < kOptAvatars; ++i) {
        if (!inParty(i))
            continue;
        const SUP_CHR& support = *chrGetSupport(i);
        g_opt.avatars[i].composition = compositionFor(support);
        optAvatarSelectParts(i, support.GetChrId(), kPartyPartKind);
    }
}

void ghostAvatarSelectParts()
{
    const SUP_CHR* ghost = chrGetGhost();
    const int chrId = ghost != nullptr ? ghost->GetChrId() : 0;
    g_opt.avatars[5].composition = avatarCompositionOf(chrId, true);
    optAvatarSelectParts(5, chrId, kPartyPartKind);
    g_opt.avatars[5].releaseChanged();
    optAvatarSelectParts(5, chrId, kPartyPartKind);
}

bool optAvatarChange(int i)
{
    if (!validIndex(i) || g_opt.avatars[i].isLoading() || g_opt.loading != 0)
        return false;
    modelEnableLoaderThreads();
    g_opt.avatars[i].releaseChanged();
    return g_opt.avatars[i].startLoad();
}

// The releases are the main thread's: every avatar of the party lets go of
// its changed slots here, and the thread then loads them one after another.
void optAvatarsChange()
{
    if (g_opt.done.load(std::memory_order_acquire) != 0 || g_opt.loading != 0)
        return;
    modelEnableLoaderThreads();
    for (int i = 0; i < kOptAvatars; ++i)
        if (inParty(i))
            g_opt.avatars[i].releaseChanged();
    g_opt.loading = 1;
    const std::int32_t unused = 0;
    g_opt.thread = threadCreateStart("Load Avatar", allThread, &unused, sizeof unused, 0);
    if (g_opt.thread == 0) {
        diagPrint("avatar : \"Load Avatar\" cannot start\n");
        g_opt.loading = 0;
        g_opt.done.store(1, std::memory_order_release);
    }
}

bool optAvatarsChangeDone() { return g_opt.done.load(std::memory_order_acquire) != 0; }

void optAvatarsReleaseChanged()
{
    joinAll();
    for (CAvatarOpt& avatar : g_opt.avatars)
        avatar.releaseChanged();
}

void optAvatarsHideAll()
{
    for (CAvatarOpt& avatar : g_opt.avatars)
        avatar.hideAll();
}

void optAvatarsAssemble()
{
    joinAll();
    for (CAvatarOpt& avatar : g_opt.avatars)
        avatar.assemble(1.0f);
}

void optAvatarsJoin()
{
    joinAll();
    for (CAvatarOpt& avatar : g_opt.avatars)
        avatar.join();
}

void optAvatarsReset()
{
    joinAll();
    for (CAvatarOpt& avatar : g_opt.avatars)
        avatar.reset();
    g_opt.loading = 0;
    g_opt.done.store(0, std::memory_order_release);
}
