// The movie demultiplexer: splits an ASF file, read through a source
// (MovieStreams.h), into its compressed streams. Each stream the file holds
// gets an output pin: a bounded queue of samples named after the stream,
// which the movie's decoder threads take from.
//
// A reader thread reads the file while the filter is active. It delivers
// samples up to a deliver time and then reports that time (OnTime); the
// filter moves the deliver time one second on once every pin has delivered
// what lay more than a second behind it. So the reader runs at most about a
// second of stream time ahead of what the decoders took, as fast as they
// take it. The end of the file (or the stop position) sends end of stream
// to every pin once; a read failure becomes an error-abort graph event.
//
// Seeking: the first pin that sets the time format, the positions or the
// rate owns seeking; the others' calls are accepted and ignored. Times are
// in 100 ns units ("media time", the only format).
#pragma once

#include "Platform/MovieMedia.h"
#include "SystemLayer/sound/MovieResult.h"
#include "SystemLayer/sound/MovieStreams.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr std::int64_t kMovieSecond = 10000000; // 100 ns units

// Graph events the filters raise.
constexpr std::int32_t kMovieEventComplete = 1;
constexpr std::int32_t kMovieEventErrorAbort = 3;

struct MovieSample {
    std::int64_t start = 0; // presentation times (rate applied)
    std::int64_t end = 0;
    std::int64_t readerTime = 0; // the time in the file
    bool syncPoint = false;
    bool preroll = false;
    bool discontinuity = false;
    std::vector<std::uint8_t> data;
};

struct MovieSegment {
    std::int64_t start = 0;
    std::int64_t stop = 0;
    double rate = 1.0;
};

enum class MovieTimeFormat { None, MediaTime, Other };

// IMediaSeeking capabilities: absolute, forwards, backwards, stop position,
// duration.
constexpr std::uint32_t kMovieSeekingCapabilities = 0x37;

// Positioning flags of SetPositions.
constexpr std::uint32_t kMoviePositionNone = 0;
constexpr std::uint32_t kMoviePositionAbsolute = 1;
constexpr std::uint32_t kMoviePositionRelative = 2;
constexpr std::uint32_t kMoviePositionIncremental = 3;

// Sample flags of the reader.
constexpr std::uint32_t kMovieSampleCleanPoint = 1;
constexpr std::uint32_t kMovieSampleDiscontinuity = 2;
constexpr std::uint32_t kMovieSampleDataLoss = 4;

class WMFDemuxFilter;

class WMFOutputPin {
public:
    static constexpr std::size_t kQueueLimit = 200; // samples waiting at most

    WMFOutputPin(WMFDemuxFilter* filter, const platform::MovieStream& stream);

    const std::string& name() const { return stream_.name; }
    const platform::MovieStream& stream() const { return stream_; }

    // Decoder side. Waits for the next sample: 1 with a sample, 0 after the
    // end of stream, -1 when woken by Wake or while the pin is inactive.
    int Take(MovieSample& sample);
    // Wakes a Take that waits.
    void Wake();
    // The segment last announced (start, stop, rate).
    MovieSegment segment() const;
    int endOfStreamCount() const;
    std::size_t queued() const;

    // IMediaSeeking.
    std::uint32_t GetCapabilities() const { return kMovieSeekingCapabilities; }
    bool IsFormatSupported(MovieTimeFormat format) const { return format == MovieTimeFormat::MediaTime; }
    MovieResult SetTimeFormat(MovieTimeFormat format);
    MovieResult GetDuration(std::int64_t* duration) const;
    MovieResult GetStopPosition(std::int64_t* stop) const;
    MovieResult GetPositions(std::int64_t* current, std::int64_t* stop) const;
    MovieResult GetAvailable(std::int64_t* earliest, std::int64_t* latest) const;
    MovieResult GetPreroll(std::int64_t* preroll) const;
    MovieResult GetRate(double* rate) const;
    MovieResult SetRate(double rate);
    MovieResult SetPositions(std::int64_t* current, std::uint32_t currentFlags, std::int64_t* stop,
                             std::uint32_t stopFlags);
    MovieResult ConvertTimeFormat(std::int64_t* target, MovieTimeFormat targetFormat, std::int64_t source,
                                  MovieTimeFormat sourceFormat) const;
    MovieResult GetCurrentPosition(std::int64_t*) const { return kE_NOTIMPL; }

    // Filter side.
    void Active();
    void Inactive();
    // Marks and queues a sample; waits while the queue is full. S_FALSE
    // when the pin is inactive or flushing (the sample is dropped).
    MovieResult Deliver(MovieSample&& sample, std::uint32_t flags);
    // Wakes a Deliver that waits for room, so a stopping reader can leave.
    void Interrupt();
    void DeliverEndOfStream();
    void DeliverBeginFlush();
    void DeliverEndFlush();
    // True when nothing older than time (file time) waits in the queue.
    bool DeliveredUpTo(std::int64_t time) const;

private:
    WMFDemuxFilter* filter_;
    platform::MovieStream stream_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<MovieSample> queue_;
    bool active_ = false;
    bool flushing_ = false;
    bool endOfStream_ = false;
    bool woken_ = false;
    bool newSegmentPending_ = false;
    bool firstSample_ = false;
    int endOfStreamCount_ = 0;
    MovieSegment segment_;
};

class WMFDemuxFilter {
public:
    enum class State { Stopped, Paused, Running };
    using EventSink = std::function<void(std::int32_t code, std::int32_t parameter)>;

    explicit WMFDemuxFilter(EventSink events = {});
    ~WMFDemuxFilter();
    WMFDemuxFilter(const WMFDemuxFilter&) = delete;
    WMFDemuxFilter& operator=(const WMFDemuxFilter&) = delete;

    // The input accepts only an ASF stream.
    static MovieResult CheckInputType(const MovieMediaType& type);
    // Opens the file on the source: a pin per video and audio stream, the
    // duration from the header. E_FAIL when the source is not a movie file.
    MovieResult CompleteConnect(MovieAsyncReader* reader);
    // The open file, for the decoders; null while not connected.
    const platform::MovieDemuxer* demuxer() const { return demuxer_.get(); }
    // Closes the file and drops the pins.
    void BreakConnect();

    // 1 (the input) + the output pins; output pin n (1..) in stream order.
    int GetPinCount() const;
    WMFOutputPin* GetPin(int n) const;
    // The file's stream a pin carries; null for other streams.
    WMFOutputPin* pinForStream(int stream) const;

    // Pause from stopped starts the reader; Stop stops it.
    MovieResult Pause();
    MovieResult Run();
    MovieResult Stop();
    State state() const;

    std::int64_t duration() const { return duration_; }
    // What the reader was last started with: position and clamped rate.
    std::int64_t readerStart() const;
    float readerRate() const;
    int readerStarts() const;
    std::int64_t deliverTime() const;
    bool endOfStreamSent() const;

    // Reader callbacks, on the reader thread (public for tests).
    void OnTime(std::int64_t time);
    void OnEndOfFile();
    void OnError(MovieResult error);
    MovieResult OnStreamSample(int stream, std::int64_t time, std::int64_t duration, std::uint32_t flags,
                               std::vector<std::uint8_t>&& data);

    static float clampRate(double rate);

private:
    friend class WMFOutputPin;

    // Seeking, for the pins.
    bool claimSeeking(WMFOutputPin* pin);
    void releaseSeeking(WMFOutputPin* pin);
    void getRange(std::int64_t* start, std::int64_t* stop, double* rate) const;
    MovieResult setPositions(WMFOutputPin* pin, std::int64_t* current, std::uint32_t currentFlags, std::int64_t* stop,
                             std::uint32_t stopFlags);
    MovieResult setRate(WMFOutputPin* pin, double rate);

    void advance(std::int64_t time, std::int64_t next);
    void startReader();
    void stopReader();
    void readerLoop(std::int64_t start);
    void sendEndOfStreamLocked();
    void pinTook();

    EventSink events_;
    std::unique_ptr<StreamOnAsyncReader> input_;
    std::unique_ptr<platform::MovieDemuxer> demuxer_;
    std::map<int, std::unique_ptr<WMFOutputPin>> pins_;
    std::int64_t duration_ = 0;

    // State lock: serialises the state changes and seeks (held while the
    // reader thread is stopped, so the reader never takes it).
    mutable std::recursive_mutex stateLock_;
    State state_ = State::Stopped;
    // Filter lock: start, stop, rate, the seeking pin; held only briefly.
    mutable std::mutex filterLock_;
    std::int64_t start_ = 0;
    std::int64_t stop_ = -1;
    double rate_ = 1.0;
    WMFOutputPin* seekingPin_ = nullptr;

    // Operation lock: end of stream, the deliver time, the reader's start.
    mutable std::mutex operationLock_;
    std::condition_variable deliveredChanged_;
    bool endOfStreamSent_ = false;
    std::int64_t deliverTime_ = 0;
    std::int64_t readerStart_ = 0;
    float readerRate_ = 1.0f;
    int readerStarts_ = 0;

    std::thread reader_;
    std::atomic<bool> readerStop_{false};
};
