// The smaller records a character is built from, in the order the character
// declares them as bases: the statistics block with its bounds (PARAM_BASE),
// the map-object part (CChr), the turn record (CChrTurn), the registered
// effect handles (CChrRegEfc), the movement data (CMoveData), the cursor
// control (CChrCurCtrl), and the player's dash control (CDashCtrl).
//
// Member order and widths are those of the stored player character (its
// 7144-byte image, see ChrImage.h). Members that the dungeon, battle and AI
// code give meaning to are named where their use is known; the rest of a
// record's stored bytes are kept in a reserved block, so that an image
// loads and saves back unchanged. A member carved out of a reserved block
// later keeps the record's stored size.
#pragma once

#include <cstdint>

#include "GameLayer/item/ItemRecord.h"

class CHR_BASE;

// The statistics block: the stored statistics and their bounds. Index i of
// the bounds: 0 HP, 1 MP, 2 ATK, 3 INT, 4 DEF, 5 RES, 6 SPD, 7 CAP.
class PARAM_BASE {
public:
    static constexpr int kStats = 8;

    PARAM_BASE();

    // v clamped into the bounds of index i (v itself for an index outside 0..7).
    std::int64_t Clamp(int i, std::int64_t v) const;

    // Each setter clamps into its bounds.
    void SetHp(std::uint64_t v);
    void SetMp(std::int32_t v) { statMp = static_cast<std::int32_t>(Clamp(1, v)); }
    void SetAtk(std::int32_t v) { atk = static_cast<std::int32_t>(Clamp(2, v)); }
    void SetInt(std::int32_t v) { intel = static_cast<std::int32_t>(Clamp(3, v)); }
    void SetDef(std::int32_t v) { def = static_cast<std::int32_t>(Clamp(4, v)); }
    void SetRes(std::int32_t v) { res = static_cast<std::int32_t>(Clamp(5, v)); }
    void SetSpd(std::int32_t v) { spd = static_cast<std::int32_t>(Clamp(6, v)); }
    void SetCap(std::int32_t v) { cap = static_cast<std::int32_t>(Clamp(7, v)); }
    // Stored statistic i in the order HP (low 32 bits), MP, ATK, DEF, INT, RES, SPD, CAP.
    std::int64_t GetStoredForGrade(int i) const;

    std::uint64_t statHp = 0;
    std::int32_t statMp = 0;
    std::int32_t atk = 0;
    std::int32_t intel = 0;
    std::int32_t def = 0;
    std::int32_t res = 0;
    std::int32_t spd = 0;
    std::int32_t cap = 0;
    std::int32_t reserved = 0;
    std::uint64_t hpMax = 9999;
    std::uint64_t hpMin = 0;
    std::int32_t minStat[kStats];
    std::int32_t maxStat[kStats];
};

// The knock-back record of a map object: written by the battle's
// displacements, read by the procedures that animate the move.
struct ChrKnockback {
    std::uint8_t pending = 0;
    std::int32_t destX = 0;
    std::int32_t destZ = 0;
    std::int32_t originX = 0;
    std::int32_t originZ = 0;
};

// The map-object part of a character: its place and motion on the grid, its
// action state, the item it carries or drops, its damage record. 592 bytes
// stored.
class CChr {
public:
    static constexpr int kFlagWords = 4;
    static constexpr int kReservedBytes = 246;

    CChr() { Reset(); }

    // Every value 0, except the turn-to-face flag 1 and the model slot and
    // reservation indices -1.
    void Reset();
    // Flag n: bit n % 16 of word n / 16 (flags beyond the words read 0).
    bool TestFlag(int n) const;
    void SetFlag(int n, bool on);
    // Records a hit: the damage and its critical flag; a non-zero damage adds
    // to the running total, a zero damage clears it.
    void RecordDamage(std::int64_t damage, bool critical);
    // Adds a non-zero amount to the running total; 0 clears it.
    void AddToDamageTotal(std::int64_t amount);

    float position[3] = {};
    float moveFrom[3] = {};
    float moveTo[3] = {};
    std::int16_t cellX = 0;
    std::int16_t cellZ = 0;
    float facing = 0.0f;          // radians
    std::int16_t modelSlot = -1;  // -1 = none
    std::int16_t state = 0;       // action state; 99 = dead
    std::uint16_t stateTimer = 0; // frames in the current state
    std::uint16_t objKind = 0;    // map-object kind: 1 player, 2 support, 3 enemy, 4..8 objects
    ChrKnockback knockback;
    std::uint32_t dropItemId = 0;
    ItemRecord itemRecord; // the item carried, dropped or acted with
    std::int16_t moveState = 0; // warp phase: 0 none, 1 rising, 2 falling
    float floatWork = 0.0f;
    std::uint8_t attackHit = 0;
    std::int64_t lastDamage = 0;
    std::int32_t lastCritical = 0;
    std::int32_t damageWork[2] = {};
    std::int64_t damageTotal = 0;
    std::int32_t attackerWork[2] = {};
    std::int32_t active = 0; // 1 while the map slot is in use
    std::uint32_t hitMode = 0; // 0 not hittable, 1 normal, 2 one point per strike
    std::int32_t turnToFace = 1;
    std::int32_t reservationIndex = -1;
    std::int16_t modelValue = 0; // handed to the map models with the model
    std::uint16_t flags[kFlagWords] = {};
    std::uint8_t reserved[kReservedBytes] = {};
    // The reaction to a hit that left the character standing: 0 none, 1 just
    // struck, 2 a short wait, 3 waiting for the hurt motion; and the frames
    // spent in that state (MapChrSlots.h, chrHitReactionStep).
    std::int32_t hitState = 0;
    std::int32_t hitFrames = 0;
    // Where an action sequence keeps the character while a vibration shakes
    // its world position, and whether that place stands for its position.
    float stablePosition[3] = {};
    std::int32_t useStablePosition = 0;
};

// The turn record of a character: twelve words.
class CChrTurn {
public:
    // Back to the start of a turn for its owner: current value = owner, state
    // (the active flag) 1, previous mode 1, the two leading and two further
    // words and the hold flag cleared; a hold that was set counts one turn.
    void Reset(CHR_BASE* owner);
    // Stores the state; a state of 1 counts the turn of a held hold and clears it.
    void SetState(int value);
    void SetHold(int value) { hold = value; }
    // Stores the mode (the step value) and previous mode (the offset value)
    // when the mode changes.
    void SetMode(int value);
    void SetKind(int value) { turnKind = value; }

    std::int32_t lead[2] = {};      // wait work of the enemy think step
    CHR_BASE* owner = nullptr;      // the current value
    std::int32_t mode = 0;          // the step value
    std::int32_t prevMode = 0;      // the offset value
    std::int32_t turnState = 0;     // the active flag
    std::int32_t value = 0;         // read by the battle and dungeon code
    std::int32_t hold = 0;          // 1 while the character holds its turn
    std::int32_t turnKind = 0;      // 1 player, 2 partner, 3 enemy and map characters
    std::int32_t further[2] = {};
    std::int32_t holdCount = 0;     // the turn count: completed holds
};

// The fifteen effect handles registered on a character (-1 = none).
class CChrRegEfc {
public:
    static constexpr int kHandles = 15;

    CChrRegEfc() { Clear(); }
    // Every handle -1.
    void Clear();
    // Stops every live handle through the effect layer and sets it to -1.
    void StopAll();
    bool IsSet(int i) const { return i >= 0 && i < kHandles && handles[i] >= 0; }

    std::int32_t handles[kHandles];
};

struct CMoveData {
    std::int32_t moveWork = 0;
    std::int32_t stepA = 1;
    std::int32_t stepB = 1;
};

struct CChrCurCtrl {
    std::int32_t value = 0; // 30 draws the character as a skill target
};

// One cell of the dash control's neighbourhood snapshot.
struct DashCell {
    std::int16_t terrain = 0;
    std::uint16_t flags = 0;
    std::int16_t occupant = 0; // occupant kind
    std::int16_t zero = 0;
};

// The player's dash control: where the last dash step was, and the
// neighbourhood before and after it. 172 bytes stored.
struct CDashCtrl {
    std::int32_t lastCellX = 0;
    std::int32_t lastCellZ = 0;
    std::int32_t lastDir = 0;
    std::int32_t dashWork = 0;
    std::int32_t stopResult = 0;
    DashCell neighbours[2][8];
    DashCell centre[2];
    std::uint8_t reserved[8] = {};
};
