// The sound helpers' three master-table sub-files as any bytes (the first
// byte picks the handler), then lookups over what they took: scene BGM
// entries, use-place picks and shared lists for every speaker and place
// (without a multimedia layer nothing plays).
#include "SystemLayer/sound/SoundHelpers.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t kind = data[0] % 3;
    ++data;
    --size;
    bool taken = kind == 0 ? sndLoadSceneBgmTable(data, size)
                 : kind == 1 ? voiceUsePlaceLoad(data, size)
                             : voiceSpeakerListLoad(data, size);
    if (taken) {
        for (int n = -1; n <= 301; ++n)
            sndGetSceneBgm(n);
        for (int speaker = -1; speaker <= 12; ++speaker) {
            for (int place = -1; place <= 85; ++place)
                voiceUsePlacePick(speaker, place);
        }
        for (int speaker = -1; speaker <= 46; ++speaker)
            voiceUsePlacePlayShared(speaker);
    }
    sndResetState();
    return 0;
}
