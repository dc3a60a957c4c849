// The store client's start and stop, user statistics, achievements and the
// callback queue.
//
// The statistics file is text, one section per achievement:
//
//   [ACHIEVEMENT_004]
//   name=Display name         (optional; "" when absent)
//   desc=Description          (optional)
//   achieved=1
//   unlocked=1718000000       (seconds since 1970, when achieved)
//
// Lines that are not understood are skipped; the file is rewritten whole,
// keeping every name and description it held.
#include "Platform/StoreClient.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string_view>
#include <vector>

#include "Platform/StoreInternal.h"

namespace platform {

namespace {

constexpr const char* kStatsFileName = "UserStats.ini";
constexpr std::uint64_t kGameId = 0x564F524C; // "VORL"
// A name of 127 characters passes, and the 128th character makes validApiName refuse it.
constexpr std::size_t kMaxApiNameLength = 127;
constexpr std::size_t kMaxValueLength = 1023;
// 1 << 20 is 1,048,576 bytes; loadStats refuses a larger file before it allocates anything for it.
constexpr std::int32_t kMaxStatsFileSize = 1 << 20;

using Achievement = StoreAchievementEntry;

// An event held until storeRunCallbacks delivers it. Only AchievementStored fills apiName, which
// is a copy, so it stays good when the table is reloaded or cleared in between.
struct QueuedCallback {
    enum Kind { StatsReceived, StatsStored, AchievementStored } kind;
    int result;
    std::string apiName;
};

// Guards the four variables below. It is not recursive, so code that holds it must not call
// storeRunning or another function that locks it; the storeFile functions do not take it and may
// be called under it.
std::mutex storeMutex;
bool running = false;
std::map<std::string, Achievement> achievements;
StoreCallbacks receiver;
std::vector<QueuedCallback> queue;

// Accepts 1 to 127 ASCII letters, digits and underscores. This keeps "]" and line breaks out of
// the section headers, so what formatStats writes can be parsed back.
bool validApiName(const char* name)
{
    if (name == nullptr)
        return false;
    std::size_t length = 0;
    for (const char* p = name; *p != '\0'; ++p, ++length) {
        char c = *p;
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!allowed || length >= kMaxApiNameLength)
            return false;
    }
    return length != 0;
}

// Returns a view into the caller's text, not a copy. A carriage return is stripped at the end
// only, which makes CRLF files read like LF ones.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}


// The map's order sorts the sections by name, so equal tables give equal text. Comments from the
// file read earlier are not in the table and do not come back.
std::string formatStats(const std::map<std::string, Achievement>& table)
{
    std::string text = "; Vorlanth local store: achievements of this user.\n";
    for (const auto& [apiName, entry] : table) {
        text += "\n[" + apiName + "]\n";
        if (!entry.name.empty())
            text += "name=" + entry.name + "\n";
        if (!entry.description.empty())
            text += "desc=" + entry.description + "\n";
        text += entry.achieved ? "achieved=1\n" : "achieved=0\n";
        if (entry.achieved)
            text += "unlocked=" + std::to_string(entry.unlockTime) + "\n";
    }
    return text;
}

// Reads the statistics file into the table; false when it exists and cannot
// be read. Called with storeMutex held.
bool loadStats()
{
    std::int32_t size = storeFileSize(kStatsFileName);
    // A size of 0 alone does not tell a missing file from an empty one. A missing file is a normal
    // first run and succeeds with an empty table.
    if (size <= 0 && !storeFileExists(kStatsFileName)) {
        achievements.clear();
        return true;
    }
    // Failing here or at the read leaves the table as it was: storeStart then clears it, while
    // storeRequestCurrentStats keeps it.
    if (size > kMaxStatsFileSize)
        return false;
    std::string text(static_cast<std::size_t>(size), '\0');
    if (size > 0 && storeFileRead(kStatsFileName, text.data(), size) != size)
        return false;
    // The whole table is replaced, so achievements marked since the last storeStoreStats and not
    // written are dropped.
    achievements = storeParseStats(text);
    // What the file already holds as achieved counts as stored, so the next storeStoreStats does
    // not announce it again.
    for (auto& [apiName, entry] : achievements)
        entry.stored = entry.achieved;
    return true;
}

} // namespace

// Works through the text line by line, with current pointing at the entry of the open section, or
// null outside a valid one. Map entries do not move when others are inserted, so the pointer
// holds.
std::map<std::string, StoreAchievementEntry> storeParseStats(std::string_view text)
{
    std::map<std::string, Achievement> table;
    Achievement* current = nullptr;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // A last line without a line break takes all the remaining text, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Reset before the header is checked: the keys under a malformed header are then
            // skipped instead of landing in the section before it.
            current = nullptr;
            // The shortest header is "[A]", of size 3; "[]" is skipped.
            if (line.back() != ']' || line.size() < 3)
                continue;
            std::string apiName(line.substr(1, line.size() - 2));
            // A repeated header reaches the same entry, so its keys add to or replace the earlier
            // ones.
            if (validApiName(apiName.c_str()))
                current = &table[apiName];
            continue;
        }
        // Only the first "=" splits the line: "name=a=b" gives the value "a=b".
        std::size_t equals = line.find('=');
        if (current == nullptr || equals == std::string_view::npos)
            continue;
        std::string_view key = trim(line.substr(0, equals));
        std::string_view value = trim(line.substr(equals + 1));
        if (value.size() > kMaxValueLength)
            value = value.substr(0, kMaxValueLength);
        // Only the exact value "1" means achieved. The unlock time is copied to a string because
        // strtoll needs a terminated one, and text without a number gives 0.
        if (key == "name")
            current->name = value;
        else if (key == "desc")
            current->description = value;
        else if (key == "achieved")
            current->achieved = value == "1";
        else if (key == "unlocked")
            current->unlockTime = std::strtoll(std::string(value).c_str(), nullptr, 10);
    }
    return table;
}

bool storeStart()
{
    std::lock_guard<std::mutex> lock(storeMutex);
    if (running)
        return true;
    // The folder comes first: until it is open, the storeFile functions that loadStats uses refuse
    // every name.
    if (!storeOpenFolder())
        return false;
    running = true;
    // A statistics file that cannot be read does not stop the client; it runs with an empty table.
    if (!loadStats())
        achievements.clear();
    return true;
}

// Unwritten achievements and undelivered callbacks are lost here. The receiver stays registered
// and serves again after the next storeStart.
void storeShutdown()
{
    std::lock_guard<std::mutex> lock(storeMutex);
    running = false;
    achievements.clear();
    queue.clear();
    storeCloseFolder();
}

bool storeRunning()
{
    std::lock_guard<std::mutex> lock(storeMutex);
    return running;
}

std::uint64_t storeGameId()
{
    return kGameId;
}

bool storeUserLoggedOn()
{
    return storeRunning();
}

void storeSetCallbacks(const StoreCallbacks* callbacks)
{
    std::lock_guard<std::mutex> lock(storeMutex);
    // The structure is copied, so the caller's own may go away, but whatever context points to
    // must outlive the callbacks.
    receiver = callbacks != nullptr ? *callbacks : StoreCallbacks{};
    queue.clear();
}

bool storeRequestCurrentStats()
{
    std::lock_guard<std::mutex> lock(storeMutex);
    if (!running)
        return false;
    // The return value only says that the request was taken; whether the load worked travels in
    // the callback's result.
    bool loaded = loadStats();
    queue.push_back({QueuedCallback::StatsReceived, loaded ? kStoreResultOk : kStoreResultFail, {}});
    return true;
}

bool storeGetAchievement(const char* apiName, bool* achieved)
{
    std::lock_guard<std::mutex> lock(storeMutex);
    if (!running || !validApiName(apiName) || achieved == nullptr)
        return false;
    // A well-formed name the table does not know is no error: the call succeeds and reports not
    // achieved.
    auto found = achievements.find(apiName);
    *achieved = found != achievements.end() && found->second.achieved;
    return true;
}

bool storeSetAchievement(const char* apiName)
{
    std::lock_guard<std::mutex> lock(storeMutex);
    if (!running || !validApiName(apiName))
        return false;
    // Creates the entry when the file had none, so an achievement needs no section beforehand.
    Achievement& entry = achievements[apiName];
    // Marking it again keeps the first unlock time.
    if (!entry.achieved) {
        entry.achieved = true;
        entry.unlockTime = static_cast<std::int64_t>(std::time(nullptr));
    }
    return true;
}

std::string storeGetAchievementDisplayAttribute(const char* apiName, const char* key)
{
    std::lock_guard<std::mutex> lock(storeMutex);
    if (!running || !validApiName(apiName) || key == nullptr)
        return {};
    auto found = achievements.find(apiName);
    if (found == achievements.end())
        return {};
    std::string_view which(key);
    if (which == "name")
        return found->second.name;
    if (which == "desc")
        return found->second.description;
    return {};
}

bool storeStoreStats()
{
    std::lock_guard<std::mutex> lock(storeMutex);
    if (!running)
        return false;
    std::string text = formatStats(achievements);
    bool written = storeFileWrite(kStatsFileName, text.data(), static_cast<std::int32_t>(text.size()));
    // Queued on failure too, and ahead of the achievement callbacks, so the receiver hears the
    // overall result first.
    queue.push_back({QueuedCallback::StatsStored, written ? kStoreResultOk : kStoreResultFail, {}});
    if (written) {
        // The stored flags move only after a successful write. After a failed one an achievement
        // stays achieved but not stored, and the next write that works announces it, once.
        for (auto& [apiName, entry] : achievements) {
            if (entry.achieved && !entry.stored)
                queue.push_back({QueuedCallback::AchievementStored, kStoreResultOk, apiName});
            entry.stored = entry.achieved;
        }
    }
    return written;
}

// Takes the queue and the receiver under the lock, then calls out with the lock released, so a
// callback may itself call the store functions without deadlock. What it queues waits for the next
// run.
void storeRunCallbacks()
{
    std::vector<QueuedCallback> due;
    StoreCallbacks target;
    {
        std::lock_guard<std::mutex> lock(storeMutex);
        due.swap(queue);
        target = receiver;
    }
    for (const QueuedCallback& callback : due) {
        switch (callback.kind) {
        case QueuedCallback::StatsReceived:
            if (target.statsReceived != nullptr)
                target.statsReceived(target.context, kGameId, callback.result);
            break;
        case QueuedCallback::StatsStored:
            if (target.statsStored != nullptr)
                target.statsStored(target.context, kGameId, callback.result);
            break;
        case QueuedCallback::AchievementStored:
            if (target.achievementStored != nullptr)
                target.achievementStored(target.context, kGameId, callback.apiName.c_str());
            break;
        }
    }
}

} // namespace platform
