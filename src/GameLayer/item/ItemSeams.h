// What the item code asks of the window system: the digit text of numbers.
// The window system's own is not built yet, so a small stand-in answers here
// (narrow digits in ASCII, wide ones as the double-byte digits of code page
// 932). When the real one exists the item code calls it directly and this goes.
#pragma once

#include <cstddef>

namespace window_seam {

// Writes n (0 or more) in decimal, each digit as the narrow or the wide digit
// text, always terminated within size.
void digitTextFormat(int n, char* out, std::size_t size, bool wide);

} // namespace window_seam
