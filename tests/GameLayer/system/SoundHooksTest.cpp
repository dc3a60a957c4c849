// The sound helpers read the player's options from the progress record and
// the ghost mark of the current support character.
#include <gtest/gtest.h>

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/SoundHooks.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/sound/SoundHelpers.h"

TEST(SoundHooks, TheHelpersReadTheProgressOptions)
{
    // Options are global, so the defaults below hold only after this reset.
    progReset();
    gameInstallSoundHooks();
    // The defaults: BGM 60, SE 60, voice 80, English voices.
    EXPECT_FLOAT_EQ(sndGetBgmVolume(), 0.6f);
    EXPECT_FLOAT_EQ(sndGetSeVolume(), 0.6f);
    EXPECT_FLOAT_EQ(sndGetVoiceVolume(), 0.8f);
    EXPECT_FALSE(sndIsJapaneseVoice());
    // Volumes are stored as whole percentages and read back as fractions: 35 becomes 0.35. Option
    // 2 is BGM, 3 is SE, 1 is voice and 0 picks the voice language.
    progSetOption(2, 35);
    progSetOption(3, 100);
    progSetOption(1, 0);
    progSetOption(0, 1);
    EXPECT_FLOAT_EQ(sndGetBgmVolume(), 0.35f);
    EXPECT_FLOAT_EQ(sndGetSeVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sndGetVoiceVolume(), 0.0f);
    EXPECT_TRUE(sndIsJapaneseVoice());
    // The language flag is checked after this refresh, which brings it into line with option 0.
    sndRefreshLanguageFlag();
    EXPECT_EQ(sndGetLanguageFlag(), 1);
    // Hooks, sound state and options outlive the test, so all three are put back.
    sndSetGameHooks(nullptr);
    sndResetState();
    progReset();
}

TEST(SoundHooks, TheGhostIsTheCurrentSupportsOwnMark)
{
    chrInitPlayer();
    chrInitSupports();
    gameInstallSoundHooks();
    chrSetCurrentSupport(2);
    EXPECT_FALSE(sndGetGameHooks().currentSupportIsGhost());
    chrGetSupport(2)->SetupAsGhost(0);
    EXPECT_TRUE(sndGetGameHooks().currentSupportIsGhost());
    // Support 2 keeps its mark; the answer changes because the hook asks the support that is
    // current at the time of the call.
    chrSetCurrentSupport(0);
    EXPECT_FALSE(sndGetGameHooks().currentSupportIsGhost());
    sndSetGameHooks(nullptr);
    // With the game's hooks removed the call can still be made and answers false.
    EXPECT_FALSE(sndGetGameHooks().currentSupportIsGhost());
    chrInitSupports();
}

TEST(SoundHooks, AHeardBgmIsMarkedInTheSystemSave)
{
    // Drops a core that an earlier test may have left, so the flags start from a new one.
    dbCoreRelease();
    ASSERT_TRUE(dbCreateCore());
    dbCoreSetup();
    gameInstallSoundHooks();
    EXPECT_FALSE(dbGetSoundFlag(12));
    sndGetGameHooks().setSoundFlag(12);
    EXPECT_TRUE(dbGetSoundFlag(12));
    // The neighbouring flag shows that just the one bit asked for was set.
    EXPECT_FALSE(dbGetSoundFlag(11));
    sndSetGameHooks(nullptr);
    dbCoreRelease();
}
