// System texts: every fixed text of the dungeon game that is not in the game
// database's string tables (prompts, confirmations, names, help lines, the
// number digits) is a numbered text of "/vorlanth/TextData.bin" in the GAME
// archive, loaded once at boot and kept for the life of the process. Texts
// are Shift-JIS and carry the window system's '#' markup where they need it.
//
// File layout (little-endian):
//   0            u32 count of texts
//   4            12 bytes, not read
//   16 + 16 * i  u32 offset of text i from the start of the file
//   20 + 16 * i  12 bytes, not read
//   (offset)     text i, zero-terminated
//
// The file is data from outside: a text is handed out only when its table
// entry, its offset and its terminator all lie inside the file.
#pragma once

#include <cstddef>
#include <cstdint>

struct FsoLoadRequest;

inline constexpr const char* kTextDataPath = "/vorlanth/TextData.bin";

// Load states of the table.
enum TextDataState : std::int32_t {
    kTextDataNotRequested = 0,
    kTextDataRequested = 1,
    kTextDataLoaded = 3,
};

// Boot: queues the read of the file into a "TextData" block of the resource
// heap. False when a load was already requested, the file is missing or
// empty, the block cannot be had or the request is refused.
bool textDataLoad();

// The read's end callback: keeps the block and marks the table loaded (the
// block-pointer slot and the state word come as the request's user pointers
// 0 and 1). A load that ended without data leaves the table unloaded.
int textDataOnLoaded(void* block, FsoLoadRequest* request);

// Text id (0 .. count - 1), or null while the table is not loaded, for an id
// outside the table, or when the file does not hold the whole text.
const char* getTextDataString(std::int32_t id);

std::int32_t textDataGetState();

// The lookup on any file image: what getTextDataString does on the loaded one.
const char* textDataFind(const std::uint8_t* file, std::size_t size, std::int32_t id);
