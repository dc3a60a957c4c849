// The front end's layouts, made of plain rectangles with the part names
// their screens look for: the title with its five-row menu, the loading
// screen, the character select, the game-over screen and the mode select.
// The front-end tests and the sample data use them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/SystemLayouts.h"
#include "support/TidWriter.h"

namespace testsupport {

namespace frontlayouts {

using systemlayouts::at;
using systemlayouts::kRect;

// The texts' font size (see systemlayouts::kTextSize).
using systemlayouts::kTextSize;

// A part's animation 0 (its colour or alpha keys) held in the title's five
// animations, which the screen selects in turn.
inline TiPartPlan& inEveryTitleAnimation(TiPartPlan& part)
{
    TiAnimBlockPlan& block = *part.animation;
    block.animations.resize(5, block.animations[0]);
    return part;
}

// The title: a backdrop with the game's name, the press-a-key line, and
// the "menu" group at the first row's place with each row's "_on" face (its
// label in yellow), "_off" face (its label in white) and icon (a yellow
// mark), and the yellow cursor bar "cursol1" under the row, which the screen
// moves down by 72 a row. The press-a-key line shows in the title's animation 3 (waiting for a
// key) and not in the others (the intro, 1 and 2, and the menu, 4).
inline std::vector<std::uint8_t> titleLayout()
{
    using systemlayouts::kText;
    using systemlayouts::kWhite;
    using systemlayouts::kYellow;
    using systemlayouts::paint;
    using systemlayouts::text;
    TiLayoutPlan plan;
    inEveryTitleAnimation(paint(at(plan.part("backdrop", kRect), 0, 0, 1920, 600), 0.10f, 0.16f, 0.34f));
    // The name is drawn twice as large by its part's scale.
    TiPartPlan& name = text(at(plan.part("name", kText), 700, 200, 600, 60), "VORLANTH", kWhite, kTextSize);
    systemlayouts::openAnimation(name).tracks[2].keys = {tiKey(0, 2.0f, 2.0f, 1.0f)};
    inEveryTitleAnimation(name);
    text(at(plan.part("subtitle", kText), 818, 380, 600, 60), "sample data", kYellow, kTextSize);
    TiPartPlan& pressKey =
        text(at(plan.part("press_key", kText), 828, 780, 600, 60), "Press a key", kWhite, kTextSize);
    systemlayouts::openAnimation(pressKey).tracks[4].keys = {tiKey(0, 0.0f)};
    inEveryTitleAnimation(pressKey).animation->animations[3].tracks[4].keys = {tiKey(0, 1.0f)};
    // The menu shows in the menu's animation (4) alone: neither during the
    // intro nor while the title waits for a key.
    const auto menu = static_cast<std::int32_t>(plan.parts.size());
    TiPartPlan& menuGroup = at(plan.part("menu"), 630, 655, 713, 360);
    systemlayouts::openAnimation(menuGroup).tracks[4].keys = {tiKey(0, 0.0f)};
    inEveryTitleAnimation(menuGroup).animation->animations[4].tracks[4].keys = {tiKey(0, 1.0f)};
    static const char* const kRows[] = {"new_game", "continue", "settings", "Add-on", "exit"};
    static const char* const kLabels[] = {"New Game", "Continue", "Settings", "Add-on", "Exit"};
    for (int row = 0; row < 5; ++row) {
        const float y = 72.0f * static_cast<float>(row);
        const std::string name = kRows[row];
        text(at(plan.part(name + "_on", kText, menu), 200, y + 8, 500, 56), kLabels[row], kYellow, kTextSize);
        text(at(plan.part(name + "_off", kText, menu), 200, y + 8, 500, 56), kLabels[row], kWhite, kTextSize);
        inEveryTitleAnimation(paint(at(plan.part("cursolicon" + std::to_string(row + 1), kRect, menu), 150, y + 22,
                                          26, 26),
                                    1.0f, 0.85f, 0.20f));
    }
    inEveryTitleAnimation(paint(at(plan.part("cursol1", kRect, menu), 120, 64, 473, 4), 1.0f, 0.85f, 0.20f));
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

// The character select: the three portrait places ("character_left" is the
// second; the first and third are the siblings after it), the profile with
// its name pattern and sentence (a text), the two arrows at their pointer
// rectangles and a comment box with its text.
inline std::vector<std::uint8_t> characterSelectLayout()
{
    using systemlayouts::kText;
    TiLayoutPlan plan;
    at(plan.part("character_left"), 160, 340, 300, 420);
    at(plan.part("place_first"), 1030, 250, 480, 620);
    at(plan.part("place_third"), 1720, 340, 180, 420);
    const auto profile = static_cast<std::int32_t>(plan.parts.size());
    at(plan.part("profile"), 120, 80, 900, 200);
    at(plan.part("character_names", systemlayouts::kPattern, profile), 0, 0, 400, 60);
    systemlayouts::text(at(plan.part("sentence", kText, profile), 0, 80, 900, 120), "", systemlayouts::kWhite, kTextSize);
    const auto arrows = static_cast<std::int32_t>(plan.parts.size());
    plan.part("arrows");
    at(plan.part("arrow_left", kRect, arrows), 834, 483, 97, 109);
    at(plan.part("arrow_right", kRect, arrows), 1610, 483, 97, 109);
    const auto comment = static_cast<std::int32_t>(plan.parts.size());
    at(plan.part("comment"), 660, 920, 600, 90);
    at(plan.part("comment_box", kRect, comment), 0, 0, 600, 90);
    systemlayouts::text(at(plan.part("text", kText, comment), 20, 20, 560, 50), "", systemlayouts::kYellow, kTextSize);
    return systemlayouts::container("character_select", plan);
}

// The character select's portraits ("whole_body/chr_select_NN.tid", GAME
// archive) of the partners the default roster holds: partner 3 red, 5 green
// and 6 blue, 32 x 64.
struct PortraitColour {
    int character;
    std::uint8_t r, g, b;
};
inline constexpr PortraitColour kCharacterSelectPortraits[] = {
    {3, 0xE0, 0x30, 0x30}, {5, 0x30, 0xC0, 0x40}, {6, 0x30, 0x50, 0xE0}};

inline std::map<std::string, std::vector<std::uint8_t>> characterSelectPortraitFiles()
{
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const PortraitColour& p : kCharacterSelectPortraits) {
        char path[64];
        std::snprintf(path, sizeof path, "vorlanth/Texture/whole_body/chr_select_%02d.tid", p.character);
        files[path] = buildArgbTid("portrait", 32, 64, 0xFF, p.r, p.g, p.b);
    }
    return files;
}

// The game-over screen: one panel that fades in over six frames, with its
// words.
inline std::vector<std::uint8_t> gameOverLayout()
{
    using systemlayouts::kText;
    using systemlayouts::text;
    TiLayoutPlan plan;
    systemlayouts::animate(systemlayouts::paint(at(plan.part("panel", kRect), 460, 340, 1000, 400), 0.16f, 0.06f, 0.08f), 6);
    // The title is drawn twice as large by its part's scale.
    TiPartPlan& title = text(at(plan.part("title", kText), 800, 420, 600, 80), "Game over", systemlayouts::kWhite, kTextSize);
    systemlayouts::openAnimation(title).tracks[2].keys = {tiKey(0, 2.0f, 2.0f, 1.0f)};
    text(at(plan.part("line", kText), 640, 580, 800, 60), "The party has fallen. Press a key.", systemlayouts::kYellow,
         kTextSize);
    return systemlayouts::container("gameover", plan);
}

// The mode select: rows "1" and "2" at their pointer rectangles, each with
// its selection face and cursor, and the help text.
inline std::vector<std::uint8_t> modeSelectLayout()
{
    TiLayoutPlan plan;
    const float rows[2][2] = {{217, 268}, {267, 439}};
    for (int row = 0; row < 2; ++row) {
        const auto group = static_cast<std::int32_t>(plan.parts.size());
        at(plan.part(std::to_string(row + 1)), rows[row][0], rows[row][1], 635, 110);
        at(plan.part("base_select", kRect, group), 0, 0, 635, 110);
        at(plan.part("cursor", kRect, group), -50, 35, 40, 40);
    }
    const auto help = static_cast<std::int32_t>(plan.parts.size());
    at(plan.part("help"), 217, 700, 1200, 100);
    at(plan.part("Block8", kTiGroupKind, help), 0, 0, 1200, 100);
    return systemlayouts::container("modeselect", plan);
}

} // namespace frontlayouts

// Archive path (GAME archive) to container bytes.
inline std::map<std::string, std::vector<std::uint8_t>> frontLayoutFiles()
{
    const std::string gui = "vorlanth/TI_GUI/";
    return {{gui + "title.CL3", frontlayouts::titleLayout()},
            {gui + "loading.CL3", frontlayouts::loadingLayout()},
            {gui + "character_select.CL3", frontlayouts::characterSelectLayout()},
            {gui + "gameover.CL3", frontlayouts::gameOverLayout()},
            {gui + "modeselect.CL3", frontlayouts::modeSelectLayout()}};
}

} // namespace testsupport
