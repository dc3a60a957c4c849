/*
 * Keeps one in-memory record of the screen open now: opening needs a link that is accepted and no
 * other screen open, and closing clears the record, then closes the link.
 */
#include "GameLayer/town/TownSeams.h"

#include <algorithm>
#include <cstddef>

#include "GameLayer/system/ScreenLink.h"

namespace townseam {

namespace {

SeamState state;

bool open(ScreenLink* link, Screen screen)
{
    if (!screenLinkAccepts(link) || state.open != Screen::None)
        return false;
    screenLinkOpened(link);
    state.open = screen;
    state.link = link;
    state.opened.push_back(screen);
    return true;
}

} // namespace

SeamState& seams() { return state; }

void resetSeams() { state = SeamState{}; }

bool itemConsumptionOpen(ScreenLink* link) { return open(link, Screen::ItemConsumption); }

void closeOpenScreen()
{
    ScreenLink* link = state.link;
    // Cleared before the link closes, so its callback already finds no screen open.
    state.open = Screen::None;
    state.link = nullptr;
    screenLinkClosed(link);
}

} // namespace townseam
