// The opening movie (part 59, also the title's attract sequence; then part
// 60) and the ending (part 74: the ending event, the ending movie and its
// achievements; then part 86). Both follow the front end's part task pattern.
#pragma once

#include <cstdint>

// The opening movie's name is the card layer's start-up parts' (one name
// for the one movie).
inline constexpr const char* kEndingMovieName = "movie_ed.usm";

enum MoviePartState : std::int32_t {
    kMoviePartStartEvent = 0,
    kMoviePartRunEvent = 1,
    kMoviePartStartMovie = 2,
    kMoviePartPlaying = 3,
    kMoviePartDone = 4,
};

struct MoviePartWork {
    std::int32_t state;
    std::int32_t mode; // 0 opening, 1 ending
    std::int32_t unused;
};

bool OpeningMoviePart();
bool EndingMoviePart();
// The running movie part's work, or null.
const MoviePartWork* moviePartGetWork();

void moviePartsRegister();
