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
    state.open = Screen::None;
    state.link = nullptr;
    screenLinkClosed(link);
}

std::uint16_t gachaDraw()
{
    const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(state.draws), state.prizes.size() - 1);
    const SeamState::Prize prize = state.prizes.empty() ? SeamState::Prize{0, 0} : state.prizes[index];
    ++state.draws;
    state.drawnItem = prize.item;
    state.drawnRarity = prize.rarity;
    return prize.item;
}

int gachaGetRarity() { return state.drawnRarity; }

bool gachaCanStore() { return state.storageTakes; }

bool gachaStoreDrawnItem()
{
    if (!state.storageTakes)
        return false;
    ++state.stored;
    return true;
}

void gachaGuideOpen()
{
    if (state.guideOpen)
        return;
    state.guideOpen = true;
    ++state.guideOpens;
}

void gachaRequestGuideClose() { state.guideOpen = false; }

void gachaItemOpen(std::uint16_t)
{
    if (state.itemOpen)
        return;
    state.itemOpen = true;
    ++state.itemOpens;
}

void gachaRequestItemClose() { state.itemOpen = false; }

void gachaSelectWindowOpen(int tickets)
{
    if (state.selectOpen)
        return;
    state.selectOpen = true;
    state.selectTickets = tickets;
    state.selectResult = 0;
}

int gachaSelectWindowGetResult() { return state.selectResult; }

int gachaSelectWindowGetCount() { return state.selectCount; }

} // namespace townseam
