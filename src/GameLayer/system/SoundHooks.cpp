#include "GameLayer/system/SoundHooks.h"

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

// Option types of the progress record.
constexpr int kOptionVoice = 1;
constexpr int kOptionBgm = 2;
constexpr int kOptionSe = 3;

std::uint8_t optionByte(int type) { return static_cast<std::uint8_t>(progGetOption(type)); }

} // namespace

void gameInstallSoundHooks()
{
    SndGameHooks hooks;
    hooks.bgmVolume = [] { return optionByte(kOptionBgm); };
    hooks.seVolume = [] { return optionByte(kOptionSe); };
    hooks.voiceVolume = [] { return optionByte(kOptionVoice); };
    hooks.japaneseVoices = [] { return progGetOption0(); }; // the language option
    // A BGM played is marked heard in the system save's sound flags.
    hooks.setSoundFlag = [](int n) { dbSetSoundFlagOn(static_cast<std::uint32_t>(n)); };
    hooks.currentSupportIsGhost = [] { return chrGetCurrentSupport()->IsGhost() != 0; };
    sndSetGameHooks(&hooks);
}
