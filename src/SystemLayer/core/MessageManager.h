// Message manager: a ring of posted messages drained once per frame into the
// handlers registered for their message id, guarded by the named mutex
// "MessageManager" so that other threads can post.
#pragma once

#include <cstdint>
#include <vector>

struct LwMutex;

// Called with (value 1, context, value 2, value 3, value 4).
using MessageHandler = void (*)(std::intptr_t value1, void* context, std::intptr_t value2, std::intptr_t value3,
                                std::intptr_t value4);

class MessageManager {
public:
    // The one instance, made on first use ("MessageManagerInstance"); null
    // when it cannot be allocated.
    static MessageManager* getInstance();

    // Creates the mutex and the ring of `capacity` slots; false on failure.
    bool init(std::uint32_t capacity);
    // Drains the ring: each message goes to every handler of its id, in
    // registration order. Returns at once when the mutex cannot be taken.
    void dispatch();
    // Queues a message; false when the ring is full or not made.
    bool post(std::int32_t messageId, std::intptr_t value1, std::intptr_t value2, std::intptr_t value3,
              std::intptr_t value4);
    // Registers a handler for a message id.
    void addHandler(std::int32_t messageId, MessageHandler handler, void* context);

    static constexpr std::uint32_t kLockTimeoutSeconds = 16000;

private:
    struct Slot {
        std::int32_t messageId;
        std::intptr_t values[4];
    };
    struct HandlerEntry {
        std::int32_t messageId;
        MessageHandler handler;
        void* context;
    };

    std::uint32_t capacity_ = 0;
    std::uint32_t writeIndex_ = 0;
    std::uint32_t readIndex_ = 0;
    Slot* slots_ = nullptr; // "MessageManagerMsgInfoPool"
    std::vector<HandlerEntry> handlers_;
    LwMutex* mutex_ = nullptr;
};

// Start-up: makes the instance and its ring (1024 slots). False on failure.
bool messageManagerCreate(std::uint32_t capacity);
// The frame loop's step: dispatches when the instance exists.
void messageManagerDispatch();
