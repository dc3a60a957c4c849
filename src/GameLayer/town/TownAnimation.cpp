/*
 * Loads an animation package into a caller's record, plays it on that record's control and follows
 * it through numbered flags. A caller loads, polls for readiness once a frame, starts, polls for
 * the end and then releases. Once the record is marked failed, the readiness and end checks answer
 * true, while starting and flag writes do nothing.
 */
#include "GameLayer/town/TownAnimation.h"

#include <cstring>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/WaitLimit.h"

namespace {

constexpr std::int32_t kLoadPriority = 2;
constexpr int kFinishedFlag = 3;

void fail(TownAnimation* animation, const char* why)
{
    diagPrint("town: an activity animation %s; it counts as finished\n", why);
    animation->failed = 1;
    animation->loading = 0;
}

} // namespace

void townAnimationLoad(TownAnimation* animation, const char* path)
{
    // The release reads the file pointer first, so the record must be zeroed or hold an earlier
    // load.
    townAnimationRelease(animation);
    kvControlInit(&animation->control);
    animation->file = kvlLoad(kArchiveGame, path, kLoadPriority, false, true);
    if (animation->file == nullptr) {
        diagPrint("town: the animation %s cannot be loaded\n", path);
        fail(animation, "is missing");
        return;
    }
    animation->loading = 1;
}

bool townAnimationReady(TownAnimation* animation)
{
    if (animation->failed != 0)
        return true;
    if (animation->file == nullptr)
        return false;
    if (kvlIsLoaded(animation->file)) {
        animation->loading = 0;
        return true;
    }
    // Counts only polls that find the file still loading. Giving up keeps the file pointer, so the
    // later release still frees it.
    if (++animation->waited >= kWaitLimitFrames) {
        fail(animation, "was not loaded in time");
        return true;
    }
    return false;
}

void townAnimationStart(TownAnimation* animation)
{
    if (animation->failed != 0 || animation->started != 0 || animation->file == nullptr)
        return;
    // Set before the start is tried, so a failed start is not repeated.
    animation->started = 1;
    kvControlUpdateMatrix(&animation->control, nullptr, false);
    if (kvlStartDefault(animation->file, &animation->control, nullptr) != 0)
        fail(animation, "could not be started");
}

std::int32_t townAnimationFlag(const TownAnimation* animation, int n)
{
    if (animation->failed != 0)
        return n == kFinishedFlag ? 1 : 0;
    return animation->file != nullptr ? kvlGetGlobalFlag(animation->file, n) : 0;
}

void townAnimationSetFlag(TownAnimation* animation, int n, std::int32_t value)
{
    if (animation->failed == 0 && animation->file != nullptr)
        kvlSetGlobalFlag(animation->file, n, value);
}

bool townAnimationFinished(const TownAnimation* animation) { return townAnimationFlag(animation, kFinishedFlag) != 0; }

void townAnimationRelease(TownAnimation* animation)
{
    if (animation->file != nullptr) {
        // The control stops before its file goes away; the clear then resets the wait count and
        // flags.
        kvControlStop(&animation->control, true);
        kvlRelease(animation->file);
    }
    std::memset(static_cast<void*>(animation), 0, sizeof *animation);
}
