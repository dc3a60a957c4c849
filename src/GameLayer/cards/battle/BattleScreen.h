// The battle screen's 2D layer: the three draw tasks of a battle and what
// they draw each frame, the field view's sizes, the screen capture the
// command phase runs on, the result backdrop picture, and the number and
// rectangle primitives the battle windows share.
//
// Everything here is placed in the card layer's 960 x 544 layout space
// (LayoutSpace.h); the card pop-up alone is centred on the window system's
// 1920 x 1080 screen. A step whose battle, texture or card record is
// missing (or still loading) draws nothing; the timers the battle waits on
// (the field fade, the banner, the pop-up) run whether or not anything is
// drawn. Main thread only.
#pragma once

#include <cstdint>

class TaskManager;
struct BattleFieldView;
struct Task;

// Field view flags.
inline constexpr std::uint32_t kFieldViewGrid = 0x1;            // the grid is shown (fades in)
inline constexpr std::uint32_t kFieldViewResultBackdrop = 0x4; // the result picture is drawn
inline constexpr std::uint32_t kFieldViewCursor = 0x8;          // the field cursor is drawn
inline constexpr std::uint32_t kFieldViewTargetMarks = 0x20;   // units outside the marks are dimmed

// Hand list flags (the strip's open bit 0x1 is BattlePhase.h's kHandListOpened).
inline constexpr std::uint32_t kHandListSettling = 0x2; // inertia runs, touches are ignored
inline constexpr std::uint32_t kHandListDragging = 0x4; // a card is being dragged
inline constexpr std::uint32_t kHandListChoose = 0x8;   // a tap without movement chooses the card
inline constexpr std::uint32_t kHandListMoved = 0x10;   // the touch moved beyond the tap limits

// The view box the grid always covers, and the two views' origins and cells.
inline constexpr float kFieldBoxLeft = 144.0f;
inline constexpr float kFieldBoxTop = 52.0f;
inline constexpr float kFieldBoxRight = 816.0f;
inline constexpr float kFieldBoxBottom = 340.0f;
inline constexpr float kFieldNormalX = 144.0f;
inline constexpr float kFieldNormalCell = 96.0f;
inline constexpr float kFieldZoomedX = 4.0f;
inline constexpr float kFieldZoomedCell = 136.0f;

// The screen capture's size in texels.
inline constexpr std::uint32_t kBattleCaptureWidth = 720;
inline constexpr std::uint32_t kBattleCaptureHeight = 408;

// ---- field view ------------------------------------------------------------------------------------

// Flags and cell mark 0, target and drawn origin (144, 52) with cell 96, no
// pan or pinch, cursor (0, 0), fade alpha 0.
void batResetFieldView();
// The grid shown at the zoomed or the normal view; the cursor clamped into the field.
void batShowFieldZoomed();
void batShowFieldNormal();
// The field view's cursor back to its start cell (column 0, row 1).
void batResetFieldCursor();

// ---- draw tasks ------------------------------------------------------------------------------------

// "batDrawFieldTask" in the solid-background pass (under the 3D scene), after
// resetting the field view.
void batCreateDrawFieldTask();
// "batDrawParamTask" in 3D pass 2 (the number popups); clears the popup pool.
void batCreateDrawParamTask();
// "batDrawCardTask" after the windows (banner, dragged card, card pop-up).
void batCreateDrawCardTask();
void batKillDrawFieldTask();
void batKillDrawParamTask();
void batKillDrawCardTask();
// Kills all three.
void batReleaseDrawTasks();

// One frame of each task's drawing (what the tasks run in their per-frame phase).
void batDrawField();
void batDrawCards();
void batDrawParams();

// The age after which a popup of the kind is removed (16 for kinds 1-4, 24 for the others, 0 for kind 0).
std::uint32_t batPopupLife(std::uint32_t kind);

// ---- turn banner, capture, result picture ------------------------------------------------------------

// Shows or hides the turn banner; it fades in over 8 frames and out over 16.
void batSetTurnBanner(bool on);
// The capture's texture and render target; false (nothing kept) when either fails.
bool batCreateScreenCapture();
// Copies the screen into the capture at the end of this frame.
void batCaptureScreen();
// Releases the capture's texture and target; true when the battle exists.
bool batReleaseScreenTexture();
// Starts loading the win or loss picture of the player's character for the
// result's backdrop.
void batLoadResultPicture();
void batReleaseResultPicture();

// ---- shared primitives (layout units) ---------------------------------------------------------------

// n centred in the 51 x 62 digit cells of the number sheet's digit row r.
void batDrawLargeNumber(std::int32_t n, float x, float y, float z, float scale, std::int32_t row);
// n in the 32 x 32 digits of the card parts sheet at (0, 64), in the colour, aligned (1 right, 2 centred).
void batDrawSmallNumber(std::int32_t n, float x, float y, float z, float scale, float r, float g, float b, float a,
                        std::uint32_t align);
// n in the 24 x 32 digits of the battle sheet at (784, 0).
void batDrawSheetNumber(std::int32_t n, float x, float y, float z, float scale, float r, float g, float b, float a,
                        std::uint32_t align);
// A flat rectangle in one colour.
void batDrawColourRect(float x, float y, float z, float w, float h, float r, float g, float b, float a);

// ---- field-cell marks ---------------------------------------------------------------------------------

// The marks of the card being placed: the cells its ability reaches from the
// field cursor, coloured by whose units it affects (nothing unless a card is
// dragged whose ability has a cell mark and a target index of 1 to 23).
void batDrawCellMark();
// The frames of target index i (1..23) around the view's cursor in the colour.
void batDrawCellMarkArea(const BattleFieldView* view, int index, float r, float g, float b);
