/*
 * Makes a wave bank's WMA entries readable as 16-bit PCM. makePlan lays out the new bank once: a
 * finished header, then one piece per entry, either copied from the file or decoded on demand.
 * Plan::read serves a byte range of that layout. decodeWaveBank reads the full range into a
 * buffer, while WaveBankStreamView keeps the plan and reads from it under a mutex, since decoding
 * changes the entry decoders. The source file's bytes must stay valid as long as a plan is read.
 */
#include "SystemLayer/sound/WaveBankPcm.h"

#include "Platform/WmaCodec.h"
#include "SystemLayer/core/Diagnostics.h"

#include <algorithm>
#include <cstring>

namespace xact {

namespace {

constexpr std::uint32_t kInMemoryAlignment = 4;
constexpr std::uint32_t kStreamingAlignment = 2048;

// Works for any non-zero alignment: alignUp(5, 4) is 8 / 4 * 4 = 8, and an aligned value stays as
// it is.
std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

} // namespace

// Decodes the packets of one WMA entry in order, each fitted to its size in
// the seek table; restarts one packet early to prime the transform overlap.
class WaveBankStreamView::EntryDecoder {
public:
    EntryDecoder(const WaveEntry& entry, const std::vector<std::uint32_t>& table, const std::uint8_t* packets)
        : table_(table), packets_(packets), packetBytes_(wmaPacketBytes(entry))
    {
        // Counts only packets with both a table value and a whole packet of source bytes, so
        // decodeRaw stays inside the entry. With 10 table values and bytes for 8.5 packets it is
        // 8, and packets 8 and 9 become silence.
        packetCount_ = std::min<std::size_t>(table.size(), entry.playLength / packetBytes_);
        decoder_ = platform::WmaDecoder::create(static_cast<int>(entry.format.channels),
                                                static_cast<int>(entry.format.sampleRate),
                                                static_cast<int>(wmaBitRate(entry)), static_cast<int>(packetBytes_));
    }

    std::size_t packets() const { return table_.size(); }
    std::uint32_t packetStart(std::size_t i) const { return i == 0 ? 0 : table_[i - 1]; }
    std::uint32_t packetSize(std::size_t i) const { return table_[i] - packetStart(i); }
    // The packet that holds PCM byte offset, or packets() when past the end.
    std::size_t packetAt(std::uint64_t offset) const
    {
        // Finds the first cumulative end greater than offset: with ends 4096 and 8192, offset 4095
        // is in packet 0 and 4096 in packet 1. An empty packet is never chosen, so the loop in
        // Plan::read advances on each turn.
        return static_cast<std::size_t>(std::upper_bound(table_.begin(), table_.end(), offset) - table_.begin());
    }

    // The fitted PCM of packet i, decoding from where the decoder stands.
    const std::vector<std::uint8_t>& decode(std::size_t i, std::uint64_t* decodedCount)
    {
        // Small reads inside one packet come back here repeatedly; without the kept PCM each would
        // be a backward jump, as next_ already stands at i + 1.
        if (i == current_)
            return pcm_;
        if (i != next_) {
            // A jump: start afresh one packet early, whose output only primes.
            if (decoder_)
                decoder_->reset();
            // After packet 3 next_ is 4; a request for packet 10 resets, decodes 9 and drops it,
            // then decodes 10 below. Packet 0 has no predecessor to prime it.
            next_ = i > 0 ? i - 1 : 0;
            if (next_ < i)
                decodeRaw(next_++, decodedCount);
        }
        std::vector<std::int16_t> samples = decodeRaw(next_++, decodedCount);
        // Zeros of the table's size turn short or missing output into silence, and the min below
        // cuts longer output.
        pcm_.assign(packetSize(i), 0);
        std::size_t bytes = std::min(pcm_.size(), samples.size() * 2);
        // Writes the low byte first on any host, so 0x1234 gives 0x34, 0x12, and an odd packet
        // size may end inside a sample.
        for (std::size_t b = 0; b < bytes; ++b) {
            auto sample = static_cast<std::uint16_t>(samples[b / 2]);
            pcm_[b] = static_cast<std::uint8_t>(b % 2 == 0 ? sample & 0xFF : sample >> 8);
        }
        current_ = i;
        return pcm_;
    }

private:
    std::vector<std::int16_t> decodeRaw(std::size_t i, std::uint64_t* decodedCount)
    {
        std::vector<std::int16_t> samples;
        if (decoder_ && i < packetCount_) {
            ++*decodedCount;
            // A failed packet still counts and yields no samples, so the packets after it keep
            // their places.
            if (!decoder_->decodePacket(packets_ + i * packetBytes_, packetBytes_, samples))
                samples.clear();
        }
        return samples;
    }

    const std::vector<std::uint32_t>& table_;
    const std::uint8_t* packets_;
    std::uint32_t packetBytes_;
    std::size_t packetCount_ = 0;
    std::unique_ptr<platform::WmaDecoder> decoder_;
    std::size_t next_ = 0;
    // Not a valid index, so the first decode call cannot match an empty pcm_.
    std::size_t current_ = static_cast<std::size_t>(-1);
    std::vector<std::uint8_t> pcm_;
};

// Where each byte of the rewritten bank comes from.
struct WaveBankStreamView::Plan {
    struct Piece {
        std::uint64_t start = 0;  // in the rewritten bank
        std::uint64_t length = 0;
        std::uint64_t source = 0; // in the file (copied pieces)
        std::unique_ptr<EntryDecoder> wma; // decoded pieces
    };
    const std::uint8_t* file = nullptr;
    std::size_t fileSize = 0;
    bool passThrough = false; // no WMA: the file as it stands
    std::vector<std::uint8_t> header;
    std::uint64_t size = 0;
    std::vector<Piece> pieces; // ascending, not overlapping
    WaveBankInfo bank;         // owns the seek tables the decoders read
    std::uint64_t packetsDecoded = 0;

    // Fills destination[0, count) with the bytes at offset.
    void read(std::uint64_t offset, std::uint8_t* destination, std::uint64_t count)
    {
        // Gives the alignment gaps between entries, and whatever no piece fills, the value zero.
        std::memset(destination, 0, count);
        if (passThrough) {
            if (offset < fileSize)
                std::memcpy(destination, file + offset, std::min<std::uint64_t>(count, fileSize - offset));
            return;
        }
        if (offset < header.size())
            std::memcpy(destination, header.data() + offset, std::min<std::uint64_t>(count, header.size() - offset));
        const std::uint64_t end = offset + count;
        // Finds the first piece that ends after offset, which needs ascending ends. A range
        // starting in a gap gets the next piece.
        auto first = std::upper_bound(pieces.begin(), pieces.end(), offset,
                                      [](std::uint64_t at, const Piece& piece) { return at < piece.start + piece.length; });
        for (auto it = first; it != pieces.end() && it->start < end; ++it) {
            Piece& piece = *it;
            std::uint64_t from = std::max(offset, piece.start);
            std::uint64_t to = std::min(end, piece.start + piece.length);
            if (from >= to)
                continue;
            if (!piece.wma) {
                std::memcpy(destination + (from - offset), file + piece.source + (from - piece.start), to - from);
                continue;
            }
            std::uint64_t at = from - piece.start;
            while (from < to) {
                std::size_t packet = piece.wma->packetAt(at);
                if (packet >= piece.wma->packets())
                    break;
                const std::vector<std::uint8_t>& pcm = piece.wma->decode(packet, &packetsDecoded);
                std::uint64_t inside = at - piece.wma->packetStart(packet);
                std::uint64_t take = std::min<std::uint64_t>(pcm.size() - inside, to - from);
                std::memcpy(destination + (from - offset), pcm.data() + inside, take);
                from += take;
                at += take;
            }
        }
    }
};

namespace {

// The rewritten bank's layout and its pieces.
std::unique_ptr<WaveBankStreamView::Plan> makePlan(const WaveBankInfo& bank, const std::uint8_t* file,
                                                    std::size_t size, std::uint32_t alignment)
{
    auto plan = std::make_unique<WaveBankStreamView::Plan>();
    plan->file = file;
    plan->fileSize = size;
    // Copied before the decoders are made, because they hold references to the seek tables in this
    // copy.
    plan->bank = bank;
    if (!bank.hasCompressedAudio()) {
        plan->passThrough = true;
        plan->size = size;
        return plan;
    }
    WaveBankLayout layout;
    layout.name = bank.name;
    layout.flags = bank.flags;
    layout.alignment = bank.alignment;
    layout.buildTime = bank.buildTime;
    layout.entryNames = bank.entryNames;
    layout.waveDataAlignment = alignment;
    const std::uint64_t sourceData = bank.segments[kSegmentWaveData].offset;
    std::uint64_t dataLength = 0;
    std::vector<WaveBankStreamView::Plan::Piece> pieces;
    for (std::size_t i = 0; i < bank.entries.size(); ++i) {
        WaveEntry entry = bank.entries[i];
        const WaveEntry original = entry;
        dataLength = alignUp(dataLength, alignment);
        WaveBankStreamView::Plan::Piece piece;
        piece.start = dataLength;
        std::vector<std::uint32_t> table;
        if (entry.format.tag == kWaveWma) {
            const std::uint32_t frameBytes = 2 * entry.format.channels;
            // Drops a partial last frame: a stereo frame is 4 bytes, so 10002 decoded bytes become
            // 10000 and the duration 2500 samples.
            std::uint32_t pcmBytes = wmaDecodedBytes(bank, i) / frameBytes * frameBytes;
            entry.format.tag = kWavePcm;
            entry.format.bitsFlag = 1;
            entry.format.blockAlignByte = frameBytes;
            entry.playLength = pcmBytes;
            entry.duration = pcmBytes / frameBytes;
            // Keeps the loop inside the new duration: with 2500 samples, start 2000 and length 800
            // become 2000 and 500. Clamping the start first keeps the subtraction from wrapping.
            entry.loopStart = std::min(entry.loopStart, entry.duration);
            entry.loopLength = std::min(entry.loopLength, entry.duration - entry.loopStart);
            piece.wma = std::make_unique<WaveBankStreamView::EntryDecoder>(
                original, plan->bank.seekTables[i], file + sourceData + original.playOffset);
        } else {
            table = bank.seekTables[i];
            piece.source = sourceData + original.playOffset;
        }
        // An offset too large for 32 bits is cut here, but the plan's size is then too large as
        // well and both callers turn the plan away.
        entry.playOffset = static_cast<std::uint32_t>(dataLength);
        piece.length = entry.playLength;
        dataLength += entry.playLength;
        layout.entries.push_back(entry);
        layout.seekTables.push_back(std::move(table));
        pieces.push_back(std::move(piece));
    }
    plan->header = writeWaveBankHeader(layout, dataLength);
    // Piece starts were relative to the wave data until now, because the header's size is known
    // only once the layout is complete.
    for (WaveBankStreamView::Plan::Piece& piece : pieces)
        piece.start += plan->header.size();
    plan->pieces = std::move(pieces);
    plan->size = plan->header.size() + dataLength;
    return plan;
}

} // namespace

// Reading the full range takes each entry's packets in order, so no packet is decoded twice.
bool decodeWaveBank(const WaveBankInfo& bank, const std::uint8_t* file, std::size_t size, std::string_view fileName,
                    std::vector<std::uint8_t>* image)
{
    image->clear();
    std::unique_ptr<WaveBankStreamView::Plan> plan = makePlan(bank, file, size, kInMemoryAlignment);
    if (plan->size > 0xFFFFFFFFu) {
        diagPrint("%.*s: decoded wave bank too large\n", static_cast<int>(fileName.size()), fileName.data());
        return false;
    }
    image->resize(plan->size);
    plan->read(0, image->data(), plan->size);
    WaveBankInfo check;
    // Puts the rewritten bytes through the same reader as a bank file, so the caller gets only an
    // image that reader accepts.
    if (!readWaveBank(image->data(), image->size(), fileName, &check)) {
        image->clear();
        return false;
    }
    return true;
}

// Defined here, where Plan is complete, because unique_ptr needs the full type to destroy it.
WaveBankStreamView::WaveBankStreamView() = default;
WaveBankStreamView::~WaveBankStreamView() = default;

std::unique_ptr<WaveBankStreamView> WaveBankStreamView::create(const WaveBankInfo& bank, const std::uint8_t* file,
                                                               std::size_t size, std::string_view fileName)
{
    std::unique_ptr<WaveBankStreamView> view(new WaveBankStreamView());
    view->plan_ = makePlan(bank, file, size, kStreamingAlignment);
    if (view->plan_->size > 0xFFFFFFFFu) {
        diagPrint("%.*s: decoded wave bank too large\n", static_cast<int>(fileName.size()), fileName.data());
        return nullptr;
    }
    return view;
}

// Needs no lock, as the size is fixed once create has returned.
std::uint64_t WaveBankStreamView::size() const { return plan_->size; }

bool WaveBankStreamView::read(std::uint64_t offset, void* destination, std::uint32_t count, std::uint32_t* bytesRead)
{
    std::lock_guard lock(mutex_);
    // A read across the end is shortened and one beyond it gives zero bytes; both return true, so
    // bytesRead tells the end.
    std::uint64_t available = offset < plan_->size ? std::min<std::uint64_t>(count, plan_->size - offset) : 0;
    plan_->read(offset, static_cast<std::uint8_t*>(destination), available);
    if (bytesRead != nullptr)
        *bytesRead = static_cast<std::uint32_t>(available);
    return true;
}

std::uint64_t WaveBankStreamView::packetsDecoded() const
{
    std::lock_guard lock(mutex_);
    return plan_->packetsDecoded;
}

} // namespace xact
