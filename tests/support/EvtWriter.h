// Request-event files (".evt") spelled out record by record: an opcode by
// its name and its operands, and where a test needs them, records whose
// length or opcode lies and raw bytes.
//
//   EvtWriter w;
//   w.op(kHvStart).op(kHvIfOr, {10, 20}).op(kHvFlagOn, {30}).op(kHvEndIf).end();
//   std::vector<std::uint8_t> file = w.build();
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

// The request-event opcodes by their script names.
enum EvtOpcode : std::uint16_t {
    kHvStart = 0,
    kHvIfOr = 1,
    kHvIfPlayer = 2,
    kHvIfChrState = 3,
    kHvIfPeriod = 4,
    kHvIfDays = 5,
    kHvIfRand = 6,
    kHvIfRandLow = 7,
    kHvIfRandFew = 8,
    kHvIfContinent = 9,
    kHvIfBossForm = 10,
    kHvIfIntimacyLow = 11,
    kHvIfIntimacyFew = 12,
    kHvIfPresent = 13,
    kHvIfSkill = 14,
    kHvIfTotalPracticeNum = 15,
    kHvIfPcChrTotalPracticeNum = 16,
    kHvIfThoughtLow = 17,
    kHvIfThoughtFew = 18,
    kHvIfTotalThoughtAndLow = 19,
    kHvIfTotalThoughtAndFew = 20,
    kHvElse = 21,
    kHvEndIf = 22,
    kHvFlagOn = 23,
    kHvFlagOff = 24,
    kHvCloseEvent = 25,
    kHvCall = 26,
    kHvAddItemBag = 27,
    kHvDelItemBag = 28,
    kHvAddItemWare = 29,
    kHvDelItemWare = 30,
    kHvAddOptChr = 31,
    kHvAddMoney = 32,
    kHvDelMoney = 33,
    kHvAddSkill = 34,
    kHvAddFighting = 35,
    kHvAddMagic = 36,
    kHvAddArt = 37,
    kHvAddReaction = 38,
    kHvAddCharm = 39,
    kHvAddSense = 40,
    kHvAddThought = 41,
    kHvAddIntimacy = 42,
    kHvDelIntimacy = 43,
    kHvAddWeaponLv = 44,
    kHvSetFatigue = 45,
    kHvAddFatigue = 46,
    kHvDelFatigue = 47,
    kHvRevival = 48,
    kHvAddDays = 49,
    kHvDelDays = 50,
    kHvAddTrainingCondition = 51,
    kHvDelTrainingCondition = 52,
    kHvEnd = 53,
};

class EvtWriter {
public:
    // A record: opcode, reserved 0, the length of the operands, the operands.
    EvtWriter& op(std::uint16_t opcode, std::initializer_list<std::int32_t> operands = {});
    EvtWriter& op(std::uint16_t opcode, const std::vector<std::int32_t>& operands);
    // The end record.
    EvtWriter& end();
    // A record whose length field says `length` whatever the payload holds.
    EvtWriter& record(std::uint16_t opcode, std::uint32_t length, const std::vector<std::uint8_t>& payload);
    // Bytes as they stand.
    EvtWriter& raw(const std::vector<std::uint8_t>& bytes);

    const std::vector<std::uint8_t>& build() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// The path of a request event in the GAME archive, as the archive stores it
// ("EVENT/REQUEST/T020.evt"): kind 0 T, 1 and 3 D, 4 E, 5 S, 6 PR, 7 TR,
// 8 BT, 9 GO, 10 ED.
std::string evtPath(int kind, int id);

} // namespace testsupport
