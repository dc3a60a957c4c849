// The save/load file list's texts and the slot its cursor starts on.
#include "ApplicationLayer/Win32/Startup/SaveFileList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/SaveData/SaveSlotFormat.h"

namespace {

// Builds a save block from a date, a time and an optional title, with all its other fields zero,
// for the tests to hand to the list's functions. One test picks the starting row from blocks and
// their valid marks; the other checks the row and information texts made from a block or from
// null.
SaveSlotBlock stamped(int year, int month, int day, int hour, int minute, int second, const char* title = "")
{
    SaveSlotBlock block{};
    block.year = static_cast<std::uint16_t>(year);
    block.month = static_cast<std::uint16_t>(month);
    block.day = static_cast<std::uint16_t>(day);
    block.hour = static_cast<std::uint16_t>(hour);
    block.minute = static_cast<std::uint16_t>(minute);
    block.second = static_cast<std::uint16_t>(second);
    std::strncpy(block.title, title, sizeof block.title);
    return block;
}

TEST(SaveFileList, TheCursorStartsOnTheNewestValidSlot)
{
    struct Slot {
        SaveSlotBlock block;
        int valid;
    };
    struct Case {
        const char* what;
        std::vector<Slot> slots;
        int row;
    };
    // Each row is an index into its slots, and 0 also answers when none is valid. In the
    // equal-stamps case row 1 must beat row 2, so a later slot wins only with a strictly newer
    // stamp.
    const Case cases[] = {
        {"no slot valid", {{stamped(2024, 1, 1, 0, 0, 0), 0}, {stamped(2025, 1, 1, 0, 0, 0), 0}}, 0},
        {"a later second wins",
         {{stamped(2024, 3, 5, 14, 7, 8), 1}, {stamped(2024, 3, 5, 14, 7, 9), 1}, {stamped(2024, 3, 5, 14, 7, 7), 1}},
         1},
        {"the first of equal stamps", {{stamped(2020, 1, 1, 0, 0, 0), 0}, {stamped(2024, 6, 1, 9, 0, 0), 1},
                                       {stamped(2024, 6, 1, 9, 0, 0), 1}}, 1},
        {"an invalid slot's newer stamp is passed over",
         {{stamped(2023, 12, 31, 23, 59, 59), 1}, {stamped(2099, 1, 1, 0, 0, 0), 0}}, 0},
        {"present-day years beyond the 32-bit key",
         {{stamped(2026, 12, 14, 23, 0, 0), 1}, {stamped(2027, 1, 1, 0, 0, 0), 1}, {stamped(1999, 1, 1, 0, 0, 0), 1}},
         1},
    };
    for (const Case& c : cases) {
        // The function takes two parallel arrays, so block and valid mark at one index must belong
        // to the same slot.
        std::vector<SaveSlotBlock> blocks;
        std::vector<int> valid;
        for (const Slot& slot : c.slots) {
            blocks.push_back(slot.block);
            valid.push_back(slot.valid);
        }
        EXPECT_EQ(fileListNewestRow(blocks.data(), valid.data(), static_cast<int>(blocks.size())), c.row) << c.what;
    }
    // The key of a present-day stamp needs more than 32 bits and keeps its order.
    EXPECT_GT(fileListTimeKey(stamped(2026, 1, 1, 0, 0, 0)), std::int64_t{INT32_MAX});
    // One second is the smallest step a stamp can take, and it must still change the key.
    EXPECT_LT(fileListTimeKey(stamped(2026, 1, 1, 0, 0, 0)), fileListTimeKey(stamped(2026, 1, 1, 0, 0, 1)));
}

TEST(SaveFileList, RowAndInformationTexts)
{
    const SaveSlotBlock saved = stamped(2024, 3, 5, 14, 7, 9, "Floor 12");
    char text[256];
    // The row text prints the number it is given, 3 as FILE 03, while the information text counts
    // from zero and prints 2 as File03. A null block gives NONE in both.
    fileListRowText(text, sizeof text, 3, &saved);
    EXPECT_STREQ(text, "#FontPos[0,@]FILE 03   2024/03/05");
    fileListRowText(text, sizeof text, 50, nullptr);
    EXPECT_STREQ(text, "#FontPos[0,@]FILE 50   NONE");
    fileListInfoText(text, sizeof text, 2, &saved);
    EXPECT_STREQ(text, "[File03]\n2024/03/05  14:07\nFloor 12");
    fileListInfoText(text, sizeof text, 9, nullptr);
    EXPECT_STREQ(text, "[File10]\nNONE\n");

    // A title that fills its field without a terminator stops at the field's end.
    SaveSlotBlock full = saved;
    std::memset(full.title, 'T', sizeof full.title);
    // A different letter from the title's, so any of this field leaking into the text would show
    // in the comparison.
    std::memset(full.detail, 'D', sizeof full.detail);
    char info[512];
    fileListInfoText(info, sizeof info, 0, &full);
    EXPECT_EQ(std::string(info), "[File01]\n2024/03/05  14:07\n" + std::string(sizeof full.title, 'T'));
    // A short buffer is filled and terminated.
    fileListRowText(text, 12, 3, &saved);
    EXPECT_STREQ(text, "#FontPos[0,");
}

} // namespace
