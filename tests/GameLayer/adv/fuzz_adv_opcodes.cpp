// Fuzzes the ADV opcodes over a live hub and its managers, with the window
// system running for their windows: the input is a list of instructions,
// each an opcode chosen among the 18 and its arguments (integers, floats,
// texts or absent ones), run as the script machine runs them: again each
// frame while the handler answers "again", at most 30 frames an instruction,
// with the hub's, the scene's and the windows' frames between.
//
// Instruction: u8 opcode index (mod 18), u8 argument count (mod 12), then per
// argument u8 kind (0 integer, 1 float, 2 text, 3 absent) and its value:
// 4 bytes, or for a text a u8 length and that many bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AdvOpcodeCall.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/Wnd.h"
#include "support/WindowMemory.h"

namespace {

constexpr std::uint32_t kOpcodes[] = {3001, 3002, 3003, 3005, 3006, 3010, 3020, 3030, 3031,
                                      3034, 3040, 3045, 3050, 3100, 3105, 3150, 3160, 3171};
constexpr int kFramesPerInstruction = 30;
constexpr int kInstructionLimit = 64;

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t word()
    {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return w;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void frame()
{
    TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
    wndSendFrameMessage();
    wndUpdateAll(60.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        GameMemory::init();
        TaskRoots::init();
        VxPad_Init(2);
        static testsupport::WindowMemory windows(1 << 20);
        if (windows.create())
            windows.startWindowSystem();
        advInit();
        return true;
    }();
    (void)ready;
    // A scene whose input is open, its task kept from ending it (it has no script).
    ADV_PART* part = advPartCreate();
    if (part == nullptr)
        return 0;
    TaskRoots::manager->deactivateTask(part->task);
    part->state = kAdvPartInteractive;
    AdvResource(nullptr);

    advtest::AdvOpcodeCall call;
    Reader in(data, size);
    for (int n = 0; n < kInstructionLimit && in.more(); ++n) {
        const std::uint32_t opcode = kOpcodes[in.byte() % 18];
        const int count = in.byte() % 12;
        std::vector<advtest::AdvArg> args;
        for (int i = 0; i < count; ++i) {
            switch (in.byte() % 4) {
            case 0:
                args.emplace_back(static_cast<std::int32_t>(in.word()));
                break;
            case 1: {
                const std::uint32_t bits = in.word();
                float f = 0;
                std::memcpy(&f, &bits, 4);
                args.emplace_back(f);
                break;
            }
            case 2: {
                std::string text;
                for (int length = in.byte(); length > 0; --length)
                    text.push_back(static_cast<char>(in.byte()));
                args.emplace_back(text);
                break;
            }
            default:
                args.emplace_back(advtest::NoArg{});
                break;
            }
        }
        call.instruction(args);
        for (int f = 0; f < kFramesPerInstruction && call.call(opcode) != 1; ++f) {
            frame();
            if (ADV_PART* scene = advGetPart())
                scene->Input();
        }
    }
    // The scene and its hub end, as the scene's own end would.
    if (ADV_PART* scene = advGetPart())
        TaskRoots::manager->killTask(scene->task);
    advCloseResource();
    frame();
    return 0;
}
