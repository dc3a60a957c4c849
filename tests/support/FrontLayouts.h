// The front end's layouts, made of plain rectangles with the part names
// their screens look for: the title with its five-row menu and the loading
// screen. The front-end tests and the sample data use them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/SystemLayouts.h"

namespace testsupport {

namespace frontlayouts {

using systemlayouts::at;
using systemlayouts::kRect;

// The title: a backdrop, and the "menu" group at the first row's place with
// each row's "_on" face (the full row), "_off" face (an inset bar) and icon,
// and the cursor bar "cursol1" that the screen moves down by 72 a row.
inline std::vector<std::uint8_t> titleLayout()
{
    TiLayoutPlan plan;
    at(plan.part("backdrop", kRect), 0, 0, 1920, 600);
    const auto menu = static_cast<std::int32_t>(plan.parts.size());
    at(plan.part("menu"), 630, 655, 713, 360);
    static const char* const kRows[] = {"new_game", "continue", "settings", "Add-on", "exit"};
    for (int row = 0; row < 5; ++row) {
        const float y = 72.0f * static_cast<float>(row);
        at(plan.part(std::string(kRows[row]) + "_on", kRect, menu), 0, y, 713, 70);
        at(plan.part(std::string(kRows[row]) + "_off", kRect, menu), 40, y + 25, 633, 20);
        at(plan.part("cursolicon" + std::to_string(row + 1), kRect, menu), -60, y + 15, 40, 40);
    }
    at(plan.part("cursol1", kRect, menu), 0, 0, 713, 6);
    return systemlayouts::container("title", plan);
}

// The loading screen: one full-screen panel that fades in over six frames
// (and out again when the screen closes).
inline std::vector<std::uint8_t> loadingLayout()
{
    TiLayoutPlan plan;
    systemlayouts::animate(at(plan.part("panel", kRect), 0, 0, 1920, 1080), 6);
    return systemlayouts::container("loading", plan);
}

} // namespace frontlayouts

// Archive path (GAME archive) to container bytes.
inline std::map<std::string, std::vector<std::uint8_t>> frontLayoutFiles()
{
    const std::string gui = "vorlanth/TI_GUI/";
    return {{gui + "title.CL3", frontlayouts::titleLayout()}, {gui + "loading.CL3", frontlayouts::loadingLayout()}};
}

} // namespace testsupport
