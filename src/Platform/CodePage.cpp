/*
 * Converts text between encodings through iconv. The strict functions are thin wrappers: they pick
 * an encoding pair, pass through toNarrow or toWide according to the type of the result, and end
 * in convert, which opens a Converter for that one call. No handle or buffer is shared between
 * calls. The lossy function stands apart: it decodes UTF-8 by hand, because the iconv path gives
 * up at the first bad sequence.
 */
#include "Platform/CodePage.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// glibc knows the Windows flavour of Shift-JIS as "CP932"; plain "SHIFT_JIS"
// would refuse the NEC and IBM rows (circled digits, Roman numerals) and map
// 0x5C and 0x7E to the yen sign and the overline.
constexpr const char* kCp932 = "CP932";
constexpr const char* kUtf16 = "UTF-16LE";
constexpr const char* kUtf8 = "UTF-8";

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(::iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            ::iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as the handle value -1, not as null, so the destructor and
    // convert both test for that.
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `input`; false on an invalid or incomplete sequence.
    bool run(const char* input, std::size_t length, std::vector<char>& output)
    {
        // A first guess at the size; the loop below doubles it when iconv runs out of room.
        output.assign(length * 4 + 16, '\0');
        char* in = const_cast<char*>(input);
        std::size_t inLeft = length;
        std::size_t written = 0;
        for (;;) {
            // Recomputed from the count on every pass, because the resize below may move the
            // buffer. The input pointer and inLeft were advanced by iconv, so a retry continues
            // where the last pass stopped.
            char* out = output.data() + written;
            std::size_t outLeft = output.size() - written;
            std::size_t result = inLeft != 0 ? ::iconv(handle_, &in, &inLeft, &out, &outLeft)
                                             : ::iconv(handle_, nullptr, nullptr, &out, &outLeft);
            written = output.size() - outLeft;
            if (result != static_cast<std::size_t>(-1)) {
                // A null input pointer marks the flush pass: the first success leads to it, the
                // second leaves the loop.
                if (inLeft == 0 && in != nullptr) {
                    // All input taken: flush any shift state, then done.
                    in = nullptr;
                    continue;
                }
                break;
            }
            if (errno != E2BIG)
                return false; // EILSEQ: invalid or unmappable, EINVAL: cut short
            output.resize(output.size() * 2);
        }
        output.resize(written);
        return true;
    }

private:
    iconv_t handle_;
};

bool convert(const char* to, const char* from, const char* input, std::size_t length, std::vector<char>& output)
{
    output.clear();
    if (length == 0)
        return true;
    Converter converter(to, from);
    if (!converter.valid() || !converter.run(input, length, output)) {
        // Drops whatever was converted before the bad sequence, so callers get all of the text or
        // none of it.
        output.clear();
        return false;
    }
    return true;
}

bool toNarrow(const char* to, const char* from, const char* input, std::size_t length, std::string& out)
{
    std::vector<char> bytes;
    bool ok = convert(to, from, input, length, bytes);
    // Written only after the input has been read in full, and emptied on failure because convert
    // leaves no bytes.
    out.assign(bytes.begin(), bytes.end());
    return ok;
}

bool toWide(const char* from, const char* input, std::size_t length, std::u16string& out)
{
    std::vector<char> bytes;
    bool ok = convert(kUtf16, from, input, length, bytes);
    // Two bytes make one UTF-16 unit, so a character outside the basic plane takes up two elements
    // here.
    out.assign(bytes.size() / 2, u'\0');
    if (!out.empty())
        std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return ok;
}

const char* wideBytes(std::u16string_view text) { return reinterpret_cast<const char*>(text.data()); }

} // namespace

// char16_t is stored little-endian on every target we build for, so UTF-16LE
// bytes and char16_t arrays are the same memory.
static_assert(std::endian::native == std::endian::little);

bool cp932ToUtf16(std::string_view text, std::u16string& out) { return toWide(kCp932, text.data(), text.size(), out); }

bool utf16ToCp932(std::u16string_view text, std::string& out)
{
    return toNarrow(kCp932, kUtf16, wideBytes(text), text.size() * 2, out);
}

bool cp932ToUtf8(std::string_view text, std::string& out) { return toNarrow(kUtf8, kCp932, text.data(), text.size(), out); }

bool utf8ToCp932(std::string_view text, std::string& out) { return toNarrow(kCp932, kUtf8, text.data(), text.size(), out); }

bool utf16ToUtf8(std::u16string_view text, std::string& out)
{
    return toNarrow(kUtf8, kUtf16, wideBytes(text), text.size() * 2, out);
}

bool utf8ToUtf16(std::string_view text, std::u16string& out) { return toWide(kUtf8, text.data(), text.size(), out); }

std::u16string utf8ToUtf16Lossy(std::string_view text)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t c = static_cast<unsigned char>(text[i++]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && c < 0xC0) {
            out.push_back(u'?'); // a stray continuation byte
            continue;
        }
        // Strips the length marker from the lead byte, leaving its payload bits: 0xE3 becomes
        // 0x03.
        c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        for (; extra > 0; --extra) {
            // The byte that breaks the sequence is not consumed and starts the next character: E3
            // 81 41 gives '?' and then 'A'.
            if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                c = u'?';
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
        }
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D
            // give D83D and lower ten bits 0x200 give DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            out.push_back(u'?');
        }
    }
    return out;
}

} // namespace platform
