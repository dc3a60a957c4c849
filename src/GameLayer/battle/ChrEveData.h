// Character action sequences on disk: the command file, the names of the
// files, and the loader that brings one file into the single resident
// command buffer on the worker thread "Load ChrEveData".
//
// A file lies under "/vorlanth/ChrEventData/" in the PATCH archive (5) or,
// when not there, in the GAME archive (2). It has no header: it is an array
// of 40-byte little-endian commands, each due at a step of the sequence:
//
//   +0  i32 frame     the step at which the command runs
//   +4  u32 opcode    0..106
//   +8  f32 p0 .. +36 f32 p7
//
// Every parameter is a float, also where it is used as an integer (the float
// truncated toward zero). A file must be smaller than 120000 bytes, so at
// most 2999 commands load; the buffer behind the data is always zero, so a
// file whose last command is not opcode 0 still ends at its own data.
//
// One sequence loads and plays at a time: the buffer, the loader's argument
// block and its completion flag exist once. Requesters own a ChrEveRequest
// and poll it once per frame; the skill sequences drive the buffer directly
// (chrEveBufferReset, chrEveLoadSkill, chrEveBufferGetLoaded, chrEveStart).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class CHR_BASE;

struct ChrEveCommand {
    std::int32_t frame = 0;
    std::uint32_t opcode = 0;
    float p[8] = {};
};
static_assert(sizeof(ChrEveCommand) == 40, "a command is a 40-byte file record");

constexpr std::size_t kChrEveCommandSize = 40;
constexpr std::size_t kChrEveBufferBytes = 120000;
constexpr int kChrEveMaxCommands = static_cast<int>(kChrEveBufferBytes / kChrEveCommandSize);
constexpr std::size_t kChrEveNameSize = 128;
constexpr std::int32_t kChrEveArchivePatch = 5;
constexpr std::int32_t kChrEveArchiveGame = 2;

// One command read field by field from 40 bytes.
ChrEveCommand chrEveReadCommand(const std::uint8_t* record);
// An integer parameter: the float truncated toward zero (NaN and values
// outside the 32-bit range give 0).
std::int32_t chrEveInt(float value);

struct ChrEveLoadBuffer {
    // The file as read (zero behind its data), then the commands decoded from it.
    std::uint8_t bytes[kChrEveBufferBytes] = {};
    ChrEveCommand commands[kChrEveMaxCommands] = {};
    char name[kChrEveNameSize] = {};
    // 0 while a load runs, 1 when the worker has finished (with or without data).
    std::atomic<std::int32_t> loaded{0};
    // Bytes read; 0 when the file was missing, empty, too large or unreadable.
    std::atomic<std::uint32_t> size{0};
    std::int32_t extra = 0;
    std::uint32_t thread = 0;
};

struct ChrEveRequest {
    std::int32_t done = 0;
    std::int32_t state = 0; // 0 idle, 1 loading, 2 playing
    CHR_BASE* data = nullptr;
    std::int32_t flag = 0; // 0: the skill-name window shows while it plays
};

// The one resident buffer.
ChrEveLoadBuffer* chrEveGetBuffer();

// Clears done and state, resets the player, clears the buffer and starts the
// load. 0 (done 1) when the file exists in neither archive.
std::int32_t chrEveSeqRequest(ChrEveRequest* request, const char* name, CHR_BASE* data, std::int32_t flag);
// Once per frame: starts the sequence when its file is in, ends the request
// when the file had no data or the sequence has ended.
void chrEveSeqPoll(ChrEveRequest* request);

// Starts loading one file into the buffer: 1 when started or when the buffer
// still holds a complete load, 0 when the name is in neither archive.
std::int32_t chrEveLoad(ChrEveLoadBuffer* buffer, const char* name);
// A skill sequence by its number and character selector.
std::int32_t chrEveLoadSkill(ChrEveLoadBuffer* buffer, int number, int selector);
void chrEveSetPendingId(std::int32_t id);
std::int32_t chrEveGetPendingId();
bool chrEveFileExists(std::int32_t archiveId, const char* name);

void chrEveBufferReset(ChrEveLoadBuffer* buffer);
// 1 once the load is done; its worker thread is joined then (main thread).
std::int32_t chrEveBufferGetLoaded(ChrEveLoadBuffer* buffer);
bool chrEveBufferHasData(const ChrEveLoadBuffer* buffer);
const ChrEveCommand* chrEveBufferGetCommands(const ChrEveLoadBuffer* buffer);
// The records the loaded data covers (a cut last record counts).
int chrEveBufferGetCommandCount(const ChrEveLoadBuffer* buffer);
// Waits for a running worker thread and forgets it (main thread; tests and shut-down).
void chrEveBufferJoin(ChrEveLoadBuffer* buffer);
// How long the worker waits for the file system before it gives up (the
// load then ends with size 0); tests shorten it.
void chrEveSetLoadTimeout(std::uint64_t microseconds);

// File names. Each builder writes the one shared 128-character buffer and
// returns it; a name stays valid until the next one is built.
const char* chrEveFloorFile(int floorId);
const char* chrEveFloorDefaultFile();
const char* chrEveFile049001();
const char* chrEveFile049002();
const char* chrEveBossEntryFile(const CHR_BASE* chr);
// Null when the character's attack-sequence number is 0.
const char* chrEveBossAttackFile(const CHR_BASE* chr);
const char* chrEveBossIntroFile(int bossIndex);
const char* chrEveBossFile990(int bossIndex);
// Selector 1: the player's character, 0: the guest's, else the selector
// itself; clamped to 1..11. With the skill animation skip on, numbers
// outside 90..94 come from the "skillskip" folder. False (out empty) when
// the skip option has a value other than 0 and 1 or the name does not fit.
bool chrEveSkillFileName(char* out, std::size_t outSize, int number, int selector);
// The name of a skill's sequence (the skill record's sequence number); null
// when no name is built.
const char* chrEveSkillSeqFile(int skillId, int selector);
