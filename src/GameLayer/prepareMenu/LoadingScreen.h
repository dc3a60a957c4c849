// The loading screen of part 83: shown while the floor load that the town or
// the prepare menu started finishes, and, for the trips that take the party
// (dungeon kinds 1, 5 and 2), while the party's avatars load on
// "OptChrLoad". Ordinary trips show "loading.CL3"; the trips against the
// great boss (kinds 1 and 5) the progress map "vorlanth_progress.CL3" with
// its fire and the marker's circle, for at least 150 frames. Then part 71.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/highend/loader/KvLoader.h"

struct ScreenLink;
struct Task;
struct TiLayout;

struct LoadingWork {
    ScreenLink* link;
    PopupAnim anim;
    std::int32_t closing;
    std::int32_t fadedIn;
    std::int32_t progressDone;
    std::int32_t progressFrames;
    std::int32_t progressStep;
    std::int32_t stepFrames;
    KvLoaderControl fireControl;
    KvFileWork* fireFile;
    KvLoaderControl circleControl;
    KvFileWork* circleFile;
    Task* mapDrawTask;
    std::uint8_t stage;
    std::uint8_t stageStep;
    std::uint8_t needsPartyLoad;
    std::uint8_t partyLoadStarted;
    // The plain layout's load step (0 follower models, 1 icons, 2 the party).
    std::int32_t loadStep;
    TiLayout* layout;
};

// Part 83's entry (null from the part dispatcher). False when the link
// refuses, memory runs out or the layout cannot be loaded (the screen then
// goes on to part 71 at once).
bool prepareMenuNowLoadingOpen(ScreenLink* link);
// The open screen's work, null when none (tests).
LoadingWork* loadingScreenGetWork();
// Registers part 83.
void loadingScreenRegisterPart();
