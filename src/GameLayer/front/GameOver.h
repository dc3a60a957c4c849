// The end of a cycle: the game-over scene (part 75: its request event, then
// the game-over layout "/vorlanth/TI_GUI/gameover.CL3" until a button closes
// it) and the final save (part 86: the three questions and the game-clear
// save, with the weapon's carried items and the party's companions moved to
// storage first). Both follow the front end's part task pattern.
#pragma once

#include <cstdint>

#include "GameLayer/front/PartTask.h"
#include "GameLayer/system/PopupAnim.h"

struct ScreenLink;
struct Task;
struct TiLayout;

inline constexpr const char* kGameOverLayoutPath = "/vorlanth/TI_GUI/gameover.CL3";
inline constexpr std::int32_t kGameOverEventKind = 9; // "/EVENT/REQUEST/GO%03d.evt"
// Frames the game-over screen ignores its buttons after its animation stopped.
inline constexpr std::int32_t kGameOverInputDelay = 100;
// The item a weapon ability must be linked to for it to be carried over.
inline constexpr std::uint16_t kCarriedAbilityItem = 296;

enum GameOverState : std::int32_t {
    kGameOverStartEvent = 0,
    kGameOverRunEvent = 1,
    kGameOverLoadLayout = 2,
    kGameOverWait = 3,
};

struct GameOverWork {
    ScreenLink* link;
    PopupAnim anim;
    PartStepState step;
    std::uint8_t closeRequest;
    std::uint8_t closed;
    std::int32_t stillFrames; // frames since the layout's animation stopped
    TiLayout* layout;
};

enum FinalSaveState : std::int32_t {
    kFinalSaveAsk = 0,       // text 760: save?
    kFinalSaveAskAgain = 1,  // text 761
    kFinalSaveRun = 2,
    kFinalSaveAskEnd = 3,    // text 762: to the title?
    kFinalSaveEnd = 4,
};

struct FinalSaveWork {
    PartStepState step;
    PartStepState save; // the save's sub-state, restarted with state 2
    Task* dimTask;
};

// Stores the kind of game over (1 or 2) the next game-over scene shows.
void setGameOverKind(std::int32_t kind);
std::int32_t getGameOverKind();

bool GameOverPart();
bool GameFinalSavePart();

// Before the game-clear save: each weapon ability linked to item 296 puts
// such an item into storage when it has room; the party's companions from
// the kind of tuning parameter 329 on go to the owned stock as far as it
// has room.
void finalSaveCarryOver();

// The running parts' work, or null (tests).
const GameOverWork* gameOverGetWork();
const FinalSaveWork* finalSaveGetWork();

std::int32_t gameOverLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                    struct TiPart* part);

// Registers parts 75 and 86 with the part shift.
void gameOverRegisterParts();
