// A small STCM2 assembler for tests, fuzz seeds and benchmarks: code with
// labels, exports, calls and operands by kind, image variables, data blocks
// and resource entries, laid out as the VM reads them.
//
//   Stcm2Assembler a;
//   a.variable("count", kInt, 1, {0});
//   a.exportLabel("main");
//   a.op(0xFFFFFF0A, {Var("count"), Imm(1)});   // count += 1
//   a.op(2);                                     // yield
//   a.op(6, {Label("main")});                    // goto main
//   std::vector<std::uint8_t> image = a.build();
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

// One 32-bit word, or the offset of a label plus an addend.
struct Stcm2Word {
    // The word itself, or the addend when label is set.
    std::uint32_t value = 0;
    std::string label;
};

// w0 tells the kind or holds a variable's offset; w1 and w2 carry indexes, a label's offset or
// zero.
struct Stcm2Operand {
    Stcm2Word w0, w1, w2;
};

// Index words (w1, w2 of variables and locals) are single words of the same kinds.
inline Stcm2Word IndexImm(std::uint32_t v) { return {0x40000000u | (v & 0x3FFFFFFFu), {}}; }
inline Stcm2Word IndexVar(const std::string& name) { return {0, name}; }
inline Stcm2Word IndexLocal(std::uint32_t n) { return {0x80000000u | n, {}}; }
inline Stcm2Word IndexIntReg(std::uint32_t k) { return {0xFFFFFF20u + k, {}}; }
inline Stcm2Word IndexArg(std::uint32_t k) { return {0xFFFFFF00u + k, {}}; }

// The top two bits are the tag 01 and the low 30 hold the value: Imm(5) is 0x40000005, and higher
// bits of v are dropped.
inline Stcm2Operand Imm(std::uint32_t v) { return {{0x40000000u | (v & 0x3FFFFFFFu), {}}, IndexImm(0), IndexImm(0)}; }
// A variable has no tag: w0 becomes its offset in the image, and i and j fill w1 and w2.
inline Stcm2Operand Var(const std::string& name, Stcm2Word i = IndexImm(0), Stcm2Word j = IndexImm(0))
{
    return {{0, name}, i, j};
}
// The element index goes into w2, while w1 stays an immediate 0.
inline Stcm2Operand Local(std::uint32_t n, Stcm2Word element = IndexImm(0))
{
    return {{0x80000000u | n, {}}, IndexImm(0), element};
}
inline Stcm2Operand IntReg(std::uint32_t k) { return {{0xFFFFFF20u + k, {}}, {}, {}}; }
inline Stcm2Operand FloatReg(std::uint32_t k) { return {{0xFFFFFF24u + k, {}}, {}, {}}; }
inline Stcm2Operand Arg(std::uint32_t k) { return {{0xFFFFFF00u + k, {}}, {}, {}}; }
// Here w0 is only a marker, and the label's offset goes into w1.
inline Stcm2Operand Label(const std::string& name) { return {{0xFFFFFF40u, {}}, {0, name}, {}}; }
inline Stcm2Operand Label2(const std::string& name) { return {{0xFFFFFF41u, {}}, {0, name}, {}}; }
// "@resource" is a reserved name: resolve() turns it into the offset of entry n, not of a label.
inline Stcm2Operand Resource(std::uint32_t n) { return {{0xFFFFFF42u, {}}, {n, "@resource"}, {}}; }
inline Stcm2Operand Raw(std::uint32_t w0, std::uint32_t w1 = 0, std::uint32_t w2 = 0) { return {{w0, {}}, {w1, {}}, {w2, {}}}; }

// Keeps code as unresolved words and data as bytes. Names become offsets only in resolve(), so an
// operand may refer to a label defined later. Code, data and exports may be added in any order,
// because layout() derives each section's start from the final sizes.
class Stcm2Assembler {
public:
    static constexpr std::uint8_t kInt = 0, kFloat = 1;

    Stcm2Assembler& ready(std::uint32_t word)
    {
        ready_ = word;
        return *this;
    }
    Stcm2Assembler& byteOrder(char letter)
    {
        order_ = letter;
        return *this;
    }
    // With 0, build() leaves the resource section out and writes 0 as its offset in the header.
    Stcm2Assembler& resources(std::uint32_t count)
    {
        resources_ = count;
        return *this;
    }

    // Marks the current code position.
    Stcm2Assembler& label(const std::string& name)
    {
        // The position counts words, not bytes; resolve() multiplies it by 4.
        define(name, Section::Code, code_.size());
        return *this;
    }
    // Marks the current code position and exports it under the same name.
    Stcm2Assembler& exportLabel(const std::string& name)
    {
        label(name);
        exports_.push_back(name);
        return *this;
    }

    Stcm2Assembler& op(std::uint32_t opcode, const std::vector<Stcm2Operand>& operands = {})
    {
        return instruction(0, {opcode, {}}, operands);
    }
    Stcm2Assembler& call(const std::string& target, const std::vector<Stcm2Operand>& operands = {})
    {
        // The call flag is 1, and the opcode word holds the target's offset instead of a number.
        return instruction(1, {0, target}, operands);
    }
    // An instruction with every field given: tests of damaged code.
    Stcm2Assembler& rawInstruction(std::uint32_t callFlag, std::uint32_t opcode, std::uint32_t count,
                                   std::uint32_t length, const std::vector<Stcm2Operand>& operands = {})
    {
        // count and length are written as given and may disagree with the operands that follow.
        emit(code_, {callFlag, {}});
        emit(code_, {opcode, {}});
        emit(code_, {count, {}});
        emit(code_, {length, {}});
        for (const Stcm2Operand& o : operands) {
            emit(code_, o.w0);
            emit(code_, o.w1);
            emit(code_, o.w2);
        }
        return *this;
    }

    // An image variable: type, row length and its elements (raw 32-bit words).
    Stcm2Assembler& variable(const std::string& name, std::uint8_t type, std::uint32_t stride,
                             const std::vector<std::uint32_t>& elements)
    {
        // The name marks the 16-byte head (type, padding, row length, zeros), so the elements
        // start 16 bytes after it.
        define(name, Section::Data, data_.size());
        ByteWriter w;
        w.u8(type).zeros(3).u32(stride).zeros(8);
        for (std::uint32_t e : elements)
            w.u32(e);
        data_.insert(data_.end(), w.bytes().begin(), w.bytes().end());
        return *this;
    }
    Stcm2Assembler& floatVariable(const std::string& name, std::uint32_t stride, const std::vector<float>& elements)
    {
        std::vector<std::uint32_t> words;
        for (float f : elements) {
            std::uint32_t bits;
            // Copies the bit pattern without converting: 1.0f is stored as 0x3F800000, where a
            // cast would store 1.
            std::memcpy(&bits, &f, 4);
            words.push_back(bits);
        }
        return variable(name, kFloat, stride, words);
    }
    // A data block preceded by its length; the label names the first byte.
    Stcm2Assembler& block(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        ByteWriter w;
        w.u32(static_cast<std::uint32_t>(bytes.size()));
        data_.insert(data_.end(), w.bytes().begin(), w.bytes().end());
        // Defined after the length is appended, so that the length sits in the 4 bytes before the
        // label.
        define(name, Section::Data, data_.size());
        data_.insert(data_.end(), bytes.begin(), bytes.end());
        // Keeps whatever comes next on a 4-byte boundary: a block of 5 bytes gets 3 of padding,
        // which its length does not count.
        while (data_.size() % 4 != 0)
            data_.push_back(0);
        return *this;
    }
    Stcm2Assembler& textBlock(const std::string& name, const std::string& text, std::size_t capacity)
    {
        std::vector<std::uint8_t> bytes(capacity, 0);
        // Longer text is cut at capacity; shorter text leaves zeros behind it.
        std::memcpy(bytes.data(), text.data(), text.size() < capacity ? text.size() : capacity);
        return block(name, bytes);
    }

    // Offsets of labels in the built image.
    std::uint32_t offsetOf(const std::string& name) const { return resolve({0, name}); }

    std::vector<std::uint8_t> build() const
    {
        layout();
        ByteWriter out;
        // 5 + 1 + 26 bytes make 32, and the four words after them bring the header to 48, the
        // exportsBase_ that layout() assumes.
        out.raw("STCM2", 5).u8(static_cast<std::uint8_t>(order_)).zeros(26);
        out.u32(exportsBase_);
        out.u32(static_cast<std::uint32_t>(exports_.size()));
        out.u32(ready_);
        out.u32(resources_ ? resourceBase_ : 0);
        for (const std::string& name : exports_) {
            // Each export takes 4 + 32 + 4 = 40 bytes, the size layout() multiplies by.
            out.u32(0).text(name, 32);
            out.u32(offsetOf(name));
        }
        for (const Stcm2Word& w : code_)
            out.u32(resolve(w));
        out.raw(data_);
        if (resources_) {
            // A 12-byte head whose second word points just past itself, to the 32-byte entries;
            // resolve() uses the same 12 and 32.
            out.u32(0).u32(resourceBase_ + 12).u32(resources_);
            out.zeros(32 * std::size_t{resources_});
        }
        return out.bytes();
    }

private:
    enum class Section { Code, Data };
    struct Place {
        Section section;
        std::size_t offset; // words for code, bytes for data
    };

    Stcm2Assembler& instruction(std::uint32_t callFlag, Stcm2Word opcode, const std::vector<Stcm2Operand>& operands)
    {
        emit(code_, {callFlag, {}});
        emit(code_, opcode);
        emit(code_, {static_cast<std::uint32_t>(operands.size()), {}});
        // The length covers the four head words and 12 bytes per operand: two operands give 40.
        emit(code_, {static_cast<std::uint32_t>(16 + 12 * operands.size()), {}});
        for (const Stcm2Operand& o : operands) {
            emit(code_, o.w0);
            emit(code_, o.w1);
            emit(code_, o.w2);
        }
        return *this;
    }
    static void emit(std::vector<Stcm2Word>& code, Stcm2Word w) { code.push_back(std::move(w)); }
    void define(const std::string& name, Section section, std::size_t offset)
    {
        // emplace leaves an existing entry alone and reports false, so a duplicate throws and the
        // first definition stands. Code and data names share this one map.
        if (!places_.emplace(name, Place{section, offset}).second)
            throw std::logic_error("label defined twice: " + name);
    }
    void layout() const
    {
        // With one export and three code words, code starts at 88 and data at 100.
        exportsBase_ = 48;
        codeBase_ = exportsBase_ + static_cast<std::uint32_t>(40 * exports_.size());
        dataBase_ = codeBase_ + static_cast<std::uint32_t>(4 * code_.size());
        resourceBase_ = dataBase_ + static_cast<std::uint32_t>(data_.size());
    }
    std::uint32_t resolve(const Stcm2Word& w) const
    {
        // Recomputed on each call because offsetOf() may come before build(). An offset fetched
        // early goes stale once more exports, or code ahead of a data label, are added.
        layout();
        if (w.label.empty())
            return w.value;
        // Tested before the map, so a label defined under this name could never be reached.
        if (w.label == "@resource")
            return resourceBase_ + 12 + 32 * w.value;
        auto found = places_.find(w.label);
        if (found == places_.end())
            throw std::logic_error("unknown label: " + w.label);
        const Place& p = found->second;
        std::uint32_t base = p.section == Section::Code ? codeBase_ + static_cast<std::uint32_t>(4 * p.offset)
                                                        : dataBase_ + static_cast<std::uint32_t>(p.offset);
        // For a label the value is an addend in bytes, 0 in the operands that Var and Label make.
        return base + w.value;
    }

    std::vector<Stcm2Word> code_;
    std::vector<std::uint8_t> data_;
    std::vector<std::string> exports_;
    std::map<std::string, Place> places_;
    std::uint32_t ready_ = 1;
    std::uint32_t resources_ = 0;
    char order_ = 'L';
    // Mutable so that the const build() and offsetOf() can refresh them through layout().
    mutable std::uint32_t exportsBase_ = 0, codeBase_ = 0, dataBase_ = 0, resourceBase_ = 0;
};

} // namespace testsupport
