// The human player's input on the battle screen: the field view (cells,
// drag panning, pinch zooming, unit taps, the pad's cell cursor, a hand card
// dragged over the field) and the hand strip with the command buttons (touch,
// mouse and pad; one command code per frame), and the small card help that
// follows the selection.
//
// Positions are in layout units: touches and the pointer, which arrive in
// 1920 x 1080 screen units, are mapped back once (LayoutSpace.h). The
// desktop posts no gestures: the mouse and the pad carry the turn there.
// Everything answers 0 or false without a battle. Main thread only.
#pragma once

#include <cstdint>

struct BattleUnit;
struct WndRect;

// Codes of the field inputs.
inline constexpr int kFieldCodeDrop = 2;   // the dragged card was dropped on a cell
inline constexpr int kFieldCodeTap = 3;    // a cell was touched
inline constexpr int kFieldCodeDecide = 4;
inline constexpr int kFieldCodeCancel = 5;
inline constexpr int kFieldCodeHelp = 6;   // the button of mask 0x8000

// Codes of the command input.
inline constexpr int kHandCodePulled = 2;       // a playable card pulled up out of the strip by touch
inline constexpr int kHandCodeDecide = 3;       // decide with a playable card selected (taken up)
inline constexpr int kHandCodeSortKey = 4;      // the sort button held 40 frames
inline constexpr int kHandCodeSort = 5;         // the sort button clicked
inline constexpr int kHandCodeItem = 6;
inline constexpr int kHandCodeTurnEnd = 7;
inline constexpr int kHandCodeSurrender = 8;    // the button of mask 16
inline constexpr int kHandCodeDetail = 9;       // a card tapped twice, double-clicked, or mask 0x8000
inline constexpr int kHandCodeOwnDiscard = 10;
inline constexpr int kHandCodeOtherDiscard = 11;
inline constexpr int kHandCodeUp = 12;          // up: to the field cursor
inline constexpr int kHandCodeUnit = 13;        // a unit tapped twice
inline constexpr int kHandCodeMouseScroll = 17; // the mouse scrolls the strip
inline constexpr int kHandCodeMouseDrag = 18;   // a playable card pulled up with the mouse; in choose mode a click

// The hand list's scroll touch id while the mouse drags the strip.
inline constexpr std::int32_t kHandMouseTouch = 30000;

// ---- field view ------------------------------------------------------------------------------------

// The cell under a layout position (truncated toward zero): the cursor goes
// there and true, or false with the cursor unchanged.
bool batScreenToCell(float x, float y);
// The grid always covers the view box (144, 52)-(816, 340).
void batClampFieldView();
// A unit whose card help may be opened: player 0's own, or the opponent's
// while player 0's ability mark is 0 and the unit holds no skill 8.
bool batUnitInspectable(const BattleUnit* unit);
// One frame of drag panning / pinch zooming (cells of 96 to 360); true while in progress.
bool batFieldPanInput();
bool batFieldPinchInput();
// True when a second tap this frame hit an inspectable unit (the cursor names its cell).
bool batFieldTapUnit();
// kFieldCodeTap when a touch this frame maps to a cell (the cursor goes there), else 0.
int batFieldTapCell();
// The hand list's drag position on the centre of the cursor cell, offset (-64, -90).
bool batCursorToCardPos();
// One frame of the pad's cell cursor; a field code or 0.
int batFieldCursorInput();
// One frame of a hand card dragged over the field: kFieldCodeDrop, kFieldCodeCancel or 0.
int batFieldDragCardInput();
void batFieldEndChoose();
void batFieldResetInput();
void batFieldSetFlag1();
void batFieldClearFlag1();
void batFieldSetFlag2();

// ---- hand strip ------------------------------------------------------------------------------------

// The strip's active rectangle (its content, narrower with four or fewer cards).
bool batHandActiveRect(WndRect* rect);
// Selects the card under (x, y) of a strip whose content starts at (x0, y0).
void batHandHitTest(float x0, float y0, float x, float y);
void batBeginCardDrag(float x, float y);
void batGetSelectedCardSpan(float* left, float* right);
void batSetCardLift(float startY, float y);
void batHandInertia();
void batClampHandScroll();
// Touch: 0, 1 scrolling or 2; mouse: 0, 17 or 18 (command mode true, else choose mode).
int batHandTouchInput(bool command);
int batHandMouseInput(bool command);
// 9 on a second tap / a double click on a card.
int batHandTapInput();
int batHandClickInput();
int batHandPadInput(bool command);
// The command state's input of this frame.
int batCommandInput();

// ---- small card help ------------------------------------------------------------------------------------

// The small help of the selected hand card at (480, 195), scale 0.8.
void batOpenMiniHelp();
// The selected hand card's record, shown when the detail toggle is on.
void batUpdateMiniHelpCard();
// The toggle's rule: on with cards in hand opens the help, else the toggle goes off.
void batSyncMiniHelp();

// ---- card help view, discard viewer and item list --------------------------------------------------------

// The card help view of one card (by id) or one unit; false while a view is
// already open or without a card.
bool batOpenCardHelpById(std::uint32_t cardId);
bool batOpenUnitHelp(const BattleUnit* unit);
// False while the view is open, true once it is closed (or none was open).
bool batPollCardHelp();
bool batIsCardHelpOpen();
// Every battle button ignores touches until they are released.
void batBlockButtonTouches();
// The discard viewer browsed: 4 help of the cursor card (a second tap, a
// double click, the button of mask 0x8000), 2 an entry decided (a tap, a
// click on the cursor entry, decide), 3 closed (OK button, cancel), else 0.
int batDiscardListInput();
// The item list: 1 the cursor item chosen (a tap or a click on a row,
// decide), 2 closed (no items, OK button, cancel), else 0.
int batItemListInput();
std::int32_t batGetItemCursor();
// The item id in the battle item set's slot under the cursor (0 for an empty slot).
std::uint32_t batGetCursorItem();
