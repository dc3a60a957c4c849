// The help list ("tutorial.CL3"): the numbered help topics of the help table,
// six rows at a time, with the text of the chosen one; choosing an unlocked
// topic plays its tutorial event scene, after which it counts as read and
// loses its "NEW" mark. Opened from the town's and the prepare menu's system
// lists (argument 0: the common background) and from the dungeon's battle
// menu (argument 1: the battle background).
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/window/MenuCursor.h"

struct GptTexture;
struct ScreenLink;
struct TiLayout;
struct TiListControl;

inline constexpr int kGameHelpRows = 6;

enum GameHelpState : std::uint32_t { kGameHelpList = 0, kGameHelpScene = 1, kGameHelpClose = 2 };

struct GameHelpRow {
    std::int32_t topic;  // the topic number when unlocked, else -1
    std::int32_t record; // the table record the row shows
};

struct GameHelpWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    MenuCursor cursor;
    std::int32_t previousRow;
    TiListControl* list;
    GameHelpRow rows[kGameHelpRows];
    std::int32_t rowCount;
    std::int32_t event;     // the tutorial scene to play
    std::int32_t sceneRecord; // the record whose scene plays
    std::uint8_t listValid;
    float scrollSize;
    std::int32_t argument;
    TiLayout* layout; // while shown
};

// The refusal rule of the screens, then the layout's load. False when
// refused or when the layout cannot be loaded (the link then reads done).
bool gamehelpOpen(ScreenLink* link, int argument);
GameHelpWork* gamehelpGetWork();
// The background picture, null when none (tests).
GptTexture* gamehelpGetBackground();

// A topic is unlocked by its game flag or game-mode bit 27; read once its
// help-read bit is set; "NEW" while unlocked, unread and marked.
bool helpIsUnlocked(std::int32_t record);
bool helpShowsNew(std::int32_t record);
// The six rows from record top (past the table: record 0; none for an empty
// table). Answers the number of rows.
std::int32_t helpBuildRows(std::int32_t top, GameHelpRow rows[kGameHelpRows]);
