/*
 * Converts between Shift-JIS (code page 932) and UTF-16 into the caller's buffers. toWide and
 * toSjis take the same steps: empty the output, convert the whole text into a local string under
 * the shared lock, then copy what fits and terminate it. The public functions only choose whether
 * text that is too long is cut or refused.
 */
#include "ApplicationLayer/Win32/Store/TextConversion.h"

#include <mutex>
#include <string>

#include "ApplicationLayer/Win32/Ini.h"
#include "Platform/CodePage.h"

namespace {

// Length of the longest prefix of Shift-JIS text that is at most limit bytes
// and does not end inside a double-byte character.
std::size_t sjisCut(const std::string& text, std::size_t limit)
{
    // Walks from the start, because a trail byte can have the value of a lead byte and cannot be
    // told apart on its own. With three double-byte characters and a limit of 5, at goes 0, 2, 4
    // and stops there, since 4 + 2 exceeds 5.
    std::size_t at = 0;
    while (at < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[at]);
        std::size_t width = platform::isCp932LeadByte(lead) ? 2 : 1;
        if (at + width > limit)
            break;
        at += width;
    }
    return at;
}

std::size_t utf16Cut(const std::u16string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t at = limit;
    if (at > 0 && text[at - 1] >= 0xD800 && text[at - 1] <= 0xDBFF)
        --at; // never leave half a surrogate pair
    return at;
}

bool toWide(char16_t* wide, const char* sjis, std::size_t capacity, bool exact)
{
    if (wide == nullptr || capacity == 0)
        return false;
    // Emptied before the first step that can fail, so each later false leaves "" behind.
    wide[0] = 0;
    if (sjis == nullptr)
        return false;
    std::u16string converted;
    {
        // Held for the conversion only; the cut and the copy work on the local string. The lock is
        // recursive, so a caller that already holds it can convert too.
        std::lock_guard<std::recursive_mutex> lock(textConversionLock());
        if (!platform::cp932ToUtf16(sjis, converted))
            return false;
    }
    // A length equal to the capacity is already too long, as the terminator needs the last place.
    if (exact && converted.size() >= capacity)
        return false;
    std::size_t length = utf16Cut(converted, capacity - 1);
    converted.copy(wide, length);
    wide[length] = 0;
    return true;
}

bool toSjis(char* buffer, const char16_t* wide, std::size_t capacity, bool exact)
{
    if (buffer == nullptr || capacity == 0)
        return false;
    buffer[0] = '\0';
    if (wide == nullptr)
        return false;
    std::string converted;
    {
        std::lock_guard<std::recursive_mutex> lock(textConversionLock());
        if (!platform::utf16ToCp932(wide, converted))
            return false;
    }
    if (exact && converted.size() >= capacity)
        return false;
    std::size_t length = sjisCut(converted, capacity - 1);
    converted.copy(buffer, length);
    buffer[length] = '\0';
    return true;
}

} // namespace

char16_t* sjisToWide(char16_t* wide, const char* sjis, std::size_t capacity)
{
    // The result is dropped: after a failed conversion the caller finds "" in its buffer.
    toWide(wide, sjis, capacity, false);
    return wide;
}

char* wideToSjis(char* buffer, const char16_t* wide, std::size_t capacity)
{
    toSjis(buffer, wide, capacity, false);
    return buffer;
}

bool sjisToWideExact(char16_t* wide, const char* sjis, std::size_t capacity)
{
    return toWide(wide, sjis, capacity, true);
}

bool wideToSjisExact(char* buffer, const char16_t* wide, std::size_t capacity)
{
    return toSjis(buffer, wide, capacity, true);
}
