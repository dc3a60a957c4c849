/*
 * Finds exports and resource entries in STCM2 script images and interprets their instructions.
 * stcm2SetThreadLabel or stcm2SetThreadEntry points a thread at code; stcm2Execute then fetches an
 * instruction, decodes its operands into the current frame, and performs a call, arithmetic or a
 * registered handler until the thread yields or ends. Handlers reach operands through the
 * stcm2GetArg functions and steer the loop with result bits and stcm2Jump. Arguments are raw
 * pointers into the image, locals, registers or frames, so offsets are range-checked while
 * decoding. The request flags and the resource object map are shared by all threads and images.
 */
#include "SystemLayer/highend/mgs/Stcm2.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"

static_assert(std::endian::native == std::endian::little,
              "script images are little-endian and read in place");

namespace {

// stcm2Execute tests this after a handler returns and then ends that thread. It stays set until
// stcm2SetAbortRequest clears it, so other threads that run a handler meanwhile end too.
bool abortRequested = false;
// Just stored and read back here; the loop in stcm2Execute does not test it.
bool suspendRequested = false;

// Objects bound to resource entries, keyed by the entry's address.
std::unordered_map<const std::uint8_t*, void*>& resourceObjects()
{
    static std::unordered_map<const std::uint8_t*, void*> objects;
    return objects;
}

// Its address stands in for an entry with no object, so the argument itself is present while the
// object read through it is null.
void* const unboundResource = nullptr;

std::uint32_t load32(const std::uint8_t* p)
{
    return bytes::load_le32(p);
}

bool inRange(std::size_t size, std::uint64_t offset, std::uint64_t length)
{
    // Subtracting after the first test avoids a wrapping sum. For size 100, offset 96 with length
    // 4 passes and offset 97 fails.
    return offset <= size && length <= size - offset;
}

bool validHeader(const std::uint8_t* image, std::size_t size)
{
    return image != nullptr && size >= kStcm2HeaderSize && std::memcmp(image, "STCM2", 5) == 0;
}

// The export entry n, checked to lie inside the image.
const std::uint8_t* exportEntry(const std::uint8_t* image, std::size_t size, std::uint32_t n)
{
    // The product is formed in 64 bits, so a large n cannot wrap it into range. The test covers
    // the table up to and including entry n, not the entries after it.
    std::uint32_t table = load32(image + 32);
    std::uint32_t count = load32(image + 36);
    if (n >= count || !inRange(size, table, (std::uint64_t{n} + 1) * kStcm2ExportSize))
        return nullptr;
    return image + table + std::size_t{n} * kStcm2ExportSize;
}

bool labelEquals(const std::uint8_t* entry, const char* name)
{
    // The label field is 32 bytes including its terminator, so a name of 32 or more characters
    // cannot match. The length test also keeps memcmp inside the field.
    std::size_t length = std::strlen(name);
    const std::uint8_t* label = entry + 4;
    return length < 32 && std::memcmp(label, name, length) == 0 && label[length] == 0;
}

// Where a thread's memory regions end, for pointers handed to handlers.
struct Region {
    const std::uint8_t* begin;
    const std::uint8_t* end;
};

bool contains(const Region& r, const void* p)
{
    // Compared as integers because p may belong to another object, where ordering raw pointers is
    // unspecified.
    auto a = reinterpret_cast<std::uintptr_t>(p);
    return a >= reinterpret_cast<std::uintptr_t>(r.begin) && a < reinterpret_cast<std::uintptr_t>(r.end);
}

std::int32_t readInt(const void* p)
{
    // Copied bytewise because an operand may lie at an unaligned image offset.
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

float readFloat(const void* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

void writeInt(void* p, std::int32_t v)
{
    std::memcpy(p, &v, 4);
}

void writeFloat(void* p, float v)
{
    std::memcpy(p, &v, 4);
}

// An argument read as an integer by its type.
std::int32_t argumentInt(const void* p, int type)
{
    // A missing argument reads as 0.
    if (!p)
        return 0;
    if (type == kStcm2TypeFloat)
        return stcm2Truncate(readFloat(p));
    // Drops the two top bits: 0x80000005 reads as 5.
    if (type == kStcm2TypeFlaggedInt)
        return readInt(p) & 0x3FFFFFFF;
    return readInt(p);
}

// Turns operand words into argument pointers. The top two bits of the first word choose the
// source: 0 is data in the image, 1 an immediate, 2 a local, 3 a special code. As the result is a
// pointer rather than a value, a handler can write back to the operand's storage.
class Decoder {
public:
    Decoder(Stcm2Thread* thread) : t_(thread) {}

    // Sets the frame's argument i from one operand; false for an invalid one.
    bool decode(Stcm2Frame& frame, int i, std::uint32_t w0, std::uint32_t w1, std::uint32_t w2)
    {
        switch (w0 >> 30) {
        case 0: {
            std::int32_t row = 0, column = 0;
            if (!index(w1, &row) || !index(w2, &column))
                return false;
            // The 16-byte record header must be inside the image before its type byte and stride
            // are read.
            if (!inRange(t_->imageSize, w0, 16))
                return false;
            const std::uint8_t* record = t_->image + w0;
            std::int64_t stride = static_cast<std::int32_t>(load32(record + 4));
            // In 64 bits the product of two 32-bit values cannot overflow. Row 2, column 3 and
            // stride 10 give element 32, which lies at w0 + 16 + 128.
            std::int64_t element = std::int64_t{row} + std::int64_t{column} * stride;
            if (element < 0 || !inRange(t_->imageSize, std::uint64_t{w0} + 16 + std::uint64_t(element) * 4, 4))
                return false;
            frame.args[i] = t_->image + w0 + 16 + element * 4;
            frame.types[i] = static_cast<std::int8_t>(record[0]);
            return true;
        }
        case 1:
            // The value needs an address like other arguments, so it is kept in the frame.
            // 0x40000005 gives 5; with 30 bits it cannot be negative.
            frame.immediates[i] = w0 & 0x3FFFFFFFu;
            frame.args[i] = &frame.immediates[i];
            frame.types[i] = kStcm2TypeInt;
            return true;
        case 2: {
            std::int32_t unused = 0, element = 0;
            // The first index word does not affect the result, but a damaged one still refuses the
            // operand.
            if (!index(w1, &unused) || !index(w2, &element))
                return false;
            std::uint32_t* word = localElement(w0 & 0x3FFFFFFFu, element, &frame.types[i]);
            if (!word)
                return false;
            frame.args[i] = word;
            return true;
        }
        default:
            return special(frame, i, w0, w1);
        }
    }

    // An index word evaluated to an integer.
    bool index(std::uint32_t w, std::int32_t* out)
    {
        switch (w >> 30) {
        case 0:
            // Reads the word behind a 16-byte record header as an integer, without looking at the
            // record's type.
            if (!inRange(t_->imageSize, std::uint64_t{w} + 16, 4))
                return false;
            *out = readInt(t_->image + w + 16);
            return true;
        case 1:
            *out = static_cast<std::int32_t>(w & 0x3FFFFFFFu);
            return true;
        case 2: {
            std::int8_t type = 0;
            std::uint32_t* word = localElement(w & 0x3FFFFFFFu, 0, &type);
            if (!word)
                return false;
            *out = type == kStcm2TypeFloat ? stcm2Truncate(readFloat(word)) : readInt(word);
            return true;
        }
        default:
            *out = 0;
            // Codes outside these ranges, or a caller's argument at depth 0, give 0 and still
            // count as valid. In decode, by contrast, such operands are refused.
            if (w >= 0xFFFFFF00u && w <= 0xFFFFFF0Fu) {
                if (t_->depth >= 1) {
                    const Stcm2Frame& caller = t_->frames[t_->depth - 1];
                    int k = static_cast<int>(w - 0xFFFFFF00u);
                    *out = argumentInt(caller.args[k], caller.types[k]);
                }
            } else if (w >= 0xFFFFFF20u && w <= 0xFFFFFF23u) {
                *out = static_cast<std::int32_t>(t_->registers[w - 0xFFFFFF20u]);
            } else if (w >= 0xFFFFFF24u && w <= 0xFFFFFF27u) {
                *out = stcm2Truncate(readFloat(&t_->registers[4 + (w - 0xFFFFFF24u)]));
            }
            return true;
        }
    }

private:
    // Element of local n (1 = the newest), or null when either is out of range.
    std::uint32_t* localElement(std::uint32_t n, std::int32_t element, std::int8_t* type)
    {
        // The local area holds one descriptor per local at its start, with the newest last, so n =
        // 1 reads index localCount - 1. Testing localCount as well keeps that index inside the
        // area.
        if (n < 1 || n > t_->localCount || t_->localCount > kStcm2LocalWords)
            return nullptr;
        // Bits 0-14 are the first word, bits 15-29 the size, and a non-zero top pair means float.
        // 0x00018010 is an integer local of 3 words from word 16, so element 2 is word 18.
        std::uint32_t descriptor = t_->localArea[t_->localCount - n];
        std::uint32_t size = (descriptor >> 15) & 0x7FFFu;
        std::uint32_t first = descriptor & 0x7FFFu;
        if (element < 0 || static_cast<std::uint32_t>(element) >= size ||
            first + static_cast<std::uint32_t>(element) >= kStcm2LocalWords)
            return nullptr;
        *type = (descriptor >> 30) != 0 ? kStcm2TypeFloat : kStcm2TypeInt;
        return &t_->localArea[first + static_cast<std::uint32_t>(element)];
    }

    bool special(Stcm2Frame& frame, int i, std::uint32_t w0, std::uint32_t w1)
    {
        if (w0 >= 0xFFFFFF00u && w0 <= 0xFFFFFF0Fu) {
            if (t_->depth < 1)
                return false;
            const Stcm2Frame& caller = t_->frames[t_->depth - 1];
            int k = static_cast<int>(w0 - 0xFFFFFF00u);
            if (!caller.args[k])
                return false;
            // Passes on the caller's pointer, not a copy, so a write in the callee reaches the
            // caller's operand.
            frame.args[i] = caller.args[k];
            frame.types[i] = caller.types[k];
            return true;
        }
        // The first four registers are typed as integers, the last four as floats.
        if (w0 >= 0xFFFFFF20u && w0 <= 0xFFFFFF27u) {
            std::uint32_t r = w0 - 0xFFFFFF20u;
            frame.args[i] = &t_->registers[r];
            frame.types[i] = r < 4 ? kStcm2TypeInt : kStcm2TypeFloat;
            return true;
        }
        if (w0 == 0xFFFFFF40u || w0 == 0xFFFFFF41u) {
            // Four bytes are guaranteed here. A handler that needs more can ask
            // stcm2GetArgCapacity how far the image goes on.
            if (!inRange(t_->imageSize, w1, 4))
                return false;
            frame.args[i] = t_->image + w1;
            frame.types[i] = w0 == 0xFFFFFF40u ? kStcm2TypeAddress : kStcm2TypeAddress2;
            return true;
        }
        if (w0 == 0xFFFFFF42u) {
            if (!inRange(t_->imageSize, w1, 12))
                return false;
            auto& objects = resourceObjects();
            auto found = objects.find(t_->image + w1);
            // Points at the map's own value. An unordered_map keeps its elements in place when it
            // grows, so the pointer holds until the entry is erased.
            frame.args[i] = found != objects.end() ? &found->second : const_cast<void**>(&unboundResource);
            frame.types[i] = kStcm2TypeResource;
            return true;
        }
        return false;
    }

    Stcm2Thread* t_;
};

// The instruction at the thread's pc, checked: its header and operands lie in
// the image and its length covers them. Null for a damaged instruction.
const std::uint8_t* fetch(const Stcm2Thread* t)
{
    auto pc = reinterpret_cast<std::uintptr_t>(t->pc);
    auto start = reinterpret_cast<std::uintptr_t>(t->image);
    // The fixed header is checked first because the count and length that decide the rest are read
    // from it.
    if (pc < start || !inRange(t->imageSize, pc - start, kStcm2InstructionHeader))
        return nullptr;
    const std::uint8_t* instruction = t->pc;
    std::uint32_t count = load32(instruction + 8);
    std::uint32_t length = load32(instruction + 12);
    // Bounds the writes to the frame's argument arrays and keeps the size computed below from
    // wrapping.
    if (count > kStcm2MaxOperands)
        return nullptr;
    std::uint32_t needed = static_cast<std::uint32_t>(kStcm2InstructionHeader + kStcm2OperandSize * count);
    // A length below the header and operands is refused, so stepping by it cannot stand still on a
    // zero. Anything beyond the operands is not tested; the next fetch checks wherever pc lands.
    if (length < needed || !inRange(t->imageSize, pc - start, needed))
        return nullptr;
    return instruction;
}

bool decodeOperands(Stcm2Thread* t, const std::uint8_t* instruction)
{
    Stcm2Frame& frame = t->frames[t->depth];
    std::uint32_t count = load32(instruction + 8);
    Decoder decoder(t);
    // Clears slots this instruction does not fill, so arguments of an earlier one cannot show
    // through.
    for (std::uint32_t i = 0; i < kStcm2MaxOperands; ++i) {
        frame.args[i] = nullptr;
        frame.types[i] = -1;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* operand = instruction + kStcm2InstructionHeader + i * kStcm2OperandSize;
        if (!decoder.decode(frame, static_cast<int>(i), load32(operand), load32(operand + 4), load32(operand + 8)))
            return false;
    }
    return true;
}

void arithmetic(Stcm2Frame& frame, std::uint32_t opcode)
{
    // The destination is operand 0. The plain form computes d = a op b from three operands, the
    // compound form d = d op b from two: 0x0B becomes 1 and subtracts. Assignment, 0x14, becomes
    // 10, which the plain form cannot reach.
    std::uint32_t op = opcode - kStcm2ArithmeticFirst;
    bool compound = op >= 0x0A;
    void* destination = frame.args[0];
    int type = frame.types[0];
    const void* pa = compound ? destination : frame.args[1];
    const void* pb = compound ? frame.args[1] : frame.args[2];
    int ta = compound ? type : frame.types[1];
    int tb = compound ? frame.types[1] : frame.types[2];
    if (compound)
        op -= 0x0A; // 0A..13 act as 00..09 with d as a; 14 is assignment

    // The destination's type picks the arithmetic, and sources are converted before the operation:
    // 2.7 + 2.7 into an integer is 2 + 2 = 4, not 5.
    if (type == kStcm2TypeInt) {
        auto asInt = [](const void* p, int t) { return t == kStcm2TypeInt ? readInt(p) : stcm2Truncate(readFloat(p)); };
        std::int32_t a = asInt(pa, ta), b = asInt(pb, tb);
        // Sums, differences, products and left shifts use unsigned values, so they wrap where
        // signed overflow would be undefined.
        auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
        std::int32_t r = 0;
        switch (op) {
        case 0: r = static_cast<std::int32_t>(ua + ub); break;
        case 1: r = static_cast<std::int32_t>(ua - ub); break;
        case 2: r = static_cast<std::int32_t>(ua * ub); break;
        // Division by zero gives 0. INT_MIN / -1 does not fit 32 bits and is answered without
        // dividing.
        case 3: r = b == 0 ? 0 : (a == INT_MIN && b == -1) ? INT_MIN : a / b; break;
        // Any value divided by -1 leaves 0, and skipping the operation avoids the overflow of
        // INT_MIN % -1.
        case 4: r = b == 0 || b == -1 ? 0 : a % b; break;
        // The shift count is taken modulo 32, so shifting by 33 shifts by 1.
        case 5: r = static_cast<std::int32_t>(ua << (ub & 31)); break;
        case 6: r = a >> (ub & 31); break;
        case 7: r = a & b; break;
        case 8: r = a ^ b; break;
        case 9: r = a | b; break;
        case 10: r = b; break;
        default: return;
        }
        writeInt(destination, r);
    } else if (type == kStcm2TypeFloat) {
        auto asFloat = [](const void* p, int t) {
            return t == kStcm2TypeFloat ? readFloat(p) : static_cast<float>(readInt(p));
        };
        float a = asFloat(pa, ta), b = asFloat(pb, tb);
        float r;
        switch (op) {
        case 0: r = a + b; break;
        case 1: r = a - b; break;
        case 2: r = a * b; break;
        case 3: r = b == 0.0f ? 0.0f : a / b; break;
        case 10: r = b; break;
        default: return; // remainder, shifts and bit operations store nothing
        }
        writeFloat(destination, r);
    }
}

int endThread(Stcm2Thread* thread, const char* why, const std::uint8_t* instruction)
{
    // Computed before the reset, which clears the image pointer the offset is measured from. The 0
    // returned below is stcm2Execute's result for an ended thread.
    std::uintptr_t offset = instruction && thread->image
                                ? reinterpret_cast<std::uintptr_t>(instruction) - reinterpret_cast<std::uintptr_t>(thread->image)
                                : 0;
    diagPrint("stcm2: thread ended, %s at image offset 0x%zx\n", why, static_cast<std::size_t>(offset));
    stcm2ResetThread(thread);
    return 0;
}

} // namespace

std::int32_t stcm2Truncate(float value)
{
    // The negated form also catches NaN, for which both comparisons are false. -2147483904 is the
    // next float below -2147483648, so the strict test still lets INT_MIN itself through.
    if (!(value > -2147483904.0f && value < 2147483648.0f))
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

bool stcm2IsImage(const std::uint8_t* data, std::size_t size)
{
    // Needs just the five magic bytes, so passing it does not promise a whole header.
    return data != nullptr && size >= 5 && std::memcmp(data, "STCM2", 5) == 0;
}

const std::uint8_t* stcm2FindExport(const std::uint8_t* image, std::size_t size, const char* name)
{
    if (!validHeader(image, size) || !name)
        return nullptr;
    std::uint32_t count = load32(image + 36);
    // The first entry with a matching label wins. An entry outside the image stops the search, so
    // an oversized count cannot lead past the end.
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::uint8_t* entry = exportEntry(image, size, n);
        if (!entry)
            return nullptr;
        if (labelEquals(entry, name)) {
            std::uint32_t code = load32(entry + 36);
            // Gives the instruction itself, where stcm2GetExport gives the address just after the
            // instruction's header.
            return inRange(size, code, kStcm2InstructionHeader) ? image + code : nullptr;
        }
    }
    return nullptr;
}

const std::uint8_t* stcm2GetExport(const std::uint8_t* image, std::size_t size, std::uint32_t n)
{
    if (!validHeader(image, size) || image[5] != 'L')
        return nullptr;
    const std::uint8_t* entry = exportEntry(image, size, n);
    if (!entry)
        return nullptr;
    std::uint32_t code = load32(entry + 36);
    return inRange(size, code, kStcm2InstructionHeader) ? image + code + kStcm2InstructionHeader : nullptr;
}

std::uint8_t* stcm2GetResourceSlot(std::uint8_t* image, std::size_t size, std::uint32_t n)
{
    if (!validHeader(image, size))
        return nullptr;
    std::uint32_t header = load32(image + 44);
    // Offset 0 means the image has no resource table.
    if (header == 0 || !inRange(size, header, 12))
        return nullptr;
    std::uint32_t first = load32(image + header + 4);
    std::uint32_t count = load32(image + header + 8);
    if (n >= count || !inRange(size, first, (std::uint64_t{n} + 1) * kStcm2ResourceEntrySize))
        return nullptr;
    return image + first + std::size_t{n} * kStcm2ResourceEntrySize;
}

bool stcm2SetResourceObject(std::uint8_t* image, std::size_t size, std::uint32_t n, void* object)
{
    std::uint8_t* entry = stcm2GetResourceSlot(image, size, n);
    if (!entry)
        return false;
    // Bindings are keyed by address, and binding again replaces the object. Before the image's
    // memory is reused, stcm2ForgetResourceObjects must run, or another image at that address
    // would inherit them.
    resourceObjects()[entry] = object;
    return true;
}

void* stcm2GetResourceObject(const std::uint8_t* entry)
{
    auto& objects = resourceObjects();
    auto found = objects.find(entry);
    return found != objects.end() ? found->second : nullptr;
}

// Removes the bindings without touching the objects. It also invalidates resource arguments that
// point at the erased map values.
void stcm2ForgetResourceObjects(const std::uint8_t* image, std::size_t size)
{
    auto begin = reinterpret_cast<std::uintptr_t>(image);
    auto& objects = resourceObjects();
    for (auto it = objects.begin(); it != objects.end();) {
        auto at = reinterpret_cast<std::uintptr_t>(it->first);
        if (at >= begin && at - begin < size)
            it = objects.erase(it);
        else
            ++it;
    }
}

int stcm2RegisterOpcode(ScriptOpcodeTable* table, std::uint32_t number, Stcm2OpcodeHandler handler)
{
    // A taken number keeps its first handler; the return value 1 means refused.
    if (!table || number >= kStcm2OpcodeCount || table->handlers[number] != nullptr)
        return 1;
    table->handlers[number] = handler;
    return 0;
}

void stcm2ClearOpcodes(Stcm2Vm* vm)
{
    // Wipes all handlers, so other opcodes have to be registered after this call. Clearing also
    // comes before the core registration because filled slots refuse a new handler.
    std::memset(&vm->opcodes, 0, sizeof vm->opcodes);
    vm->index = 0;
    vm->thread = nullptr;
    vm->running = false;
    vm->instruction = nullptr;
    vm->args = nullptr;
    stcm2RegisterCoreOpcodes(&vm->opcodes);
}

void stcm2ResetThread(Stcm2Thread* thread)
{
    // A null image marks the thread as idle; stcm2Execute tests it on entry and again after a
    // handler returns.
    thread->pc = nullptr;
    thread->image = nullptr;
    thread->imageSize = 0;
    // Frames are cleared whole so no argument can point into a freed image.
    std::memset(thread->frames, 0, sizeof thread->frames);
    thread->depth = 0;
    thread->repeat = 0;
    thread->step = 0;
    std::memset(thread->registers, 0, sizeof thread->registers);
    // The local words keep their old contents, but with a count of 0 the decoder refuses
    // references to them.
    thread->localCount = 0;
    thread->freeWords = kStcm2LocalWords;
}

int stcm2SetThreadLabel(Stcm2Thread* thread, std::uint8_t* image, std::size_t size, const char* name)
{
    if (!validHeader(image, size) || image[5] != 'L')
        return 1;
    // The lookup comes before the reset, so an unknown label leaves the thread running what it
    // had.
    const std::uint8_t* code = stcm2FindExport(image, size, name);
    if (!code)
        return 1;
    if (load32(image + 40) == 1) {
        stcm2ResetThread(thread);
        thread->image = image;
        // Clamped rather than cut to 32 bits, so an image over 4 GiB does not end up with a small
        // size.
        thread->imageSize = static_cast<std::uint32_t>(size < 0xFFFFFFFFu ? size : 0xFFFFFFFFu);
        thread->pc = code;
    }
    return 0;
}

bool stcm2SetThreadEntry(Stcm2Thread* thread, std::uint8_t* image, std::size_t size, const std::uint8_t* address)
{
    if (!validHeader(image, size) || load32(image + 40) != 1)
        return false;
    auto at = reinterpret_cast<std::uintptr_t>(address);
    auto start = reinterpret_cast<std::uintptr_t>(image);
    // Tests that an instruction header fits at the address; fetch checks its contents when the
    // thread runs.
    if (at < start || !inRange(size, at - start, kStcm2InstructionHeader))
        return false;
    stcm2ResetThread(thread);
    thread->image = image;
    thread->imageSize = static_cast<std::uint32_t>(size < 0xFFFFFFFFu ? size : 0xFFFFFFFFu);
    thread->pc = address;
    return true;
}

bool stcm2ThreadIsRunningImage(const Stcm2Thread* thread, const std::uint8_t* image)
{
    return thread->image != nullptr && thread->image == image;
}

void stcm2SetAbortRequest(bool value)
{
    abortRequested = value;
}

bool stcm2IsAbortRequested()
{
    return abortRequested;
}

void stcm2SetSuspendRequest(bool value)
{
    suspendRequested = value;
}

bool stcm2IsSuspendRequested()
{
    return suspendRequested;
}

int stcm2Execute(Stcm2Vm* vm, Stcm2Thread* thread, std::int32_t index)
{
    // The result is -1 for an idle thread, 0 when the thread ended during this call, and 1 when it
    // yielded and can be resumed.
    if (!thread->image)
        return -1;
    vm->index = index;
    vm->thread = thread;
    vm->running = true;

    while (vm->running) {
        const std::uint8_t* instruction = fetch(thread);
        if (!instruction)
            return endThread(thread, "instruction outside the image", thread->pc);
        vm->instruction = instruction;
        // Operands are decoded on the first pass alone. An instruction that yields without
        // advancing finds the same arguments, including values it wrote into immediates, when it
        // is resumed.
        if (thread->repeat == 0 && !decodeOperands(thread, instruction))
            return endThread(thread, "operand outside the image or the thread", instruction);
        Stcm2Frame& frame = thread->frames[thread->depth];
        vm->args = &frame;

        std::uint32_t callFlag = load32(instruction);
        std::uint32_t opcode = load32(instruction + 4);
        // In a call the opcode word is the target's image offset instead of an opcode number.
        if (callFlag != 0) {
            // The call's own operands stay in this frame for the callee.
            if (thread->depth + 1 >= kStcm2FrameCount)
                return endThread(thread, "calls nested deeper than the call stack", instruction);
            if (opcode >= thread->imageSize)
                return endThread(thread, "call target outside the image", instruction);
            // Saves the call's own address, not that of the instruction after it. The frame was
            // taken before depth grows, so this goes into the caller's frame.
            frame.savedPc = instruction;
            thread->depth += 1;
            thread->pc = thread->image + opcode;
        } else if (opcode >= kStcm2ArithmeticFirst && opcode <= kStcm2ArithmeticLast) {
            int needed = opcode - kStcm2ArithmeticFirst >= 0x0A ? 2 : 3;
            if (!stcm2HasArgs(vm, needed))
                return endThread(thread, "arithmetic without its operands", instruction);
            arithmetic(frame, opcode);
            thread->pc = instruction + load32(instruction + 12);
        } else {
            // The number is compared with the table size before it is used as an index.
            Stcm2OpcodeHandler handler = opcode < kStcm2OpcodeCount ? vm->opcodes.handlers[opcode] : nullptr;
            if (!handler) {
                // It would run again at once for ever: end the thread instead.
                diagPrint("stcm2: opcode %u has no handler\n", opcode);
                return endThread(thread, "unknown opcode", instruction);
            }
            int result = handler(vm);
            // Must come before the result bits are used, since a handler that reset its thread has
            // left no image to continue in.
            if (!thread->image)
                return 0; // the handler ended its own thread
            // Ending takes priority over advancing and yielding.
            if ((result & kStcm2End) || abortRequested) {
                stcm2ResetThread(thread);
                return 0;
            }
            // Advancing counts from this instruction and overwrites pc, so a handler that called
            // stcm2Jump must leave this bit out for the jump to hold.
            if (result & kStcm2Advance)
                thread->pc = instruction + load32(instruction + 12);
            if (result & kStcm2Yield)
                vm->running = false;
        }

        // Counts passes over one instruction. Once pc moves, the counter and the handler's step
        // word start again at 0, and the next pass decodes fresh operands.
        thread->repeat += 1;
        if (thread->pc != instruction) {
            thread->repeat = 0;
            thread->step = 0;
        }
    }
    return thread->image ? 1 : 0;
}

void* stcm2GetArg(Stcm2Vm* vm, int n)
{
    if (n < 0 || n >= kStcm2MaxOperands || !vm->args)
        return nullptr;
    return vm->args->args[n];
}

int stcm2GetArgType(Stcm2Vm* vm, int n)
{
    // A missing argument gives -1 here, so callers can tell it from a real type without testing
    // the pointer.
    if (n < 0 || n >= kStcm2MaxOperands || !vm->args || !vm->args->args[n])
        return -1;
    return vm->args->types[n];
}

bool stcm2HasArgs(Stcm2Vm* vm, int count)
{
    for (int n = 0; n < count; ++n)
        if (!stcm2GetArg(vm, n))
            return false;
    return true;
}

std::int32_t stcm2GetArgInt(Stcm2Vm* vm, int n)
{
    return argumentInt(stcm2GetArg(vm, n), stcm2GetArgType(vm, n));
}

float stcm2GetArgFloat(Stcm2Vm* vm, int n)
{
    void* p = stcm2GetArg(vm, n);
    if (!p)
        return 0.0f;
    return stcm2GetArgType(vm, n) == kStcm2TypeFloat ? readFloat(p) : static_cast<float>(readInt(p));
}

// A bound resource argument is read-only: it names the object beside the image.
void stcm2SetArgInt(Stcm2Vm* vm, int n, std::int32_t value)
{
    // Writes to the operand's own storage, be it image data, a local, a register or a caller's
    // argument. Into an immediate the value lasts until the frame is next decoded.
    void* p = stcm2GetArg(vm, n);
    if (p && stcm2GetArgType(vm, n) != kStcm2TypeResource)
        writeInt(p, value);
}

void stcm2SetArgFloat(Stcm2Vm* vm, int n, float value)
{
    void* p = stcm2GetArg(vm, n);
    if (p && stcm2GetArgType(vm, n) != kStcm2TypeResource)
        writeFloat(p, value);
}

void* stcm2GetArgResource(Stcm2Vm* vm, int n)
{
    void* p = stcm2GetArg(vm, n);
    if (!p || stcm2GetArgType(vm, n) != kStcm2TypeResource)
        return nullptr;
    // The argument is the address of a stored object pointer, hence the extra dereference. An
    // unbound entry gives null.
    return *static_cast<void**>(p);
}

std::size_t stcm2GetArgCapacity(Stcm2Vm* vm, const void* pointer)
{
    Stcm2Thread* t = vm->thread;
    if (!t || !pointer)
        return 0;
    // The limit is the end of the whole region, not of one variable: a pointer to a local counts
    // up to the end of the local area. Pointers outside these regions and the frames' immediates
    // give 0.
    const Region regions[] = {
        {t->image, t->image + t->imageSize},
        {reinterpret_cast<const std::uint8_t*>(t->localArea), reinterpret_cast<const std::uint8_t*>(t->localArea + kStcm2LocalWords)},
        {reinterpret_cast<const std::uint8_t*>(t->registers), reinterpret_cast<const std::uint8_t*>(t->registers + kStcm2RegisterCount)},
    };
    for (const Region& r : regions)
        if (t->image && contains(r, pointer))
            return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(r.end) - reinterpret_cast<std::uintptr_t>(pointer));
    // Frames at other depths are searched too, because a callee can be handed a pointer to its
    // caller's immediate.
    for (int f = 0; f < kStcm2FrameCount; ++f) {
        const auto* slots = reinterpret_cast<const std::uint8_t*>(t->frames[f].immediates);
        Region r{slots, slots + sizeof t->frames[f].immediates};
        if (contains(r, pointer))
            return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(r.end) - reinterpret_cast<std::uintptr_t>(pointer));
    }
    return 0;
}

std::uint32_t* stcm2GetStepWord(Stcm2Vm* vm)
{
    // Lets a handler remember its progress across yields. It reads vm->thread directly, so it is
    // meant for use while a thread is set.
    return &vm->thread->step;
}

std::uint32_t stcm2GetDataSize(Stcm2Vm* vm, const void* address)
{
    Stcm2Thread* t = vm->thread;
    if (!t || !t->image || !address)
        return 0;
    auto at = reinterpret_cast<std::uintptr_t>(address);
    auto start = reinterpret_cast<std::uintptr_t>(t->image);
    // The size word sits in the four bytes before the address, so that much must lie between the
    // image's start and the address.
    if (at < start + 4 || at - start > t->imageSize)
        return 0;
    std::uint32_t size = load32(static_cast<const std::uint8_t*>(address) - 4);
    // A size that runs past the image counts as 0: at offset 900 of 1000 bytes, 100 is accepted
    // and 101 is not.
    return size <= t->imageSize - (at - start) ? size : 0;
}

void stcm2Jump(Stcm2Vm* vm, const void* address)
{
    // The address is stored unchecked; fetch tests it on the next pass and ends the thread if it
    // lies outside the image.
    vm->thread->pc = static_cast<const std::uint8_t*>(address);
}
