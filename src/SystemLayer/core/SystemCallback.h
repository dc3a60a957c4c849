// System callbacks: named functions that platform services (achievement and
// save-data dialogs) register to be called once per frame by the frame loop,
// in registration order, until they return -1. Main thread only.
#pragma once

#include <cstdint>

// Called with the registered data; -1 ends the registration.
using SystemCallbackFunction = std::int32_t (*)(void* data);

// Appends a callback (names longer than 255 characters are cut). False when
// its node cannot be allocated.
bool systemCallbackAdd(const char* name, SystemCallbackFunction function, void* data);
// Runs every callback once; one that returns -1 is removed and freed. A
// callback added during the walk runs in the same walk.
void systemCallbackRunAll();
// Callbacks currently registered.
int systemCallbackCount();
