// Code page 932 (Shift-JIS with the NEC and IBM extensions) and UTF-16.
// (Stand-in until the platform layer's own conversions land.)
#pragma once

#include <string>

namespace platform {

// False for text that does not convert (a cut or unknown character).
bool shiftJisToUtf16(const char* text, std::u16string& out);
bool utf16ToShiftJis(const char16_t* text, std::string& out);

} // namespace platform
