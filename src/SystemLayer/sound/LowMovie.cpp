// The low-level movie functions over the one movie object (MoviePlayer.h):
// 30 decoder records and the object, guarded by the movie lock. The object's
// own threads never take the movie lock, so holding it across the object's
// calls is safe.
#include "SystemLayer/sound/LowMovie.h"

#include "Platform/SoundStream.h"
#include "SystemLayer/core/ZrFs.h"
#include "SystemLayer/sound/MoviePlayer.h"

#include <cstring>
#include <memory>
#include <mutex>

// What one handle asked for and how far it got. Picture, sound and clock sit in the single DShow
// object instead, so Start, Stop, Pause or SetVolume through one record acts on whatever movie
// another record started.
struct MovieDecoder {
    bool inUse = false;
    std::int32_t status = kMovieIdle;
    bool pause = false;
    bool loop = false;
    char path[256] = {};
    ZrFsBinder* loader = nullptr;
    MovieInfo sizes;
};

namespace {

// A movie's sound on a PCM voice of the shared sound device.
class StreamSink final : public MovieAudioSink {
public:
    explicit StreamSink(std::unique_ptr<platform::SoundStream> stream) : stream_(std::move(stream)) {}
    bool submit(const std::int16_t* samples, std::size_t frames) override
    {
        // A stream whose device went away takes everything, silently.
        return stream_->submit(samples, frames) || !stream_->alive();
    }
    // Reports 0 once the device is gone, matching submit(), which then accepts everything: sound
    // neither piles up nor looks as if it were still waiting.
    int queued() const override { return stream_->alive() ? stream_->queued() : 0; }
    void setVolume(float gain) override { stream_->setVolume(gain); }
    void setPaused(bool paused) override { stream_->setPaused(paused); }

private:
    std::unique_ptr<platform::SoundStream> stream_;
};

// Passes a null on when the platform gives no stream; otherwise the returned sink owns the stream.
std::unique_ptr<MovieAudioSink> makeStreamSink(int channels, int sampleRate)
{
    auto stream = platform::SoundStream::create(channels, sampleRate);
    if (!stream)
        return nullptr;
    return std::make_unique<StreamSink>(std::move(stream));
}

// Recursive because mmLowMovie_LockFrame leaves it held, and the same thread then calls functions
// such as mmLowMovie_GetFrameBuffer that lock it again.
std::recursive_mutex g_movieLock;
MovieDecoder g_decoders[kMovieDecoderCount];
std::unique_ptr<DShow> g_movie;

// The caller holds g_movieLock; the test and the creation are not guarded otherwise.
DShow& movieObjectLocked()
{
    if (!g_movie) {
        g_movie = std::make_unique<DShow>();
        g_movie->setAudioSinkFactory(makeStreamSink);
    }
    return *g_movie;
}

} // namespace

// The pointer stays usable after the lock is released, since lowMovieReset resets the object in
// place and does not replace it.
DShow* lowMovieObject()
{
    std::lock_guard lock(g_movieLock);
    return &movieObjectLocked();
}

void lowMovieReset()
{
    std::lock_guard lock(g_movieLock);
    if (g_movie) {
        g_movie->Stop();
        // Clears both pause reasons, so a hold left by a handle or by sysPauseMovies does not
        // carry over to the next movie.
        g_movie->Pause(false, DShow::kPauseHandle | DShow::kPausePlatform);
        g_movie->SetVolume(1.0f);
        g_movie->setAudioSinkFactory(makeStreamSink);
        g_movie->setClockSource(nullptr);
    }
    for (MovieDecoder& decoder : g_decoders)
        decoder = MovieDecoder{};
}

// Uses its own pause reason, apart from the one mmLowMovie_Pause sets, and leaves the records
// alone: mmLowMovie_IsPaused does not report this hold.
void sysPauseMovies(int set)
{
    std::lock_guard lock(g_movieLock);
    movieObjectLocked().Pause(set != 0, DShow::kPausePlatform);
}

bool mmLowMovie_Initialize()
{
    std::lock_guard lock(g_movieLock);
    movieObjectLocked();
    return true;
}

MovieDecoder* mmLowMovie_PlayerCreate(void*, int)
{
    std::lock_guard lock(g_movieLock);
    for (MovieDecoder& decoder : g_decoders) {
        if (!decoder.inUse) {
            // The whole record is reset before it is marked, so no path, status or size of an
            // earlier user shows through. The work memory arguments are not used.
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
    // The cast is unchecked: a loader that is not null must really be a ZrFsBinder.
    decoder->loader = static_cast<ZrFsBinder*>(const_cast<void*>(loader));
    // Cleared first, so a null or refused path leaves an empty string and not the previous movie's
    // name.
    decoder->path[0] = '\0';
    if (path == nullptr)
        return;
    // The mount prefixes mapped; a path that does not fit is refused whole
    // rather than cut into the name of another file.
    char mapped[kZrFsTranslatedPathSize] = {};
    const char* chosen = ZrFs_TranslatePath(path, mapped, nullptr) ? mapped : path;
    // The terminator needs a byte too: 255 characters fit, 256 are refused.
    if (std::strlen(chosen) < sizeof decoder->path)
        std::strcpy(decoder->path, chosen);
}

void mmLowMovie_DecodeHeader(MovieDecoder* decoder)
{
    std::lock_guard lock(g_movieLock);
    // Only the request is recorded. mmLowMovie_ExecuteMain moves it on, so kMovieHeaderReady is
    // reached after two updates.
    decoder->status = kMovieHeaderRequested;
}

// Works from the path and loader stored by mmLowMovie_SetFile, which has to come first. The status
// becomes playing whatever Open does; if the movie object is then in state 0, the next
// mmLowMovie_GetStatus turns that into ended.
void mmLowMovie_Start(MovieDecoder* decoder)
{
    std::lock_guard lock(g_movieLock);
    decoder->status = kMoviePlaying;
    DShow& movie = movieObjectLocked();
    movie.Open(decoder->path, decoder->loader);
    decoder->sizes = MovieInfo{};
    movie.GetSize(&decoder->sizes.width, &decoder->sizes.height, &decoder->sizes.width2, &decoder->sizes.height2);
    decoder->sizes.valid = true;
}

void mmLowMovie_Stop(MovieDecoder* decoder)
{
    std::lock_guard lock(g_movieLock);
    decoder->status = kMovieIdle;
    decoder->pause = false;
    // Stops the shared object, even if a different record started the movie.
    movieObjectLocked().Stop();
}

std::int32_t mmLowMovie_GetStatus(MovieDecoder* decoder)
{
    std::lock_guard lock(g_movieLock);
    // The end is noticed here, when someone asks, and not in the per-frame update. Only a playing
    // record can change; ended then stays until the next DecodeHeader, Start or Stop.
    if (decoder->status == kMoviePlaying && movieObjectLocked().GetState() == 0)
        decoder->status = kMovieEnded;
    return decoder->status;
}

bool mmLowMovie_GetMovieInfo(MovieDecoder* decoder, MovieInfo* info)
{
    std::lock_guard lock(g_movieLock);
    // An ordered comparison: 0 and 1 fail, while 2, 3, 5 and 6 pass. On false, info is left
    // untouched. The sizes themselves are filled in by mmLowMovie_Start.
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
    std::lock_guard lock(g_movieLock);
    // The flag belongs to the movie object, so whichever handle asks first takes the frame; both
    // arguments are ignored.
    return movieObjectLocked().TakeNewFrame();
}

const std::uint8_t* mmLowMovie_GetFrameBuffer()
{
    std::lock_guard lock(g_movieLock);
    return movieObjectLocked().GetFrame();
}

bool mmLowMovie_GetFrameSize(std::int32_t* width, std::int32_t* height)
{
    std::lock_guard lock(g_movieLock);
    ksMoviePlayer& renderer = movieObjectLocked().renderer();
    *width = renderer.width();
    *height = renderer.height();
    // Width and height are written in either case; the result tells whether there is a frame
    // behind them.
    return renderer.GetFrame() != nullptr;
}

// The movie lock is held with the frame's for as long as the frame is: the
// movie lock always comes first (starting a movie takes the frame's lock
// under it), and the frame's readers take the movie lock again inside.
void mmLowMovie_LockFrame()
{
    g_movieLock.lock();
    movieObjectLocked().LockFrame();
}

void mmLowMovie_UnlockFrame()
{
    // Must run on the thread that called mmLowMovie_LockFrame. The movie lock is still held from
    // there, which movieObjectLocked needs, and it is released last.
    movieObjectLocked().UnlockFrame();
    g_movieLock.unlock();
}

void mmLowMovie_Pause(MovieDecoder* decoder, bool pause)
{
    std::lock_guard lock(g_movieLock);
    decoder->pause = pause;
    movieObjectLocked().Pause(pause, DShow::kPauseHandle);
}

bool mmLowMovie_IsPaused(MovieDecoder* decoder)
{
    std::lock_guard lock(g_movieLock);
    return decoder->pause;
}

void mmLowMovie_SetVolume(MovieDecoder*, float volume)
{
    std::lock_guard lock(g_movieLock);
    movieObjectLocked().SetVolume(volume);
}

void mmLowMovie_Loop(MovieDecoder* decoder, bool loop)
{
    std::lock_guard lock(g_movieLock);
    decoder->loop = loop;
}

// mmLowMovie_PlayerCreate hands out a record of g_decoders and ignores the work it is given, so no
// real size is needed.
int mmLowMovie_CalculateHandleWorkSize() { return 1; }
int mmLowMovie_CalculatePlaybackWorkSize() { return 1; }

void mmLowMovie_ExecuteMain()
{
    std::lock_guard lock(g_movieLock);
    for (MovieDecoder& decoder : g_decoders) {
        // One step per update at most: 1 becomes 2, then 3, where the record stays until it is
        // started or stopped.
        if (decoder.inUse && (decoder.status == kMovieHeaderRequested || decoder.status == kMovieHeaderDecoded))
            ++decoder.status;
    }
    movieObjectLocked().Update();
}
