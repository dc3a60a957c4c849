// Stand-ins for what the town opens whose owners are not in the program yet:
// the item consumption screen the town hands a ScreenLink, and the gacha's
// draw and popups. Each keeps its state in memory
// (seams(), which tests set and read): a screen keeps the link it was given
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

    // The gacha: the prizes the next draws give (item id, rarity; the last
    // repeats), whether the storage takes them, the draws and stores made,
    // the select window's answer (result 1 cancelled, 2 decided, with the
    // count), and the two popups.
    struct Prize {
        std::uint16_t item;
        std::uint16_t rarity;
    };
    std::vector<Prize> prizes = {{1, 0}};
    bool storageTakes = true;
    int draws = 0;
    int stored = 0;
    std::uint16_t drawnItem = 0;
    std::uint16_t drawnRarity = 0;
    bool selectOpen = false;
    int selectTickets = 0;
    int selectResult = 0;
    int selectCount = 0;
    bool guideOpen = false;
    int guideOpens = 0;
    bool itemOpen = false;
    int itemOpens = 0;
};

SeamState& seams();
void resetSeams();

// The screens: false (nothing happens) when the link is refused.
bool itemConsumptionOpen(ScreenLink* link);
// Closes the open screen as the real ones do: the link's close.
void closeOpenScreen();

// The gacha.
std::uint16_t gachaDraw();
int gachaGetRarity();
bool gachaCanStore();
bool gachaStoreDrawnItem();
void gachaGuideOpen();
void gachaRequestGuideClose();
void gachaItemOpen(std::uint16_t item);
void gachaRequestItemClose();
void gachaSelectWindowOpen(int tickets);
// 0 while the window is open, 1 cancelled, 2 decided.
int gachaSelectWindowGetResult();
int gachaSelectWindowGetCount();

} // namespace townseam
