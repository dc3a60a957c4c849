// The stand-in for what the battle menu opens whose owner is not in the
// program yet: its item menu. It keeps its state in memory (seams(), which
// tests set and read) and goes when the real one exists; the name is the
// service's own, inside this namespace so that it never clashes.
#pragma once

struct ScreenLink;

namespace hudseam {

enum class Screen { None, ItemMenu };

struct SeamState {
    // The sub-screen open now (None when closed), its link, and how often
    // each was opened.
    Screen open = Screen::None;
    ScreenLink* link = nullptr;
    int itemMenuOpens = 0;
};

SeamState& seams();
// Back to the state at program start.
void resetSeams();

// The sub-screen: false (nothing happens) when the link is refused.
bool itemMenuOpen(ScreenLink* link);
// Closes the open sub-screen as the real ones do: the link's close.
void closeOpenScreen();

} // namespace hudseam
