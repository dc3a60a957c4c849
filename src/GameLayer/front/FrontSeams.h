// Stand-ins for the neighbours the front-end parts call whose own subsystems
// are not in the program yet: the options screen and the add-on list opened
// from the title, the player's placement, the script machine's suspend
// request, the dungeon cockpit HUD's slides and the resident effects' load
// thread. Each records its calls (and the screens keep the link they were
// given, so that a test can close them); the names are the services' own,
// inside this namespace, and go when the real ones exist. Request events go
// through the growth stand-in's runner.
#pragma once

#include <vector>

struct ScreenLink;

namespace frontseam {

struct SeamState {
    // The screens opened from the title: how often, and the open link.
    int optionOpens = 0;
    int addOnListOpens = 0;
    ScreenLink* openLink = nullptr;
    // playerSetup's arguments in call order.
    std::vector<int> playerSetups;
    bool suspendRequest = false;
    // The cockpit HUD's slides: +1 in, -1 out, in call order.
    std::vector<int> hudSlides;
    // The resident effects' load: how often it was started, and whether the
    // thread reports them loaded.
    int effectLoadStarts = 0;
    bool effectsLoaded = true;
};

SeamState& seams();
void resetSeams();

// The screens: (link, 0) opens; false when the link is refused.
bool optionOpen(ScreenLink* link, int argument);
bool addOnListOpen(ScreenLink* link, int argument);
// Closes the open screen as the real one does: the link's close.
void closeOpenScreen();

void playerSetup(int n);

void stcm2SetSuspendRequest(bool on);
bool stcm2IsSuspendRequested();

void dunMenuRequestShow();
void dunMenuRequestHide();

// Starts the resident effects' load thread (once); whether it has finished.
void efcStartLoadThread();
bool efcIsLoadThreadDone();

} // namespace frontseam
