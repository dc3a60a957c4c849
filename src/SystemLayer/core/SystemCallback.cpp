/*
 * Keeps named functions as nodes on one circular doubly linked list and calls them in the order
 * they were added. Adding links a node just before the sentinel, which is the tail; running starts
 * just after it and frees each node whose function returns -1. The list has no lock of its own.
 */
#include "SystemLayer/core/SystemCallback.h"

#include <cstring>
#include <new>

#include "SystemLayer/core/memory/GameMemory.h"

namespace {

// One registered callback (label "SystemCallbackNode"), on a circular list
// through a sentinel whose links point to itself while the list is empty.
struct CallbackLink {
    CallbackLink* previous;
    CallbackLink* next;
};

class CSystemCallback : public CallbackLink {
public:
    CSystemCallback(const char* name, SystemCallbackFunction function, void* data)
        : CallbackLink{nullptr, nullptr}, function_(function), data_(data)
    {
        std::strncpy(name_, name ? name : "", sizeof name_ - 1);
        name_[sizeof name_ - 1] = '\0';
    }
    virtual ~CSystemCallback() = default;

    // Without a function the node answers -1, so the next run removes it.
    std::int32_t run() { return function_ ? function_(data_) : -1; }

private:
    char name_[256];
    SystemCallbackFunction function_;
    void* data_;
};

CallbackLink g_sentinel{&g_sentinel, &g_sentinel};

} // namespace

bool systemCallbackAdd(const char* name, SystemCallbackFunction function, void* data)
{
    void* memory = hookAllocAligned(sizeof(CSystemCallback), 16, "SystemCallbackNode");
    if (!memory)
        return false;
    auto* node = new (memory) CSystemCallback(name, function, data);
    // In an empty list previous is the sentinel itself, so these four steps need no special case.
    node->previous = g_sentinel.previous;
    node->next = &g_sentinel;
    g_sentinel.previous->next = node;
    g_sentinel.previous = node;
    return true;
}

void systemCallbackRunAll()
{
    for (CallbackLink* link = g_sentinel.next; link != &g_sentinel;) {
        // The cast may shift the address, since the virtual class can hold a table pointer ahead
        // of its base; hookFree needs this node address, not the link's.
        auto* node = static_cast<CSystemCallback*>(link);
        const std::int32_t result = node->run();
        // Taken after the call, so a callback appended by this one runs too.
        CallbackLink* next = link->next;
        if (result == -1) {
            link->previous->next = link->next;
            link->next->previous = link->previous;
            link->previous = link->next = nullptr;
            node->~CSystemCallback();
            hookFree(node);
        }
        link = next;
    }
}

int systemCallbackCount()
{
    int count = 0;
    for (CallbackLink* link = g_sentinel.next; link != &g_sentinel; link = link->next)
        ++count;
    return count;
}
