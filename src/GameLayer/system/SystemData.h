// The system data record: the play clock and the 192 bytes kept in remote
// storage as "systemData" (the add-on switches and other player settings
// that outlive a game save).
//
// The block is read at boot and written when the settings change, each
// through a save-service object of its own. Requests never block the main
// thread: boot polls the load once per frame, a save reports its end
// through sysDataPoll, and the 192-byte buffer the worker thread reads or
// writes is not touched until that worker has finished.
#pragma once

#include "SystemLayer/core/WaitLimit.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kSystemDataBlockSize = 192;
inline constexpr const char* kSystemDataName = "systemData";
// Boot waits kWaitLimitFrames for the load before it goes on without it.

struct SystemDataRecord {
    std::uint64_t clockStartUs;   // time of the last start or tick
    std::uint64_t clockElapsedUs; // measured by the last tick
    // Saved as "systemData". Its first 16-bit words are a bit array (flag n in
    // word n >> 4, bit n & 15); flags 0..8 are the nine add-on switches.
    std::uint8_t systemDataBlock[kSystemDataBlockSize];
};

SystemDataRecord& sysDataGet();

// ---- play clock -------------------------------------------------------------------
// Microseconds in whole milliseconds, from the program's monotonic clock.
using SysDataTimeSource = std::uint64_t (*)();
// Replaces the time source (tests); null restores the program's clock.
void sysDataSetTimeSource(SysDataTimeSource source);

void sysDataStartClock();                 // start = now
void sysDataTickClock();                  // elapsed = now - start, then start = now
std::uint64_t sysDataGetElapsed();

// ---- the block ----------------------------------------------------------------------
// Flag n of the block's bit array (0..1535); out of range tests false and
// changes nothing.
bool sysDataTestFlag(int n);
void sysDataSetFlag(int n);
void sysDataClearFlag(int n);
// 192-byte copies of the block; nothing for a null pointer.
void sysDataCopyOut(void* destination);
void sysDataCopyIn(const void* source);

// ---- load and save ----------------------------------------------------------------------
enum SysDataRequestState : std::int32_t {
    kSysDataIdle = 0,      // no request since start
    kSysDataRunning = 1,
    kSysDataSucceeded = 2,
    kSysDataFailed = 3,
};

// Starts reading "systemData" (slot 0) into the buffer. False, reported,
// when a request is still running or the service cannot be had or refuses.
bool sysDataLoad();

// Starts writing the block as "systemData" (slot 0, titled "systemData",
// with the save icon of the current progress). The caller does not wait:
// sysDataPoll reports the end. False, reported, when a request is still
// running (the buffer it uses is left alone) or the service refuses.
bool sysDataSave();

// The state of the last request. When a load has just ended it is applied
// here: its bytes become the block, or, when it failed (no file, a damaged
// one), the block is cleared; either way once.
std::int32_t sysDataPoll();

// Boot step: called once per frame with the step's frame counter (0 on its
// first frame). Frame 0 starts the load, later frames poll it. True when the
// step is over: the block is loaded, or stays zero after a failure (reported)
// or after kWaitLimitFrames frames without an answer.
bool sysDataBootStep(int frame);

// Ends the service object (shut-down); a worker still running is waited for.
void sysDataShutdown();
