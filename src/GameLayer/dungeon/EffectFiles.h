// The effect files of the dungeon and their loading: the effect data table
// (the timelines that effect requests play), the resident effects (KV
// packages loaded once for the whole program) and the non-resident effects
// that an action sequence names, loaded before it plays and released after.
//
// Files, all in the effect folder "/halvane/effect" of the GAME archive:
//
//   "EffectData.dat"   rows of 116 bytes, no header, at most 400 read:
//                        +0   name, 32 bytes (not read)
//                        +32  u32 reserved
//                        +36  five steps of 16 bytes: i32 frame, kind
//                             (0 end, 1 start effect, 2 sound, 3 hold),
//                             value (effect index or sound number), extra
//   "EffectFList.dat"  file names of 32 bytes, zero-padded; name i is the KV
//                      package of resident effect index i; at most 400
//   "effect.dat"       u32 count of resident effects to load, u32 length;
//                      the rest is not read
//   master table sub-file 48: entries of 34 bytes, a 32-byte file name and a
//                      u16 resident mark, for the non-resident set
//
// Threads: "Load Effect" reads the three files once per program and loads
// the resident packages; "Load NonresidentEffect" loads the packages that a
// sequence names. Each waits for every read and load at most the project's
// wait limit, kWaitLimitFrames frames of the main thread, then goes on
// without it (reported). KV loader calls run on the
// main thread: the threads hand them over and wait. The tables a thread
// fills are read by the main thread only after its done flag says so.
#pragma once

#include <cstddef>
#include <cstdint>

struct ChrEveCommand;
struct KvFileWork;

inline constexpr int kEffectIndices = 400;
inline constexpr int kEffectDataCapacity = 400;
// Effect ids from this one on, and below 0, play the built-in empty row.
inline constexpr int kEffectDummyId = 333;
inline constexpr int kEffectSteps = 5;
inline constexpr std::size_t kEffectDataRecordSize = 116;
inline constexpr std::size_t kEffectFileNameSize = 32;
inline constexpr std::size_t kEffectNameEntrySize = 34;
inline constexpr const char* kEffectFolder = "/halvane/effect";

struct EffectStep {
    std::int32_t frame = 0;
    std::int32_t kind = 0;
    std::int32_t value = 0;
    std::int32_t extra = 0;
};

struct EffectDataRow {
    EffectStep steps[kEffectSteps];
};

// A file name, terminated (a name that fills its field ends there).
struct EffectFileName {
    char text[kEffectFileNameSize + 1] = {};
};

// ---- the file formats (pure; the loader and the fuzz targets use them) ----

// Reads min(size / 116, capacity) rows; the number read.
int efcParseDataTable(const std::uint8_t* data, std::size_t size, EffectDataRow* rows, int capacity);
// Reads min(size / 32, capacity) names; the number read.
int efcParseFileList(const std::uint8_t* data, std::size_t size, EffectFileName* names, int capacity);
// The header's count; 0 for a file shorter than its two fields.
std::uint32_t efcParseHeaderCount(const std::uint8_t* data, std::size_t size);
// Walks sequence commands in execution order from the first up to opcode 0
// or the array's end: opcode 44 names effect index int(p2); opcodes 105 and
// 106 move on by int(p0) commands (at least 1). Appends each named index
// whose name entry is not marked resident, at most `capacity` of them; the
// number appended.
int efcCollectNonresident(const ChrEveCommand* commands, int count, std::int32_t* out, int capacity);

// ---- the effect data table ----

// The row of an effect id; ids below 0 or of 333 and more read the empty
// row, whose first step ends the request. Main thread, once loaded.
const EffectDataRow& efcGetDataRow(int effectId);

// ---- resident effects ----

// Starts "Load Effect" unless the effects are loaded; 1.
int efcStartLoadThread();
// Whether "Load Effect" has ended (the effects are as loaded as they get).
bool efcIsLoaded();
// The resident package of an index (null: none, or not loaded yet).
KvFileWork* efcGetResident(int index);
int efcGetResidentCount();

// ---- the non-resident set ----

// The master table's handler of sub-file 48: refused (false, the previous
// names kept) unless its length is a whole number of 34-byte entries.
bool efcSetNonresidentNames(const void* data, std::int32_t length);
// Collects the non-resident effects of a sequence and starts loading them.
void efcLoadNonresidentList(const ChrEveCommand* commands, int count);
// Releases the set, then loads the one index.
void efcLoadNonresidentOne(int index);
// Releases every loaded non-resident package and empties the list (after
// a load still running has ended).
void efcReleaseNonresident();
// 0 while "Load NonresidentEffect" runs, 1 after it.
int efcNonresidentIsLoaded();
// Whether the index is in the list of the last load (up to its 0 end or
// 400 entries).
bool efcIsNonresidentRequested(int index);
// The name entry of an index: its 32-byte name, then the resident mark. An
// index outside the entries reads entry 0; null without entries.
const std::uint8_t* efcGetEffectName(int index);
// The loaded non-resident package of an index (null: none, or the set is
// still loading).
KvFileWork* efcGetNonresident(int index);

// ---- program end and tests ----

// Waits for both loader threads to end (the main thread serving them
// meanwhile) and joins them; what they loaded stays. The run's stop and the
// game's end join them with the run's other loaders.
void efcJoinLoaders();
// Ends both threads (the main thread serving them meanwhile), releases every
// package and forgets the tables and names: the program's end, or a test's
// fresh start.
void efcShutdown();
