#include "SystemLayer/sound/SoundHelpers.h"

namespace {

int japanese() { return 1; }

SndGameHooks standIns()
{
    SndGameHooks hooks;
    hooks.japaneseVoices = japanese;
    return hooks;
}

SndGameHooks g_hooks = standIns();
std::uint8_t g_languageFlag = 0;

} // namespace

void sndSetGameHooks(const SndGameHooks* hooks)
{
    g_hooks = standIns();
    if (hooks != nullptr && hooks->japaneseVoices != nullptr)
        g_hooks.japaneseVoices = hooks->japaneseVoices;
}

std::uint8_t sndGetLanguageFlag() { return g_languageFlag; }
bool sndIsJapaneseVoice() { return g_hooks.japaneseVoices() != 0; }
void sndRefreshLanguageFlag() { g_languageFlag = sndIsJapaneseVoice() ? 1 : 0; }
