// Shared between the store client's source files; not for callers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform {

// The storage name (UTF-8) of a Shift-JIS name; false for a name that is
// refused or when the client is not running.
bool storeNameToUtf8(const char* name, std::string& utf8);


// One achievement of the statistics file.
struct StoreAchievementEntry {
    bool achieved = false;
    bool stored = false; // achieved in the file as last written or read
    std::int64_t unlockTime = 0;
    std::string name;
    std::string description;
};

// Parses the statistics file's text; what is not understood is skipped.
std::map<std::string, StoreAchievementEntry> storeParseStats(std::string_view text);

bool storeOpenFolder();
void storeCloseFolder();

} // namespace platform
