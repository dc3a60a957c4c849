// Runs an arbitrary image as a script: every export (up to four) starts a
// thread, and the scheduler runs eight frames. Every table opcode passes
// through a counting wrapper so a script that loops within a frame ends
// after a budget instead of hanging the fuzzer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"

namespace {

Stcm2OpcodeHandler originals[kStcm2OpcodeCount];
int budget = 0;

int counted(Stcm2Vm* vm)
{
    if (--budget < 0)
        return kStcm2End;
    std::uint32_t opcode;
    std::memcpy(&opcode, vm->instruction + 4, 4);
    return originals[opcode](vm);
}

int gameOpcode(Stcm2Vm* vm)
{
    // A game handler reading its first argument every way.
    stcm2GetArgInt(vm, 0);
    stcm2GetArgFloat(vm, 0);
    stcm2GetArgResource(vm, 0);
    stcm2GetDataSize(vm, stcm2GetArg(vm, 0));
    return vm->thread->repeat < 2 ? kStcm2Yield : kStcm2Advance;
}

Stcm2Vm* setUp()
{
    static Stcm2Vm* vm = [] {
        jsSystemInit({32, 128});
        stcm2SystemInit({32, 64});
        Stcm2Vm* system = stcm2GetSystem();
        stcm2RegisterOpcode(&system->opcodes, 1501, gameOpcode);
        for (int n = 0; n < kStcm2OpcodeCount; ++n) {
            originals[n] = system->opcodes.handlers[n];
            if (originals[n])
                system->opcodes.handlers[n] = counted;
        }
        return system;
    }();
    return vm;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Stcm2Vm* vm = setUp();
    std::vector<std::uint8_t> image(data, data + size);
    budget = 20000;
    for (std::uint32_t n = 0; n < 4; ++n) {
        const std::uint8_t* operands = stcm2GetExport(image.data(), size, n);
        if (!operands)
            break;
        std::uint32_t table;
        std::memcpy(&table, image.data() + 32, 4);
        char label[33] = {};
        std::memcpy(label, image.data() + table + n * 40 + 4, 32);
        stcm2SetResourceObject(image.data(), size, n, &budget);
        stcm2StartThread(vm, image.data(), size, label, 1, static_cast<std::int32_t>(n));
    }
    for (int frame = 0; frame < 8; ++frame)
        stcm2RunAll(vm);
    stcm2EndAllThreads(vm);
    stcm2ForgetResourceObjects(image.data(), size);
    return 0;
}
