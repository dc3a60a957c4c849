// The NPC opponent: when the current player's controller is an NPC, the
// battle runs these states instead of the human command phase. The NPC plays
// from a script of stages in its mEnemyAI record: three life blocks of five
// stages, each an action with a value, a filter with a value and two
// conditions. The stages are tried in order; the first whose conditions hold
// and whose action finds a hand card and a cell is played as a human plays
// (placement or fusion at the cursor); when none succeeds the NPC ends its
// turn. Each state runs in one frame; equal scores are broken by random bits.
//
// Everything reads the NPC as the current player: its own field in its own
// orientation, the opponent's field mirrored into it.
#pragma once

#include <cstdint>

// A stage of the script: four pairs of signed words.
struct AiPair {
    std::int32_t type;
    std::int32_t value;
};
struct AiStage {
    AiPair action;
    AiPair filter;
    AiPair conditions[2];
};

// Condition types.
enum : std::int32_t {
    DB_AI_CON_NON = 0,
    DB_AI_CON_EACH_TURN = 1,
    DB_AI_CON_TURN = 2,
    DB_AI_CON_MANA_MORE = 3,
    DB_AI_CON_MANA_LESS = 4,
};

// Action and filter types (the rows of AiActionTable).
enum : std::int32_t {
    kAiPass = 0,
    kAiDefense = 1,
    kAiFusion = 2,
    kAiAuraBonus = 3,
    kAiAttack = 4,
    kAiSupport = 5,
    kAiManaMore = 6,
    kAiManaLess = 7,
    kAiAtkMore = 8,
    kAiMoveMore = 9,
    kAiType = 10,
    kAiItem = 11,
    kAiSkill = 12,
    kAiRandom = 13,
    kAiActionTypes = 14,
};

// States: the entry waits for the turn banner's effect, clears the work and
// tries the stages from index 0.
std::int32_t batProcNpcAi(void* user);
std::int32_t batAiNextStage(void* user);
std::int32_t batAiCheckCondition(void* user);
std::int32_t batAiCheckAction(void* user);
std::int32_t batAiExecute(void* user);

// The stage of a life block (life 2 block 1, below 2 block 2, else block 0)
// and index 0..4 of an mEnemyAI body; false for none.
bool batAiGetStage(const std::uint8_t* body, int life, int index, AiStage* out);
bool batAiConditionHolds(const AiPair& condition);

// The shared choices; each answers 1 on success and 0 otherwise.
int batAiSelectHand(const AiPair& action, const AiPair& filter);
int batAiPlaceDefault(const AiPair& action, const AiPair& filter);
int batAiFieldFusion(const AiPair& pair);
int batAiFieldAttack(const AiPair& action);
int batAiFieldDefense(const AiPair& action);
int batAiCountFusableRaces();
// The check of an action type (0 for a type without one or outside the table).
int batAiCheck(const AiPair& action, const AiPair& filter);
// Ends the NPC's turn without a play: its aura chain cleared, play event kind 3.
void batAiPass();
