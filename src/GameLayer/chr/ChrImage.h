// The player character as a stored image: 7144 bytes in the layout of the
// original 32-bit program (the character record 5856 of them), kept in the
// game progress record and in the save. Members are written in declared
// order at their natural alignment, little-endian; pointers are written as 0
// and read as none; the bytes of members known only in part travel in the
// records' reserved blocks, so that a loaded image saves back unchanged.
//
//   0     CHR_BASE (5856): statistics block 0, status effects 120, skill
//         list 504, enmity list 2920, map-object part 3008, action record
//         3600, turn record 3660, registered effects 3708, movement 3768,
//         cursor 3780, own fields 3784 (name) .. 5856
//   5856  dash control (172)
//   6028  the player's own fields: weapon at 6240, accessories 6404,
//         conditions 7060 .. forced-wait turns 7136
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/system/RecordServices.h" // kPcChrImageSize, the image's size (7144)

class PC_CHR;

constexpr std::size_t kChrBaseImageSize = 5856;

// Writes the whole image; true when every member landed where the layout
// puts it.
bool pcChrWriteImage(const PC_CHR& chr, std::uint8_t out[kPcChrImageSize]);
// Reads every member from the image; pointers become none, and a count of
// the skill list, the enmity list or the pending visuals beyond its array is
// cut to it.
bool pcChrReadImage(PC_CHR& chr, const std::uint8_t in[kPcChrImageSize]);
