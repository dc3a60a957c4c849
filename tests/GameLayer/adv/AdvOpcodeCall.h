// Calls the ADV opcode handlers registered on a machine of its own, the way
// the script machine calls them: one instruction at a time with its decoded
// arguments (integers, floats and texts held in an image the handlers may
// read within) and the thread's step word, 0 at a new instruction.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "GameLayer/adv/AdvPart.h"
#include "SystemLayer/highend/mgs/Stcm2.h"

namespace advtest {

// An argument: an integer, a float, a text, a data block (its length in the
// word before it, as the script image holds it), or none (an absent argument).
struct NoArg {};
using DataBlock = std::vector<std::uint8_t>;
using AdvArg = std::variant<std::int32_t, float, std::string, NoArg, DataBlock>;

class AdvOpcodeCall {
public:
    static constexpr std::size_t kImageSize = 4096;

    AdvOpcodeCall() : vm_(std::make_unique<Stcm2Vm>()), image_(kImageSize, 0)
    {
        std::memset(static_cast<void*>(vm_.get()), 0, sizeof(Stcm2Vm));
        advRegisterOpcodes(vm_.get());
        std::memset(static_cast<void*>(&thread_), 0, sizeof thread_);
        std::memset(static_cast<void*>(&frame_), 0, sizeof frame_);
        thread_.image = image_.data();
        thread_.imageSize = static_cast<std::uint32_t>(image_.size());
        vm_->thread = &thread_;
        vm_->args = &frame_;
    }

    Stcm2Vm* vm() { return vm_.get(); }
    bool registered(std::uint32_t opcode) const { return vm_->opcodes.handlers[opcode] != nullptr; }

    // A new instruction with these arguments (step word 0).
    void instruction(const std::vector<AdvArg>& args)
    {
        thread_.step = 0;
        std::fill(image_.begin(), image_.end(), 0);
        std::size_t at = 0;
        for (int n = 0; n < kStcm2MaxOperands; ++n) {
            frame_.args[n] = nullptr;
            frame_.types[n] = -1;
            if (n >= static_cast<int>(args.size()) || std::holds_alternative<NoArg>(args[n]))
                continue;
            std::uint8_t* slot = image_.data() + at;
            if (const auto* i = std::get_if<std::int32_t>(&args[n])) {
                std::memcpy(slot, i, 4);
                frame_.types[n] = kStcm2TypeInt;
                at += 4;
            } else if (const auto* f = std::get_if<float>(&args[n])) {
                std::memcpy(slot, f, 4);
                frame_.types[n] = kStcm2TypeFloat;
                at += 4;
            } else if (const auto* block = std::get_if<DataBlock>(&args[n])) {
                const auto length = static_cast<std::uint32_t>(std::min(block->size(), image_.size() - at - 4));
                std::memcpy(slot, &length, 4);
                if (length > 0)
                    std::memcpy(slot + 4, block->data(), length);
                frame_.types[n] = kStcm2TypeAddress;
                frame_.args[n] = slot + 4;
                at += (length + 4 + 3) & ~std::size_t{3};
                continue;
            } else {
                const std::string& text = std::get<std::string>(args[n]);
                const std::size_t length = std::min(text.size(), image_.size() - at - 1);
                std::memcpy(slot, text.data(), length);
                frame_.types[n] = kStcm2TypeAddress;
                at += (length + 4) & ~std::size_t{3};
            }
            frame_.args[n] = slot;
        }
    }
    // Runs the current instruction once (one frame of it).
    int call(std::uint32_t opcode) { return vm_->opcodes.handlers[opcode](vm_.get()); }
    // A new instruction, run once.
    int run(std::uint32_t opcode, const std::vector<AdvArg>& args)
    {
        instruction(args);
        return call(opcode);
    }
    std::uint32_t step() const { return thread_.step; }
    // Argument n's integer as the handler left it (a result variable).
    std::int32_t intAt(int n) const
    {
        std::int32_t value = 0;
        if (frame_.args[n] != nullptr)
            std::memcpy(&value, frame_.args[n], 4);
        return value;
    }
    std::uint8_t* image() { return image_.data(); }

private:
    std::unique_ptr<Stcm2Vm> vm_;
    Stcm2Thread thread_;
    Stcm2Frame frame_;
    std::vector<std::uint8_t> image_;
};

} // namespace advtest
