// Stand-ins for the services that the dungeon loop and its floor load call
// and whose own code is not in the program yet. Each records its calls
// (loopSeams(), which tests read and script) and is replaced by the real
// service when its code is built; the names are the services' own, inside
// this namespace so that they never clash.
#pragma once

#include <atomic>

class CHR_BASE;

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
    int mapModelNumber = -1;
    // Map-model loads of characters: how many started, and whether the
    // loader never ends (the preparation's time-out then skips them).
    int chrModelLoads = 0;
    bool chrModelHangs = false;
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
// Stand for the effect loader ("Load Effect").
// Stand for the "Load MapMdl" loader of a character's map model: false when
// the character has no model; its done flag (atomic: the loader thread sets it).
bool mapMdlLoadStart(CHR_BASE* chr);
bool mapMdlLoadDone();
// Stand for the map view's load of the floor's map model by number and variant.
void mapModelStart(int number, int variant);
bool mapModelLoaded();

} // namespace dunloopseam
