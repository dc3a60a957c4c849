// Text conversion between code page 932 (the game's Shift-JIS, with the NEC
// and IBM extensions), UTF-16 (the system's wide text) and UTF-8 (file names
// and the window title on this platform).
//
// Every conversion is strict: a byte sequence that is not valid in the source
// encoding, a character the target cannot represent, or a double-byte
// character cut after its lead byte makes it return false with `out` empty.
// The functions are safe to call from any thread.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A code page 932 lead byte: the byte after it belongs to the same character,
// even when it is 0x5C or an ASCII letter.
constexpr bool isCp932LeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool cp932ToUtf16(std::string_view text, std::u16string& out);
bool utf16ToCp932(std::u16string_view text, std::string& out);
bool cp932ToUtf8(std::string_view text, std::string& out);
bool utf8ToCp932(std::string_view text, std::string& out);
bool utf16ToUtf8(std::u16string_view text, std::string& out);
bool utf8ToUtf16(std::string_view text, std::u16string& out);

// For text that must be shown even when damaged (device names, input-method
// text): every malformed UTF-8 sequence becomes one '?'; never fails.
std::u16string utf8ToUtf16Lossy(std::string_view text);

} // namespace platform
