#include "GameLayer/front/FrontSeams.h"

#include "GameLayer/system/ScreenLink.h"

namespace frontseam {

namespace {
SeamState g_seams;

bool openScreen(ScreenLink* link, int* opens)
{
    if (!screenLinkAccepts(link) || g_seams.openLink != nullptr)
        return false;
    screenLinkOpened(link);
    g_seams.openLink = link;
    ++*opens;
    return true;
}
} // namespace

SeamState& seams() { return g_seams; }
void resetSeams() { g_seams = SeamState{}; }

bool optionOpen(ScreenLink* link, int) { return openScreen(link, &g_seams.optionOpens); }
bool addOnListOpen(ScreenLink* link, int) { return openScreen(link, &g_seams.addOnListOpens); }

void closeOpenScreen()
{
    ScreenLink* link = g_seams.openLink;
    g_seams.openLink = nullptr;
    screenLinkClosed(link);
}

void stcm2SetSuspendRequest(bool on) { g_seams.suspendRequest = on; }
bool stcm2IsSuspendRequested() { return g_seams.suspendRequest; }

} // namespace frontseam
