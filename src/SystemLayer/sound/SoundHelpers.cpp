#include "SystemLayer/sound/SoundHelpers.h"

#include "SystemLayer/sound/Multimedia.h"

namespace {

// ---- hooks and their stand-ins ---------------------------------------------------------

std::uint8_t fullVolume() { return 100; }
int japanese() { return 1; }
void noFlag(int) {}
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

SndGameHooks standIns()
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

SndGameHooks g_hooks = standIns();

// ---- state -----------------------------------------------------------------------------

std::uint8_t g_languageFlag = 0;

} // namespace

void sndSetGameHooks(const SndGameHooks* hooks)
{
    SndGameHooks merged = standIns();
    if (hooks != nullptr) {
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

void sndResetState() { g_languageFlag = 0; }

// ---- language and volumes --------------------------------------------------------------

std::uint8_t sndGetLanguageFlag() { return g_languageFlag; }
bool sndIsJapaneseVoice() { return g_hooks.japaneseVoices() != 0; }
void sndRefreshLanguageFlag() { g_languageFlag = sndIsJapaneseVoice() ? 1 : 0; }

float sndGetBgmVolume() { return static_cast<float>(g_hooks.bgmVolume()) / 100.0f; }
float sndGetSeVolume() { return static_cast<float>(g_hooks.seVolume()) / 100.0f; }
float sndGetVoiceVolume() { return static_cast<float>(g_hooks.voiceVolume()) / 100.0f; }
void sndSetBgmVolume(float volume) { mmSetBGMMasterVolume(volume); }
void sndSetSeVolume(float volume) { mmSetSEMasterVolume(volume); }
void sndSetVoiceVolume(float volume) { mmSetVOICEMasterVolume(volume); }
