// Random numbers: the runtime's 15-bit linear congruential generator, so that
// every range, modulo and draw order behaves the same on every platform.
//   state = state * 214013 + 2531011; value = (state >> 16) & 0x7FFF
// Each thread has its own generator, which starts at seed 1; static
// initialisation seeds the main thread's from the millisecond timer. Game code
// that draws "rand ()" calls mgsRand.
#pragma once

#include <cstddef>
#include <cstdint>

// The next value, 0 to 32767.
int mgsRand();
// Seeds the calling thread's generator (what the runtime's srand does).
void mgsRandSetSeed(std::uint32_t seed);
// Seeds from the millisecond timer (ignored while a test holds the seed).
void mgsRandSeed();
// c x a + (1 - c) x b with c uniform over [0, 1] from one draw.
float mgsRandFloat(float a, float b);
// A value from min(a, b) to max(a, b), both included: lo + draw mod (hi - lo + 1).
int mgsRandInt(int a, int b);

// For tests: fixes the seed (clock reseeds are then ignored) and lets a test
// queue exact raw values that the next draws return before the generator.
void mgsRandTestSeed(std::uint32_t seed);
void mgsRandTestQueue(const int* values, std::size_t count);
// Leaves the test mode and drops the queue.
void mgsRandTestReset();
