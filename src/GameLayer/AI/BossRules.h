// The great boss's rule set: which of its 48 numbered actions are enabled
// each enemy phase, and whether a part may act.
//
// A great boss is a root character with further parts linked after it. Its
// AI block (BossAiState) lives beside the root; the rule tables are blocks of
// the boss's entry in the boss data collection (offsets below are counted
// from the byte after each block's first word):
//   block 3  u16 per action slot (the slot's value; high byte: weak point)
//   block 5  weight entries of 112 bytes: i32 flag number, i32 (unused),
//            f32 base weight, 5 sub-rules of 20 bytes (i32 kind, f32 weight,
//            s8 parameter[10], 2 reserved)
//   block 6  s8 first rule row of flag i at 196 + i, s8 row count at 244 + i,
//            rule rows of 9 bytes from 293 (codes for inputs 0..7, 1 reserved)
//   block 7  readiness rows of 48 bytes, one code per action slot
//   block 0  120-byte action records: +65 flag number, +75 enable mark
#pragma once

#include <cstdint>

class CHR_BASE;

inline constexpr int kBossActionSlots = 40;
inline constexpr int kBossActionFlags = 48;

struct BossActionSlot {
    std::int8_t state = 0;
    std::uint8_t streak = 0; // the pending-mark byte, used as the hit streak 0..10
    int value = 0;           // the slot's block-3 value
};

// One summon recorded by an action of kinds 4 and 6.
struct BossSummonRecord {
    int chrId = 0;
    int count = 0;
};

// The AI block of a great boss's root part. It lives in memory only and holds
// references, so it is cleared by assigning a fresh one, never by a byte count.
struct BossAiState {
    std::uint8_t actionNumber = 0;
    std::int8_t slotCount = 0;
    BossActionSlot slots[kBossActionSlots];
    std::int8_t kind17Flag = 0;
    std::uint8_t idleCounter = 0;
    std::uint8_t bodyHits = 0;
    std::int8_t missCounter = 0;
    std::int8_t chargeCounter = 0;
    std::int8_t guardValue = 0;
    CHR_BASE* guardHolder = nullptr;
    std::int8_t summonCountdown = 0;
    std::int8_t rushMark = 0;
    std::int8_t rushSlot = 0;
    CHR_BASE* rushPart = nullptr;
    std::int8_t escortMark = 0;
    std::int8_t escortSlot = 0;
    CHR_BASE* escortPart = nullptr;
    std::int8_t breakMark = 0;
    std::int8_t breakStep = 0;
    std::int8_t breakCounter = 0;
    std::int8_t pauseMark = 0;
    std::int8_t releaseMark = 0;
    std::int8_t spareByte = 0;
    // The summons of kinds 4 and 6, by the summoning part's slot.
    BossSummonRecord summons[kBossActionSlots];
    // The rush partner (kind 8), the two escorts (kind 9) and the direction
    // remembered by kind 19.
    CHR_BASE* rushPartner = nullptr;
    CHR_BASE* escortA = nullptr;
    CHR_BASE* escortB = nullptr;
    int rememberedDir = 8;
    // Set once a threat hit has reached a part this enemy phase.
    std::int8_t directHitDone = 0;
    // While set, the parts of a class-1 boss do not charge (kind 13 excepted).
    std::int8_t sealed = 0;
};

// What a part keeps of its own: the effect it started and whether it runs.
struct BossPartWork {
    int effectHandle = 0;
    int effectRunning = 0;
    // Enemy phases the part sits out while it has no action under way.
    int skipCountdown = 0;
};

// Single-byte members of a character's 512-byte life work block: the life
// turn counter and its limit, the two hold flags of great-boss parts (a part
// with either set does not think for itself; grown parts hold the first,
// sweep parts the second) and the called-follower flag.
inline constexpr int kLifeCounterByte = 0;
inline constexpr int kLifeLimitByte = 1;
inline constexpr int kHoldFlag1Byte = 2;
inline constexpr int kHoldFlag2Byte = 3;
inline constexpr int kCalledFollowerByte = 4;
int chrLifeByte(const CHR_BASE* chr, int byte);
void chrSetLifeByte(CHR_BASE* chr, int byte, int value);
bool chrHoldsPart(const CHR_BASE* chr); // either hold flag

// The root of the part's chain (following the parent links); the part itself
// when it has no parent; null for null.
CHR_BASE* bossRootOf(CHR_BASE* part);
const CHR_BASE* bossRootOf(const CHR_BASE* part);
// The AI block of the boss the part belongs to.
BossAiState& bossAiState(const CHR_BASE* part);
BossPartWork& bossPartWork(const CHR_BASE* part);
// Slot i of the boss's block (a shared empty slot outside the slot count).
BossActionSlot& bossActionSlot(const CHR_BASE* part, int i);

// Loads the rule set of the great boss the part belongs to: the tables of its
// data entry, a fresh AI block, one action slot per attack cell of the root's
// attack-range row (at most 40 and the entries of block 3).
void aiLoadRules(CHR_BASE* part);
// Forgets the loaded tables (the boss data they point into is going away)
// and every AI block.
void aiClearRules();

// Recomputes the 48 action flags of the current great boss.
void bossComputeActionFlags();
// Action flag i; 0 for i outside 0..47.
int bossGetActionFlag(int i);
// Writes the flag memory of slot i (indices outside 0..47 are ignored).
void bossMarkActed(int i, int value);
int bossGetFlagMemory(int i);

// Whether the part may act this turn.
bool bossPartMayAct(CHR_BASE* part);
