// The core opcodes 0 to 118: control flow, waits, locals, text, trigonometry,
// random numbers and a little geometry. Arguments are read and written
// through the decoded argument pointers; every handler first checks that its
// operands exist, and text and point operands are checked to fit in the
// memory they lie in.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/JsMath.h"
#include "SystemLayer/highend/mgs/KvTime.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"

namespace {

// Used by the sine, cosine, tangent and atan2 opcodes in both directions. The direction and
// transform opcodes use kPiShort instead, so exchanging the two constants changes the last digits
// of what scripts receive.
constexpr float kPi = 3.141592f;
constexpr float kPiShort = 3.14159f;

// Reports the problem and gives the result that ends the thread, so a handler can return it
// directly. The point opcodes also use it when an operand exists but three floats do not fit in
// its memory.
int missing(Stcm2Vm*, const char* what)
{
    diagPrint("stcm2: %s without its operands\n", what);
    return kStcm2End;
}

// Argument n is the label to continue at. The result carries no advance bit, because advancing
// would step past the instruction the thread was just pointed at.
int jumpTo(Stcm2Vm* vm, int n)
{
    stcm2Jump(vm, stcm2GetArg(vm, n));
    return 0;
}

// ---- control flow -----------------------------------------------------------------

int opReturn(Stcm2Vm* vm)
{
    Stcm2Thread* t = vm->thread;
    // The outermost frame has no caller to go back to, so a return there ends the thread.
    if (t->depth < 1)
        return kStcm2End;
    t->depth -= 1;
    // The call is saved in the caller's frame, so depth has to be lowered first. Returning from
    // depth 2 reads frames[1].savedPc.
    const std::uint8_t* call = t->frames[t->depth].savedPc;
    // Word 12 of an instruction is its length, so this resumes just behind the call. A call at
    // offset 0x100 with one operand is 16 + 12 = 28 bytes long and continues at 0x11C.
    t->pc = call + bytes::load_le32(call + 12);
    return 0;
}

// Both bits are needed: without the advance bit the thread would meet the same yield again in the
// next frame and make no progress.
int opYield(Stcm2Vm*)
{
    return kStcm2Advance | kStcm2Yield;
}

// Shared by the integer and float tests. With a NaN on either side, relations 0 to 4 are false and
// only relation 5 is true.
template <typename T>
bool compare(T a, std::int32_t relation, T b)
{
    switch (relation) {
    case 0: return a > b;
    case 1: return a < b;
    case 2: return a >= b;
    case 3: return a <= b;
    case 4: return a == b;
    case 5: return a != b;
    default: return false; // an unknown relation is false: the test jumps
    }
}

// The operands are value, relation, value, label. A true test falls through to the next
// instruction and a false one jumps to the label: 5, 0, 3 asks 5 > 3 and goes on, while 2, 0, 3
// jumps.
int opCompareInt(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 4))
        return missing(vm, "integer test");
    if (compare(stcm2GetArgInt(vm, 0), stcm2GetArgInt(vm, 1), stcm2GetArgInt(vm, 2)))
        return kStcm2Advance;
    return jumpTo(vm, 3);
}

int opCompareFloat(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 4))
        return missing(vm, "float test");
    // The relation is read as an integer here too; only the two compared values are floats.
    if (compare(stcm2GetArgFloat(vm, 0), stcm2GetArgInt(vm, 1), stcm2GetArgFloat(vm, 2)))
        return kStcm2Advance;
    return jumpTo(vm, 3);
}

// The operands are label, counter, limit. The test comes after the increment, so with the label at
// the top of a body before this instruction, a counter of 0 and a limit of 3 give 1 (jump), 2
// (jump), 3 (go on): three passes. Such a body runs at least once, even with a limit of 0.
int opLoop(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing(vm, "counted loop");
    // Added as unsigned so that a counter at INT32_MAX wraps to INT32_MIN instead of overflowing a
    // signed integer.
    std::int32_t counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(stcm2GetArgInt(vm, 1)) + 1u);
    stcm2SetArgInt(vm, 1, counter);
    if (counter >= stcm2GetArgInt(vm, 2))
        return kStcm2Advance;
    return jumpTo(vm, 0);
}

int opGoto(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 1))
        return missing(vm, "goto");
    return jumpTo(vm, 0);
}

// ---- waits ----------------------------------------------------------------------------

int waitFrames(Stcm2Vm* vm, std::int32_t frames)
{
    // The step word is 0 when the instruction is first reached and survives its repeats. A wait of
    // 2 yields at steps 0 and 1 and goes on at step 2; a count of 0 or less goes on at once.
    std::uint32_t* step = stcm2GetStepWord(vm);
    if (static_cast<std::int32_t>(*step) >= frames)
        return kStcm2Advance;
    *step += 1;
    // Yielding without the advance bit leaves the pc here, so the same wait is run again in the
    // next frame.
    return kStcm2Yield;
}

int opWaitFrames(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 1))
        return missing(vm, "wait");
    return waitFrames(vm, stcm2GetArgInt(vm, 0));
}

// A wait measured in KV time: progress counts frames scaled by the time step.
int opWaitKvTime(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 1))
        return missing(vm, "KV wait");
    std::int32_t frames = stcm2GetArgInt(vm, 0);
    // An object marked fixedRate ignores the time step and waits in plain frames.
    const JointObject* o = jsGetObject(stcm2GetCurrentIndex(vm));
    if (o && o->fixedRate)
        return waitFrames(vm, frames);
    const KvTimeStep& time = kvGetTimeStep();
    float t = time.current;
    // While time stands still the wait holds and counts nothing. This also keeps t from being a
    // zero divisor in the rescaling below.
    if (t <= 0.0f)
        return kStcm2Yield;
    std::uint32_t* step = stcm2GetStepWord(vm);
    // Progress is a frame count, so a changed time step would alter the time it represents.
    // Rescaling keeps count times step equal: 10 frames at 1.0 become 20 at 0.5, both worth 10.
    // The fraction is dropped, and nothing is rescaled during catch-up.
    if ((time.flags & kKvTimeChanged) && !stcm2IsCatchUp())
        *step = static_cast<std::uint32_t>(stcm2Truncate(static_cast<float>(static_cast<std::int32_t>(*step)) * time.previous / t));
    // With a wait of 30 and a time step of 0.5 this is reached at step 60; with 2.0, at step 15.
    if (static_cast<float>(static_cast<std::int32_t>(*step)) * t >= static_cast<float>(frames))
        return kStcm2Advance;
    *step += 1;
    return kStcm2Yield;
}

// ---- locals ---------------------------------------------------------------------------

int opAllocLocal(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 2))
        return missing(vm, "local allocation");
    Stcm2Thread* t = vm->thread;
    std::uint32_t type = static_cast<std::uint32_t>(stcm2GetArgInt(vm, 0));
    // Held in 64 bits so that the space check below cannot wrap. That check leaves at least one
    // word between descriptors and storage: with no locals and 256 free words, a size of 254
    // passes (1 >= 2 is false) and 255 is refused.
    std::int64_t size = stcm2GetArgInt(vm, 1);
    // A local that does not fit (or has an impossible size) is refused; the
    // script goes on.
    if (size < 0 || size > 0x7FFF || std::int64_t{t->localCount} + 1 >= std::int64_t{t->freeWords} - size)
        return kStcm2Advance;
    std::uint32_t n = static_cast<std::uint32_t>(size);
    // Storage is taken downwards from the top of the area, while descriptors grow upwards from
    // index 0.
    std::uint32_t first = t->freeWords - n;
    // The descriptor holds the type in bits 30-31, the word count in bits 15-29 and the first
    // word's index in bits 0-14. Type 1 with 4 words at index 252 gives 0x400200FC. Only the low
    // two bits of the type survive the shift.
    t->localArea[t->localCount] = (type << 30) | (n << 15) | first;
    // The words may still hold values of a freed local, since freeing does not clear them.
    std::memset(&t->localArea[first], 0, n * sizeof(std::uint32_t));
    t->localCount += 1;
    t->freeWords -= n;
    return kStcm2Advance;
}

int opFreeLocal(Stcm2Vm* vm)
{
    Stcm2Thread* t = vm->thread;
    // Freeing with no locals left is ignored and the script goes on.
    if (t->localCount == 0)
        return kStcm2Advance;
    std::uint32_t descriptor = t->localArea[t->localCount - 1];
    // Locals are released last in, first out, so adding the newest descriptor's word count
    // restores the earlier boundary: a count of 4 moves freeWords from 252 back to 256.
    t->freeWords += (descriptor >> 15) & 0x7FFFu;
    t->localCount -= 1;
    return kStcm2Advance;
}

int opNothing(Stcm2Vm*)
{
    return kStcm2Advance;
}

// ---- text -----------------------------------------------------------------------------

// A terminated text at argument n: its length, or -1 when it is not terminated
// inside the memory it lies in.
std::int64_t textLength(Stcm2Vm* vm, int n, std::size_t* capacity)
{
    const char* text = static_cast<const char*>(stcm2GetArg(vm, n));
    *capacity = stcm2GetArgCapacity(vm, text);
    // The search stops at the end of the memory. A result equal to the capacity means no
    // terminator was found; this includes a capacity of 0, so a pointer outside the known memory
    // gives -1 and not an empty text.
    std::size_t length = strnlen(text, *capacity);
    return length < *capacity ? static_cast<std::int64_t>(length) : -1;
}

// Appends bytes to the text at argument 0; false (thread ends) when the text
// is not terminated or the result would not fit.
bool appendText(Stcm2Vm* vm, const char* add, std::size_t addLength, bool replace)
{
    char* text = static_cast<char*>(stcm2GetArg(vm, 0));
    std::size_t capacity = stcm2GetArgCapacity(vm, text);
    std::size_t at = 0;
    // A replacing copy does not look at the old contents, so its destination need not hold a
    // terminated text yet.
    if (!replace) {
        std::int64_t length = textLength(vm, 0, &capacity);
        if (length < 0)
            return false;
        at = static_cast<std::size_t>(length);
    }
    // The extra byte is the terminator. With a capacity of 16 and 10 characters present, 5 more
    // fit exactly and 6 are refused. The subtraction cannot wrap, because the length found is
    // below the capacity.
    if (addLength + 1 > capacity - at)
        return false;
    // Source and destination may overlap, for example when a text is appended to itself. The
    // length was measured beforehand, so overwriting the old terminator does no harm.
    std::memmove(text + at, add, addLength);
    text[at + addLength] = '\0';
    return true;
}

int copyOrAppend(Stcm2Vm* vm, bool replace)
{
    if (!stcm2HasArgs(vm, 2))
        return missing(vm, "text");
    std::size_t capacity = 0;
    std::int64_t length = textLength(vm, 1, &capacity);
    // The source length is checked before anything is written, so a failure leaves the destination
    // as it was.
    if (length < 0 || !appendText(vm, static_cast<const char*>(stcm2GetArg(vm, 1)), static_cast<std::size_t>(length), replace)) {
        diagPrint("stcm2: text does not fit its memory\n");
        return kStcm2End;
    }
    return kStcm2Advance;
}

int opCopyText(Stcm2Vm* vm)
{
    return copyOrAppend(vm, true);
}

int opAppendText(Stcm2Vm* vm)
{
    return copyOrAppend(vm, false);
}

int opAppendNumber(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing(vm, "number text");
    std::int32_t mode = stcm2GetArgInt(vm, 1);
    std::int32_t value = stcm2GetArgInt(vm, 2);
    // The longest number, -2147483648, takes 11 characters and a terminator. In full-width form it
    // takes 22 bytes, well within the other buffer.
    char digits[16];
    char text[72];
    std::size_t length = 0;
    if (mode == 0) {
        length = static_cast<std::size_t>(std::snprintf(text, sizeof text, "%d", value));
    } else if (mode == 1) {
        length = static_cast<std::size_t>(std::snprintf(text, sizeof text, "%4d", value));
    } else if (mode == 2) {
        // Full-width Shift-JIS digits and minus sign; other characters dropped.
        std::snprintf(digits, sizeof digits, "%d", value);
        for (std::size_t i = 0; digits[i] != '\0' && i < 32; ++i) {
            if (digits[i] >= '0' && digits[i] <= '9') {
                // Each digit becomes two bytes: 7 is 0x82 0x56, and -7 is 0x81 0x7C 0x82 0x56. No
                // terminator is added here, since appendText works from the length and writes its
                // own.
                text[length++] = static_cast<char>(0x82);
                text[length++] = static_cast<char>(0x4F + (digits[i] - '0'));
            } else if (digits[i] == '-') {
                text[length++] = static_cast<char>(0x81);
                text[length++] = static_cast<char>(0x7C);
            }
        }
    } else {
        // An unknown mode appends nothing and lets the script go on.
        return kStcm2Advance;
    }
    if (!appendText(vm, text, length, false)) {
        diagPrint("stcm2: text does not fit its memory\n");
        return kStcm2End;
    }
    return kStcm2Advance;
}

// ---- trigonometry ----------------------------------------------------------------------

float radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

// The trigonometry opcodes take degrees and write their result to argument 0.
int opSin(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 2))
        return missing(vm, "sin");
    stcm2SetArgFloat(vm, 0, std::sin(radians(stcm2GetArgFloat(vm, 1))));
    return kStcm2Advance;
}

int opCos(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 2))
        return missing(vm, "cos");
    stcm2SetArgFloat(vm, 0, std::cos(radians(stcm2GetArgFloat(vm, 1))));
    return kStcm2Advance;
}

// Because kPi is a little below the true value, 90 degrees gives a very large positive number, not
// an infinity.
int opTan(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 2))
        return missing(vm, "tan");
    stcm2SetArgFloat(vm, 0, std::tan(radians(stcm2GetArgFloat(vm, 1))));
    return kStcm2Advance;
}

int opAtan2(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing(vm, "atan2");
    // Scaling both inputs by the same factor does not change their ratio, so they act as plain y
    // and x: 1 and 1 give about 45 degrees.
    float angle = std::atan2(radians(stcm2GetArgFloat(vm, 1)), radians(stcm2GetArgFloat(vm, 2)));
    stcm2SetArgFloat(vm, 0, angle * 180.0f / kPi);
    return kStcm2Advance;
}

// ---- random numbers ---------------------------------------------------------------------

std::int32_t randomBetween(std::int32_t a, std::int32_t b)
{
    // The bounds may come in either order, and both can be returned.
    std::int32_t low = a < b ? a : b;
    std::int32_t high = a < b ? b : a;
    // Counted in unsigned arithmetic, as the distance may exceed a signed integer. The full
    // integer range wraps to 0, which is tested before the remainder is taken. For 3 and 7 the
    // span is 5, and a draw of 12 gives 3 + 12 % 5 = 5.
    std::uint32_t span = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u;
    std::uint32_t r = static_cast<std::uint32_t>(jsmath::random15());
    std::uint32_t offset = span == 0 ? r : r % span;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) + offset);
}

float randomFloatBetween(float a, float b)
{
    // The fraction moves in steps of 0.0001 and stays below 1. A draw of 2500 between 10 and 20
    // gives 12.5.
    float c = static_cast<float>(jsmath::random15() % 10000) / 10000.0f;
    return (b - a) * c + a;
}

int opRandomModulo(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 2))
        return missing(vm, "random");
    std::uint32_t n = static_cast<std::uint32_t>(stcm2GetArgInt(vm, 1));
    std::uint32_t r1 = static_cast<std::uint32_t>(jsmath::random15());
    std::uint32_t r2 = static_cast<std::uint32_t>(jsmath::random15());
    // A modulus of 0 gives 0 instead of dividing by zero, though both numbers are still drawn.
    // With draws 10 and 5 and n = 4 the result is (10 + 2) % 4 = 0.
    stcm2SetArgInt(vm, 0, n == 0 ? 0 : static_cast<std::int32_t>((r1 + r2 % 3) % n));
    return kStcm2Advance;
}

int opRandomInt(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing(vm, "random");
    stcm2SetArgInt(vm, 0, randomBetween(stcm2GetArgInt(vm, 1), stcm2GetArgInt(vm, 2)));
    return kStcm2Advance;
}

int opRandomFloat(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing(vm, "random");
    stcm2SetArgFloat(vm, 0, randomFloatBetween(stcm2GetArgFloat(vm, 1), stcm2GetArgFloat(vm, 2)));
    return kStcm2Advance;
}

int opAddRandomInt(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing(vm, "random");
    // Argument 0 is both input and result. The sum is unsigned so that it wraps instead of
    // overflowing.
    std::uint32_t sum = static_cast<std::uint32_t>(stcm2GetArgInt(vm, 0)) +
                        static_cast<std::uint32_t>(randomBetween(stcm2GetArgInt(vm, 1), stcm2GetArgInt(vm, 2)));
    stcm2SetArgInt(vm, 0, static_cast<std::int32_t>(sum));
    return kStcm2Advance;
}

int opAddRandomFloat(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return missing(vm, "random");
    float value = stcm2GetArgFloat(vm, 0) + randomFloatBetween(stcm2GetArgFloat(vm, 1), stcm2GetArgFloat(vm, 2));
    stcm2SetArgFloat(vm, 0, value);
    return kStcm2Advance;
}

// ---- geometry --------------------------------------------------------------------------

int opDistance2D(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 5))
        return missing(vm, "distance");
    // Arguments 1 and 2 are one point, 3 and 4 the other: (0, 0) and (3, 4) give 5.
    float dx = stcm2GetArgFloat(vm, 1) - stcm2GetArgFloat(vm, 3);
    float dy = stcm2GetArgFloat(vm, 2) - stcm2GetArgFloat(vm, 4);
    stcm2SetArgFloat(vm, 0, std::sqrt(dx * dx + dy * dy));
    return kStcm2Advance;
}

int opDistance3D(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 7))
        return missing(vm, "distance");
    float dx = stcm2GetArgFloat(vm, 1) - stcm2GetArgFloat(vm, 4);
    float dy = stcm2GetArgFloat(vm, 2) - stcm2GetArgFloat(vm, 5);
    float dz = stcm2GetArgFloat(vm, 3) - stcm2GetArgFloat(vm, 6);
    stcm2SetArgFloat(vm, 0, std::sqrt(dx * dx + dy * dy + dz * dz));
    return kStcm2Advance;
}

// Three floats at argument n, which must lie wholly in its memory.
bool point(Stcm2Vm* vm, int n, float* out)
{
    void* p = stcm2GetArg(vm, n);
    // A capacity below 12 bytes, including the 0 given for a pointer outside the known memory, is
    // refused before any byte is copied.
    if (stcm2GetArgCapacity(vm, p) < 3 * sizeof(float))
        return false;
    std::memcpy(out, p, 3 * sizeof(float));
    return true;
}

bool storePoint(Stcm2Vm* vm, int n, const float* value)
{
    void* p = stcm2GetArg(vm, n);
    if (stcm2GetArgCapacity(vm, p) < 3 * sizeof(float))
        return false;
    std::memcpy(p, value, 3 * sizeof(float));
    return true;
}

int opDirection(Stcm2Vm* vm)
{
    float to[3], from[3], angles[3];
    if (!stcm2HasArgs(vm, 3) || !point(vm, 0, to) || !point(vm, 1, from))
        return missing(vm, "direction");
    // Both points were copied out first, so the result may share memory with an input.
    jsmath::direction(to, from, angles);
    for (float& a : angles)
        a = a * 180.0f / kPiShort;
    // A result that does not fit ends the thread with nothing written.
    if (!storePoint(vm, 2, angles))
        return missing(vm, "direction");
    return kStcm2Advance;
}

int opTransformPoint(Stcm2Vm* vm)
{
    float translation[3], rotation[3], p[3], out[3];
    if (!stcm2HasArgs(vm, 4) || !point(vm, 0, translation) || !point(vm, 1, rotation) || !point(vm, 2, p))
        return missing(vm, "transform");
    // Only the local copy is turned into radians; the script's own angles stay in degrees.
    for (float& r : rotation)
        r = r * kPiShort / 180.0f;
    const float one[3] = {1, 1, 1};
    float m[16];
    jsmath::trs(m, translation, rotation, one);
    jsmath::transformPoint(m, p, out);
    if (!storePoint(vm, 3, out))
        return missing(vm, "transform");
    return kStcm2Advance;
}

} // namespace

// Registration refuses a slot that is already taken and the results are not looked at here, so the
// table should be cleared first; otherwise an earlier handler stays in place.
void stcm2RegisterCoreOpcodes(ScriptOpcodeTable* table)
{
    stcm2RegisterOpcode(table, 0, opReturn);
    stcm2RegisterOpcode(table, 2, opYield);
    stcm2RegisterOpcode(table, 3, opCompareInt);
    stcm2RegisterOpcode(table, 4, opCompareFloat);
    stcm2RegisterOpcode(table, 5, opLoop);
    stcm2RegisterOpcode(table, 6, opGoto);
    stcm2RegisterOpcode(table, 7, opWaitKvTime);
    stcm2RegisterOpcode(table, 8, opWaitFrames);
    stcm2RegisterOpcode(table, 17, opAllocLocal);
    stcm2RegisterOpcode(table, 18, opFreeLocal);
    // These ten numbers share one handler that reads no operands and simply goes on.
    for (std::uint32_t n = 60; n <= 69; ++n)
        stcm2RegisterOpcode(table, n, opNothing);
    stcm2RegisterOpcode(table, 80, opCopyText);
    stcm2RegisterOpcode(table, 81, opAppendText);
    stcm2RegisterOpcode(table, 82, opAppendNumber);
    stcm2RegisterOpcode(table, 100, opSin);
    stcm2RegisterOpcode(table, 101, opCos);
    stcm2RegisterOpcode(table, 102, opTan);
    stcm2RegisterOpcode(table, 103, opAtan2);
    stcm2RegisterOpcode(table, 110, opRandomModulo);
    stcm2RegisterOpcode(table, 111, opRandomInt);
    stcm2RegisterOpcode(table, 112, opRandomFloat);
    stcm2RegisterOpcode(table, 113, opAddRandomInt);
    stcm2RegisterOpcode(table, 114, opAddRandomFloat);
    stcm2RegisterOpcode(table, 115, opDistance2D);
    stcm2RegisterOpcode(table, 116, opDistance3D);
    stcm2RegisterOpcode(table, 117, opDirection);
    stcm2RegisterOpcode(table, 118, opTransformPoint);
}
