// The partner roster of the character selection: entry i (2..11) is 1 when
// partner character i can be chosen. Entries 0 and 1 are never set.
#pragma once

#include <cstdint>

inline constexpr int kRosterEntries = 12;

struct PartnerRoster {
    std::int32_t entries[kRosterEntries];
    std::int16_t count;
};

PartnerRoster& rosterRecord();

void rosterClear();
// Characters 3, 5 and 6.
void rosterDefault();
// From the progress record: after a clear, each joined character 2..10; unless
// one of them also has its character byte set, a joined character 11 too.
void rosterFromProgress();
// Entry i for i in 2..11, else 0.
int rosterGet(int i);
int rosterCount();
// Copies entries 2..11 into out's entries 2..11.
void rosterSaveTo(std::int32_t* out);
// Entry i = 1 for each non-zero entry 2..11 of in (else 0), counting them.
void rosterLoadFrom(const std::int32_t* in);
