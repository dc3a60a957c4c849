// Flags, parameters, counters, the play clock and the options of the card
// layer's two save areas, and the initial contents of both.
#pragma once

#include <cstdint>

#include "GameLayer/system/database/DataBaseAreas.h"

inline constexpr std::int32_t kDbCounterMax = 99999999;
// 999 hours 59 minutes: where the play clock stops.
inline constexpr std::uint64_t kDbPlayTimeLimit = 3599940000000ull;

// Bit n of words[0 .. wordCount): op 0 tests, 1 sets, 2 clears (both answer
// true); false for n past the words or another op.
bool dbBitArrayOp(int op, std::uint32_t n, std::uint32_t* words, std::uint32_t wordCount);

bool dbGetGameFlag(std::uint32_t n);
bool dbSetGameFlagOn(std::uint32_t n);
bool dbSetGameFlagOff(std::uint32_t n);
bool dbTestEventFlag(std::uint32_t n);
std::int32_t dbGetEventFlag(std::uint32_t n); // 0 or 1
bool dbSetEventFlagOn(std::uint32_t n);
bool dbGetGlobalFlag(std::uint32_t n);
bool dbSetGlobalFlagOn(std::uint32_t n);
bool dbSetGlobalFlagOff(std::uint32_t n);
bool dbGetSystemFlag(std::uint32_t n);
bool dbSetSystemFlagOn(std::uint32_t n);
bool dbSetSystemFlagOff(std::uint32_t n);
bool dbGetSystemBit(std::uint32_t n);
bool dbSetSystemBit(std::uint32_t n);
bool dbGetSoundFlag(std::uint32_t n);
bool dbSetSoundFlagOn(std::uint32_t n);
bool dbGetCgFlag(std::uint32_t n);
bool dbGetMovieFlag(std::uint32_t n);
bool dbSetMovieFlagOn(std::uint32_t n);
// Set the flag of the museum record holding the number, when its index is 1..31.
bool dbSetCgFlagOnById(std::uint32_t number);
bool dbSetMovieFlagOnById(std::uint32_t number);

std::uint8_t dbGetEventParam(std::uint32_t i); // 0 for i >= 8192
void dbSetEventParam(std::uint32_t i, std::int32_t value);
std::int32_t dbGetGlobalParam(std::uint32_t i); // 0 for i >= 256
void dbSetGlobalParam(std::uint32_t i, std::int32_t value);
std::int32_t dbGetSystemParam(std::uint32_t i); // 0 for i >= 256
void dbSetSystemParam(std::uint32_t i, std::int32_t value);

std::int32_t dbGetWorldId();
std::int32_t dbGetPointId();
std::int32_t dbGetPrevWorldId();
std::int32_t dbGetPrevPointId();
// Stores the id; the previous one becomes the old value (the new one when the old was 0).
void dbSetWorldId(std::int32_t world);
void dbSetPointId(std::int32_t point);

// Counters clamp to 0..99999999.
void dbAddMoney(std::int32_t n);
std::int32_t dbGetMoney();
void dbAddRubp(std::int32_t n); // a gain also feeds the achievement counter
std::int32_t dbGetRubp();
void dbAddStone(std::int32_t i, std::int32_t n);
std::int32_t dbGetStone(std::int32_t i);

bool dbSetPrizeBit(std::int32_t b);   // true only when it was clear
bool dbTestPrizeBit(std::int32_t b);
bool dbClearPrizeBit(std::int32_t b); // true only when it was set
void dbClearPrizeBits();
std::uint32_t dbGetPrizeBits();

// The play clock runs on the time of the last present.
void dbStartPlayClock();
// Adds the time since the last update and answers the hours (stops at 999 h 59 min).
std::uint32_t dbUpdatePlayTime();
std::uint64_t dbGetPlayTimeSeconds();
void dbResetPlayTime();
// For tests: the clock the play time reads (null: the graphics device's).
void dbSetPlayClockSource(std::uint64_t (*clock)());

void dbSetConfig0(std::int32_t v);
void dbSetConfig1(std::int32_t v);
void dbSetConfig2(std::int32_t v);
void dbSetConfig3(std::int32_t v);
void dbSetConfig4(std::int32_t v);
void dbSetConfig5(std::int32_t v);
void dbSetConfig6(std::int32_t v);
std::int32_t dbGetConfig0();
std::int32_t dbGetConfig1();
std::int32_t dbGetConfig2();
std::int32_t dbGetConfig3();
std::int32_t dbGetConfig4();
std::int32_t dbGetConfig5();
std::int32_t dbGetConfig6();
ConfigSlot* dbGetConfigSlot(std::int32_t i);  // i 0..1, else null
std::uint8_t dbGetConfigFlag(std::int32_t i);  // 0..9, else 0
void dbSetConfigFlag(std::int32_t i, std::uint8_t value);
std::int32_t dbGetConfig7();
void dbSetConfig7(std::int32_t v);
void dbResetConfigValues(); // values 0..6 only
void dbResetConfig();       // values 0..6, the switches and value 7

void dbInitSaveDataSystem();
void dbInitSaveDataGame();

// The card layer's system parameters as the achievement counters reach them.
class CardParamServices;
CardParamServices* dbCardParamServices();
