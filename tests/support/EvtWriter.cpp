/*
 * Appends request-event records to one growing byte buffer. op() and record() lay a record out in
 * a temporary ByteWriter and then copy it over, while raw() copies straight in; each returns the
 * writer so that calls chain.
 */
#include "support/EvtWriter.h"

#include <cstdio>
#include <stdexcept>

#include "support/ByteWriter.h"

namespace testsupport {

EvtWriter& EvtWriter::op(std::uint16_t opcode, std::initializer_list<std::int32_t> operands)
{
    // The explicit vector selects the other overload; passing the list on as it is would call this
    // one again.
    return op(opcode, std::vector<std::int32_t>(operands));
}

EvtWriter& EvtWriter::op(std::uint16_t opcode, const std::vector<std::int32_t>& operands)
{
    ByteWriter w;
    // The length counts operand bytes only: two operands store 8 in a 16-byte record.
    w.u16(opcode).u16(0).u32(static_cast<std::uint32_t>(4 * operands.size()));
    for (std::int32_t operand : operands)
        w.s32(operand);
    bytes_.insert(bytes_.end(), w.bytes().begin(), w.bytes().end());
    return *this;
}

EvtWriter& EvtWriter::end() { return op(kHvEnd); }

EvtWriter& EvtWriter::record(std::uint16_t opcode, std::uint32_t length, const std::vector<std::uint8_t>& payload)
{
    ByteWriter w;
    w.u16(opcode).u16(0).u32(length).raw(payload);
    bytes_.insert(bytes_.end(), w.bytes().begin(), w.bytes().end());
    return *this;
}

EvtWriter& EvtWriter::raw(const std::vector<std::uint8_t>& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::string evtPath(int kind, int id)
{
    static const char* const kPrefixes[] = {"T", "D", nullptr, "D", "E", "S", "PR", "TR", "BT", "GO", "ED"};
    // Kind 2 has no file, so it throws like a kind outside 0 to 10.
    if (kind < 0 || kind > 10 || kPrefixes[kind] == nullptr)
        throw std::invalid_argument("no request-event file for this kind");
    char path[64];
    std::snprintf(path, sizeof path, "EVENT/REQUEST/%s%03d.evt", kPrefixes[kind], id);
    return path;
}

} // namespace testsupport
