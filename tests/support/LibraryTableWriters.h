// Writes the library room's master-table sub-files from named fields: the
// sound list (13), the monster dictionary (16), the help list (17), the
// present list (36) and the event CG table (37). A text fills its field
// and is cut at the field's end, without a terminator when it fills it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct SoundListFields {
    std::int16_t bgm = 0;
    std::string name;
};
std::vector<std::uint8_t> soundListFile(const std::vector<SoundListFields>& records);

struct EnemyDictFields {
    std::uint16_t kind = 0;
    std::string text;
};
std::vector<std::uint8_t> enemyDictFile(const std::vector<EnemyDictFields>& records);

struct HelpFields {
    std::int16_t topic = 0;
    std::uint16_t event = 0;
    std::int16_t unlockFlag = 0;
    std::int16_t newMark = 0;
    std::string title;
    std::string text;
};
std::vector<std::uint8_t> helpFile(const std::vector<HelpFields>& records);

// Item ids; 0 is an empty row.
std::vector<std::uint8_t> presentListFile(const std::vector<std::uint16_t>& items);

struct CgFields {
    std::array<std::int16_t, 4> flags{};
    std::uint16_t variants = 1;
    std::string title;
    std::array<std::string, 4> files;
};
std::vector<std::uint8_t> cgFile(const std::vector<CgFields>& records);

} // namespace testsupport
