/*
 * Answers the floor load's start and poll calls from file-wide atomics, which the hold object
 * resets, installs and reads. The state is shared, so two holds cannot overlap.
 */
#include "support/FloorModelListFake.h"

#include "GameLayer/dungeon/FloorLoad.h"

namespace testsupport {

namespace {

std::atomic<bool> held{false};
std::atomic<int> loadCount{0};
std::atomic<int> lastFirst{-1};

bool start(const int* compositions, int count)
{
    loadCount.fetch_add(1);
    // An empty list records -1 and its pointer is never read.
    lastFirst.store(count > 0 ? compositions[0] : -1);
    return true;
}

bool done() { return !held.load(); }

const FloorModelListLoader kFake = {start, done};

} // namespace

FloorModelListHold::FloorModelListHold()
{
    // Set before installing, so the first poll already finds the load held.
    held.store(true);
    loadCount.store(0);
    lastFirst.store(-1);
    dunSetFloorModelListLoader(&kFake);
}

FloorModelListHold::~FloorModelListHold()
{
    held.store(false);
    dunSetFloorModelListLoader(nullptr);
}

void FloorModelListHold::release() { held.store(false); }
int FloorModelListHold::loads() const { return loadCount.load(); }
int FloorModelListHold::firstId() const { return lastFirst.load(); }

} // namespace testsupport
