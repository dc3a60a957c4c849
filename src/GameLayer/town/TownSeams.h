// Stand-ins for what the town opens whose owners are not in the program yet:
// the item consumption screen the town hands a ScreenLink. It keeps its
// state in memory (seams(), which tests set and read): a screen keeps the link it was given
// until a test closes it as the real screen would (the link's close, which
// reloads the town). The names are the services' own, inside this namespace,
// and each goes when its real one exists. Request events go through the
// growth stand-in's runner. The prepare menu opens the same screens.
#pragma once

#include <cstdint>
#include <vector>

struct ScreenLink;

namespace townseam {

enum class Screen {
    None,
    ItemConsumption,
};

struct SeamState {
    // The screen open now, its link, and every screen opened in order.
    Screen open = Screen::None;
    ScreenLink* link = nullptr;
    std::vector<Screen> opened;
};

SeamState& seams();
void resetSeams();

// The screens: false (nothing happens) when the link is refused.
bool itemConsumptionOpen(ScreenLink* link);
// Closes the open screen as the real ones do: the link's close.
void closeOpenScreen();

} // namespace townseam
