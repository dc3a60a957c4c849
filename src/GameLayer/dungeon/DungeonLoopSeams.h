// Stand-ins for the services that the dungeon loop and its floor load call
// and whose own code is not in the program yet. Each records its calls
// (loopSeams(), which tests read and script) and is replaced by the real
// service when its code is built; the names are the services' own, inside
// this namespace so that they never clash.
#pragma once

#include <atomic>

namespace dunloopseam {

// A switch the test sets while the "Load" thread polls it.
struct SharedFlag {
    std::atomic<bool> on{false};
    SharedFlag() = default;
    SharedFlag(const SharedFlag& other) : on(other.on.load()) {}
    SharedFlag& operator=(const SharedFlag& other)
    {
        on.store(other.on.load());
        return *this;
    }
    SharedFlag& operator=(bool value)
    {
        on.store(value);
        return *this;
    }
    operator bool() const { return on.load(); }
};

struct LoopSeamState {
    // Loaders: each is done at once unless held.
    SharedFlag holdModels;
    int modelLoads = 0;
};

LoopSeamState& loopSeams();
void resetLoopSeams();

// ---- floor-load loaders ----
// Stand for the common model list's loader ("LoadDataThr" over the model
// data 4..8), which the Load thread cannot poll: its textures are made on the
// main thread.
void floorModelsStart();
bool floorModelsLoaded();
// Stand for the player avatar's reset, part choice, assembly and reload.
void playerAvatarReload();
bool playerAvatarReady();

} // namespace dunloopseam
