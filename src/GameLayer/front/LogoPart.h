// The logo sequence (part 58, then the opening movie, part 59): the rows of
// the logo table one after another, a still image faded in and out over
// seven seconds, a movie played through the movie utility. Decide skips the
// current row, or with the debug start word (1) the whole sequence.
//
// The still image is drawn by LOGO_DRAW_TASK in the solid-background pass,
// from its texture, for as long as both exist.
#pragma once

#include <cstdint>

#include "GameLayer/front/PartTask.h"

struct GptTexture;
struct Task;

enum LogoRowKind : std::int32_t {
    kLogoRowImage = 0, // under "/vorlanth/Texture/", drawn by LOGO_DRAW_TASK
    kLogoRowMovie = 1, // played with the movie utility
    kLogoRowEnd = 2,
};

struct LogoRow {
    const char* name;
    LogoRowKind kind;
};

inline constexpr int kLogoRows = 5;
// The four logo movies in play order, then the end.
extern const LogoRow kLogoTable[kLogoRows];

enum LogoState : std::int32_t {
    kLogoStart = 0,
    kLogoReadRow = 1,
    kLogoImage = 2,
    kLogoMovie = 3,
    kLogoSkip = 4,
    kLogoEnd = 5,
};

// Frames of an image row: faded in from frame 0 over 120 frames, faded out
// from frame 300, released at frame 420.
inline constexpr std::int32_t kLogoFadeFrames = 120;
inline constexpr std::int32_t kLogoFadeOutFrame = 300;
inline constexpr std::int32_t kLogoReleaseFrame = 420;

struct LogoPartWork {
    PartStepState step;
    std::int32_t row;
    std::int32_t unused;
};

bool CESAPart();
// The running part's work, or null.
const LogoPartWork* logoPartGetWork();

// The row table the part walks (tests give their own; null restores the
// logo table). The table must end with a kLogoRowEnd row.
void logoPartSetTable(const LogoRow* rows);

// Starts loading "/vorlanth/Texture/" + name from the game archive and
// creates LOGO_DRAW_TASK with it; false when no texture record is had.
bool LOGO_DRAW_TASK(const char* name);
// Ends the draw task and releases the texture, each when present.
void logoRelease();
// The logo's texture and draw task (null when none).
GptTexture* logoGetTexture();
Task* logoGetDrawTask();
// One frame of the draw task's drawing.
void logoDraw(GptTexture* texture);

// Registers part 58.
void logoRegisterParts();
