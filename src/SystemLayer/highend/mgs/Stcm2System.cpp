/*
 * Keeps the one script VM and its thread tables, hands out thread numbers, and runs the threads
 * once per frame. Thread number and joint object number are the same index, so starting a thread
 * also activates the object and ending it releases both. Free numbers wait in a ring that the
 * start functions take from and the end paths give back to. stcm2RunAll sorts the live objects
 * into buckets by run order, executes their scripts and fills the draw lists that stcm2GetDrawList
 * hands out until the next pass. The opcode handlers at the end give scripts the same operations,
 * so a thread may start or end others, or itself, in the middle of a pass.
 */
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "SystemLayer/highend/mgs/ReplaceableAllocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

Stcm2Vm* published = nullptr;
ReplaceableAllocator allocator{nullptr, nullptr, "SystemLayer/highend/mgs/Stcm2System.cpp"};

void* allocate(std::size_t size)
{
    return allocator.allocate(size);
}

void release(void* block)
{
    allocator.release(block);
}

Stcm2SystemState& state(Stcm2Vm* vm)
{
    return vm->system;
}

bool validThread(Stcm2Vm* vm, int i)
{
    return i >= 0 && static_cast<std::uint32_t>(i) < vm->system.threadCount;
}

// Fills the ring with every number except 0, which is never handed out. With threadCount 4 the
// queue becomes -1, 1, 2, 3 and both positions stand at slot 1. It is only right when no thread is
// live, because it offers all numbers again.
void rebuildQueue(Stcm2Vm* vm)
{
    Stcm2SystemState& s = state(vm);
    s.freeQueue[0] = -1;
    for (std::uint32_t i = 1; i < s.threadCount; ++i)
        s.freeQueue[i] = static_cast<std::int32_t>(i);
    s.popPosition = s.pushPosition = 1;
}

// Steps through slots 1 to count - 1 and skips slot 0: with count 4 the positions go 1, 2, 3, 1.
std::uint32_t wrap(std::uint32_t position, std::uint32_t count)
{
    return position + 1 >= count ? 1 : position + 1;
}

// Takes the next free number, or -1 after one full turn of the ring. Slots that hold -1 were
// already taken, and a number whose joint object is in use is passed over, since thread and object
// must share the index.
int takeNumber(Stcm2Vm* vm)
{
    Stcm2SystemState& s = state(vm);
    if (s.threadCount < 2)
        return -1;
    for (std::uint32_t n = 1; n < s.threadCount; ++n) {
        std::uint32_t at = s.popPosition;
        s.popPosition = wrap(s.popPosition, s.threadCount);
        std::int32_t i = s.freeQueue[at];
        if (i >= 1 && static_cast<std::uint32_t>(i) < s.threadCount && !jsObjectInUse(i)) {
            // Marks the slot as taken, so a later turn of the ring cannot hand out the same number
            // twice.
            s.freeQueue[at] = -1;
            return i;
        }
    }
    return -1;
}

// Puts a number at the tail, so freed numbers are reused as late as possible. Callers must give a
// number back once per take.
void putNumber(Stcm2Vm* vm, int i)
{
    Stcm2SystemState& s = state(vm);
    if (s.threadCount < 2)
        return;
    s.freeQueue[s.pushPosition] = i;
    s.pushPosition = wrap(s.pushPosition, s.threadCount);
}

// Limits a run order to the valid buckets: with 2000 run orders, 2500 becomes 1999 and -3 becomes
// 0. stcm2SystemInit refuses zero run orders, so the last index is never negative.
std::int32_t clampRunOrder(Stcm2Vm* vm, std::int32_t r)
{
    std::int32_t last = static_cast<std::int32_t>(vm->system.runOrderCount) - 1;
    return r < 0 ? 0 : r > last ? last : r;
}

} // namespace

void stcm2SetAllocator(Stcm2AllocFunction alloc, Stcm2FreeFunction free)
{
    allocator.allocFunction = alloc;
    allocator.freeFunction = free;
}

bool stcm2SystemInit(Stcm2Counts counts)
{
    // An existing system is kept as it is, and the new counts are ignored.
    if (published)
        return true;
    if (counts.threads == 0 || counts.runOrders == 0)
        return false;
    void* memory = allocate(sizeof(Stcm2Vm));
    if (!memory)
        return false;
    Stcm2Vm* vm = new (memory) Stcm2Vm{};
    Stcm2SystemState& s = vm->system;
    std::size_t n = counts.threads;
    s.threads = static_cast<Stcm2Thread*>(allocate(sizeof(Stcm2Thread) * n));
    s.runOrders = static_cast<std::int32_t*>(allocate(sizeof(std::int32_t) * n));
    s.freeQueue = static_cast<std::int32_t*>(allocate(sizeof(std::int32_t) * n));
    s.heads = static_cast<std::int32_t*>(allocate(sizeof(std::int32_t) * counts.runOrders));
    s.nextLinks = static_cast<std::int32_t*>(allocate(sizeof(std::int32_t) * n));
    bool ok = s.threads && s.runOrders && s.freeQueue && s.heads && s.nextLinks;
    // Each layer's list has room for all threads, because one pass may put every object into the
    // same layer.
    for (Stcm2DrawEntry*& list : s.drawLists) {
        list = static_cast<Stcm2DrawEntry*>(allocate(sizeof(Stcm2DrawEntry) * n));
        ok = ok && list;
    }
    s.threadCount = counts.threads;
    s.runOrderCount = counts.runOrders;
    // Published before the check, because stcm2SystemTerm finds the vm through this pointer when
    // it has to release a partly built system.
    published = vm;
    if (!ok) {
        stcm2SystemTerm();
        return false;
    }
    stcm2SystemReset(vm); // resets every thread
    return true;
}

// Brings the vm back to its state after creation without new allocations. The opcodes are
// registered after the clear, as the other order would lose them, and ending all threads also
// rebuilds the number queue.
void stcm2SystemReset(Stcm2Vm* vm)
{
    Stcm2SystemState& s = state(vm);
    std::memset(s.spare, 0, sizeof s.spare);
    stcm2ClearOpcodes(vm);
    stcm2RegisterThreadOpcodes(&vm->opcodes);
    stcm2EndAllThreads(vm);
    published = vm;
}

void stcm2SystemTerm()
{
    Stcm2Vm* vm = published;
    if (!vm)
        return;
    Stcm2SystemState& s = vm->system;
    // The tables go first and the vm last, since the pointers to them are stored inside the vm.
    for (int layer = 5; layer >= 0; --layer)
        release(s.drawLists[layer]);
    release(s.nextLinks);
    release(s.heads);
    release(s.freeQueue);
    release(s.runOrders);
    release(s.threads);
    release(vm);
    published = nullptr;
}

Stcm2Vm* stcm2GetSystem()
{
    return published;
}

int stcm2StartThread(Stcm2Vm* vm, std::uint8_t* image, std::size_t size, const char* label, JsOwner owner,
                     std::int32_t runOrder)
{
    int i = takeNumber(vm);
    if (i < 0)
        return -1;
    Stcm2Thread* thread = &vm->system.threads[i];
    // A label that is missing, or an image not ready to start threads, gives
    // no thread: the number goes back.
    if (stcm2SetThreadLabel(thread, image, size, label) != 0 || !thread->image || thread->image != image ||
        jsActivateObject(i, owner, nullptr) < 0) {
        stcm2ResetThread(thread);
        putNumber(vm, i);
        return -1;
    }
    vm->system.runOrders[i] = clampRunOrder(vm, runOrder);
    // Run state 2 is what makes stcm2RunAll execute the script; the thread first runs when a pass
    // reaches it, not here.
    jsGetObject(i)->runState = 2;
    return i;
}

// Returns 1 when a thread was ended and 0 when there was nothing to end. The in-use test also
// keeps a second call from putting the same number into the queue twice.
int stcm2EndThread(Stcm2Vm* vm, int i)
{
    if (!validThread(vm, i) || !jsObjectInUse(i))
        return 0;
    jsReleaseObject(i);
    stcm2ResetThread(&vm->system.threads[i]);
    putNumber(vm, i);
    return 1;
}

// Does not go through stcm2EndThread: giving back each number would be wasted work, as the whole
// queue is rebuilt afterwards.
void stcm2EndAllThreads(Stcm2Vm* vm)
{
    for (std::uint32_t i = 0; i < vm->system.threadCount; ++i) {
        if (jsObjectInUse(static_cast<int>(i)))
            jsReleaseObject(static_cast<int>(i));
        stcm2ResetThread(&vm->system.threads[i]);
        vm->system.runOrders[i] = 0;
    }
    rebuildQueue(vm);
}

// Selects by the object's state and owner alone, and returns how many were ended.
int stcm2EndThreadsOfOwner(Stcm2Vm* vm, JsOwner owner)
{
    int count = 0;
    for (std::uint32_t i = 0; i < vm->system.threadCount; ++i) {
        const JointObject* o = jsGetObject(static_cast<int>(i));
        if (o && o->state != 0 && o->owner == owner)
            count += stcm2EndThread(vm, static_cast<int>(i));
    }
    return count;
}

int stcm2EndThreadsOfImage(Stcm2Vm* vm, const std::uint8_t* image)
{
    int count = 0;
    for (std::uint32_t i = 0; i < vm->system.threadCount; ++i)
        if (stcm2ThreadIsRunningImage(&vm->system.threads[i], image))
            count += stcm2EndThread(vm, static_cast<int>(i));
    return count;
}

bool stcm2IsOwnerIdle(JsOwner owner)
{
    return jsCountOwnerObjects(owner) == 0;
}

bool stcm2OwnerStopped(JsOwner owner, bool force)
{
    if (!force)
        return stcm2IsOwnerIdle(owner);
    // With no system there are no threads to end, so a forced stop still reports true.
    if (Stcm2Vm* vm = stcm2GetSystem())
        stcm2EndThreadsOfOwner(vm, owner);
    return true;
}

// The clamped value is stored even when the result is -1, so -1 can mean a changed run order as
// well as a missing system or a bad thread number.
int stcm2SetThreadLayer(int i, std::int32_t r)
{
    Stcm2Vm* vm = published;
    if (!vm || !validThread(vm, i))
        return -1;
    std::int32_t clamped = clampRunOrder(vm, r);
    vm->system.runOrders[i] = clamped;
    return clamped == r ? 1 : -1;
}

void stcm2SetCatchUp(bool flag)
{
    if (published)
        published->system.catchUp = flag;
}

bool stcm2IsCatchUp()
{
    return published && published->system.catchUp;
}

void stcm2RunAll(Stcm2Vm* vm)
{
    Stcm2SystemState& s = state(vm);
    for (std::int32_t& count : s.drawCounts)
        count = 0;
    // Each run order has a linked list: heads holds its first object and nextLinks the following
    // ones, with -1 as the end. Emptying the heads is enough, because links are rewritten as
    // objects are added.
    for (std::uint32_t r = 0; r < s.runOrderCount; ++r)
        s.heads[r] = -1;
    // The tables are sized by threadCount, so objects beyond it are left out of the pass.
    std::uint32_t objects = s.threadCount < jsObjectCount() ? s.threadCount : jsObjectCount();
    for (std::uint32_t i = 0; i < objects; ++i) {
        if (!jsObjectInUse(static_cast<int>(i)))
            continue;
        std::int32_t r = clampRunOrder(vm, s.runOrders[i]);
        // Inserting at the head reverses the order within a bucket: if objects 3 and 5 share a run
        // order, 5 runs before 3. The buckets are complete before any script runs, so a run order
        // changed by a script counts from the next pass.
        s.nextLinks[i] = s.heads[r];
        s.heads[r] = static_cast<std::int32_t>(i);
    }
    jsSetCurrentLayer(0);

    for (std::uint32_t r = 0; r < s.runOrderCount; ++r) {
        for (std::int32_t i = s.heads[r]; i >= 0;) {
            // Read the link first: running the object may end and release it.
            std::int32_t next = s.nextLinks[i];
            JointObject* o = jsGetObject(i);
            // An earlier script in this pass may have ended the object, so its state is checked
            // again here.
            if (!o || o->state == 0 || (o->runState != 1 && o->runState != 2)) {
                i = next;
                continue;
            }
            // Objects in run state 1, or with scripts switched off globally or on the object, skip
            // execution but still go on to drawing.
            if (o->runState == 2 && (jsGetEnableWord() & kJsScript) && (o->state & kJsScript)) {
                int result = stcm2Execute(vm, &s.threads[i], i);
                if (result == 0) {
                    // A thread that ended itself through opcode 202 is already back.
                    if (jsObjectInUse(i)) {
                        jsReleaseObject(i);
                        putNumber(vm, i);
                    }
                    i = next;
                    continue;
                }
                // A negative result, or an object that is no longer active, keeps the object out
                // of this frame's drawing without giving back its number.
                if (result < 0 || o->state == 0) {
                    i = next;
                    continue;
                }
            }
            o->runOrder = static_cast<std::int32_t>(r);
            // Layer 0 is updated at once; layers 1 to 6 are only collected, in ascending run
            // order. Counts are indexed by the layer itself, lists by layer minus one.
            if (o->drawLayer == 0) {
                jsUpdateDrawObject(i);
            } else if (o->drawLayer >= 1 && o->drawLayer <= 6) {
                int layer = o->drawLayer;
                s.drawLists[layer - 1][s.drawCounts[layer]++] = {i, static_cast<std::int32_t>(r)};
            }
            i = next;
        }
    }
}

const Stcm2DrawEntry* stcm2GetDrawList(Stcm2Vm* vm, int layer, int* count)
{
    if (layer < 1 || layer > 6) {
        *count = 0;
        return nullptr;
    }
    *count = vm->system.drawCounts[layer];
    return vm->system.drawLists[layer - 1];
}

int stcm2GetCurrentIndex(Stcm2Vm* vm)
{
    return vm->index;
}

JsOwner stcm2GetOwnerKey(Stcm2Vm* vm)
{
    const JointObject* o = jsGetObject(vm->index);
    return o ? o->owner : kJsNoOwner;
}

// Only -1 stands for the running object; other negative numbers pass through, so callers must
// check the range.
int stcm2GetArgObject(Stcm2Vm* vm, int n)
{
    std::int32_t i = stcm2GetArgInt(vm, n);
    return i == -1 ? vm->index : i;
}

JsOwner stcm2GetArgOwner(Stcm2Vm* vm, int n)
{
    std::int32_t owner = stcm2GetArgInt(vm, n);
    return owner < 0 ? stcm2GetOwnerKey(vm) : static_cast<JsOwner>(owner);
}

// Run order of the running thread, or 0 when the current index is no valid thread.
std::int32_t stcm2GetThreadLayer(Stcm2Vm* vm)
{
    return validThread(vm, vm->index) ? vm->system.runOrders[vm->index] : 0;
}

// ---- thread opcodes 200 to 213 --------------------------------------------------

namespace {

int opCurrentObject(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 1))
        return kStcm2End;
    stcm2SetArgInt(vm, 0, vm->index);
    return kStcm2Advance;
}

// The new thread shares the image of the running one and inherits its run order. Argument 2
// receives the number, or -1 on failure, and the script carries on in both cases.
int opStartThread(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 3))
        return kStcm2End;
    Stcm2Thread* self = vm->thread;
    const auto* label = static_cast<const std::uint8_t*>(stcm2GetArg(vm, 0));
    int number = -1;
    int i = takeNumber(vm);
    if (i >= 0) {
        Stcm2Thread* thread = &vm->system.threads[i];
        if (stcm2SetThreadEntry(thread, self->image, self->imageSize, label) &&
            jsActivateObject(i, stcm2GetArgOwner(vm, 1), nullptr) >= 0) {
            vm->system.runOrders[i] = stcm2GetThreadLayer(vm);
            jsGetObject(i)->runState = 2;
            number = i;
        } else {
            stcm2ResetThread(thread);
            putNumber(vm, i);
        }
    }
    stcm2SetArgInt(vm, 2, number);
    return kStcm2Advance;
}

int opEndThread(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 1))
        return kStcm2End;
    stcm2EndThread(vm, stcm2GetArgObject(vm, 0));
    return kStcm2Advance;
}

int opEndOwnerThreads(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 1))
        return kStcm2End;
    stcm2EndThreadsOfOwner(vm, stcm2GetArgOwner(vm, 0));
    return kStcm2Advance;
}

int opSetRunOrder(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 2))
        return kStcm2End;
    int i = stcm2GetArgObject(vm, 0);
    if (validThread(vm, i))
        vm->system.runOrders[i] = clampRunOrder(vm, stcm2GetArgInt(vm, 1));
    return kStcm2Advance;
}

// Argument 1 is both input and output, so a script can walk an owner's threads: if 3 and 7 match,
// -1 gives 3, 3 gives 7 and 7 gives -1.
int opFindOwnerThread(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 2))
        return kStcm2End;
    JsOwner owner = stcm2GetArgOwner(vm, 0);
    std::int32_t from = stcm2GetArgInt(vm, 1);
    // 64 bits keep the step past the largest 32-bit number from overflowing.
    std::int64_t start = from < 0 ? 0 : std::int64_t{from} + 1;
    std::int32_t found = -1;
    for (std::int64_t i = start; i < vm->system.threadCount; ++i) {
        const JointObject* o = jsGetObject(static_cast<int>(i));
        if (vm->system.threads[i].pc && o && o->state != 0 && o->owner == owner) {
            found = static_cast<std::int32_t>(i);
            break;
        }
    }
    stcm2SetArgInt(vm, 1, found);
    return kStcm2Advance;
}

int opGetRunOrder(Stcm2Vm* vm)
{
    if (!stcm2HasArgs(vm, 2))
        return kStcm2End;
    int i = stcm2GetArgObject(vm, 0);
    stcm2SetArgInt(vm, 1, validThread(vm, i) ? vm->system.runOrders[i] : 0);
    return kStcm2Advance;
}

// Registers of another thread: 210/212 integers 0-3, 211/213 floats 4-7,
// copied as 32 bits.
int registerAccess(Stcm2Vm* vm, std::int32_t low, bool write)
{
    if (!stcm2HasArgs(vm, 3))
        return kStcm2End;
    int i = stcm2GetArgObject(vm, 0);
    std::int32_t r = stcm2GetArgInt(vm, 1);
    // Register numbers are absolute: the float handlers pass low 4 and accept 4 to 7, not 0 to 3.
    // A bad thread or register copies nothing, so a read leaves its argument as it was.
    if (!validThread(vm, i) || r < low || r > low + 3)
        return kStcm2Advance;
    std::uint32_t* target = &vm->system.threads[i].registers[r];
    void* value = stcm2GetArg(vm, 2);
    if (stcm2GetArgType(vm, 2) == kStcm2TypeResource)
        return kStcm2Advance;
    if (write)
        std::memcpy(target, value, 4);
    else
        std::memcpy(value, target, 4);
    return kStcm2Advance;
}

int opSetIntRegister(Stcm2Vm* vm)
{
    return registerAccess(vm, 0, true);
}
int opSetFloatRegister(Stcm2Vm* vm)
{
    return registerAccess(vm, 4, true);
}
int opGetIntRegister(Stcm2Vm* vm)
{
    return registerAccess(vm, 0, false);
}
int opGetFloatRegister(Stcm2Vm* vm)
{
    return registerAccess(vm, 4, false);
}

} // namespace

void stcm2RegisterThreadOpcodes(ScriptOpcodeTable* table)
{
    stcm2RegisterOpcode(table, 200, opCurrentObject);
    stcm2RegisterOpcode(table, 201, opStartThread);
    stcm2RegisterOpcode(table, 202, opEndThread);
    stcm2RegisterOpcode(table, 203, opEndOwnerThreads);
    stcm2RegisterOpcode(table, 204, opSetRunOrder);
    stcm2RegisterOpcode(table, 205, opFindOwnerThread);
    stcm2RegisterOpcode(table, 206, opGetRunOrder);
    stcm2RegisterOpcode(table, 210, opSetIntRegister);
    stcm2RegisterOpcode(table, 211, opSetFloatRegister);
    stcm2RegisterOpcode(table, 212, opGetIntRegister);
    stcm2RegisterOpcode(table, 213, opGetFloatRegister);
}
