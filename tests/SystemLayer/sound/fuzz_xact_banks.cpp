// The bank readers on any bytes, and a wave bank they accept made into the
// cue engine's PCM form both ways (decoded whole, and read through the
// streaming view in blocks and odd pieces). The first byte picks the reader.
#include "SystemLayer/sound/WaveBankPcm.h"
#include "SystemLayer/sound/XactBanks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void waveBank(const std::uint8_t* data, std::size_t size)
{
    xact::WaveBankInfo bank;
    if (!xact::readWaveBank(data, size, "fuzz.xwb", &bank))
        return;
    std::vector<std::uint8_t> image;
    xact::decodeWaveBank(bank, data, size, "fuzz.xwb", &image);
    auto view = xact::WaveBankStreamView::create(bank, data, size, "fuzz.xwb");
    if (!view)
        return;
    std::vector<std::uint8_t> block(4096);
    std::uint32_t read = 0;
    for (std::uint64_t at = 0; at < view->size() + 4096; at += 3001)
        view->read(at, block.data(), static_cast<std::uint32_t>(block.size()), &read);
    view->read(0, block.data(), 100, &read);
}

void soundBank(const std::uint8_t* data, std::size_t size)
{
    xact::SoundBankInfo info;
    xact::SoundBankLinks loose;
    loose.checkLinks = false;
    xact::readSoundBank(data, size, "fuzz.xsb", loose, &info);
    // And against the game's usual neighbours: three categories, two
    // variables, one RPC at 0x85, wave banks "WB" of 4 waves and "SE" of 100.
    xact::GlobalSettingsInfo settings = xact::builtInGlobalSettings();
    settings.variables.resize(2);
    settings.rpcCodes = {0x85};
    xact::SoundBankLinks links;
    links.settings = &settings;
    links.waveBanks = {{"WB", 4}, {"SE", 100}};
    xact::readSoundBank(data, size, "fuzz.xsb", links, &info);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t kind = data[0] % 3;
    ++data;
    --size;
    if (kind == 0) {
        xact::GlobalSettingsInfo settings;
        xact::readGlobalSettings(data, size, "fuzz.xgs", &settings);
    } else if (kind == 1) {
        waveBank(data, size);
    } else {
        soundBank(data, size);
    }
    return 0;
}
