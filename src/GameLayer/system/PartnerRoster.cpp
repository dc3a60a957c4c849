/*
 * Holds a single in-memory roster that is rebuilt from the default set, the progress record or a
 * saved array. Each rebuild clears it first and adds entries through allow, which keeps the count
 * in line with the entries.
 */
#include "GameLayer/system/PartnerRoster.h"

#include "GameLayer/system/GameProgress.h"

namespace {

PartnerRoster g_roster{};

// Neither the range nor a repeat is checked: adding the same i twice would count it twice, so
// callers clear first and pass distinct indices below kRosterEntries.
void allow(int i)
{
    g_roster.entries[i] = 1;
    ++g_roster.count;
}

} // namespace

PartnerRoster& rosterRecord() { return g_roster; }

void rosterClear() { g_roster = PartnerRoster{}; }

void rosterDefault()
{
    rosterClear();
    allow(6);
    allow(5);
    allow(3);
}

void rosterFromProgress()
{
    rosterClear();
    if (progGetClearState() == 1) {
        bool anyFlagged = false;
        for (int j = 2; j <= 10; ++j) {
            if (progTestCharaBit(j) == 0)
                continue;
            allow(j);
            if (progIsCharaFlagSet(j) != 0)
                anyFlagged = true;
        }
        // With characters 4 and 7 joined and only 7 flagged, the roster is 4 and 7, and 11 is not
        // looked at. Without the clear state, 11 is the only possible entry.
        if (anyFlagged)
            return;
    }
    if (progTestCharaBit(11) != 0)
        allow(11);
}

int rosterGet(int i) { return i >= 2 && i <= 11 ? g_roster.entries[i] : 0; }

int rosterCount() { return g_roster.count; }

void rosterSaveTo(std::int32_t* out)
{
    if (out == nullptr)
        return;
    for (int i = 2; i <= 11; ++i)
        out[i] = g_roster.entries[i];
}

void rosterLoadFrom(const std::int32_t* in)
{
    if (in == nullptr)
        return;
    rosterClear();
    for (int i = 2; i <= 11; ++i)
        if (in[i] != 0)
            allow(i);
}
