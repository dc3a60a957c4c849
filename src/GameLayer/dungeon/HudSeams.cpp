/*
 * Keeps one shared slot for the open sub-screen: an open is refused while the slot is taken, and
 * closing frees it.
 */
#include "GameLayer/dungeon/HudSeams.h"

#include "GameLayer/system/ScreenLink.h"

namespace hudseam {

namespace {

SeamState state;

bool open(ScreenLink* link, Screen screen, int& count)
{
    if (!screenLinkAccepts(link) || state.open != Screen::None)
        return false;
    screenLinkOpened(link);
    state.open = screen;
    state.link = link;
    ++count;
    return true;
}

} // namespace

SeamState& seams() { return state; }

void resetSeams() { state = SeamState{}; }

bool itemMenuOpen(ScreenLink* link) { return open(link, Screen::ItemMenu, state.itemMenuOpens); }

void closeOpenScreen()
{
    // The slot is emptied first, so it is already free while screenLinkClosed runs.
    ScreenLink* link = state.link;
    state.open = Screen::None;
    state.link = nullptr;
    screenLinkClosed(link);
}

} // namespace hudseam
