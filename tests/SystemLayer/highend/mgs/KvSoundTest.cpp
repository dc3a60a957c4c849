// Sound links (through a fake sound layer) and the camera shake.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "KvFixture.h"
#include "SystemLayer/core/math/MgsRandom.h"

#include <cmath>

using namespace testsupport;

namespace {

// Handles are small records; the fake plays until told to stop.
struct FakeSound {
    // A new handle is playing at volume 1.0, so a volume other than 1.0 shows that the code under
    // test has set it.
    struct Handle {
        bool playing = true;
        float volume = 1.0f;
        std::intptr_t sheet = 0;
        std::int32_t cue = -1;
    };
    // The fake owns these records and frees them only in its destructor. A test can therefore
    // still read the volume of a sound that has ended or been stopped.
    std::vector<Handle*> handles;
    // One entry per play call. Plays that return no handle are entered with volume -1.0 to set
    // them apart from the others.
    std::vector<std::pair<std::int32_t, float>> played; // cue, volume
    // Given as the sheet to a handle made by the play service; it stays 0 unless a test changes
    // it.
    std::intptr_t nextSheet = 0;

    ~FakeSound()
    {
        for (Handle* h : handles)
            delete h;
    }
    Handle* make(std::intptr_t sheet, std::int32_t cue)
    {
        handles.push_back(new Handle{true, 1.0f, sheet, cue});
        return handles.back();
    }
};
// The service table holds plain function pointers made from lambdas without captures, so the
// lambdas reach the running test's fake through this global. It must be set before a service is
// called.
FakeSound* g_fake = nullptr;

FakeSound::Handle* handleOf(KvSoundHandle h) { return static_cast<FakeSound::Handle*>(h); }

// The entries are matched to the members of KvSoundServices by position, so the nulls must stay to
// keep the later functions in their places. The last two results, 0.8 and 0.6, are the effect and
// voice volumes that the sound command test expects to see.
const KvSoundServices kFakeServices = {
    [](std::int32_t, std::int32_t cue, float volume) -> KvSoundHandle {
        // The volume passed in is noted here, while the handle itself starts at 1.0. This keeps
        // the volume at play time apart from one set afterwards.
        g_fake->played.push_back({cue, volume});
        return g_fake->make(g_fake->nextSheet, cue);
    },
    [](std::int32_t, std::int32_t cue) { g_fake->played.push_back({cue, -1.0f}); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](KvSoundHandle h) { return handleOf(h)->playing; },
    [](KvSoundHandle h) { handleOf(h)->playing = false; },
    [](KvSoundHandle h, float volume, bool) -> std::int32_t {
        handleOf(h)->volume = volume;
        return 1;
    },
    [](KvSoundHandle h) { return handleOf(h)->volume; },
    [](KvSoundHandle h) { return handleOf(h)->cue; },
    [](KvSoundHandle h) { return handleOf(h)->sheet; },
    [] { return 0.8f; },
    [] { return 0.6f; },
};

class KvSoundTest : public KvTest {
protected:
    void SetUp() override
    {
        KvTest::SetUp();
        // The pointer is set before the table is installed, because the lambdas dereference it
        // without a check.
        g_fake = &fake_;
        kvSetSoundServices(&kFakeServices);
    }
    FakeSound fake_;
};

TEST_F(KvSoundTest, CopiesOfOneCuePlayingTogetherAreTurnedDown)
{
    const int object = jsAllocObject(1, nullptr);
    std::vector<FakeSound::Handle*> same;
    for (int i = 0; i < 3; ++i) {
        // Sheet 0x55 and cue 9 are the same for the three sounds, which makes them copies of one
        // another.
        same.push_back(fake_.make(0x55, 9));
        EXPECT_EQ(kvSoundLink(kKvSoundEffect, object, 1, same.back()), 0);
    }
    FakeSound::Handle* other = fake_.make(0x55, 10);
    kvSoundLink(kKvSoundEffect, object, 1, other);
    kvSoundUpdate();
    for (FakeSound::Handle* h : same)
        EXPECT_NEAR(h->volume, 0.4333f, 1e-4f);
    // Cue 10 shares the sheet but not the cue, so it is not counted with the copies and keeps its
    // full volume.
    EXPECT_EQ(other->volume, 1.0f);
    // The groups are rebuilt from new links only.
    kvSoundUpdate();
    // Turning the copies down again by the same factor would give about 0.188, so an unchanged
    // 0.4333 shows that the second update left them alone.
    EXPECT_NEAR(same[0]->volume, 0.4333f, 1e-4f);
}

TEST_F(KvSoundTest, FinishedSoundsLoseTheirLinksAndLaterVolumeChangesDoNothing)
{
    const int object = jsAllocObject(1, nullptr);
    FakeSound::Handle* h = fake_.make(0, -1);
    kvSoundLink(kKvSoundEffect, object, 1, h);
    kvSoundSetVolume(h, 0.5f, false);
    EXPECT_EQ(h->volume, 0.5f);
    EXPECT_EQ(kvSoundFindLink(h)->volume, 0.5f);
    // Clearing the field directly imitates a sound that ran out by itself, without a stop call.
    h->playing = false;
    kvSoundUpdate();
    EXPECT_EQ(kvSoundFindLink(h), nullptr);
    // The value differs from 0.5 so that a change reaching the unlinked handle would show in the
    // next check.
    kvSoundSetVolume(h, 0.2f, false);
    EXPECT_EQ(h->volume, 0.5f);
}

TEST_F(KvSoundTest, StopsReachTheSoundsOfAControlOrAnOwnerWithAMatchingKind)
{
    KvControl control;
    kvControlReset(&control);
    const int onControl = jsAllocObject(1, &control);
    // This object has no control, so a stop through the control must pass over its sound, although
    // that sound is of the same kind as the one being stopped.
    const int elsewhere = jsAllocObject(2, nullptr);
    FakeSound::Handle* effect = fake_.make(0, -1);
    FakeSound::Handle* voice = fake_.make(0, -1);
    FakeSound::Handle* other = fake_.make(0, -1);
    kvSoundLink(kKvSoundEffect, onControl, 1, effect);
    kvSoundLink(kKvSoundVoice, onControl, 1, voice);
    kvSoundLink(kKvSoundEffect, elsewhere, 2, other);

    kvSoundStopControl(&control, 0);
    EXPECT_TRUE(effect->playing) << "a mask of 0 stops nothing";
    kvSoundStopControl(&control, kKvSoundEffect);
    EXPECT_FALSE(effect->playing);
    EXPECT_TRUE(voice->playing);
    EXPECT_TRUE(other->playing);
    // The stop goes by the owner given when linking: 2 for this sound, 1 for the voice, which
    // plays on.
    kvSoundStopOwner(2, 7);
    EXPECT_FALSE(other->playing);
    EXPECT_TRUE(voice->playing);
}

TEST_F(KvSoundTest, TheSoundCommandPlaysResourceCuesAndLinksThem)
{
    KvdWriter w;
    // In these commands the first word chooses a resource cue (3) or a system effect (0), and the
    // second is the resource index or the effect number. For a resource cue the third word's 2
    // makes the link positional, and the fourth is the volume set on the handle.
    KvdRecord& r = w.record("r");
    r.flags = kvdStart;
    r.commands.push_back(kvdCommand(0, 10, {3, 0, 2, KvdWord::f(0.25f)})); // effect cue 4120, positional
    r.commands.push_back(kvdCommand(0, 10, {3, 1, 0, KvdWord::f(0)}));     // a voice cue: off
    r.commands.push_back(kvdCommand(0, 10, {3, 2, 0, KvdWord::f(0)}));     // unbound: silent
    r.commands.push_back(kvdCommand(0, 10, {0, 17, 0, KvdWord::f(0)}));    // a system effect
    // The resource's name, read as a number, is the cue that gets played.
    w.resources.push_back({"4120", "se.acb", 0, 0});
    w.resources.push_back({"711001", "voice.acb", 0, 0});
    w.resources.push_back({"5000", "none.acb", 0, 0});
    KvFile* file = load(w);
    // The address of a local variable is enough to make a resource count as bound. Resource 2 is
    // left without one, which keeps the third command silent.
    int marker = 1;
    kvFileBindResource(file, 0, &marker);
    kvFileBindResource(file, 1, &marker);
    int o = start(file);
    frame();
    ASSERT_EQ(fake_.played.size(), 2u);
    // The cue is started at the effect volume 0.8; the command's own 0.25 arrives afterwards
    // through the volume service, as the handle shows below.
    EXPECT_EQ(fake_.played[0], (std::pair<std::int32_t, float>{4120, 0.8f}));
    EXPECT_EQ(fake_.played[1], (std::pair<std::int32_t, float>{17, -1.0f}));
    KvSoundLink* link = kvSoundFindLink(fake_.handles[0]);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->object, o);
    EXPECT_EQ(link->owner, 7);
    EXPECT_EQ(link->kind, kKvSoundEffect | kKvSoundPositional);
    EXPECT_EQ(fake_.handles[0]->volume, 0.25f);

    kvSetVoiceCuesEnabled(true);
    jsReleaseObject(o);
    start(file);
    frame();
    // The second run adds three plays to the first two: the effect at index 2, the voice cue at 3
    // and the system effect at 4.
    ASSERT_EQ(fake_.played.size(), 5u);
    EXPECT_EQ(fake_.played[3], (std::pair<std::int32_t, float>{711001, 0.6f})) << "voice cues at the voice volume";
}

// ---- camera shake -----------------------------------------------------------------------

TEST_F(KvTest, AShakeWithFadeOutEndsItsTimeThenFadesToStillnessOverSixtyFrames)
{
    const float speeds[3] = {0.1f, 0.1f, 0.1f}, amplitudes[3] = {4, 4, 4};
    // The last argument, -1, ties the shake to no object, so it is its time that ends it.
    kvShakeStart(kKvShakeFadeOut, 30.0f, speeds, amplitudes, 0, 0, -1);
    frame(30);
    EXPECT_EQ(kvShakeGet().amplitude[0], 4.0f);
    EXPECT_TRUE(kvShakeGet().flags & kKvShakeActive);
    frame(1); // the fade starts
    EXPECT_EQ(kvShakeGet().total, 60.0f);
    // The fade is linear over its 60 frames: halfway through, the amplitude 4 is down to 2.
    frame(30);
    EXPECT_NEAR(kvShakeGet().amplitude[0], 2.0f, 1e-4f);
    frame(30);
    EXPECT_NEAR(kvShakeGet().amplitude[0], 0.0f, 1e-5f);
    float offset[3];
    EXPECT_EQ(kvShakeOffset(0, offset), 0);
    frame(1);
    EXPECT_EQ(kvShakeGet().flags, 0u);
}

TEST_F(KvTest, AShakeStartedByAnObjectEndsInTheFrameAfterItsRelease)
{
    const int o = jsAllocObject(1, nullptr);
    const float speeds[3] = {0.2f, 0.3f, 0.4f}, amplitudes[3] = {1, 2, 0.5f};
    // A time of 0 sets no end: the shake is still running after three frames and stops only
    // because its object goes.
    kvShakeStart(0, 0.0f, speeds, amplitudes, 0, 0, o);
    frame(3);
    float offset[3];
    EXPECT_EQ(kvShakeOffset(0, offset), 1);
    // Three frames at speed 0.3 give a phase of 3 × 0.3 × 1.570795, about 1.414, whose sine is
    // about 0.988.
    EXPECT_NEAR(offset[1], std::sin(3 * 0.3f * 1.570795f) * 1.0f, 1e-5f);
    EXPECT_EQ(kvShakeOffset(2, offset), 1);
    EXPECT_EQ(offset[0], 0.5f) << "amplitude 2 clamped into x";
    jsReleaseObject(o);
    // The release itself leaves the shake running; the next frame notices that the object is gone.
    EXPECT_TRUE(kvShakeGet().flags & kKvShakeActive);
    frame();
    EXPECT_EQ(kvShakeGet().flags, 0u);
    EXPECT_EQ(kvShakeOffset(1, offset), 0);
}

TEST_F(KvTest, RandomShakeFactorsComeFromTheirBoundsAndRenewWhenAPhaseWraps)
{
    // The first three draws go to the three starting factors and the fourth to the renewal of x. A
    // draw of 0 gives the bound 5.0 and 32767 gives 3.0.
    const int draws[] = {0, 32767, 0, 32767};
    mgsRandTestQueue(draws, 4);
    // One frame moves x's phase by 2.1 × 1.570795, about 3.30, just over pi. The other two speeds
    // are 0, so their phases cannot wrap and use up a draw.
    const float speeds[3] = {2.1f, 0, 0}, amplitudes[3] = {1, 1, 1};
    kvShakeStart(kKvShakeRandomFactors, 0.0f, speeds, amplitudes, 3.0f, 5.0f, -1);
    EXPECT_EQ(kvShakeGet().factor[0], 5.0f); // r = 0 takes the second bound
    EXPECT_EQ(kvShakeGet().factor[1], 3.0f);
    frame(1); // x's phase passes pi
    EXPECT_EQ(kvShakeGet().factor[0], 3.0f);
    // The queue belongs to the shared generator, so it is cleared before another test draws from
    // it.
    mgsRandTestReset();
}

} // namespace
