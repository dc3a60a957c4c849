// Action-sequence files written from named fields: a list of (frame,
// opcode, parameters) commands, 40 bytes each.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

struct SeqCommand {
    std::int32_t frame = 0;
    std::uint32_t opcode = 0;
    std::vector<float> p; // p0.. in order; missing ones are 0
};

inline std::vector<std::uint8_t> sequenceFile(const std::vector<SeqCommand>& commands)
{
    ByteWriter out;
    for (const SeqCommand& c : commands) {
        out.s32(c.frame).u32(c.opcode);
        for (std::size_t i = 0; i < 8; ++i)
            out.f32(i < c.p.size() ? c.p[i] : 0.0f);
    }
    return out.bytes();
}

} // namespace testsupport
