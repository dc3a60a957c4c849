// Code page 932 conversions used by the store client.
// (Stand-in until the platform layer's own conversions land.)
#include <iconv.h>

#include <cstring>
#include <string>

#include "Platform/CodePage932.h"
#include "Platform/StoreInternal.h"

namespace platform {

namespace {

// Converts everything or fails: out is cleared first and stays empty unless the whole input was
// converted.
bool convert(const char* to, const char* from, const char* in, std::size_t inLeft, std::string& out)
{
    out.clear();
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Room for four bytes per input byte plus 8, since iconv is called just once: 2 bytes of input
    // get 16.
    std::string buffer(inLeft * 4 + 8, '\0');
    char* inPtr = const_cast<char*>(in);
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    std::size_t result = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0)
        return false;
    // iconv lowers outLeft as it writes, so the difference is the length used.
    out.assign(buffer.data(), buffer.size() - outLeft);
    return true;
}

} // namespace

bool shiftJisToUtf8(const char* text, std::string& out)
{
    return convert("UTF-8", "CP932", text, std::strlen(text), out);
}

bool shiftJisToUtf16(const char* text, std::u16string& out)
{
    std::string bytes;
    out.clear();
    if (!convert("UTF-16LE", "CP932", text, std::strlen(text), bytes))
        return false;
    // Joins the low byte and the high byte: 0x42, 0x30 becomes 0x3042. The unsigned casts keep
    // bytes from 0x80 up from being sign-extended.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return true;
}

bool utf16ToShiftJis(const char16_t* text, std::string& out)
{
    std::string bytes;
    // Low byte first whatever the machine's order, to match UTF-16LE. These bytes may contain
    // zeros, so their count is passed on.
    for (const char16_t* p = text; *p != 0; ++p) {
        bytes.push_back(static_cast<char>(*p & 0xFF));
        bytes.push_back(static_cast<char>(*p >> 8));
    }
    return convert("CP932", "UTF-16LE", bytes.data(), bytes.size(), out);
}

} // namespace platform
