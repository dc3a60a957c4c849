// The full-screen loading layout ("/vorlanth/TI_GUI/loading.CL3") the
// dungeon shows while a floor loads: opened opaque, faded in on its first
// frame, and closed by the caller with its popup animation; the dungeon
// cockpit HUD slides in and out around it when asked. One screen at a time.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"

struct ScreenLink;
struct TiLayout;
struct TiPart;

inline constexpr const char* kLoadingLayoutPath = "/vorlanth/TI_GUI/loading.CL3";

struct LoadingScreenWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t showCockpit;
    std::int32_t value1; // kept for the caller, not read
    std::int32_t value2;
    std::uint8_t fadedIn;
    std::uint8_t ready;
};

// False when the link is refused, a loading screen exists already (a second
// one would take the first's place and leave it running unowned), or nothing
// could be started.
bool mainLoading(ScreenLink* link, std::int32_t value1, std::int32_t value2, bool showCockpit);
bool mainLoadingOpen(std::int32_t value1, std::int32_t value2);
// True from the open until the layout has closed (the close animation included).
bool mainLoadingIsOpen();
// Starts the close animation of the screen, when there is one.
void mainLoadingClose();

// The screen's work, or null (tests).
LoadingScreenWork* mainLoadingGetWork();

std::int32_t mainLoadingLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                       TiPart* part);
