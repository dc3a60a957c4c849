/*
 * Splits an ASF stream into one queue of timed samples per stream. Connecting reads the duration,
 * opens the demuxer and makes the pins; leaving the stopped state starts a reader thread that
 * fills them, and consumers pull with Take. The reader is held back by full queues and by a
 * deliver time that moves on only as the pins are emptied. A new start position flushes the pins
 * and restarts the reader. Locks nest as stateLock_, then operationLock_, then a pin's lock;
 * filterLock_ guards the range and the seeking pin, and no other lock is taken under it.
 */
#include "SystemLayer/sound/MovieDemux.h"

#include "SystemLayer/sound/MovieAsfHeader.h"

#include <algorithm>
#include <climits>

// ---- output pin -------------------------------------------------------------

WMFOutputPin::WMFOutputPin(WMFDemuxFilter* filter, const platform::MovieStream& stream)
    : filter_(filter), stream_(stream)
{
}

// Blocks until there is something to report: 1 with a sample, 0 at the end of the stream, -1 after
// Wake. Stopping the filter does not end the wait by itself, so a consumer that must leave needs
// Wake.
int WMFOutputPin::Take(MovieSample& sample)
{
    {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [&] { return !queue_.empty() || endOfStream_ || woken_; });
        // Queued samples go out before a wake or the end is reported. A wake is used up by the one
        // call that returns -1, while the end is reported again on each further call.
        if (queue_.empty()) {
            if (woken_) {
                woken_ = false;
                return -1;
            }
            return 0;
        }
        sample = std::move(queue_.front());
        queue_.pop_front();
        // Deliver may be waiting for room in the queue.
        changed_.notify_all();
    }
    // Called after the pin's lock is released: it takes operationLock_, which advance holds while
    // it locks the pins, so the opposite nesting could deadlock.
    filter_->pinTook();
    return 1;
}

void WMFOutputPin::Wake()
{
    std::lock_guard lock(lock_);
    woken_ = true;
    changed_.notify_all();
}

MovieSegment WMFOutputPin::segment() const
{
    std::lock_guard lock(lock_);
    return segment_;
}

int WMFOutputPin::endOfStreamCount() const
{
    std::lock_guard lock(lock_);
    return endOfStreamCount_;
}

std::size_t WMFOutputPin::queued() const
{
    std::lock_guard lock(lock_);
    return queue_.size();
}

// Has to run before the reader starts, because Deliver refuses samples on an inactive pin.
void WMFOutputPin::Active()
{
    std::lock_guard lock(lock_);
    newSegmentPending_ = true;
    firstSample_ = true;
    active_ = true;
    flushing_ = false;
    endOfStream_ = false;
    queue_.clear();
}

void WMFOutputPin::Inactive()
{
    std::lock_guard lock(lock_);
    active_ = false;
    queue_.clear();
    // Lets a Deliver that waits for room see that the pin is inactive and give up.
    changed_.notify_all();
}

// Runs on the reader thread and blocks while the queue is full. Gives kS_FALSE when the sample is
// dropped because the pin is inactive or flushing, or the reader is stopping.
MovieResult WMFOutputPin::Deliver(MovieSample&& sample, std::uint32_t flags)
{
    std::int64_t start = 0, stop = 0;
    double rate = 1.0;
    // Fetched before the pin's lock is taken, so filterLock_ is not nested inside it.
    filter_->getRange(&start, &stop, &rate);
    std::unique_lock lock(lock_);
    if (!active_ || flushing_)
        return kS_FALSE;
    // At a forward rate, a negative start marks data lying before the requested start position.
    sample.preroll = sample.start < 0;
    sample.syncPoint = (flags & kMovieSampleCleanPoint) != 0;
    // Only the first sample after activation keeps its discontinuity on an
    // audio pin: audio samples follow on without gaps.
    if (firstSample_)
        firstSample_ = false;
    else if (stream_.kind == platform::MovieStreamKind::Audio)
        flags &= ~kMovieSampleDiscontinuity;
    // Data loss counts as a break too, and the audio rule above does not clear that flag.
    sample.discontinuity = (flags & (kMovieSampleDiscontinuity | kMovieSampleDataLoss)) != 0;
    // The first sample after activation or a flush announces the range its times are relative to,
    // and is a discontinuity even on an audio pin. A negative stop means none and becomes
    // INT64_MAX.
    if (newSegmentPending_) {
        sample.discontinuity = true;
        newSegmentPending_ = false;
        segment_ = MovieSegment{start, stop < 0 ? INT64_MAX : stop, rate};
    }
    changed_.wait(lock, [&] {
        return queue_.size() < kQueueLimit || !active_ || flushing_ || filter_->readerStop_.load();
    });
    // Tested again because the wait can end with the queue still full when the reader is told to
    // stop; the sample is then dropped.
    if (!active_ || flushing_ || queue_.size() >= kQueueLimit)
        return kS_FALSE;
    queue_.push_back(std::move(sample));
    changed_.notify_all();
    return kS_OK;
}

void WMFOutputPin::Interrupt()
{
    // Changes no state. readerStop_ is set outside this lock, so locking here ensures that a
    // Deliver which has just tested it is already waiting when the notification comes.
    std::lock_guard lock(lock_);
    changed_.notify_all();
}

void WMFOutputPin::DeliverEndOfStream()
{
    std::lock_guard lock(lock_);
    // Samples already queued are still handed out first.
    endOfStream_ = true;
    ++endOfStreamCount_;
    changed_.notify_all();
}

void WMFOutputPin::DeliverBeginFlush()
{
    std::lock_guard lock(lock_);
    // Stays set until DeliverEndFlush, so samples from the old position are refused in between.
    // Clearing the end mark makes Take wait for new data and not return 0.
    flushing_ = true;
    endOfStream_ = false;
    queue_.clear();
    changed_.notify_all();
}

void WMFOutputPin::DeliverEndFlush()
{
    std::lock_guard lock(lock_);
    flushing_ = false;
    // Times restart from the new position, so the next sample has to record a new segment.
    newSegmentPending_ = true;
}

bool WMFOutputPin::DeliveredUpTo(std::int64_t time) const
{
    std::lock_guard lock(lock_);
    // The front is the oldest sample, so it alone decides; an empty queue counts as delivered.
    // With the front at 2 s, a time of 2 s passes and 3 s does not.
    return queue_.empty() || queue_.front().readerTime >= time;
}

// Choosing media time claims seeking for this pin and None gives it up. Success is returned even
// if another pin holds the claim; this pin's SetRate and SetPositions then do nothing and still
// return kS_OK.
MovieResult WMFOutputPin::SetTimeFormat(MovieTimeFormat format)
{
    if (format == MovieTimeFormat::None) {
        filter_->releaseSeeking(this);
        return kS_OK;
    }
    if (format != MovieTimeFormat::MediaTime)
        return kE_INVALIDARG;
    filter_->claimSeeking(this);
    return kS_OK;
}

MovieResult WMFOutputPin::GetDuration(std::int64_t* duration) const
{
    *duration = filter_->duration();
    return kS_OK;
}

MovieResult WMFOutputPin::GetStopPosition(std::int64_t* stop) const
{
    std::int64_t start = 0;
    double rate = 1.0;
    filter_->getRange(&start, stop, &rate);
    // A negative stored stop means that none was set, so the duration is given.
    if (*stop < 0)
        *stop = filter_->duration();
    return kS_OK;
}

MovieResult WMFOutputPin::GetPositions(std::int64_t* current, std::int64_t* stop) const
{
    double rate = 1.0;
    std::int64_t start = 0, end = 0;
    filter_->getRange(&start, &end, &rate);
    // This is the start of the stored range, not the point playback has reached.
    if (current != nullptr)
        *current = start;
    if (stop != nullptr)
        *stop = end < 0 ? filter_->duration() : end;
    return kS_OK;
}

MovieResult WMFOutputPin::GetAvailable(std::int64_t* earliest, std::int64_t* latest) const
{
    if (earliest != nullptr)
        *earliest = 0;
    if (latest != nullptr)
        *latest = filter_->duration();
    return kS_OK;
}

MovieResult WMFOutputPin::GetPreroll(std::int64_t* preroll) const
{
    *preroll = 0;
    return kS_OK;
}

MovieResult WMFOutputPin::GetRate(double* rate) const
{
    std::int64_t start = 0, stop = 0;
    filter_->getRange(&start, &stop, rate);
    return kS_OK;
}

MovieResult WMFOutputPin::SetRate(double rate) { return filter_->setRate(this, rate); }

MovieResult WMFOutputPin::SetPositions(std::int64_t* current, std::uint32_t currentFlags, std::int64_t* stop,
                                       std::uint32_t stopFlags)
{
    return filter_->setPositions(this, current, currentFlags, stop, stopFlags);
}

MovieResult WMFOutputPin::ConvertTimeFormat(std::int64_t* target, MovieTimeFormat targetFormat, std::int64_t source,
                                            MovieTimeFormat sourceFormat) const
{
    // None stands for the current format, which is always media time.
    auto mediaTime = [](MovieTimeFormat format) {
        return format == MovieTimeFormat::MediaTime || format == MovieTimeFormat::None;
    };
    if (!mediaTime(targetFormat) || !mediaTime(sourceFormat))
        return kE_INVALIDARG;
    *target = source;
    return kS_OK;
}

// ---- filter -----------------------------------------------------------------

WMFDemuxFilter::WMFDemuxFilter(EventSink events) : events_(std::move(events)) {}

// The reader thread uses this object, and destroying a std::thread that is still joinable ends the
// program, so it is joined first.
WMFDemuxFilter::~WMFDemuxFilter()
{
    Stop();
    BreakConnect();
}

MovieResult WMFDemuxFilter::CheckInputType(const MovieMediaType& type)
{
    return type.major == MovieMajorType::Stream && type.sub == MovieSubType::Asf ? kS_OK : kVFW_E_TYPE_NOT_ACCEPTED;
}

// An unsuitable reader leaves the old connection in place. Once the type is accepted the old one
// is dropped, so a later failure leaves the filter without pins. Trouble reading the duration does
// not fail the connection; it only leaves the duration at 0.
MovieResult WMFDemuxFilter::CompleteConnect(MovieAsyncReader* reader)
{
    if (reader == nullptr)
        return kE_NOINTERFACE;
    if (MovieResult result = CheckInputType(reader->mediaType()); !movieSucceeded(result))
        return result;
    BreakConnect();
    auto input = std::make_unique<StreamOnAsyncReader>(reader);

    // "Duration" from the header, read before the demuxer takes the stream.
    std::int64_t duration = 0;
    std::uint8_t fixed[30] = {};
    std::uint32_t read = 0;
    std::int64_t total = 0;
    input->Stat(&total);
    if (movieSucceeded(input->Read(fixed, sizeof fixed, &read)) && read == sizeof fixed) {
        const std::uint64_t size = asfHeaderSize(fixed, sizeof fixed);
        // Compared with the stream's length before allocating, so a header that claims more than
        // the file holds is not read.
        if (size != 0 && size <= static_cast<std::uint64_t>(total)) {
            std::vector<std::uint8_t> header(static_cast<std::size_t>(size));
            if (movieSucceeded(reader->SyncRead(0, static_cast<std::uint32_t>(size), header.data())) &&
                !asfReadDuration(header.data(), header.size(), &duration))
                duration = 0;
        }
    }
    // The 30 bytes read above moved the position, and the demuxer has to start from the beginning.
    input->Seek(0, 0, nullptr);

    auto demuxer = platform::MovieDemuxer::open(*input);
    if (!demuxer)
        return kE_FAIL;
    // Streams of other kinds get no pin; OnStreamSample turns their packets away.
    for (const platform::MovieStream& stream : demuxer->streams()) {
        if (stream.kind != platform::MovieStreamKind::Other)
            pins_[stream.number] = std::make_unique<WMFOutputPin>(this, stream);
    }
    // The demuxer was opened on this object. Moving the pointer leaves the object where it is, and
    // it has to outlive the demuxer.
    input_ = std::move(input);
    demuxer_ = std::move(demuxer);
    duration_ = duration;
    return kS_OK;
}

void WMFDemuxFilter::BreakConnect()
{
    // The reader uses the pins, the demuxer and the input, so it is joined before they go. The
    // demuxer goes before the input it reads from.
    Stop();
    pins_.clear();
    demuxer_.reset();
    input_.reset();
    duration_ = 0;
    std::lock_guard lock(filterLock_);
    seekingPin_ = nullptr;
}

// One more than the output pins: GetPin numbers those from 1 and gives null for 0.
int WMFDemuxFilter::GetPinCount() const { return 1 + static_cast<int>(pins_.size()); }

WMFOutputPin* WMFDemuxFilter::GetPin(int n) const
{
    if (n < 1 || n > static_cast<int>(pins_.size()))
        return nullptr;
    auto at = pins_.begin();
    std::advance(at, n - 1);
    return at->second.get();
}

WMFOutputPin* WMFDemuxFilter::pinForStream(int stream) const
{
    auto at = pins_.find(stream);
    return at == pins_.end() ? nullptr : at->second.get();
}

MovieResult WMFDemuxFilter::Pause()
{
    std::lock_guard lock(stateLock_);
    // Only leaving the stopped state starts the reader, so the queues already fill while paused;
    // pausing a running filter just changes the state. The end mark is cleared and the pins are
    // activated first, or the new reader would quit at once or have its samples refused.
    if (state_ == State::Stopped) {
        {
            std::lock_guard operation(operationLock_);
            endOfStreamSent_ = false;
        }
        for (auto& [number, pin] : pins_)
            pin->Active();
        startReader();
    }
    state_ = State::Paused;
    return kS_OK;
}

MovieResult WMFDemuxFilter::Run()
{
    std::lock_guard lock(stateLock_);
    // Pause takes stateLock_ again on this thread, so that lock has to be a recursive one.
    if (state_ == State::Stopped)
        Pause();
    state_ = State::Running;
    return kS_OK;
}

MovieResult WMFDemuxFilter::Stop()
{
    std::lock_guard lock(stateLock_);
    if (state_ == State::Stopped)
        return kS_OK;
    // The join happens with stateLock_ held, so nothing on the reader thread may wait for that
    // lock.
    stopReader();
    for (auto& [number, pin] : pins_)
        pin->Inactive();
    state_ = State::Stopped;
    return kS_OK;
}

WMFDemuxFilter::State WMFDemuxFilter::state() const
{
    std::lock_guard lock(stateLock_);
    return state_;
}

std::int64_t WMFDemuxFilter::readerStart() const
{
    std::lock_guard lock(operationLock_);
    return readerStart_;
}

float WMFDemuxFilter::readerRate() const
{
    std::lock_guard lock(operationLock_);
    return readerRate_;
}

int WMFDemuxFilter::readerStarts() const
{
    std::lock_guard lock(operationLock_);
    return readerStarts_;
}

std::int64_t WMFDemuxFilter::deliverTime() const
{
    std::lock_guard lock(operationLock_);
    return deliverTime_;
}

bool WMFDemuxFilter::endOfStreamSent() const
{
    std::lock_guard lock(operationLock_);
    return endOfStreamSent_;
}

// Keeps the speed within 1 to 10 or -10 to -1: 0.5 and 0 give 1, 20 gives 10, -0.5 gives -1, and
// NaN gives 1. The result is never 0, which OnStreamSample needs as it divides by it.
float WMFDemuxFilter::clampRate(double rate)
{
    float r = static_cast<float>(rate);
    if (!(r == r)) // NaN
        return 1.0f;
    if (r < 0.0f)
        return r > -1.0f ? -1.0f : std::max(r, -10.0f);
    return r < 1.0f ? 1.0f : std::min(r, 10.0f);
}

// ---- seeking ----------------------------------------------------------------

bool WMFDemuxFilter::claimSeeking(WMFOutputPin* pin)
{
    std::lock_guard lock(filterLock_);
    // The first pin to ask keeps the claim until it releases it or the connection is broken.
    if (seekingPin_ == nullptr)
        seekingPin_ = pin;
    return seekingPin_ == pin;
}

void WMFDemuxFilter::releaseSeeking(WMFOutputPin* pin)
{
    std::lock_guard lock(filterLock_);
    if (seekingPin_ == pin)
        seekingPin_ = nullptr;
}

void WMFDemuxFilter::getRange(std::int64_t* start, std::int64_t* stop, double* rate) const
{
    std::lock_guard lock(filterLock_);
    *start = start_;
    *stop = stop_;
    *rate = rate_;
}

MovieResult WMFDemuxFilter::setRate(WMFOutputPin* pin, double rate)
{
    if (claimSeeking(pin)) {
        std::lock_guard lock(filterLock_);
        // Stored as given, without clamping. A running reader keeps its speed until startReader
        // next reads this value.
        rate_ = rate;
    }
    return kS_OK;
}

MovieResult WMFDemuxFilter::setPositions(WMFOutputPin* pin, std::int64_t* current, std::uint32_t currentFlags,
                                         std::int64_t* stop, std::uint32_t stopFlags)
{
    if (!claimSeeking(pin))
        return kS_OK;
    constexpr std::uint32_t kPositioningBits = 3;
    // A null pointer counts as no position, whatever its flags say.
    const std::uint32_t startMode = current != nullptr ? currentFlags & kPositioningBits : kMoviePositionNone;
    const std::uint32_t stopMode = stop != nullptr ? stopFlags & kPositioningBits : kMoviePositionNone;

    // Held to the end, so no Pause or Stop can come between stopping the reader and starting it
    // again.
    std::lock_guard state(stateLock_);
    std::int64_t newStart = 0, newStop = 0;
    {
        std::lock_guard lock(filterLock_);
        newStart = start_;
        if (startMode == kMoviePositionAbsolute)
            newStart = *current;
        else if (startMode == kMoviePositionRelative)
            newStart = start_ + *current;
        // Worked out after the new start, which an incremental stop builds on: start 20 s and stop
        // 5 s give 25 s. A relative stop counts from the old stop, or from the duration if there
        // was none: -5 s on a 60 s movie gives 55 s.
        newStop = stop_;
        if (stopMode == kMoviePositionAbsolute)
            newStop = *stop;
        else if (stopMode == kMoviePositionIncremental)
            newStop = newStart + *stop;
        else if (stopMode == kMoviePositionRelative)
            newStop = (stop_ < 0 ? duration_ : stop_) + *stop;
    }

    if (startMode != kMoviePositionNone) {
        // The reader is stopped with no filter lock held: it takes that lock
        // for every sample it delivers.
        const bool active = state_ != State::Stopped;
        if (active) {
            // The flush comes first to discard old samples and release a blocked Deliver. It ends
            // only after the reader is joined, or samples from the old position could slip into
            // the new segment.
            for (auto& [number, p] : pins_)
                p->DeliverBeginFlush();
            stopReader();
            {
                std::lock_guard operation(operationLock_);
                endOfStreamSent_ = false;
            }
            for (auto& [number, p] : pins_)
                p->DeliverEndFlush();
        }
        {
            std::lock_guard lock(filterLock_);
            // Stored before the restart, since startReader reads the range from here.
            start_ = newStart;
            stop_ = newStop;
        }
        if (active)
            startReader();
        return kS_OK;
    }
    // A new stop needs no restart: advance reads the range afresh on each call, so a running
    // reader picks it up.
    if (stopMode != kMoviePositionNone) {
        std::lock_guard lock(filterLock_);
        stop_ = newStop;
        return kS_OK;
    }
    return kS_FALSE;
}

// ---- reader -----------------------------------------------------------------

void WMFDemuxFilter::startReader()
{
    if (!demuxer_)
        return;
    // Cleared before the thread exists, or the new loop would leave at once.
    readerStop_ = false;
    std::int64_t start = 0, stop = 0;
    double rate = 1.0;
    getRange(&start, &stop, &rate);
    bool seek = false;
    {
        std::lock_guard operation(operationLock_);
        readerStart_ = start;
        readerRate_ = clampRate(rate);
        // A freshly opened demuxer already stands at 0, so the very first start there needs no
        // seek. Later starts seek even to 0, because an earlier run has moved the position.
        seek = readerStarts_ > 0 || start != 0;
        ++readerStarts_;
    }
    reader_ = std::thread([this, seek, start] {
        if (seek)
            demuxer_->seek(start);
        readerLoop(start);
    });
}

// Called with no pin or operation lock held: the reader may wait inside a
// pin's Deliver or in OnTime, and both wake on readerStop_.
void WMFDemuxFilter::stopReader()
{
    // True only if no thread was started since the last join. A reader that ended by itself is
    // still joinable and gets joined here.
    if (!reader_.joinable())
        return;
    readerStop_ = true;
    {
        // Taken after the flag is set, so advance cannot test the old value and then miss the
        // notification.
        std::lock_guard operation(operationLock_);
        deliveredChanged_.notify_all();
    }
    for (auto& [number, pin] : pins_)
        pin->Interrupt();
    reader_.join();
}

void WMFDemuxFilter::readerLoop(std::int64_t start)
{
    {
        std::lock_guard operation(operationLock_);
        // One second of data may be read at once; beyond that, advance has to raise the limit.
        deliverTime_ = start + kMovieSecond;
    }
    std::map<int, bool> started;
    platform::MoviePacket packet;
    while (!readerStop_) {
        const int result = demuxer_->readPacket(packet);
        if (result == 0) {
            OnEndOfFile();
            return;
        }
        if (result < 0) {
            OnError(kE_FAIL);
            return;
        }
        // Holds the packet back until the deliver time reaches it. Passing the stop position sends
        // the end of the stream within advance, and the packet is then discarded.
        for (;;) {
            std::int64_t deliver = deliverTime();
            if (packet.time <= deliver || readerStop_ || endOfStreamSent())
                break;
            advance(deliver, packet.time);
        }
        if (readerStop_ || endOfStreamSent())
            return;
        std::uint32_t flags = packet.cleanPoint ? kMovieSampleCleanPoint : 0;
        // Each stream's first packet in this run follows no earlier one, so it is marked as a
        // break.
        if (!started[packet.stream]) {
            started[packet.stream] = true;
            flags |= kMovieSampleDiscontinuity;
        }
        OnStreamSample(packet.stream, packet.time, packet.duration, flags, std::move(packet.data));
    }
}

void WMFDemuxFilter::sendEndOfStreamLocked()
{
    // The caller holds operationLock_. The flag limits this to one announcement per run, should
    // both the stop position and the end of the file be reached.
    if (endOfStreamSent_)
        return;
    endOfStreamSent_ = true;
    for (auto& [number, pin] : pins_)
        pin->DeliverEndOfStream();
}

void WMFDemuxFilter::pinTook()
{
    // Wakes advance, which may be waiting for this pin to drain. Locking first keeps the
    // notification from falling between its test and its wait.
    std::lock_guard operation(operationLock_);
    deliveredChanged_.notify_all();
}

void WMFDemuxFilter::OnTime(std::int64_t time) { advance(time, time); }

// The reader reports the deliver time reached; the next sample lies at next.
// A gap in the stream (or a damaged time far ahead) is crossed in one step
// once the pins have delivered what they hold, not a second at a time.
void WMFDemuxFilter::advance(std::int64_t time, std::int64_t next)
{
    std::int64_t start = 0, stop = 0;
    double rate = 1.0;
    getRange(&start, &stop, &rate);
    std::unique_lock operation(operationLock_);
    if (endOfStreamSent_)
        return;
    // A negative stop means play to the end of the file. Otherwise the stream ends here, and
    // readerLoop leaves when it sees the mark.
    if (stop >= 0 && time >= stop) {
        sendEndOfStreamLocked();
        return;
    }
    // Keeps the reader from running far ahead: with the deliver time at 3 s, it waits until no pin
    // has a sample earlier than 2 s at its front. An empty queue does not hold it back.
    deliveredChanged_.wait(operation, [&] {
        if (readerStop_)
            return true;
        for (auto& [number, pin] : pins_) {
            if (!pin->DeliveredUpTo(deliverTime_ - kMovieSecond))
                return false;
        }
        return true;
    });
    if (readerStop_)
        return;
    // Stays at INT64_MAX where adding a second would overflow.
    const std::int64_t step = deliverTime_ > INT64_MAX - kMovieSecond ? INT64_MAX : deliverTime_ + kMovieSecond;
    // From 3 s, a next sample at 3.5 s gives 4 s and one at 60 s gives 60 s. With a stop at 10 s
    // the latter gives 10 s, and the following call then ends the stream.
    deliverTime_ = std::max(step, stop >= 0 ? std::min(next, stop) : next);
}

void WMFDemuxFilter::OnEndOfFile()
{
    std::lock_guard operation(operationLock_);
    sendEndOfStreamLocked();
}

void WMFDemuxFilter::OnError(MovieResult error)
{
    // Runs on the reader thread, so the handler must not call Stop or seek directly: the thread
    // would end up joining itself.
    if (events_)
        events_(kMovieEventErrorAbort, error);
}

MovieResult WMFDemuxFilter::OnStreamSample(int stream, std::int64_t time, std::int64_t duration, std::uint32_t flags,
                                           std::vector<std::uint8_t>&& data)
{
    // A stream without a pin is refused; readerLoop ignores the result and goes on to the next
    // packet.
    WMFOutputPin* pin = pinForStream(stream);
    if (pin == nullptr)
        return kE_INVALIDARG;
    std::int64_t start = 0, stop = 0;
    double rate = 1.0;
    getRange(&start, &stop, &rate);
    // Times at the rate the reader runs at: the stored rate is unclamped and
    // may be 0.
    const double speed = readerRate();
    MovieSample sample;
    // Relative to the start position and scaled by speed: a packet at 12 s with start 10 s and
    // speed 2 begins at 1 s.
    sample.start = static_cast<std::int64_t>(static_cast<double>(time - start) / speed);
    sample.end = static_cast<std::int64_t>(static_cast<double>(time + duration - start) / speed);
    // The unscaled stream time, which DeliveredUpTo compares with the deliver time.
    sample.readerTime = time;
    sample.data = std::move(data);
    return pin->Deliver(std::move(sample), flags);
}
