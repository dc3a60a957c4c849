// The master table "/vorlanth/table.cl3" (GAME archive): most fixed tables of
// the dungeon game in one CL3 container whose FILE_COLLECTION entries are
// handed, by position, to 53 handlers (items, abilities, skills, characters,
// floors, shops, dictionaries, AI rules, sound tables, add-on contents). The
// names of the entries are never looked at; entries past the 53rd are
// ignored, and rows the container does not reach keep their tables as the
// boot reset left them.
//
// A handler takes (sub-file bytes, length) and answers whether it took the
// sub-file. Rows come in four kinds:
//   copy        the length must be a non-zero multiple of the record size;
//               the table is cleared and the records copied, the count set
//   raw         copied unchanged when not longer than the block
//   kept whole  copied into a "RegData" block of the row's own (reused when
//               the next sub-file has the same length) that the owner reads
//   forward     handed to the owner's parser
// A sub-file longer than its table keeps the table's capacity of records and
// is reported; nothing is written past a table.
//
// Every row goes to its owner's handler, which keeps the sub-file by the
// rules of the row's kind, size and capacity; the shapes below are the
// owners' tables'.
#pragma once

#include <cstddef>
#include <cstdint>

struct FsoLoadRequest;

inline constexpr int kMasterTableRows = 53;
inline constexpr const char* kMasterTablePath = "/vorlanth/table.cl3";

using TableHandler = bool (*)(const void* data, std::int32_t length);

enum class TableKind : std::uint8_t { Copy, Raw, KeptWhole, Forward };

struct TableRow {
    TableKind kind;
    std::uint32_t recordSize; // bytes of a record; the block size of a raw row; 0: any length
    std::uint32_t capacity;   // records the table holds; 0: sized by the sub-file
    bool clearWhenRefused;    // the table is emptied even when the sub-file is refused
};

const TableRow& masterTableRow(int row);

// The handler of a row (null outside 0..52). A test may install its own
// handler; null gives the row back to its owner.
TableHandler masterTableGetHandler(int row);
bool masterTableSetHandler(int row, TableHandler handler);
// Every row back to its handler at program start (tests).
void masterTableRestoreHandlers();

// Hands the container's sub-files to the handlers, then builds the character
// lookups over the tables just filled. A block that is no CL3 container with
// a FILE_COLLECTION changes nothing. Returns the number of rows handed a
// sub-file.
int masterTableDispatch(const std::uint8_t* container, std::size_t size);

// Queues the load of the master table into a "table" block of the resource
// heap (priority 1). False when the file is missing or empty, the block
// cannot be had or the request is refused.
bool tableCl3Load();
// The load's end callback: dispatches and frees the block; 1.
int tableCl3OnLoaded(void* block, FsoLoadRequest* request);
