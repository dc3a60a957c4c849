// The death cut-in camera of loop states 78 to 80: when a character whose
// death breaks off parts of a great boss dies, the camera leaves the player
// and shows each broken part in turn (its model group taken off the boss,
// the tuned effect played on the character), then goes back.
//
// The cut-in record: the character the camera looks at, up to ten entries
// (each names the model group of a part to take off) with their count, and
// the state to return to. The great boss's part models name the character
// (dunCutInSetCharacter); whoever breaks the parts queues the entries
// (dunCutInQueue); the turn flow sees the queue and goes to state 78.
//
// Tuning values (paramGetFloat): 341 the non-resident effect row, 342 the
// frame of a shot at which the effect plays, 343 the frame at which the
// part goes; from 344 a table of 14 camera rows of 13 values each (344 +
// 13 * row + field): rows 0-3 for camera classes 2 and 5 with 0..3 entries
// left, rows 4-7 for class 3, rows 8-11 for the other classes, row 12 for
// an other-class character with 1 entry left whose link chain holds a part
// of kind 4, row 13 with 2 left and a part of kind 9. Fields: 0-2 the
// camera's look offsets from the character, 3 the pitch and 4 the yaw in
// degrees, 5 the distance, 6-8 the effect's offsets, 9 its scale; 10-12
// unused.
#pragma once

class CHR_BASE;

inline constexpr int kCutInEntries = 10;
inline constexpr int kCutInRows = 14;
inline constexpr int kCutInFields = 13;
inline constexpr int kCutInFirstParam = 344;

// Back to no character and no entries.
void dunCutInReset();
void dunCutInSetCharacter(CHR_BASE* chr);
CHR_BASE* dunCutInGetCharacter();
// Queues the part groups to show (at most ten kept); a count of 0 still
// shows the character once (group 0).
void dunCutInQueue(const int* groups, int count);
bool dunCutInQueued();
int dunCutInEntriesLeft();
void dunCutInSetReturnState(int state);
int dunCutInGetReturnState();
// The camera row for a camera class, the entries left and the character.
int dunCutInRow(int cameraClass, int left, CHR_BASE* chr);

// States 78 (wait for the effect, keep the camera), 79 (one shot) and 80
// (the next shot or back).
int dunStateCutInStart();
int dunStateCutInShot();
int dunStateCutInNext();
