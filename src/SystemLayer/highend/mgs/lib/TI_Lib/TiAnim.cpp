/*
 * Plays keyframe animations directly from a loaded byte block, reading words at fixed offsets
 * whenever they are needed. The check walks every table and must accept a block first, because the
 * other functions follow its offsets unguarded. Playback lives in a state the caller owns:
 * selecting sets animation and frame, advancing moves the frame and lowers the fade weight, and
 * evaluating finds the keys around the frame and blends. Evaluating also stores its result in the
 * state, and a later cross-fade starts from there.
 */
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiAnim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/math/MgsMath.h"

namespace {

constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kAnimationSize = 128;
constexpr std::size_t kTrackSize = 64;
constexpr std::size_t kKeySize = 64;
constexpr std::size_t kChannelReadSize = 40; // flags, default and the two bounds
constexpr std::uint32_t kDefaultStride = 256;
constexpr std::uint32_t kNoLoop = 0xFFFFFFFFu;

constexpr std::uint32_t kChannelCrossFades = 0x2;
constexpr std::uint32_t kAnimKeepOnReselect = 0x1;
constexpr std::uint32_t kAnimKeepOnEmpty = 0x2;
constexpr std::uint32_t kAnimCrossFadeIn = 0x4;
constexpr std::uint32_t kAnimNotSelectable = 0x10;
constexpr std::uint32_t kKeyHold = 0x2;
constexpr std::uint32_t kKeyLagrange = 0x1;

// A loop crossing moves the frame to the other end and goes on with what is
// left of the step; rounding of large frame numbers could make that bounce
// between the ends, so a step gives up after this many crossings.
constexpr int kMaxLoopCrossings = 64;

std::uint32_t u32(const std::uint8_t* p, std::size_t offset) { return bytes::load_le32(p + offset); }
std::int32_t s32(const std::uint8_t* p, std::size_t offset) { return static_cast<std::int32_t>(u32(p, offset)); }
float f32(const std::uint8_t* p, std::size_t offset) { return bytes::loadFloat(p + offset, false); }
void f32x4(const std::uint8_t* p, std::size_t offset, float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = f32(p, offset + 4 * static_cast<std::size_t>(i));
}

struct Header {
    std::uint32_t animationTable;
    std::uint32_t animationCount;
    std::uint32_t channelTable;
    std::uint32_t channelCount;
    std::uint32_t stride;
};

Header header(const std::uint8_t* block)
{
    // A stride of 0 is replaced here, so later code can divide by the stride without testing for
    // it.
    std::uint32_t stride = u32(block, 16);
    return {u32(block, 0), u32(block, 4), u32(block, 8), u32(block, 12), stride == 0 ? kDefaultStride : stride};
}

const std::uint8_t* animationAt(const std::uint8_t* block, const Header& h, std::uint32_t n)
{
    return block + h.animationTable + std::size_t{n} * kAnimationSize;
}
const std::uint8_t* channelAt(const std::uint8_t* block, const Header& h, std::uint32_t channel)
{
    return block + h.channelTable + std::size_t{channel} * h.stride;
}
std::uint32_t trackCount(const std::uint8_t* animation) { return u32(animation, 4); }
const std::uint8_t* trackAt(const std::uint8_t* block, const std::uint8_t* animation, std::uint32_t n)
{
    return block + u32(animation, 0) + std::size_t{n} * kTrackSize;
}
std::uint32_t keyCount(const std::uint8_t* track) { return u32(track, 4); }
const std::uint8_t* keyAt(const std::uint8_t* block, const std::uint8_t* track, std::uint32_t n)
{
    return block + u32(track, 0) + std::size_t{n} * kKeySize;
}
std::int32_t keyFrame(const std::uint8_t* key) { return s32(key, 0); }

// The current animation when it names one of the block's, else null.
const std::uint8_t* currentAnimation(const std::uint8_t* block, const Header& h, const TiAnimState* state)
{
    if (state->animation < 0 || static_cast<std::uint32_t>(state->animation) >= h.animationCount)
        return nullptr;
    return animationAt(block, h, static_cast<std::uint32_t>(state->animation));
}

bool fits(std::size_t size, std::uint32_t offset, std::uint32_t count, std::size_t recordSize)
{
    // Testing the offset first keeps the subtraction from wrapping, and dividing avoids a product
    // that could overflow. With size 1000, offset 200 and 64-byte records, 800 / 64 allows 12
    // records.
    return offset <= size && count <= (size - offset) / recordSize;
}

// Saves the slots' last stored values as the old side of the fade and sets the weight to 1, which
// means all old value. The flag comes from the animation the state names now, so the caller must
// store the new number first. Without the flag, a fade already running goes on.
void startCrossFade(const std::uint8_t* block, const Header& h, TiAnimState* state)
{
    const std::uint8_t* animation = currentAnimation(block, h, state);
    if (!animation || !(u32(animation, 16) & kAnimCrossFadeIn))
        return;
    const std::uint32_t channels = std::min<std::uint32_t>(h.channelCount, kTiAnimStateChannels);
    for (std::uint32_t c = 0; c < channels; ++c)
        std::memcpy(state->channels[c].previous, state->channels[c].current, sizeof state->channels[c].previous);
    state->weight = 1.0f;
}

// The Lagrange curve through the keys around the segment begin..end: the key
// before begin and the key after end join when they exist. A key whose frame
// equals one already taken would divide by zero and is left out.
float lagrange(const std::uint8_t* block, const std::uint8_t* track, std::uint32_t begin, std::uint32_t count,
               int component, float frame)
{
    float xs[4];
    float ys[4];
    int n = 0;
    auto take = [&](std::uint32_t k) {
        const std::uint8_t* key = keyAt(block, track, k);
        const float x = static_cast<float>(keyFrame(key));
        for (int i = 0; i < n; ++i)
            if (xs[i] == x)
                return;
        xs[n] = x;
        ys[n] = f32(key, 4 + 4 * static_cast<std::size_t>(component));
        ++n;
    };
    // The segment's two ends go in first, so a neighbour sharing a frame with one of them is the
    // key dropped. With 4 keys and begin 1 the order is 1, 2, 0, 3; with only 2 keys the curve is
    // a straight line.
    take(begin);
    take(begin + 1);
    if (begin > 0)
        take(begin - 1);
    if (begin + 2 < count)
        take(begin + 2);
    return mgsLagrange(xs, ys, n, frame);
}

// The value of a track with keys at the state's frame; the key found.
const std::uint8_t* searchKeys(const std::uint8_t* block, const std::uint8_t* track, float frame, float out[4])
{
    const std::uint32_t count = keyCount(track);
    const double whole = std::trunc(static_cast<double>(frame));
    const std::uint8_t* first = keyAt(block, track, 0);
    // The first key's value holds until the whole frame has passed it. With linear keys at 0 and
    // 10, frame 0.9 still gives the first value, and frame 1 interpolates with t = 0.1.
    if (keyFrame(first) >= whole) {
        f32x4(first, 4, out);
        return first;
    }
    std::uint32_t begin = 0;
    // Stops at the first key later than the frame, so it relies on keys in ascending frame order.
    // With keys at 0, 10 and 20, frame 12.5 leaves begin at 1, and a linear segment gets t = 0.25.
    while (begin + 1 < count && keyFrame(keyAt(block, track, begin + 1)) <= whole)
        ++begin;
    const std::uint8_t* from = keyAt(block, track, begin);
    if (begin + 1 >= count) {
        f32x4(from, 4, out);
        return from;
    }
    const std::uint8_t* to = keyAt(block, track, begin + 1);
    const std::uint32_t interpolation = u32(to, 20);
    float a[4];
    float b[4];
    f32x4(from, 4, a);
    f32x4(to, 4, b);
    // The key that ends the segment sets its mode, and hold wins when both bits are set.
    if (interpolation & kKeyHold) {
        std::memcpy(out, a, sizeof a);
    } else if (interpolation & kKeyLagrange) {
        for (int c = 0; c < 4; ++c)
            out[c] = lagrange(block, track, begin, count, c, frame);
    } else {
        const float span = static_cast<float>(keyFrame(to)) - static_cast<float>(keyFrame(from));
        // Large frames that differ as integers can round to the same float, as 16777216 and
        // 16777217 do; t is then 1 instead of a division by zero.
        const float t = span == 0.0f ? 1.0f : (frame - static_cast<float>(keyFrame(from))) / span;
        for (int c = 0; c < 4; ++c)
            out[c] = a[c] + (b[c] - a[c]) * t;
    }
    return from;
}

std::int32_t truncateFrame(float frame)
{
    // Converting a float outside the integer's range is undefined in C++, so such frames are
    // clamped instead of cast.
    if (!(frame > -2147483648.0f && frame < 2147483648.0f))
        return frame > 0.0f ? INT32_MAX : INT32_MIN; // NaN gives INT32_MIN too
    return static_cast<std::int32_t>(frame);
}

// The two range getters differ only in the bound's offset within the descriptor. The limit is the
// block's channel count, not the 16 state slots, and out is written in both outcomes.
std::int32_t rangeBound(const std::uint8_t* block, std::int32_t channel, std::size_t offset, float out[4])
{
    if (block) {
        const Header h = header(block);
        if (channel >= 0 && static_cast<std::uint32_t>(channel) < h.channelCount) {
            f32x4(channelAt(block, h, static_cast<std::uint32_t>(channel)), offset, out);
            return 1;
        }
    }
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    return -1;
}

} // namespace

bool tiAnimCheckBlock(const std::uint8_t* block, std::size_t size)
{
    // A single block gets a fresh budget: tracks and keys take 64 bytes each, so size / 64 is the
    // most of either that fits without overlap.
    TiAnimCheckBudget budget{size / kTrackSize, size / kKeySize};
    return tiAnimCheckBlockWithin(block, size, budget);
}

bool tiAnimCheckBlockWithin(const std::uint8_t* block, std::size_t size, TiAnimCheckBudget& budget)
{
    if (!block || size < kHeaderSize)
        return false;
    const Header h = header(block);
    if (!fits(size, h.animationTable, h.animationCount, kAnimationSize))
        return false;
    if (h.channelCount > 0) {
        // Only the first 40 bytes of a descriptor are read: the last one must
        // hold them, whatever the stride.
        if (h.channelTable > size || size - h.channelTable < kChannelReadSize)
            return false;
        // Counts the strides that fit after the first descriptor. With size 1000, table 100 and
        // stride 256, 860 / 256 gives 3, so 4 channels pass: the last starts at 868 and its 40
        // bytes end at 908.
        if (h.channelCount - 1 > (size - h.channelTable - kChannelReadSize) / h.stride)
            return false;
    }
    for (std::uint32_t a = 0; a < h.animationCount; ++a) {
        const std::uint8_t* animation = animationAt(block, h, a);
        const std::uint32_t count = trackCount(animation);
        // Comparing before subtracting keeps the unsigned budget from wrapping. The range test
        // alone would let many animations name the same large table and have it walked again for
        // each.
        if (!fits(size, u32(animation, 0), count, kTrackSize) || count > budget.tracks)
            return false;
        budget.tracks -= count;
        for (std::uint32_t t = 0; t < count; ++t) {
            const std::uint8_t* track = trackAt(block, animation, t);
            const std::uint32_t keys = keyCount(track);
            if (!fits(size, u32(track, 0), keys, kKeySize) || keys > budget.keys)
                return false;
            budget.keys -= keys;
        }
    }
    return true;
}

void tiAnimInit(const std::uint8_t* block, TiAnimState* state)
{
    if (!state)
        return;
    std::memset(state, 0, sizeof *state);
    state->animation = -1;
    state->weight = -1.0f;
    state->speed = 1.0f;
    if (!block)
        return;
    const Header h = header(block);
    const std::uint32_t channels = std::min<std::uint32_t>(h.channelCount, kTiAnimStateChannels);
    for (std::uint32_t c = 0; c < channels; ++c) {
        // The one default fills all four components of both halves, so a fade begun before any
        // evaluation starts from the default.
        const float value = f32(channelAt(block, h, c), 4);
        std::fill(std::begin(state->channels[c].current), std::end(state->channels[c].current), value);
        std::fill(std::begin(state->channels[c].previous), std::end(state->channels[c].previous), value);
    }
}

std::int32_t tiAnimSelect(const std::uint8_t* block, TiAnimState* state, std::int32_t number)
{
    if (!block || !state)
        return -1;
    if (number < 0) {
        state->animation = -1;
        state->frame = 0.0f;
        return -1;
    }
    const Header h = header(block);
    const bool valid = static_cast<std::uint32_t>(number) < h.animationCount;
    // A number past the table is not refused here: wanted stays null, the key total stays 0, and
    // it is treated like an animation without keys.
    const std::uint8_t* wanted = valid ? animationAt(block, h, static_cast<std::uint32_t>(number)) : nullptr;
    if (wanted && (u32(wanted, 16) & kAnimNotSelectable))
        return -1;
    const std::uint8_t* current = currentAnimation(block, h, state);
    if (current && (u32(current, 16) & kAnimKeepOnReselect) && state->animation == number)
        return -1;

    std::uint64_t keys = 0;
    if (wanted)
        for (std::uint32_t t = 0; t < trackCount(wanted); ++t)
            keys += keyCount(trackAt(block, wanted, t));
    if (keys > 0) {
        state->frame = 0.0f;
        state->animation = number;
        // A fade needs something to fade from, so an animation started from none appears at full
        // strength unless an earlier fade is still running.
        if (current)
            startCrossFade(block, h, state);
        return 1;
    }
    // This flag belongs to the animation now playing, not the one asked for: an empty choice then
    // leaves it running.
    if (current && (u32(current, 16) & kAnimKeepOnEmpty))
        return -1;
    state->animation = -1;
    state->frame = 0.0f;
    startCrossFade(block, h, state);
    return -1;
}

void tiAnimSetFrame(TiAnimState* state, float frame)
{
    if (state)
        state->frame = frame;
}

std::int32_t tiAnimAdvance(const std::uint8_t* block, TiAnimState* state, float timeStep)
{
    if (!block || !state)
        return -1;
    float step = state->speed * timeStep;
    // Fading comes before the early return, so it continues even with no animation. Each unit of
    // step, forward or backward, takes off 0.02, so a full fade lasts about 50 units. A weight of
    // 0 still counts as fading; -1 marks none.
    if (state->weight >= 0.0f) {
        state->weight -= std::fabs(step) * 0.02f;
        if (state->weight < 0.0f)
            state->weight = -1.0f;
    }
    const Header h = header(block);
    const std::uint8_t* animation = currentAnimation(block, h, state);
    if (!animation || (step >= -0.001f && step <= 0.001f))
        return -1;

    const std::uint32_t loopEndWord = u32(animation, 8);
    if (loopEndWord == kNoLoop) {
        state->frame += step;
        return truncateFrame(state->frame);
    }
    const float loopEnd = static_cast<float>(loopEndWord);
    const float loopStart = static_cast<float>(u32(animation, 12));
    float& frame = state->frame;
    for (int crossings = 0;; ++crossings) {
        if (crossings == kMaxLoopCrossings)
            break;
        if (step > 0.0f) {
            // Landing exactly on the loop end is already a crossing: frame 8, step 2 and end 10
            // give the loop start. A frame beyond the end, as tiAnimSetFrame can set, is not
            // pulled back and simply moves on.
            if (!(frame <= loopEnd && loopEnd <= frame + step)) {
                frame += step;
                break;
            }
            if (loopEnd == loopStart) {
                frame = loopStart; // held at the loop point
                break;
            }
            // In a loop from 0 to 10, frame 8 with step 5 overshoots by 3. The frame goes to 0 and
            // the step left is 5 - 3 = 2, so the result is 2, not 3.
            const float overshoot = frame + step - loopEnd;
            frame = loopStart;
            if (overshoot <= 0.0f)
                break;
            // What is left is the part of the step used before the loop
            // end, not the overshoot: the authored animations rely on it.
            step -= overshoot;
        } else {
            // Backward mirrors this: in a loop from 0 to 10, frame 2 with step -5 overshoots by 3,
            // jumps to 10 and spends the remaining -2 to reach 8.
            if (!(frame + step <= loopStart && loopStart <= frame)) {
                frame += step;
                break;
            }
            if (loopEnd == loopStart) {
                frame = loopEnd;
                break;
            }
            const float overshoot = loopStart - (frame + step);
            frame = loopEnd;
            if (overshoot <= 0.0f)
                break;
            step += overshoot;
        }
    }
    return truncateFrame(frame);
}

const std::uint8_t* tiAnimEvaluate(const std::uint8_t* block, TiAnimState* state, std::int32_t channel, float out[4])
{
    if (!block || !state || channel < 0)
        return nullptr;
    const Header h = header(block);
    const auto c = static_cast<std::uint32_t>(channel);
    const std::uint8_t* found = nullptr;
    // Track and channel share one index. A channel whose track is missing or empty gets its
    // default below, which is neither blended nor stored in the slot.
    if (const std::uint8_t* animation = currentAnimation(block, h, state); animation && c < trackCount(animation)) {
        const std::uint8_t* track = trackAt(block, animation, c);
        if (keyCount(track) > 0)
            found = searchKeys(block, track, state->frame, out);
    }
    if (!found) {
        if (c < h.channelCount)
            std::fill(out, out + 4, f32(channelAt(block, h, c), 4));
        return nullptr;
    }
    if (c < kTiAnimStateChannels && c < h.channelCount && (u32(channelAt(block, h, c), 0) & kChannelCrossFades)) {
        TiAnimChannelSlot& slot = state->channels[c];
        if (state->weight >= 0.0f)
            for (int i = 0; i < 4; ++i)
                out[i] = out[i] * (1.0f - state->weight) + slot.previous[i] * state->weight;
        // The blended value is what gets stored, so a fade begun during another starts from the
        // value last returned. At weight 0.25, a track value of 8 and a previous 4 give 7, and 7
        // is kept.
        std::memcpy(slot.current, out, sizeof slot.current);
    }
    return found;
}

std::int32_t tiAnimStatus(const std::uint8_t* block, const TiAnimState* state)
{
    if (!block || !state)
        return kTiAnimNone;
    const Header h = header(block);
    const std::uint8_t* animation = currentAnimation(block, h, state);
    if (!animation)
        return kTiAnimNone;
    const std::uint32_t loopEnd = u32(animation, 8);
    // Looping is judged from the loop fields alone, wherever the frame is; an end before the start
    // falls through to the key test.
    if (loopEnd != kNoLoop && loopEnd >= u32(animation, 12))
        return kTiAnimLooping;
    const double whole = std::trunc(static_cast<double>(state->frame));
    // One track with its last key still ahead is enough for playing. If the latest key is at 30,
    // frame 29.9 is playing and 30 is finished; with no keys the answer is finished.
    for (std::uint32_t t = 0; t < trackCount(animation); ++t) {
        const std::uint8_t* track = trackAt(block, animation, t);
        const std::uint32_t keys = keyCount(track);
        if (keys > 0 && whole < keyFrame(keyAt(block, track, keys - 1)))
            return kTiAnimPlaying;
    }
    return kTiAnimFinished;
}

std::int32_t tiAnimGetRangeFirst(const std::uint8_t* block, std::int32_t channel, float out[4])
{
    return rangeBound(block, channel, 8, out);
}

std::int32_t tiAnimGetRangeSecond(const std::uint8_t* block, std::int32_t channel, float out[4])
{
    return rangeBound(block, channel, 24, out);
}
