// Keyboard key codes. The input layer, the bindings and the settings file all
// speak in the classic PC keyboard codes (set-1 scan codes, with the extended
// keys at 0x80 and above), one byte per key in a 256-byte key state. Settings
// files written by the original program store these numbers, so they never
// change; the platform layer translates its own key numbers onto them.
#pragma once

#include <cstdint>

namespace keycode {

constexpr int kCount = 256;

constexpr int kEscape = 1;
constexpr int kBackspace = 14;
constexpr int kTab = 15;
constexpr int kI = 23;
constexpr int kO = 24;
constexpr int kW = 17;
constexpr int kReturn = 28;
constexpr int kLeftCtrl = 29;
constexpr int kA = 30;
constexpr int kS = 31;
constexpr int kD = 32;
constexpr int kJ = 36;
constexpr int kK = 37;
constexpr int kL = 38;
constexpr int kSemicolon = 39;
constexpr int kLeftShift = 42;
constexpr int kB = 48;
constexpr int kRightShift = 54;
constexpr int kLeftAlt = 56;
constexpr int kSpace = 57;
constexpr int kNumpad7 = 71;
constexpr int kNumpad8 = 72;
constexpr int kNumpad9 = 73;
constexpr int kNumpad4 = 75;
constexpr int kNumpad5 = 76;
constexpr int kNumpad6 = 77;
constexpr int kNumpad0 = 82;
constexpr int kNumpadEnter = 156;
constexpr int kRightCtrl = 157;
constexpr int kRightAlt = 184;
constexpr int kHome = 199;
constexpr int kUp = 200;
constexpr int kPageUp = 201;
constexpr int kLeft = 203;
constexpr int kRight = 205;
constexpr int kEnd = 207;
constexpr int kDown = 208;
constexpr int kPageDown = 209;
constexpr int kInsert = 210;
constexpr int kDelete = 211;

} // namespace keycode

// Key and button state bytes: bit 7 is set by the device while the input is
// down, bit 0 marks a press already consumed, bit 1 (mouse buttons only)
// suppresses a button until it is released.
constexpr std::uint8_t kInputDownBit = 0x80;
constexpr std::uint8_t kInputConsumedBit = 0x01;
constexpr std::uint8_t kInputSuppressedBit = 0x02;

// An input counts as down when the device holds it and it is not suppressed.
constexpr bool inputByteIsDown(std::uint8_t state)
{
    return (state & (kInputDownBit | kInputSuppressedBit)) == kInputDownBit;
}
