// Small helpers of the dungeon game's framework: a cursor over a table that
// begins with its own length, and the figures of the memory report.
#pragma once

#include <cstddef>
#include <cstdint>

class CMemManBase;
class TaskManager;
struct Task;

// {start, current, end} over a table whose first 32-bit word (little-endian)
// is its length in bytes, counted from its start.
struct RangeCursor {
    const std::uint8_t* start;
    const std::uint8_t* current;
    const std::uint8_t* end;
};

// Start and current at the table, end at the table plus its length word;
// all three null for a null table.
RangeCursor rangeInit(const std::uint8_t* table);
void rangeClear(RangeCursor* cursor);

// A block manager's total size, and the sum of its live blocks' sizes (the
// list's end node left out); the report subtracts one from the other.
std::size_t memStatTotal(const CMemManBase& manager);
std::size_t memStatListSum(CMemManBase& manager);

// A draw task under the frame loop's pass task of that name ("DrawSolidBG",
// "DrawScreen", ...), made without create or destroy calls; null before the
// passes exist.
Task* frameworkCreatePassTask(const char* passName, const char* name, std::int32_t priority,
                              std::int32_t (*callback)(TaskManager* manager, std::int32_t phase, Task* task),
                              void* data);
