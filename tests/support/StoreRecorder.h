// The store client as the achievement triggers see it: records each request
// in order and refuses the ids (or everything) a test asks it to.
//
// Header-only: it links with the game library of the test program that uses it.
#pragma once

#include <algorithm>
#include <vector>

#include "GameLayer/system/RecordServices.h"

namespace testsupport {

class StoreRecorder : public StoreServices {
public:
    std::vector<int> queued;  // ids the store took, in order
    std::vector<int> refused; // ids it refused
    std::vector<int> setByName;
    int allClearChecks = 0;
    int creates = 0;
    int ready = 1;
    bool refuseAll = false;
    std::vector<int> refuseIds;

    int trophyCreate() override
    {
        ++creates;
        return 0;
    }
    int trophyIsReady() override { return ready; }
    int trophyQueueUnlock(int id) override
    {
        if (refuseAll || std::find(refuseIds.begin(), refuseIds.end(), id) != refuseIds.end()) {
            refused.push_back(id);
            return -1;
        }
        queued.push_back(id);
        return 0;
    }
    bool steamSetAchievement(int id) override
    {
        setByName.push_back(id);
        return true;
    }
    bool trophyUnlockAllClear() override
    {
        ++allClearChecks;
        return false;
    }
};

// Installs a recorder as the store for its lifetime.
class ScopedStoreRecorder : public StoreRecorder {
public:
    ScopedStoreRecorder() { installStoreServices(this); }
    ~ScopedStoreRecorder() override { installStoreServices(nullptr); }
    ScopedStoreRecorder(const ScopedStoreRecorder&) = delete;
    ScopedStoreRecorder& operator=(const ScopedStoreRecorder&) = delete;
};

} // namespace testsupport
