/*
 * Starts and stops music, jingles, voices and system effects by number, turning each number into
 * an archive path or cue name for the mm functions or XactCore. A small shared block remembers the
 * current track and the jingle handle; gameSoundCoreInit must create it before music or jingles
 * can play, while voices and system effects work without it. A jingle changes the music volume,
 * which returns to 1.0 through gameStopJingle, called directly or by gameIsJinglePlaying once the
 * jingle has ended.
 */
#include "SystemLayer/sound/GameSound.h"

#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/sound/MsaAtomEx.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/SoundHelpers.h"

#include <cstdint>
#include <cstdio>
#include <new>

// Set by the game's sound flags hook (SoundHelpers.cpp).
void sndMarkBgmHeard(int n);

namespace {

struct GameSoundCore {
    // 0 means no track; the value stays set when a track ends by itself.
    std::uint32_t currentBgm = 0;
    mmHandle* jingle = nullptr;
};

constexpr int kFirstBgm = 1;
constexpr int kLastBgm = 42;

GameSoundCore* g_core = nullptr;
MsaPlayer* g_systemPlayer = nullptr;

} // namespace

// A repeated call succeeds and keeps the existing state.
bool gameSoundCoreInit()
{
    if (g_core != nullptr)
        return true;
    void* block = GameMemory::allocInterface(sizeof(GameSoundCore), "memGameSoundCore");
    if (block == nullptr)
        return false;
    g_core = new (block) GameSoundCore();
    return true;
}

void gameSoundCoreRelease()
{
    if (g_core != nullptr)
        GameMemory::freeInterface(g_core);
    g_core = nullptr;
    g_systemPlayer = nullptr;
}

bool gamePlayBGM(int n)
{
    if (g_core == nullptr)
        return false;
    // A number outside 1 to 42, such as 0, is a request to stop and counts as success.
    if (n < kFirstBgm || n > kLastBgm) {
        mmStopBGM(true, false);
        g_core->currentBgm = 0;
        return true;
    }
    // Asking for the running track again does not restart it, but one that has ended is started
    // anew.
    if (mmIsBGMPlaying() != 0 && static_cast<std::uint32_t>(n) == g_core->currentBgm)
        return true;
    char path[32];
    // Track 7 becomes "/BGM/MD07.hca".
    std::snprintf(path, sizeof path, "/BGM/MD%02u.hca", static_cast<unsigned>(n));
    if (mmPlayBGM(kArchiveSound, path, false, 1) == nullptr) {
        mmStopBGM(false, false);
        // Forgetting the track keeps gameCurrentBGM from reporting one that failed to start.
        g_core->currentBgm = 0;
        return false;
    }
    g_core->currentBgm = static_cast<std::uint32_t>(n);
    sndMarkBgmHeard(n);
    return true;
}

bool gamePlayJingle(int n)
{
    if (g_core == nullptr)
        return false;
    char path[32];
    std::snprintf(path, sizeof path, "/JINGLE/%04d.hca", n);
    g_core->jingle = mmPlayBGM(kArchiveSound, path, true, 1);
    if (g_core->jingle == nullptr)
        return false;
    if (mmIsBGMPlaying() != 0)
        mmSetBGMVolume(sndGetBgmVolume(), false, false);
    return true;
}

bool gameIsJinglePlaying()
{
    if (g_core == nullptr || g_core->jingle == nullptr)
        return false;
    if (mmHandleIsPlaying(g_core->jingle))
        return true;
    // Polling does the cleanup: the first call after the end releases the handle and restores the
    // music volume.
    gameStopJingle();
    return false;
}

bool gameStopJingle()
{
    if (g_core == nullptr || g_core->jingle == nullptr)
        return false;
    mmHandleRelease(g_core->jingle);
    g_core->jingle = nullptr;
    mmSetBGMVolume(1.0f, true, false);
    return true;
}

bool gamePlaySystemSE(int n)
{
    XactCore* core = XactCore::instance();
    // The player is created on first use and shared by later effects, which is why the volume is
    // set again before each cue.
    if (g_systemPlayer == nullptr)
        g_systemPlayer = MD_msaAtomExPlayer_Create(nullptr, MD_msaAtomExPlayer_CalculateWorkSize());
    if (core == nullptr || g_systemPlayer == nullptr)
        return true;
    char name[16];
    std::snprintf(name, sizeof name, "%04d", n);
    g_systemPlayer->volume = 1.0f;
    core->SetCueName(g_systemPlayer, name);
    core->Play(g_systemPlayer);
    return true;
}

bool gamePlayVoice(int n, int channel)
{
    // The channel is stopped first, so a new voice replaces the one playing there.
    mmStopVOICE(false, channel);
    char path[32];
    std::snprintf(path, sizeof path, "/VOICE/%06u.hca", static_cast<unsigned>(n));
    mmPlayVOICE(kArchiveSound, path, channel, false, 1);
    return true;
}

int gameIsVoicePlaying(int channel) { return mmIsVOICEPlaying(channel); }

void gameStopBGM(bool fade)
{
    mmStopBGM(fade, false);
    if (g_core != nullptr)
        g_core->currentBgm = 0;
}

unsigned gameCurrentBGM() { return g_core != nullptr ? g_core->currentBgm : 0; }
