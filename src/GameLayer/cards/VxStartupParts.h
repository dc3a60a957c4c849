// The card layer's start-up parts that normal play passes through after the
// boot: the logo movies (part 3, then part 5), the contents receive screen
// (part 5) and the opening movie (part 6, then part 60, or the card layer's
// title, part 7, when the program was started into the card game); and the two parts
// that close the card layer's own visit: the auto-save (part 50, then 51)
// and the version-up report (part 51, then 5). Each is a task under the work
// root running a small state machine once a frame; its ending frees its work
// and shifts on.
#pragma once

#include <cstdint>

class TaskManager;
struct Task;

// The four logo movies in play order (publisher, developer, third, brand)
// and the opening movie, files of the MOVIE archive.
inline constexpr const char* kLogoMovies[4] = {"logo_publisher.usm", "logo_developer.usm", "logo_studio.usm",
                                               "logo_brand.usm"};
inline constexpr const char* kOpeningMovie = "movie_op.usm";

struct VxTitleLogoWork {
    std::int32_t state;
    std::int32_t unused[2];
};
struct VxTitleOpWork {
    std::int32_t state;
};
struct VxAutoSaveWork {
    std::int32_t word;
    std::int32_t busyFrames; // frames the save has answered busy
};
struct VxLogWork;
struct VxVersionupWork {
    std::int32_t word;
    VxLogWork* log;
};

inline constexpr std::int32_t kPartAutoSave = 50;
inline constexpr std::int32_t kPartVersionupReport = 51;
// Set once the version-up report was shown for this system save.
inline constexpr std::uint32_t kVersionupReportedFlag = 1001;
inline constexpr std::int32_t kVersionupLogSize = 262144;

// Part entries (registered with the part shift by vxRegisterStartupParts).
bool GTS_VxTitleLogo(std::int32_t arg, void* object);
bool GTS_VxTitleMovieOp(std::int32_t arg, void* object);
bool VxExecAutoSave(std::int32_t arg, void* object);
bool VxVersionupReport(std::int32_t arg, void* object);
// Registers parts 3, 5 (the contents receive screen), 6, 50 and 51.
void vxRegisterStartupParts();

// Where the opening movie hands over: the card layer's title (part 7) when
// set, else the dungeon game's pre-title (part 60). The start-up's "--cards"
// switch sets it; it holds for the whole run.
void vxSetOpeningLeadsToCardTitle(bool cardTitle);
bool vxOpeningLeadsToCardTitle();

std::int32_t vxTitleLogoTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t vxTitleOpTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t vxAutoSaveTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t vxVersionupTaskProc(TaskManager* manager, std::int32_t phase, Task* task);

// The running part's state (-1 when the part is not running; tests).
std::int32_t vxTitleLogoState();
std::int32_t vxTitleOpState();
VxVersionupWork* vxVersionupGetWork();
VxAutoSaveWork* vxAutoSaveGetWork();
