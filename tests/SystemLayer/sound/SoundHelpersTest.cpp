// The game's sound helpers on the multimedia layer: BGM, jingles, system
// effects, voices by chance, speaker and use place, cue sheets by language,
// the volumes, and the three master-table sub-files.
#include <gtest/gtest.h>

#include "MultimediaFixture.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/sound/MsaAtomEx.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "support/ByteWriter.h"

#include <cstring>

namespace {

using namespace soundtest;
using testsupport::ByteWriter;

// What the tests pretend the running game would answer: the hooks below read it, and the tests
// change its fields. Volumes are percentages, so 30 reaches the sound layer as 0.3.
struct GameSide {
    int japanese = 1;
    std::uint8_t bgm = 100;
    std::uint8_t se = 100;
    std::uint8_t voice = 100;
    // Grows by one entry per setSoundFlag call, so a test can check how often the flag was set as
    // well as which number it got.
    std::vector<int> soundFlags;
    // 0 means the character has no voice bank; otherwise the bank is this plus 15, so 5 gives bank
    // 20.
    std::uint16_t voiceField = 0;
    // Here 0 is a real speaker: the bank is this plus 12, so 0 gives bank 12 and 4 gives 16.
    std::uint16_t speakerField = 0;
    bool ghost = false;
    // The channel the next table voice goes to; -1 stands for no channel free.
    int freeChannel = 0;
};
// Global because the hook lambdas capture nothing and can reach their answers only this way.
GameSide g_game;

// The hooks read g_game when they are called, so a test can change a field between two sound calls
// without installing the hooks again.
SndGameHooks gameHooks()
{
    SndGameHooks hooks;
    hooks.japaneseVoices = [] { return g_game.japanese; };
    hooks.bgmVolume = [] { return g_game.bgm; };
    hooks.seVolume = [] { return g_game.se; };
    hooks.voiceVolume = [] { return g_game.voice; };
    hooks.setSoundFlag = [](int n) { g_game.soundFlags.push_back(n); };
    // The argument is ignored here and in the next hook: whichever record is asked for, the answer
    // is the same field.
    hooks.statusVoiceField = [](int) { return g_game.voiceField; };
    hooks.supportSpeakerField = [](int) { return g_game.speakerField; };
    hooks.currentSupportIsGhost = [] { return g_game.ghost; };
    hooks.findFreeVoiceChannel = [] { return g_game.freeChannel; };
    return hooks;
}

class SoundHelpersTest : public MultimediaTest {
protected:
    void SetUp() override
    {
        MultimediaTest::SetUp();
        // Must come before the language refresh, or the refresh would still see the answer a
        // previous test's english() left behind.
        g_game = GameSide{};
        SndGameHooks hooks = gameHooks();
        sndSetGameHooks(&hooks);
        sndRefreshLanguageFlag();
        ASSERT_TRUE(gameSoundCoreInit());
    }
    void TearDown() override
    {
        // Reverse of SetUp: the core runs on top of the layer the base fixture starts, so it goes
        // first. The reset keeps draws a test queued but did not use from reaching the next one.
        gameSoundCoreRelease();
        mgsRandTestReset();
        MultimediaTest::TearDown();
    }

    static void english()
    {
        // Both steps are needed: the first changes only the hook's answer, the second makes the
        // helpers take it over.
        g_game.japanese = 0;
        sndRefreshLanguageFlag();
    }

    // Loads sheet n with the current language and waits for it.
    static void loadSheet(int n)
    {
        sndLoadCueSheet(n);
        // Already true once the load has been asked for, while mmIsAcbLoaded turns true only after
        // some pumped frames, hence the two checks. A failing ASSERT leaves only this helper; the
        // calling test runs on.
        ASSERT_TRUE(sndIsCueSheetLoaded(n)) << n;
        ASSERT_TRUE(pumpUntil([n] { return mmIsAcbLoaded(n); })) << n;
    }

    // Gives an empty string instead of null when the slot has no handle or no data, so a string
    // comparison fails with a readable message. It does not look at inUse.
    static const char* voicePath(int slot)
    {
        mmHandle* handle = mmGetHandle(MmKind::Voice, slot);
        return handle != nullptr && handle->data != nullptr ? static_cast<const char*>(handle->data) : "";
    }

    // The first effect handle in use with this bank and cue, or nullptr, which the tests take as
    // "was not played" or "has ended".
    static mmHandle* effectOf(int bank, int cue)
    {
        for (int i = 0; i < kMmEffectHandles; ++i) {
            mmHandle* handle = mmGetHandle(MmKind::Effect, i);
            if (handle->inUse && handle->bank == bank && handle->cue == cue)
                return handle;
        }
        return nullptr;
    }

    // Queues raw random draws (mgsRandInt(a, b) = a + draw % (b - a + 1)).
    static void draws(std::initializer_list<int> values)
    {
        std::vector<int> list(values);
        mgsRandTestQueue(list.data(), list.size());
    }
};

TEST_F(SoundHelpersTest, BgmByNumberStartsOnceAndOutOfRangeFadesOut)
{
    start();
    EXPECT_TRUE(gamePlayBGM(5));
    // The number already playing is accepted again but starts nothing: still one handle, and the
    // sound flag was set once.
    EXPECT_TRUE(gamePlayBGM(5));
    EXPECT_EQ(handlesInUse(MmKind::Bgm), 1);
    EXPECT_EQ(g_game.soundFlags, std::vector<int>{5});
    EXPECT_EQ(gameCurrentBGM(), 5u);
    mmHandle* bgm = mmGetHandle(MmKind::Bgm, 0);
    EXPECT_STREQ(static_cast<const char*>(bgm->data), "/BGM/MD05.hca");
    ASSERT_TRUE(updateUntil([&] { return bgm->state == kMmPlaying; }));

    // Out of range still returns true; it acts as a stop with fade and sets the current number to
    // 0.
    EXPECT_TRUE(gamePlayBGM(43));
    EXPECT_EQ(bgm->state, kMmFadingOut);
    EXPECT_EQ(gameCurrentBGM(), 0u);

    // The helpers remember the number to resume it.
    sndPlayBgm(7);
    EXPECT_TRUE(sndIsBgmPlaying());
    sndStopBgm();
    EXPECT_FALSE(sndIsBgmPlaying());
    // mmIsBGMPlaying does not count a handle that is fading out, so the handles in use are checked
    // too; otherwise the resume below could run while the old BGM still holds one.
    ASSERT_TRUE(updateUntil([] { return mmIsBGMPlaying() == 0 && handlesInUse(MmKind::Bgm) == 0; }));
    sndResumeBgm(); // stopped with -1: nothing to resume
    EXPECT_EQ(handlesInUse(MmKind::Bgm), 0);
}

TEST_F(SoundHelpersTest, JinglesPlayOverTheBgmAtItsVolumeAndGiveItBack)
{
    start();
    g_game.bgm = 40;
    EXPECT_FALSE(sndStopJingle());
    EXPECT_FALSE(sndIsJinglePlaying());
    sndPlayJingle(0); // nothing
    EXPECT_EQ(handlesInUse(MmKind::Bgm), 0);
    sndPlayBgm(3);
    sndPlayJingle(2);
    mmHandle* jingle = nullptr;
    // sndPlayJingle hands back no handle, and jingles share the BGM handles, so the jingle is
    // found by its flag.
    for (int i = 0; i < kMmBgmHandles; ++i) {
        if (mmGetHandle(MmKind::Bgm, i)->jingle && mmGetHandle(MmKind::Bgm, i)->inUse)
            jingle = mmGetHandle(MmKind::Bgm, i);
    }
    ASSERT_NE(jingle, nullptr);
    EXPECT_STREQ(static_cast<const char*>(jingle->data), "/JINGLE/0002.hca");
    ASSERT_TRUE(updateUntil([&] { return jingle->state == kMmPlaying; }));
    EXPECT_TRUE(sndIsJinglePlaying());
    EXPECT_TRUE(sndStopJingle());
    // Released at once, with no update in between, unlike a BGM that fades out.
    EXPECT_FALSE(jingle->inUse);
    EXPECT_FALSE(sndStopJingle());
}

TEST_F(SoundHelpersTest, VoicesByChanceBankAndLanguage)
{
    start();
    loadSheet(5);
    loadSheet(12);
    sndPlayVoiceChance(12, 3, 0); // never
    EXPECT_EQ(handlesInUse(MmKind::Effect), 0);
    // The roll lies in 1 to 1000, so a chance of 1000 always plays and a chance of 0 never does.
    sndPlayVoiceChance(5, 3, 1000);
    EXPECT_NE(effectOf(5, 3), nullptr);
    // Frees the handles first, so that the zero counted below can only come from the skipped
    // English request.
    mmStopSE(true);
    update(2);
    english();
    sndPlayVoiceChance(5, 3, 1000); // English voices skip banks 0..10
    EXPECT_EQ(handlesInUse(MmKind::Effect), 0);

    // Chance c plays when 1 + draw % 1000 <= c.
    g_game.japanese = 1;
    g_game.voice = 50;
    draws({500});
    sndPlayCharacterVoice(4, 1, 2, 500); // r = 501
    EXPECT_EQ(handlesInUse(MmKind::Effect), 0);
    // The roll is 1 + 499 = 500, which just meets the chance of 500; the draw before gave 501 and
    // missed by one.
    draws({499});
    sndPlayCharacterVoice(4, 1, 2, 500); // speaker 4's bank is 5
    mmHandle* voice = effectOf(5, 2);
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(voice->current, 0.5f);
    EXPECT_EQ(voiceBankOfSpeaker(11), 2);
    EXPECT_EQ(voiceBankOfSpeaker(3), 4);
}

TEST_F(SoundHelpersTest, CharacterRecordsNameTheVoiceBanks)
{
    start();
    loadSheet(20);
    loadSheet(12);
    g_game.voiceField = 0;
    sndPlayCharacterDataVoice(77, 1, 1000); // no voice bank
    EXPECT_EQ(handlesInUse(MmKind::Effect), 0);
    g_game.voiceField = 5; // bank 20
    // Speaker 77 gets its bank from the status field: 5 + 15 = 20.
    sndPlayCharacterVoice(77, 3, 1, 1000);
    EXPECT_NE(effectOf(20, 1), nullptr);
    g_game.speakerField = 0; // support speaker 0: bank 12
    sndPlayCharacterVoice(11, 2, 4, 1000);
    EXPECT_NE(effectOf(12, 4), nullptr);
    g_game.ghost = true; // the ghost speaks from the speaker's own bank (11: bank 2)
    loadSheet(2);
    sndPlayVoiceKind2(11, 6, 1000);
    EXPECT_NE(effectOf(2, 6), nullptr);
    sndPlayVoiceKind2(11, -1, 1000); // cue -1: nothing
    // The three are the voices started above (banks 20, 12 and 2); cue -1 added none.
    EXPECT_EQ(handlesInUse(MmKind::Effect), 3);
    // Cue sheets by record: status field + 15, support speaker + 12.
    g_game.voiceField = 10;
    sndLoadCharacterCueSheet(1);
    EXPECT_TRUE(sndIsCueSheetLoaded(25));
    g_game.speakerField = 4;
    sndLoadSpeakerCueSheet(1);
    EXPECT_TRUE(sndIsCueSheetLoaded(16));
}

TEST_F(SoundHelpersTest, UsePlacePicksPlayByVoiceNumberOnAFreeChannel)
{
    start();
    ByteWriter places;
    // One 16-byte record: a 4-byte voice number, a 2-byte place and ten flag bytes, one per
    // speaker row.
    auto record = [&places](std::int32_t voice, std::int16_t place, int speakerRow) {
        places.s32(voice).u16(static_cast<std::uint16_t>(place));
        for (int s = 0; s < 10; ++s)
            places.u8(s == speakerRow ? 1 : 0);
    };
    // The speaker's 10000s are added to the number: 30000 + 9012 = 39012, which the English path
    // then lowers by 3000.
    record(9012, 10, 2); // speaker 3
    record(1, 11, 0);    // speaker 11 (row 0)
    ASSERT_TRUE(voiceUsePlaceLoad(places.bytes().data(), places.size()));
    ByteWriter lists;
    // Shared lists hold the full voice number, with no speaker part to add, followed by the list's
    // number.
    lists.s32(10007).s32(1);
    ASSERT_TRUE(voiceSpeakerListLoad(lists.bytes().data(), lists.size()));

    english();
    g_game.freeChannel = 2;
    voiceUsePlacePick(3, 10);
    EXPECT_STREQ(voicePath(2), "/VOICE/EN/036012.hca"); // 39012 - 3000
    // Set without a language refresh, yet the next path has no EN folder: the pick follows the
    // hook's current answer.
    g_game.japanese = 1;
    g_game.freeChannel = 3;
    voiceUsePlacePick(11, 11);
    EXPECT_STREQ(voicePath(3), "/VOICE/010001.hca");
    ASSERT_TRUE(updateUntil([] { return mmIsVOICEPlaying(2) == 0; })) << "the last table voice was stopped";

    // Place 58 without voices plays from shared list 1; other places play nothing.
    g_game.freeChannel = 4;
    voiceUsePlacePick(5, 57);
    EXPECT_EQ(mmIsVOICEPlaying(4), 0);
    voiceUsePlacePick(5, 58);
    EXPECT_STREQ(voicePath(4), "/VOICE/010007.hca");
    // No channel free, speakers and places outside the table: nothing.
    g_game.freeChannel = -1;
    voiceUsePlacePick(3, 10);
    // A channel is free again, so the silence below comes from the speaker (0 and 12) and place
    // (-1 and 85) being outside the table.
    g_game.freeChannel = 5;
    voiceUsePlacePick(12, 10);
    voiceUsePlacePick(0, 10);
    voiceUsePlacePick(3, -1);
    voiceUsePlacePick(3, 85);
    EXPECT_EQ(mmIsVOICEPlaying(5), 0);
}

TEST_F(SoundHelpersTest, CueSheetsLoadByLanguageAndTheEffectSheetStays)
{
    // The fixture leaves slot 1 empty, so the effect sheet is loaded through the helpers, which
    // then count it as theirs.
    start(false);
    sndLoadCueSheet(130); // no name
    EXPECT_FALSE(sndIsCueSheetLoaded(130));
    sndLoadCueSheet(0);
    EXPECT_FALSE(sndIsCueSheetLoaded(0));
    loadSheet(1);
    loadSheet(2);
    EXPECT_STREQ(sndCueSheetName(2), "/vorlanth/sound/se/VOICE_PC01.acb");
    mmHandle* japanese = mmPlaySE(2, 0, 1.0f);
    ASSERT_NE(japanese, nullptr);
    // Copied out now, because the reload below replaces the sheet this handle plays from.
    std::vector<std::uint8_t> japaneseDigest(getWorkStep(japanese)->digest, getWorkStep(japanese)->digest + 16);

    english();
    EXPECT_STREQ(sndCueSheetName(2), "/vorlanth/sound/se/EN/VOICE_PC01.acb");
    EXPECT_STREQ(sndCueSheetName(11), "/vorlanth/sound/se/VOICE_PC10.acb"); // no English sheet
    sndReloadCueSheets();
    ASSERT_TRUE(pumpUntil([] { return mmIsAcbLoaded(1) && mmIsAcbLoaded(2); }));
    mmHandle* reloaded = mmPlaySE(2, 0, 1.0f);
    ASSERT_NE(reloaded, nullptr);
    // Same slot and cue but another digest: the reload really brought in the English sheet.
    EXPECT_NE(std::vector<std::uint8_t>(getWorkStep(reloaded)->digest, getWorkStep(reloaded)->digest + 16),
              japaneseDigest);

    sndUnloadAllCueSheets();
    EXPECT_TRUE(mmIsAcbLoaded(1));
    EXPECT_TRUE(sndIsCueSheetLoaded(1));
    EXPECT_FALSE(mmIsAcbLoaded(2));
    EXPECT_FALSE(sndIsCueSheetLoaded(2));
}

TEST_F(SoundHelpersTest, EffectsSystemEffectsAndVolumes)
{
    start();
    g_game.se = 30;
    g_game.voice = 60;
    EXPECT_FLOAT_EQ(sndGetSeVolume(), 0.3f);
    sndPlaySe(4);
    ASSERT_NE(effectOf(1, 4), nullptr);
    EXPECT_FLOAT_EQ(effectOf(1, 4)->current, 0.3f);
    loadSheet(58);
    sndPlaySeCue(58, 0); // banks 58..60 are spoken: the voice volume
    ASSERT_NE(effectOf(58, 0), nullptr);
    EXPECT_FLOAT_EQ(effectOf(58, 0)->current, 0.6f);
    sndStopSe(4);
    ASSERT_TRUE(updateUntil([] { return effectOf(1, 4) == nullptr; }));

    // A system effect plays by its four-digit name on the effect bank.
    EXPECT_TRUE(gamePlaySystemSE(131));
    // Slot 5 is the effect bank, the one seIndex looks names up in.
    EXPECT_EQ(XactCore::instance()->currentSlot(), 5);
    EXPECT_TRUE(gamePlayVoice(10001, 2));
    EXPECT_STREQ(voicePath(2), "/VOICE/010001.hca");
    EXPECT_EQ(gameIsVoicePlaying(2), 1);

    sndSetBgmVolume(0.25f);
    // These setters take a fraction, not a percentage, and 2.0 is clamped to 1.0.
    sndSetSeVolume(2.0f);
    sndSetVoiceVolume(0.5f);
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Bgm), 0.25f);
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Effect), 1.0f);
    EXPECT_FLOAT_EQ(mmGetMasterVolume(MmKind::Voice), 0.5f);
}

// ---- the master-table sub-files ---------------------------------------------------------

TEST(SoundTables, SubFileSizesFollowTheirRules)
{
    // All zeros and longer than the largest size tried, so the size alone decides each case.
    std::vector<std::uint8_t> bytes(8000, 0);
    struct Case {
        bool (*handler)(const std::uint8_t*, std::size_t);
        std::size_t size;
        bool accepted;
    };
    // Each size must be a non-zero multiple of the record size, up to a limit: 300 scene entries
    // of 2 bytes (600), 260 use-place records of 16 (4160), 63 list records of 8 (504).
    const Case cases[] = {
        {sndLoadSceneBgmTable, 0, false},   {sndLoadSceneBgmTable, 3, false},  {sndLoadSceneBgmTable, 600, true},
        {sndLoadSceneBgmTable, 602, false}, {voiceUsePlaceLoad, 0, false},     {voiceUsePlaceLoad, 15, false},
        {voiceUsePlaceLoad, 16, true},      {voiceUsePlaceLoad, 4160, true},   {voiceUsePlaceLoad, 4176, false},
        {voiceSpeakerListLoad, 0, false},   {voiceSpeakerListLoad, 7, false},  {voiceSpeakerListLoad, 504, true},
        {voiceSpeakerListLoad, 512, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.handler(bytes.data(), c.size), c.accepted) << c.size;
    EXPECT_FALSE(sndLoadSceneBgmTable(nullptr, 2));

    ByteWriter scene;
    scene.u16(12).u16(34).u16(56);
    ASSERT_TRUE(sndLoadSceneBgmTable(scene.bytes().data(), scene.size()));
    EXPECT_EQ(sndGetSceneBgm(2), 56);
    EXPECT_EQ(sndGetSceneBgm(3), 0); // past the count
    EXPECT_EQ(sndGetSceneBgm(-1), 0);
    // A plain TEST has no fixture TearDown, so the state is reset by hand.
    sndResetState();
}

TEST_F(SoundHelpersTest, EntriesHoldSevenVoicesAndRecordsOutsideTheTablesAreSkipped)
{
    start();
    ByteWriter places;
    // Eight voices for one place, one more than an entry holds.
    for (std::int32_t voice = 1; voice <= 8; ++voice) {
        places.s32(voice).u16(20);
        places.u8(1).zeros(9); // speaker 11's row
    }
    for (std::int16_t place : {85, -3}) { // outside 0..84
        places.s32(50).u16(static_cast<std::uint16_t>(place));
        places.u8(1).zeros(9);
    }
    places.s32(0).u16(21).u8(1).zeros(9); // no voice
    // Adding speaker 11's 10000 to the largest 32-bit value would overflow, so the record is
    // skipped.
    places.s32(0x7FFFFFFF).u16(22).u8(1).zeros(9); // past the numbering with its speaker's 10000s
    // Records that are skipped do not fail the load; only the table's size can.
    ASSERT_TRUE(voiceUsePlaceLoad(places.bytes().data(), places.size()));
    ByteWriter lists;
    for (std::int32_t voice = 1; voice <= 8; ++voice)
        lists.s32(20000 + voice).s32(2);
    lists.s32(30001).s32(46); // no such speaker
    ASSERT_TRUE(voiceSpeakerListLoad(lists.bytes().data(), lists.size()));

    // With seven voices a draw of 7 picks the first; an eighth would be picked.
    g_game.freeChannel = 0;
    // 7 % 7 = 0 picks the first voice; had the eighth been kept, 7 % 8 = 7 would pick it.
    draws({7});
    voiceUsePlacePick(11, 20);
    EXPECT_STREQ(voicePath(0), "/VOICE/010001.hca");
    g_game.freeChannel = 1;
    draws({7});
    voiceUsePlacePlayShared(2);
    EXPECT_STREQ(voicePath(1), "/VOICE/020001.hca");
    // A fresh channel, so a voice started by any of the three calls below would show up on it.
    g_game.freeChannel = 2;
    voiceUsePlacePick(11, 21); // its only record had no voice
    voiceUsePlacePick(11, 22);
    voiceUsePlacePlayShared(46);
    EXPECT_EQ(mmIsVOICEPlaying(2), 0);
}

} // namespace
