/*
 * Checks how WMFDemuxFilter turns a clip into output pins, and how those pins seek, deliver
 * samples and end. Clip bytes are packed into an archive, read back through a CMemStream and a
 * CMemReader, and handed to the filter's CompleteConnect; a test then picks its pins by stream
 * kind. Seeking, rate and stop are tried on a filter that is idle, paused or driven by hand
 * through OnTime, while two tests run the reader and take samples. Each Connected has its own
 * filter, so positions and rates do not carry over between clips. The last test needs no filter
 * and feeds handmade headers to the ASF header functions.
 */
#include "SystemLayer/sound/MovieDemux.h"

#include <gtest/gtest.h>

#include "MovieTestArchive.h"
#include "SystemLayer/sound/MovieAsfHeader.h"
#include "support/MovieFixtures.h"

namespace {

using testsupport::movieClipBytes;
using testsupport::waitFor;

// A clip packed into an archive, opened and connected to a filter.
class Connected {
public:
    // If packing or opening fails, the constructor returns early with filter still null and result
    // still kE_FAIL. An ASSERT on result therefore has to come before a test works with pins.
    explicit Connected(const std::vector<std::uint8_t>& clip)
    {
        archive_ = movietest::packAndMount(folder_, {{"clip.usm", clip}});
        int handle = -1;
        if (archive_ == nullptr || !archive_->open("clip.usm", &handle))
            return;
        // The stream borrows the archive and the reader borrows the stream, both as raw pointers,
        // so the members keep all of them alive while the filter reads.
        stream_ = std::make_unique<CMemStream>(archive_.get(), handle, CMemStream::kNoRateLimit);
        reader_ = std::make_unique<CMemReader>(stream_.get());
        // The callback holds this, so a Connected has to stay where it was built. Only the event
        // code is kept; the second argument is dropped.
        filter = std::make_unique<WMFDemuxFilter>([this](std::int32_t code, std::int32_t) { events.push_back(code); });
        result = filter->CompleteConnect(reader_.get());
    }

    // Gives the first output pin of that kind, or null if the clip has no such stream. The search
    // starts at 1 because pin 0 is the input, for which GetPin returns null.
    WMFOutputPin* pin(platform::MovieStreamKind kind) const
    {
        for (int n = 1; n < filter->GetPinCount(); ++n) {
            if (filter->GetPin(n)->stream().kind == kind)
                return filter->GetPin(n);
        }
        return nullptr;
    }

    std::unique_ptr<WMFDemuxFilter> filter;
    // Starts as a failure so that an early return from the constructor cannot pass for a
    // connection.
    MovieResult result = kE_FAIL;
    std::vector<std::int32_t> events;

private:
    testsupport::TempDir folder_;
    std::unique_ptr<PackArchive> archive_;
    std::unique_ptr<CMemStream> stream_;
    std::unique_ptr<CMemReader> reader_;
};

// The clip is built on the first call and kept for the whole run. Callers get a const reference,
// so a test that needs altered bytes works on a copy.
const std::vector<std::uint8_t>& toneClipBytes()
{
    static const std::vector<std::uint8_t> bytes = movieClipBytes(testsupport::toneClip());
    return bytes;
}

// Major type and subtype must both match; the last two checks each get one of them wrong.
TEST(MovieDemuxTest, TheInputTakesOnlyAnAsfStream)
{
    EXPECT_EQ(WMFDemuxFilter::CheckInputType({MovieMajorType::Stream, MovieSubType::Asf}), kS_OK);
    EXPECT_EQ(WMFDemuxFilter::CheckInputType({MovieMajorType::Stream, MovieSubType::None}), kVFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(WMFDemuxFilter::CheckInputType({MovieMajorType::None, MovieSubType::Asf}), kVFW_E_TYPE_NOT_ACCEPTED);
}

TEST(MovieDemuxTest, AConnectedClipHasAPinPerStreamAndItsDuration)
{
    Connected clip(toneClipBytes());
    ASSERT_EQ(clip.result, kS_OK);
    // The input pin plus one video and one audio pin.
    EXPECT_EQ(clip.filter->GetPinCount(), 3);
    EXPECT_EQ(clip.filter->GetPin(0), nullptr) << "pin 0 is the input";
    EXPECT_EQ(clip.filter->GetPin(3), nullptr);
    WMFOutputPin* video = clip.pin(platform::MovieStreamKind::Video);
    WMFOutputPin* audio = clip.pin(platform::MovieStreamKind::Audio);
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(video->stream().width, 160);
    EXPECT_EQ(video->stream().height, 120);
    EXPECT_EQ(audio->stream().sampleRate, 22050);
    EXPECT_LT(video->stream().number, audio->stream().number) << "pins in stream order";

    // Two seconds of clip; the header's play time may round up to a packet.
    std::int64_t duration = 0, stop = 0, earliest = -1, latest = 0;
    EXPECT_EQ(video->GetDuration(&duration), kS_OK);
    // For the 2 s clip this accepts 1.9 s to 2.5 s.
    EXPECT_GE(duration, 2 * kMovieSecond - kMovieSecond / 10);
    EXPECT_LE(duration, 2 * kMovieSecond + kMovieSecond / 2);
    video->GetStopPosition(&stop);
    EXPECT_EQ(stop, duration) << "with no stop set the stop is the duration";
    video->GetAvailable(&earliest, &latest);
    EXPECT_EQ(earliest, 0);
    EXPECT_EQ(latest, duration);
    EXPECT_EQ(video->GetCapabilities(), 0x37u);
    EXPECT_TRUE(video->IsFormatSupported(MovieTimeFormat::MediaTime));
    EXPECT_FALSE(video->IsFormatSupported(MovieTimeFormat::Other));
    std::int64_t converted = 0;
    // Converting a format to itself hands the value through unchanged; a different target format
    // is refused below.
    EXPECT_EQ(video->ConvertTimeFormat(&converted, MovieTimeFormat::MediaTime, 1234, MovieTimeFormat::MediaTime), kS_OK);
    EXPECT_EQ(converted, 1234);
    EXPECT_EQ(video->ConvertTimeFormat(&converted, MovieTimeFormat::Other, 1, MovieTimeFormat::MediaTime), kE_INVALIDARG);
    EXPECT_EQ(video->GetCurrentPosition(&converted), kE_NOTIMPL);
}

TEST(MovieDemuxTest, AStreamWithoutDurationReportsZero)
{
    Connected clip(testsupport::withoutDuration(toneClipBytes()));
    ASSERT_EQ(clip.result, kS_OK);
    WMFOutputPin* video = clip.pin(platform::MovieStreamKind::Video);
    ASSERT_NE(video, nullptr);
    // Starting from -1 shows that both calls really write a zero. The stop is zero too because an
    // unset stop falls back to the duration.
    std::int64_t duration = -1, stop = -1;
    video->GetDuration(&duration);
    video->GetStopPosition(&stop);
    EXPECT_EQ(duration, 0);
    EXPECT_EQ(stop, 0);
}

// Tries patterned bytes, a real clip cut to 200 bytes and a block of zeros. A refused file must
// give a negative result and leave the filter with just its input pin.
TEST(MovieDemuxTest, FilesThatAreNotMoviesDoNotConnect)
{
    std::vector<std::uint8_t> truncated = toneClipBytes();
    truncated.resize(200);
    for (const auto& bytes : {testsupport::patternedBytes(4096, 3), truncated, std::vector<std::uint8_t>(64, 0)}) {
        Connected clip(bytes);
        EXPECT_LT(clip.result, 0);
        EXPECT_EQ(clip.filter->GetPinCount(), 1);
    }
}

// The size of the rate is held between 1 and 10 and its sign is kept, so 0.5 starts at 1 and -20
// at -10. GetRate still returns the unclamped value; the clamp shows only in the rate the reader
// was started with.
TEST(MovieDemuxTest, RatesAreClampedWhenTheReaderStarts)
{
    struct Case {
        double rate;
        float started;
    } cases[] = {{2.0, 2.0f}, {0.5, 1.0f}, {20.0, 10.0f}, {-0.5, -1.0f}, {-20.0, -10.0f}, {1.0, 1.0f}};
    for (const Case& c : cases) {
        Connected clip(toneClipBytes());
        ASSERT_EQ(clip.result, kS_OK);
        WMFOutputPin* video = clip.pin(platform::MovieStreamKind::Video);
        // Pausing already starts the reader, which makes the filter active before the seek below.
        ASSERT_EQ(clip.filter->Pause(), kS_OK);
        EXPECT_EQ(clip.filter->readerStarts(), 1);
        // Setting the rate does not restart the reader by itself: the count goes from 1 to just 2
        // after the seek that follows. That seek is what puts the new rate into effect.
        EXPECT_EQ(video->SetRate(c.rate), kS_OK);
        double stored = 0;
        video->GetRate(&stored);
        EXPECT_EQ(stored, c.rate) << "the rate is stored as given";
        std::int64_t start = kMovieSecond / 2;
        EXPECT_EQ(video->SetPositions(&start, kMoviePositionAbsolute, nullptr, kMoviePositionNone), kS_OK);
        EXPECT_EQ(clip.filter->readerStarts(), 2) << "a seek while active restarts the reader";
        EXPECT_EQ(clip.filter->readerStart(), kMovieSecond / 2);
        EXPECT_EQ(clip.filter->readerRate(), c.started) << c.rate;
        clip.filter->Stop();
    }
}

TEST(MovieDemuxTest, PositionFlagsMoveStartAndStop)
{
    struct Case {
        std::uint32_t startFlags;
        std::int64_t start;
        std::uint32_t stopFlags;
        std::int64_t stop;
        MovieResult result;
        // A newStop of -1 means no stop was set, so the duration is expected instead.
        std::int64_t newStart, newStop;
    } cases[] = {
        {kMoviePositionAbsolute, 10, kMoviePositionNone, 0, kS_OK, 10, -1},
        {kMoviePositionRelative, 10, kMoviePositionNone, 0, kS_OK, 110, -1},
        {kMoviePositionNone, 0, kMoviePositionAbsolute, 500, kS_OK, 100, 500},
        {kMoviePositionAbsolute, 40, kMoviePositionIncremental, 30, kS_OK, 40, 70},
        {kMoviePositionNone, 0, kMoviePositionRelative, -5, kS_OK, 100, 995},
        {kMoviePositionNone, 0, kMoviePositionNone, 0, kS_FALSE, 100, -1},
    };
    // Each case begins at position 100. A relative start adds to that, 100 + 10 = 110, while an
    // incremental stop counts from the new start, 40 + 30 = 70. A relative stop moves the old
    // stop, 1000 - 5 = 995. With no flags on either side nothing moves and the result is kS_FALSE.
    for (const Case& c : cases) {
        Connected clip(toneClipBytes());
        ASSERT_EQ(clip.result, kS_OK);
        WMFOutputPin* video = clip.pin(platform::MovieStreamKind::Video);
        std::int64_t start = 100;
        video->SetPositions(&start, kMoviePositionAbsolute, nullptr, kMoviePositionNone);
        // With stop unset, a relative stop counts from the duration; use a
        // known stop of 1000 for that case.
        if (c.stopFlags == kMoviePositionRelative) {
            std::int64_t stop = 1000;
            video->SetPositions(nullptr, kMoviePositionNone, &stop, kMoviePositionAbsolute);
        }
        // SetPositions takes pointers to values it may change, so the const case is copied first.
        std::int64_t newStart = c.start, newStop = c.stop;
        EXPECT_EQ(video->SetPositions(&newStart, c.startFlags, &newStop, c.stopFlags), c.result);
        std::int64_t current = 0, stop = 0;
        video->GetPositions(&current, &stop);
        EXPECT_EQ(current, c.newStart);
        std::int64_t duration = 0;
        video->GetDuration(&duration);
        EXPECT_EQ(stop, c.newStop < 0 ? duration : c.newStop);
    }
}

TEST(MovieDemuxTest, OnlyTheFirstSeekingPinMovesThePositions)
{
    Connected clip(toneClipBytes());
    ASSERT_EQ(clip.result, kS_OK);
    WMFOutputPin* video = clip.pin(platform::MovieStreamKind::Video);
    WMFOutputPin* audio = clip.pin(platform::MovieStreamKind::Audio);
    // Choosing a time format makes video the seeking pin before audio tries anything.
    EXPECT_EQ(video->SetTimeFormat(MovieTimeFormat::MediaTime), kS_OK);

    std::int64_t start = kMovieSecond, stop = kMovieSecond + kMovieSecond / 2;
    // The calls on the other pin still report kS_OK although they change nothing, so only reading
    // the positions and rate back shows that they were ignored.
    EXPECT_EQ(audio->SetPositions(&start, kMoviePositionAbsolute, &stop, kMoviePositionAbsolute), kS_OK);
    EXPECT_EQ(audio->SetRate(3.0), kS_OK);
    std::int64_t current = -1, end = -1, duration = 0;
    double rate = 0;
    video->GetPositions(&current, &end);
    video->GetDuration(&duration);
    video->GetRate(&rate);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(end, duration);
    EXPECT_EQ(rate, 1.0);

    // Giving the role up lets the other pin take it.
    video->SetTimeFormat(MovieTimeFormat::None);
    audio->SetPositions(&start, kMoviePositionAbsolute, &stop, kMoviePositionAbsolute);
    video->GetPositions(&current, &end);
    EXPECT_EQ(current, kMovieSecond);
    EXPECT_EQ(end, stop);
}

TEST(MovieDemuxTest, TheStopPositionEndsEveryStreamOnce)
{
    Connected clip(toneClipBytes());
    ASSERT_EQ(clip.result, kS_OK);
    WMFOutputPin* video = clip.pin(platform::MovieStreamKind::Video);
    WMFOutputPin* audio = clip.pin(platform::MovieStreamKind::Audio);
    // The filter is never run here; the test plays the reader's part by calling OnTime itself, so
    // the stop can lie beyond the 2 s clip.
    std::int64_t stop = 5 * kMovieSecond;
    video->SetPositions(nullptr, kMoviePositionNone, &stop, kMoviePositionAbsolute);

    clip.filter->OnTime(4 * kMovieSecond);
    // Taken after the 4 s call, which is still short of the stop. The calls at 5 s and 6 s must
    // leave it as it is.
    const std::int64_t before = clip.filter->deliverTime();
    EXPECT_EQ(video->endOfStreamCount(), 0);
    clip.filter->OnTime(5 * kMovieSecond);
    clip.filter->OnTime(5 * kMovieSecond);
    clip.filter->OnTime(6 * kMovieSecond);
    EXPECT_TRUE(clip.filter->endOfStreamSent());
    EXPECT_EQ(video->endOfStreamCount(), 1);
    EXPECT_EQ(audio->endOfStreamCount(), 1);
    EXPECT_EQ(clip.filter->deliverTime(), before) << "the deliver time stops advancing";
    // The end of the file arriving after the stop must not send a second end of stream.
    clip.filter->OnEndOfFile();
    EXPECT_EQ(video->endOfStreamCount(), 1);
}

// Takes every sample of a running clip from both pins, in turns.
TEST(MovieDemuxTest, ARunningClipDeliversEverySampleAndEndsOnce)
{
    Connected clip(toneClipBytes());
    ASSERT_EQ(clip.result, kS_OK);
    WMFOutputPin* video = clip.pin(platform::MovieStreamKind::Video);
    WMFOutputPin* audio = clip.pin(platform::MovieStreamKind::Audio);
    ASSERT_EQ(clip.filter->Run(), kS_OK);

    std::vector<MovieSample> videoSamples, audioSamples;
    MovieSample sample;
    // Video is emptied completely before audio is touched, so the sound waits in its queue
    // meanwhile. Take returns 1 for each sample, and any other value ends the loop.
    for (WMFOutputPin* pin : {video, audio}) {
        auto& into = pin == video ? videoSamples : audioSamples;
        while (pin->Take(sample) == 1)
            into.push_back(std::move(sample));
    }
    // Two seconds at 15 frames a second.
    EXPECT_EQ(videoSamples.size(), 30u);
    ASSERT_FALSE(audioSamples.empty());
    EXPECT_TRUE(videoSamples[0].syncPoint);
    EXPECT_TRUE(videoSamples[0].discontinuity);
    EXPECT_TRUE(audioSamples[0].discontinuity);
    for (std::size_t i = 1; i < audioSamples.size(); ++i)
        EXPECT_FALSE(audioSamples[i].discontinuity) << "audio follows on after its first sample";
    for (std::size_t i = 1; i < videoSamples.size(); ++i)
        EXPECT_GT(videoSamples[i].start, videoSamples[i - 1].start);
    // The sound's encoder delay moves every time by the same amount.
    EXPECT_NEAR(static_cast<double>(videoSamples.back().start - videoSamples.front().start), 29.0 / 15 * kMovieSecond,
                kMovieSecond / 100);
    EXPECT_EQ(video->segment().stop, INT64_MAX) << "no stop: the segment runs open";
    EXPECT_EQ(video->endOfStreamCount(), 1);
    EXPECT_EQ(audio->endOfStreamCount(), 1);
    // Reaching the end normally raises no filter event.
    EXPECT_TRUE(clip.events.empty());
    clip.filter->Stop();
}

// The reader stays within a second of what the pins have delivered.
TEST(MovieDemuxTest, TheReaderRunsAtMostASecondAhead)
{
    platform::MovieClipPlan plan = testsupport::toneClip(32, 32);
    plan.frames = 90; // 6 seconds
    // Without sound, the video pin alone decides how far ahead the reader may go.
    plan.audio = platform::MovieClipAudioCodec::None;
    Connected clip(movieClipBytes(plan));
    ASSERT_EQ(clip.result, kS_OK);
    WMFOutputPin* video = clip.pin(platform::MovieStreamKind::Video);
    ASSERT_EQ(clip.filter->Run(), kS_OK);

    // Nothing taken: the reader delivers the frames up to 2 s (0 to 30, one
    // every 1/15 s) and waits there, the oldest more than a second behind.
    ASSERT_TRUE(waitFor([&] { return clip.filter->deliverTime() == 2 * kMovieSecond && video->queued() == 31; }, 10));
    // Waiting for a change that must not come shows that the reader is held back at 31 frames and
    // not merely slow.
    EXPECT_FALSE(waitFor([&] { return video->queued() != 31; }, 0.1));
    // Taking frames up to 1 s lets it read one more second.
    MovieSample sample;
    // Sixteen samples are frames 0 to 15, and frame 15 lies at exactly 1 s.
    for (int taken = 0; taken < 16; ++taken)
        ASSERT_EQ(video->Take(sample), 1);
    EXPECT_EQ(sample.readerTime, kMovieSecond);
    // Of the 31 queued frames 15 are left, and frames 31 to 45 bring the reader to 3 s, which
    // makes 30.
    EXPECT_TRUE(waitFor([&] { return clip.filter->deliverTime() == 3 * kMovieSecond && video->queued() == 30; }, 10));
    EXPECT_FALSE(waitFor([&] { return video->queued() != 30; }, 0.1));
    // Half of the clip is still unread, so Stop is called here on a reader that is waiting for
    // room.
    clip.filter->Stop();
}

TEST(MovieDemuxTest, TheHeaderDurationIsPlayTimeLessPreroll)
{
    // Header object with one file properties object, written field by field.
    auto header = [](std::uint64_t play, std::uint64_t preroll, std::uint32_t flags, std::uint64_t declaredSize) {
        std::vector<std::uint8_t> bytes;
        auto u8s = [&](std::initializer_list<int> values) {
            for (int v : values)
                bytes.push_back(static_cast<std::uint8_t>(v));
        };
        // ASF numbers are little-endian, so the low byte goes first.
        auto u64 = [&](std::uint64_t v) {
            for (int i = 0; i < 8; ++i)
                bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        u8s({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C});
        // The header object takes 16 + 8 + 4 + 2 = 30 bytes, and the file properties object inside
        // it 104.
        u64(30 + 104);
        u32(1);
        u8s({1, 2});
        u8s({0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65});
        // The declared size is a parameter because some cases state a size other than the 104
        // bytes really written.
        u64(declaredSize);
        bytes.resize(bytes.size() + 16 + 8 + 8 + 8); // file id, size, date, packets
        // Play duration and send duration are neighbouring fields; both get the same value.
        u64(play);
        u64(play);
        u64(preroll);
        u32(flags);
        u32(0);
        u32(0);
        u32(0);
        return bytes;
    };
    // Play time counts in units of 100 ns but preroll in milliseconds, so the first case gives
    // 25000000 - 500 x 10000 = 20000000. When the preroll is the longer one the duration stops at
    // 0 yet still counts as present. Bit 0 of the flags marks a broadcast, which has no usable
    // duration.
    struct Case {
        std::uint64_t play, preroll;
        std::uint32_t flags;
        std::uint64_t objectSize;
        bool present;
        std::int64_t duration;
    } cases[] = {
        {25000000, 500, 2, 104, true, 20000000},
        {25000000, 0, 2, 104, true, 25000000},
        {25000000, 500, 3, 104, false, 0},  // broadcast
        {0, 0, 2, 104, false, 0},           // no play time
        {25000000, 500, 2, 103, false, 0},  // object too short
        {25000000, 500, 2, 200, false, 0},  // object past the header
        {1000, 500, 2, 104, true, 0},       // preroll longer than the play time
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = header(c.play, c.preroll, c.flags, c.objectSize);
        // The first 30 bytes are enough to learn the size of the whole header, 134 bytes here.
        ASSERT_EQ(asfHeaderSize(bytes.data(), 30), bytes.size());
        std::int64_t duration = -1;
        EXPECT_EQ(asfReadDuration(bytes.data(), bytes.size(), &duration), c.present) << c.play << " " << c.flags;
        if (c.present) {
            EXPECT_EQ(duration, c.duration);
        }
        // With one byte missing even the valid cases must be refused, because the header claims
        // more than the buffer holds.
        bytes.pop_back();
        EXPECT_FALSE(asfReadDuration(bytes.data(), bytes.size(), &duration)) << "a header cut short";
    }
}

} // namespace
