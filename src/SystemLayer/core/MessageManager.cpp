/*
 * Queues posted messages in a fixed ring and runs their handlers on the thread that calls
 * dispatch. Until init has made the ring, post refuses everything. post writes at writeIndex_ and
 * dispatch reads at readIndex_, and equal indices mean an empty ring. Both work under one mutex,
 * which dispatch holds for the whole drain, so a slow handler keeps other threads' posts waiting.
 */
#include "SystemLayer/core/MessageManager.h"

#include <cstring>
#include <new>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "ApplicationLayer/Win32/Thread/LwMutex.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {
MessageManager* g_instance = nullptr;
}

MessageManager* MessageManager::getInstance()
{
    if (!g_instance) {
        void* memory = hookAllocAligned(sizeof(MessageManager), 16, "MessageManagerInstance");
        if (memory)
            g_instance = new (memory) MessageManager();
    }
    return g_instance;
}

bool MessageManager::init(std::uint32_t capacity)
{
    if (mutex_)
        return false;
    mutex_ = lwMutexCreate("MessageManager", 0);
    if (!mutex_)
        return false;
    void* pool = capacity ? hookAllocAligned(std::size_t(capacity) * sizeof(Slot), 16, "MessageManagerMsgInfoPool") : nullptr;
    if (!pool) {
        threadDeleteRecord(&mutex_);
        return false;
    }
    std::memset(pool, 0, std::size_t(capacity) * sizeof(Slot));
    slots_ = static_cast<Slot*>(pool);
    capacity_ = capacity;
    writeIndex_ = readIndex_ = 0;
    return true;
}

void MessageManager::dispatch()
{
    if (!lwMutexLock(mutex_, kLockTimeoutSeconds))
        return;
    while (readIndex_ != writeIndex_) {
        const Slot slot = slots_[readIndex_];
        lwMutexLock(mutex_, kLockTimeoutSeconds); // re-entrant for the owner
        // By index: a handler may register another one.
        for (std::size_t i = 0; i < handlers_.size(); ++i) {
            // Copied because a handler that calls addHandler can make the vector reallocate. The
            // size is read again each round, so a handler added for this id also gets the current
            // message.
            const HandlerEntry entry = handlers_[i];
            if (entry.messageId == slot.messageId)
                entry.handler(slot.values[0], entry.context, slot.values[1], slot.values[2], slot.values[3]);
        }
        lwMutexUnlock(mutex_);
        // The slot is given up only after its handlers return; a message posted by a handler
        // queues behind it and is delivered in this same drain.
        slots_[readIndex_] = Slot{};
        readIndex_ = readIndex_ + 1 == capacity_ ? 0 : readIndex_ + 1;
    }
    lwMutexUnlock(mutex_);
}

bool MessageManager::post(std::int32_t messageId, std::intptr_t value1, std::intptr_t value2, std::intptr_t value3,
                          std::intptr_t value4)
{
    if (!slots_ || !lwMutexLock(mutex_, kLockTimeoutSeconds))
        return false;
    // One slot stays empty to tell full from empty: with capacity 4, readIndex_ 0 and writeIndex_
    // 3, next wraps to 0 and the post is refused with three messages queued.
    const std::uint32_t next = writeIndex_ + 1 == capacity_ ? 0 : writeIndex_ + 1;
    // A full ring refuses: advancing onto the read index would make every
    // queued message look consumed.
    const bool room = next != readIndex_;
    if (room) {
        slots_[writeIndex_] = Slot{messageId, {value1, value2, value3, value4}};
        writeIndex_ = next;
    }
    lwMutexUnlock(mutex_);
    return room;
}

void MessageManager::addHandler(std::int32_t messageId, MessageHandler handler, void* context)
{
    if (!handler || !lwMutexLock(mutex_, kLockTimeoutSeconds))
        return;
    handlers_.push_back({messageId, handler, context});
    lwMutexUnlock(mutex_);
}

bool messageManagerCreate(std::uint32_t capacity)
{
    MessageManager* manager = MessageManager::getInstance();
    return manager && manager->init(capacity);
}

void messageManagerDispatch()
{
    if (g_instance)
        g_instance->dispatch();
}
