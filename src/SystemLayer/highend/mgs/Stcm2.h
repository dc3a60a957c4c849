// The STCM2 script image and the virtual machine that runs its threads.
//
// Image (little-endian; offsets from the image start):
//   0 "STCM2"  5 byte order 'L'  6..31 unused  32 export table offset
//   36 export count  40 ready word (threads start only when it is 1)
//   44 resource table header offset (0: none)
//   export entry (40 bytes): 0 unused  4 label[32]  36 code offset
//   resource table header: 0 unused  4 first entry offset  8 entry count
//   resource entry (32 bytes): 8 the bound object (kept beside the image here)
//   image variable: 0 type byte  4 row length  16 the 4-byte elements
//
// Instruction (at a 4-byte aligned offset):
//   0 call flag  4 opcode, or for a call the target offset  8 operand count
//   (0-16)  12 length in bytes  16 operands, three 32-bit words each
//
// Operands and their kinds (top two bits of the first word) are decoded once
// when an instruction starts and kept while it repeats across frames. Every
// offset, index, local number and jump is checked against the image and the
// thread: a thread whose script leaves them ends instead of reading or
// writing outside its memory, and the reason goes to the diagnostic output.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kStcm2OpcodeCount = 4096;
constexpr int kStcm2MaxOperands = 16;
constexpr int kStcm2FrameCount = 8;
constexpr int kStcm2RegisterCount = 8;
constexpr int kStcm2LocalWords = 256;
constexpr std::size_t kStcm2HeaderSize = 48;
constexpr std::size_t kStcm2ExportSize = 40;
constexpr std::size_t kStcm2ResourceEntrySize = 32;
constexpr std::size_t kStcm2InstructionHeader = 16;
constexpr std::size_t kStcm2OperandSize = 12;

// Handler result bits.
enum : int {
    kStcm2Advance = 1, // go on with the next instruction
    kStcm2Yield = 2,   // stop running this thread for this frame
    kStcm2End = 4,     // end the thread
};

// Types of decoded arguments.
enum : std::int8_t {
    kStcm2TypeInt = 0,
    kStcm2TypeFloat = 1,
    kStcm2TypeAddress = 2,
    kStcm2TypeAddress2 = 3,
    kStcm2TypeFlaggedInt = 5, // top two bits are flags
    kStcm2TypeResource = 6,   // a bound resource: read with stcm2GetArgResource
};

// The arithmetic instructions 0xFFFFFF00 to 0xFFFFFF14 run inside the VM.
constexpr std::uint32_t kStcm2ArithmeticFirst = 0xFFFFFF00u;
constexpr std::uint32_t kStcm2ArithmeticLast = 0xFFFFFF14u;

struct Stcm2Vm;
using Stcm2OpcodeHandler = int (*)(Stcm2Vm* vm);

struct ScriptOpcodeTable {
    Stcm2OpcodeHandler handlers[kStcm2OpcodeCount];
};

struct Stcm2Frame {
    void* args[kStcm2MaxOperands];
    std::int8_t types[kStcm2MaxOperands];
    std::uint32_t immediates[kStcm2MaxOperands]; // private copies of immediate operands
    const std::uint8_t* savedPc;                 // the call that entered the next frame
};

struct Stcm2Thread {
    const std::uint8_t* pc; // current instruction, null when the thread is empty
    std::uint8_t* image;    // null when empty
    Stcm2Frame frames[kStcm2FrameCount];
    std::int32_t depth; // 0 = outermost frame
    std::uint32_t registers[kStcm2RegisterCount]; // 0-3 integers, 4-7 floats (bits)
    std::uint32_t repeat; // runs of the current instruction in a row, 0 on the first
    std::uint32_t step;   // handler progress across frames; 0 whenever the pc moves
    std::uint32_t localArea[kStcm2LocalWords]; // descriptors from the bottom, storage from the top
    std::uint32_t localCount;
    std::uint32_t freeWords;
    std::uint32_t imageSize; // bounds every operand, jump and call
};

struct Stcm2DrawEntry {
    std::int32_t object;
    std::int32_t runOrder;
};

// The thread management of the script system (Stcm2System.h).
struct Stcm2SystemState {
    Stcm2Thread* threads;     // N
    std::int32_t* runOrders;  // N, each 0 to L - 1
    std::uint32_t spare[4];   // cleared at every reset
    std::uint32_t popPosition;
    std::uint32_t pushPosition;
    std::int32_t* freeQueue;  // N entries; entry 0 is never handed out
    std::uint32_t threadCount;   // N
    std::uint32_t runOrderCount; // L
    std::int32_t* heads;         // L: this frame's chain of objects per run order
    std::int32_t* nextLinks;     // N
    Stcm2DrawEntry* drawLists[6]; // draw layers 1 to 6, N entries each
    std::int32_t drawCounts[7];   // draw layers 0 to 6
    bool catchUp;
};

struct Stcm2Vm {
    ScriptOpcodeTable opcodes;
    std::int32_t index;               // object number of the running thread
    Stcm2Thread* thread;              // the running thread
    bool running;                     // cleared to yield
    const std::uint8_t* instruction;  // the instruction being executed
    Stcm2Frame* args;                 // its decoded arguments
    Stcm2SystemState system;          // threads, run orders and draw lists
};

// --- the image -----------------------------------------------------------
bool stcm2IsImage(const std::uint8_t* data, std::size_t size);
// Address of the export's first instruction; null when the magic is wrong,
// no export has that name (the first match wins) or the entry is damaged.
const std::uint8_t* stcm2FindExport(const std::uint8_t* image, std::size_t size, const char* name);
// For export n, the address 16 bytes past its first instruction (its operand
// area); null for a wrong magic or byte order mark or n out of range.
const std::uint8_t* stcm2GetExport(const std::uint8_t* image, std::size_t size, std::uint32_t n);
// Resource entry n (32 bytes); null without a resource table or n out of range.
std::uint8_t* stcm2GetResourceSlot(std::uint8_t* image, std::size_t size, std::uint32_t n);
// Binds an object to resource entry n: scripts then receive it as a type 6
// argument. Addresses do not fit in the entry's 32-bit field on this machine,
// so the object is kept beside the image. False when the entry does not exist.
bool stcm2SetResourceObject(std::uint8_t* image, std::size_t size, std::uint32_t n, void* object);
// The object bound to the entry at this address, or null.
void* stcm2GetResourceObject(const std::uint8_t* entry);
// Forgets every object bound to entries of the image (before it is freed).
void stcm2ForgetResourceObjects(const std::uint8_t* image, std::size_t size);

// --- opcodes ----------------------------------------------------------------
// Stores the handler; 1 (and nothing changes) when number is above 4095 or
// the slot already has a handler, else 0.
int stcm2RegisterOpcode(ScriptOpcodeTable* table, std::uint32_t number, Stcm2OpcodeHandler handler);
// Clears the table and the running state, then registers the core opcodes.
void stcm2ClearOpcodes(Stcm2Vm* vm);
void stcm2RegisterCoreOpcodes(ScriptOpcodeTable* table);

// --- threads ----------------------------------------------------------------
// Runs the thread until it yields or ends: -1 when it has no image, 0 when it
// ended, 1 when it yielded and is alive.
int stcm2Execute(Stcm2Vm* vm, Stcm2Thread* thread, std::int32_t index);
void stcm2ResetThread(Stcm2Thread* thread);
// 1 when the byte order mark is not 'L' or the label is not exported; else 0,
// and when the ready word is 1 the thread is reset and set to the label.
int stcm2SetThreadLabel(Stcm2Thread* thread, std::uint8_t* image, std::size_t size, const char* name);
// Starts the thread at a code address of the image when its ready word is 1;
// false when it is not or the address lies outside the image.
bool stcm2SetThreadEntry(Stcm2Thread* thread, std::uint8_t* image, std::size_t size, const std::uint8_t* address);
bool stcm2ThreadIsRunningImage(const Stcm2Thread* thread, const std::uint8_t* image);

void stcm2SetAbortRequest(bool value);
bool stcm2IsAbortRequested();
// The machine's suspend request: the title clears it when a key starts the
// game, and a prologue that ends with it set ends its part without a shift.
void stcm2SetSuspendRequest(bool value);
bool stcm2IsSuspendRequested();

// --- for handlers -------------------------------------------------------------
// Argument n of the instruction being executed (null above 15 or beyond the
// instruction's operands) and its type (-1 then).
void* stcm2GetArg(Stcm2Vm* vm, int n);
int stcm2GetArgType(Stcm2Vm* vm, int n);
// True when the instruction has at least count arguments; handlers check this
// before reading their operands and end the thread otherwise.
bool stcm2HasArgs(Stcm2Vm* vm, int count);
// Argument n read as an integer (floats truncated, flag bits cleared) or as a
// float (integers converted); 0 for a missing argument.
std::int32_t stcm2GetArgInt(Stcm2Vm* vm, int n);
float stcm2GetArgFloat(Stcm2Vm* vm, int n);
void stcm2SetArgInt(Stcm2Vm* vm, int n, std::int32_t value);
void stcm2SetArgFloat(Stcm2Vm* vm, int n, float value);
// The object of a type 6 argument, null when unbound or of another type.
void* stcm2GetArgResource(Stcm2Vm* vm, int n);
// Bytes that can be written or read from ptr to the end of the memory it lies
// in (the image, the locals, the registers or the frame's slots); 0 elsewhere.
std::size_t stcm2GetArgCapacity(Stcm2Vm* vm, const void* pointer);
std::uint32_t* stcm2GetStepWord(Stcm2Vm* vm);
// The length stored before an image data block; 0 when the block is not
// wholly inside the running thread's image.
std::uint32_t stcm2GetDataSize(Stcm2Vm* vm, const void* address);
// Continues the thread at an image address (a label argument); the handler
// then returns 0 so the target starts at once.
void stcm2Jump(Stcm2Vm* vm, const void* address);

// Truncation toward zero as the processor does it: NaN and values outside
// the integer range give INT32_MIN instead of undefined behaviour.
std::int32_t stcm2Truncate(float value);
