// The multimedia layer (prefix mm): the one place where the game asks for
// sound and movies.
//
// It keeps fixed pools of playback handles (4 BGM, 6 voice, 16 sound-effect
// and 2 movie handles) and 256 cue-sheet slots. A request names a cue sheet
// and a cue, or a file by archive id and path; the layer picks a handle by
// fixed rules, prepares its player, starts it paused and lets the next
// frame's update set its volume and resume it. Every frame the update runs
// fades, BGM ducking under voices, BGM cross-fades, parked requests (a
// request for a busy handle waits in it until the handle is free) and the
// movie handles' state machine.
//
// Sound goes through the cue-sheet layer (MsaAtomEx.h) to XactCore; movies
// through the low-level movie functions (LowMovie.h). Everything runs on the
// main thread: the "Multimedia" task, the file layer's completion pump (where
// cue-sheet loads end) and the game's callers.
#pragma once

#include <cstddef>
#include <cstdint>

class CLibAmasNamed;
class TaskManager;
struct Task;
struct AcbHandle;
struct MsaPlayer;
struct MovieDecoder;
struct FsoLoadRequest;

// The two allocators start-up hands over: the first for the context, the
// players and path copies, the second for cue-sheet data and movie work.
struct MmAllocatorPair {
    CLibAmasNamed* interfaceHeap;
    CLibAmasNamed* resourceHeap;
};

// Where the movie frames go: an RGBA texture the caller draws, by default a
// texture of the texture pool (GptTexture) named "movie".
struct MmTextureHooks {
    void* (*create)(const char* name, int width, int height) = nullptr; // null on failure
    // Width x height RGBA pixels, rows width x 4 bytes apart; null on failure.
    std::uint8_t* (*lock)(void* texture) = nullptr;
    void (*unlock)(void* texture) = nullptr;
    void (*release)(void* texture) = nullptr;
};
void mmSetTextureHooks(const MmTextureHooks* hooks); // null restores the pool's

enum class MmKind : std::int32_t { Bgm, Voice, Effect, Movie };

// Handle states.
enum : std::int32_t {
    kMmStarted = 0,    // prepared, waiting for its first update
    kMmPlaying = 1,
    kMmFadingOut = 2,  // stopped once its volume reaches 0
    kMmHeld = 3,       // prepared and held until mmHandleStart
    kMmOpening = 4,    // movie: waiting for its header and its turn
    kMmStopped = 6,    // movie: stopped
    kMmWaitingIdle = 9 // movie: waiting for the decoder to go idle
};

// A parked request: replayed once the handle it waits in is free.
struct MmParkedRequest {
    bool valid = false;
    bool byNumber = false;
    std::int32_t sheet = 0;
    std::int32_t archive = -1;
    char path[256] = {};
    float current = 1.0f;
    float target = 1.0f;
    bool held = false;
    std::int32_t streamingTarget = 0;
    bool jingle = false;
    std::int32_t slot = -1; // voice
    bool mainVoice = false; // voice
};

struct mmHandle {
    MmKind kind = MmKind::Effect;
    MsaPlayer* player = nullptr;       // sound handles
    MovieDecoder* decoder = nullptr;   // movie handles
    bool inUse = false;
    void* work = nullptr;              // path copy (stream requests) or movie work
    void* data = nullptr;              // the sheet's data or the path copy; "holds data" when set
    std::int32_t archive = -1;
    float current = 0.0f;
    float target = 0.0f;
    std::int32_t state = kMmFadingOut;
    bool system = false;
    std::int32_t source = 0; // 0 cue sheet, 1 stream (path)
    std::int32_t pathMode = 0;
    std::int32_t fileKind = 0;
    std::int32_t streamingTarget = 0;
    std::int32_t cueId = 0;
    AcbHandle* acb = nullptr;
    std::int32_t sheet = -1; // -1: a cue sheet of its own record (mmPlaySEMemory)

    // BGM
    bool jingle = false;
    // Voice
    bool mainVoice = false;
    MmParkedRequest parked; // BGM and voice
    // Effect
    std::int32_t bank = 0;
    std::int32_t cue = 0;
    std::int32_t priority = 0;
    std::int32_t repeat = 0; // further plays: 0 none, n, -1 until stopped
    // Movie
    std::int32_t movieWidth = 0;
    std::int32_t movieHeight = 0;
    std::int32_t movieWidth2 = 0;
    std::int32_t movieHeight2 = 0;
    bool loop = false;
    char moviePath[256] = {};
    bool replayPending = false;
    bool stopRequested = false;
    std::int32_t bufferingSeconds = 8;
    void* texture = nullptr;
    bool frameReady = false;
};

// A caller-owned in-memory cue sheet (the container uploader's).
struct MmMemoryAcb {
    void* data = nullptr;
    void* work = nullptr;
    AcbHandle* acb = nullptr;
    std::int32_t loaded = 0;
};

// One of the 256 cue-sheet slots.
struct MmAcbSlot {
    void* data = nullptr;        // an ACB copy, or a stand-alone stream file; null when empty
    void* work = nullptr;        // in-memory ACB: its handle's work block
    AcbHandle* acb = nullptr;
    std::int32_t kind = 0;
    FsoLoadRequest* pending = nullptr; // the load while the file is still coming
};

// File kinds, from a path's extension.
enum : std::int32_t {
    kMmFileAcb = 1,
    kMmFileAwb = 2,
    kMmFileAdx = 3,
    kMmFileHca = 4,
    kMmFileHcaMx = 5,
    kMmFileUsm = 6,
    kMmFileOther = 7,
};
std::int32_t mmFileKind(const char* path);

constexpr int kMmBgmHandles = 4;
constexpr int kMmVoiceHandles = 6;
constexpr int kMmEffectHandles = 16;
constexpr int kMmMovieHandles = 2;
constexpr int kMmSheets = 256;

// ---- start-up and per frame ------------------------------------------------------------

// False when it runs already, no allocator is given, or the pools cannot be
// made. One allocator of the pair serves as both when the other is missing.
bool mmInit(const MmAllocatorPair* pair);
// Tests only: ends the layer and the sound engine (the game never does).
void mmShutdown();
void mmUpdateSound(float frameRate);
void mmUpdateMovies(float frameRate);
void mmUpdateSystem();
// The "Multimedia" task: loads the sound settings file and the effect sheet
// when created, runs the three updates every frame; always 0.
std::int32_t multimediaTaskProc(TaskManager* manager, std::int32_t phase, Task* task);

// ---- cue sheets ------------------------------------------------------------------------

bool mmInstFile(std::int32_t sheet, std::int32_t archive, const char* path, std::int32_t priority);
bool mmInstMemoryACB(std::int32_t sheet, const void* data, std::size_t size, const void* loader,
                     const char* streamingPath);
bool mmCreateMemoryACB(MmMemoryAcb* record, const void* data, std::size_t size);
void mmReleaseMemoryACB(MmMemoryAcb* record);
bool mmUninstACB(std::int32_t sheet);
bool mmIsAcbLoaded(std::int32_t sheet);
// The kMmSheets slot records (read only); null while the layer is not running.
const MmAcbSlot* mmGetAcbSlots();
bool mmLoadACF(std::int32_t archive, const char* path);

// ---- playing (each gives the handle used, or null) ------------------------------------

mmHandle* mmPlayBGM_Detailed(std::int32_t sheet, bool jingle, float current, float target, bool held,
                             std::int32_t streamingTarget);
mmHandle* mmPlayBGM_DetailedPath(std::int32_t archive, const char* path, bool jingle, float current, float target,
                                 bool held, std::int32_t streamingTarget);
mmHandle* mmPlayBGM(std::int32_t archive, const char* path, bool jingle, std::int32_t streamingTarget);
mmHandle* mmPlayBGMNumber(std::int32_t sheet, bool jingle, std::int32_t streamingTarget);

mmHandle* mmPlayVOICE_Detailed(std::int32_t sheet, float current, float target, bool held, std::int32_t slot,
                               bool mainVoice, std::int32_t streamingTarget);
mmHandle* mmPlayVOICE_DetailedPath(std::int32_t archive, const char* path, float current, float target, bool held,
                                   std::int32_t slot, bool mainVoice, std::int32_t streamingTarget);
mmHandle* mmPlayVOICE(std::int32_t archive, const char* path, std::int32_t slot, bool mainVoice,
                      std::int32_t streamingTarget);
mmHandle* mmPlayVOICEPath(std::int32_t archive, const char* path, float volume, std::int32_t slot);
mmHandle* mmPlayVOICEPathFlagged(std::int32_t archive, const char* path, float volume, std::int32_t slot);
mmHandle* mmPlayVOICENumber(std::int32_t sheet, std::int32_t slot, bool mainVoice, std::int32_t streamingTarget);

mmHandle* mmPlaySE(std::int32_t bank, std::int32_t cue, float volume);
mmHandle* mmPlaySEPriority(std::int32_t bank, std::int32_t cue, std::int32_t repeat, std::int32_t priority);
void mmPlaySystemSE(std::int32_t bank, std::int32_t cue);
mmHandle* mmPlaySEDetailed(std::int32_t bank, std::int32_t cue, std::int32_t priority, bool systemSelection,
                           float current, float target, std::int32_t repeat, bool held, std::int32_t streamingTarget);
mmHandle* mmPlaySEMemory(MmMemoryAcb* record, std::int32_t cue, std::int32_t repeat, std::int32_t priority);

mmHandle* mmPlayMOVIE(std::int32_t archive, const char* path, std::int32_t slot, bool loop);

// ---- handles ----------------------------------------------------------------------------

bool mmHandleIsPlaying(const mmHandle* handle);
std::int32_t mmHandleIsReady(const mmHandle* handle);
std::int32_t mmHandleStart(mmHandle* handle, bool system);
void mmHandleStop(mmHandle* handle);
void mmHandleRelease(mmHandle* handle);
void mmHandleSetPause(mmHandle* handle, bool pause);
std::int32_t mmHandleSetVolume(mmHandle* handle, float volume, bool fade);
float mmHandleGetVolume(const mmHandle* handle);
std::uint32_t mmHandleGetTime(const mmHandle* handle);
std::int32_t mmHandleGetCueId(const mmHandle* handle);
// The handle's cue sheet; null means none.
const AcbHandle* getWorkStep(const mmHandle* handle);
void mmHandleClearSystemFlag(mmHandle* handle);

// ---- queries, stops, volumes ----------------------------------------------------------

std::int32_t mmIsBGMPlaying();
std::int32_t mmIsVOICEPlaying(std::int32_t slot);
std::int32_t mmIsMOVIEPlaying(std::int32_t slot);
void mmStopBGM(bool fade, bool jingle);
void mmSetBGMVolume(float volume, bool fade, bool jingle);
void mmStopVOICE(bool fade, std::int32_t slot);
void mmStopAllVOICE(bool all);
void mmStopSE(bool all);
void mmStopSECue(std::int32_t bank, std::int32_t cue);
void mmStopMOVIE(bool fade, std::int32_t slot);
void* mmMovieGetFrame(mmHandle* handle, std::int32_t* width, std::int32_t* height, std::int32_t* width2,
                      std::int32_t* height2);

void mmSetBGMMasterVolume(float volume);
void mmSetVOICEMasterVolume(float volume);
void mmSetSEMasterVolume(float volume);
void mmSetMOVIEMasterVolume(float volume);

// For tests and diagnostics: the pools and the shared figures.
mmHandle* mmGetHandle(MmKind kind, int index);
float mmGetDuckLevel();
float mmGetMasterVolume(MmKind kind);
