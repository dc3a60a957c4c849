// The card layer's autosave in the real frame loop of the booted game, over
// the real save service: it waits while another request holds the memory
// card, shows the save indicator while it writes, and after a failed write
// shows the failure text and reports the failure once the player answers.
#include "BootedGame.h"

#include <cstring>

#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/CardDataBaseWriter.h"
#include "support/StorageFaults.h"

using namespace bootedgame;

namespace {

bool indicatorOn()
{
    const PartShiftEffectWork* effect = partShiftEffectGetWork();
    return effect != nullptr && (effect->flags & kPartShiftFlagIndicator) != 0;
}

class MemoryCardFrame : public BootedGameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        ASSERT_NE(mcGetWork(), nullptr) << "the boot makes the memory card's work";
        // The card layer's system texts, as their load would leave them.
        std::vector<std::uint8_t> file = stringTable({{kMcTextSaveFailed, "The save failed."}});
        auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(file.size(), "test strings"));
        ASSERT_NE(image, nullptr);
        std::memcpy(image, file.data(), file.size());
        ASSERT_TRUE(dbInstallStringImage(kDbStrSystem, image, file.size()));
        std::filesystem::remove(storage() / "CardSystemData_0000.sav");
        frames(2); // every key up
    }
    void TearDown() override
    {
        platform::remoteStorageSetFaultHook(nullptr);
        frames(3);
        EXPECT_EQ(VxMessageBoxGetWork(), nullptr) << "a box outlived its test";
        EXPECT_EQ(mcGetWork()->service, nullptr) << "a request outlived its test";
    }
    static std::filesystem::path storage() { return game().dir / "storage"; }

    // Frames with one autosave step each until it answers; the answer, or -1.
    static int autosaveUntilAnswered(int* frameCount = nullptr)
    {
        int answer = 0;
        int count = 0;
        bool answered = framesUntil([&] {
            ++count;
            answer = mcAutoSaveSystemData();
            return answer != kMcBusy;
        });
        if (frameCount != nullptr)
            *frameCount = count;
        return answered ? answer : -1;
    }
};

} // namespace

TEST_F(MemoryCardFrame, AutosaveWaitsForABusyCardThenSavesUnderTheIndicator)
{
    dbGetSaveDataSystem()->money = 4242;
    ASSERT_TRUE(mcLoadSystemData()) << "another request holds the card";
    for (int i = 0; i < 5; ++i) {
        frame();
        EXPECT_EQ(mcAutoSaveSystemData(), kMcBusy);
    }
    EXPECT_EQ(mcGetWork()->autosaveStep, 1) << "it waits to start";
    EXPECT_FALSE(indicatorOn());

    // The load ends (nothing to load), and the autosave starts on its next step.
    ASSERT_TRUE(framesUntil([] { return mcPollResult() != kMcBusy; }));
    dbGetSaveDataSystem()->money = 4242;
    EXPECT_EQ(mcAutoSaveSystemData(), kMcBusy);
    EXPECT_EQ(mcGetWork()->autosaveStep, 2);
    EXPECT_TRUE(indicatorOn()) << "on while the save runs";
    EXPECT_EQ(autosaveUntilAnswered(), kMcDone);
    EXPECT_FALSE(indicatorOn());
    EXPECT_EQ(mcGetWork()->autosaveStep, 0);
    EXPECT_TRUE(std::filesystem::exists(storage() / "CardSystemData_0000.sav"));

    // It saved what the area held: a load brings it back.
    dbGetSaveDataSystem()->money = 0;
    ASSERT_TRUE(mcLoadSystemData());
    int loaded = kMcBusy;
    ASSERT_TRUE(framesUntil([&] { return (loaded = mcPollResult()) != kMcBusy; }));
    EXPECT_EQ(loaded, kMcDone);
    EXPECT_EQ(dbGetSaveDataSystem()->money, 4242);
}

TEST_F(MemoryCardFrame, AFailedAutosaveShowsItsTextAndReportsTheFailureOnOk)
{
    testsupport::StorageStepCounter::arm(0, false); // the first write fails
    int answer = kMcBusy;
    ASSERT_TRUE(framesUntil([&] {
        answer = mcAutoSaveSystemData();
        return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0;
    }));
    platform::remoteStorageSetFaultHook(nullptr);
    EXPECT_EQ(answer, kMcBusy) << "the box waits for the player";
    EXPECT_FALSE(indicatorOn());
    EXPECT_STREQ(VxMessageBoxGetWork()->message, "The save failed.");
    EXPECT_NE(mcGetWork()->resultValue, 0) << "the service's value is kept";
    for (int i = 0; i < 10; ++i) {
        frame();
        EXPECT_EQ(mcAutoSaveSystemData(), kMcBusy);
    }

    platform::injectKey(kUsageReturn, true);
    frame();
    platform::injectKey(kUsageReturn, false);
    EXPECT_EQ(autosaveUntilAnswered(), kMcFailed);
    EXPECT_EQ(VxMessageBoxResult(), kVxMessageBoxYes);
    EXPECT_EQ(mcGetWork()->autosaveStep, 0);
    EXPECT_FALSE(std::filesystem::exists(storage() / "CardSystemData_0000.sav"));

    // The next autosave starts afresh and succeeds.
    EXPECT_EQ(autosaveUntilAnswered(), kMcDone);
}

TEST_F(MemoryCardFrame, AnAutosaveThatCannotStartIsReportedNotRetriedForEver)
{
    dbCoreRelease(); // no save areas: the save is refused, not busy
    ASSERT_TRUE(framesUntil([] {
        EXPECT_EQ(mcAutoSaveSystemData(), kMcBusy);
        return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0;
    }));
    EXPECT_EQ(mcGetWork()->autosaveStep, 2) << "past the start";
    EXPECT_FALSE(indicatorOn());
    frame(); // input counts once the box has opened
    platform::injectKey(kUsageReturn, true);
    frame();
    platform::injectKey(kUsageReturn, false);
    EXPECT_EQ(autosaveUntilAnswered(), kMcFailed);
    EXPECT_EQ(mcGetWork()->autosaveStep, 0);
    ASSERT_TRUE(dbCreateCore());
    dbCoreSetup();
}
