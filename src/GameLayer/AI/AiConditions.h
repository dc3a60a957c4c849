// The condition rows that gate the skills of computer-controlled characters,
// and the target lists they are evaluated over.
//
// A row is eight conditions in four pairs, read as
//   (c0 and c1  or  c2 and c3)  and  (c4 and c5  or  c6 and c7)
// where a pair whose two codes are 0 is empty and a half of two empty pairs
// holds. The table comes from the master data (sub-file 44): rows of 64 bytes,
// each condition 8 bytes (i16 code, i16 first, i16 second, i16 reserved),
// little-endian, at most 100 rows.
#pragma once

#include <cstddef>
#include <cstdint>

class CHR_BASE;

// A character's list of up to 30 target characters with a count.
struct ChrTargetList {
    static constexpr int kCapacity = 30;

    CHR_BASE* chr[kCapacity] = {};
    int count = 0;

    void Clear() { *this = ChrTargetList{}; }
    // Appends; a full list takes nothing and answers false.
    bool Add(CHR_BASE* c)
    {
        if (count >= kCapacity)
            return false;
        chr[count++] = c;
        return true;
    }
};

// The target list a character keeps between its choice and its action.
ChrTargetList& chrTargetList(const CHR_BASE* chr);

struct AiCondition {
    std::int16_t code = 0;
    std::int16_t first = 0;
    std::int16_t second = 0;
    std::int16_t reserved = 0;
};

struct AiConditionRow {
    static constexpr int kConditions = 8;
    AiCondition conditions[kConditions];
};

inline constexpr std::size_t kAiConditionRowSize = 64;
inline constexpr int kAiConditionRowCapacity = 100;

// The handler of sub-file 44: refuses (false, table kept) a length of 0, one
// that is not a multiple of 64, or more than 100 rows.
bool aiLoadConditionRows(const std::uint8_t* data, std::size_t length);
int aiConditionRowCount();
// Empties the table.
void aiClearConditionRows();

// Draws the shared percent roll (rand mod 100) that code-1 conditions read.
void aiRollPercent();
int aiPercentRoll();

// Whether row `row` holds for the character over the list; false for a row
// outside the table.
bool aiEvalConditionRow(CHR_BASE* chr, const ChrTargetList* list, int row);
// One condition alone (false with a missing character or list).
bool aiEvalCondition(CHR_BASE* chr, const ChrTargetList* list, const AiCondition& condition);
