// Add-on adaptation: nine add-ons, each a set of contents (items, skills,
// support characters) listed in sub-file 52 of the master table. Part 88
// brings the game in line with the player's switches each time the town is
// entered: a switched-on add-on this game has not received is given (its
// message, its contents, its given-flag in the progress record), a
// switched-off one that was given is taken back.
#pragma once

#include <cstdint>

// Sub-file 52: 8-byte records, little-endian, at most 50.
//   0 u16 add-on index 0..8   2 u16 kind   4 u16 item, skill or support kind   6 u16 count
struct AddonContentRecord {
    std::uint16_t addon;
    std::uint16_t kind; // 1 item, 2 skill, 3 support character, 4 item (plain)
    std::uint16_t id;
    std::uint16_t count;
};
static_assert(sizeof(AddonContentRecord) == 8);

inline constexpr int kAddonContentCapacity = 50;

enum AddonContentKind : std::uint16_t {
    kAddonItem = 1,
    kAddonSkill = 2,
    kAddonSupport = 3,
    kAddonPlainItem = 4,
};

// The add-on's fixed facts.
struct AddonFacts {
    int givenFlag;   // progress flag
    int giveText;    // system text shown when it is given
    int removeText;  // and when it is taken back
};
const AddonFacts& addonFacts(int index); // index 0..8 (others read add-on 0)

// The master table's row 52 handler: a null block, a length of 0 or one cut
// inside a record is refused and the table stays; a longer sub-file keeps
// its first 50 records.
bool addonLoadContents(const void* block, std::int32_t length);
int addonContentCount();
const AddonContentRecord* addonContent(int i); // null outside the count
void addonContentsReset();

// Gives (give true) or takes back every content record of the add-on. A
// give is whole or nothing: when some content has no room (an item neither
// the storage nor the bag can take, a support character the owned stock
// cannot take), nothing is given and the
// answer is false, so the add-on stays pending. Taking back answers true.
bool addonGive(bool give, int index);

// Part 88.
bool DlcAdaptationPart();

struct AddonStep {
    std::uint8_t step; // add-on index + 1
    std::uint8_t give; // 1 give, 0 take back
};
struct DlcAdaptationWork {
    std::int32_t state;
    std::int32_t frame;
    AddonStep queue[9];
    std::int32_t length;
    std::int32_t position;
};
// The running part's work, or null (tests).
const DlcAdaptationWork* dlcAdaptationGetWork();

void addonRegisterParts();
