// Stand-ins for what the battle menu opens whose owners are not in the
// program yet: two of its sub-screens (item menu, help). Each keeps
// its state in memory (seams(), which tests set and read) and goes when the
// real one exists; the names are the services' own, inside this namespace so
// that they never clash.
#pragma once

struct ScreenLink;

namespace hudseam {

enum class Screen { None, ItemMenu, Help };

struct SeamState {
    // The sub-screen open now (None when closed), its link, and how often
    // each was opened.
    Screen open = Screen::None;
    ScreenLink* link = nullptr;
    int itemMenuOpens = 0;
    int helpOpens = 0;
};

SeamState& seams();
// Back to the state at program start.
void resetSeams();

// The sub-screens: false (nothing happens) when the link is refused.
bool itemMenuOpen(ScreenLink* link);
bool gamehelpOpen(ScreenLink* link);
// Closes the open sub-screen as the real ones do: the link's close.
void closeOpenScreen();

} // namespace hudseam
