/*
 * Loads wave and sound banks into numbered slots, turns the game's cue numbers, names and paths
 * into engine cues, and drives one cue per player. Nothing plays until Init has succeeded. SetFile
 * or SetCueName chooses currentSlot_ and stores a cue index in the player, and Play starts that
 * index from currentSlot_. The slot belongs to the core and not to the player, so Play must come
 * before another selection is made. Engine notifications raise prepared_, which can hold cue
 * operations back until Update clears it.
 */
#include "SystemLayer/sound/XactCore.h"

#include "Platform/MappedFile.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/sound/SoundPause.h"
#include "SystemLayer/sound/WaveBankPcm.h"
#include "SystemLayer/sound/XactBanks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

XactCore* g_instance = nullptr;

constexpr std::uint32_t kLookAheadMs = 250;
// 64 * 2048 = 131072 bytes per packet.
constexpr std::uint16_t kStreamingPacketSize = 64; // 2048-byte blocks
constexpr float kDefaultSpeedOfSound = 343.5f;
constexpr std::int32_t kRefusingPreparedCount = 2;
constexpr int kSoundEffectSlot = 5;
constexpr int kEventSoundSlot = 4;
constexpr int kKvdSoundSlot = 72;
constexpr int kSoundEffectNames = 33; // SE cue n is record 33 + n
constexpr int kVoiceNames = 530;      // voice cue n is record 530 + n
constexpr int kLastSoundEffectCue = 104;

struct ErrorText {
    std::uint32_t code;
    const char* text;
};
constexpr ErrorText kErrorTexts[] = {
    {0x8007000E, "out of memory"},
    {0x80070057, "invalid argument"},
    {0x80004001, "not implemented"},
    {0x80004005, "failure"},
    {0x8AC70001, "the engine is already initialised"},
    {0x8AC70002, "the engine is not initialised"},
    {0x8AC70003, "the engine has expired"},
    {0x8AC70004, "no notification callback"},
    {0x8AC70005, "the notification is already registered"},
    {0x8AC70006, "invalid usage"},
    {0x8AC70007, "invalid data"},
    {0x8AC70008, "the instance limit allows no more instances"},
    {0x8AC70009, "no global settings"},
    {0x8AC7000A, "invalid variable index"},
    {0x8AC7000B, "invalid category"},
    {0x8AC7000C, "invalid cue index"},
    {0x8AC7000D, "invalid wave index"},
    {0x8AC7000E, "invalid track index"},
    {0x8AC7000F, "invalid sound offset or index"},
    {0x8AC70010, "a file could not be read"},
    {0x8AC70011, "unknown event"},
    {0x8AC70012, "not allowed inside a callback"},
    {0x8AC70013, "no wave bank"},
    {0x8AC70014, "no variation could be selected"},
    {0x8AC70015, "more than one auditioning engine"},
    {0x8AC70016, "the wave bank is not prepared"},
    {0x8AC70017, "no audio renderer"},
    {0x8AC70018, "invalid entry count"},
    {0x8AC70019, "the seek time lies past the cue's end"},
    {0x8AC7001A, "the seek time lies past the wave's end"},
    {0x8AC7001B, "no friendly names"},
};

// The cue name of the text after the last '/' up to the last '.'.
std::string baseName(const char* path)
{
    std::string text(path != nullptr ? path : "");
    std::size_t slash = text.rfind('/');
    // The directory part is cut first, so a dot in it is not taken for the extension: "a.b/c"
    // gives "c" and "x/b.c.d" gives "b.c".
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

// A code the table lacks, zero included, gives "UNKNOWN", so the result is never null and can go
// straight into a print.
const char* xactErrorText(std::uint32_t code)
{
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code)
            return entry.text;
    }
    return "UNKNOWN";
}

// What one slot holds: its wave bank's bytes and engine object, its sound
// bank's bytes and engine object.
struct XactCore::Bank {
    // Stays open while the bank's data comes from it, directly or through stream. It is declared
    // before stream and so destroyed after it.
    platform::MappedFile waveFile;
    std::vector<std::uint8_t> decodedWaves; // in-memory bank with its WMA entries decoded
    std::unique_ptr<xact::WaveBankStreamView> stream;
    platform::XactWaveBankHandle* waveBank = nullptr;
    std::string waveBankName;
    std::size_t waveCount = 0;
    std::vector<std::uint8_t> soundData; // freed when the engine reports the bank destroyed
    platform::XactSoundBankHandle* soundBank = nullptr;
    // Stays 0 without a sound bank, so the checks in setCueFromName and Play then turn down every
    // index.
    std::uint16_t cueCount = 0;
};

XactCore::XactCore()
{
    // Each slot gets a Bank, even one that no file fills, so the other methods follow the pointers
    // without a null check.
    banks_.resize(kXactSoundBankSlots);
    for (auto& bank : banks_)
        bank = std::make_unique<Bank>();
    g_instance = this;
}

XactCore::~XactCore()
{
    // The engine goes first: shutting it down destroys its banks (and reports
    // them) while our copies of their bytes still exist.
    engine_.reset();
    // A core created later may have taken over the pointer, so only its current holder clears it.
    if (g_instance == this)
        g_instance = nullptr;
}

XactCore* XactCore::instance() { return g_instance; }

// Maps a linear volume to 0..1 over a range of 96 dB: 1.0 gives 1, 0.1 is -20 dB and gives 76 / 96
// = 0.79, and volumes under -96 dB clamp to 0. Zero and negative values return early because their
// logarithm is not finite.
float XactCore::volumeLevel(float volume)
{
    if (volume <= 0.0f)
        return 0.0f;
    float level = (20.0f * std::log10(volume) + 96.0f) / 96.0f;
    return std::clamp(level, 0.0f, 1.0f);
}

// Returns 0 or the engine's error code. Notifications are registered before the banks load, so
// that reports about them can arrive, and initialised_ is set last, so an early return leaves the
// cue methods inactive.
std::uint32_t XactCore::Init()
{
    std::uint32_t code = 0;
    engine_ = platform::XactEngine::create(&code);
    if (!engine_)
        return code;

    // The settings are vetted like every bank; unreadable or refused
    // settings mean an engine without them.
    platform::MappedFile settingsFile;
    xact::GlobalSettingsInfo settings;
    bool haveSettings = settingsFile.open(kXactSettingsFile) &&
                        xact::readGlobalSettings(settingsFile.data(), settingsFile.size(), kXactSettingsFile, &settings);
    code = engine_->initialize(haveSettings ? settingsFile.data() : nullptr, haveSettings ? settingsFile.size() : 0,
                               kLookAheadMs, &XactCore::onNotification, this);
    if (code != 0) {
        engine_.reset();
        return code;
    }
    settingsFile.close();
    for (platform::XactNotice kind : {platform::XactNotice::WaveBankPrepared, platform::XactNotice::SoundBankDestroyed,
                                      platform::XactNotice::CueStopped, platform::XactNotice::CuePrepared})
        engine_->registerNotification(kind);

    xact::SoundBankLinks links;
    // Points to a local, so links is valid only within Init. It also gathers wave banks from one
    // loadBank call to the next, so a sound bank can name those of its own file or an earlier one.
    links.settings = haveSettings ? &settings : nullptr;
    // A file that fails to load leaves its slot without a sound bank and does not stop the others.
    for (int i = 0; i < kXactBankFileCount; ++i)
        loadBank(kXactBankFiles[i], links);

    // Without settings there is no "SpeedOfSound" (and asking the engine
    // for a variable it lacks reads outside its table): the usual 343.5.
    float speedOfSound = kDefaultSpeedOfSound;
    std::uint16_t variable = engine_->globalVariableIndex("SpeedOfSound");
    if (variable != platform::kXactInvalidIndex && variable < settings.variables.size())
        engine_->globalVariable(variable, &speedOfSound);
    code = engine_->initialize3D(speedOfSound);
    // Unlike a failure of initialize, this keeps the engine and its banks, but initialised_ stays
    // false.
    if (code != 0)
        return code;
    globalCategory_ = engine_->categoryIndex("Global");
    initialised_ = true;
    return 0;
}

// The wave bank comes first because readSoundBank checks wave references against links. The sound
// bank is tried even when the wave bank failed, and the result speaks for the sound bank only.
bool XactCore::loadBank(const XactBankFile& file, xact::SoundBankLinks& links)
{
    Bank& bank = *banks_[static_cast<std::size_t>(file.slot)];
    const std::string wavePath = std::string("data/") + file.name + ".xwb";
    const std::string soundPath = std::string("data/") + file.name + ".xsb";

    xact::WaveBankInfo waves;
    if (bank.waveFile.open(wavePath) &&
        xact::readWaveBank(bank.waveFile.data(), bank.waveFile.size(), wavePath, &waves)) {
        std::uint32_t code = 0;
        if (file.streaming) {
            bank.stream = xact::WaveBankStreamView::create(waves, bank.waveFile.data(), bank.waveFile.size(), wavePath);
            if (bank.stream)
                code = engine_->createStreamingWaveBank(bank.stream.get(), kStreamingPacketSize, &bank.waveBank);
        } else if (waves.hasCompressedAudio()) {
            if (xact::decodeWaveBank(waves, bank.waveFile.data(), bank.waveFile.size(), wavePath, &bank.decodedWaves)) {
                // decodedWaves holds the whole bank now. The other two branches keep the file open
                // because their data still comes from it.
                bank.waveFile.close();
                code = engine_->createInMemoryWaveBank(bank.decodedWaves.data(), bank.decodedWaves.size(), &bank.waveBank);
            }
        } else {
            code = engine_->createInMemoryWaveBank(bank.waveFile.data(), bank.waveFile.size(), &bank.waveBank);
        }
        if (bank.waveBank != nullptr) {
            bank.waveBankName = waves.name;
            bank.waveCount = waves.entries.size();
            // Only a bank the engine accepted is listed, so references to a refused one are
            // checked as if it were absent.
            links.waveBanks.push_back({waves.name, waves.entries.size()});
        } else if (code != 0) {
            diagPrint("%s: the engine refused the wave bank (%s)\n", wavePath.c_str(), xactErrorText(code));
        }
    }
    if (bank.waveBank == nullptr) {
        // The view reads from the mapped file, so it goes before the file is closed.
        bank.stream.reset();
        bank.decodedWaves.clear();
        bank.waveFile.close();
    }

    platform::MappedFile soundFile;
    xact::SoundBankInfo sounds;
    if (!soundFile.open(soundPath) || !xact::readSoundBank(soundFile.data(), soundFile.size(), soundPath, links, &sounds))
        return false;
    // soundFile ends with this method, so the engine gets bytes owned by the slot, which
    // onNotification frees.
    bank.soundData.assign(soundFile.data(), soundFile.data() + soundFile.size());
    std::uint32_t code = engine_->createSoundBank(bank.soundData.data(), bank.soundData.size(), &bank.soundBank);
    if (bank.soundBank == nullptr) {
        diagPrint("%s: the engine refused the sound bank (%s)\n", soundPath.c_str(), xactErrorText(code));
        bank.soundData.clear();
        return false;
    }
    bank.cueCount = static_cast<std::uint16_t>(sounds.cueCount);
    return true;
}

bool XactCore::hasSoundBank(int slot) const
{
    return slot >= 0 && slot < kXactSoundBankSlots && banks_[static_cast<std::size_t>(slot)]->soundBank != nullptr;
}

void XactCore::onNotification(const platform::XactNotification& notification, void* context)
{
    auto* core = static_cast<XactCore*>(context);
    if (core == nullptr)
        return;
    switch (notification.kind) {
    case platform::XactNotice::WaveBankPrepared:
        // Only the first kXactStreamingSlots slots are searched, so a prepared bank in a higher
        // slot does not raise the count.
        for (int slot = 0; slot < kXactStreamingSlots; ++slot) {
            if (notification.waveBank != nullptr && core->banks_[static_cast<std::size_t>(slot)]->waveBank == notification.waveBank) {
                std::lock_guard lock(core->lock_);
                ++core->prepared_;
                break;
            }
        }
        break;
    case platform::XactNotice::SoundBankDestroyed:
        for (auto& bank : core->banks_) {
            if (notification.soundBank != nullptr && bank->soundBank == notification.soundBank) {
                // Swapping with an empty vector gives the memory back, where clear could keep the
                // capacity.
                std::vector<std::uint8_t>().swap(bank->soundData);
                break;
            }
        }
        break;
    default: break;
    }
}

std::int32_t XactCore::preparedCount() const
{
    std::lock_guard lock(lock_);
    return prepared_;
}

// Cue operations do nothing while exactly two streaming banks have reported
// themselves prepared since the last update.
bool XactCore::refused()
{
    std::lock_guard lock(lock_);
    return prepared_ == kRefusingPreparedCount;
}

// Gives kXactNoCue when the engine is not ready, the name is null or the index lies outside the
// slot's bank; Play then starts nothing. currentSlot_ must be set beforehand.
void XactCore::setCueFromName(MsaPlayer* player, const char* name)
{
    Bank& bank = *banks_[static_cast<std::size_t>(currentSlot_)];
    player->cueIndex = initialised_ && name != nullptr ? engine_->cueIndex(bank.soundBank, name) : kXactNoCue;
    if (player->cueIndex != kXactNoCue && player->cueIndex >= bank.cueCount)
        player->cueIndex = kXactNoCue;
}

// Turns a bank number into a slot, by default bank + 4, and the cue number into a name from the
// table or of four digits. While refused, the player and currentSlot_ keep their earlier
// selection.
void XactCore::SetFile(MsaPlayer* player, int cue, int bank)
{
    if (player == nullptr || refused())
        return;
    streamPath_ = false;
    // name may point into this buffer, so it must live until setCueFromName has run. Cue 7 is
    // written as 0007, and no int needs more than 11 characters.
    char number[16];
    const char* name = nullptr;
    int slot = bank + 4;
    const bool japanese = sndGetLanguageFlag() != 0;
    if (bank == 1) {
        // Cue 104 is record 33 + 104 = 137 in slot 1 + 4 = 5; cue 105 goes to slot 72 under the
        // name 0105.
        if (cue <= kLastSoundEffectCue) {
            name = xactCueName(kSoundEffectNames + cue);
        } else {
            slot = kKvdSoundSlot;
            std::snprintf(number, sizeof number, "%04d", cue);
            name = number;
        }
    } else if (bank >= 2 && bank <= 28) {
        // Banks 2 to 10 move from slots 6-14 to 60-68, banks 19 and 20 from 23 and 24 to 69 and
        // 70, and bank 28 from 32 to 71. The others use the same slot in both languages.
        if (!japanese) {
            // English voices live in their own banks where there are any.
            if (bank <= 10)
                slot += 54;
            else if (bank == 19 || bank == 20)
                slot += 46;
            else if (bank == 28)
                slot += 39;
        }
        name = xactCueName(kVoiceNames + cue);
    } else if (bank >= 29 && bank <= 127) {
        // Folds high slots onto lower ones: 61-64 become 52-55, 81-84 become 55-58, and 121-122
        // become 58-59. At most one shift applies, and the tests below see the folded slot, so 62
        // counts as 53 and needs Japanese voices.
        if (slot >= 61 && slot <= 64)
            slot -= 9;
        else if (slot >= 81 && slot <= 84)
            slot -= 26;
        else if (slot >= 121 && slot <= 122)
            slot -= 63;
        if ((slot >= 33 && slot <= 52) || (slot >= 56 && slot <= 59)) {
            name = xactCueName(xactSkillNameBase(slot) + cue);
        } else if (slot >= 53 && slot <= 55) {
            // Spoken effects: only with Japanese voices.
            name = japanese ? xactCueName(xactSkillNameBase(slot) + cue) : nullptr;
        } else {
            // Slots outside 33-59 after folding end here: bank 70 gives slot 74, which no range
            // covers.
            slot = kSoundEffectSlot;
            name = "HEAL";
        }
    } else if (bank == 255) {
        slot = kEventSoundSlot;
        std::snprintf(number, sizeof number, "%04d", cue);
        name = number;
    } else {
        // Bank numbers outside the ranges above, such as 0 or 200, get a fixed cue, so bank + 4 is
        // not used as a slot for them.
        slot = kSoundEffectSlot;
        name = "DECIDE";
    }
    currentSlot_ = slot;
    setCueFromName(player, name);
}

// The first table entry found in the path wins, so VOICE/EN must stand before VOICE, which such a
// path also contains. With no match or a null path, currentSlot_ keeps its last value.
void XactCore::selectByPath(const char* path)
{
    static constexpr struct {
        const char* text;
        int slot;
    } kCategories[] = {{"BGM", 0}, {"VOICE/EN", 3}, {"VOICE", 1}, {"JINGLE", 2}, {"EVENT/SE", 4}};
    if (path == nullptr)
        return;
    for (const auto& category : kCategories) {
        if (std::strstr(path, category.text) != nullptr) {
            currentSlot_ = category.slot;
            return;
        }
    }
}

// The path picks the slot and its last part names the cue: "VOICE/EN/v01.x" looks up "v01" in slot
// 3.
void XactCore::SetFile(MsaPlayer* player, const void*, const char* path)
{
    if (player == nullptr || refused())
        return;
    selectByPath(path);
    streamPath_ = true;
    setCueFromName(player, baseName(path).c_str());
}

void XactCore::SetCueName(MsaPlayer* player, const char* name)
{
    if (player == nullptr || refused())
        return;
    currentSlot_ = kSoundEffectSlot;
    setCueFromName(player, name);
}

// Also moves currentSlot_ to the path's slot, which a later Play will use. Without an initialised
// engine the answer is true, while a refusal answers false.
bool XactCore::FindCueByPath(const char* path)
{
    if (refused())
        return false;
    if (!initialised_)
        return true;
    selectByPath(path);
    std::string name = baseName(path);
    // With an underscore the path matches VOICE and not VOICE/EN in selectByPath, so
    // "VOICE_EN/v01.x" looks for "v01e" in slot 1.
    if (path != nullptr && std::strstr(path, "VOICE_EN") != nullptr)
        name += "e";
    Bank& bank = *banks_[static_cast<std::size_t>(currentSlot_)];
    std::uint16_t index = engine_->cueIndex(bank.soundBank, name.c_str());
    return index != kXactNoCue && index < bank.cueCount;
}

void XactCore::Play(MsaPlayer* player)
{
    if (player == nullptr || !initialised_ || refused())
        return;
    Bank& bank = *banks_[static_cast<std::size_t>(currentSlot_)];
    // The engine indexes its cue table unchecked.
    if (player->cueIndex == kXactNoCue || bank.soundBank == nullptr || player->cueIndex >= bank.cueCount)
        return;
    // A player holds one cue at a time; the old one is destroyed before play overwrites its
    // handle, after which it could not be reached.
    if (player->cue != nullptr) {
        engine_->cueDestroy(player->cue);
        player->cue = nullptr;
    }
    std::uint32_t code = engine_->play(bank.soundBank, player->cueIndex, &player->cue);
    if (code != 0) {
        player->cue = nullptr;
        std::printf("m_pSoundBank->Play Error %s\n", xactErrorText(code));
        return;
    }
    // player->volume and player->paused may change while there is no cue, so both are applied to
    // the new one here.
    SetVolume(player);
    if (player->cue != nullptr && player->paused)
        engine_->cuePause(player->cue, true);
}

void XactCore::SetVolume(MsaPlayer* player)
{
    if (player == nullptr || player->cue == nullptr || !initialised_ || refused())
        return;
    std::uint16_t variable = engine_->cueVariableIndex(player->cue, "Vol");
    // A cue without a "Vol" variable is left as it is.
    if (variable != platform::kXactInvalidIndex)
        engine_->cueSetVariable(player->cue, variable, volumeLevel(player->volume));
}

// A cue is stopped whenever the player has one (a cue left behind by a later
// selection would otherwise play on unreachable).
void XactCore::Stop(MsaPlayer* player, bool immediate)
{
    if (player == nullptr || player->cue == nullptr || !initialised_ || refused())
        return;
    // The cue is destroyed and its handle cleared straight after the stop, so GetState then
    // reports kPlayerStopped and not kPlayerEnded.
    engine_->cueStop(player->cue, immediate);
    engine_->cueDestroy(player->cue);
    player->cue = nullptr;
}

void XactCore::SetPause(MsaPlayer* player, bool pause)
{
    if (player == nullptr || player->cue == nullptr || !initialised_ || refused())
        return;
    // Acts on the current cue and does not write player->paused, which Play reads for the next
    // one.
    engine_->cuePause(player->cue, pause);
}

// Also stores the result in player->state, unless player is null. Several flags can be set at
// once: the first match in the chain wins, then the paused bit overrides it, so prepared plus
// paused gives kPlayerPlaying.
std::int32_t XactCore::GetState(MsaPlayer* player)
{
    if (player == nullptr)
        return kPlayerError;
    std::int32_t state = kPlayerStopped;
    std::uint32_t flags = 0;
    if (!initialised_ || player->cue == nullptr) {
        state = kPlayerStopped;
    } else if (engine_->cueState(player->cue, &flags) != 0) {
        state = kPlayerError;
    } else {
        if (flags & platform::kXactStateCreated)
            state = kPlayerStopped;
        else if (flags & (platform::kXactStatePreparing | platform::kXactStatePrepared))
            state = kPlayerPreparing;
        else if (flags & (platform::kXactStatePlaying | platform::kXactStateStopping))
            state = kPlayerPlaying;
        else if (flags & platform::kXactStateStopped)
            state = kPlayerEnded; // our own stops destroy the cue: this one ended by itself
        if (flags & platform::kXactStatePaused)
            state = kPlayerPlaying;
    }
    player->state = state;
    return state;
}

// Does not ask refused(), so a pause or resume reaches the engine even while cue operations are
// held back.
void XactCore::PauseAll(bool pause)
{
    if (!initialised_ || globalCategory_ == platform::kXactInvalidIndex)
        return;
    engine_->pauseCategory(globalCategory_, pause);
}

void XactCore::Update()
{
    {
        std::lock_guard lock(lock_);
        // Only a count of exactly two is cleared, which ends the refusal; a single report is kept
        // until a second one joins it.
        if (prepared_ == kRefusingPreparedCount)
            prepared_ = 0;
    }
    // Runs after the lock is released, because a notification delivered during doWork may take
    // lock_ itself.
    if (initialised_)
        engine_->doWork();
}

void sysPauseSound(int set)
{
    if (XactCore* core = XactCore::instance())
        core->PauseAll(set != 0);
}
