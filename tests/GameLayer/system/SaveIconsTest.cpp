/*
 * Checks which icon path a save gets from the game's progress. Each case changes fresh records,
 * asks saveGetIconPath for the path and compares the whole text. The save kind outranks the
 * game-over mark, which outranks the clear state, and the character number matters only in the
 * rows that have one.
 */
#include "GameLayer/system/SaveIcons.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GameLayer/system/GameProgress.h"
#include "SystemTestSupport.h"

TEST(SaveIcons, RowFollowsTheSaveStateAndColumnTheFirstCharacterOfByteTwo)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* icon;
    };
    const Case cases[] = {
        {"new game", [] {}, "host0:/data/saveicon/icon_01.png"},
        {"character 2", [] { progSetCharaFlag(2, 2); }, "host0:/data/saveicon/icon_02.png"},
        {"character 10 before 11", [] { progSetCharaFlag(11, 2); progSetCharaFlag(10, 2); }, "host0:/data/saveicon/icon_10.png"},
        {"character 11 shares the first", [] { progSetCharaFlag(11, 2); progSetCharaFlag(3, 1); }, "host0:/data/saveicon/icon_01.png"},
        {"clear data", [] { progSetClearState(2); progSetCharaFlag(4, 2); }, "host0:/data/saveicon/icon_c_04.png"},
        {"cleared", [] { progSetClearState(1); progSetCharaFlag(9, 2); }, "host0:/data/saveicon/icon_2_09.png"},
        {"after a game over", [] { progSetClearState(1); progSetGameOverMark(1); }, "host0:/data/saveicon/icon_gameover.png"},
        {"game-clear save", [] { progSetSaveKind(2); progSetGameOverMark(1); progSetCharaFlag(5, 2); },
         "host0:/data/saveicon/icon_clear.png"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, before arrange runs, so flags set by one case cannot choose
        // the icon of the next.
        systemtest::Records records;
        c.arrange();
        char icon[64];
        saveGetIconPath(icon, sizeof icon);
        EXPECT_EQ(std::string(icon), c.icon) << c.what;
    }
    // Eight bytes hold seven characters and the terminator, so the path is cut after "host0:/".
    char cut[8];
    saveIconPathOf(kSaveIconNormal, 3, cut, sizeof cut);
    EXPECT_STREQ(cut, "host0:/");
}
