// The deck editor screen: the deck panel (the 40 slots of the working deck)
// and the stock panel (the stock's shown entries) side by side, each a
// select box placed by its layout record of the system save, with an
// information window under it; a finish button, an arrow button between the
// panels, sort, card-view and mana-chart buttons; the small card view; the
// mana chart; and the card that follows a touch dragged out of a panel.
//
// Cards move between the panels by pad (pick up, move, drop), by buttons or
// by dragging: the screen turns input into request codes that the deck
// building part acts on (DeckPart.h):
//
//   editor: 2/8 remove, 3/9 add, 4 put the dragged card on a deck cell,
//           5 finish, 6/7 pick up for moving, 11/12 the cursor left a panel
//           at its right/left edge, 14 empty, 15 sort, 16 mana chart
//   move:   10 drop, 13 cancel, 15 sort
//
// Positions are in the card layer's 960 x 544 layout space; touches and the
// pointer arrive in screen units and are mapped back. Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/CardGallery/CardGalleryHelp.h"
#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysMessBox.h"
#include "GameLayer/cards/SysSelectBox.h"
#include "GameLayer/cards/SysState.h"
#include "GameLayer/cards/Utility/VxSlotSelect.h"
#include "GameLayer/cards/VxScrollList.h"
#include "GameLayer/cards/battle/DeckEdit.h"
#include "SystemLayer/window/Wnd.h"

class TaskManager;
struct GptTexture;
struct Task;
struct VxLoadControl;
struct Wnd;

inline constexpr std::int32_t kDeckPanelDeck = 0;
inline constexpr std::int32_t kDeckPanelStock = 1;
inline constexpr std::uint16_t kDeckPanelDragging = 0x1;
// The drawn-state word of the screen.
inline constexpr std::uint32_t kDeckBackgroundDrawn = 0x1;
inline constexpr std::uint32_t kDeckHeaderDrawn = 0x2;

// Request codes.
enum DeckRequest : std::int32_t {
    kDeckReqNone = 0,
    kDeckReqDragRemove = 2,
    kDeckReqDragAdd = 3,
    kDeckReqDragPut = 4,
    kDeckReqFinish = 5,
    kDeckReqPickDeck = 6,
    kDeckReqPickStock = 7,
    kDeckReqRemove = 8,
    kDeckReqAdd = 9,
    kDeckReqDrop = 10,
    kDeckReqRightEdge = 11,
    kDeckReqLeftEdge = 12,
    kDeckReqCancelMove = 13,
    kDeckReqEmpty = 14,
    kDeckReqSort = 15,
    kDeckReqChart = 16,
};

// The buttons of the screen.
enum DeckButton : std::int32_t {
    kDeckBtnFinish = 0,
    kDeckBtnArrow = 1,
    kDeckBtnSort = 2,
    kDeckBtnView = 3,
    kDeckBtnChart = 4,
    kDeckButtonCount = 5,
};

struct DeckPanel {
    std::int32_t style; // 0 deck, 1 stock
    VxLoadControl* pictures;
    std::uint16_t touchFlags;
    SysSelectBox box;     // touch id: -2 scrolling on, -1 idle, else the touch followed
    float dragX, dragY;   // the dragged card's touch position (screen units)
    float autoScroll;     // frames
    float lastTouchY;     // the followed touch's last height (layout units)
    std::int32_t startCell;
    std::uint8_t layoutMode;
    Wnd* info;
    WndItem infoItems[2];
    char infoText[2][16];
};

inline constexpr std::int32_t kDeckManaCosts = 64;

struct DeckManaChart {
    Wnd* base; // "deck_mana_base", null while closed
    Wnd* items[kDeckManaCosts];
    std::int32_t costCount;
    std::int32_t costs[kDeckManaCosts];
    std::int32_t counts[kDeckManaCosts];
    std::int32_t typeCounts[5];
    VxScrollList list;
    SysBtnWin close;
    WndItem itemLines[kDeckManaCosts][2];
    char itemTexts[kDeckManaCosts][2][16];
    WndItem typeLines[4];
    char typeTexts[4][16];
    std::int32_t shownFirst; // the first row the item windows were placed for, -1 before
};

struct DeckWork {
    VxSlotSelectRecord sortDialog;
    std::int32_t sortKey, sortOrder;
    VxCardHelpMiniRecord cardView;
    std::uint8_t cardViewOpen;
    std::int32_t selectedDeck; // -1 until one is chosen
    DeckEditWork edit;
    std::int32_t focus; // 0 deck panel, 1 stock panel
    // The screen.
    std::uint32_t drawn;
    SysBtnWin buttons[kDeckButtonCount];
    std::uint8_t buttonsMade;
    Task* bgTask;   // "deckDrawBgTask"
    Task* cardTask; // "deckDrawCardTask"
    GptTexture* bgTexture;
    GptTexture* atlas;
    DeckPanel panels[2];
    DeckManaChart chart;
    SysBtnWin layoutButtons[2];
    SysBtnWin backButton;
    SysMessBox box;
    SysMessBox entry;
    Task* task;
    SysState state;
    // The part's flow.
    std::int32_t part;
    VxDeckSelectRecord deckSelect;
    std::uint8_t dialogOpen;
    SysStateFn afterSave; // the state the autosave goes on to
    SysStateFn afterMessage;
    std::uint8_t moving;
    std::uint8_t sortFromMove;
    std::int32_t arrowTimer;  // frames since the arrow button appeared, -1 shrinking
    std::int32_t waitFrames;
};

// The running deck part's work, null while none runs.
DeckWork* deckGetWork();

// ---- panels ----------------------------------------------------------------------------------------

// Sets the panel up from its layout record (repaired first) and opens it;
// layoutMode shows 40 empty frames.
void deckPanelOpen(DeckWork* w, std::int32_t panel, bool layoutMode);
void deckPanelClose(DeckWork* w, std::int32_t panel);
// The panel's cell count: 40 for the deck, the stock's shown count.
void deckPanelRecount(DeckWork* w, std::int32_t panel);
void deckInfoOpen(DeckWork* w, std::int32_t panel);
void deckInfoClose(DeckWork* w, std::int32_t panel);
// The information windows' texts anew.
void deckInfoRefresh(DeckWork* w);
void deckSetFocus(DeckWork* w, std::int32_t panel);
// Highlight colours of move mode: the source red, the other green and shown.
void deckMoveColours(DeckWork* w, std::int32_t source);
void deckResetColours(DeckWork* w);
// Codes 11 and 12: the other panel's cell at its inner edge, at the height
// of the current cell's centre, selected and focused.
void deckCrossToOther(DeckWork* w, std::int32_t code);

// ---- buttons ---------------------------------------------------------------------------------------

void deckButtonsOpen(DeckWork* w);
void deckButtonsClose(DeckWork* w);
// The arrow button's rectangle in layout units (between the panels).
void deckArrowRect(const DeckWork* w, float* x, float* y, float* width, float* height);

// ---- input -----------------------------------------------------------------------------------------

std::int32_t deckEditorInput(DeckWork* w);
std::int32_t deckMoveInput(DeckWork* w);
// One frame of touch on the panel: 0, or the request (1 taken, 2/3/4 a drop).
std::int32_t deckPanelTouch(DeckWork* w, std::int32_t panel);

// ---- card view and mana chart -------------------------------------------------------------------------

void deckCardViewToggle(DeckWork* w);
void deckCardViewClose(DeckWork* w);
void deckCardViewRefresh(DeckWork* w);
// The card of the focused panel's selected cell, null for none.
const std::uint8_t* deckFocusedCard(const DeckWork* w);

void deckManaChartOpen(DeckWork* w);
// 1 when it is to close.
std::int32_t deckManaChartPoll(DeckWork* w);
void deckManaChartClose(DeckWork* w);

// ---- draw tasks ------------------------------------------------------------------------------------

void deckDrawTasksCreate(DeckWork* w);
void deckDrawTasksKill(DeckWork* w);
// The default background (drawn-state bit 0) and, once the atlas is ready,
// the part's header strip (bit 1); a texture that failed counts as drawn.
void deckDrawBackground(DeckWork* w);
// The card being dragged, 128 x 180 centred on the touch.
void deckDrawDraggedCard(DeckWork* w);
std::int32_t deckDrawBgTask(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t deckDrawCardTask(TaskManager* manager, std::int32_t phase, Task* task);
