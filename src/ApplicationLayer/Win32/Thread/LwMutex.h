// Named mutexes: every mutex of one name in the process is the same
// re-entrant lock, held by one thread at a time. Time-outs are in seconds.
#pragma once

#include <cstdint>

struct NamedMutex; // the shared lock behind a record

// One opened mutex (label "ThreadLwMutexWork").
struct LwMutex {
    NamedMutex* handle;
    char16_t name[260]; // the name as UTF-16 (the names in use are ASCII)
};

// Opens the mutex of that name, creating it when it does not exist yet.
// Null when the name is null, empty or longer than 259 characters.
LwMutex* lwMutexCreate(const char* name, int unused);
LwMutex* lwMutexCreateInFactory(const char* name, int unused);
// Waits up to timeoutSeconds (0: does not wait); true when acquired. The
// owner may lock again. A null mutex gives false.
bool lwMutexLock(LwMutex* mutex, std::uint32_t timeoutSeconds);
// Releases one level of the caller's ownership; does nothing for a thread
// that does not own it.
void lwMutexUnlock(LwMutex* mutex);
// The wait of lwMutexLock in milliseconds (computed in 64 bits).
std::uint64_t lwMutexWaitMilliseconds(std::uint32_t timeoutSeconds);

// The mutex "mtSafeObject" that guards the file layer's work.
class mtSafeObject {
public:
    mtSafeObject() = default;
    ~mtSafeObject(); // closes the mutex record
    mtSafeObject(const mtSafeObject&) = delete;
    mtSafeObject& operator=(const mtSafeObject&) = delete;

    bool create();
    // Waits up to 10,000,000 seconds; false when the lock was not acquired.
    bool lock();
    bool unlock();

    static constexpr std::uint32_t kTimeoutSeconds = 10000000;

private:
    LwMutex* mutex_ = nullptr;
};
