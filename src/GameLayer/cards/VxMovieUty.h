// The movie utility: at most one full-screen movie at a time, started by
// name from the MOVIE archive, stepped once a frame, skippable by the player
// (decide, cancel, a click or a touch) and cleaned up by itself. The logo and
// opening-movie parts and the game's movie parts play through it.
//
//   state 0 start     make the player, stop the BGM, start the movie
//         10 playing  draw the frame; the movie's end or a skip input -> 20
//         20 stopping stop sound and movie, release the player
//         1000        free the work: VxMovieUtyExec answers true
#pragma once

#include <cstdint>

inline constexpr std::int32_t kMovieArchive = 3;

// The movie player and the sound calls the utility drives. The player
// object belongs to the event scenes' movie player; until it is in the
// program the default player ends every movie at once.
struct VxMoviePlayerOps {
    void* (*create)() = nullptr;                 // a new player, or null
    bool (*start)(void* player, std::int32_t archiveId, const char* name, float volume, bool loop) = nullptr;
    bool (*isPlaying)(void* player) = nullptr;
    void (*update)(void* player) = nullptr;      // draws the current frame, 1920 x 1080 at (960, 540)
    void (*stop)(void* player) = nullptr;        // at once
    void (*destroy)(void* player) = nullptr;
    void (*stopBgm)() = nullptr;                 // without fade
    void (*stopMovieHandles)() = nullptr;        // both movie handles, without fade
    void (*hideKeyGuide)() = nullptr;
};
// Installs the operations (null restores the default player).
void VxMovieUtySetOps(const VxMoviePlayerOps* ops);
// The default player's operations (no sound calls).
VxMoviePlayerOps VxMovieUtyDefaultOps();

enum VxMovieUtyState : std::int32_t {
    kVxMovieStart = 0,
    kVxMoviePlaying = 10,
    kVxMovieStopping = 20,
    kVxMovieFinished = 1000,
};

struct VxMovieUtyWork {
    std::int32_t state;
    void* player;
    char name[1024];
};

// False when a movie is running or the work cannot be had; the movie starts
// on the next VxMovieUtyExec.
bool VxMovieUtyStart(const char* name);
// One step; true when no movie runs (never started, or finished and freed in
// this call).
bool VxMovieUtyExec();
// The running movie's work, or null.
const VxMovieUtyWork* VxMovieUtyGetWork();
