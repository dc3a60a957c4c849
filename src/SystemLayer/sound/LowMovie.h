// The low-level movie functions the multimedia layer drives its movie handles
// through: decoder records (30, each in use by at most one handle), a status
// per record, and the one movie object that plays one movie at a time into a
// ring of RGBA frames.
//
// Decoder status: 0 idle, 1 header requested, 2 header decoded, 3 header
// decoded (one frame later), 5 playing, 6 ended. The movie system's update
// advances 1 -> 2 -> 3 one step per frame.
#pragma once

#include <cstdint>

class DShow;
struct MovieDecoder;

struct MovieInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t width2 = 0;
    std::int32_t height2 = 0;
    bool valid = false;
};

enum : std::int32_t {
    kMovieIdle = 0,
    kMovieHeaderRequested = 1,
    kMovieHeaderDecoded = 2,
    kMovieHeaderReady = 3,
    kMoviePlaying = 5,
    kMovieEnded = 6,
};

constexpr int kMovieDecoderCount = 30;

// Makes the movie lock and the movie object when there is none.
bool mmLowMovie_Initialize();
// The first free decoder record, marked in use; null when all are taken.
MovieDecoder* mmLowMovie_PlayerCreate(void* work, int workSize);
// The file to play: a path in the archive the loader reads (the loader is the
// archive's binder), or a plain file path without a loader.
void mmLowMovie_SetFile(MovieDecoder* decoder, const void* loader, const char* path);
void mmLowMovie_DecodeHeader(MovieDecoder* decoder);
// Opens the movie in the movie object and plays it.
void mmLowMovie_Start(MovieDecoder* decoder);
void mmLowMovie_Stop(MovieDecoder* decoder);
// The status; playing becomes ended once the movie object has stopped.
std::int32_t mmLowMovie_GetStatus(MovieDecoder* decoder);
// False while the header is not decoded; else the movie's sizes.
bool mmLowMovie_GetMovieInfo(MovieDecoder* decoder, MovieInfo* info);
void mmLowMovie_GetFrameInfo(MovieDecoder* decoder, MovieInfo* info);
// True once per new frame (the flag is cleared).
bool mmLowMovie_TakeNewFrame(MovieDecoder* decoder, MovieInfo* info);
// The newest frame: height rows of width RGBA pixels (alpha 255), top row
// first, rows packed; read it between LockFrame and UnlockFrame.
const std::uint8_t* mmLowMovie_GetFrameBuffer();
// The newest frame's size (it may differ from the movie's when the stream
// changes size); false without a frame. Between LockFrame and UnlockFrame.
bool mmLowMovie_GetFrameSize(std::int32_t* width, std::int32_t* height);
void mmLowMovie_LockFrame();
void mmLowMovie_UnlockFrame();
void mmLowMovie_Pause(MovieDecoder* decoder, bool pause);
bool mmLowMovie_IsPaused(MovieDecoder* decoder);
// Linear volume 0..1.
void mmLowMovie_SetVolume(MovieDecoder* decoder, float volume);
// Recorded only: playback does not loop.
void mmLowMovie_Loop(MovieDecoder* decoder, bool loop);
int mmLowMovie_CalculateHandleWorkSize();
int mmLowMovie_CalculatePlaybackWorkSize();
// The movie system's per-frame work: header steps and the movie object's upkeep.
void mmLowMovie_ExecuteMain();

// The one movie object (made on first use), for its clock and sound hooks.
DShow* lowMovieObject();
// Stops the movie, frees every decoder record and gives the movie object its
// defaults back (tests).
void lowMovieReset();
