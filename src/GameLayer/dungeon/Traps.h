// Traps, treasure boxes and the speed-row notice.
//
// A treasure box (map-object kind 6) opened by the player runs its open
// sequence frame by frame (boxUpdate): a trapped box springs its trap, any
// other lays its item on its cell as an item object, then the box goes. A
// sprung trap is one small step machine (TrapState) that the player update
// steps once per frame until it reports the end: after 40 frames the trap's
// effect and sound start on the box, an avoid roll against the player's
// resistance decides, and the trap hits the player -- hit points, a status
// effect, the weapon's level, a push back, a bag item, or an explosion in
// front of the player. No trap takes the player's hit points to 0.
#pragma once

#include <cstdint>

class CHR_BASE;

// The running trap (one per program).
struct TrapState {
    std::int32_t kind = 0;      // 1..7, 0 none
    std::int32_t running = 0;
    std::int32_t frames = 0;    // counts up from 0, saturating
    CHR_BASE* actor = nullptr;  // the box that sprang it
    std::uint32_t avoid = 0;    // avoided when at least the roll 0..1000
};

TrapState& trapGet();
// Starts a trap of the kind sprung by actor; avoid = RES / 3 x 10.
void trapStart(int kind, CHR_BASE* actor);
// One frame of the running trap; 1 once it has finished.
int trapRunStep();
// The trap kind of a new box: 1..7, or 0 for none (tuning parameter 211 is
// the chance in thousandths; game-mode bit 13 always traps).
int trapPickKind();

// One frame of a treasure box (state 99: opened by the player).
void boxUpdate(CHR_BASE* box);

// The notice of the player's speed row while a great boss is present.
void dunSpeedNoticeInit();
void dunSpeedNoticeEnable(bool on);
void dunSpeedNoticeStep();
