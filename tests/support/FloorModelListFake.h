// A stand-in for the loader of the common model data that a full floor load
// starts at its step 0 and waits for at its step 1: it counts the loads
// asked for and reports them done unless held, so that a test finds the
// floor load still running. Installed for the life of a scope.
#pragma once

#include <atomic>

namespace testsupport {

class FloorModelListHold {
public:
    // Put in place of the preload, holding.
    FloorModelListHold();
    // The preload back (a held load is released first).
    ~FloorModelListHold();
    FloorModelListHold(const FloorModelListHold&) = delete;
    FloorModelListHold& operator=(const FloorModelListHold&) = delete;

    // The held load ends at its next poll.
    void release();
    // The loads started while in place, and the last list's first id.
    int loads() const;
    int firstId() const;
};

} // namespace testsupport
