/*
 * Moves the program from part to part by id and keeps the way back on a stack held in the save
 * data. A shift writes the stack first; unless it goes to a root, it also asks the event hook
 * whether an event part belongs on top. The id is then looked up in a constant route table, which
 * leads to a registered entry, a redirection, plain acceptance or a refusal. A return steps down
 * the stack and uses the same dispatch. Entries and hook are file-wide state, so they must be
 * registered before the shifts that rely on them.
 */
#include "GameLayer/system/PartShift.h"

#include <array>

#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/GameMode.h"
#include "SystemLayer/core/Diagnostics.h"

namespace {

constexpr int kPartIdCount = 256;

// How the dispatcher enters an id.
enum class Route : std::uint8_t {
    Refused,
    Entry,     // through the registered entry, answering true
    EntryOwn,  // through the registered entry, answering its result
    Nothing,   // accepted, nothing started
    Here,      // routed by the dispatcher itself
};

struct Registry {
    std::array<PartEntry, kPartIdCount> entries{};
    PartEventHook eventHook = nullptr;
    PartEntry contentsReceive = nullptr;
};
Registry g_registry;
// The id entered last through the table without a registered entry, or -1.
std::int32_t g_enteredWithoutEntry = -1;

// Ids that no set call names stay Refused, for example 0, 1, 8, 24 and 25. The ranges include both
// ends and do not overlap, so the order of the calls does not matter.
constexpr std::array<Route, kPartIdCount> makeRoutes()
{
    std::array<Route, kPartIdCount> routes{};
    for (Route& route : routes)
        route = Route::Refused;
    auto set = [&](int first, int last, Route route) {
        for (int id = first; id <= last; ++id)
            routes[static_cast<std::size_t>(id)] = route;
    };
    set(2, 3, Route::Entry);
    set(4, 4, Route::EntryOwn);
    set(5, 5, Route::Here);
    set(6, 6, Route::Entry);
    set(7, 7, Route::EntryOwn);
    set(9, 9, Route::EntryOwn);
    set(10, 11, Route::Entry);
    set(12, 12, Route::EntryOwn);
    set(13, 13, Route::Entry);
    set(15, 16, Route::Entry);
    set(18, 22, Route::EntryOwn);
    set(26, 28, Route::Entry);
    set(32, 36, Route::EntryOwn);
    set(38, 41, Route::EntryOwn);
    set(42, 44, Route::Entry);
    set(47, 47, Route::Entry);
    set(48, 49, Route::EntryOwn);
    set(50, 51, Route::Entry);
    set(52, 55, Route::Nothing);
    set(56, 62, Route::Entry);
    set(63, 65, Route::Here);
    set(66, 67, Route::Entry);
    set(68, 68, Route::Nothing);
    set(69, 69, Route::Entry);
    set(70, 70, Route::EntryOwn);
    set(71, 89, Route::Entry);
    return routes;
}
constexpr std::array<Route, kPartIdCount> kRoutes = makeRoutes();

Route routeOf(std::int32_t part)
{
    // Tested before indexing, as ids arrive as signed 32-bit values: -1 and 256 are both refused.
    if (part < 0 || part >= kPartIdCount)
        return Route::Refused;
    return kRoutes[static_cast<std::size_t>(part)];
}

// The depth as stored, kept inside the stack: a loaded save is outside input.
int depthOf(const PartStack& stack) { return stack.depth < kPartStackCapacity ? stack.depth : kPartStackCapacity - 1; }

void push(PartStack& stack, std::int32_t part)
{
    // At depth 99 the sum is 100 and falls back to 99, so entries 0 to 98 still hold the way back.
    int depth = depthOf(stack) + 1;
    if (depth >= kPartStackCapacity)
        depth = kPartStackCapacity - 1; // the top entry is overwritten
    stack.depth = static_cast<std::uint16_t>(depth);
    stack.stack[depth] = static_cast<std::uint8_t>(part);
}

// Indexes the table without a check of its own, so the caller must pass an id that the route table
// accepts.
bool enter(std::int32_t part, std::int32_t arg, void* object)
{
    PartEntry entry = g_registry.entries[static_cast<std::size_t>(part)];
    // Noted before the entry runs: an entry may shift on at once.
    g_enteredWithoutEntry = entry == nullptr ? part : -1;
    // A missing entry counts as success on either route; the answer of a registered one gets
    // through for EntryOwn alone.
    bool result = entry != nullptr ? entry(arg, object) : true;
    return routeOf(part) == Route::EntryOwn ? result : true;
}

bool enterCardTitle()
{
    // The shift flag ends here, whether the title is reached by a shift or by a return.
    if (PartStack* stack = dbGetPartState())
        stack->flags = 0;
    return enter(kPartCardTitle, 0, nullptr);
}

} // namespace

bool partRegisterEntry(std::int32_t part, PartEntry entry)
{
    Route route = routeOf(part);
    // An entry stored under another route would never be called, so it is turned down instead of
    // kept.
    if (route != Route::Entry && route != Route::EntryOwn)
        return false;
    g_registry.entries[static_cast<std::size_t>(part)] = entry;
    return true;
}

void partSetEventHook(PartEventHook hook) { g_registry.eventHook = hook; }

void partSetContentsReceiveEntry(PartEntry entry) { g_registry.contentsReceive = entry; }

void partResetRegistry()
{
    g_registry = Registry{};
    g_enteredWithoutEntry = -1;
}

bool partIsEnterable(std::int32_t part) { return routeOf(part) != Route::Refused; }

bool partShift(std::int32_t part, std::int32_t arg, void* object)
{
    PartStack* stack = dbGetPartState();
    if (stack == nullptr)
        return false;
    // Copied whole before the first write, because a refusal is found only after the stack has
    // been changed.
    const PartStack before = *stack;

    if (part <= kPartCardTitle || part == kPartWorldMap) {
        // A root: the way back is forgotten.
        stack->depth = 0;
        stack->stack[0] = static_cast<std::uint8_t>(part);
    } else {
        // Pushed before the hook is asked, so that the facility lies right below the event: from
        // [33], a shift to 12 with an event waiting gives [33, 12, 40], and partReturn then enters
        // 12.
        push(*stack, part);
        void* event = g_registry.eventHook != nullptr ? g_registry.eventHook(part) : nullptr;
        if (event != nullptr) {
            // The event part goes above the facility; its return enters the facility.
            push(*stack, kPartEvent);
            part = kPartEvent;
            arg = 0;
            object = event;
        }
    }

    // This sees the id after the swap above: 24 is refused by itself but goes through as part 40
    // when the hook gives an event.
    if (!partIsEnterable(part)) {
        // A refusal takes back what it wrote and nothing else: the way back stays.
        *stack = before;
        diagPrint("partShift: part %d is refused\n", part);
        return false;
    }
    // The stack already names the new part when its entry runs, so an entry that shifts on at once
    // pushes above itself.
    return partShiftMain(part, arg, object);
}

bool partReturn()
{
    PartStack* stack = dbGetPartState();
    if (stack == nullptr)
        return false;
    int depth = depthOf(*stack);
    while (depth > 0) {
        --depth;
        // Stored before the dispatch, so that the part being entered finds itself as the current
        // one. From [7, 24, 40] the loop steps over 24 and enters 7 at depth 0.
        stack->depth = static_cast<std::uint16_t>(depth);
        std::uint8_t part = stack->stack[depth];
        // 24 and 25 are only ever doors to an event: there is nothing to return to.
        if (part == 24 || part == 25)
            continue;
        return partShiftMain(part, 0, nullptr);
    }
    stack->depth = 0;
    stack->stack[0] = kPartCardTitle;
    return enterCardTitle();
}

bool partShiftMain(std::int32_t part, std::int32_t arg, void* object)
{
    switch (routeOf(part)) {
    case Route::Refused:
        diagPrint("partShiftMain: part %d is refused\n", part);
        return false;
    case Route::Nothing:
        return true;
    case Route::Entry:
    case Route::EntryOwn:
        // The title has its own way in, which clears the flags and drops arg and object.
        return part == kPartCardTitle ? enterCardTitle() : enter(part, arg, object);
    case Route::Here:
        break;
    }
    switch (part) {
    case kPartContentsReceive:
        if (dbGetSystemFlag(0)) {
            if (g_registry.contentsReceive != nullptr)
                g_registry.contentsReceive(1, nullptr);
        } else {
            // Part 6 is a root, so this resets the stack to [6].
            partShift(kPartOpeningMovie, 0, nullptr);
        }
        return true;
    // Parts 63 to 65 only redirect. They go through partShift, so the target is pushed above them:
    // 63 from [7] leaves [7, 63, 69] when no event waits. The answer is true whatever the inner
    // shift says.
    case 63:
        partShift(69, 0, nullptr);
        return true;
    case 64:
        partShift(gameModeGet().values[0] == 1 ? 69 : 71, 0, nullptr);
        return true;
    default: // 65
        partShift(71, 0, nullptr);
        return true;
    }
}

std::uint8_t partGetCurrent()
{
    const PartStack* stack = dbGetPartState();
    return stack != nullptr ? stack->stack[depthOf(*stack)] : 0;
}

bool partCurrentStartsNothing()
{
    // The note can outlast its part, since ids that start nothing do not change it. With 12 noted
    // and 52 entered after it, the comparison gives false.
    return g_enteredWithoutEntry >= 0 && partGetCurrent() == g_enteredWithoutEntry;
}

std::uint8_t partGetPrevious()
{
    const PartStack* stack = dbGetPartState();
    if (stack == nullptr)
        return 0;
    int depth = depthOf(*stack);
    return depth > 0 ? stack->stack[depth - 1] : 0;
}

bool partIsShiftFlagSet()
{
    const PartStack* stack = dbGetPartState();
    return stack != nullptr && (stack->flags & kPartShiftFlag) != 0;
}

void partSetShiftFlag()
{
    if (PartStack* stack = dbGetPartState())
        stack->flags |= kPartShiftFlag;
}
