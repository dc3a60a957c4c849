/*
 * Plays small generated clips through DShow and checks what reaches its renderer and its sound.
 * The fixture packs the clips into an archive, then hands the player a clock read from now_ and a
 * factory whose sinks write into sound_. Time moves only when a test adds microseconds to now_,
 * while pictures arrive on their own, so a test moves the clock and then waits in real time for
 * framesRendered() to change. The pack() call has to come before Open(), because it also installs
 * the clock and the sink factory. One test drives ksMoviePlayer directly, without a clip.
 */
#include "SystemLayer/sound/MoviePlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>

#include "MovieTestArchive.h"
#include "support/MovieFixtures.h"

namespace {

using testsupport::movieClipBytes;
using testsupport::waitFor;

// Records what the movie sends to its sound.
struct RecordingSink final : MovieAudioSink {
    // Kept apart from the sink and held by reference, so the recorded sound can still be read
    // after the player has dropped the sink it owned.
    struct Record {
        std::mutex lock;
        std::vector<std::int16_t> samples;
        int channels = 0;
        int sampleRate = 0;
        // Starts at a value no test expects, so a check of the gain can pass only after setVolume
        // has run.
        float gain = -1;
        bool paused = false;
    };
    explicit RecordingSink(Record& record) : record(record) {}
    bool submit(const std::int16_t* samples, std::size_t frames) override
    {
        std::lock_guard lock(record.lock);
        // A frame holds one value for each channel, so the count is scaled by channels: 100 stereo
        // frames are 200 values. The factory must have set channels by then, since 0 would append
        // nothing.
        record.samples.insert(record.samples.end(), samples, samples + frames * record.channels);
        return true;
    }
    // Reports an empty queue whatever was submitted, because the samples are kept and not played.
    int queued() const override { return 0; }
    void setVolume(float gain) override
    {
        std::lock_guard lock(record.lock);
        record.gain = gain;
    }
    void setPaused(bool paused) override
    {
        std::lock_guard lock(record.lock);
        record.paused = paused;
    }
    Record& record;
};

// A player over a test archive of clips, on a clock the test moves.
class MoviePlayerTest : public ::testing::Test {
protected:
    // An ASSERT in here returns from this helper only, not from the test that called it.
    void pack(const movietest::Files& files)
    {
        // A failed pack or mount comes through as a null archive inside a valid binder, which the
        // next check catches.
        binder_ = movietest::binderOf(movietest::packAndMount(folder_, files));
        ASSERT_NE(binder_->archive, nullptr);
        player_.setClockSource([this] { return now_.load(); });
        player_.setAudioSinkFactory([this](int channels, int rate) {
            // The format is written before the sink exists, as submit() needs the channel count
            // from its first call.
            sound_.channels = channels;
            sound_.sampleRate = rate;
            return std::make_unique<RecordingSink>(sound_);
        });
    }

    // Moves the clock a frame of the game at a time, each step waiting
    // briefly for the picture it makes due, until the movie ends (or the
    // limit); the steps taken.
    int playToEnd(int frameLimit = 2000)
    {
        int frames = 0;
        while (player_.GetState() != 0 && frames < frameLimit) {
            // Read before the clock moves, so a picture rendered right after the step still counts
            // as a change and ends the wait early.
            const int before = player_.renderer().framesRendered();
            now_ += 16667;
            player_.Update();
            // A step that makes no picture due costs the full 0.02 s of real time. The wait also
            // ends when the movie does, so the last step is not held up.
            waitFor([&] { return player_.renderer().framesRendered() != before || player_.GetState() == 0; }, 0.02);
            ++frames;
        }
        return frames;
    }

    // Members are destroyed from the last to the first: the player goes before the record, clock,
    // binder and folder that it or its callbacks refer to. Keep player_ last.
    testsupport::TempDir folder_;
    std::unique_ptr<ZrFsBinder> binder_;
    // In microseconds, and atomic so that the player may read it from another thread while the
    // test moves it.
    std::atomic<std::uint64_t> now_{1000000};
    RecordingSink::Record sound_;
    DShow player_;
};

TEST_F(MoviePlayerTest, AClipPlaysItsFramesAtTheirTimesAndEnds)
{
    pack({{"movie/tone.usm", movieClipBytes(testsupport::toneClip())}});
    ASSERT_TRUE(player_.Open("movie/tone.usm", binder_.get()));
    EXPECT_EQ(player_.GetState(), 2);
    std::int32_t w = 0, h = 0, w2 = 0, h2 = 0;
    EXPECT_TRUE(player_.GetSize(&w, &h, &w2, &h2));
    EXPECT_EQ(std::vector<std::int32_t>({w, h, w2, h2}), std::vector<std::int32_t>({160, 120, 160, 120}));

    // The clip's times start 46 ms in (its sound encoder's delay): frame 0
    // shows at 46 ms, frame 1 only once the clock reaches 46 + 66.7 ms.
    EXPECT_TRUE(player_.TakeNewFrame()) << "the media type counts as a frame";
    // The clock has not moved since Open, so the movie stands at 0 ms, before the first picture's
    // 46 ms. A check that nothing happens has to sit out its whole wait, hence the short one.
    EXPECT_FALSE(waitFor([&] { return player_.renderer().framesRendered() > 0; }, 0.05));
    // The movie is now at 50 ms, past 46, so frame 0 is due.
    now_ += 50000;
    ASSERT_TRUE(waitFor([&] { return player_.renderer().framesRendered() == 1; }));
    EXPECT_TRUE(player_.TakeNewFrame());
    EXPECT_FALSE(player_.TakeNewFrame()) << "the flag is taken once";
    // This makes 110 ms, just short of the 112.7 ms of frame 1. The 10 ms added below reach 120
    // and make it due.
    now_ += 60000;
    EXPECT_FALSE(waitFor([&] { return player_.renderer().framesRendered() > 1; }, 0.05));
    now_ += 10000;
    EXPECT_TRUE(waitFor([&] { return player_.renderer().framesRendered() == 2; }));

    playToEnd();
    EXPECT_EQ(player_.GetState(), 0);
    // playToEnd can leave its loop as soon as the state turns 0, without another Update. This call
    // lets the player take the ended graph down.
    player_.Update();
    EXPECT_FALSE(player_.GetSize(&w, &h, &w2, &h2)) << "the ended graph is torn down";
    // The failed GetSize has to clear the width as well, which still held 160 from the first call.
    EXPECT_EQ(w, 0);
}

TEST_F(MoviePlayerTest, TheRingHasPowerOfTwoSidesAndFramesKeepTheirOwnSize)
{
    pack({{"wide.usm", movieClipBytes([] {
              platform::MovieClipPlan plan = testsupport::redBlueClip(640, 360);
              plan.frames = 2;
              return plan;
          }())}});
    ASSERT_TRUE(player_.Open("wide.usm", binder_.get()));
    now_ += 100000;
    ASSERT_TRUE(waitFor([&] { return player_.renderer().framesRendered() >= 1; }));
    // Each side is rounded up by itself: 640 gives 1024 and 360 gives 512, while width() and
    // height() keep the picture's own size.
    EXPECT_EQ(player_.renderer().ringWidth(), 1024);
    EXPECT_EQ(player_.renderer().ringHeight(), 512);
    EXPECT_EQ(player_.renderer().width(), 640);
    EXPECT_EQ(player_.renderer().height(), 360);
    player_.Stop();

    // movieP2 gives the smallest power of two that is not below its argument, and 1 for 0. An
    // exact power stays as it is, so 1024 is kept and 1025 doubles to 2048.
    struct Case {
        int x, expected;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {640, 1024}, {1024, 1024}, {1025, 2048}, {1080, 2048}};
    for (const Case& c : cases)
        EXPECT_EQ(movieP2(c.x), c.expected) << c.x;
}

TEST_F(MoviePlayerTest, FramesAreRgbaTopRowFirst)
{
    pack({{"redblue.usm", movieClipBytes(testsupport::redBlueClip())}});
    ASSERT_TRUE(player_.Open("redblue.usm", binder_.get()));
    now_ += 100000;
    ASSERT_TRUE(waitFor([&] { return player_.renderer().framesRendered() >= 1; }));
    // The frame pointer is used only between LockFrame and UnlockFrame, so the picture cannot be
    // replaced while its pixels are compared.
    player_.LockFrame();
    const std::uint8_t* frame = player_.GetFrame();
    ASSERT_NE(frame, nullptr);
    // Rows follow each other at the picture's own width of 160, not at the wider ring's. Pixel
    // (80, 10) starts at byte (10 * 160 + 80) * 4 = 6720.
    auto pixel = [&](int x, int y) { return frame + (static_cast<std::size_t>(y) * 160 + x) * 4; };
    const std::uint8_t* top = pixel(80, 10);
    const std::uint8_t* bottom = pixel(80, 110);
    // Byte 0 is red and byte 2 blue. The bounds are loose, so the decoded colours need not be
    // exact.
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_LT(bottom[0], 60);
    EXPECT_GT(bottom[2], 200);
    EXPECT_EQ(top[3], 255);
    EXPECT_EQ(bottom[3], 255);
    player_.UnlockFrame();
}

// The renderer's copy on its own: a new size makes the ring again.
TEST(MovieRendererTest, ANewSizeMakesTheRingAgain)
{
    ksMoviePlayer renderer;
    ASSERT_TRUE(renderer.SetMediaType(16, 8));
    EXPECT_TRUE(renderer.TakeNewFrame()) << "a new media type counts as a new frame";
    std::vector<std::uint8_t> small(16 * 8 * 4, 7);
    EXPECT_TRUE(renderer.DoRenderPixels(small.data(), 16, 8, 0.5));
    EXPECT_EQ(renderer.frameTime(1), 0.5);

    // A size that keeps the ring shows an empty frame until its first
    // picture, not the last picture of the old size.
    EXPECT_TRUE(renderer.DoRenderPixels(small.data(), 16, 8, 0.6));
    // 12 rounds up to 16 and 8 stays 8, so the ring keeps its sides and the pixels of the old
    // pictures would show if they were not cleared.
    ASSERT_TRUE(renderer.SetMediaType(12, 8));
    EXPECT_EQ(renderer.ringWidth(), 16);
    EXPECT_TRUE(renderer.TakeNewFrame());
    renderer.LockFrame();
    // Copied out under the lock, so the comparison can run after it is released.
    const std::vector<std::uint8_t> shown(renderer.GetFrame(), renderer.GetFrame() + 12 * 8 * 4);
    renderer.UnlockFrame();
    EXPECT_EQ(shown, std::vector<std::uint8_t>(12 * 8 * 4, 0));

    std::vector<std::uint8_t> large(40 * 30 * 4, 9);
    // No SetMediaType comes first: the new size alone makes the ring grow, with 40 going to 64 and
    // 30 to 32.
    EXPECT_TRUE(renderer.DoRenderPixels(large.data(), 40, 30, -1.0));
    EXPECT_EQ(renderer.ringWidth(), 64);
    EXPECT_EQ(renderer.ringHeight(), 32);
    renderer.LockFrame();
    // The last byte of the last pixel, at 4799, shows that the whole picture was copied with no
    // gaps between its rows.
    EXPECT_EQ(renderer.GetFrame()[40 * 30 * 4 - 1], 9);
    renderer.UnlockFrame();
    EXPECT_EQ(renderer.frameTime(1), 0.0) << "a time before the start is stored as 0";

    EXPECT_FALSE(renderer.SetMediaType(4097, 16)) << "beyond the texture limit";
    EXPECT_FALSE(renderer.SetMediaType(0, 16));
}

TEST_F(MoviePlayerTest, EitherPauseReasonHoldsClockPictureAndSound)
{
    pack({{"tone.usm", movieClipBytes(testsupport::toneClip())}});
    ASSERT_TRUE(player_.Open("tone.usm", binder_.get()));
    // 150 ms is past the 112.7 ms of frame 1, so two pictures are due before the pause.
    now_ += 150000;
    ASSERT_TRUE(waitFor([&] { return player_.renderer().framesRendered() >= 2; }));

    // The two reasons are kept apart. Clearing one must not start the movie while the other still
    // holds it.
    player_.Pause(true, DShow::kPausePlatform);
    player_.Pause(true, DShow::kPauseHandle);
    EXPECT_TRUE(player_.held());
    EXPECT_TRUE(sound_.paused);
    const double heldAt = player_.clockSeconds();
    const int framesHeld = player_.renderer().framesRendered();
    // A whole second passes under the pause, and the movie's clock must not move at all, hence the
    // exact comparison.
    now_ += 1000000;
    EXPECT_EQ(player_.clockSeconds(), heldAt);
    EXPECT_FALSE(waitFor([&] { return player_.renderer().framesRendered() > framesHeld; }, 0.05));

    player_.Pause(false, DShow::kPauseHandle);
    EXPECT_TRUE(player_.held()) << "the platform's pause still holds it";
    EXPECT_EQ(player_.GetState(), 2) << "a held graph counts as running";
    player_.Pause(false, DShow::kPausePlatform);
    EXPECT_FALSE(player_.held());
    EXPECT_FALSE(sound_.paused);
    now_ += 100000;
    EXPECT_TRUE(waitFor([&] { return player_.renderer().framesRendered() > framesHeld; }));
    // The held second is left out: only the 0.1 s after the release is added, not 1.1 s.
    EXPECT_NEAR(player_.clockSeconds(), heldAt + 0.1, 1e-6);
}

TEST_F(MoviePlayerTest, VolumeIsStoredInHundredthsOfADecibel)
{
    // The value is 2000 * log10(volume), cut to a whole number: 0.5 gives -602.06 and so -602.
    // Zero and negative volumes take the floor of -10000, and volumes above 1 count as 1.
    struct Case {
        float volume;
        std::int32_t centibels;
    } cases[] = {{1.0f, 0}, {0.5f, -602}, {0.25f, -1204}, {0.0f, -10000}, {-1.0f, -10000}, {2.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(movieVolumeToCentibels(c.volume), c.centibels) << c.volume;

    pack({{"tone.usm", movieClipBytes(testsupport::toneClip())}});
    ASSERT_TRUE(player_.Open("tone.usm", binder_.get()));
    player_.SetVolume(0.5f);
    EXPECT_EQ(player_.volume(), -602);
    // A gain worked back from -602 is 10^(-602 / 2000), about 0.50003, so the tolerance also
    // covers one that went through the rounded value.
    EXPECT_NEAR(sound_.gain, 0.5f, 0.001f);
    player_.SetVolume(0.0f);
    // Exact on purpose: -10000 worked back would still give 0.00001, and a volume of 0 has to be
    // full silence.
    EXPECT_EQ(sound_.gain, 0.0f);
}

TEST_F(MoviePlayerTest, TheSoundIsTheClipsTone)
{
    pack({{"tone.usm", movieClipBytes(testsupport::toneClip())}});
    ASSERT_TRUE(player_.Open("tone.usm", binder_.get()));
    playToEnd();
    std::lock_guard lock(sound_.lock);
    EXPECT_EQ(sound_.channels, 1);
    EXPECT_EQ(sound_.sampleRate, 22050);
    // The loop below reads up to index 33074, so at least 33075 samples, one and a half seconds,
    // must be there. It has to be an ASSERT to keep the loop inside the vector.
    ASSERT_GT(sound_.samples.size(), 22050u * 3 / 2);
    // Count rising zero crossings over the middle second: 440 of them.
    int crossings = 0;
    // Starting half a second in skips the beginning of the sound and keeps i - 1 valid. A tone
    // crosses upwards once a cycle, so one second of samples counts its frequency.
    for (std::size_t i = 22050 / 2; i < 22050 / 2 + 22050; ++i)
        crossings += sound_.samples[i - 1] < 0 && sound_.samples[i] >= 0;
    EXPECT_NEAR(crossings, 440, 3);
}

TEST_F(MoviePlayerTest, BrokenAndMissingMoviesEndCleanly)
{
    std::vector<std::uint8_t> clip = movieClipBytes(testsupport::toneClip());
    std::vector<std::uint8_t> cut(clip.begin(), clip.begin() + static_cast<std::ptrdiff_t>(clip.size() / 2));
    std::vector<std::uint8_t> damaged = clip;
    // The first 4096 bytes stay whole and every 97th byte after them is changed, so the damage is
    // spread over the rest of the file.
    for (std::size_t i = 4096; i < damaged.size(); i += 97)
        damaged[i] ^= 0x5A;
    platform::MovieClipPlan foreign = testsupport::toneClip();
    foreign.video = platform::MovieClipVideoCodec::Mpeg4;
    pack({{"cut.usm", cut},
          {"damaged.usm", damaged},
          {"garbage.usm", testsupport::patternedBytes(20000, 9)},
          {"foreign.usm", movieClipBytes(foreign)}});

    EXPECT_FALSE(player_.Open("missing.usm", binder_.get()));
    EXPECT_EQ(player_.GetState(), 0);
    EXPECT_FALSE(player_.Open("garbage.usm", binder_.get()));
    EXPECT_FALSE(player_.Open("foreign.usm", binder_.get())) << "only the movies' codecs are decoded";
    EXPECT_EQ(player_.GetState(), 0);
    for (const char* name : {"cut.usm", "damaged.usm"}) {
        // Whether these two open is left undecided. If one does, it must end in under 200 steps,
        // about 3.3 s of movie time, and not run on to the limit.
        if (player_.Open(name, binder_.get())) {
            EXPECT_LT(playToEnd(), 200) << name;
        }
        EXPECT_EQ(player_.GetState(), 0) << name;
        // Lets the player clear away the ended movie before the next name is opened.
        player_.Update();
    }
}

TEST_F(MoviePlayerTest, APlainFileOutsideTheArchivesPlays)
{
    // The archive is not read here, but pack() also installs the clock and the sink factory, which
    // the player still needs.
    pack({{"unused.usm", {1, 2, 3}}});
    const auto path = folder_ / "plain.asf";
    platform::MovieClipPlan plan = testsupport::redBlueClip();
    plan.frames = 3;
    ASSERT_TRUE(testsupport::writeFile(path, movieClipBytes(plan)));
    // With no binder the name is taken as a path on disk.
    ASSERT_TRUE(player_.Open(path.string().c_str(), nullptr));
    playToEnd();
    EXPECT_EQ(player_.GetState(), 0);
    EXPECT_FALSE(player_.Open((folder_ / "absent.asf").string().c_str(), nullptr));
}

} // namespace
