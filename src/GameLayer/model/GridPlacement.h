// Characters on the floor grid: directions scaled to the floor, searches
// for a free neighbour, offsets in a character's facing frame, the cell
// bookkeeping of one character, the chains of multi-part characters and the
// floor-clear test of a defeated enemy. Cells are (x = column, y = row).
#pragma once

class CHR_BASE;

// The step of direction d times the world size of one cell.
float dirGetDxScaled(int d);
float dirGetDyScaled(int d);

// The direction of pad buttons 1 up, 2 down, 4 left, 8 right (up is +y);
// -1 when they name none.
int padDirFromButtons(unsigned buttons);
// The angle the pad is held in, with the cursor sound; the default when no
// direction is held.
float padDirAngle(float fallback);

// From start d upward (7 wraps to 0): the first direction whose neighbour of
// (x, y) holds the occupant kind and, with checkLine 1, whose step is open.
// -1 when none.
int dirFindOpenDir(int x, int y, int occupantKind, int start, int checkLine);
// As dirFindOpenDir without the step test, preferring directions not yet
// marked on the floor: the one returned is marked; when every match is
// marked, the marks are cleared first. -1 when none matches.
int dirFindMarkedDir(int x, int y, int occupantKind, int start);

// The local offset (a, 0, b) turned by the angle about the vertical axis;
// a diagonal (both parts above 0.01 in size) is stretched by 1.5 so that
// 45-degree offsets still reach the diagonal cell; truncated.
void facingOffset(float angle, float a, float b, int* outX, int* outY);
// The character's cell minus its turned offset.
void chrOffsetByFacing(const CHR_BASE* chr, float a, float b, int* outX, int* outY);
// Whether the character may stand on that cell, the step to it open.
int chrCellAheadFree(CHR_BASE* chr, float a, float b);
// Moves the character onto that cell when it may stand there: occupancy,
// cell, world position at the cell's centre (height 0) and movement record.
int chrStepByFacing(CHR_BASE* chr, float a, float b);

// Puts the character on the cell: its cell, its world x and z at the cell's
// centre (its height kept), and its move's start and target where it now is.
// The grid's occupancy is the caller's.
void chrPlaceOnCell(CHR_BASE* chr, int x, int z);

// The end of a warp's rise: a one-cell character moves (its occupancy with
// the occupant kind) to a random free cell other than its own
// (mapPickWarpCell); without one it comes down on its own cell.
void chrWarpToFreeCell(CHR_BASE* chr, int occupantKind);

// Remembers the character's cell (one slot for all characters), then takes
// the cell of its world position; the restore puts the remembered one back.
void chrUpdateCell(CHR_BASE* chr);
void chrRestorePrevCell(CHR_BASE* chr);

CHR_BASE* chrGetLastPart(CHR_BASE* chr);
CHR_BASE* chrGetLinkRoot(CHR_BASE* chr);
bool chrHasLink(const CHR_BASE* chr);
bool chrHasAiPattern(const CHR_BASE* chr, int pattern);

// Run when an enemy is defeated: whether that clears the current floor.
int floorClearByDefeat(CHR_BASE* chr);
