// The smallest complete bank files, spelled out field by field: one category,
// one 16-bit mono 22050 Hz PCM wave of 4410 samples, one sound and the cue
// "Cue0" playing it. Built independently of the bank tool's writers, so the
// readers are checked against the format, not against our own writer.
#pragma once

#include "support/ByteWriter.h"

#include <cstdint>
#include <vector>

namespace soundtest {

using testsupport::ByteWriter;

// .xgs, 100 bytes: category "Global" only.
inline std::vector<std::uint8_t> minimalGlobalSettings()
{
    ByteWriter w;
    w.raw("XGSF", 4).u16(46).u16(42).u16(0).zeros(8).u8(3);
    w.u16(1).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0); // categories, variables, blobs, RPCs, presets, parameters
    // categories, variables, blob 1, category-name index, blob 2, variable-name index,
    // category names, variable names, RPCs, DSP presets, DSP parameters
    for (std::uint32_t offset : {0x4Du, 0x57u, 0x57u, 0x57u, 0x64u, 0x64u, 0x5Du, 0x64u, 0x57u, 0x57u, 0x57u})
        w.u32(offset);
    w.u8(255).u16(0).u16(0).u8(0).u16(0xFFFF).u8(0xB4).u8(1); // 0x4D "Global"
    w.u32(0x5D).u16(0xFFFF);                                   // 0x57 name index
    w.text("Global");                                          // 0x5D
    return w.bytes();
}

constexpr std::uint32_t kMinimalSamples = 4410;

// .xwb, 8992 bytes: bank "WB", one PCM entry of a ramp.
inline std::vector<std::uint8_t> minimalWaveBank()
{
    ByteWriter w;
    w.raw("WBND", 4).u32(46).u32(44);
    w.u32(0x34).u32(96).u32(0x94).u32(24).u32(0xAC).u32(0).u32(0xAC).u32(0).u32(0xAC).u32(kMinimalSamples * 2);
    w.u32(0).u32(1).text("WB", 64).u32(24).u32(64).u32(4).u32(0).u32(0).u32(0); // 0x34 bank data
    w.u32(kMinimalSamples << 4).u32(0x810AC444).u32(0).u32(kMinimalSamples * 2).u32(0).u32(0); // 0x94 entry
    for (std::uint32_t i = 0; i < kMinimalSamples; ++i)
        w.u16(i * 7); // 0xAC
    return w.bytes();
}

// .xsb, 230 bytes: bank "SB" naming wave bank "WB", cue "Cue0".
inline std::vector<std::uint8_t> minimalSoundBank()
{
    ByteWriter w;
    w.raw("SDBK", 4).u16(46).u16(43).u16(0).zeros(8).u8(1);
    w.u16(1).u16(0).u16(0).u16(0).u8(1).u16(1).u16(5).u16(0);
    // simple cues, complex cues, names, -, variations, transitions, bank names, hash, name index, sounds
    for (std::int32_t offset : {0xD6, -1, 0xE1, -1, -1, -1, 0x8A, -1, 0xDB, 0xCA})
        w.s32(offset);
    w.text("SB", 64);                                                    // 0x4A
    w.text("WB", 64);                                                    // 0x8A
    w.u8(0).u16(0).u8(0xB4).u16(0).u8(0).u16(12).u16(0).u8(0);           // 0xCA sound
    w.u8(0x04).u32(0xCA);                                                // 0xD6 cue
    w.u32(0xE1).u16(0xFFFF);                                             // 0xDB name index
    w.text("Cue0");                                                      // 0xE1
    return w.bytes();
}

} // namespace soundtest
