// The boot: the game comes up over many frames without ever blocking the
// frame loop.
//
//   "GameStarter" (work root, created by CFramework::start)
//       starts "ArchiveEntryThread", which mounts the seven archives and
//       installs the three fonts, and waits for it; then creates the
//       resident tasks ("Window", "Multimedia", "KelvoraLoader",
//       "ScriptLoader", the game core's pass tasks) and the top-level task
//   "GameSystemInitialize"
//       creates the game database and the card layer's common work; once
//       the loads of priority 2 or lower are done, sets the database up and
//       starts the key guide; then runs one boot step a frame and, when the
//       steps are done, shifts to part 3 and ends.
//
// An archive that cannot be mounted ends the boot: the archive is named on
// standard error, the quit flag is set and the process exits non-zero.
#pragma once

#include <cstdint>

class TaskManager;
struct Task;

struct BootArchive {
    std::int32_t id;
    const char* indexPath;
};
// In mount order.
inline constexpr int kBootArchiveCount = 7;
extern const BootArchive kBootArchives[kBootArchiveCount];

struct BootFont {
    std::int32_t slot;
    const char* path;
};
inline constexpr int kBootFontCount = 3;
extern const BootFont kBootFonts[kBootFontCount];

std::int32_t gameStarterTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t gameSystemInitializeTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t windowTaskProc(TaskManager* manager, std::int32_t phase, Task* task);

// Why the boot stopped (the message printed), or null while it goes on.
const char* bootGetFailure();

// The game-level shut-down, called by CFramework::shutdown: the database,
// the memory-card work, the key guide, the card layer's common work; a save
// of the system data still running is waited for.
void gameShutdown();
