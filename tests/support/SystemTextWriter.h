// System-text files ("TextData.bin") spelled out from numbered texts: the
// count, the 16-byte table entries with their offsets, then the texts. Ids
// the test does not name point at one shared empty text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

inline std::vector<std::uint8_t> textDataFile(const std::map<int, std::string>& texts, std::uint32_t count = 0)
{
    if (count == 0 && !texts.empty())
        count = static_cast<std::uint32_t>(texts.rbegin()->first + 1);
    ByteWriter out;
    out.u32(count).zeros(12);
    std::vector<std::size_t> offsetAt;
    for (std::uint32_t i = 0; i < count; ++i) {
        offsetAt.push_back(out.placeholder32());
        out.zeros(12);
    }
    std::size_t emptyAt = out.size();
    out.u8(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto text = texts.find(static_cast<int>(i));
        if (text == texts.end()) {
            out.patch32(offsetAt[i], static_cast<std::uint32_t>(emptyAt));
            continue;
        }
        out.patch32(offsetAt[i], static_cast<std::uint32_t>(out.size()));
        out.text(text->second);
    }
    return out.bytes();
}

} // namespace testsupport
