// Reading the arguments of the ADV opcodes.
#pragma once

#include <cstddef>

struct Stcm2Vm;

// The longest text an opcode takes (a question), with its terminator.
inline constexpr std::size_t kAdvArgTextSize = 2048;

// Text argument n, cut where its memory ends and at whole characters to fit
// `size` bytes with the terminator; empty when absent.
void advArgText(Stcm2Vm* vm, int n, char* out, std::size_t size);
