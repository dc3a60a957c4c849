/*
 * Keeps one process-wide list of callbacks, run in the order they were added, and drops each one
 * that returns -1.
 */
#include "ApplicationLayer/Win32/SystemCallbacks.h"

#include <list>
#include <string>

namespace {

struct Node {
    std::string name;
    SystemCallbackFunction function;
    void* data;
};
std::list<Node> callbacks;

} // namespace

bool systemCallbackAdd(const char* name, SystemCallbackFunction function, void* data)
{
    callbacks.push_back({name != nullptr ? name : "", function, data});
    return true;
}

void systemCallbackRunAll()
{
    for (auto it = callbacks.begin(); it != callbacks.end();) {
        // Taken before the call, because erasing the node invalidates it.
        auto next = std::next(it);
        if (it->function(it->data) == -1)
            callbacks.erase(it);
        it = next;
    }
}
