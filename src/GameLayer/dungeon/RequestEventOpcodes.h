// The 54 request-event opcodes ("hv_"), as the runner of RequestEvent.cpp
// calls them: one table of handlers indexed by opcode, each reading its
// operands from the record under the cursor and answering 1 (on with the
// next record) or 0 (stop for this frame: "hv_call" while its scene runs, and
// the two close opcodes).
#pragma once

#include <cstdint>

struct ReqEveState;

enum ReqEveOpcode : std::uint16_t {
    kReqEveStart = 0,
    kReqEveIfOr = 1,
    kReqEveLastCondition = 20,
    kReqEveElse = 21,
    kReqEveEndIf = 22,
    kReqEveCloseEvent = 25,
    kReqEveCall = 26,
    kReqEveEnd = 53,
};

// A record read and checked against its block.
struct ReqEveRecord {
    static constexpr std::uint32_t kHeaderSize = 8;
    std::uint16_t opcode;
    std::uint32_t length;          // payload bytes
    const std::uint8_t* payload;

    std::uint32_t operandCount() const { return length / 4; }
};

// The record holds the operands its opcode takes ("hv_if_or" takes any number).
bool reqEveHasOperands(const ReqEveRecord& record);
// Runs the record's handler.
int reqEveRunOpcode(const ReqEveRecord& record);

// The runner's state, for the handlers.
ReqEveState& reqEveMutableState();
