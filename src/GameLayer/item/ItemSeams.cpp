/*
 * Turns a number into decimal text in narrow or double-byte digits, collecting the digits in
 * reverse and then copying them out front to back.
 */
#include "GameLayer/item/ItemSeams.h"

#include <cstring>

namespace window_seam {

void digitTextFormat(int n, char* out, std::size_t size, bool wide)
{
    if (!out || size == 0)
        return;
    char digits[16];
    int count = 0;
    unsigned value = n < 0 ? 0u : static_cast<unsigned>(n);
    // The body runs at least once, so 0 still gives one digit.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::size_t at = 0;
    for (int i = count - 1; i >= 0; --i) {
        // Wide digits are the double-byte 0x82 0x4F.. 0x82 0x58 of code page 932.
        char text[2] = {digits[i], 0};
        std::size_t length = 1;
        if (wide) {
            text[0] = static_cast<char>(0x82);
            text[1] = static_cast<char>(0x4F + (digits[i] - '0'));
            length = 2;
        }
        // Only whole digits are copied: wide 25 in a 4-byte buffer leaves the 2 and its
        // terminator, never half a character.
        if (length > size - 1 - at)
            break;
        std::memcpy(out + at, text, length);
        at += length;
    }
    out[at] = 0;
}

} // namespace window_seam
