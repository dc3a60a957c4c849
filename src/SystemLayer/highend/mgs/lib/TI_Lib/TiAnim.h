// Keyframe animation blocks: the animation format shared by layout parts and
// 2D mesh animations, read in place from loaded data, and the small state an
// animated object keeps (current animation, frame, speed, cross-fade).
//
// Block layout (little-endian; every offset counts from the block's start):
//
//   header (20)     0 u32 animation table    4 u32 animation count
//                   8 u32 channel table     12 u32 channel count (the first 16 keep state)
//                  16 u32 channel stride (0 means 256)
//   channel         0 u32 flags (0x2 cross-fades)   4 f32 default
//                   8 4 x f32 first bound          24 4 x f32 second bound
//   animation (128) 0 u32 track table    4 u32 track count (track i animates channel i)
//                   8 u32 loop end (0xFFFFFFFF: no loop)   12 u32 loop start
//                  16 u32 flags (0x1 reselect does nothing, 0x2 keep on empty, 0x4 cross-fade
//                     into it, 0x10 not selectable)
//   track (64)      0 u32 key table      4 u32 key count
//   key (64)        0 s32 frame          4 4 x f32 value
//                  20 u32 interpolation of the segment ending here (0x2 hold, else 0x1 Lagrange,
//                     else linear)
//
// A block is checked once, by tiAnimCheckBlock, before any other function
// sees it; the others then read it without further checks. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kTiAnimStateChannels = 16;

struct TiAnimChannelSlot {
    float current[4];
    float previous[4];
};

struct TiAnimState {
    float frame;
    std::int32_t animation; // -1 none
    float weight;           // cross-fade weight; -1 none
    float speed;
    TiAnimChannelSlot channels[kTiAnimStateChannels];
};

// Animation statuses.
enum : std::int32_t {
    kTiAnimNone = 0,
    kTiAnimPlaying = 1,
    kTiAnimLooping = 2,
    kTiAnimFinished = 3,
};

// True when the block's tables, animations, tracks and keys all lie within
// `size` bytes from its start and its counts are plausible for that size
// (the tracks of all animations together, like their keys, fit the block).
bool tiAnimCheckBlock(const std::uint8_t* block, std::size_t size);
// The same for data holding many blocks: the tracks and the keys of every
// block checked with one budget together must fit the data (both start at
// the data's size / 64), so blocks that overlap cannot multiply the work.
struct TiAnimCheckBudget {
    std::uint64_t tracks;
    std::uint64_t keys;
};
bool tiAnimCheckBlockWithin(const std::uint8_t* block, std::size_t size, TiAnimCheckBudget& budget);

// Zeroes the state, fills each channel slot with its channel's default,
// no animation, frame 0, no cross-fade, speed 1. A null block leaves zeros.
void tiAnimInit(const std::uint8_t* block, TiAnimState* state);
// 1 when animation `number` was started (from frame 0), -1 otherwise.
std::int32_t tiAnimSelect(const std::uint8_t* block, TiAnimState* state, std::int32_t number);
void tiAnimSetFrame(TiAnimState* state, float frame);
// Moves the frame by speed x step, through the loop; the new frame's integer
// part, or -1 when nothing moved.
std::int32_t tiAnimAdvance(const std::uint8_t* block, TiAnimState* state, float step);
// The channel's value at the current frame into `out`; the key found, or
// null when the channel has no key (out then holds the channel default when
// the channel exists, and is left alone otherwise).
const std::uint8_t* tiAnimEvaluate(const std::uint8_t* block, TiAnimState* state, std::int32_t channel, float out[4]);
std::int32_t tiAnimStatus(const std::uint8_t* block, const TiAnimState* state);
// The channel's first or second range bound: 1, or -1 with zeros when the
// channel does not exist.
std::int32_t tiAnimGetRangeFirst(const std::uint8_t* block, std::int32_t channel, float out[4]);
std::int32_t tiAnimGetRangeSecond(const std::uint8_t* block, std::int32_t channel, float out[4]);
