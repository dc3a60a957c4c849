/*
 * Implements the movie functions with a pretend movie that decodes no file. Starting a movie
 * copies the clip set beforehand, and each update then draws one generated RGBA frame until the
 * clip's count is reached, after which the status reads ended. With no clip set, a started movie
 * is not running and reads as ended at the first query. Records and movie state are guarded by
 * g_movieLock, while readers of the pixels hold g_frameLock. Code that needs both takes
 * g_movieLock first, so a thread holding the frame must not call a function that takes the movie
 * lock.
 */
#include "SystemLayer/sound/LowMovieStandIn.h"

#include "SystemLayer/sound/LowMovie.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// The interface only declares this type, so each implementation lays it out as it likes.
// LowMovie.cpp defines the same type and functions, so a program can link only one of the two.
struct MovieDecoder {
    bool inUse = false;
    std::int32_t status = kMovieIdle;
    bool pause = false;
    bool loop = false;
    std::string path;
    const void* loader = nullptr;
    MovieInfo sizes;
};

namespace {

// The one movie object.
struct MovieObject {
    bool running = false;
    // Bits; any set bit halts frame production. mmLowMovie_Pause uses bit 0.
    std::uint32_t pauseReasons = 0;
    MovieStandInClip clip;
    int framesShown = 0;
    bool newFrame = false;
    float volume = 1.0f;
    // Packed rows of width * height * 4 bytes, sized by mmLowMovie_Start.
    std::vector<std::uint8_t> frame;
};

std::mutex g_movieLock;
std::mutex g_frameLock;
MovieDecoder g_decoders[kMovieDecoderCount];
MovieObject g_movie;
// The template for the next start. A running movie uses its own copy, so changing this does not
// disturb it.
MovieStandInClip g_clip;
// Kept apart from the clip because a clip of 0 frames still runs until the next update, whereas no
// clip does not run at all.
bool g_haveClip = false;

} // namespace

std::uint32_t lowMovieStandInPixel(int frame, int x, int y)
{
    // Frame 2 at x 3, y 4 gives 0xFF040302. Each number keeps its low 8 bits, so x 256 looks like
    // x 0.
    return static_cast<std::uint32_t>(frame & 0xFF) | (static_cast<std::uint32_t>(x & 0xFF) << 8) |
           (static_cast<std::uint32_t>(y & 0xFF) << 16) | 0xFF000000u;
}

void lowMovieStandInSetClip(const MovieStandInClip* clip)
{
    std::lock_guard lock(g_movieLock);
    g_haveClip = clip != nullptr;
    g_clip = clip != nullptr ? *clip : MovieStandInClip{};
}

int lowMovieStandInFramesShown()
{
    std::lock_guard lock(g_movieLock);
    return g_movie.framesShown;
}

float lowMovieStandInVolume()
{
    std::lock_guard lock(g_movieLock);
    return g_movie.volume;
}

bool lowMovieStandInHeld()
{
    std::lock_guard lock(g_movieLock);
    return g_movie.pauseReasons != 0;
}

void lowMovieStandInReset()
{
    std::lock_guard lock(g_movieLock);
    for (MovieDecoder& decoder : g_decoders)
        decoder = MovieDecoder{};
    // Also drops pause bits, brings the volume back to 1 and frees the pixels, so a pointer from
    // mmLowMovie_GetFrameBuffer is dead after this.
    g_movie = MovieObject{};
    g_haveClip = false;
}

bool mmLowMovie_Initialize() { return true; }

MovieDecoder* mmLowMovie_PlayerCreate(void*, int)
{
    std::lock_guard lock(g_movieLock);
    for (MovieDecoder& decoder : g_decoders) {
        if (!decoder.inUse) {
            decoder = MovieDecoder{};
            decoder.inUse = true;
            return &decoder;
        }
    }
    return nullptr;
}

void mmLowMovie_SetFile(MovieDecoder* decoder, const void* loader, const char* path)
{
    std::lock_guard lock(g_movieLock);
    decoder->loader = loader;
    // A longer path is cut to 255 characters here, while LowMovie.cpp refuses it whole.
    decoder->path = path != nullptr ? std::string(path).substr(0, 255) : std::string();
}

void mmLowMovie_DecodeHeader(MovieDecoder* decoder)
{
    std::lock_guard lock(g_movieLock);
    decoder->status = kMovieHeaderRequested;
}

void mmLowMovie_Start(MovieDecoder* decoder)
{
    std::lock_guard lock(g_movieLock);
    decoder->status = kMoviePlaying;
    // The record says playing either way; without a clip mmLowMovie_GetStatus finds nothing
    // running and answers ended.
    g_movie.running = g_haveClip;
    g_movie.clip = g_clip;
    g_movie.framesShown = 0;
    g_movie.newFrame = false;
    {
        std::lock_guard frame(g_frameLock);
        // Done under the frame lock because assign may move the buffer away from a reader. The
        // update writes without resizing, so this must match the clip copied above: 4 by 2 pixels
        // take 32 bytes.
        g_movie.frame.assign(static_cast<std::size_t>(g_clip.width) * static_cast<std::size_t>(g_clip.height) * 4, 0);
    }
    decoder->sizes = MovieInfo{};
    if (g_movie.running) {
        decoder->sizes.width = decoder->sizes.width2 = g_clip.width;
        decoder->sizes.height = decoder->sizes.height2 = g_clip.height;
    }
    decoder->sizes.valid = true;
}

void mmLowMovie_Stop(MovieDecoder* decoder)
{
    std::lock_guard lock(g_movieLock);
    decoder->status = kMovieIdle;
    decoder->pause = false;
    g_movie.running = false;
    // mmLowMovie_Start does not clear the pause bits, so a hold left here would freeze the next
    // movie.
    g_movie.pauseReasons = 0;
}

std::int32_t mmLowMovie_GetStatus(MovieDecoder* decoder)
{
    std::lock_guard lock(g_movieLock);
    if (decoder->status == kMoviePlaying && !g_movie.running)
        decoder->status = kMovieEnded;
    return decoder->status;
}

bool mmLowMovie_GetMovieInfo(MovieDecoder* decoder, MovieInfo* info)
{
    std::lock_guard lock(g_movieLock);
    if (decoder->status < kMovieHeaderDecoded)
        return false;
    *info = decoder->sizes;
    return true;
}

void mmLowMovie_GetFrameInfo(MovieDecoder* decoder, MovieInfo* info)
{
    std::lock_guard lock(g_movieLock);
    *info = decoder->sizes;
}

bool mmLowMovie_TakeNewFrame(MovieDecoder*, MovieInfo*)
{
    // Takes the frame lock itself, and that lock is not recursive: calling this between LockFrame
    // and UnlockFrame would block forever.
    std::lock_guard frame(g_frameLock);
    bool taken = g_movie.newFrame;
    g_movie.newFrame = false;
    return taken;
}

// Takes no lock; the caller holds the frame lock while it fetches and reads the pointer, as a
// start may reallocate the buffer.
const std::uint8_t* mmLowMovie_GetFrameBuffer() { return g_movie.frame.empty() ? nullptr : g_movie.frame.data(); }

void mmLowMovie_LockFrame() { g_frameLock.lock(); }
void mmLowMovie_UnlockFrame() { g_frameLock.unlock(); }

void mmLowMovie_Pause(MovieDecoder* decoder, bool pause)
{
    std::lock_guard lock(g_movieLock);
    decoder->pause = pause;
    if (pause)
        g_movie.pauseReasons |= 1u;
    else
        g_movie.pauseReasons &= ~1u;
}

bool mmLowMovie_IsPaused(MovieDecoder* decoder)
{
    std::lock_guard lock(g_movieLock);
    return decoder->pause;
}

void mmLowMovie_SetVolume(MovieDecoder*, float volume)
{
    std::lock_guard lock(g_movieLock);
    g_movie.volume = volume;
}

void mmLowMovie_Loop(MovieDecoder* decoder, bool loop)
{
    std::lock_guard lock(g_movieLock);
    decoder->loop = loop;
}

int mmLowMovie_CalculateHandleWorkSize() { return 1; }
int mmLowMovie_CalculatePlaybackWorkSize() { return 1; }

void mmLowMovie_ExecuteMain()
{
    std::lock_guard lock(g_movieLock);
    for (MovieDecoder& decoder : g_decoders) {
        if (decoder.inUse && (decoder.status == kMovieHeaderRequested || decoder.status == kMovieHeaderDecoded))
            ++decoder.status;
    }
    // A paused movie keeps its frame count, but the header steps above still went on.
    if (!g_movie.running || g_movie.pauseReasons != 0)
        return;
    // The end comes one update after the last frame. With 2 frames, updates one and two draw
    // frames 0 and 1, and the third stops the movie.
    if (g_movie.framesShown >= g_movie.clip.frames) {
        g_movie.running = false;
        return;
    }
    std::lock_guard frame(g_frameLock);
    const int n = g_movie.framesShown;
    for (int y = 0; y < g_movie.clip.height; ++y) {
        for (int x = 0; x < g_movie.clip.width; ++x) {
            std::uint32_t pixel = g_movie.clip.colour != 0 ? g_movie.clip.colour : lowMovieStandInPixel(n, x, y);
            std::uint8_t* at = g_movie.frame.data() + (static_cast<std::size_t>(y) * g_movie.clip.width + x) * 4;
            // Low byte first whatever the machine's byte order: 0xFF040302 is stored as 02 03 04
            // FF.
            for (int c = 0; c < 4; ++c)
                at[c] = static_cast<std::uint8_t>(pixel >> (8 * c));
        }
    }
    g_movie.newFrame = true;
    ++g_movie.framesShown;
}
