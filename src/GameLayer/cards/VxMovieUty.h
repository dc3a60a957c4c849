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

class AdvMoviePlayer;

inline constexpr std::int32_t kMovieArchive = 3;

enum VxMovieUtyState : std::int32_t {
    kVxMovieStart = 0,
    kVxMoviePlaying = 10,
    kVxMovieStopping = 20,
    kVxMovieFinished = 1000,
};

struct VxMovieUtyWork {
    std::int32_t state;
    AdvMoviePlayer* player;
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
