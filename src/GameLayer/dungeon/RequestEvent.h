// Request events: small scripts of fixed-layout records (".evt" files of the
// GAME archive) that decide from the game state whether and which event
// scene to play and apply rewards or penalties around it. The dungeon, the
// town and its facility screens and several game parts start one at fixed
// moments and run it once a frame until it ends. Only one exists at a time.
//
// A caller calls reqEveStart once; when it answers false it carries on as if
// the event had run; when true it calls reqEveUpdate once in each following
// frame until that answers false. A script runs from its start to its end
// within one frame, except where "hv_call" waits for an event scene; the
// frame in which it closes still answers true.
//
// File (little-endian, no header), a sequence of records from offset 0:
//   0 u16 opcode (0-53)   2 u16 reserved   4 u32 length   8 length bytes:
//   the operands, each a signed 32-bit integer
// The next record follows at offset + 8 + length; the last is the end record
// (opcode 53). A record that passes the end of the file, an opcode above 53,
// a record with fewer operands than its opcode takes, or a file without an
// end record ends the script as its end record would, reported.
#pragma once

#include <cstdint>

struct FsoLoadRequest;

inline constexpr int kReqEveOpcodeCount = 54;
inline constexpr int kReqEveArchive = 2;

struct ReqEveState {
    std::uint8_t kind;
    std::uint8_t waitingForScene; // 1 while a "hv_call" waits for its scene
    std::uint8_t mark;            // set through reqEveSetFlag; "hv_start" clears it
    std::uint16_t id;
    std::uint8_t* block;          // the loaded file ("event", memResource), null when none
    const std::uint8_t* cursor;   // the record to run next, or null
    std::int32_t loaded;          // 0 from a load's request until its end
    std::uint32_t size;           // bytes of the block
};

// The values of the last reqEveStart.
struct ReqEveRequest {
    std::uint16_t id;
    std::uint16_t kind;
};

// Kinds: 0 "T", 1 and 3 "D", 4 "E", 5 "S", 6 "PR", 7 "TR", 8 "BT", 9 "GO",
// 10 "ED" ("/EVENT/REQUEST/%s%03d.evt"); kind 2 and kinds 11 and above have
// no file and are refused.
bool reqEveStart(int kind, int id);
// Refused (false, nothing changed) while a script is loaded; otherwise
// stores kind and id and loads.
bool reqEveRequestLoad(int kind, int id);
// Starts the load of the state's kind and id; false (the state as before
// the load) when the file is missing, the block cannot be had or the read
// is refused.
bool reqEveLoad();
// The load's end callback. A failed or aborted read frees the block: the
// script counts as loaded and ended.
int reqEveLoadDone(void* buffer, FsoLoadRequest* request);
// One frame of the script; true while it loads or runs (and in the frame it
// closes), false once it has ended or when none was started.
bool reqEveUpdate();
bool reqEveRun();
void reqEveSetFlag(std::uint8_t mark);
// From a failed condition or an "hv_else": on past the block (nested blocks
// counted) to its "hv_else" or "hv_end_if", or to the end record, which closes the script.
void reqEveSkipBlock();
// Frees the block and clears kind, id, block, cursor and the scene wait (not
// loaded); the handler of opcodes 25 and 53; answers 0.
int reqEveClose();

const ReqEveState& reqEveGetState();
const ReqEveRequest& reqEveGetRequest();
