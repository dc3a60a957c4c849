/*
 * Each draw takes a queued test value if there is one, otherwise it steps the calling thread's
 * state. The float and integer helpers use that same draw, so queued values steer them too. A held
 * seed blocks mgsRandSeed but not mgsRandSetSeed.
 */
#include "SystemLayer/core/math/MgsRandom.h"

#include <deque>

#include "SystemLayer/core/math/MgsMath.h"

namespace {

struct Generator {
    std::uint32_t state = 1;
    bool seedHeld = false;
    std::deque<int> queued;
};

Generator& generator()
{
    thread_local Generator g;
    return g;
}

// Static initialisation seeds the main thread's generator from the timer.
const bool g_seededAtStart = (mgsRandSeed(), true);

} // namespace

int mgsRand()
{
    Generator& g = generator();
    if (!g.queued.empty()) {
        const int value = g.queued.front();
        g.queued.pop_front();
        return value;
    }
    // Unsigned arithmetic wraps modulo 2^32. From state 1 the new state is 2745024, which gives
    // 41.
    g.state = g.state * 214013u + 2531011u;
    return static_cast<int>((g.state >> 16) & 0x7FFF);
}

void mgsRandSetSeed(std::uint32_t seed) { generator().state = seed; }

void mgsRandSeed()
{
    if (!generator().seedHeld)
        mgsRandSetSeed(mgsTimeMilliseconds());
}

float mgsRandFloat(float a, float b)
{
    const float c = static_cast<float>(mgsRand()) / 32767.0f;
    // A draw of 0 gives b and 32767 gives a.
    return c * a + (1.0f - c) * b;
}

int mgsRandInt(int a, int b)
{
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    // Unsigned subtraction avoids signed overflow; the full int span wraps to 0, and the raw draw
    // is then used instead of dividing by zero.
    const std::uint32_t range = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) + 1u;
    const std::uint32_t r = static_cast<std::uint32_t>(mgsRand());
    return static_cast<int>(static_cast<std::uint32_t>(lo) + (range ? r % range : r));
}

void mgsRandTestSeed(std::uint32_t seed)
{
    Generator& g = generator();
    g.seedHeld = true;
    g.state = seed;
}

void mgsRandTestQueue(const int* values, std::size_t count)
{
    Generator& g = generator();
    g.queued.insert(g.queued.end(), values, values + count);
}

void mgsRandTestReset()
{
    Generator& g = generator();
    g.seedHeld = false;
    g.queued.clear();
}
