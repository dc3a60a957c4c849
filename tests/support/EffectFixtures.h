// Fixture effect files for the dungeon's effect manager, written from named
// fields: the effect data table ("EffectData.dat", rows of 116 bytes), the
// file list ("EffectFList.dat", 32-byte names), the header ("effect.dat"),
// the master table's sub-file 48 of non-resident names (34-byte entries),
// and small KV packages to play; one shared set of them for archives. The
// runtime that plays them is in EffectRuntime.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct EffectStepPlan {
    std::int32_t frame = 0;
    std::int32_t kind = 0; // 0 end, 1 start effect, 2 sound, 3 hold
    std::int32_t value = 0;
    std::int32_t extra = 0;
};

struct EffectRowPlan {
    std::string name;
    std::array<EffectStepPlan, 5> steps{};
};

// The archive path of an effect file ("halvane/effect/NAME").
std::string effectPath(const std::string& name);

std::vector<std::uint8_t> effectDataFile(const std::vector<EffectRowPlan>& rows);
std::vector<std::uint8_t> effectFileList(const std::vector<std::string>& names);
std::vector<std::uint8_t> effectHeaderFile(std::uint32_t count);

struct NonresidentNamePlan {
    std::string name;
    std::uint16_t resident = 0;
};
std::vector<std::uint8_t> nonresidentNamesFile(const std::vector<NonresidentNamePlan>& entries);

// A KV package whose one object lives `frames` frames. With `arrow`, the
// object carries a flat arrow in the ground plane pointing along +x (a long
// red triangle with a short green one at its tail), so that a turn and a
// scale show.
std::vector<std::uint8_t> effectPackage(int frames, bool arrow = false);

// The shared fixture set: resident indices 0 "short" (lives 20 frames), 1
// "arrow" (an arrow, 1000 frames), 2 a package missing from the archive, 3
// "long" (1000 frames), 21 and 56 "long" and "short", 257 "short"; effect
// ids (data rows) as kFixture* below; non-resident package "nonres" (20
// frames) for the names of nonresidentFixtureNames().
enum FixtureEffect : int {
    kFixtureShort = 0,
    kFixtureArrow = 1,
    kFixtureMissing = 2,
    kFixtureLong = 3,
    kFixtureGlint = 21,
    kFixtureHit = 56,
    kFixtureSlow = 257,
    kFixtureNonresident = 300, // non-resident index "nonres"
    kFixtureMarkedResident = 301, // named "arrow", marked resident
};
// Data rows: 1..14 but 10 auras (start "long" at once, end); 10 starts
// "long" at frame 10 and ends at 40; 20 holds after starting "long"; 30 plays
// sounds 60 and 69 and ends; 40 starts "long" five times at once; 56 starts
// "short" and ends at 30; 57, 58 like 56.
enum FixtureRow : int {
    kRowTimeline = 10,
    kRowHold = 20,
    kRowSounds = 30,
    kRowFive = 40,
    kRowHit = 56,
};
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> fixtureEffectFiles();
// Sub-file 48 for the fixture: 302 entries, "nonres.CL3" at 300 and the
// resident-marked "arrow.CL3" at 301, empty names elsewhere.
std::vector<std::uint8_t> nonresidentFixtureNames();

} // namespace testsupport
