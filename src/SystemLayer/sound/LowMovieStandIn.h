// The stand-in behind LowMovie.h until the movie player exists. Its movie
// object plays nothing by default: a started movie ends at once (the game
// goes on as if it had been skipped). Tests give it a clip to "play": one
// frame of the given size per movie-system update, then the end.
#pragma once

#include <cstdint>

struct MovieStandInClip {
    int width = 0;
    int height = 0;
    int frames = 0;
    // Non-zero: every pixel of every frame is this R, G, B, A value (red in
    // the low byte); zero: the numbered pattern below.
    std::uint32_t colour = 0;
};

// Movies started after this play the clip (null: none).
void lowMovieStandInSetClip(const MovieStandInClip* clip);
// Frames the movie object has produced since the last start.
int lowMovieStandInFramesShown();
float lowMovieStandInVolume();
bool lowMovieStandInHeld();
// The pixel the stand-in writes at (x, y) of frame n, as RGBA in one word.
std::uint32_t lowMovieStandInPixel(int frame, int x, int y);
// Frees every decoder record and forgets the clip.
void lowMovieStandInReset();
