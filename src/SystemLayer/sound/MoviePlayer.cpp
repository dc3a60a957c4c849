/*
 * Plays one movie at a time. Open builds a graph of source, demuxer, decoders and sound sink, then
 * starts a video thread and, when there is an audio stream, an audio thread that take samples from
 * the demuxer's pins. Pictures wait for the graph's clock and go into the renderer's ring, where
 * the newest can be fetched; sound goes to the sink as fast as it accepts it. The threads don't
 * end the movie themselves but queue events: one Update handles them and stops the graph, and the
 * next Update frees it. The loops don't take DShow's lock, so the threads can be joined while it
 * is held.
 */
#include "SystemLayer/sound/MoviePlayer.h"

#include "Platform/Clock.h"
#include "Platform/MovieMedia.h"
#include "SystemLayer/core/PackArchive.h"
#include "SystemLayer/core/ZrFs.h"
#include "SystemLayer/sound/MovieDemux.h"
#include "SystemLayer/sound/MovieStreams.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <new>
#include <thread>
#include <utility>

namespace {

// A decoder that refuses this many packets in a row without a picture (or a
// sound) has a damaged or foreign stream: the movie ends.
constexpr int kMaxRefusedPackets = 8;

// A picture due this long (100 ns units) after the one shown before it has a
// damaged time: it is dropped rather than waited for.
constexpr std::int64_t kMaxFrameGap = 2 * 10000000;

} // namespace

// Doubles from 1 until x is reached: 640 gives 1024, 512 stays 512, and zero or a negative x gives
// 1. The limit of 2^30 keeps the shift from overflowing an int.
int movieP2(int x)
{
    int p = 1;
    while (p < x && p < (1 << 30))
        p <<= 1;
    return p;
}

// Turns a linear volume into hundredths of a decibel, cut towards zero: 0.5 gives log10(0.5) *
// 2000 = -602.06, so -602. Anything above 1 ends at 0.
std::int32_t movieVolumeToCentibels(float volume)
{
    // Written as a negated test so that NaN counts as silence too; the logarithm below needs a
    // positive number.
    if (!(volume > 0.0f))
        return -10000;
    const double centibels = std::trunc(std::log10(static_cast<double>(volume)) * 20.0 * 100.0);
    return static_cast<std::int32_t>(std::clamp(centibels, -10000.0, 0.0));
}

// ---- renderer ---------------------------------------------------------------

bool ksMoviePlayer::SetMediaType(int width, int height)
{
    if (width < 1 || height < 1 || width > platform::kMovieMaxSide || height > platform::kMovieMaxSide)
        return false;
    std::lock_guard lock(frameLock_);
    const int ringWidth = movieP2(width), ringHeight = movieP2(height);
    // A buffer is made for every new size: the old ones may be too small.
    if (ringWidth != ringWidth_ || ringHeight != ringHeight_ || !buffers_[0]) {
        // The buffers have the rounded-up size, but pictures are packed at their own width from
        // the first byte. 640x480 gets room for 1024x512 pixels and uses the first 640 * 480 * 4
        // bytes.
        const std::size_t size = static_cast<std::size_t>(ringWidth) * static_cast<std::size_t>(ringHeight) * 4;
        for (auto& buffer : buffers_) {
            // Frees the old buffer before asking for the new one, so the two never take memory
            // together.
            buffer.reset();
            buffer.reset(new (std::nothrow) std::uint8_t[size]);
        }
        if (!buffers_[0] || !buffers_[1]) {
            for (auto& buffer : buffers_)
                buffer.reset();
            // With the sizes at zero, the next picture can't match them and tries the allocation
            // again instead of writing into missing buffers.
            ringWidth_ = ringHeight_ = width_ = height_ = 0;
            return false;
        }
    }
    // Until the first picture the newest frame is empty (black, alpha 0).
    std::memset(buffers_[0].get(), 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    ringWidth_ = ringWidth;
    ringHeight_ = ringHeight;
    width_ = width;
    height_ = height;
    for (double& time : frameTimes_)
        time = 0.0;
    // Lets TakeNewFrame report the empty frame, so a picture left over from the previous movie
    // gets replaced at once.
    newFrame_ = true;
    writeIndex_ = 0;
    return true;
}

// Lets write fill the buffer after the newest one, then publishes it by moving writeIndex_ under
// the lock. If write fails, the index stays and the previous picture remains the newest. A change
// of size goes through SetMediaType first, which clears the ring back to an empty frame.
template <typename Write> bool ksMoviePlayer::render(int width, int height, double seconds, Write write)
{
    if (width != width_ || height != height_) {
        if (!SetMediaType(width, height))
            return false;
    }
    // The back buffer is written without the lock: the main thread reads only
    // the newest buffer, and only under the lock.
    std::uint8_t* back = nullptr;
    {
        std::lock_guard lock(frameLock_);
        back = buffers_[(writeIndex_ + 1) % kRingCount].get();
    }
    if (back == nullptr || !write(back))
        return false;
    std::lock_guard lock(frameLock_);
    const int index = (writeIndex_ + 1) % kRingCount;
    frameTimes_[index] = seconds < 0.0 ? 0.0 : seconds;
    newFrame_ = true;
    writeIndex_ = index;
    ++framesRendered_;
    return true;
}

bool ksMoviePlayer::DoRenderSample(platform::MovieVideoDecoder& decoder, const platform::MovieVideoFrame& frame,
                                   double seconds)
{
    return render(frame.width, frame.height, seconds, [&](std::uint8_t* to) {
        return decoder.convertRgba(to, static_cast<std::size_t>(frame.width) * 4);
    });
}

bool ksMoviePlayer::DoRenderPixels(const std::uint8_t* rgba, int width, int height, double seconds)
{
    return render(width, height, seconds, [&](std::uint8_t* to) {
        std::memcpy(to, rgba, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        return true;
    });
}

// Reads and clears the mark in one locked step. Several pictures rendered between two calls are
// reported once, and GetFrame then gives the latest of them.
bool ksMoviePlayer::TakeNewFrame()
{
    std::lock_guard lock(frameLock_);
    const bool taken = newFrame_;
    newFrame_ = false;
    return taken;
}

// Takes no lock itself: the caller must hold the frame lock until it has finished with the pixels,
// since the ring can move on meanwhile. Null once the buffers are freed.
const std::uint8_t* ksMoviePlayer::GetFrame() const
{
    return buffers_[writeIndex_].get();
}

int ksMoviePlayer::framesRendered() const
{
    std::lock_guard lock(frameLock_);
    return framesRendered_;
}

// Call only when no thread renders any more, because render writes its buffer outside the lock.
// The zeroed sizes make the next SetMediaType allocate anew.
void ksMoviePlayer::FreeBuffers()
{
    std::lock_guard lock(frameLock_);
    for (auto& buffer : buffers_)
        buffer.reset();
    width_ = height_ = ringWidth_ = ringHeight_ = 0;
    writeIndex_ = 0;
    newFrame_ = false;
    framesRendered_ = 0;
}

// ---- graph ------------------------------------------------------------------

// Everything one movie needs, made by Open and gone at tear-down. The video
// and audio threads take samples from their pins; the clock is the graph's.
struct DShow::Graph {
    // A copy taken at Open, so a later setClockSource affects only the next movie.
    MovieClockSource clock;
    ksMoviePlayer* renderer = nullptr;

    // Source.
    PackArchive* archive = nullptr;
    // The order of these three matters: the demuxer reads through a plain pointer to the reader,
    // and the reader through one to the stream. Members are destroyed in reverse, so each user
    // goes before what it uses.
    std::unique_ptr<CMemStream> stream;
    std::unique_ptr<MovieAsyncReader> reader;
    std::unique_ptr<WMFDemuxFilter> demux;

    // Streams.
    WMFOutputPin* videoPin = nullptr;
    // The pins belong to the demuxer. A null audio pin means the file has no audio stream, and
    // then no audio thread is started.
    WMFOutputPin* audioPin = nullptr;
    std::unique_ptr<platform::MovieVideoDecoder> video;
    std::unique_ptr<platform::MovieAudioDecoder> audio;
    std::unique_ptr<MovieAudioSink> sink;
    int width = 0, height = 0;
    std::thread videoThread, audioThread;
    std::atomic<bool> quit{false};
    std::atomic<bool> videoDone{false}, audioDone{false};

    // Clock, under clockLock: the time the graph ran, and the held time.
    std::mutex clockLock;
    std::condition_variable clockChanged;
    // All in microseconds of the graph's clock. heldSince has meaning only while held is true;
    // heldTotal sums the finished holds only.
    std::uint64_t startMicros = 0;
    std::uint64_t heldSince = 0;
    std::uint64_t heldTotal = 0;
    bool held = false;

    // Events, queued by the threads, handled on the main thread.
    std::mutex eventLock;
    std::deque<std::pair<std::int32_t, std::int32_t>> events;
    bool completeSent = false;

    // running stays true during a pause. Both flags false means the movie has ended and waits for
    // Update to free it.
    bool running = false;
    bool paused = false;
    std::int64_t lastShown = 0; // video thread only

    ~Graph() { shutDown(); }

    void post(std::int32_t code, std::int32_t parameter)
    {
        std::lock_guard lock(eventLock);
        events.emplace_back(code, parameter);
    }

    // Each thread calls this after setting its own done flag, so the later one finds both set. If
    // both get past the test together, completeSent still lets only one completion into the queue.
    void finished()
    {
        if (!videoDone || !audioDone)
            return;
        std::lock_guard lock(eventLock);
        if (!completeSent)
            events.emplace_back(kMovieEventComplete, 0);
        completeSent = true;
    }

    // Movie time is the clock minus the start and the finished holds, and it stands still during a
    // hold. Start at 1 s, hold at 3 s: the result stays 2 s. Release at 5 s: heldTotal is 2 s, and
    // at 6 s the result is 3 s. Differences that would go below zero become 0, as the values are
    // unsigned. Needs clockLock.
    std::uint64_t nowLocked() const
    {
        const std::uint64_t now = held ? heldSince : clock();
        const std::uint64_t since = now > startMicros ? now - startMicros : 0;
        return since > heldTotal ? since - heldTotal : 0;
    }

    // Microseconds of movie time.
    std::uint64_t now()
    {
        std::lock_guard lock(clockLock);
        return nowLocked();
    }

    void hold(bool on)
    {
        {
            std::lock_guard lock(clockLock);
            // A repeated hold must not move heldSince forward, or the time already held would
            // count as movie time.
            if (on == held)
                return;
            if (on) {
                heldSince = clock();
            } else {
                const std::uint64_t now = clock();
                heldTotal += now > heldSince ? now - heldSince : 0;
            }
            held = on;
        }
        clockChanged.notify_all();
        if (sink)
            sink->setPaused(on);
    }

    // Waits until the movie clock reaches time (100 ns units); false when the
    // graph stops first. Waits in short steps: the clock is not ours to wake.
    bool waitUntil(std::int64_t time)
    {
        // 100 ns units to microseconds, cut down: 12345678 becomes 1234567. A negative time is due
        // at once.
        const std::uint64_t due = time > 0 ? static_cast<std::uint64_t>(time / 10) : 0;
        std::unique_lock lock(clockLock);
        for (;;) {
            if (quit)
                return false;
            const std::uint64_t now = nowLocked();
            if (!held && now >= due)
                return true;
            // The subtraction can't wrap, because without a hold this line is reached only when
            // now is below due. The 5 ms limit also bounds the delay when quit is set between the
            // test above and the wait, since shutDown notifies without taking clockLock.
            const std::uint64_t step = held ? 5000 : std::min<std::uint64_t>(due - now, 5000);
            clockChanged.wait_for(lock, std::chrono::microseconds(step));
        }
    }

    void present(const platform::MovieVideoFrame& frame)
    {
        // After a picture at 1 s, one at 3 s is still shown and one at 3.5 s is dropped. Dropping
        // leaves lastShown as it was, so a single wild time doesn't shift the limit for the
        // pictures after it.
        if (frame.time - lastShown > kMaxFrameGap)
            return;
        if (!waitUntil(frame.time))
            return;
        // A picture with an earlier time than the last one is shown at once but doesn't pull the
        // limit back.
        lastShown = std::max(lastShown, frame.time);
        renderer->DoRenderSample(*video, frame, static_cast<double>(now()) / 1e6);
    }

    // Takes samples until the end of stream, a stop or too many refusals. One packet may yield no
    // picture or several, so the decoder is emptied after each one.
    void videoLoop()
    {
        int refused = 0;
        MovieSample sample;
        platform::MovieVideoFrame frame;
        while (!quit) {
            const int taken = videoPin->Take(sample);
            // Take was woken or the pin is inactive; going round again tests quit.
            if (taken < 0)
                continue;
            if (taken == 0) {
                // A null packet tells the decoder that no more input comes, and the loop then
                // shows the pictures it still holds back.
                video->send(nullptr);
                while (!quit && video->receive(frame))
                    present(frame);
                break;
            }
            platform::MoviePacket packet;
            packet.stream = videoPin->stream().number;
            packet.time = sample.start;
            packet.duration = sample.end - sample.start;
            packet.cleanPoint = sample.syncPoint;
            packet.data = std::move(sample.data);
            bool pictured = false;
            if (video->send(&packet)) {
                while (!quit && video->receive(frame)) {
                    pictured = true;
                    present(frame);
                }
            }
            // Counts packets that gave no picture, whether the decoder rejected them or merely
            // kept them. Seven in a row are tolerated, the eighth ends the movie, and any picture
            // resets the count.
            refused = pictured ? 0 : refused + 1;
            if (refused >= kMaxRefusedPackets) {
                post(kMovieEventErrorAbort, kE_FAIL);
                break;
            }
        }
        // The flag has to be set before finished tests it, otherwise the last thread to leave
        // would not report the end.
        videoDone = true;
        finished();
    }

    // Same scheme as videoLoop, but without waiting for the clock: the pace comes from submit,
    // which blocks while the sink is full. Here a packet that decodes without giving sound doesn't
    // count as refused.
    void audioLoop()
    {
        int refused = 0;
        MovieSample sample;
        std::vector<std::int16_t> pcm;
        while (!quit) {
            const int taken = audioPin->Take(sample);
            if (taken < 0)
                continue;
            if (taken == 0) {
                if (audio) {
                    pcm.clear();
                    audio->decode(nullptr, pcm);
                    submit(pcm);
                }
                // The end comes once the sink has played what it holds.
                while (!quit && sink && sink->queued() > 0)
                    platform::sleepMicroseconds(2000);
                break;
            }
            // The samples are still taken and thrown away: a full pin would make the demuxer's
            // reader wait in Deliver and starve the video as well.
            if (!audio)
                continue; // a stream nothing decodes: the movie plays silent
            platform::MoviePacket packet;
            packet.stream = audioPin->stream().number;
            packet.time = sample.start;
            packet.duration = sample.end - sample.start;
            packet.data = std::move(sample.data);
            pcm.clear();
            if (audio->decode(&packet, pcm)) {
                refused = 0;
                submit(pcm);
            } else if (++refused >= kMaxRefusedPackets) {
                post(kMovieEventErrorAbort, kE_FAIL);
                break;
            }
        }
        audioDone = true;
        finished();
    }

    void submit(const std::vector<std::int16_t>& pcm)
    {
        if (!sink || pcm.empty())
            return;
        // The sink counts frames, one value per channel: 4096 values in stereo are 2048 frames. A
        // refused block is offered again whole every 2 ms until it is accepted or the graph stops.
        const std::size_t frames = pcm.size() / static_cast<std::size_t>(audio->channels());
        while (!quit && !sink->submit(pcm.data(), frames))
            platform::sleepMicroseconds(2000);
    }

    // Stops the threads and the demuxer; the ring stays.
    void shutDown()
    {
        // quit comes first, so that a thread woken below sees it and leaves instead of waiting
        // again. Only then can the joins return. It is never cleared, so a stopped graph can't be
        // restarted. Calling this again is harmless, but the video and audio threads must not call
        // it, as they would join themselves.
        quit = true;
        clockChanged.notify_all();
        if (videoPin != nullptr)
            videoPin->Wake();
        if (audioPin != nullptr)
            audioPin->Wake();
        if (demux)
            demux->Stop();
        if (videoThread.joinable())
            videoThread.join();
        if (audioThread.joinable())
            audioThread.join();
    }
};

DShow::DShow()
{
    clock_ = [] { return platform::clockMicroseconds(); };
}

DShow::~DShow() { Stop(); }

void DShow::setAudioSinkFactory(MovieAudioSinkFactory factory)
{
    std::lock_guard lock(lock_);
    sinks_ = std::move(factory);
}

void DShow::setClockSource(MovieClockSource clock)
{
    std::lock_guard lock(lock_);
    // An empty source brings back the platform clock, so clock_ can always be called.
    clock_ = clock ? std::move(clock) : MovieClockSource([] { return platform::clockMicroseconds(); });
}

// Stops the current movie first, even when the new one then fails to open. The graph stays local
// until everything is ready, so each early return destroys what was built and leaves no movie
// open.
bool DShow::Open(const char* path, ZrFsBinder* loader)
{
    std::lock_guard lock(lock_);
    tearDown();
    if (path == nullptr)
        return false;
    auto graph = std::make_unique<Graph>();
    graph->clock = clock_;
    graph->renderer = &renderer_;
    // The plain pointer is good for as long as events can come: ~Graph stops the demuxer before
    // any member is destroyed, and moving the unique_ptr later doesn't move the graph.
    graph->demux = std::make_unique<WMFDemuxFilter>([g = graph.get()](std::int32_t code, std::int32_t parameter) {
        g->post(code, parameter);
    });

    if (loader != nullptr) {
        // The graph keeps only a plain pointer to the archive, so the loader's archive must live
        // until the movie is torn down.
        PackArchive* archive = loader->archive.get();
        int handle = -1;
        if (archive == nullptr || !archive->open(path, &handle))
            return false;
        graph->archive = archive;
        graph->stream = std::make_unique<CMemStream>(archive, handle, CMemStream::kNoRateLimit);
        graph->reader = std::make_unique<CMemReader>(graph->stream.get());
    } else {
        graph->reader = MovieFileReader::open(path);
        if (!graph->reader)
            return false;
    }
    if (!movieSucceeded(graph->demux->CompleteConnect(graph->reader.get())))
        return false;

    // The first stream of each kind plays; the renderer takes only a video
    // stream a decoder can open, the sound goes silent without a decoder.
    for (int n = 1; n < graph->demux->GetPinCount(); ++n) {
        WMFOutputPin* pin = graph->demux->GetPin(n);
        if (pin->stream().kind == platform::MovieStreamKind::Video && graph->videoPin == nullptr)
            graph->videoPin = pin;
        if (pin->stream().kind == platform::MovieStreamKind::Audio && graph->audioPin == nullptr)
            graph->audioPin = pin;
    }
    if (graph->videoPin == nullptr)
        return false;
    graph->video = platform::MovieVideoDecoder::create(*graph->demux->demuxer(), graph->videoPin->stream().number);
    if (!graph->video)
        return false;
    graph->width = graph->videoPin->stream().width;
    graph->height = graph->videoPin->stream().height;
    if (!renderer_.SetMediaType(graph->width, graph->height))
        return false;
    if (graph->audioPin != nullptr) {
        graph->audio = platform::MovieAudioDecoder::create(*graph->demux->demuxer(), graph->audioPin->stream().number);
        if (graph->audio && sinks_)
            graph->sink = sinks_(graph->audio->channels(), graph->audio->sampleRate());
    }
    // Without an audio stream no thread would set this flag, and finished would never report the
    // end.
    graph->audioDone = graph->audioPin == nullptr;

    // Run: the clock starts with the graph.
    graph_ = std::move(graph);
    // The threads hold this reference, which stays valid because tearDown joins them before it
    // frees the graph. The start time is set before they exist, so it needs no lock here. The
    // demuxer runs first, since a loop on an inactive pin would only spin on -1.
    Graph& g = *graph_;
    applyVolumeLocked();
    g.startMicros = g.clock();
    g.demux->Run();
    g.videoThread = std::thread([&g] { g.videoLoop(); });
    if (g.audioPin != nullptr)
        g.audioThread = std::thread([&g] { g.audioLoop(); });
    g.running = true;
    // Pause reasons outlive a movie, so one opened during a pause starts held.
    if (pauseReasons_ != 0) {
        g.hold(true);
        g.paused = true;
    }
    return true;
}

void DShow::tearDown()
{
    if (!graph_)
        return;
    graph_->shutDown();
    graph_.reset();
    // Only after the join in shutDown, as the video thread may be writing into a buffer until
    // then.
    renderer_.FreeBuffers();
}

void DShow::Stop()
{
    std::lock_guard lock(lock_);
    tearDown();
}

void DShow::Update()
{
    std::lock_guard lock(lock_);
    if (!graph_)
        return;
    // The event was handled in an earlier Update, so the last picture stayed in the ring until
    // now.
    if (!graph_->running && !graph_->paused) {
        tearDown();
        return;
    }
    applyVolumeLocked();
    HandleGraphEvents();
}

void DShow::HandleGraphEvents()
{
    // Update already holds lock_ when it calls this, so lock_ must be a recursive mutex.
    std::lock_guard lock(lock_);
    if (!graph_)
        return;
    std::deque<std::pair<std::int32_t, std::int32_t>> events;
    {
        std::lock_guard eventLock(graph_->eventLock);
        // The events are moved out so that eventLock is free during shutDown: a thread being
        // joined there may still need it in post or finished, and holding it would deadlock.
        events.swap(graph_->events);
    }
    for (const auto& [code, parameter] : events) {
        // The end and a failure both stop the graph; the next Update tears
        // it down. Movies do not loop.
        if (code == kMovieEventComplete || code == kMovieEventErrorAbort) {
            graph_->shutDown();
            graph_->running = false;
            graph_->paused = false;
        }
    }
}

// Each bit is a separate reason to pause, and the movie resumes only when the last is cleared.
// With bits 1 and 2 set, clearing 1 keeps it held; clearing 2 then releases it. The reasons are
// recorded even when no movie is open.
int DShow::Pause(bool set, std::uint32_t bits)
{
    std::lock_guard lock(lock_);
    if (set)
        pauseReasons_ |= bits;
    else
        pauseReasons_ &= ~bits;
    if (!graph_)
        return 0;
    if (pauseReasons_ != 0 && graph_->running && !graph_->paused) {
        graph_->hold(true);
        graph_->paused = true;
    } else if (pauseReasons_ == 0 && graph_->paused) {
        graph_->hold(false);
        graph_->paused = false;
    }
    return 0;
}

void DShow::SetVolume(float volume)
{
    std::lock_guard lock(lock_);
    volume_ = movieVolumeToCentibels(volume);
    applyVolumeLocked();
}

// Reverses movieVolumeToCentibels: -602 gives 10^(-602 / 2000), about 0.5. The lowest value
// becomes a true 0 instead of 10^-5. The caller holds lock_.
void DShow::applyVolumeLocked()
{
    if (graph_ && graph_->sink)
        graph_->sink->setVolume(volume_ <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, volume_ / 2000.0)));
}

std::int32_t DShow::volume() const
{
    std::lock_guard lock(lock_);
    return volume_;
}

// A held movie also answers 2; held tells the two apart. An ended one answers 0 even before Update
// has freed its graph.
int DShow::GetState() const
{
    std::lock_guard lock(lock_);
    return graph_ && (graph_->running || graph_->paused) ? 2 : 0;
}

// Both pairs receive the same stream size, and null pointers are skipped. Without a graph the
// outputs are set to 0 and the result is false.
bool DShow::GetSize(std::int32_t* width, std::int32_t* height, std::int32_t* width2, std::int32_t* height2) const
{
    std::lock_guard lock(lock_);
    const bool have = graph_ != nullptr;
    const std::int32_t w = have ? graph_->width : 0, h = have ? graph_->height : 0;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    if (width2 != nullptr)
        *width2 = w;
    if (height2 != nullptr)
        *height2 = h;
    return have;
}

std::uint32_t DShow::pauseReasons() const
{
    std::lock_guard lock(lock_);
    return pauseReasons_;
}

bool DShow::held() const
{
    std::lock_guard lock(lock_);
    return graph_ && graph_->paused;
}

double DShow::clockSeconds() const
{
    std::lock_guard lock(lock_);
    // Movie time without the pauses, so it stands still while the movie is held.
    return graph_ ? static_cast<double>(graph_->now()) / 1e6 : 0.0;
}
