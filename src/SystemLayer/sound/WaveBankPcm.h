// Wave banks with WMA entries in a form the cue engine plays: the same bank
// with each WMA entry replaced by 16-bit PCM of the same channels and rate
// (the engine has no WMA decoder of its own). Every other entry, the names,
// loop regions and the remaining seek tables stay as they are.
//
// The PCM of a WMA entry is laid out by its seek table: packet i gives the
// bytes from table[i - 1] (0 for the first) up to table[i], its decoded
// samples cut or padded with silence to that size, and the entry's PCM ends
// at the table's last value (whole sample frames). A packet that does not
// decode is silence. So an in-memory bank decoded at load and a streaming
// bank decoded while it plays give the same samples.
#pragma once

#include "Platform/XactEngine.h"
#include "SystemLayer/sound/XactBanks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace xact {

// The in-memory form: the whole rewritten bank. The bank must have been read
// by readWaveBank from these bytes. False (image empty) only when the
// rewritten bank does not read back.
bool decodeWaveBank(const WaveBankInfo& bank, const std::uint8_t* file, std::size_t size, std::string_view fileName,
                    std::vector<std::uint8_t>* image);

// The streaming form: the rewritten bank read piece by piece, decoding WMA
// packets only as the engine reads them (one packet at a time, restarting a
// packet before a seek target). A bank without WMA entries is read as the
// file stands. The file's bytes must outlive the view. Thread-safe.
class WaveBankStreamView final : public platform::XactStreamSource {
public:
    static std::unique_ptr<WaveBankStreamView> create(const WaveBankInfo& bank, const std::uint8_t* file,
                                                      std::size_t size, std::string_view fileName);
    ~WaveBankStreamView() override;

    std::uint64_t size() const override;
    bool read(std::uint64_t offset, void* destination, std::uint32_t count, std::uint32_t* bytesRead) override;

    // WMA packets decoded so far (tests: a seek restarts, a read decodes little).
    std::uint64_t packetsDecoded() const;

    struct Plan;
    class EntryDecoder;

private:
    WaveBankStreamView();
    mutable std::mutex mutex_;
    std::unique_ptr<Plan> plan_;
};

} // namespace xact
