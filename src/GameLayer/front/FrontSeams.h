// Stand-ins for the neighbours the front-end parts call whose own subsystems
// are not in the program yet: the options screen and the add-on list opened
// from the title and the script machine's suspend request. Each records its calls (and the screens keep the link
// they were given, so that a test can close them); the names are the
// services' own, inside this namespace, and go when the real ones exist.
// Request events go through the growth stand-in's runner.
#pragma once

struct ScreenLink;

namespace frontseam {

struct SeamState {
    // The screens opened from the title: how often, and the open link.
    int optionOpens = 0;
    int addOnListOpens = 0;
    ScreenLink* openLink = nullptr;
    bool suspendRequest = false;
};

SeamState& seams();
void resetSeams();

// The screens: (link, 0) opens; false when the link is refused.
bool optionOpen(ScreenLink* link, int argument);
bool addOnListOpen(ScreenLink* link, int argument);
// Closes the open screen as the real one does: the link's close.
void closeOpenScreen();

void stcm2SetSuspendRequest(bool on);
bool stcm2IsSuspendRequested();

} // namespace frontseam
