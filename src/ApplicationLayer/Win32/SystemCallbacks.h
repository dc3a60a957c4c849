// Per-frame system callbacks. (Stand-in until the message manager's own land.)
#pragma once

#include <cstdint>

using SystemCallbackFunction = int (*)(void* data);

// Called once per frame until it answers -1.
bool systemCallbackAdd(const char* name, SystemCallbackFunction function, void* data);
void systemCallbackRunAll();
