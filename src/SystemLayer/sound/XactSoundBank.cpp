// Sound banks (.xsb), little-endian:
//
//   header (0x8A bytes)
//     00 "SDBK"  04 u16 content version 43..46  06 u16 tool version 43  08 u16 -  0A 8 bytes time
//     12 u8 platform (0, 1 or 3)  13 u16 simple cues  15 u16 complex cues  17 u16 -
//     19 u16 cue hash entries  1B u8 wave banks  1C u16 sounds  1E u16 name bytes  20 u16 -
//     22 s32 offsets: simple cues, complex cues, cue names, -, variation tables, transition tables,
//        wave-bank names, cue hash, cue-name index, sounds  (-1: none)
//     4A char[64] bank name
//   then, in the order the engine reads them (whatever the offsets say):
//     wave-bank names   64 bytes each
//     sounds            u8 flags, u16 category, u8 volume, s16 pitch, u8 priority, u16 size;
//                       a complex sound (flag 0x01): u8 track count; a simple one: u16 wave, u8 bank;
//                       flags 0x0E: u16 RPC length; 0x02: u8 n, u32 RPC codes[n];
//                       0x04: per track u8 n, u32 RPC codes[n]; 0x10: u16 -, u8 n, u32 DSP codes[n];
//                       complex: per track u8 volume, u32 event-list code (+ u16 filter, u16 frequency
//                       from version 44), then every track's event list: u8 count, events of a
//                       7-byte head (u32 type and time, u16 -, u8 -) and a body by type
//     simple cues       5 bytes: u8 flags, u32 sound code
//     complex cues      15 bytes: u8 flags, u32 code, u32 transition table, u8 limit,
//                       u16 fade in, u16 fade out, u8 behaviour
//     variation tables  one per complex cue that names no sound (flag 0x04 clear)
//     transition tables one per complex cue that names one
//     cue hash          2 bytes per entry
//     cue-name index    6 bytes per cue: u32 name offset, u16 -
//     cue names         terminated texts
//   and nothing after them. Codes are byte offsets in the file.
//
// Refused: a short file, another magic, a version or platform the engine
// refuses, a record or text past the end, bytes left over, a non-empty section
// not where the header says, more than 65535 cues, an event type the engine
// cannot size, a sound flag 0x08, a track without events or without exactly
// one play-wave event, a variation table of no known kind or without entries,
// and every reference to nothing: a category, variable, RPC or DSP preset the
// settings lack, a wave bank not loaded or a wave it lacks, a cue or table
// entry naming no sound, an event list or table not where its code says.
#include "SystemLayer/sound/XactBanks.h"

#include "SystemLayer/core/BinaryReader.h"
#include "SystemLayer/core/Diagnostics.h"

#include <algorithm>
#include <set>

namespace xact {

namespace {

constexpr std::uint8_t kSoundComplex = 0x01;
constexpr std::uint8_t kSoundRpc = 0x02;
constexpr std::uint8_t kSoundTrackRpc = 0x04;
constexpr std::uint8_t kSoundRpcLength = 0x08;
constexpr std::uint8_t kSoundDsp = 0x10;
constexpr std::uint8_t kCueNamesSound = 0x04;
constexpr std::size_t kSimpleCueSize = 5;
constexpr std::size_t kComplexCueSize = 15;
constexpr std::size_t kTransitionSize = 26;
constexpr std::size_t kEffectBlockSize = 24;
constexpr std::size_t kXactSoundBankNameIndexSize = 6;
constexpr std::int32_t kNone = -1;

enum XactSoundBankOffset {
    kOffSimpleCues,
    kOffComplexCues,
    kOffCueNames,
    kOffUnknown,
    kOffVariations,
    kOffTransitions,
    kOffWaveBankNames,
    kOffCueHash,
    kOffNameIndex,
    kOffSounds,
    kXactSoundBankOffsetCount
};

// What a walk over the file has found so far, and what it checks against.
class Walk {
public:
    Walk(const std::uint8_t* data, std::size_t size, std::string_view file, const SoundBankLinks& links)
        : reader(data, size, file), file_(file), links_(links)
    {
        builtIn_ = builtInGlobalSettings();
        settings_ = links.settings != nullptr ? links.settings : &builtIn_;
    }

    bool refuse(const char* why)
    {
        diagPrint("%.*s: sound bank refused: %s\n", static_cast<int>(file_.size()), file_.data(), why);
        return false;
    }

    // A section starts where its header offset says, unless it is empty.
    bool at(std::int32_t offset, std::size_t count) const
    {
        return count == 0 || static_cast<std::int64_t>(reader.position()) == offset;
    }

    bool category(std::uint16_t index) const { return !links_.checkLinks || index < settings_->categories.size(); }
    bool variable(std::int32_t index) const
    {
        return !links_.checkLinks || (index >= 0 && static_cast<std::size_t>(index) < settings_->variables.size());
    }
    bool rpc(std::uint32_t code) const
    {
        return !links_.checkLinks || std::binary_search(settings_->rpcCodes.begin(), settings_->rpcCodes.end(), code);
    }
    bool hasDsp() const { return !links_.checkLinks || settings_->dspPresetCount > 0; }

    // A wave reference: the bank index into the name list, the wave into that
    // loaded bank.
    bool wave(std::uint16_t waveIndex, std::uint8_t bank) const
    {
        if (bank >= waveBankEntries.size())
            return false;
        return !links_.checkLinks || waveIndex < waveBankEntries[bank];
    }

    // u8 n then n RPC codes, each one the settings define.
    bool rpcList()
    {
        std::uint8_t count = reader.u8();
        for (std::uint8_t i = 0; i < count; ++i) {
            if (!rpc(reader.u32()))
                return false;
        }
        return reader.ok();
    }

    bool resolveWaveBanks(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            auto found = std::find_if(links_.waveBanks.begin(), links_.waveBanks.end(),
                                      [&name](const SoundBankLinks::WaveBank& bank) { return bank.name == name; });
            // A bank that is not loaded may still be listed; only a reference
            // to one of its waves is refused (it has no waves here).
            waveBankEntries.push_back(found != links_.waveBanks.end() ? found->entryCount : 0);
        }
        return true;
    }

    BinaryReader reader;
    std::vector<std::size_t> waveBankEntries;
    std::set<std::uint32_t> soundCodes;
    std::uint16_t contentVersion = 0;

private:
    std::string_view file_;
    const SoundBankLinks& links_;
    GlobalSettingsInfo builtIn_;
    const GlobalSettingsInfo* settings_;
};

// The variation body of event types 3 and 6: u32 word, 4 bytes, entries.
bool trackVariation(Walk& walk)
{
    std::uint32_t word = walk.reader.u32();
    walk.reader.skip(4);
    std::uint32_t count = word & 0xFFFF;
    if (count == 0)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t wave = walk.reader.u16();
        std::uint8_t bank = walk.reader.u8();
        walk.reader.skip(2);
        if (!walk.wave(wave, bank))
            return false;
    }
    return walk.reader.ok();
}

// One event; counts its play-wave events.
bool event(Walk& walk, int* playEvents)
{
    BinaryReader& reader = walk.reader;
    std::uint32_t info = reader.u32();
    reader.skip(3);
    switch (info & 0x1F) {
    case 0: reader.skip(1); return reader.ok();
    case 1:
    case 4: {
        reader.skip(1);
        std::uint16_t wave = reader.u16();
        std::uint8_t bank = reader.u8();
        reader.skip(5);
        if ((info & 0x1F) == 4)
            reader.skip(kEffectBlockSize);
        ++*playEvents;
        return reader.ok() && walk.wave(wave, bank);
    }
    case 3:
        reader.skip(6);
        ++*playEvents;
        return trackVariation(walk);
    case 6:
        reader.skip(6 + kEffectBlockSize);
        ++*playEvents;
        return trackVariation(walk);
    case 7:
    case 8:
    case 16:
    case 17: {
        std::uint8_t settings = reader.u8();
        reader.skip(14);
        bool repeating = (info & 0x1F) >= 16;
        if (repeating && !(settings & 0x01))
            reader.skip(4);
        return reader.ok();
    }
    case 9: reader.skip(4); return reader.ok();
    case 18: reader.skip(8); return reader.ok();
    default: return false; // the engine reads no body for the rest and loses its place
    }
}

bool sound(Walk& walk)
{
    BinaryReader& reader = walk.reader;
    walk.soundCodes.insert(static_cast<std::uint32_t>(reader.position()));
    std::uint8_t flags = reader.u8();
    std::uint16_t category = reader.u16();
    reader.skip(1 + 2 + 1 + 2);
    if (!reader.ok())
        return walk.refuse("a sound runs past the end");
    if (flags & kSoundRpcLength)
        return walk.refuse("a sound with flag 0x08");
    if (!walk.category(category))
        return walk.refuse("a sound names no category");
    std::size_t tracks = 1;
    if (flags & kSoundComplex) {
        tracks = reader.u8();
        if (tracks == 0)
            return walk.refuse("a complex sound without tracks");
    } else {
        std::uint16_t wave = reader.u16();
        std::uint8_t bank = reader.u8();
        if (!walk.wave(wave, bank))
            return walk.refuse("a sound names a wave that is not loaded");
    }
    if (flags & (kSoundRpc | kSoundTrackRpc | kSoundRpcLength)) {
        reader.skip(2);
        if ((flags & kSoundRpc) && !walk.rpcList())
            return walk.refuse("a sound names an RPC the settings lack");
        if (flags & kSoundTrackRpc) {
            for (std::size_t t = 0; t < tracks; ++t) {
                if (!walk.rpcList())
                    return walk.refuse("a track names an RPC the settings lack");
            }
        }
    }
    if (flags & kSoundDsp) {
        reader.skip(2);
        std::uint8_t count = reader.u8();
        reader.skip(static_cast<std::size_t>(count) * 4);
        if (count > 0 && !walk.hasDsp())
            return walk.refuse("a sound sends to a DSP preset the settings lack");
    }
    if (!reader.ok())
        return walk.refuse("a sound runs past the end");
    if (!(flags & kSoundComplex))
        return true;

    std::vector<std::uint32_t> eventLists(tracks);
    for (std::uint32_t& code : eventLists) {
        reader.skip(1);
        code = reader.u32();
        if (walk.contentVersion >= 44)
            reader.skip(4);
    }
    for (std::uint32_t code : eventLists) {
        if (!reader.ok() || reader.position() != code)
            return walk.refuse("an event list is not where its track says");
        std::uint8_t events = reader.u8();
        if (events == 0)
            return walk.refuse("a track without events");
        int playEvents = 0;
        for (std::uint8_t e = 0; e < events; ++e) {
            if (!event(walk, &playEvents))
                return walk.refuse("an event the engine cannot read or naming a wave that is not loaded");
        }
        if (playEvents != 1)
            return walk.refuse("a track without exactly one play-wave event");
    }
    return reader.ok() || walk.refuse("a sound runs past the end");
}

// One variation table: u32 word (entry count, table kind in bits 19-21),
// u16 -, s16 variable, then entries by kind.
bool variationTable(Walk& walk, std::vector<std::uint32_t>& soundReferences)
{
    BinaryReader& reader = walk.reader;
    std::uint32_t word = reader.u32();
    reader.skip(2);
    std::int16_t variable = reader.s16();
    std::uint32_t count = word & 0xFFFF;
    std::uint32_t kind = (word >> 19) & 0x7;
    if (count == 0 || !reader.ok())
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        switch (kind) {
        case 0:
        case 4: {
            std::uint16_t wave = reader.u16();
            std::uint8_t bank = reader.u8();
            if (kind == 0)
                reader.skip(2);
            if (!walk.wave(wave, bank))
                return false;
            break;
        }
        case 1:
            soundReferences.push_back(reader.u32());
            reader.skip(2);
            break;
        case 3:
            if (!walk.variable(variable))
                return false;
            soundReferences.push_back(reader.u32());
            reader.skip(12);
            break;
        default: return false;
        }
    }
    return reader.ok();
}

} // namespace

bool readSoundBank(const std::uint8_t* data, std::size_t size, std::string_view fileName, const SoundBankLinks& links,
                   SoundBankInfo* out)
{
    Walk walk(data, size, fileName, links);
    BinaryReader& reader = walk.reader;
    if (size < kSoundBankHeaderSize)
        return walk.refuse("shorter than its header");
    if (reader.u32() != kSoundBankMagic)
        return walk.refuse("not a sound bank");
    walk.contentVersion = reader.u16();
    std::uint16_t toolVersion = reader.u16();
    if (walk.contentVersion < 43 || walk.contentVersion > 46 || toolVersion != kSoundBankToolVersion)
        return walk.refuse("unsupported version");
    reader.skip(2 + 8);
    std::uint8_t platform = reader.u8();
    if (platform != 0 && platform != 1 && platform != 3)
        return walk.refuse("unsupported platform");
    std::size_t simpleCues = reader.u16();
    std::size_t complexCues = reader.u16();
    reader.skip(2);
    std::size_t hashEntries = reader.u16();
    std::size_t waveBanks = reader.u8();
    std::size_t sounds = reader.u16();
    reader.skip(4);
    std::int32_t offsets[kXactSoundBankOffsetCount];
    for (std::int32_t& offset : offsets)
        offset = reader.s32();
    SoundBankInfo info;
    info.name = std::string(reader.fixedString(kBankNameSize));
    if (!reader.ok())
        return walk.refuse("the bank name is not terminated");
    const std::size_t cues = simpleCues + complexCues;
    if (cues > 0xFFFF)
        return walk.refuse("more than 65535 cues");

    if (!walk.at(offsets[kOffWaveBankNames], waveBanks))
        return walk.refuse("wave-bank names not where the header says");
    for (std::size_t i = 0; i < waveBanks; ++i) {
        std::string_view name = reader.fixedString(kBankNameSize);
        if (!reader.ok())
            return walk.refuse("a wave-bank name is damaged");
        info.waveBankNames.emplace_back(name);
    }
    walk.resolveWaveBanks(info.waveBankNames);

    if (!walk.at(offsets[kOffSounds], sounds))
        return walk.refuse("sounds not where the header says");
    for (std::size_t i = 0; i < sounds; ++i) {
        if (!sound(walk))
            return false;
    }

    // Cues: codes are checked once every table has been seen.
    struct CueCode {
        bool namesSound;
        std::uint32_t code;
        std::uint32_t transition;
    };
    std::vector<CueCode> cueCodes;
    if (!walk.at(offsets[kOffSimpleCues], simpleCues) || !reader.containsArray(reader.position(), simpleCues, kSimpleCueSize))
        return walk.refuse("simple cues outside the file");
    for (std::size_t i = 0; i < simpleCues; ++i) {
        std::uint8_t flags = reader.u8();
        std::uint32_t code = reader.u32();
        if (!(flags & kCueNamesSound))
            return walk.refuse("a simple cue with variations");
        cueCodes.push_back({true, code, kNoTable});
    }
    if (!walk.at(offsets[kOffComplexCues], complexCues) ||
        !reader.containsArray(reader.position(), complexCues, kComplexCueSize))
        return walk.refuse("complex cues outside the file");
    for (std::size_t i = 0; i < complexCues; ++i) {
        std::uint8_t flags = reader.u8();
        std::uint32_t code = reader.u32();
        std::uint32_t transition = reader.u32();
        reader.skip(6);
        cueCodes.push_back({(flags & kCueNamesSound) != 0, code, transition});
    }

    std::vector<std::uint32_t> soundReferences;
    bool firstTable = true;
    for (const CueCode& cue : cueCodes) {
        if (cue.namesSound) {
            soundReferences.push_back(cue.code);
            continue;
        }
        if (firstTable && static_cast<std::int64_t>(reader.position()) != offsets[kOffVariations])
            return walk.refuse("variation tables not where the header says");
        firstTable = false;
        if (reader.position() != cue.code)
            return walk.refuse("a cue's variation table is not where its code says");
        if (!variationTable(walk, soundReferences))
            return walk.refuse("a variation table is damaged or names what is not there");
    }
    bool firstTransition = true;
    for (const CueCode& cue : cueCodes) {
        if (cue.transition == 0 || cue.transition == kNoTable)
            continue;
        if (firstTransition && static_cast<std::int64_t>(reader.position()) != offsets[kOffTransitions])
            return walk.refuse("transition tables not where the header says");
        firstTransition = false;
        if (reader.position() != cue.transition)
            return walk.refuse("a transition table is not where its cue says");
        std::uint32_t count = reader.u32();
        if (!reader.ok() || !reader.containsArray(reader.position(), count, kTransitionSize))
            return walk.refuse("a transition table runs past the end");
        reader.skip(static_cast<std::size_t>(count) * kTransitionSize);
    }
    for (std::uint32_t code : soundReferences) {
        if (walk.soundCodes.count(code) == 0)
            return walk.refuse("a cue or variation names no sound");
    }

    if (offsets[kOffCueHash] != kNone) {
        if (!walk.at(offsets[kOffCueHash], hashEntries) || !reader.skip(hashEntries * 2))
            return walk.refuse("the cue hash is damaged");
    }
    if (offsets[kOffNameIndex] != kNone) {
        if (!walk.at(offsets[kOffNameIndex], cues) || !reader.containsArray(reader.position(), cues, kXactSoundBankNameIndexSize))
            return walk.refuse("the cue-name index is damaged");
        std::vector<std::uint32_t> pointers(cues);
        for (std::uint32_t& pointer : pointers) {
            pointer = reader.u32();
            reader.skip(2);
        }
        if (offsets[kOffCueNames] != kNone) {
            if (!walk.at(offsets[kOffCueNames], cues))
                return walk.refuse("cue names not where the header says");
            for (std::size_t i = 0; i < cues; ++i) {
                std::string_view name = reader.stringAt(reader.position());
                if (pointers[i] != reader.position() || name.data() == nullptr || !reader.skip(name.size() + 1))
                    return walk.refuse("a cue name is damaged");
                info.cueNames.emplace_back(name);
            }
        }
    } else if (offsets[kOffCueNames] != kNone) {
        // Names without their index: the engine still reads them in order.
        for (std::size_t i = 0; i < cues; ++i) {
            std::string_view name = reader.stringAt(reader.position());
            if (name.data() == nullptr || !reader.skip(name.size() + 1))
                return walk.refuse("a cue name is damaged");
            info.cueNames.emplace_back(name);
        }
    }

    if (!reader.ok() || reader.position() != size)
        return walk.refuse("the records do not fill the file exactly");
    info.cueCount = cues;
    info.soundCount = sounds;
    *out = std::move(info);
    return true;
}

} // namespace xact
