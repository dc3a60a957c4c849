// Global settings (.xgs), little-endian:
//
//   header (0x4D bytes)
//     00 "XGSF"   04 u16 content version 43..46   06 u16 tool version (low byte 42)
//     08 u16 -    0A 8 bytes time                 12 u8 format 3 or 7
//     13 u16 x 7  counts: categories, variables, blob 1, blob 2, RPCs, DSP presets, DSP parameters
//     21 u32 x 11 offsets: categories, variables, blob 1, category-name index, blob 2,
//                 variable-name index, category names, variable names, RPCs, DSP presets, DSP parameters
//   then, in the order the engine reads them (whatever the offsets say):
//     categories     10 bytes each: u8 instance limit, u16 fade in, u16 fade out, u8 behaviour,
//                    u16 parent (0xFFFF none), u8 volume, u8 visibility
//     variables      13 bytes each: u8 access, f32 initial, f32 minimum, f32 maximum
//     RPCs           u16 variable, u8 point count n, u16 parameter, n x {f32 x, f32 y, u8 curve}
//     DSP presets    5 bytes each: u8 access, u16 parameter count, u16 -
//     DSP parameters 15 bytes each, the presets' counts added up
//     blob 1         2 bytes each
//     category-name index   6 bytes each: u32 name offset, u16 -
//     category names        terminated texts
//     blob 2         2 bytes each
//     variable-name index   6 bytes each
//     variable names        terminated texts
//   and nothing after them.
//
// Refused: a short file, another magic (also the byte-swapped one), a version
// the engine refuses, a record or text running past the end, bytes left over,
// a non-empty section whose offset is not where it lies, a name-index entry
// not pointing at its name, a category parent that is no category or makes a
// cycle, an RPC without points or naming no variable, an RPC parameter past
// a preset's parameters, and a first preset with fewer than 22 parameters.
#include "SystemLayer/sound/XactBanks.h"

#include "SystemLayer/core/BinaryReader.h"
#include "SystemLayer/core/Diagnostics.h"

#include <algorithm>

namespace xact {

namespace {

constexpr std::size_t kCategorySize = 10;
constexpr std::size_t kVariableSize = 13;
constexpr std::size_t kPresetSize = 5;
constexpr std::size_t kParameterSize = 15;
constexpr std::size_t kBlobSize = 2;
constexpr std::size_t kNameIndexSize = 6;
constexpr std::size_t kRpcPointSize = 9;
// Parameters of the first preset that the engine feeds its reverb every update.
constexpr std::uint16_t kReverbParameterCount = 22;
// RPC parameters from this one up name a DSP parameter (parameter - 5).
constexpr std::uint16_t kFirstDspRpcParameter = 5;

enum Count { kCategories, kVariables, kBlob1, kBlob2, kRpcs, kPresets, kParameters, kCountCount };
enum Offset {
    kOffCategories,
    kOffVariables,
    kOffBlob1,
    kOffCategoryIndex,
    kOffBlob2,
    kOffVariableIndex,
    kOffCategoryNames,
    kOffVariableNames,
    kOffRpcs,
    kOffPresets,
    kOffParameters,
    kOffsetCount
};

bool refuse(std::string_view file, const char* why)
{
    diagPrint("%.*s: global settings refused: %s\n", static_cast<int>(file.size()), file.data(), why);
    return false;
}

// A section must start where its header offset says, unless it is empty.
bool at(const BinaryReader& reader, std::uint32_t offset, std::size_t count)
{
    return count == 0 || reader.position() == offset;
}

// An index of count {u32 offset, u16} records followed by the count texts it
// points at, each terminated inside the file.
bool readNames(BinaryReader& reader, std::size_t count, std::uint32_t indexOffset, std::uint32_t namesOffset,
               std::vector<std::string>* names)
{
    if (!at(reader, indexOffset, count) || !reader.containsArray(reader.position(), count, kNameIndexSize))
        return false;
    std::vector<std::uint32_t> pointers(count);
    for (std::size_t i = 0; i < count; ++i) {
        pointers[i] = reader.u32();
        reader.u16();
    }
    if (!at(reader, namesOffset, count))
        return false;
    names->clear();
    for (std::size_t i = 0; i < count; ++i) {
        if (pointers[i] != reader.position())
            return false;
        std::string_view name = reader.stringAt(reader.position());
        if (name.data() == nullptr || !reader.skip(name.size() + 1))
            return false;
        names->emplace_back(name);
    }
    return reader.ok();
}

} // namespace

GlobalSettingsInfo builtInGlobalSettings()
{
    GlobalSettingsInfo info;
    info.categories = {"Global", "Default", "Music"};
    return info;
}

bool readGlobalSettings(const std::uint8_t* data, std::size_t size, std::string_view fileName, GlobalSettingsInfo* out)
{
    BinaryReader reader(data, size, fileName);
    if (size < kGlobalSettingsHeaderSize)
        return refuse(fileName, "shorter than its header");
    if (reader.u32() != kGlobalSettingsMagic)
        return refuse(fileName, "not a global settings file");
    std::uint16_t contentVersion = reader.u16();
    std::uint16_t toolVersion = reader.u16();
    if (contentVersion < 43 || contentVersion > 46 || (toolVersion & 0xFF) != kGlobalSettingsToolVersion)
        return refuse(fileName, "unsupported version");
    reader.skip(2 + 8);
    std::uint8_t format = reader.u8();
    if (format != 3 && format != 7)
        return refuse(fileName, "unsupported format");
    std::size_t counts[kCountCount];
    for (std::size_t& count : counts)
        count = reader.u16();
    std::uint32_t offsets[kOffsetCount];
    for (std::uint32_t& offset : offsets)
        offset = reader.u32();

    GlobalSettingsInfo info;

    // Categories: parents are checked once all are read.
    if (!at(reader, offsets[kOffCategories], counts[kCategories]) ||
        !reader.containsArray(reader.position(), counts[kCategories], kCategorySize))
        return refuse(fileName, "categories outside the file");
    std::vector<std::uint16_t> parents(counts[kCategories]);
    for (std::uint16_t& parent : parents) {
        reader.skip(6);
        parent = reader.u16();
        reader.skip(2);
    }
    for (std::size_t i = 0; i < parents.size(); ++i) {
        // Walking up from any category must reach the top within count steps.
        std::size_t steps = 0;
        for (std::uint16_t c = parents[i]; c != kNoParent; c = parents[c]) {
            if (c >= parents.size() || ++steps > parents.size())
                return refuse(fileName, "a category parent that is no category or makes a cycle");
        }
    }

    if (!at(reader, offsets[kOffVariables], counts[kVariables]) ||
        !reader.containsArray(reader.position(), counts[kVariables], kVariableSize))
        return refuse(fileName, "variables outside the file");
    info.variables.resize(counts[kVariables]);
    for (GlobalSettingsInfo::Variable& variable : info.variables) {
        variable.access = reader.u8();
        reader.skip(12);
    }

    // RPCs: their parameters are checked against the presets read after them.
    if (!at(reader, offsets[kOffRpcs], counts[kRpcs]))
        return refuse(fileName, "RPCs not where the header says");
    std::vector<std::uint16_t> rpcParameters;
    for (std::size_t i = 0; i < counts[kRpcs]; ++i) {
        auto code = static_cast<std::uint32_t>(reader.position());
        std::uint16_t variable = reader.u16();
        std::uint8_t points = reader.u8();
        std::uint16_t parameter = reader.u16();
        if (!reader.ok() || !reader.skip(static_cast<std::size_t>(points) * kRpcPointSize))
            return refuse(fileName, "an RPC runs past the end");
        if (points == 0 || variable >= counts[kVariables])
            return refuse(fileName, "an RPC without points or naming no variable");
        info.rpcCodes.push_back(code);
        rpcParameters.push_back(parameter);
    }

    if (!at(reader, offsets[kOffPresets], counts[kPresets]) ||
        !reader.containsArray(reader.position(), counts[kPresets], kPresetSize))
        return refuse(fileName, "DSP presets outside the file");
    std::vector<std::uint16_t> presetParameters(counts[kPresets]);
    std::size_t parameterRecords = 0;
    for (std::uint16_t& count : presetParameters) {
        reader.u8();
        count = reader.u16();
        reader.u16();
        parameterRecords += count;
    }
    if (!presetParameters.empty() && presetParameters[0] < kReverbParameterCount)
        return refuse(fileName, "the first DSP preset lacks the reverb parameters");
    for (std::uint16_t parameter : rpcParameters) {
        if (parameter < kFirstDspRpcParameter)
            continue;
        for (std::uint16_t count : presetParameters) {
            if (parameter - kFirstDspRpcParameter >= count)
                return refuse(fileName, "an RPC names a DSP parameter a preset lacks");
        }
    }
    if (!at(reader, offsets[kOffParameters], parameterRecords) ||
        !reader.containsArray(reader.position(), parameterRecords, kParameterSize))
        return refuse(fileName, "DSP parameters outside the file");
    reader.skip(parameterRecords * kParameterSize);

    if (!at(reader, offsets[kOffBlob1], counts[kBlob1]) ||
        !reader.containsArray(reader.position(), counts[kBlob1], kBlobSize))
        return refuse(fileName, "first name table outside the file");
    reader.skip(counts[kBlob1] * kBlobSize);
    if (!readNames(reader, counts[kCategories], offsets[kOffCategoryIndex], offsets[kOffCategoryNames], &info.categories))
        return refuse(fileName, "category names damaged");
    if (!at(reader, offsets[kOffBlob2], counts[kBlob2]) ||
        !reader.containsArray(reader.position(), counts[kBlob2], kBlobSize))
        return refuse(fileName, "second name table outside the file");
    reader.skip(counts[kBlob2] * kBlobSize);
    std::vector<std::string> variableNames;
    if (!readNames(reader, counts[kVariables], offsets[kOffVariableIndex], offsets[kOffVariableNames], &variableNames))
        return refuse(fileName, "variable names damaged");
    for (std::size_t i = 0; i < variableNames.size(); ++i)
        info.variables[i].name = std::move(variableNames[i]);

    if (!reader.ok() || reader.position() != size)
        return refuse(fileName, "the records do not fill the file exactly");
    info.dspPresetCount = counts[kPresets];
    *out = std::move(info);
    return true;
}

} // namespace xact
