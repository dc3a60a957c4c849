// The sound-engine wrapper: the one object that owns the cue engine, loads
// the global settings and every bank into numbered slots at start-up, turns a
// request (bank and cue number, cue name, or sound file path) into a cue of
// one sound bank, and plays, pauses, stops and sets the volume of cues for
// player records.
//
// Bank files live in the folder "data" beside the archives, a sound bank
// ".xsb" beside the wave bank ".xwb" of the same base name. Every file is read
// by the bounds-checked bank readers before the engine sees it; a bank that
// is missing, damaged or refers to something not loaded is left out, which
// silences its slot only. Without a settings file the engine runs with its
// built-in categories and no volume variable.
#pragma once

#include "Platform/XactEngine.h"
#include "SystemLayer/sound/XactBanks.h"
#include "SystemLayer/sound/XactTables.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AcbHandle;

// A player record (the pool lives in the cue-sheet layer, MsaAtomEx.h).
struct MsaPlayer {
    bool inUse = false;
    // 0 stopped or no cue, 1 preparing, 2 playing, 3 ended by itself (until
    // stopped), 4 error; as XactCore::GetState last reported it.
    std::int32_t state = 0;
    bool paused = false;       // applied when the cue starts, and by SetPause
    std::uint32_t startTime = 0; // milliseconds of the system timer
    float volume = 0.0f;       // linear 0..1
    std::uint16_t cueIndex = 0xFFFF;
    platform::XactCueHandle* cue = nullptr;
    AcbHandle* acb = nullptr;
    std::int32_t kindTag = 0; // 0 BGM, 1 effect, 3 voice
};

// Player states.
enum : std::int32_t {
    kPlayerStopped = 0,
    kPlayerPreparing = 1,
    kPlayerPlaying = 2,
    kPlayerEnded = 3,
    kPlayerError = 4,
};

class XactCore {
public:
    XactCore();
    ~XactCore();
    XactCore(const XactCore&) = delete;
    XactCore& operator=(const XactCore&) = delete;

    // The one instance (set by the constructor, cleared by the destructor).
    static XactCore* instance();

    std::uint32_t Init();
    bool initialised() const { return initialised_; }

    // In-memory form: selects a slot from the bank number and sets the
    // player's cue from the cue number.
    void SetFile(MsaPlayer* player, int cue, int bank);
    // Stream form: selects the streaming slot from the path and sets the cue
    // named by the file's base name.
    void SetFile(MsaPlayer* player, const void* loader, const char* path);
    void SetCueName(MsaPlayer* player, const char* name);
    bool FindCueByPath(const char* path);

    void Play(MsaPlayer* player);
    void Stop(MsaPlayer* player, bool immediate);
    void SetPause(MsaPlayer* player, bool pause);
    void SetVolume(MsaPlayer* player);
    std::int32_t GetState(MsaPlayer* player);
    void PauseAll(bool pause);
    void Update();

    // The slot the last selection chose.
    int currentSlot() const { return currentSlot_; }
    // Whether a slot's sound bank is loaded (tests and diagnostics).
    bool hasSoundBank(int slot) const;

    // The engine's notification entry (the engine calls it on its thread).
    static void onNotification(const platform::XactNotification& notification, void* context);
    // Streaming wave banks that reported themselves prepared.
    std::int32_t preparedCount() const;

    // The volume level written to the cue variable "Vol" for a linear volume.
    static float volumeLevel(float volume);

private:
    struct Bank;
    bool refused();
    void selectByPath(const char* path);
    void setCueFromName(MsaPlayer* player, const char* name);
    // Loads a slot's wave bank and sound bank; a loaded wave bank joins the
    // links later sound banks are checked against.
    bool loadBank(const XactBankFile& file, xact::SoundBankLinks& links);

    bool initialised_ = false;
    std::unique_ptr<platform::XactEngine> engine_;
    std::vector<std::unique_ptr<Bank>> banks_; // by slot (0..kXactSoundBankSlots-1)
    int currentSlot_ = 0;
    bool streamPath_ = false;
    std::uint16_t globalCategory_ = 0xFFFF;
    // Guards only the prepared counter: the engine delivers notifications
    // with its own lock held, so nothing calls the engine while holding this.
    mutable std::mutex lock_;
    std::int32_t prepared_ = 0;
};

// The text of an engine result code ("UNKNOWN" for codes it does not define).
const char* xactErrorText(std::uint32_t code);
