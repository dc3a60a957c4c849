// Wave banks (.xwb), little-endian:
//
//   header (0x34 bytes)    00 "WBND"  04 u32 content version  08 u32 header version
//                          0C 5 x {u32 offset, u32 length}: bank data, entries,
//                             seek tables, entry names, wave data
//   bank data (96 bytes)   +00 u32 flags (0x1 streaming, 0x10000 entry names, 0x20000 compact,
//                              0x80000 seek tables)   +04 u32 entry count
//                          +08 char[64] bank name     +48 u32 entry size (24)
//                          +4C u32 name size          +50 u32 alignment   +54 u32 -   +58 u64 build time
//   entries (24 bytes)     u32 flags (bits 0-3) and duration in samples (bits 4-31), u32 format word,
//                          u32 play offset (in the wave data), u32 play length, u32 loop start, u32 loop length
//   seek tables            u32 offset per entry (-1 none) from the end of these offsets;
//                          at each: u32 n, u32 values[n]
//   entry names            64 bytes per entry
//   wave data
//
// Refused: a short file, another magic (also the byte-swapped one), a version
// the engine refuses, a segment outside the file, an entry size other than 24,
// the compact layout (the engine mishandles it), more entries than segment 1
// holds, an unterminated bank or entry name, and any entry the engine would
// play outside its data: a play region outside the wave data, no channels,
// a rate outside 1000..200000, a duration longer than the data, a loop outside
// the duration, ADPCM with more than two channels, WMA or XMA with table
// indices out of range or without a seek table inside segment 2.
#include "SystemLayer/sound/XactBanks.h"

#include "SystemLayer/core/BinaryReader.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"

namespace xact {

namespace {

// Reads wave bank files into a WaveBankInfo and writes them from a WaveBankLayout. Reading goes
// from header to segments, bank data, entries, seek tables and names, with each size checked
// before it is relied on; entryFault then judges each entry once its seek table is loaded. The
// first failure prints a reason and refuses the whole bank. Writing builds everything ahead of the
// wave data, filling in segment positions as each part is appended. WaveFormat::pack and unpack
// are the shared step that keeps both directions in agreement on the format word.
constexpr std::uint32_t kMinimumSampleRate = 1000;
constexpr std::uint32_t kMaximumSampleRate = 200000;
constexpr std::size_t kSeekTableHead = 4;
// Most PCM one WMA packet can give: sixteen frames of 2048 samples of two
// 16-bit channels. A seek table claiming more is no WMA table.
constexpr std::uint64_t kMostBytesPerWmaPacket = 16ull * 2048 * 2 * 2;

// Returns false in every case so that a caller can report and fail in one return statement. The
// name is printed with an explicit length because a string_view need not end in a zero byte.
bool xactWaveBankRefuse(std::string_view file, const char* why)
{
    diagPrint("%.*s: wave bank refused: %s\n", static_cast<int>(file.size()), file.data(), why);
    return false;
}

std::uint32_t bytesPerSample(const WaveFormat& format) { return format.bitsFlag ? 2u : 1u; }

// Checks one entry against the rules the engine relies on (see above).
const char* entryFault(const WaveEntry& entry, const Region& waveData, const std::vector<std::uint32_t>& seekTable)
{
    const WaveFormat& format = entry.format;
    // Compares with the room left after the offset, because offset + length could wrap in 32 bits.
    // With 1000 bytes of wave data, offset 900 and length 200 fail as 200 > 100.
    if (entry.playOffset > waveData.length || entry.playLength > waveData.length - entry.playOffset)
        return "an entry plays outside the wave data";
    // Must come before the format cases: the PCM case divides by a block size that is a multiple
    // of the channel count.
    if (format.channels == 0)
        return "an entry without channels";
    // The rate field has 18 bits and can hold up to 262143, so the upper limit does exclude values
    // a file can contain.
    if (format.sampleRate < kMinimumSampleRate || format.sampleRate > kMaximumSampleRate)
        return "an entry's sample rate is out of range";
    // The same subtraction form as for the play region. A start and length of zero pass, and so
    // does an empty loop exactly at the end.
    if (entry.loopStart > entry.duration || entry.loopLength > entry.duration - entry.loopStart)
        return "an entry loops outside its duration";
    switch (format.tag) {
    case kWavePcm: {
        std::uint32_t blockAlign = format.channels * bytesPerSample(format);
        // Duration counts samples per channel. Two 16-bit channels make 4-byte frames, so 4002
        // bytes allow 1000 samples; the division drops the incomplete frame.
        if (entry.duration > entry.playLength / blockAlign)
            return "an entry is longer than its data";
        return nullptr;
    }
    case kWaveAdpcm: {
        if (format.channels > 2)
            return "an ADPCM entry with more than two channels";
        // An incomplete last block does not count. The 64-bit type keeps the product with the
        // samples per block from wrapping before the comparison.
        std::uint64_t blocks = entry.playLength / adpcmBlockBytes(format.blockAlignByte, format.channels);
        if (entry.duration > blocks * adpcmSamplesPerBlock(format.blockAlignByte))
            return "an entry is longer than its data";
        return nullptr;
    }
    case kWaveWma:
    case kWaveXma: {
        // One byte carries two table indices: the low five bits for the packet size, the top three
        // for the byte rate. 0x43 means index 3 and index 2. This check must precede the table
        // lookup in the WMA branch.
        if ((format.blockAlignByte & 0x1F) >= std::size(kWmaBlockAlign) ||
            (format.blockAlignByte >> 5) >= std::size(kWmaAverageBytesPerSecond))
            return "a compressed entry's format indices are out of range";
        if (format.tag == kWaveWma && format.bitsFlag != 0)
            return "a WMA Pro entry";
        // The table is empty when the bank lacks the flag or the segment, when the entry's offset
        // is -1, or when its count is 0.
        if (seekTable.empty())
            return "a compressed entry without a seek table";
        if (format.tag == kWaveWma) {
            if (format.channels > 2)
                return "a WMA entry with more than two channels";
            // The table has one value per packet, so with 2000-byte packets an entry of 10000
            // bytes may list at most 5.
            if (seekTable.size() > entry.playLength / kWmaBlockAlign[format.blockAlignByte & 0x1F])
                return "a WMA seek table lists more packets than the entry holds";
            // Values are running totals of decoded bytes, so they may repeat but not fall. After
            // the loop, previous holds the last and largest, the one wmaDecodedBytes reports.
            std::uint32_t previous = 0;
            for (std::uint32_t value : seekTable) {
                if (value < previous)
                    return "a WMA seek table that goes backwards";
                previous = value;
            }
            // One packet may account for 131072 bytes, so a table of 3 values may end at 393216 at
            // most.
            if (previous > seekTable.size() * kMostBytesPerWmaPacket)
                return "a WMA seek table claims more than its packets can hold";
        }
        return nullptr;
    }
    default: return "an entry of an unknown format";
    }
}

} // namespace

// From the low end: 2 bits tag, 3 channels, 18 sample rate, 8 block-align byte, 1 bits flag.
// 0x82158888 gives tag 0, 2 channels, 44100 Hz, block-align byte 4 and bits flag 1.
WaveFormat WaveFormat::unpack(std::uint32_t word)
{
    WaveFormat format;
    format.tag = word & 0x3;
    format.channels = (word >> 2) & 0x7;
    format.sampleRate = (word >> 5) & 0x3FFFF;
    format.blockAlignByte = (word >> 23) & 0xFF;
    format.bitsFlag = word >> 31;
    return format;
}

// Inverse of unpack. The masks stop an oversized value from spilling into its neighbour, but its
// high bits are lost: 8 channels would be stored as 0.
std::uint32_t WaveFormat::pack() const
{
    return (tag & 0x3) | ((channels & 0x7) << 2) | ((sampleRate & 0x3FFFF) << 5) | ((blockAlignByte & 0xFF) << 23) |
           ((bitsFlag & 0x1) << 31);
}

// True as soon as one entry is WMA. XMA entries do not count, and a bank without entries gives
// false.
bool WaveBankInfo::hasCompressedAudio() const
{
    for (const WaveEntry& entry : entries) {
        if (entry.format.tag == kWaveWma)
            return true;
    }
    return false;
}

// Takes the last running total of the entry's seek table: {4096, 8192, 12288} gives 12288. An
// index past the tables or an entry without one gives 0, so 0 also means unknown.
std::uint32_t wmaDecodedBytes(const WaveBankInfo& bank, std::size_t entry)
{
    if (entry >= bank.seekTables.size() || bank.seekTables[entry].empty())
        return 0;
    return bank.seekTables[entry].back();
}

// The remainder keeps the five-bit index below 17 even for an entry that did not come through
// readWaveBank; 20 would select element 3.
std::uint32_t wmaPacketBytes(const WaveEntry& entry) { return kWmaBlockAlign[(entry.format.blockAlignByte & 0x1F) % 17]; }

// The top three bits select a byte rate, with 7 wrapping to 0, and the factor 8 turns bytes per
// second into bits per second.
std::uint32_t wmaBitRate(const WaveEntry& entry)
{
    return kWmaAverageBytesPerSecond[(entry.format.blockAlignByte >> 5) % 7] * 8;
}

// Works on a local info and moves it to *out at the very end, so a refused file leaves the
// caller's object as it was. Wave data is not copied; its position stays in the segments as an
// offset from the start of the file.
bool readWaveBank(const std::uint8_t* data, std::size_t size, std::string_view fileName, WaveBankInfo* out)
{
    BinaryReader reader(data, size, fileName);
    // The fixed header is 12 bytes plus five 8-byte regions, 52 in all; with that much present,
    // the header reads below stay inside the file.
    if (size < kWaveBankHeaderSize)
        return xactWaveBankRefuse(fileName, "shorter than its header");
    if (reader.u32() != kWaveBankMagic)
        return xactWaveBankRefuse(fileName, "not a wave bank");
    WaveBankInfo info;
    info.contentVersion = reader.u32();
    info.headerVersion = reader.u32();
    // Just the low 16 bits of each version are compared: 43 to 46 for the content, 42 to 44 for
    // the header.
    if ((info.contentVersion & 0xFFFF) < 43 || (info.contentVersion & 0xFFFF) > 46 ||
        (info.headerVersion & 0xFFFF) < 42 || (info.headerVersion & 0xFFFF) > 44)
        return xactWaveBankRefuse(fileName, "unsupported version");
    // All five regions are checked here, before any is used. The seek-table reader below depends
    // on it when it adds an offset to the raw data pointer.
    for (Region& segment : info.segments) {
        segment.offset = reader.u32();
        segment.length = reader.u32();
        if (!reader.contains(segment.offset, segment.length))
            return xactWaveBankRefuse(fileName, "a segment lies outside the file");
    }

    BinaryReader bankData(data, size, fileName);
    if (!bankData.seek(info.segments[kSegmentBankData].offset) || bankData.remaining() < kWaveBankDataSize)
        return xactWaveBankRefuse(fileName, "the bank data lies outside the file");
    info.flags = bankData.u32();
    std::uint32_t entryCount = bankData.u32();
    std::string_view name = bankData.fixedString(kBankNameSize);
    std::uint32_t entrySize = bankData.u32();
    bankData.u32(); // name size: names are always 64 bytes
    info.alignment = bankData.u32();
    bankData.u32();
    // Low half first, in two statements, because C++ does not fix the order in which the operands
    // of one | expression would be read.
    info.buildTime = bankData.u32();
    info.buildTime |= static_cast<std::uint64_t>(bankData.u32()) << 32;
    // One test covers the whole run of reads above. The size was checked beforehand, which leaves
    // an unterminated name as the failure to catch.
    if (!bankData.ok())
        return xactWaveBankRefuse(fileName, "the bank name is not terminated");
    info.name = std::string(name);
    if (entrySize != kWaveBankEntrySize)
        return xactWaveBankRefuse(fileName, "entries are not 24 bytes");
    if (info.flags & kWaveBankCompact)
        return xactWaveBankRefuse(fileName, "compact entries");
    const Region& entries = info.segments[kSegmentEntries];
    // Dividing the segment length avoids an overflow in count * 24; a segment of 100 bytes holds 4
    // entries. It also bounds the resize below by the file's real size.
    if (entryCount > entries.length / kWaveBankEntrySize)
        return xactWaveBankRefuse(fileName, "more entries than the entry segment holds");

    BinaryReader entryReader(data, size, fileName);
    entryReader.seek(entries.offset);
    info.entries.resize(entryCount);
    for (WaveEntry& entry : info.entries) {
        // The low 4 bits are flags and the upper 28 the duration: 0x00012342 gives flags 2 and
        // duration 0x1234, or 4660 samples.
        std::uint32_t flagsAndDuration = entryReader.u32();
        entry.flags = flagsAndDuration & 0xF;
        entry.duration = flagsAndDuration >> 4;
        entry.format = WaveFormat::unpack(entryReader.u32());
        entry.playOffset = entryReader.u32();
        entry.playLength = entryReader.u32();
        entry.loopStart = entryReader.u32();
        entry.loopLength = entryReader.u32();
    }

    // Seek tables: read only when flagged and present, as the engine does.
    info.seekTables.resize(entryCount);
    const Region& seek = info.segments[kSegmentSeekTables];
    if ((info.flags & kWaveBankSeekTables) && seek.length > 0) {
        BinaryReader tables(data + seek.offset, seek.length, fileName);
        // The list of offsets must fit first; this is also what keeps tables.size() - base below
        // from going under zero.
        if (!tables.containsArray(0, entryCount, 4))
            return xactWaveBankRefuse(fileName, "seek-table offsets outside their segment");
        // Stored offsets count from the end of the offset list. With 3 entries base is 12, so a
        // stored 8 means byte 20 of the segment.
        const std::size_t base = static_cast<std::size_t>(entryCount) * 4;
        for (std::uint32_t i = 0; i < entryCount; ++i) {
            tables.seek(static_cast<std::size_t>(i) * 4);
            std::uint32_t offset = tables.u32();
            // The entry keeps an empty table, which is fine for PCM and ADPCM but makes entryFault
            // refuse WMA and XMA.
            if (offset == 0xFFFFFFFF)
                continue;
            if (offset > tables.size() - base || !tables.seek(base + offset))
                return xactWaveBankRefuse(fileName, "a seek table outside its segment");
            std::uint32_t count = tables.u32();
            // The count comes from the file, so it is measured against the segment before the
            // resize; otherwise a bad value could request gigabytes.
            if (!tables.ok() || !tables.containsArray(tables.position(), count, 4))
                return xactWaveBankRefuse(fileName, "a seek table outside its segment");
            info.seekTables[i].resize(count);
            for (std::uint32_t& value : info.seekTables[i])
                value = tables.u32();
        }
    }

    // Without the flag entryNames stays empty instead of holding one blank per entry, so check its
    // size before indexing it by entry.
    if (info.flags & kWaveBankEntryNames) {
        const Region& names = info.segments[kSegmentEntryNames];
        if (entryCount > names.length / kBankNameSize)
            return xactWaveBankRefuse(fileName, "entry names outside their segment");
        BinaryReader nameReader(data, size, fileName);
        nameReader.seek(names.offset);
        for (std::uint32_t i = 0; i < entryCount; ++i) {
            std::string_view entryName = nameReader.fixedString(kBankNameSize);
            if (!nameReader.ok())
                return xactWaveBankRefuse(fileName, "an entry name is not terminated");
            info.entryNames.emplace_back(entryName);
        }
    }

    // Runs last because the checks need the seek tables as well as the entries.
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        if (const char* fault = entryFault(info.entries[i], info.segments[kSegmentWaveData], info.seekTables[i]))
            return xactWaveBankRefuse(fileName, fault);
    }
    *out = std::move(info);
    return true;
}

// The header comes back already padded to the wave data's alignment, so appending the data
// directly puts it at the offset recorded in the last segment.
std::vector<std::uint8_t> writeWaveBankImage(const WaveBankLayout& layout)
{
    std::vector<std::uint8_t> image = writeWaveBankHeader(layout, layout.waveData.size());
    image.insert(image.end(), layout.waveData.begin(), layout.waveData.end());
    return image;
}

// Needs just the length of the wave data, so the data itself can be written separately. The size
// of the returned image is the file offset where that data must start.
std::vector<std::uint8_t> writeWaveBankHeader(const WaveBankLayout& layout, std::size_t waveDataLength)
{
    const std::size_t entryCount = layout.entries.size();
    bool hasSeekTables = false;
    for (const auto& table : layout.seekTables)
        hasSeekTables = hasSeekTables || !table.empty();
    const bool hasNames = !layout.entryNames.empty();

    // Zero filling supplies the fields not written below, the padding of the bank name and its
    // terminator.
    std::vector<std::uint8_t> image(kWaveBankHeaderSize + kWaveBankDataSize, 0);
    auto put32 = [&image](std::size_t at, std::uint32_t value) { bytes::store_le32(image.data() + at, value); };
    // Takes the position before growing the image and asks for data() afterwards, since the resize
    // may move the buffer.
    auto append32 = [&image](std::uint32_t value) {
        std::size_t at = image.size();
        image.resize(at + 4);
        bytes::store_le32(image.data() + at, value);
    };
    // Each segment has an 8-byte slot in the header: segment 2 has its offset at 0x1C and its
    // length at 0x20.
    auto setSegment = [&](int segment, std::size_t offset, std::size_t length) {
        put32(0x0C + static_cast<std::size_t>(segment) * 8, static_cast<std::uint32_t>(offset));
        put32(0x10 + static_cast<std::size_t>(segment) * 8, static_cast<std::uint32_t>(length));
    };

    put32(0, kWaveBankMagic);
    put32(4, kContentVersion);
    put32(8, kWaveBankHeaderVersion);
    setSegment(kSegmentBankData, kWaveBankHeaderSize, kWaveBankDataSize);

    // These three flags describe the layout produced here, so the caller's values are dropped.
    // Names and seek tables are flagged again if present; compact stays off because entries are
    // written at their full 24 bytes.
    std::uint32_t flags = layout.flags & ~(kWaveBankEntryNames | kWaveBankSeekTables | kWaveBankCompact);
    if (hasNames)
        flags |= kWaveBankEntryNames;
    if (hasSeekTables)
        flags |= kWaveBankSeekTables;
    const std::size_t bank = kWaveBankHeaderSize;
    put32(bank + 0x00, flags);
    put32(bank + 0x04, static_cast<std::uint32_t>(entryCount));
    // Copies at most 63 bytes and so leaves the final zero in place; a longer name is cut.
    // readWaveBank refuses a name without that terminator.
    for (std::size_t i = 0; i < layout.name.size() && i + 1 < kBankNameSize; ++i)
        image[bank + 0x08 + i] = static_cast<std::uint8_t>(layout.name[i]);
    put32(bank + 0x48, kWaveBankEntrySize);
    put32(bank + 0x4C, kBankNameSize);
    put32(bank + 0x50, layout.alignment);
    put32(bank + 0x58, static_cast<std::uint32_t>(layout.buildTime));
    put32(bank + 0x5C, static_cast<std::uint32_t>(layout.buildTime >> 32));

    std::size_t entriesAt = image.size();
    for (const WaveEntry& entry : layout.entries) {
        // The duration has 28 bits here, so it must be below 268435456 to survive the shift.
        append32((entry.flags & 0xF) | (entry.duration << 4));
        append32(entry.format.pack());
        append32(entry.playOffset);
        append32(entry.playLength);
        append32(entry.loopStart);
        append32(entry.loopLength);
    }
    setSegment(kSegmentEntries, entriesAt, image.size() - entriesAt);

    std::size_t seekAt = image.size();
    if (hasSeekTables) {
        // Offsets and tables are gathered apart because all offsets must precede the first table
        // in the file.
        std::vector<std::uint32_t> offsets;
        std::vector<std::uint32_t> bodies;
        for (std::size_t i = 0; i < entryCount; ++i) {
            const std::vector<std::uint32_t>* table = i < layout.seekTables.size() ? &layout.seekTables[i] : nullptr;
            if (table == nullptr || table->empty()) {
                offsets.push_back(0xFFFFFFFF);
                continue;
            }
            // Taken before this table is added, in bytes. Tables of 2 values, none and 3 values
            // give offsets 0, 0xFFFFFFFF and 12, as the first occupies its count plus 2 values.
            offsets.push_back(static_cast<std::uint32_t>(bodies.size() * 4));
            bodies.push_back(static_cast<std::uint32_t>(table->size()));
            bodies.insert(bodies.end(), table->begin(), table->end());
        }
        for (std::uint32_t offset : offsets)
            append32(offset);
        for (std::uint32_t value : bodies)
            append32(value);
    }
    // Set even without tables; the length is then 0, which the reader treats as absent.
    setSegment(kSegmentSeekTables, seekAt, image.size() - seekAt);

    std::size_t namesAt = image.size();
    if (hasNames) {
        for (std::size_t i = 0; i < entryCount; ++i) {
            std::size_t at = image.size();
            // Every entry gets its 64 bytes, named or not, because names are found by position. A
            // missing name reads back as an empty string.
            image.resize(at + kBankNameSize, 0);
            if (i < layout.entryNames.size()) {
                const std::string& entryName = layout.entryNames[i];
                for (std::size_t c = 0; c < entryName.size() && c + 1 < kBankNameSize; ++c)
                    image[at + c] = static_cast<std::uint8_t>(entryName[c]);
            }
        }
    }
    setSegment(kSegmentEntryNames, namesAt, image.size() - namesAt);

    // Zero means no alignment and becomes 1 to avoid dividing by zero. The next line rounds up:
    // 300 bytes at alignment 2048 grow to 2048, while 2048 stay unchanged.
    std::size_t alignment = layout.waveDataAlignment == 0 ? 1 : layout.waveDataAlignment;
    image.resize((image.size() + alignment - 1) / alignment * alignment, 0);
    // Must follow the padding, since the image size is now the wave data's offset.
    setSegment(kSegmentWaveData, image.size(), waveDataLength);
    return image;
}

} // namespace xact
