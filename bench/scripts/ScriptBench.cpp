// Opcode dispatch of the script machine and string-table lookups.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "SystemLayer/highend/loader/Gst.h"
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "support/RecordTableWriter.h"
#include "support/Stcm2Assembler.h"

using namespace testsupport;

namespace {

// One frame runs a counted loop whose body is eight arithmetic instructions
// on variables, locals and registers: 10 instructions per iteration.
void OpcodeDispatch(benchmark::State& state)
{
    const std::uint32_t iterations = 10000;
    // The joint system is started before the script system and ended after it.
    jsSystemInit({16, 64});
    stcm2SystemInit({16, 16});
    Stcm2Vm* vm = stcm2GetSystem();
    Stcm2Assembler a;
    a.variable("x", 0, 1, {1});
    a.variable("i", 0, 1, {0});
    a.floatVariable("f", 1, {1.0f});
    a.exportLabel("main");
    a.op(17, {Imm(0), Imm(1)});
    a.label("again");
    a.op(0xFFFFFF14, {Var("i"), Imm(0)});
    // Placed after the instruction on "i", so the counted branch to "body" repeats the arithmetic
    // alone, while the last instruction goes back to "again" and passes through that instruction
    // once more.
    a.label("body");
    a.op(0xFFFFFF00, {Var("x"), Var("x"), Imm(3)});
    a.op(0xFFFFFF02, {IntReg(0), Var("x"), Imm(5)});
    a.op(0xFFFFFF07, {IntReg(1), IntReg(0), Imm(0xFFFF)});
    a.op(0xFFFFFF0A, {Local(1), IntReg(1)});
    a.op(0xFFFFFF06, {IntReg(2), Local(1), Imm(2)});
    a.op(0xFFFFFF00, {Var("f"), Var("f"), Imm(1)});
    a.op(0xFFFFFF03, {FloatReg(0), Var("f"), Imm(7)});
    a.op(0xFFFFFF09, {IntReg(3), IntReg(2), IntReg(1)});
    a.op(5, {Label("body"), Var("i"), Imm(iterations)});
    a.op(2);
    a.op(6, {Label("again")});
    std::vector<std::uint8_t> image = a.build();
    // Started once, before the timing; the jump back to "again" keeps the script going, so each
    // stcm2RunAll call has work to do.
    stcm2StartThread(vm, image.data(), image.size(), "main", 1, 0);
    for (auto _ : state)
        stcm2RunAll(vm);
    state.SetItemsProcessed(state.iterations() * iterations * 10);
    stcm2SystemTerm();
    jsSystemTerm();
}
BENCHMARK(OpcodeDispatch)->Unit(benchmark::kMillisecond);

void GstLookup(benchmark::State& state)
{
    const std::int32_t count = static_cast<std::int32_t>(state.range(0));
    RecordTableWriter w(false, 12);
    w.field(RecordTableWriter::kType32, 4).field(RecordTableWriter::kTypeString, 8);
    // Keys are multiples of 7, from 0 to (count - 1) * 7, in ascending order.
    for (std::int32_t k = 0; k < count; ++k)
        w.record().s32(4, k * 7).string(8, "text");
    std::vector<std::uint8_t> table = w.buildGst();
    int error = 0;
    GstHandle* h = gstOpen(table.data(), table.size(), &error);
    std::int32_t key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gstFindIndex(h, key));
        // Steps through the stored keys in order and wraps after the last: with 1,000 records,
        // 6993 + 7 reaches 7000 and the key returns to 0. Every lookup therefore asks for a key
        // that was written.
        key = key + 7 >= count * 7 ? 0 : key + 7;
    }
    state.SetItemsProcessed(state.iterations());
    // Closed while the table bytes it was opened on still exist.
    gstClose(h);
}
BENCHMARK(GstLookup)->Arg(1000)->Arg(20000);

} // namespace
