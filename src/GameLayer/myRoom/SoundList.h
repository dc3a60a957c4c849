// The sound test's track list, sub-file 13 of "/vorlanth/table.cl3": 36-byte
// little-endian records, 100 held, emptied at boot.
//   +0 s16 BGM number (0: the record gets no cell)
//   +2 track name (34 bytes, zero-terminated)
// The record whose index equals a BGM number names that track while it
// plays. The loader refuses a null block, a length of 0 or one cut inside a
// record (the list kept as it was); otherwise it clears the list and reads
// the first 100 records (more are reported).
#pragma once

#include <cstdint>

inline constexpr int kSoundListCapacity = 100;
inline constexpr int kSoundListRecordSize = 36;
inline constexpr int kSoundListNameSize = 34;

struct SoundListRecord {
    std::int16_t bgm;
    char name[kSoundListNameSize + 1];
};

bool soundListLoad(const void* data, std::int32_t size);
void soundListReset();
int soundListCount();
// Record i; null outside the count.
const SoundListRecord* soundListRecord(int i);
