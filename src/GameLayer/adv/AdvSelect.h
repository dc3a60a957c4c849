// Opcode 3045, the event scripts' windows that wait for the player: its
// selectors lead to the info windows (10000, AdvInfoWindow.h), the choice
// window of up to five options (20000) and the list choice window (21000).
#pragma once

#include <cstdint>

struct Stcm2Vm;

enum AdvSelectSelector : std::int32_t {
    kAdvSelectInfo = 10000,
    kAdvSelectChoice = 20000,
    kAdvSelectList = 21000,
};

// Opcode 3045; results 1 done, 2 again.
int advOpSelect(Stcm2Vm* vm);
