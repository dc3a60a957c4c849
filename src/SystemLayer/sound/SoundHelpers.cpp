/*
 * Turns the game's sound requests into calls on the multimedia layer and the game sound core,
 * reading options and character records through g_hooks at the moment of each request. Volumes go
 * along with each play call, and character cues pass a chance draw before a bank and cue are
 * played. Voices by use place take another path: a loaded table gives a voice number, the number
 * becomes a file path, and the file plays on a free voice channel. g_state holds the tables, the
 * loaded-sheet flags and the current BGM, so a table must be loaded before its picks can play
 * anything.
 */
#include "SystemLayer/sound/SoundHelpers.h"

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/sound/Multimedia.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// ---- hooks and their defaults ----------------------------------------------------------

std::uint8_t fullVolume() { return 100; }
int japanese() { return 1; }
void noFlag(int) {}
// Serves two hooks with different meanings of 0: for a character it means no voice bank, while for
// a support character it is a valid field and gives bank 12.
std::uint16_t noField(int) { return 0; }
bool notGhost() { return false; }
int firstQuietChannel()
{
    for (int channel = 0; channel < kMmVoiceHandles; ++channel) {
        if (mmIsVOICEPlaying(channel) == 0)
            return channel;
    }
    return -1;
}

// Every field gets a function here, which is why callers can use a hook without a null test. A new
// hook needs a default here and a line in sndSetGameHooks.
SndGameHooks defaultHooks()
{
    SndGameHooks hooks;
    hooks.bgmVolume = fullVolume;
    hooks.seVolume = fullVolume;
    hooks.voiceVolume = fullVolume;
    hooks.japaneseVoices = japanese;
    hooks.setSoundFlag = noFlag;
    hooks.statusVoiceField = noField;
    hooks.supportSpeakerField = noField;
    hooks.currentSupportIsGhost = notGhost;
    hooks.findFreeVoiceChannel = firstQuietChannel;
    return hooks;
}

SndGameHooks g_hooks = defaultHooks();

// ---- state -----------------------------------------------------------------------------

constexpr int kSceneBgmCapacity = 300;
constexpr int kUsePlaceSpeakers = 10;
constexpr int kUsePlaces = 85;
constexpr int kSpeakerLists = 46;
constexpr int kVoicesPerEntry = 7;
constexpr std::size_t kUsePlaceRecord = 16;
constexpr std::size_t kUsePlaceMaxBytes = 4160;
constexpr std::size_t kSpeakerRecord = 8;
constexpr std::size_t kSpeakerMaxBytes = 504;
constexpr int kSharedPlace = 58;
constexpr int kLastNamedSheet = 127;
// Speaker 11 shares bank 2, table row 0 and the 10000s digit with speaker 1.
constexpr int kSpeakerEleven = 11;

// The first count voices are filled and the rest stay 0. voiceUsePlacePick relies on that: an
// empty entry yields voice 0, which means none.
struct VoiceEntry {
    std::int32_t voices[kVoicesPerEntry] = {};
    std::int16_t count = 0;
};

struct HelperState {
    std::uint8_t languageFlag = 0;
    int currentBgm = -1;
    int lastJingle = 0;
    // Indexed by sheet number, which is also the bank number given to the multimedia layer. A flag
    // is set only after a successful install.
    bool sheetLoaded[kSndSheetFlags] = {};
    std::uint16_t sceneBgm[kSceneBgmCapacity] = {};
    int sceneBgmCount = 0;
    // Rows are speaker minus 1, so speaker 10 uses row 9; speaker 11 uses row 0.
    VoiceEntry usePlace[kUsePlaceSpeakers][kUsePlaces];
    VoiceEntry speakerLists[kSpeakerLists];
    int lastVoiceSlot = -1; // the voice channel the tables last played on
};

HelperState g_state;

// The probability is in thousandths: 250 passes on a draw of 250 or less, about one time in four.
bool chance(int perThousand) { return mgsRandInt(1, 1000) <= perThousand; }

void playVoiceCue(int bank, int cue)
{
    // A negative cue means no voice. The cue plays through the effect player, though at the voice
    // volume, so it takes no voice channel and leaves lastVoiceSlot alone.
    if (cue >= 0)
        mmPlaySE(bank, cue, sndGetVoiceVolume());
}

// ---- cue-sheet names -------------------------------------------------------------------

std::string sheetName(int n, bool english)
{
    static const char* kFolder = "/vorlanth/sound/se/";
    char name[64] = {};
    if (english) {
        if (n >= 2 && n <= 10)
            std::snprintf(name, sizeof name, "%sEN/VOICE_PC%02d.acb", kFolder, n - 1);
        else if (n == 19 || n == 20)
            std::snprintf(name, sizeof name, "%sEN/VOICE_VX%02d.acb", kFolder, n - 18);
        else if (n == 28)
            std::snprintf(name, sizeof name, "%sEN/VOICE_DK01.acb", kFolder);
        // Still empty when the sheet has no English name, such as sheet 11; sndCueSheetName then
        // falls back to the Japanese name.
        return name;
    }
    // Each group numbers its files from 1, so sheet 12 is VOICE_DV01 and sheet 29 is SKILL_SE01.
    // Sheets 23 and 24 both give VOICE_SR03, because the number is capped at 3.
    if (n == 1)
        std::snprintf(name, sizeof name, "%sSE.acb", kFolder);
    else if (n >= 2 && n <= 11)
        std::snprintf(name, sizeof name, "%sVOICE_PC%02d.acb", kFolder, n - 1);
    else if (n >= 12 && n <= 15)
        std::snprintf(name, sizeof name, "%sVOICE_DV%02d.acb", kFolder, n - 11);
    else if (n >= 16 && n <= 18)
        std::snprintf(name, sizeof name, "%sVOICE_EN%02d.acb", kFolder, n - 15);
    else if (n >= 19 && n <= 20)
        std::snprintf(name, sizeof name, "%sVOICE_VX%02d.acb", kFolder, n - 18);
    else if (n >= 21 && n <= 24)
        std::snprintf(name, sizeof name, "%sVOICE_SR%02d.acb", kFolder, std::min(n - 20, 3));
    else if (n >= 25 && n <= 27)
        std::snprintf(name, sizeof name, "%sVOICE_TR%02d.acb", kFolder, n - 24);
    else if (n == 28)
        std::snprintf(name, sizeof name, "%sVOICE_DK01.acb", kFolder);
    else if (n >= 29 && n <= kLastNamedSheet)
        std::snprintf(name, sizeof name, "%sSKILL_SE%02d.acb", kFolder, n - 28);
    return name;
}

// ---- voice numbers ---------------------------------------------------------------------

// Plays voice number m on a free channel, after stopping the one the
// tables played on last.
void playVoiceNumber(std::int32_t m)
{
    // Returns before anything is stopped, so a missing voice leaves the previous one playing.
    if (m <= 0)
        return;
    char path[40];
    if (sndIsJapaneseVoice()) {
        std::snprintf(path, sizeof path, "/VOICE/%06d.hca", m);
    } else {
        // English recordings of speakers 2..10 number their 8000s and 9000s
        // from 5000 and 6000.
        const int speaker = m / 10000 % 100;
        // For 38123 the speaker is 3 and the thousands digit 8, so the number becomes 35123 and
        // the path /VOICE/EN/035123.hca. The Japanese path keeps 38123.
        const int thousands = m / 1000 % 10;
        if (speaker >= 2 && speaker <= 10 && (thousands == 8 || thousands == 9))
            m -= 3000;
        std::snprintf(path, sizeof path, "/VOICE/EN/%06d.hca", m);
    }
    // The slot is forgotten at once, so if no channel is found below, the next call has nothing to
    // stop. In that case the old voice is cut and the new one is dropped.
    if (g_state.lastVoiceSlot >= 0) {
        sndStopVoice(g_state.lastVoiceSlot);
        g_state.lastVoiceSlot = -1;
    }
    const int channel = g_hooks.findFreeVoiceChannel();
    if (channel < 0)
        return;
    sndPlayVoiceFile(kArchiveSound, path, channel);
    g_state.lastVoiceSlot = channel;
}

} // namespace

// Called by the game sound core when a BGM starts.
void sndMarkBgmHeard(int n) { g_hooks.setSoundFlag(n); }

const SndGameHooks& sndGetGameHooks() { return g_hooks; }

void sndSetGameHooks(const SndGameHooks* hooks)
{
    // Merging starts from the defaults, not from the hooks in force, so a field left null loses
    // what an earlier call installed. The result is built apart from g_hooks, so passing the
    // address of sndGetGameHooks() also works.
    SndGameHooks merged = defaultHooks();
    if (hooks != nullptr) {
        // Generic because the hook fields have different function types.
        auto take = [](auto& target, auto source) {
            if (source != nullptr)
                target = source;
        };
        take(merged.bgmVolume, hooks->bgmVolume);
        take(merged.seVolume, hooks->seVolume);
        take(merged.voiceVolume, hooks->voiceVolume);
        take(merged.japaneseVoices, hooks->japaneseVoices);
        take(merged.setSoundFlag, hooks->setSoundFlag);
        take(merged.statusVoiceField, hooks->statusVoiceField);
        take(merged.supportSpeakerField, hooks->supportSpeakerField);
        take(merged.currentSupportIsGhost, hooks->currentSupportIsGhost);
        take(merged.findFreeVoiceChannel, hooks->findFreeVoiceChannel);
    }
    g_hooks = merged;
}

// Clears only this bookkeeping: installed hooks stay, and the multimedia layer is not told to stop
// or unload anything.
void sndResetState() { g_state = HelperState{}; }

// ---- language and volumes --------------------------------------------------------------

std::uint8_t sndGetLanguageFlag() { return g_state.languageFlag; }
bool sndIsJapaneseVoice() { return g_hooks.japaneseVoices() != 0; }
// The flag is a snapshot, while sndIsJapaneseVoice asks the hook each time. Some play functions
// refresh it first so that its reader sees the current language.
void sndRefreshLanguageFlag() { g_state.languageFlag = sndIsJapaneseVoice() ? 1 : 0; }

// Option bytes are percentages: 80 becomes 0.8.
float sndGetBgmVolume() { return static_cast<float>(g_hooks.bgmVolume()) / 100.0f; }
float sndGetSeVolume() { return static_cast<float>(g_hooks.seVolume()) / 100.0f; }
float sndGetVoiceVolume() { return static_cast<float>(g_hooks.voiceVolume()) / 100.0f; }
// The setters change the multimedia masters only; the getters above still return the player's
// options.
void sndSetBgmVolume(float volume) { mmSetBGMMasterVolume(volume); }
void sndSetSeVolume(float volume) { mmSetSEMasterVolume(volume); }
void sndSetVoiceVolume(float volume) { mmSetVOICEMasterVolume(volume); }

// ---- effects, BGM, jingles -------------------------------------------------------------

void sndPlaySe(int n) { mmPlaySE(1, n, sndGetSeVolume()); }

void sndPlaySeCue(int bank, int cue)
{
    sndRefreshLanguageFlag();
    // These three banks follow the voice volume instead of the effect volume.
    const bool spoken = bank >= 58 && bank <= 60;
    mmPlaySE(bank, cue, spoken ? sndGetVoiceVolume() : sndGetSeVolume());
}

void sndStopSe(int n) { mmStopSECue(1, n); }

void sndPlayBgm(int n)
{
    gamePlayBGM(n);
    g_state.currentBgm = n;
}

void sndStopBgm()
{
    // BGM number 0 is the stop request to the game sound core.
    gamePlayBGM(0);
    g_state.currentBgm = -1;
}

void sndResumeBgm()
{
    // Restarts the remembered number only when no BGM plays. After sndStopBgm, and so after a
    // jingle too, the number is -1 and nothing resumes.
    if (mmIsBGMPlaying() == 0 && g_state.currentBgm >= 0)
        gamePlayBGM(g_state.currentBgm);
}

// Number 0 does not count as playing here, since it stands for silence.
bool sndIsBgmPlaying() { return g_state.currentBgm > 0 && mmIsBGMPlaying() != 0; }
int sndGetBgmPlayingCount() { return mmIsBGMPlaying(); }
int sndGetCurrentBgm() { return g_state.currentBgm; }

void sndPlayJingle(int n)
{
    if (n <= 0)
        return;
    // The BGM is stopped and its number forgotten before the jingle starts. A number of 0 or less
    // returned above, leaving the BGM untouched.
    sndStopBgm();
    gamePlayJingle(n);
    g_state.lastJingle = n;
}

bool sndIsJinglePlaying() { return gameIsJinglePlaying(); }
bool sndStopJingle() { return gameStopJingle(); }

// ---- voices ----------------------------------------------------------------------------

int voiceBankOfSpeaker(int speaker) { return speaker == kSpeakerEleven ? 2 : speaker + 1; }

void sndPlayVoiceChance(int bank, int cue, int probability)
{
    // With English voices, banks 0 to 10 are silent here; higher banks play in both languages. The
    // test precedes the draw, so no random number is used up.
    if (!sndIsJapaneseVoice() && bank >= 0 && bank <= 10)
        return;
    if (chance(probability))
        playVoiceCue(bank, cue);
}

// The kind decides how speaker is read: 1 as a speaker number, 2 as the key of the support record,
// 3 as a character id. Kinds 2 and 3 draw in the function they call, so each request is drawn
// once.
void sndPlayCharacterVoice(int speaker, int kind, int cue, int probability)
{
    sndRefreshLanguageFlag();
    switch (kind) {
    case 1:
        if (chance(probability))
            playVoiceCue(voiceBankOfSpeaker(speaker), cue);
        break;
    case 2: sndPlayVoiceKind2(speaker, cue, probability); break;
    case 3: sndPlayCharacterDataVoice(speaker, cue, probability); break;
    default: break;
    }
}

void sndPlayCharacterDataVoice(int characterId, int cue, int probability)
{
    if (!chance(probability))
        return;
    const std::uint16_t field = g_hooks.statusVoiceField(characterId);
    // The offset must match sndLoadCharacterCueSheet, so that the bank played is the sheet loaded:
    // field 1 gives 16 in both.
    if (field != 0)
        playVoiceCue(field + 15, cue);
}

void sndPlayVoiceKind2(int speaker, int cue, int probability)
{
    if (!chance(probability))
        return;
    // The ghost speaks from the speaker's own bank. Others use the field plus 12, the same offset
    // as in sndLoadSpeakerCueSheet.
    const int bank = g_hooks.currentSupportIsGhost() ? voiceBankOfSpeaker(speaker)
                                                     : g_hooks.supportSpeakerField(speaker) + 12;
    playVoiceCue(bank, cue);
}

void sndPlaySpeakerVoice(int speaker, int cue, int probability)
{
    sndRefreshLanguageFlag();
    if (chance(probability))
        playVoiceCue(voiceBankOfSpeaker(speaker), cue);
}

void sndPlayVoiceFile(int archive, const char* path, int slot)
{
    // Does not record the slot; only playVoiceNumber does, so only voices from the tables are
    // replaced by the next table voice.
    mmPlayVOICEPath(archive, path, sndGetVoiceVolume(), slot);
}

void sndStopVoice(int slot) { mmStopVOICE(false, slot); }

void voiceUsePlacePick(int speaker, int place)
{
    // Speakers 1..11 and places 0..84 have entries; others have none.
    if (speaker < 1 || speaker > kSpeakerEleven || place < 0 || place >= kUsePlaces)
        return;
    const int row = speaker == kSpeakerEleven ? 0 : speaker - 1;
    const VoiceEntry& entry = g_state.usePlace[row][place];
    // An empty entry picks index 0, whose voice is 0, and so reaches the fallback below.
    const int pick = entry.count > 0 ? mgsRandInt(0, entry.count - 1) : 0;
    const std::int32_t voice = entry.voices[pick];
    if (voice >= 1) {
        // The speaker's 10000s on top of a table's voice: a number past the
        // 32-bit numbering names no file, and plays nothing.
        const std::int64_t owner = speaker == kSpeakerEleven ? 1 : speaker;
        // For speaker 3 and voice 8123 the number is 38123; speaker 11 gives 18123, as speaker 1
        // does. The sum is 64-bit because a table voice may lie near the 32-bit limit.
        const std::int64_t number = owner * 10000 + voice;
        if (number <= std::numeric_limits<std::int32_t>::max())
            playVoiceNumber(static_cast<std::int32_t>(number));
    } else if (place == kSharedPlace) {
        // Only place 58 has a fallback, and it is list 1 whoever speaks. Other places without a
        // voice stay silent.
        voiceUsePlacePlayShared(1);
    }
}

void voiceUsePlacePlayShared(int speaker)
{
    if (speaker < 0 || speaker >= kSpeakerLists)
        return;
    const VoiceEntry& list = g_state.speakerLists[speaker];
    if (list.count <= 0)
        return;
    // List voices are complete numbers, so no speaker's 10000s are added. The loader also keeps
    // values of 0 or less, and playVoiceNumber ignores them when drawn.
    playVoiceNumber(list.voices[mgsRandInt(0, list.count - 1)]);
}

// ---- cue sheets ------------------------------------------------------------------------

const char* sndCueSheetName(int n)
{
    // The returned pointer refers to this string and holds only until the next call, so a caller
    // that keeps the name must copy it.
    static std::string name;
    name.clear();
    if (n < 1 || n > kLastNamedSheet)
        return "";
    if (!sndIsJapaneseVoice())
        name = sheetName(n, true);
    if (name.empty())
        name = sheetName(n, false);
    return name.c_str();
}

void sndLoadCueSheet(int n)
{
    // A sheet already flagged is not installed twice. A failed install leaves the flag clear, so a
    // later call tries again.
    if (n < 1 || n >= kSndSheetFlags || g_state.sheetLoaded[n])
        return;
    const char* name = sndCueSheetName(n);
    if (name[0] != '\0' && mmInstFile(n, kArchiveGame, name, 3))
        g_state.sheetLoaded[n] = true;
}

void sndLoadCharacterCueSheet(int characterId)
{
    const std::uint16_t field = g_hooks.statusVoiceField(characterId);
    if (field != 0)
        sndLoadCueSheet(field + 15);
}

// No test for 0, unlike the character version: field 0 is sheet 12.
void sndLoadSpeakerCueSheet(int kindId) { sndLoadCueSheet(g_hooks.supportSpeakerField(kindId) + 12); }

void sndReloadCueSheets()
{
    for (int n = 0; n < kSndSheetFlags; ++n) {
        if (!g_state.sheetLoaded[n])
            continue;
        // Unloading must come first, because sndLoadCueSheet skips a flagged sheet. The load then
        // picks the name for the current voice language; if it fails, the sheet stays unloaded.
        sndUnloadCueSheet(n);
        if (n >= 1)
            sndLoadCueSheet(n);
    }
}

void sndUnloadCueSheet(int n)
{
    if (n < 0 || n >= kSndSheetFlags)
        return;
    mmUninstACB(n);
    g_state.sheetLoaded[n] = false;
}

void sndUnloadAllCueSheets()
{
    // Starts at 2 so that sheet 1, the effect sheet sndPlaySe uses, stays loaded.
    for (int n = 2; n < kSndSheetFlags; ++n)
        sndUnloadCueSheet(n);
}

bool sndIsCueSheetLoaded(int n) { return n >= 0 && n < kSndSheetFlags && g_state.sheetLoaded[n]; }

// ---- master-table sub-files ------------------------------------------------------------

bool sndLoadSceneBgmTable(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr || size == 0 || size % 2 != 0 || size / 2 > kSceneBgmCapacity)
        return false;
    // Only the count is reset: older values beyond a shorter table remain, but sndGetSceneBgm does
    // not read past the count.
    g_state.sceneBgmCount = static_cast<int>(size / 2);
    for (int i = 0; i < g_state.sceneBgmCount; ++i)
        g_state.sceneBgm[i] = bytes::load_le16(data + 2 * static_cast<std::size_t>(i));
    return true;
}

bool voiceUsePlaceLoad(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr || size == 0 || size % kUsePlaceRecord != 0 || size > kUsePlaceMaxBytes)
        return false;
    // Cleared only after the checks, so a rejected table leaves the former one in use, while an
    // accepted one replaces it entirely.
    for (auto& row : g_state.usePlace)
        for (VoiceEntry& entry : row)
            entry = VoiceEntry{};
    for (std::size_t at = 0; at < size; at += kUsePlaceRecord) {
        const std::uint8_t* record = data + at;
        const auto voice = static_cast<std::int32_t>(bytes::load_le32(record));
        const auto place = static_cast<std::int16_t>(bytes::load_le16(record + 4));
        if (voice <= 0)
            continue;
        if (place < 0 || place >= kUsePlaces) {
            std::printf("voiceUsePlace is Over\n");
            continue;
        }
        // Bytes 6 to 15 are flags, one per row, and one record may feed several rows. Voice 8123
        // at place 5 with byte 8 set goes to row 2, where speaker 3 finds it.
        for (int speaker = 0; speaker < kUsePlaceSpeakers; ++speaker) {
            if (record[6 + speaker] == 0)
                continue;
            VoiceEntry& entry = g_state.usePlace[speaker][place];
            if (entry.count < kVoicesPerEntry) // an eighth voice is dropped
                entry.voices[entry.count++] = voice;
        }
    }
    return true;
}

bool voiceSpeakerListLoad(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr || size == 0 || size % kSpeakerRecord != 0 || size > kSpeakerMaxBytes)
        return false;
    for (VoiceEntry& list : g_state.speakerLists)
        list = VoiceEntry{};
    for (std::size_t at = 0; at < size; at += kSpeakerRecord) {
        const auto voice = static_cast<std::int32_t>(bytes::load_le32(data + at));
        const auto speaker = static_cast<std::int32_t>(bytes::load_le32(data + at + 4));
        // Records for a list outside 0 to 45 are skipped without failing the load.
        if (speaker < 0 || speaker >= kSpeakerLists)
            continue;
        VoiceEntry& list = g_state.speakerLists[speaker];
        // A list holds seven voices; further ones for the same list are dropped.
        if (list.count < kVoicesPerEntry)
            list.voices[list.count++] = voice;
    }
    return true;
}

int sndGetSceneBgm(int n)
{
    if (n < 0 || n >= g_state.sceneBgmCount)
        return 0;
    return g_state.sceneBgm[n];
}
