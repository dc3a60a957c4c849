// The local store client: what the game asks of its store (remote storage,
// user statistics and achievements, callbacks), kept in the per-user folder
// of RemoteStorage.h:
//
//   <folder>/<name>           remote-storage files
//   <folder>/UserStats.ini    achievements, with the display names and
//                             descriptions when the file provides them
//
// Names arrive as Shift-JIS and are stored under their UTF-8 form. A name
// that is empty, contains "/" or "..", or does not convert is refused: remote
// storage has no folders and nothing may leave its own. The files answer
// only while the client runs.
//
// Results of the statistics calls come back as callbacks, queued by whichever
// thread made the call and run by storeRunCallbacks on the thread that pumps
// (the main thread, once per frame). Every function may be called from any
// thread.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// ---- start and stop ---------------------------------------------------------

// Opens (creating it when needed) the storage folder and clears what killed
// writes left there; false when it cannot be made. A second call while
// running answers true.
bool storeStart();
void storeShutdown();
bool storeRunning();

// The running game's identifier and whether a user is logged on (always).
std::uint64_t storeGameId();
bool storeUserLoggedOn();

// ---- remote storage ----------------------------------------------------------

bool storeFileExists(const char* name);
// 0 for a missing file.
std::int32_t storeFileSize(const char* name);
// At most size bytes from the start; the count read, 0 on failure.
std::int32_t storeFileRead(const char* name, void* buffer, std::int32_t size);
// Replaces the file: temporary name, write, flush, rename.
bool storeFileWrite(const char* name, const void* data, std::int32_t size);
bool storeFileDelete(const char* name);
// Renames from over to (replacing it); false when from does not exist.
bool storeFileRename(const char* from, const char* to);

// ---- user statistics and achievements --------------------------------------

// Result codes carried by the callbacks.
inline constexpr int kStoreResultOk = 1;
inline constexpr int kStoreResultFail = 2;

struct StoreCallbacks {
    void (*statsReceived)(void* context, std::uint64_t gameId, int result) = nullptr;
    void (*statsStored)(void* context, std::uint64_t gameId, int result) = nullptr;
    void (*achievementStored)(void* context, std::uint64_t gameId, const char* apiName) = nullptr;
    void* context = nullptr;
};

// Registers the receiver of the statistics callbacks (null: none). Callbacks
// already queued for an old receiver are dropped.
void storeSetCallbacks(const StoreCallbacks* callbacks);

// Reloads the statistics file; a stats-received callback follows.
bool storeRequestCurrentStats();
// The achieved state of an achievement; false for a malformed name.
bool storeGetAchievement(const char* apiName, bool* achieved);
// Marks an achievement achieved in memory; storeStoreStats persists it.
bool storeSetAchievement(const char* apiName);
// "name" or "desc" of an achievement, "" when the file gives none.
std::string storeGetAchievementDisplayAttribute(const char* apiName, const char* key);
// Writes the statistics file; a stats-stored callback follows, and an
// achievement-stored callback for each achievement first stored by it.
bool storeStoreStats();

// Runs the queued callbacks on the calling thread.
void storeRunCallbacks();

} // namespace platform
