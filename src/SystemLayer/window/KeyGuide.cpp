/*
 * Keeps one heap record of requested button prompts, prefix text, flags and placement, reached
 * through the file's single pointer g_guide. keyGuideInit has to run first; until then, and again
 * after keyGuideTerm, the public calls find a null pointer and change nothing. Show, hide and
 * layout changes first write their own flag or placement and then run the shared reset, which
 * drops requests and prefix and raises the rebuild flag. The per-frame task does no work on the
 * record.
 */
#include "SystemLayer/window/KeyGuide.h"

#include <cstring>

#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

KeyGuide* g_guide = nullptr;

// The guide line along the bottom of the screen: under the middle of the
// screen, or across its whole width.
constexpr float kNarrow[4] = {480.0f, 1024.0f, 960.0f, 40.0f};
constexpr float kWide[4] = {0.0f, 1024.0f, 1920.0f, 40.0f};

void place(const float (&placement)[4])
{
    g_guide->x = placement[0];
    g_guide->y = placement[1];
    g_guide->w = placement[2];
    g_guide->h = placement[3];
}

// Needs a present guide, which its callers check. The hidden flag is left alone, so keyGuideShow
// and keyGuideHide can set it beforehand.
void reset()
{
    std::memset(g_guide->requests, 0, sizeof g_guide->requests);
    std::memset(g_guide->previousRequests, 0, sizeof g_guide->previousRequests);
    g_guide->prefix[0] = '\0';
    g_guide->flags = (g_guide->flags & ~kKeyGuidePrefixSet) | kKeyGuideRebuild;
}

// With no window there is no line to compose: the task only keeps its place
// in the frame.
std::int32_t keyAssignProcTask(TaskManager*, std::int32_t, Task*) { return kTaskResultContinue; }

} // namespace

void keyGuideInit()
{
    if (g_guide != nullptr)
        return;
    g_guide = static_cast<KeyGuide*>(GameMemory::allocResource(sizeof(KeyGuide), "memKeyAssign"));
    if (g_guide == nullptr)
        return;
    // Clearing comes before place, which would otherwise lose its values, and leaves task null for
    // keyGuideTerm if no manager exists.
    std::memset(g_guide, 0, sizeof(KeyGuide));
    place(kNarrow);
    if (TaskRoots::manager != nullptr)
        g_guide->task =
            TaskRoots::manager->createTask(TaskRoots::work, 0, "keyAssignProcTask", 0, -100000, keyAssignProcTask, nullptr);
}

void keyGuideTerm()
{
    if (g_guide == nullptr)
        return;
    if (g_guide->task != nullptr && TaskRoots::manager != nullptr)
        TaskRoots::manager->killTask(g_guide->task);
    GameMemory::freeResource(g_guide);
    g_guide = nullptr;
}

const KeyGuide* keyGuideGet() { return g_guide; }

std::uint32_t keyGuideRequest(std::int32_t entry)
{
    // The unsigned remainder keeps the shift within 0 to 31 even for a negative entry. Entry 37
    // gives bit 5, mask 0x20, in word 1.
    const std::uint32_t mask = 1u << (static_cast<std::uint32_t>(entry) % 32u);
    if (g_guide == nullptr || entry < 0 || entry >= kKeyGuideEntries)
        return mask;
    g_guide->requests[entry / 32] |= mask;
    g_guide->flags &= ~kKeyGuideHidden;
    return mask;
}

void keyGuideShow()
{
    if (g_guide == nullptr)
        return;
    g_guide->flags &= ~kKeyGuideHidden;
    reset();
}

void keyGuideHide()
{
    if (g_guide == nullptr)
        return;
    g_guide->flags |= kKeyGuideHidden;
    reset();
}

void keyGuideSetLayout(std::int32_t wide)
{
    if (g_guide == nullptr)
        return;
    place(wide != 0 ? kWide : kNarrow);
    reset();
}

void keyGuideSetPrefix(const char* text)
{
    if (g_guide == nullptr)
        return;
    if (text == nullptr || text[0] == '\0') {
        keyGuideClearPrefix();
        return;
    }
    // Measures at most 511 characters, so the terminator lands at index 511 at the latest.
    std::size_t length = strnlen(text, kKeyGuidePrefixSize - 1);
    std::memcpy(g_guide->prefix, text, length);
    g_guide->prefix[length] = '\0';
    g_guide->flags |= kKeyGuidePrefixSet | kKeyGuideRebuild;
}

void keyGuideClearPrefix()
{
    if (g_guide == nullptr)
        return;
    g_guide->prefix[0] = '\0';
    g_guide->flags = (g_guide->flags & ~kKeyGuidePrefixSet) | kKeyGuideRebuild;
}
